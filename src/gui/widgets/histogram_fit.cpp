// Where the histogram canvas puts its three plotting areas, their titles, and the readouts
// and legends in the strips between each title and its area.
#include <qcustomplot.h>

#include <QFontMetrics>
#include <algorithm>
#include <array>

#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/plot_style.h"
#include "gui/widgets/sim_scene.h"

namespace statphys {

using namespace histogram_fractions;

void HistogramPanel::fit_areas() {
    const double w = canvas_hist->width();
    const double h = canvas_hist->height();
    if (w <= 0.0 || h <= 0.0) return;
    QCPAxis* any = ax_histx->axis(QCPAxis::atLeft);
    const QFont tick_font = plot_font(11);
    const QFontMetrics tick(tick_font);
    const QFontMetrics label(any->labelFont());
    const QFontMetrics title(plot_font(14, true));
    // The widest number each y axis may show for its present range, at whatever tick count
    // the axis's length leaves it.
    int widest = text_advance(tick_font, QStringLiteral("0.00"));
    for (QCPAxisRect* r : {ax_histx, ax_histy, ax_histd})
        widest = std::max(widest, widest_tick_label(r->axis(QCPAxis::atLeft), tick_font));
    const int ticks_out = any->tickLengthOut() + any->tickLabelPadding();
    const double need_left = widest + ticks_out + any->labelPadding() + label.height() + 4;
    const double need_x_numbers = ticks_out + tick.height();
    const double need_title = title.height() + points_to_px(6.0) + 2;
    const double need_bottom = need_x_numbers + any->labelPadding() + label.height() + 2;
    // The written fractions where the canvas is large enough; otherwise just the room the
    // numbers, labels and titles need.
    const double left = std::max(LEFT * w, need_left);
    const double right = std::max((1.0 - RIGHT) * w, 12.0);
    const double bottom = std::max(BOTTOM * h, need_bottom);
    // Above each area, under its title, a strip for its readout and legend when they show:
    // never over the bars or the line. The readout at the left, in smaller type where the
    // area is too narrow for it; the legend at the right, or under the readout where the
    // two do not fit side by side.
    const double width = std::max(w - left - right, 1.0);
    constexpr double STRIP_PAD = 2.0;
    constexpr double MIN_AREA_PX = 48.0;
    struct Strip {
        double height = 0.0;
        QSizeF readout;
        QSizeF legend;
        bool stacked = false;
    };
    std::array<Strip, 3> strips;
    // The strips at `scale` of their written type.
    const auto make_strips = [&](double scale) {
        for (int row = 0; row < 3; ++row) {
            Strip& st = strips[static_cast<std::size_t>(row)];
            st = Strip{};
            QCPItemText* t = reference->readout_item(row);
            if (t->visible() && !t->text().isEmpty()) {
                QFont f = plot_font(std::max(6.0, 9.0 * scale));
                const QMargins pad = t->padding();
                const auto measure = [&](const QFont& font) {
                    return text_block_size(font, t->text()) +
                           QSize(pad.left() + pad.right(), pad.top() + pad.bottom());
                };
                // Its parts on as few lines as the area's width holds; smaller type only
                // where a single part is wider than the area.
                const double inside = width - pad.left() - pad.right();
                reference->wrap_readout(row, f, inside);
                QSize size = measure(f);
                if (size.width() > width) {
                    f.setPointSizeF(std::max(6.0, 0.97 * f.pointSizeF() * width / size.width()));
                    reference->wrap_readout(row, f, inside);
                    size = measure(f);
                }
                t->setFont(f);
                st.readout = QSizeF(size);
            }
            // Two entries a row, in smaller type where they would not fit across the area;
            // one a row where even that is too wide.
            QCPLegend* legend = reference->legend(row);
            if (legend->visible()) {
                const auto set_font = [legend](double size) {
                    const QFont f = plot_font(size);
                    legend->setFont(f);
                    // The sample of each line in proportion to its text (32×18 at 10 pt).
                    legend->setIconSize(qRound(3.2 * size), qRound(1.8 * size));
                    for (int i = 0; i < legend->itemCount(); ++i) legend->item(i)->setFont(f);
                };
                set_font(10.0 * scale);
                legend->setWrap(2);
                legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
                st.legend = QSizeF(legend->minimumOuterSizeHint());
                if (st.legend.width() > width) {
                    set_font(std::max(6.0, 10.0 * scale * 0.97 * width / st.legend.width()));
                    st.legend = QSizeF(legend->minimumOuterSizeHint());
                }
                if (st.legend.width() > width) {
                    legend->setWrap(1);
                    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
                    st.legend = QSizeF(legend->minimumOuterSizeHint());
                }
            }
            st.stacked = st.readout.width() + st.legend.width() + 8.0 > width;
            const double inner = st.stacked
                                     ? st.readout.height() + STRIP_PAD + st.legend.height()
                                     : std::max(st.readout.height(), st.legend.height());
            st.height = inner > 0.0 ? inner + 2.0 * STRIP_PAD : 0.0;
        }
    };
    // The room above each area: its title, then its strip.
    const auto header = [&](int row) {
        return need_title + strips[static_cast<std::size_t>(row)].height;
    };
    double top = 0.0;
    double area = 0.0;
    std::array<double, 3> gaps{0.0, 0.0, 0.0};
    // Smaller type in the strips rather than plotting areas too low to read.
    for (double scale : {1.0, 0.85, 0.7, 0.6}) {
        make_strips(scale);
        top = std::max(TOP * h, header(0));
        area = (h - top - bottom) / (3.0 + 2.0 * GAP);
        for (int row = 1; row < 3; ++row)
            gaps[static_cast<std::size_t>(row)] =
                std::max(GAP * area, need_x_numbers + header(row));
        area = std::max((h - top - bottom - gaps[1] - gaps[2]) / 3.0, 1.0);
        if (area >= MIN_AREA_PX) break;
    }
    // Each title is centred over its plotting area, which stands right of the canvas's centre;
    // a title wider than that leaves on a narrow canvas is set in smaller type rather than cut.
    const double centre = left + (w - left - right) / 2.0;
    const double room = 2.0 * std::min(centre, w - centre) - 8.0;
    const std::array<QCPItemText*, 3> titles{title_x, title_y, title_d};
    double y0 = top;
    for (int row = 0; row < 3; ++row) {
        const Strip& st = strips[static_cast<std::size_t>(row)];
        QCPItemText* t = titles[static_cast<std::size_t>(row)];
        QFont f = plot_font(14, true);
        const int wide = text_advance(plot_font(14, true), t->text());
        if (wide > room && wide > 0)
            f.setPointSizeF(std::max(7.0, 0.97 * f.pointSizeF() * room / wide));
        t->setFont(f);
        t->setPadding(QMargins(0, 0, 0, qRound(points_to_px(6.0) + st.height)));

        if (row > 0) y0 += area + gaps[static_cast<std::size_t>(row)];
        inset_->setInsetRect(row, QRectF(left / w, y0 / h, width / w, area / h));
        const double strip_top = y0 - st.height + STRIP_PAD;
        reference->readout_item(row)->position->setCoords(left, strip_top);
        const double legend_x = left + width - st.legend.width();
        const double legend_y =
            st.stacked ? strip_top + st.readout.height() + STRIP_PAD : strip_top;
        inset_->setInsetRect(3 + row, QRectF(legend_x / w, legend_y / h,
                                             std::max(st.legend.width(), 1.0) / w,
                                             std::max(st.legend.height(), 1.0) / h));
    }
}

}  // namespace statphys
