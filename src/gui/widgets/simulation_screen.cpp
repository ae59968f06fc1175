// The simulation page on classroom screens: its columns, type and canvases sized from the free
// area of the screen, the top bar's buttons at widths that no text change moves, the drawing
// hint above the scene, and the page's keys (Space, Esc).
#include <QComboBox>
#include <QEvent>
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
#include <algorithm>
#include <cmath>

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
    const std::vector<std::pair<QPushButton*, std::vector<const char*>>> buttons{
        {btn_toggle_settings_small, {"sim.top.settings"}},
        {btn_draw, {"sim.btn.draw"}},
        {btn_clear, {"sim.btn.clear"}},
        {btn_particle_select, {"sim.btn.select_particles", "sim.btn.cancel_selection"}},
        {btn_run, {"sim.btn.pause", "sim.btn.start"}},
        {btn_reset_data, {"sim.btn.reset_data"}},
        {btn_back_top, {"sim.btn.back"}},
        {btn_energy_view, {"sim.energy.button"}},
    };
    const int least = qRound(120 * font_scale);
    for (const auto& [button, keys] : buttons) {
        button->ensurePolished();
        const QString shown = button->text();
        int widest = least;
        for (Lang l : {Lang::RU, Lang::EN, Lang::CN}) {
            for (const char* key : keys) {
                button->setText(QString::fromUtf8(statphys::tr(l, key)));
                widest = std::max(widest, button->sizeHint().width());
            }
        }
        button->setText(shown);
        button->setFixedWidth(widest);
    }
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
    for (double scale : {1.0, 0.92, 0.85, 0.78, 0.7, 0.62}) {
        _apply_font_scale(scale);
        _fix_top_bar_widths();
        // The settings column: the written width where the screen has it, less on a narrow
        // screen, never less than its rows need; room for the vertical scroll bar so that
        // nothing ever scrolls sideways.
        settings_panel->setMinimumWidth(
            roomy ? SETTINGS_W : std::min(SETTINGS_W, available.width() * SETTINGS_W / 1400));
        settings_panel->layout()->activate();
        const int panel = std::max(settings_panel->minimumWidth(),
                                   settings_panel->layout()->totalMinimumSize().width());
        scroll_settings->setMinimumWidth(panel +
                                         scroll_settings->verticalScrollBar()->sizeHint().width() +
                                         2 * scroll_settings->frameWidth());

        // The canvases at their written sizes, then as much smaller as the screen asks.
        canvas_anim->setMinimumSize(SCENE_W, SCENE_H);
        canvas_hist->setMinimumSize(HIST_W, HIST_H);
        const QSize need = _minimum_page_size();
        const int over_w = need.width() - available.width();
        int scene_w = SCENE_W;
        int hist_w = HIST_W;
        if (over_w > 0) {
            const int scene_cut = (over_w * SCENE_W + SCENE_W + HIST_W - 1) / (SCENE_W + HIST_W);
            scene_w -= scene_cut;
            hist_w -= over_w - scene_cut;
        }
        const QMargins page = layout()->contentsMargins();
        const int scene_over = anim_column->layout()->totalMinimumSize().height() + page.top() +
                               page.bottom() - available.height();
        const int hist_over = hist_panel->layout()->totalMinimumSize().height() + page.top() +
                              page.bottom() - available.height();
        const int scene_h = SCENE_H - std::max(0, scene_over);
        const int hist_h = HIST_H - std::max(0, hist_over);
        canvas_anim->setMinimumSize(std::max(1, scene_w), std::max(1, scene_h));
        canvas_hist->setMinimumSize(std::max(1, hist_w), std::max(1, hist_h));
        const QSize now = _minimum_page_size();
        const bool fits = now.width() <= available.width() && now.height() <= available.height();
        const bool readable = std::min(scene_w, scene_h) >= SCENE_FLOOR && hist_w >= HIST_FLOOR_W &&
                              hist_h >= HIST_FLOOR_H;
        if (fits && readable) break;
    }
    // The splitter learns of its panes' new minimums only from its next layout request; the
    // window must see them now.
    splitter->updateGeometry();
    layout()->invalidate();
    if (!roomy) {
        // The columns start at their minimum widths; what is left goes to the plots.
        const int settings = scroll_settings->minimumWidth();
        const int rest = std::max(0, available.width() - settings);
        splitter->setSizes(
            {settings, rest * SCENE_W / (SCENE_W + HIST_W), rest * HIST_W / (SCENE_W + HIST_W)});
    }
}

void SimulationWidget::_update_draw_feedback() {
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
        draw_mode = false;
        poly_points.clear();
        if (system) _draw_vessel_patch();
        canvas_anim->request_repaint();
        _update_draw_feedback();
    } else if (particle_selection_mode) {
        _toggle_particle_selection();
    }
}

}  // namespace statphys
