// The simulation page on classroom screens: its columns, type and canvases sized from the free
// area of the screen, the top bar's buttons at widths that no text change moves, the drawing
// hint above the scene, and the page's keys (Space, Esc).
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"

namespace statphys {

namespace {

// The written minimum sizes: settings column width, scene, histogram canvas.
constexpr int SETTINGS_W = 300;
constexpr int SCENE_W = 650;
constexpr int SCENE_H = 650;
constexpr int HIST_W = 400;
constexpr int HIST_H = 600;
// Below these the plots would be too small to read; smaller type is tried first.
constexpr int SCENE_FLOOR = 300;
constexpr int HIST_FLOOR_W = 230;
constexpr int HIST_FLOOR_H = 320;

// `style` with every "font-size:<n>pt" multiplied by `scale`.
QString scaled_style(const QString& style, double scale) {
    static const QRegularExpression size(QStringLiteral("font-size:\\s*([0-9.]+)pt"));
    QString out;
    qsizetype last = 0;
    for (auto it = size.globalMatch(style); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += style.mid(last, m.capturedStart() - last);
        const double pt = m.captured(1).toDouble() * scale;
        out += QStringLiteral("font-size:%1pt").arg(std::round(pt * 10.0) / 10.0);
        last = m.capturedEnd();
    }
    out += style.mid(last);
    return out;
}

}  // namespace

void SimulationWidget::_apply_font_scale(double scale) {
    if (scale == font_scale) return;
    font_scale = scale;
    // Each styled widget keeps the style it was built with; the scaled one derives from it.
    for (QWidget* w : findChildren<QWidget*>()) {
        QVariant base = w->property("built_style");
        if (!base.isValid()) {
            if (w->styleSheet().isEmpty()) continue;
            base = w->styleSheet();
            w->setProperty("built_style", base);
        }
        w->setStyleSheet(scaled_style(base.toString(), scale));
    }
}

void SimulationWidget::_fix_top_bar_widths() {
    // Every text a button can show, in all three languages: the widest sets its width, so
    // a change of state or language leaves the buttons where they are.
    struct Fixed {
        QPushButton* button;
        std::vector<const char*> keys;
        int least;  // px at the built type
    };
    const std::vector<Fixed> buttons{
        {btn_toggle_settings_small, {"sim.top.settings"}, 120},
        {btn_draw, {"sim.btn.draw"}, 120},
        {btn_clear, {"sim.btn.clear"}, 120},
        {btn_particle_select, {"sim.btn.select_particles", "sim.btn.cancel_selection"}, 120},
        {btn_run, {"sim.btn.pause", "sim.btn.start"}, 120},
        {btn_reset_data, {"sim.btn.reset_data"}, 120},
        {btn_back_top, {"sim.btn.back"}, 120},
        {btn_energy_view, {"sim.energy.button"}, 120},
        {btn_reference, {"hist.btn.reference"}, 120},
        {btn_gr, {"hist.btn.gr"}, 70},
        // The histogram header's mode button names the mode it shows.
        {btn_switch_display_mode,
         {"sim.display_mode.distance", "sim.display_mode.projections", "sim.display_mode.signed"},
         170},
    };
    for (const auto& [button, keys, least] : buttons) {
        button->ensurePolished();
        const QString shown = button->text();
        int widest = qRound(least * font_scale);
        for (Lang l : {Lang::RU, Lang::EN, Lang::CN}) {
            for (const char* key : keys) {
                button->setText(QString::fromUtf8(statphys::tr(l, key)));
                widest = std::max(widest, button->sizeHint().width());
            }
        }
        button->setText(shown);
        button->setFixedWidth(widest);
    }
    lbl_speed_actual->setFixedWidth(qRound(90 * font_scale));
    // The histograms' title reserves the room of its longest language, so that the header
    // (and with it the columns) keeps its width when the language changes.
    hist_title->ensurePolished();
    int title = 0;
    for (Lang l : {Lang::RU, Lang::EN, Lang::CN}) {
        title = std::max(title, hist_title->fontMetrics().horizontalAdvance(QString::fromUtf8(
                                    statphys::tr_or(l, "sim.histograms.title", "Гистограммы"))));
    }
    hist_title->setMinimumWidth(title + 2 * hist_title->margin() + 2);
    // The speed list is as wide as its widest entry needs: its text field, as the style
    // sheet's padding and the arrow leave it, must hold every entry.
    box_speed->ensurePolished();
    QStyleOptionComboBox opt;
    opt.initFrom(box_speed);
    opt.rect = QRect(0, 0, 400, box_speed->height());
    const int around = 400 - box_speed->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &opt,
                                                  QStyle::SC_ComboBoxEditField, box_speed)
                                 .width();
    int entry = 0;
    for (int i = 0; i < box_speed->count(); ++i)
        entry = std::max(entry, box_speed->fontMetrics().horizontalAdvance(box_speed->itemText(i)));
    box_speed->setFixedWidth(std::max(box_speed->sizeHint().width(), entry + around + 2));
}

int SimulationWidget::_arrange_top_bar(int width) {
    // The rows go; their widgets stay where they belong, children of the scene's column.
    while (QLayoutItem* item = top_bar->takeAt(0)) delete item;
    constexpr int SPACING = 6;
    const std::vector<std::vector<QWidget*>> groups{
        {btn_back_top, btn_toggle_settings_small, btn_draw, btn_clear},
        {btn_particle_select, btn_run, btn_reset_data, speed_unit},
    };
    int rows = 0;
    for (const auto& group : groups) {
        QHBoxLayout* row = nullptr;
        int used = 0;
        const auto close_row = [&] {
            row->addStretch(1);
            top_bar->addLayout(row);
            ++rows;
            row = nullptr;
        };
        for (QWidget* w : group) {
            // A hidden button takes no room (Back is hidden while the settings column shows
            // its own); the bar is arranged again when it appears.
            const int need =
                w->isHidden() ? 0 : std::max(w->minimumWidth(), w->minimumSizeHint().width());
            if (row != nullptr && need > 0 && used + SPACING + need > width) close_row();
            if (row == nullptr) {
                row = new QHBoxLayout();
                row->setSpacing(SPACING);
                row->addStretch(1);
                used = 0;
            } else if (need > 0) {
                used += SPACING;
            }
            row->addWidget(w);
            used += need;
        }
        close_row();
    }
    top_bar->invalidate();
    return rows;
}

int SimulationWidget::_settings_column_need() const {
    const int panel = std::max(settings_panel->minimumWidth(),
                               settings_panel->layout()->totalMinimumSize().width());
    return panel + scroll_settings->verticalScrollBar()->sizeHint().width() +
           2 * scroll_settings->frameWidth();
}

QSize SimulationWidget::_minimum_page_size() const {
    // Summed from the panes' own layouts: the splitter's hint would lag one layout request
    // behind changes of its panes.
    const QMargins page = layout()->contentsMargins();
    const QSize scene = anim_column->layout()->totalMinimumSize();
    const QSize hist = hist_panel->layout()->totalMinimumSize();
    const int handles = 2 * splitter->handleWidth();
    return {page.left() + page.right() + scroll_settings->minimumWidth() + scene.width() +
                hist.width() + handles,
            page.top() + page.bottom() + std::max(scene.height(), hist.height())};
}

void SimulationWidget::fit_to_screen(QSize available) {
    // Measured with the type the style sheets give, not the default font.
    ensurePolished();
    const bool roomy = available.width() >= 1400 && available.height() >= 850;
    const QMargins page = layout()->contentsMargins();
    const QMargins scene_m = anim_column->layout()->contentsMargins();
    const QMargins hist_m = hist_panel->layout()->contentsMargins();
    int scene_column = SCENE_W;
    int hist_column = HIST_W;
    for (double scale : {1.0, 0.92, 0.85, 0.78, 0.7, 0.62}) {
        _apply_font_scale(scale);
        _fix_top_bar_widths();
        // The settings column: the written width where the screen has it, less on a narrow
        // screen, never less than its rows need; room for the vertical scroll bar so that
        // nothing ever scrolls sideways.
        settings_panel->setMinimumWidth(
            roomy ? SETTINGS_W : std::min(SETTINGS_W, available.width() * SETTINGS_W / 1400));
        settings_panel->layout()->activate();
        scroll_settings->setMinimumWidth(_settings_column_need());

        // The width the two plots share: the written sizes where it has them, else in their
        // written proportion. Where there is more, the splitter gives the two columns equal
        // shares of it, and the top bar may use the scene's.
        const int shared = available.width() - page.left() - page.right() -
                           2 * splitter->handleWidth() - scroll_settings->minimumWidth() -
                           scene_m.left() - scene_m.right() - hist_m.left() - hist_m.right();
        int scene_w = SCENE_W;
        int hist_w = HIST_W;
        if (shared < SCENE_W + HIST_W) {
            scene_w = std::max(1, shared * SCENE_W / (SCENE_W + HIST_W));
            hist_w = std::max(1, shared - scene_w);
        }
        const int spare = std::max(0, shared - scene_w - hist_w);
        top_bar_width = scene_w + spare / 2;
        const int bar_rows = _arrange_top_bar(top_bar_width);
        const int header_rows = hist_panel->arrange_header(hist_w + spare / 2);
        scene_column = scene_w + spare / 2 + scene_m.left() + scene_m.right();
        hist_column = hist_w + spare / 2 + hist_m.left() + hist_m.right();

        // The canvases as tall as the written sizes, or as the screen leaves under the bars.
        canvas_anim->setMinimumSize(scene_w, SCENE_H);
        hist_panel->set_canvas_minimum(QSize(hist_w, HIST_H));
        anim_column->layout()->invalidate();
        hist_panel->layout()->invalidate();
        const int scene_over = anim_column->layout()->totalMinimumSize().height() + page.top() +
                               page.bottom() - available.height();
        const int hist_over = hist_panel->layout()->totalMinimumSize().height() + page.top() +
                              page.bottom() - available.height();
        const int scene_h = SCENE_H - std::max(0, scene_over);
        const int hist_h = HIST_H - std::max(0, hist_over);
        canvas_anim->setMinimumSize(scene_w, std::max(1, scene_h));
        hist_panel->set_canvas_minimum(QSize(hist_w, std::max(1, hist_h)));
        const QSize now = _minimum_page_size();
        const bool fits = now.width() <= available.width() && now.height() <= available.height();
        // Smaller type rather than small plots or a bar of many rows.
        const bool readable = std::min(scene_w, scene_h) >= SCENE_FLOOR && hist_w >= HIST_FLOOR_W &&
                              hist_h >= HIST_FLOOR_H && bar_rows <= 3 && header_rows <= 2;
        if (fits && readable) break;
    }
    // The splitter learns of its panes' new minimums only from its next layout request; the
    // window must see them now.
    splitter->updateGeometry();
    layout()->invalidate();
    // The columns at the widths their rows were arranged for: the settings at their least
    // width, the plots sharing the rest. (Left to itself, the splitter would give a column
    // no more than its least width, and move the others whenever that changed.)
    splitter->setSizes({scroll_settings->minimumWidth(), scene_column, hist_column});
}

void SimulationWidget::refit_if_needed(QSize available) {
    settings_panel->layout()->activate();
    anim_column->layout()->invalidate();
    hist_panel->layout()->invalidate();
    const int panel = _settings_column_need();
    const QSize need = _minimum_page_size();
    if (panel > scroll_settings->minimumWidth() || need.width() > available.width() ||
        need.height() > available.height())
        fit_to_screen(available);
}

void SimulationWidget::_update_draw_feedback() {
    // However drawing ended (Esc, a change of vessel, a close), no preview outlives it.
    if (!draw_mode && canvas_anim->showing_preview()) {
        if (system) {
            _draw_vessel_patch();
        } else {
            canvas_anim->remove_outline();
            canvas_anim->remove_ghost();
        }
        canvas_anim->request_repaint();
    }
    if (draw_mode) {
        canvas_anim->setCursor(Qt::CrossCursor);
    } else {
        canvas_anim->unsetCursor();
    }
    draw_hint->setVisible(draw_mode);
}

void SimulationWidget::_install_keys() {
    // On this page only, wherever the focus is on it.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setContext(Qt::WidgetWithChildrenShortcut);
    connect(space, &QShortcut::activated, this, [this] { _toggle_run(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { _on_escape(); });
}

void SimulationWidget::_on_escape() {
    if (draw_mode) {
        // Drawing abandoned: the points go, the outline in force is shown again as it was.
        _drop_drawing(false);
    } else if (particle_selection_mode) {
        _toggle_particle_selection();
    }
}

}  // namespace statphys
