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
#include "stats/snapshot_agreement.h"

class QCustomPlot;
class QFont;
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

// What a readout compares with its law: the values of the present conditions, how many each
// of their snapshots holds, and whether the bars also hold earlier values (another vessel or
// N before the last change; they stay until Reset).
struct ReadoutData {
    std::span<const double> values;
    std::vector<std::size_t> sizes;
    bool earlier_in_bars = false;
};

// One drawn series against its law, as its readout shows it.
struct ReferenceReadout {
    const char* key = "";  // the law's key: "x", "y", "distances", "dx", "dy", "signed_distance"
    std::size_t n = 0;     // values judged
    std::size_t snapshots = 0;  // the snapshots they came from
    std::optional<SnapshotAgreement> agreement;
    bool earlier_in_bars = false;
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
    double add(int area, const char* key, const DensityHistogram& hist, const ReadoutData& data,
               const ReferenceState& state, Lang lang);
    // Writes the readouts of the series added since the last clear, or the reason for no
    // line, in `lang`.
    void finish(const ReferenceState& state, Lang lang);
    // Shows `lines` (each made of parts) as the readout of area `area`, in its strip, in place
    // of whatever finish wrote there: another measure of the area's histogram.
    void set_readout(int area, std::vector<QStringList> lines);
    // Sets the readout of area `area` as lines at most `width` pixels wide in `font`,
    // breaking between its parts; a single part wider than that stays on a line of its own.
    void wrap_readout(int area, const QFont& font, double width);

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
    // Per area, the readout's lines, each made of parts that may go on one line of the strip
    // or on several.
    std::array<std::vector<QStringList>, 3> parts_{};
};

// The readout of one series in `lang`, in parts that the strip sets on one line or several:
// "20 snapshots · 99 000 values", "TV 1.2 % (noise 0.9 %)", "consistent with the ideal gas"
// (or "differs from the ideal gas: 4.3× the noise", or "too few snapshots to judge"), and,
// while the bars still hold values from earlier conditions, that they do until Reset; just
// the counts when there is no agreement to show.
QStringList reference_readout_parts(const ReferenceReadout& r, Lang lang);

}  // namespace statphys
