#include "gui/widgets/plot_style.h"

#include <qcustomplot.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <utility>
#include <vector>

namespace statphys {

namespace {

QString plot_family() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* f : {"Microsoft YaHei", "SimHei", "Noto Sans CJK SC", "DejaVu Sans"}) {
            if (families.contains(QString::fromLatin1(f))) return QString::fromLatin1(f);
        }
        return QString();
    }();
    return family;
}

// Room kept free between two neighbouring tick numbers, in pixels.
constexpr double TICK_LABEL_GAP_PX = 6.0;
// On each axis: the tick count its ticker was given when first seen, the most it will show,
// and which ticker that was.
const char* const MOST_TICKS = "statphys_most_ticks";
const char* const MOST_TICKS_OF = "statphys_most_ticks_of";

// The ticks and their numbers that `count` ticks would give `axis` for its present range.
QVector<QString> labels_for(QCPAxis* axis, int count, QVector<double>& ticks) {
    axis->ticker()->setTickCount(count);
    QVector<QString> labels;
    const QString format = axis->numberFormat();
    axis->ticker()->generate(axis->range(), axis->parentPlot()->locale(),
                             format.isEmpty() ? QChar('g') : format.at(0),
                             axis->numberPrecision(), ticks, nullptr, &labels);
    return labels;
}

// The most ticks `axis` shows: the count its ticker had when first seen. A ticker set anew (a
// plot cleared and drawn again) brings its own count.
int most_ticks(QCPAxis* axis) {
    const QSharedPointer<QCPAxisTicker> ticker = axis->ticker();
    const QVariant seen = axis->property(MOST_TICKS);
    const void* seen_ticker = axis->property(MOST_TICKS_OF).value<void*>();
    const int most = seen.isValid() && seen_ticker == ticker.data() ? seen.toInt()
                                                                    : ticker->tickCount();
    axis->setProperty(MOST_TICKS, most);
    axis->setProperty(MOST_TICKS_OF, QVariant::fromValue(static_cast<void*>(ticker.data())));
    return most;
}

// Whether the numbers that `count` ticks would give stand apart along `axis`, at its present
// length.
bool labels_apart(QCPAxis* axis, int count) {
    QVector<double> ticks;
    const QVector<QString> labels = labels_for(axis, count, ticks);
    const QFont font = axis->tickLabelFont();
    const int line_height = QFontMetrics(font).height();
    const bool across = axis->orientation() == Qt::Horizontal;
    std::vector<std::pair<double, double>> spans;  // centre and half extent along the axis
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        if (!axis->range().contains(ticks[i])) continue;  // not drawn
        const double half = 0.5 * (across ? text_advance(font, labels.value(i)) : line_height);
        spans.emplace_back(axis->coordToPixel(ticks[i]), half);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        const auto& [a, half_a] = spans[i - 1];
        const auto& [b, half_b] = spans[i];
        if (b - a < half_a + half_b + TICK_LABEL_GAP_PX) return false;
    }
    return true;
}

// Fits the tick count of every axis of `plot` that shows numbers to the axis's length;
// returns whether any count changed.
bool fit_tick_counts(QCustomPlot* plot) {
    bool changed = false;
    for (QCPAxisRect* rect : plot->axisRects()) {
        if (rect->width() <= 0 || rect->height() <= 0) continue;
        for (QCPAxis* axis : rect->axes()) {
            if (!axis->visible() || !axis->tickLabels() || !axis->ticker()) continue;
            const QSharedPointer<QCPAxisTicker> ticker = axis->ticker();
            const int most = most_ticks(axis);
            const int before = ticker->tickCount();
            int count = most;
            while (count > 1 && !labels_apart(axis, count)) --count;
            ticker->setTickCount(count);
            changed = changed || count != before;
        }
    }
    return changed;
}

}  // namespace

QFont plot_font(double point_size, bool bold) {
    QFont f;
    const QString family = plot_family();
    if (!family.isEmpty()) f.setFamily(family);
    f.setPointSizeF(point_size);
    f.setBold(bold);
    return f;
}

void apply_plot_locale(QCustomPlot* plot) {
    // The C locale writes negative numbers with '-' (U+002D) and no digit grouping.
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    plot->setLocale(c);
    keep_tick_labels_apart(plot);
}

void keep_tick_labels_apart(QCustomPlot* plot) {
    // Before the replot, with the lengths of the last layout, which are those of this one
    // unless the canvas or its margins changed; after the layout, a changed length paints
    // once more.
    QObject::connect(plot, &QCustomPlot::beforeReplot, plot, [plot] { fit_tick_counts(plot); });
    QObject::connect(plot, &QCustomPlot::afterLayout, plot, [plot] {
        if (fit_tick_counts(plot)) plot->replot(QCustomPlot::rpQueuedReplot);
    });
}

int widest_tick_label(QCPAxis* axis, const QFont& font) {
    if (!axis->ticker()) return 0;
    const int shown = axis->ticker()->tickCount();
    int widest = 0;
    for (int count = most_ticks(axis); count >= 1; --count) {
        QVector<double> ticks;
        for (const QString& t : labels_for(axis, count, ticks))
            widest = std::max(widest, text_advance(font, t));
    }
    axis->ticker()->setTickCount(shown);
    return widest;
}

QPen plot_grid_pen() {
    QColor grid(176, 176, 176);
    grid.setAlphaF(0.3f);
    QPen pen(grid, 1.0, Qt::DashLine);
    pen.setCosmetic(true);
    return pen;
}

namespace {

// Sizes measured so far, by font, text and the measure taken (a line's advance, or the
// bounding rectangle in a given box with given flags). Readouts bring new texts at every
// refresh, so the store is emptied when it grows large rather than kept forever.
struct TextKey {
    QFont font;
    QString text;
    int flags;  // -1: the advance
    QSize box;
    bool operator==(const TextKey& o) const {
        return flags == o.flags && box == o.box && text == o.text && font == o.font;
    }
};

// The font's hash is that of its description, far cheaper than writing its key out.
size_t qHash(const TextKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.font, k.text, k.flags, k.box.width(), k.box.height());
}

struct TextSizes {
    static constexpr qsizetype MAX_ENTRIES = 4096;
    QHash<TextKey, QSize> sizes;

    template <class Measure>
    QSize get(TextKey key, Measure&& measure) {
        const auto found = sizes.constFind(key);
        if (found != sizes.constEnd()) return *found;
        if (sizes.size() >= MAX_ENTRIES) sizes.clear();
        const QSize size = measure();
        sizes.insert(std::move(key), size);
        return size;
    }
};

TextSizes& text_sizes() {
    static TextSizes sizes;
    return sizes;
}

// QFontMetrics::boundingRect(QRect(0, 0, box), flags, text).size(), remembered.
QSize bounding_size(const QFont& font, const QString& text, int flags, QSize box) {
    return text_sizes().get(TextKey{font, text, flags, box}, [&] {
        return QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), box), flags, text).size();
    });
}

// A legend entry that measures its name through the remembered sizes for the layout; drawn as
// any other.
class MeasuredLegendItem : public QCPPlottableLegendItem {
  public:
    using QCPPlottableLegendItem::QCPPlottableLegendItem;

    QSize minimumOuterSizeHint() const override {
        if (!mPlottable) return {};
        const QSize icon = mParentLegend->iconSize();
        const QSize text = name_size();
        return {icon.width() + mParentLegend->iconTextPadding() + text.width() +
                    mMargins.left() + mMargins.right(),
                std::max(text.height(), icon.height()) + mMargins.top() + mMargins.bottom()};
    }

  private:
    // The name's rectangle as the entry measures it: in a box of the icon's height, unclipped.
    QSize name_size() const {
        return bounding_size(getFont(), mPlottable->name(), Qt::TextDontClip,
                             QSize(0, mParentLegend->iconSize().height()));
    }
};

// A text item that measures its text through the remembered sizes; drawn as any other.
class MeasuredText : public QCPItemText {
  public:
    using QCPItemText::QCPItemText;

  protected:
    void draw(QCPPainter* painter) override {
        const QPointF pos(position->pixelPosition());
        QTransform transform = painter->transform();
        transform.translate(pos.x(), pos.y());
        if (!qFuzzyIsNull(mRotation)) transform.rotate(mRotation);
        const QFont font = mainFont();
        painter->setFont(font);
        const int flags = Qt::TextDontClip | static_cast<int>(mTextAlignment);
        QRect text_rect(QPoint(0, 0), bounding_size(font, mText, flags, QSize(0, 0)));
        QRect box = text_rect.adjusted(-mPadding.left(), -mPadding.top(), mPadding.right(),
                                       mPadding.bottom());
        const QPointF at = getTextDrawPoint(QPointF(0, 0), box, mPositionAlignment);
        text_rect.moveTopLeft(at.toPoint() + QPoint(mPadding.left(), mPadding.top()));
        box.moveTopLeft(at.toPoint());
        const int clip_pad = qCeil(mainPen().widthF());
        const QRect bounds = box.adjusted(-clip_pad, -clip_pad, clip_pad, clip_pad);
        if (!transform.mapRect(bounds).intersects(painter->transform().mapRect(clipRect())))
            return;
        painter->setTransform(transform);
        if ((mainBrush().style() != Qt::NoBrush && mainBrush().color().alpha() != 0) ||
            (mainPen().style() != Qt::NoPen && mainPen().color().alpha() != 0)) {
            painter->setPen(mainPen());
            painter->setBrush(mainBrush());
            painter->drawRect(box);
        }
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(mainColor()));
        painter->drawText(text_rect, flags, mText);
    }
};

}  // namespace

int text_advance(const QFont& font, const QString& text) {
    return text_sizes()
        .get(TextKey{font, text, -1, QSize()},
             [&] { return QSize(QFontMetrics(font).horizontalAdvance(text), 0); })
        .width();
}

QSize text_block_size(const QFont& font, const QString& text) {
    return bounding_size(font, text, Qt::AlignLeft, QSize(100000, 100000));
}

QCPItemText* make_plot_text(QCustomPlot* plot) {
    return new MeasuredText(plot);
}

QCPAxisRect* make_view_axes(QCustomPlot* plot) {
    auto* r = new QCPAxisRect(plot);
    r->setBackground(QBrush(QColor("#f9f9f9")));
    const QPen grid_pen = plot_grid_pen();
    for (QCPAxis* a : {r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft)}) {
        a->setLabelFont(plot_font(13));
        a->setTickLabelFont(plot_font(11));
        a->setSubTicks(false);
        a->setTickLengthIn(0);
        a->setTickLengthOut(4);
        a->grid()->setPen(grid_pen);
        a->grid()->setZeroLinePen(grid_pen);
    }
    return r;
}

QCPItemText* make_corner_note(QCustomPlot* plot, QCPAxisRect* rect, bool right) {
    auto* note = new QCPItemText(plot);
    note->setSelectable(false);
    note->setClipAxisRect(rect);
    note->position->setAxisRect(rect);
    note->position->setType(QCPItemPosition::ptAxisRectRatio);
    note->position->setCoords(right ? 0.98 : 0.02, 0.04);
    const Qt::Alignment side = right ? Qt::AlignRight : Qt::AlignLeft;
    note->setPositionAlignment(side | Qt::AlignTop);
    note->setTextAlignment(side);
    note->setFont(plot_font(CORNER_NOTE_POINTS));
    note->setPadding(QMargins(4, 2, 4, 2));
    note->setBrush(QBrush(QColor(255, 255, 255, 220)));
    // Before every drawing, the text as it now stands is fitted to the plot as it is now laid
    // out: a readout that grew (a τ with its error, a longer language) is not cut off.
    QObject::connect(plot, &QCustomPlot::beforeReplot, note,
                     [note, rect] { fit_corner_note(note, rect); });
    return note;
}

void fit_corner_note(QCPItemText* note, const QCPAxisRect* rect) {
    // The note's own corner takes 2 % of the width at each side and 4 % at the top
    // (make_corner_note); its lines may fill the plot's height below that.
    const QMargins pad = note->padding();
    const double room_x = 0.96 * rect->rect().width() - pad.left() - pad.right();
    const double room_y = 0.96 * rect->rect().height() - pad.top() - pad.bottom();
    const QFont full = plot_font(CORNER_NOTE_POINTS);
    const QSizeF size = QFontMetricsF(full)
                            .boundingRect(QRectF(0, 0, 1e5, 1e5), Qt::AlignLeft, note->text())
                            .size();
    double scale = 1.0;
    if (size.width() > 0.0) scale = std::min(scale, room_x / size.width());
    if (size.height() > 0.0) scale = std::min(scale, room_y / size.height());
    // Text sizes go as the type size, to the pixel's rounding: a step below, to be sure.
    const double points =
        scale >= 1.0 ? CORNER_NOTE_POINTS
                     : std::max(CORNER_NOTE_LEAST_POINTS, CORNER_NOTE_POINTS * scale - 0.25);
    if (note->font().pointSizeF() != points) note->setFont(plot_font(points));
}

void add_to_legend(QCPAbstractPlottable* plottable, QCPLegend* legend) {
    if (legend->hasItemWithPlottable(plottable)) return;
    legend->addItem(new MeasuredLegendItem(legend, plottable));
}

}  // namespace statphys
