#include "gui/widgets/reference_overlay.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cstring>

#include "gui/widgets/plot_style.h"

namespace statphys {

namespace {

QString text(Lang lang, const char* key) {
    return QString::fromUtf8(statphys::tr(lang, key));
}

// 1234567 as "1 234 567": counts up to the stores' caps read at a glance on a classroom screen.
QString grouped(std::size_t n) {
    QString digits = QString::number(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        // A plain space: a narrow one is missing from many plot fonts, and looking for a font
        // that has it costs more than the whole line.
        digits.insert(at, QLatin1Char(' '));
    }
    return digits;
}

QString percent(double fraction) {
    return QString::number(100.0 * fraction, 'f', 1);
}

}  // namespace

QString reference_readout_text(const ReferenceReadout& r, Lang lang) {
    if (!r.agreement) return QStringLiteral("n = %1").arg(grouped(r.n));
    return text(lang, "hist.reference.readout")
        .arg(grouped(r.n), percent(r.agreement->tv), percent(r.agreement->noise_level));
}

ReferenceOverlay::ReferenceOverlay(QCustomPlot* plot, std::array<QCPAxisRect*, 3> areas,
                                   QCPLegend* legend_d)
    : areas_(areas) {
    // Dark over the translucent bars of every colour; the second projection dashed, so that
    // the two lines of one area stay apart where they cross.
    const QColor dark(30, 30, 30);
    struct Made {
        const char* key;
        int area;
        Qt::PenStyle style;
    };
    for (const Made& m : {Made{"x", 0, Qt::SolidLine}, Made{"y", 1, Qt::SolidLine},
                          Made{"distances", 2, Qt::SolidLine}, Made{"dx", 2, Qt::SolidLine},
                          Made{"dy", 2, Qt::DashLine}, Made{"signed_distance", 2, Qt::SolidLine}}) {
        QCPAxisRect* r = areas_[static_cast<std::size_t>(m.area)];
        auto* g = new QCPGraph(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
        g->removeFromLegend();
        g->setSelectable(QCP::stNone);
        g->setLineStyle(QCPGraph::lsStepLeft);
        QPen pen(dark, 2.0, m.style);
        // The canvas is never transformed; a cosmetic pen keeps the dashes cheap to draw.
        pen.setCosmetic(true);
        g->setPen(pen);
        // A step line is made of horizontal and vertical runs: antialiasing adds nothing to
        // it but the cost of blending.
        g->setAntialiased(false);
        g->setVisible(false);
        lines_.push_back({m.key, m.area, g});
    }
    for (int a = 0; a < 3; ++a) {
        // Placed by the panel in pixels, in the strip between the area's title and its top
        // edge: never over the bars or the line.
        auto* t = new QCPItemText(plot);
        t->setSelectable(false);
        t->setClipToAxisRect(false);
        t->position->setType(QCPItemPosition::ptAbsolute);
        t->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        t->setTextAlignment(Qt::AlignLeft);
        t->setPadding(QMargins(3, 1, 3, 1));
        t->setBrush(QBrush(QColor(255, 255, 255)));
        t->setFont(plot_font(9));
        t->setVisible(false);
        readouts_[static_cast<std::size_t>(a)] = t;
    }
    for (int a = 0; a < 2; ++a) {
        // Placed by the panel beside the readout, as the readout is.
        auto* legend = new QCPLegend();
        areas_[static_cast<std::size_t>(a)]->insetLayout()->addElement(
            legend, Qt::AlignTop | Qt::AlignRight);
        legend->setLayer(QStringLiteral("legend"));
        legend->setFont(plot_font(10));
        legend->setBorderPen(QPen(QColor(204, 204, 204)));
        legend->setVisible(false);
        legends_[static_cast<std::size_t>(a)] = legend;
    }
    legends_[2] = legend_d;
}

void ReferenceOverlay::clear() {
    for (const Line& l : lines_) {
        l.graph->data()->clear();
        l.graph->setVisible(false);
    }
    for (QCPItemText* t : readouts_) {
        t->setText(QString());
        t->setVisible(false);
    }
    for (int a = 0; a < 2; ++a) {
        legends_[static_cast<std::size_t>(a)]->clearItems();
        legends_[static_cast<std::size_t>(a)]->setVisible(false);
    }
    noted_.clear();
}

QCPGraph* ReferenceOverlay::line(const char* key) const {
    for (const Line& l : lines_) {
        if (std::strcmp(l.key, key) == 0) return l.graph;
    }
    return nullptr;
}

double ReferenceOverlay::add(int area, const char* key, const DensityHistogram& hist,
                             std::size_t n, const ReferenceState& state, Lang lang) {
    if (state.status != ReferenceState::Status::Ready || !state.laws) return 0.0;
    const BinnedLaw* law = state.laws->by_key(key);
    QCPGraph* g = line(key);
    if (law == nullptr || g == nullptr || hist.heights.empty() || !(hist.width > 0.0)) return 0.0;
    const std::vector<double> masses = bin_masses(*law, hist);
    // A step per bin: each left edge holds the bin's density, the last edge closes the step.
    const int bins = static_cast<int>(masses.size());
    QVector<double> keys(bins + 1);
    QVector<double> values(bins + 1);
    double top = 0.0;
    for (int k = 0; k < bins; ++k) {
        keys[k] = hist.lo + k * hist.width;
        values[k] = masses[static_cast<std::size_t>(k)] / hist.width;
        top = std::max(top, values[k]);
    }
    keys[bins] = hist.lo + bins * hist.width;
    values[bins] = bins > 0 ? values[bins - 1] : 0.0;
    g->setData(keys, values, true);
    g->setVisible(true);
    QString name = text(lang, "hist.reference.legend");
    if (std::strcmp(key, "dx") == 0) name += QStringLiteral(" Δx");
    if (std::strcmp(key, "dy") == 0) name += QStringLiteral(" Δy");
    g->setName(name);
    QCPLegend* legend = legends_[static_cast<std::size_t>(area)];
    g->addToLegend(legend);
    legend->setVisible(true);
    noted_.push_back({key, n, agreement(hist, n, *law), area});
    return top;
}

void ReferenceOverlay::finish(const ReferenceState& state, Lang lang) {
    const char* reason = nullptr;
    switch (state.status) {
        case ReferenceState::Status::Off:
            return;
        case ReferenceState::Status::Computing:
            reason = "hist.reference.computing";
            break;
        case ReferenceState::Status::NoVessel:
            reason = "hist.reference.no_vessel";
            break;
        case ReferenceState::Status::EmptyRegion:
            reason = "hist.reference.empty_region";
            break;
        case ReferenceState::Status::TooIntricate:
            reason = "hist.reference.too_intricate";
            break;
        case ReferenceState::Status::Ready:
            break;
    }
    for (int a = 0; a < 3; ++a) {
        QStringList lines;
        if (reason != nullptr) {
            QString said = text(lang, reason);
            if (state.status == ReferenceState::Status::TooIntricate) {
                said = said.arg(MAX_OUTLINE_CROSSINGS);
            }
            lines << said;
        } else {
            const auto in_area = std::count_if(noted_.begin(), noted_.end(),
                                               [a](const ReferenceReadout& r) { return r.area == a; });
            for (const ReferenceReadout& r : noted_) {
                if (r.area != a) continue;
                QString line = reference_readout_text(r, lang);
                // Two series in one area say which is which.
                if (in_area > 1) {
                    line.prepend(std::strcmp(r.key, "dx") == 0 ? QStringLiteral("Δx: ")
                                                               : QStringLiteral("Δy: "));
                }
                lines << line;
            }
        }
        QCPItemText* t = readouts_[static_cast<std::size_t>(a)];
        t->setText(lines.join(QLatin1Char('\n')));
        t->setVisible(!lines.isEmpty());
    }
}

}  // namespace statphys
