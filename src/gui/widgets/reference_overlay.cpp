#include "gui/widgets/reference_overlay.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <algorithm>
#include <cstring>

#include "gui/number_text.h"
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
    // One decimal from 1 % up; below it three significant digits, so a small distance and
    // its noise level do not both read 0.0.
    return number_text(100.0 * fraction, 1);
}

// A law's step line, two device pixels wide. A pen of one pixel or less is drawn by the
// rasteriser's own line walker; a wider one goes through the general stroker at several times
// the cost. The line is therefore drawn as two one-pixel lines side by side, a pixel apart
// diagonally, so that its horizontal and vertical runs are both two pixels thick, with the
// dashes doubled in length to look as the wide pen's do. Anything else is drawn as usual.
class StepLine : public QCPGraph {
  public:
    using QCPGraph::QCPGraph;

  protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override {
        const QPen pen = painter->pen();
        applyDefaultAntialiasingHint(painter);
        if (pen.style() == Qt::NoPen || pen.color().alpha() == 0) return;
        if (!pen.isCosmetic() || pen.widthF() != 2.0 || painter->antialiasing() ||
            painter->modes().testFlag(QCPPainter::pmVectorized) ||
            painter->transform().type() > QTransform::TxTranslate) {
            QCPGraph::drawLinePlot(painter, lines);
            return;
        }
        QPen thin = pen;
        thin.setWidthF(1.0);
        if (pen.style() != Qt::SolidLine) {
            QVector<qreal> pattern = pen.dashPattern();
            for (qreal& d : pattern) d *= 2.0;
            thin.setDashPattern(pattern);
        }
        const double px = 1.0 / painter->device()->devicePixelRatioF();
        painter->setPen(thin);
        drawPolyline(painter, lines);
        painter->translate(px, px);
        drawPolyline(painter, lines);
        painter->translate(-px, -px);
        painter->setPen(pen);
    }
};

}  // namespace

QStringList reference_readout_parts(const ReferenceReadout& r, Lang lang) {
    QStringList parts;
    parts << text(lang, "hist.reference.counts").arg(grouped(r.snapshots), grouped(r.n));
    if (r.agreement) {
        const Agreement& a = r.agreement->agreement;
        parts << text(lang, "hist.reference.tv").arg(percent(a.tv), percent(a.noise_level));
        const Judgement j = judge(*r.agreement);
        switch (j.verdict) {
            case Verdict::TooFewSnapshots:
                parts << text(lang, "hist.reference.few_snapshots");
                break;
            case Verdict::Consistent:
                parts << text(lang, "hist.reference.consistent");
                break;
            case Verdict::Differs:
                parts << (j.levels > 0.0 ? text(lang, "hist.reference.differs")
                                               .arg(QString::number(j.levels, 'f',
                                                                    j.levels < 10.0 ? 1 : 0))
                                         : text(lang, "hist.reference.differs_plain"));
                break;
        }
    }
    if (r.earlier_in_bars) parts << text(lang, "hist.reference.earlier_in_bars");
    return parts;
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
        auto* g = new StepLine(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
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
        auto* t = make_plot_text(plot);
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
                             const ReadoutData& data, const ReferenceState& state, Lang lang) {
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
    add_to_legend(g, legend);
    legend->setVisible(true);
    ReferenceReadout r;
    r.key = key;
    r.area = area;
    r.n = data.values.size();
    r.snapshots = data.sizes.size();
    r.earlier_in_bars = data.earlier_in_bars;
    // The bars' own pass counted the values batch by batch when the readout judges them all.
    r.agreement = hist.batches && hist.batches->values == data.values.size() &&
                          hist.batches->snapshots == data.sizes.size()
                      ? snapshot_agreement(*hist.batches, *law, hist.lo, hist.width)
                      : snapshot_agreement(data.values, data.sizes, *law, hist.lo, hist.width,
                                     hist.heights.size());
    noted_.push_back(r);
    return top;
}

void ReferenceOverlay::set_readout(int area, std::vector<QStringList> lines) {
    QStringList joined;
    for (const QStringList& parts : lines) joined << parts.join(QStringLiteral(" · "));
    QCPItemText* t = readouts_[static_cast<std::size_t>(area)];
    t->setText(joined.join(QLatin1Char('\n')));
    t->setVisible(!lines.empty());
    parts_[static_cast<std::size_t>(area)] = std::move(lines);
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
        std::vector<QStringList>& lines = parts_[static_cast<std::size_t>(a)];
        lines.clear();
        if (reason != nullptr) {
            QString said = text(lang, reason);
            if (state.status == ReferenceState::Status::TooIntricate) {
                said = said.arg(MAX_OUTLINE_CROSSINGS);
            }
            lines.push_back({said});
        } else {
            std::vector<QStringList> of_area;
            std::vector<const ReferenceReadout*> readouts;
            for (const ReferenceReadout& r : noted_) {
                if (r.area != a) continue;
                of_area.push_back(reference_readout_parts(r, lang));
                readouts.push_back(&r);
            }
            if (of_area.size() == 2 && of_area[0].front() == of_area[1].front() &&
                of_area[0].size() == of_area[1].size()) {
                // Δx and Δy come from the same snapshots: the counts once, then each
                // projection's distance, named, then what follows it (the verdict, a note on
                // earlier values) once where it is the same for both, or beside each
                // projection's distance where it is not.
                lines.push_back({of_area[0].front()});
                QStringList shared;
                for (qsizetype i = of_area[0].size() - 1; i >= 2; --i) {
                    if (of_area[0][i] != of_area[1][i]) break;
                    shared.prepend(of_area[0][i]);
                }
                for (std::size_t k = 0; k < 2; ++k) {
                    QStringList own = of_area[k].mid(1, of_area[k].size() - 1 - shared.size());
                    if (own.isEmpty()) continue;
                    own.front().prepend(std::strcmp(readouts[k]->key, "dx") == 0
                                            ? QStringLiteral("Δx: ")
                                            : QStringLiteral("Δy: "));
                    lines.push_back(own);
                }
                if (!shared.isEmpty()) lines.push_back(shared);
            } else {
                for (std::size_t k = 0; k < of_area.size(); ++k) {
                    // Two series in one area say which is which.
                    if (of_area.size() > 1) {
                        of_area[k].front().prepend(std::strcmp(readouts[k]->key, "dx") == 0
                                                       ? QStringLiteral("Δx: ")
                                                       : QStringLiteral("Δy: "));
                    }
                    lines.push_back(of_area[k]);
                }
            }
        }
        QCPItemText* t = readouts_[static_cast<std::size_t>(a)];
        QStringList joined;
        for (const QStringList& parts : lines) joined << parts.join(QStringLiteral(" · "));
        t->setText(joined.join(QLatin1Char('\n')));
        t->setVisible(!lines.empty());
    }
}

void ReferenceOverlay::wrap_readout(int area, const QFont& font, double width) {
    QStringList out;
    for (const QStringList& parts : parts_[static_cast<std::size_t>(area)]) {
        QString line;
        for (const QString& part : parts) {
            const QString longer = line.isEmpty() ? part : line + QStringLiteral(" · ") + part;
            if (line.isEmpty() || text_advance(font, longer) <= width) {
                line = longer;
            } else {
                out << line;
                line = part;
            }
        }
        if (!line.isEmpty()) out << line;
    }
    readouts_[static_cast<std::size_t>(area)]->setText(out.join(QLatin1Char('\n')));
}

}  // namespace statphys
