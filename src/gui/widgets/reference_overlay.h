// The ideal-gas reference drawn over the three density histograms: for each drawn series a
// dark step line with the law's mass per bin divided by the bin width (on the scale of the
// bars), a legend entry naming it, and a readout of how many values the histogram holds and
// how far it is from the law (total-variation distance) next to the sampling noise for that
// many values.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "config/strings.h"
#include "stats/density_histogram.h"
#include "stats/ideal_gas_laws.h"

class QCustomPlot;
class QCPAxisRect;
class QCPGraph;
class QCPItemText;
class QCPLegend;

namespace statphys {

// What the lines have to go on. Off draws nothing at all; Computing and the two reasons
// draw no line and say so in the readouts.
struct ReferenceState {
    enum class Status { Off, Computing, Ready, NoVessel, EmptyRegion, TooIntricate };
    Status status = Status::Off;
    std::shared_ptr<const IdealGasLaws> laws;  // set when Ready
};

// One drawn series against its law, as its readout shows it.
struct ReferenceReadout {
    const char* key = "";  // the law's key: "x", "y", "distances", "dx", "dy", "signed_distance"
    std::size_t n = 0;     // values the histogram was made from
    std::optional<Agreement> agreement;
    int area = 0;  // the plotting area it is shown in: 0 x, 1 y, 2 the pair values
};

class ReferenceOverlay {
  public:
    // Areas: 0 x, 1 y, 2 the pair separations, whose legend (`legend_d`) the panel shares.
    ReferenceOverlay(QCustomPlot* plot, std::array<QCPAxisRect*, 3> areas, QCPLegend* legend_d);

    // Hides every line, readout and the legends of the x and y areas.
    void clear();
    // Draws the law of `key` over the histogram `hist` of `values` in area `area` (a line
    // per series: Δx and Δy share area 2) and notes its readout. Returns the highest density
    // of the line, for the area's range; 0 when nothing was drawn.
    double add(int area, const char* key, const DensityHistogram& hist, std::size_t n,
               const ReferenceState& state, Lang lang);
    // Writes the readouts of the series added since the last clear, or the reason for no
    // line, in `lang`.
    void finish(const ReferenceState& state, Lang lang);

    // The lines by key, for the tests and the legend.
    QCPGraph* line(const char* key) const;
    QCPItemText* readout_item(int area) const { return readouts_[static_cast<std::size_t>(area)]; }
    // The legend of area `area` (the third is the panel's own).
    QCPLegend* legend(int area) const { return legends_[static_cast<std::size_t>(area)]; }
    // The readouts of the last drawing, in the order the series were added.
    const std::vector<ReferenceReadout>& readouts() const { return noted_; }

  private:
    struct Line {
        const char* key;
        int area;
        QCPGraph* graph;
    };
    std::vector<Line> lines_;
    std::array<QCPAxisRect*, 3> areas_{};
    std::array<QCPItemText*, 3> readouts_{};
    std::array<QCPLegend*, 3> legends_{};  // x, y of their own; the third is the panel's
    std::vector<ReferenceReadout> noted_;
};

// The readout of one series: "n = 12 345 · TV 3.1 % (noise 0.9 %)" in `lang`; just the count
// when there is no agreement to show.
QString reference_readout_text(const ReferenceReadout& r, Lang lang);

}  // namespace statphys
