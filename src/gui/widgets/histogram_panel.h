// The histogram column of the simulation page: its title, the header buttons (the ideal-gas
// reference, the speed and temperature view, the display mode) and one canvas with three
// stacked plotting areas (x, y, and pair separations), drawn as density histograms from
// whichever store the page hands over.
#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "config/strings.h"
#include "gui/widgets/reference_overlay.h"
#include "stats/density_histogram.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QCustomPlot;
class QCPAxisRect;
class QCPBars;
class QCPItemStraightLine;
class QCPItemText;
class QCPLegend;
class QCPLayoutInset;

namespace statphys {

class CalorimeterView;
class EnergyView;
class PressureView;

// The figure's fixed margins, as fractions of the canvas: the plotting areas start at 0.2 of
// the width, the top one ends at 0.93 and the bottom one starts at 0.07 of the height, and two
// areas are 0.4 of an area's height apart.
namespace histogram_fractions {
inline constexpr double LEFT = 0.20;
inline constexpr double RIGHT = 0.96;
inline constexpr double TOP = 0.07;     // from the top edge
inline constexpr double BOTTOM = 0.07;  // from the bottom edge
inline constexpr double GAP = 0.4;
inline constexpr double AREA_H = (1.0 - TOP - BOTTOM) / (3.0 + 2.0 * GAP);
}  // namespace histogram_fractions

// The series one refresh draws from: all particles' buffers or the selected pair's series.
struct HistogramSeries {
    std::span<const double> x;
    std::span<const double> y;
    std::span<const double> distances;
    std::span<const double> dx;
    std::span<const double> dy;
    std::span<const double> signed_distance;
    // What the ideal-gas readouts judge, series by series in the order above; filled only
    // while the lines are on.
    std::array<ReadoutData, 6> readout{};
    // The range of each series, where its store keeps it (the bins are then placed without a
    // scan of the values).
    std::array<std::optional<ValueRange>, 6> ranges{};
};

// What the pair correlation g(r) is drawn from while its button is on, in the distance mode:
// the vessel's laws (their state as the ideal-gas lines have it), the distance store's values
// of the present conditions with their snapshots, and the number of particles.
struct PairCorrelationInput {
    bool on = false;
    ReferenceState laws;
    std::span<const double> values;
    std::vector<std::size_t> sizes;
    int particles = 0;
    // A followed pair is drawn instead of all particles: one distance has no neighbours to
    // count, and the readout says g(r) is of all pairs.
    bool pair_followed = false;
};

class HistogramPanel : public QWidget {
    Q_OBJECT
  public:
    explicit HistogramPanel(QWidget* parent = nullptr);
    ~HistogramPanel() override;

    QLabel* hist_title = nullptr;
    QPushButton* btn_switch_display_mode = nullptr;
    QPushButton* btn_energy_view = nullptr;  // checkable: the speed and temperature view
    QPushButton* btn_reference = nullptr;    // checkable: the ideal-gas lines and readouts
    QPushButton* btn_gr = nullptr;           // checkable: g(r) in place of p(r), distance mode
    QCustomPlot* canvas_hist = nullptr;
    EnergyView* energy_view = nullptr;  // in place of the three histograms while shown
    PressureView* pressure_view = nullptr;  // P over time, under the energy view, shown with it
    // T_kin against the heat, in the pressure's place while a ramp runs or has run
    CalorimeterView* calorimeter_view = nullptr;
    QCPAxisRect* ax_histx = nullptr;
    QCPAxisRect* ax_histy = nullptr;
    QCPAxisRect* ax_histd = nullptr;

    // The bars of each series; a series that was not drawn has no data and is hidden.
    QCPBars* bars_x = nullptr;
    QCPBars* bars_y = nullptr;
    QCPBars* bars_distances = nullptr;
    QCPBars* bars_dx = nullptr;
    QCPBars* bars_dy = nullptr;
    QCPBars* bars_signed = nullptr;
    QCPItemStraightLine* zero_line = nullptr;  // mode 2 only
    QCPItemStraightLine* unity_line = nullptr;  // g = 1, while g(r) is shown
    QCPLegend* legend_d = nullptr;             // mode 1 only, with the drawn series
    QCPItemText* title_x = nullptr;
    QCPItemText* title_y = nullptr;
    QCPItemText* title_d = nullptr;

    // The ideal-gas lines, their legend entries and readouts over the three areas.
    std::unique_ptr<ReferenceOverlay> reference;

    // Empties the three plotting areas: no bars, labels, titles, legend, zero line or
    // ideal-gas lines; grids on, tick numbers at 9 pt.
    void clear_axes();
    // Draws the three areas from `series` with `bins` equal-width bins per series, the third
    // area by display mode `mode` (0 distance, 1 projections, 2 signed distance), the titles
    // in `lang`; with the reference on, the ideal-gas law of each drawn series over its bars.
    // With `gr` on in mode 0 the third area shows g(r) of the distances instead, with the line
    // g = 1 and the first shell's readout.
    void draw(const HistogramSeries& series, int mode, int bins, Lang lang,
              const ReferenceState& ref = {}, const PairCorrelationInput& gr = {});
    // Asks for a paint when the event loop is next idle.
    void request_repaint();
    // Shows the speed and temperature view in place of the three histograms, or back.
    void show_energy_view(bool on);
    // Under the energy view: the calorimeter in place of the pressure, or back.
    void show_calorimeter(bool on);

    // The header on one row where `width` holds the title and the buttons; else the buttons
    // under the title, on as few rows as hold them side by side. Returns the number of rows.
    int arrange_header(int width);
    // The least size of the histograms' canvas and of the view that can stand in its place.
    void set_canvas_minimum(QSize size);

    // Places the three plotting areas: at the written fractions of the canvas where it is
    // large enough, otherwise with just the room that the numbers, axis labels and titles
    // need, so that they stay inside the canvas; between each title and its area, a strip for
    // the area's readout and legend (histogram_fit.cpp).
    void fit_areas();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QCPAxisRect* make_axes();
    void draw_pair_correlation(const PairCorrelationInput& gr, int bins, Lang lang);
    QCPLayoutInset* inset_ = nullptr;
    std::vector<QStringList> gr_readout_;  // the g(r) readout of the drawing under way
    QVBoxLayout* header_ = nullptr;
    bool energy_shown_ = false;
    bool calorimeter_shown_ = false;
};

}  // namespace statphys
