// The simulation page's widgets: the settings panel with its rows, the top bar, the scene and
// the histogram column, each control wired to its one handler; and the texts of every widget
// in the current language.
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "gui/widgets/wheel_scrolls_column.h"

namespace statphys {

namespace {

// The five interactions in list order, as each language names them; the names are those of
// the potential-kind table, so the list's text maps straight to the interaction.
constexpr std::array<std::array<const char*, 5>, 3> POTENTIAL_NAMES{{
    {"Нет", "Отталкивание", "Притяжение", "Леннард-Джонс", "Морзе"},
    {"None", "Repulsion", "Attraction", "Lennard-Jones", "Morse"},
    {"无", "排斥", "吸引", "伦纳德-琼斯", "莫尔斯"},
}};

const std::array<const char*, 5>& potential_names(Lang lang) {
    switch (lang) {
        case Lang::EN:
            return POTENTIAL_NAMES[1];
        case Lang::CN:
            return POTENTIAL_NAMES[2];
        case Lang::RU:
            break;
    }
    return POTENTIAL_NAMES[0];
}

// How each slider's position becomes its physical value and its label.
struct SliderScale {
    double divisor;
    int decimals;
};

SliderScale slider_scale(std::string_view key) {
    if (key == "N") return {1.0, 0};
    // Three decimals: the lowest mass, 0.001, would read 0.00 with two.
    if (key == "m") return {1000.0, 3};
    if (key == "a") return {100.0, 2};
    return {10.0, 1};  // T, eps, sigma, De, r0
}

QString slider_text(std::string_view key, int position) {
    const SliderScale s = slider_scale(key);
    if (s.decimals == 0) return QString::number(position);
    return QString::number(position / s.divisor, 'f', s.decimals);
}

const char* const SLIDER_STYLE =
    "QSlider::groove:horizontal { background:#ddd; height:6px; border-radius:3px; }"
    "QSlider::handle:horizontal { background:#3271a8; width:14px; margin:-4px 0; "
    "border-radius:7px; }"
    "QSlider::handle:horizontal:hover { background:#2a5f96; }";

const char* const NAME_LABEL_STYLE = "font-size:14.5pt; font-weight:500; color:#2c2c2c;";

QString button_style(const char* bg, const char* hover, const char* pressed, const char* radius,
                     const char* padding, bool disabled_style) {
    QString s =
        QStringLiteral(
            "QPushButton { font-size:16pt; font-weight:600; color:white; background:%1; "
            "border:none; border-radius:%2;%3 }"
            "QPushButton:hover { background:%4; }")
            .arg(QLatin1String(bg), QLatin1String(radius),
                 padding ? QStringLiteral(" padding:%1;").arg(QLatin1String(padding)) : QString(),
                 QLatin1String(hover));
    if (pressed) s += QStringLiteral("QPushButton:pressed { background:%1; }").arg(pressed);
    if (disabled_style)
        s += QStringLiteral("QPushButton:disabled { background:#cccccc; color:#666666; }");
    return s;
}

}  // namespace
// ---------------------------------------------------------------- building

void SimulationWidget::_build_ui() {
    auto* page_layout = new QHBoxLayout(this);
    splitter = new QSplitter(Qt::Horizontal, this);
    page_layout->addWidget(splitter);

    settings_panel = new QWidget();
    settings_panel->setObjectName(QStringLiteral("settings_panel"));
    settings_panel->setMinimumWidth(300);
    // Scoped to the panel itself: unscoped, the border would be drawn by every label in it.
    settings_panel->setStyleSheet(
        QStringLiteral("#settings_panel { background:#f0f0f2; border-right: 2px solid #ddd; }"));
    auto* panel = new QVBoxLayout(settings_panel);
    panel->setContentsMargins(8, 8, 8, 8);
    panel->setSpacing(4);

    lbl_settings_title = new QLabel(settings_panel);
    lbl_settings_title->setStyleSheet(
        QStringLiteral("font-size:20pt; font-weight:700; color:#1a1a1a;"));
    panel->addWidget(lbl_settings_title);
    panel->addSpacing(4);

    auto add_help = [&](const QString& key, const char* style) {
        auto* help = new QLabel(settings_panel);
        help->setObjectName(QStringLiteral("help_") + key);
        help->setWordWrap(true);
        help->setStyleSheet(QLatin1String(style));
        panel->addWidget(help);
    };
    // A row's layout and its name label, named after the row's key.
    auto new_row = [&](const QString& key) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(4);
        auto* name = new QLabel(settings_panel);
        name->setObjectName(QStringLiteral("lbl_") + key);
        name->setStyleSheet(QLatin1String(NAME_LABEL_STYLE));
        return std::pair{row, name};
    };
    auto add_slider_row = [&](const char* row_key, QSlider* slider, QLabel* value_label,
                              const char* unit_key, const char* help_key) {
        const QString key = QLatin1String(row_key);
        if (help_key) add_help(key, "color:#666; font-size:14.5pt; margin-top:4px; padding:0px;");
        auto [row, name] = new_row(key);
        name->setMinimumWidth(40);
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(name);
        slider->setStyleSheet(QLatin1String(SLIDER_STYLE));
        row->addWidget(slider, 1);
        value_label->setStyleSheet(
            QStringLiteral("font-size:14.5pt; color:#555; text-align:center;"));
        // Wide enough for the longest value of the slider's range ("10.000" for m), so that
        // no value is cut however narrow the panel gets.
        value_label->ensurePolished();
        const QFontMetrics metrics = value_label->fontMetrics();
        const int widest =
            std::max(metrics.horizontalAdvance(slider_text(row_key, slider->minimum())),
                     metrics.horizontalAdvance(slider_text(row_key, slider->maximum())));
        value_label->setMinimumWidth(std::max(55, widest + 2 * value_label->margin() + 4));
        value_label->setAlignment(Qt::AlignCenter);
        row->addWidget(value_label);
        if (unit_key) {
            auto* unit = new QLabel(settings_panel);
            unit->setObjectName(QStringLiteral("unit_") + key);
            unit->setMinimumWidth(70);
            unit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            unit->setStyleSheet(QStringLiteral("font-size:14.5pt; color:#777;"));
            row->addWidget(unit);
        }
        panel->addLayout(row);
    };
    auto add_combobox_row = [&](const char* row_key, QWidget* control, const char* help_key) {
        const QString key = QLatin1String(row_key);
        if (help_key) add_help(key, "color:#666; font-size:14.5pt; margin:0px; padding:0px;");
        auto [row, name] = new_row(key);
        row->addWidget(name);
        control->setStyleSheet(list_and_spin_style());
        // The row is as wide as the longest entry needs: no entry is ever cut.
        if (auto* box = qobject_cast<QComboBox*>(control))
            box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(control);
        panel->addLayout(row);
    };
    // Initial position and label first, the handler after: building notifies nobody.
    auto make_slider = [&](const char* key, int initial, const QString& initial_text,
                           QLabel*& label) {
        const SliderRange range = slider_range(key);
        auto* slider = new QSlider(Qt::Horizontal, settings_panel);
        slider->setRange(range.min, range.max);
        slider->setValue(initial);
        label = new QLabel(initial_text, settings_panel);
        QLabel* lbl = label;
        const std::string_view k = range.key;
        connect(slider, &QSlider::valueChanged, this, [this, lbl, k](int v) {
            lbl->setText(slider_text(k, v));
            _on_settings_changed();
        });
        return slider;
    };

    spin_N = make_slider("N", 10, QStringLiteral("10"), spin_N_label);
    edit_T = make_slider("T", 50, QStringLiteral("5.0"), edit_T_label);
    // m and a read "1.0" and "0.5" until they first move, then m three decimals and a two.
    edit_m = make_slider("m", 1000, QStringLiteral("1.0"), edit_m_label);
    add_slider_row("N", spin_N, spin_N_label, "sim.N.unit", "sim.N.help");
    add_slider_row("T", edit_T, edit_T_label, "sim.T.unit", "sim.T.help");
    // Right under the T slider: the walls that can hold the set temperature, and the gas's
    // own temperature, right-aligned under the set value so that the two read together.
    auto* thermo_row = new QHBoxLayout();
    thermo_row->setContentsMargins(2, 0, 2, 0);
    thermo_row->setSpacing(4);
    check_thermostat = new WinCheckBox(settings_panel);
    check_thermostat->setObjectName(QStringLiteral("check_thermostat"));
    check_thermostat->setStyleSheet(QStringLiteral("font-size:16pt; color:#2c2c2c;"));
    lbl_T_live = new QLabel(settings_panel);
    lbl_T_live->setObjectName(QStringLiteral("lbl_T_live"));
    lbl_T_live->setStyleSheet(QStringLiteral("font-size:14.5pt; color:#a04000;"));
    lbl_T_live->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    thermo_row->addWidget(check_thermostat);
    thermo_row->addStretch(1);
    thermo_row->addWidget(lbl_T_live);
    panel->addLayout(thermo_row);
    // Under the walls' check box rather than beside it: the plots keep their width.
    box_ramp = new QComboBox(settings_panel);
    box_ramp->setObjectName(QStringLiteral("box_ramp"));
    box_ramp->setStyleSheet(list_and_spin_style());
    box_ramp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box_ramp->setFocusPolicy(Qt::NoFocus);
    for (double rate : RAMP_RATES) box_ramp->addItem(QString(), rate);
    box_ramp->setEnabled(false);
    panel->addWidget(box_ramp);
    connect(box_ramp, &QComboBox::currentIndexChanged, this, [this](int) {
        // Back to "at once" mid-ramp: the walls stay where the ramp had got to.
        if (_ramp_rate() <= 0.0) _stop_ramp();
    });
    lbl_pressure = new QLabel(settings_panel);
    lbl_pressure->setObjectName(QStringLiteral("lbl_pressure"));
    lbl_pressure->setStyleSheet(QStringLiteral("font-size:13pt; color:#a04000;"));
    lbl_pressure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_pressure->setWordWrap(true);
    panel->addWidget(lbl_pressure);
    connect(check_thermostat, &QCheckBox::stateChanged, this,
            [this](int) { _on_thermostat_changed(); });
    add_slider_row("m", edit_m, edit_m_label, "sim.m.unit", "sim.m.help");

    check_collisions = new WinCheckBox(settings_panel);
    check_collisions->setStyleSheet(
        QStringLiteral("font-size:16pt; color:#2c2c2c; margin-top:4px;"));
    panel->addWidget(check_collisions);
    // Connected before it is ticked: that first call finds no system and does nothing.
    connect(check_collisions, &QCheckBox::stateChanged, this,
            [this](int) { _on_settings_changed(); });
    check_collisions->setChecked(true);

    pot_box = new QComboBox(settings_panel);
    connect(pot_box, &QComboBox::currentIndexChanged, this,
            [this](int) { _on_settings_changed(); });
    add_combobox_row("pot", pot_box, "sim.pot.help");

    edit_eps = make_slider("eps", 100, QStringLiteral("10.0"), edit_eps_label);
    edit_sigma = make_slider("sigma", 150, QStringLiteral("15.0"), edit_sigma_label);
    edit_De = make_slider("De", 200, QStringLiteral("20.0"), edit_De_label);
    edit_a = make_slider("a", 50, QStringLiteral("0.5"), edit_a_label);
    edit_r0 = make_slider("r0", 25, QStringLiteral("2.5"), edit_r0_label);
    add_slider_row("eps", edit_eps, edit_eps_label, "sim.eps.unit", "sim.eps.help");
    add_slider_row("sigma", edit_sigma, edit_sigma_label, "sim.sigma.unit", "sim.sigma.help");
    add_slider_row("De", edit_De, edit_De_label, "sim.De.unit", "sim.De.help");
    add_slider_row("a", edit_a, edit_a_label, "sim.a.unit", "sim.a.help");
    add_slider_row("r0", edit_r0, edit_r0_label, "sim.r0.unit", "sim.r0.help");

    vessel_box = new QComboBox(settings_panel);
    connect(vessel_box, &QComboBox::currentIndexChanged, this,
            [this](int) { _on_vessel_changed(); });
    add_combobox_row("vessel", vessel_box, "sim.vessel.help");

    // The interaction step has no row: it is read by the settings handling and stays 1.
    spin_interact_step = new QSpinBox(this);
    spin_interact_step->setRange(1, 1000);
    spin_interact_step->setValue(1);
    spin_interact_step->setFixedHeight(22);
    spin_interact_step->hide();
    connect(spin_interact_step, &QSpinBox::valueChanged, this,
            [this](int) { _on_settings_changed(); });

    hist_panel = new HistogramPanel();
    hist_title = hist_panel->hist_title;
    btn_switch_display_mode = hist_panel->btn_switch_display_mode;
    btn_energy_view = hist_panel->btn_energy_view;
    btn_reference = hist_panel->btn_reference;
    btn_gr = hist_panel->btn_gr;
    canvas_hist = hist_panel->canvas_hist;
    connect(btn_switch_display_mode, &QPushButton::clicked, this,
            [this] { _switch_display_mode(); });
    connect(btn_energy_view, &QPushButton::clicked, this, [this] { _toggle_energy_view(); });
    connect(hist_panel->energy_view, &EnergyView::scaled_toggled, this, [this] {
        if (energy_view) _draw_energy_view();
    });
    connect(btn_reference, &QPushButton::clicked, this, [this] { _toggle_reference(); });
    connect(btn_gr, &QPushButton::clicked, this, [this] { _toggle_gr(); });

    spin_bins = new QSpinBox(settings_panel);
    spin_bins->setRange(5, 100);
    spin_bins->setFixedHeight(30);
    spin_bins->setValue(bins_count);
    connect(spin_bins, &QSpinBox::valueChanged, this, &SimulationWidget::_on_bins_changed);
    add_combobox_row("bins", spin_bins, "sim.bins.help");
    panel->addSpacing(6);

    btn_toggle_settings_small = new QPushButton();
    btn_draw = new QPushButton();
    btn_clear = new QPushButton();
    btn_particle_select = new QPushButton();
    btn_run = new QPushButton();
    btn_reset_data = new QPushButton();
    btn_back = new QPushButton(settings_panel);
    btn_back_top = new QPushButton();
    btn_toggle_settings_small->setStyleSheet(
        button_style("#5a8dba", "#4a7da8", nullptr, "5px", nullptr, false));
    btn_draw->setStyleSheet(button_style("#5a8dba", "#4a7da8", "#3a6d98", "4px", "4px 8px", true));
    btn_clear->setStyleSheet(button_style("#5a8dba", "#4a7da8", "#3a6d98", "4px", "4px 8px", true));
    btn_particle_select->setStyleSheet(
        button_style("#6b8e7f", "#5b7e6f", "#4b6e5f", "4px", "4px 8px", false));
    btn_run->setStyleSheet(button_style("#a85c3c", "#984c2c", "#883c1c", "4px", "4px 8px", false));
    btn_reset_data->setStyleSheet(
        button_style("#c97c4c", "#b96c3c", "#a95c2c", "4px", "4px 8px", false));
    btn_back->setStyleSheet(button_style("#313132", "#413132", "#211112", "4px", nullptr, false));
    btn_back_top->setStyleSheet(
        button_style("#313132", "#413132", "#211112", "4px", "4px 8px", false));
    connect(btn_toggle_settings_small, &QPushButton::clicked, this, [this] { _toggle_settings(); });
    connect(btn_draw, &QPushButton::clicked, this, [this] { _enter_draw_mode(); });
    connect(btn_clear, &QPushButton::clicked, this, [this] { _clear_poly(); });
    connect(btn_particle_select, &QPushButton::clicked, this,
            [this] { _toggle_particle_selection(); });
    connect(btn_run, &QPushButton::clicked, this, [this] { _toggle_run(); });
    connect(btn_reset_data, &QPushButton::clicked, this, [this] { _reset_data(); });
    connect(btn_back, &QPushButton::clicked, this, [this] {
        if (back_cb) back_cb();
    });
    connect(btn_back_top, &QPushButton::clicked, this, [this] {
        if (back_cb) back_cb();
    });
    btn_back->setMinimumHeight(40);
    panel->addSpacing(6);
    // The ready lessons and their goal, then Save and Open of a setup file, above Back.
    box_lessons = new QComboBox(settings_panel);
    box_lessons->setObjectName(QStringLiteral("box_lessons"));
    box_lessons->setStyleSheet(list_and_spin_style());
    box_lessons->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    panel->addWidget(box_lessons);
    lbl_lesson_goal = new QLabel(settings_panel);
    lbl_lesson_goal->setObjectName(QStringLiteral("lbl_lesson_goal"));
    lbl_lesson_goal->setWordWrap(true);
    lbl_lesson_goal->setStyleSheet(QStringLiteral("color:#666; font-size:14.5pt;"));
    lbl_lesson_goal->hide();
    panel->addWidget(lbl_lesson_goal);
    connect(box_lessons, &QComboBox::activated, this, &SimulationWidget::_on_lesson_chosen);
    auto* setup_row = new QHBoxLayout();
    setup_row->setSpacing(6);
    btn_save_setup = new QPushButton(settings_panel);
    btn_open_setup = new QPushButton(settings_panel);
    btn_save_setup->setObjectName(QStringLiteral("btn_save_setup"));
    btn_open_setup->setObjectName(QStringLiteral("btn_open_setup"));
    for (QPushButton* b : {btn_save_setup, btn_open_setup}) {
        b->setStyleSheet(button_style("#5a8dba", "#4a7da8", "#3a6d98", "4px", "4px 8px", false));
        b->setMinimumHeight(40);
        setup_row->addWidget(b);
    }
    connect(btn_save_setup, &QPushButton::clicked, this, [this] { _on_save_setup(); });
    connect(btn_open_setup, &QPushButton::clicked, this, [this] { _on_open_setup(); });
    panel->addLayout(setup_row);
    check_same_run = new WinCheckBox(settings_panel);
    check_same_run->setObjectName(QStringLiteral("check_same_run"));
    check_same_run->setStyleSheet(QStringLiteral("font-size:14.5pt; color:#2c2c2c;"));
    panel->addWidget(check_same_run);
    connect(check_same_run, &QCheckBox::toggled, this,
            [this](bool on) { _on_same_run_toggled(on); });
    btn_export = new QPushButton(settings_panel);
    btn_export->setObjectName(QStringLiteral("btn_export"));
    btn_export->setStyleSheet(button_style("#6b8e7f", "#5b7e6f", "#4b6e5f", "4px", "4px 8px", false));
    btn_export->setMinimumHeight(40);
    connect(btn_export, &QPushButton::clicked, this, [this] { _on_export(); });
    panel->addWidget(btn_export);
    panel->addWidget(btn_back);

    scroll_settings = new QScrollArea();
    scroll_settings->setWidget(settings_panel);
    scroll_settings->setWidgetResizable(true);
    scroll_settings->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_settings->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_settings->setStyleSheet(
        QStringLiteral("QScrollArea { border: none; background: #f0f0f2; }"));

    anim_column = new QWidget();
    auto* anim_layout = new QVBoxLayout(anim_column);
    top_bar = new QVBoxLayout();
    top_bar->setSpacing(4);
    for (QPushButton* b : {btn_back_top, btn_toggle_settings_small, btn_draw, btn_clear,
                           btn_particle_select, btn_run, btn_reset_data}) {
        b->setParent(anim_column);
        b->setFixedHeight(40);
        b->setMinimumWidth(120);
    }
    btn_back_top->hide();  // shown with the settings column hidden

    // The speed sits with run and reset; its entries read the same in every language. The
    // label beside it has a fixed width, so that its text coming and going moves no button.
    // The two stay together when the bar wraps.
    speed_unit = new QWidget(anim_column);
    auto* speed_layout = new QHBoxLayout(speed_unit);
    speed_layout->setContentsMargins(0, 0, 0, 0);
    speed_layout->setSpacing(6);
    box_speed = new QComboBox(speed_unit);
    box_speed->setObjectName(QStringLiteral("box_speed"));
    for (int k : SPEED_FACTORS) box_speed->addItem(QStringLiteral("×%1").arg(k));
    box_speed->setCurrentIndex(0);
    box_speed->setFixedHeight(40);
    // A plain list view takes the item rules below; the default popup would draw the entry
    // under the pointer white on the box's white background.
    box_speed->setView(new QListView(box_speed));
    box_speed->setStyleSheet(QStringLiteral(
        "QComboBox { font-size:16pt; padding:3px 8px; border:1px solid #bbb; "
        "border-radius:4px; background:white; }"
        "QComboBox QAbstractItemView { font-size:16pt; background:white; color:#2c2c2c; }"
        "QComboBox QAbstractItemView::item { padding:2px 8px; }"
        "QComboBox QAbstractItemView::item:selected, "
        "QComboBox QAbstractItemView::item:hover { background:#5a8dba; "
        "color:white; }"));
    connect(box_speed, &QComboBox::currentIndexChanged, this, &SimulationWidget::_on_speed_changed);
    lbl_speed_actual = new QLabel(speed_unit);
    lbl_speed_actual->setObjectName(QStringLiteral("lbl_speed_actual"));
    lbl_speed_actual->setFixedWidth(90);
    lbl_speed_actual->setStyleSheet(QStringLiteral("font-size:14.5pt; color:#a85c3c;"));
    speed_layout->addWidget(box_speed);
    speed_layout->addWidget(lbl_speed_actual);
    // Two rows where there is room; more on a narrow screen (see _arrange_top_bar).
    _arrange_top_bar(std::numeric_limits<int>::max());
    anim_layout->addLayout(top_bar);
    canvas_anim = new SimScene(anim_column);
    connect(canvas_anim, &SimScene::pressed, this,
            [this](const SceneClick& click) { _on_mouse(click); });
    // The drawing hint: one line between the top bar and the scene, shown only while
    // drawing. Beside the scene, not over it: a label over the canvas would be painted again
    // with every frame of the animation. Its room stays reserved while it is hidden, so that
    // the scene does not jump down when drawing starts (and back up when it ends).
    draw_hint = new QLabel(anim_column);
    draw_hint->setObjectName(QStringLiteral("draw_hint"));
    draw_hint->setWordWrap(true);
    draw_hint->setAlignment(Qt::AlignCenter);
    draw_hint->setStyleSheet(QStringLiteral(
        "font-size:12pt; color:#1a1a1a; background:#fff8d6; border:1px solid #e0c860; "
        "border-radius:4px; padding:2px 8px;"));
    QSizePolicy hint_policy = draw_hint->sizePolicy();
    hint_policy.setRetainSizeWhenHidden(true);
    draw_hint->setSizePolicy(hint_policy);
    draw_hint->hide();
    anim_layout->addWidget(draw_hint);
    anim_layout->addWidget(canvas_anim, 1);

    splitter->addWidget(scroll_settings);
    splitter->addWidget(anim_column);
    splitter->addWidget(hist_panel);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({350, 700, 500});

    draw_mode = false;
    poly_points.clear();
    _update_polygon_buttons_state();
    _update_display_mode_button();
    _install_keys();
    make_wheel_scroll_column(scroll_settings);
}
// ---------------------------------------------------------------- language

void SimulationWidget::update_language(Lang lang) {
    auto text = [lang](const char* key) { return QString::fromUtf8(statphys::tr(lang, key)); };
    auto text_or = [lang](const char* key, const char* fallback) {
        return QString::fromUtf8(statphys::tr_or(lang, key, fallback));
    };
    auto set_lbl = [&](const QString& object_name, const std::string& key) {
        if (auto* label = findChild<QLabel*>(object_name)) {
            label->setText(QString::fromUtf8(statphys::tr_or(lang, key, "")));
        }
    };
    auto set_row = [&](const char* row_key) {
        const QString k = QLatin1String(row_key);
        const std::string base = std::string("sim.") + row_key;
        set_lbl(QStringLiteral("lbl_") + k, base);
        set_lbl(QStringLiteral("unit_") + k, base + ".unit");
        set_lbl(QStringLiteral("help_") + k, base + ".help");
    };

    lbl_settings_title->setText(text("sim.settings"));
    hist_title->setText(text_or("sim.histograms.title", "Гистограммы"));
    _update_display_mode_button();
    _update_reset_buttons();
    btn_particle_select->setText(particle_selection_mode
                                     ? text_or("sim.btn.cancel_selection", "Отменить выбор")
                                     : text_or("sim.btn.select_particles", "Выбор частиц"));
    for (const char* k : {"N", "R", "T", "m"}) set_row(k);
    check_collisions->setText(text("sim.collisions"));
    check_thermostat->setText(text("sim.thermostat"));
    _update_ramp_controls();
    _update_temperature_label();
    _update_pressure_label();
    btn_energy_view->setText(text("sim.energy.button"));
    // The view's texts are written as it draws; a paused page would keep the old ones.
    if (energy_view) _draw_energy_view();
    _update_reference_button();
    _update_gr_button();
    set_lbl(QStringLiteral("lbl_pot"), "sim.pot");
    set_lbl(QStringLiteral("help_pot"), "sim.pot.help");
    for (const char* k : {"eps", "sigma", "De", "a", "r0"}) set_row(k);
    set_lbl(QStringLiteral("lbl_vessel"), "sim.vessel");
    set_lbl(QStringLiteral("help_vessel"), "sim.vessel.help");
    set_lbl(QStringLiteral("lbl_interact"), "sim.interact");
    set_lbl(QStringLiteral("lbl_bins"), "sim.bins");
    set_lbl(QStringLiteral("help_bins"), "sim.bins.help");

    btn_draw->setText(text("sim.btn.draw"));
    btn_clear->setText(text("sim.btn.clear"));
    btn_run->setText(text(running ? "sim.btn.pause" : "sim.btn.start"));
    btn_back->setText(text("sim.btn.back"));
    btn_save_setup->setText(text("sim.btn.save_setup"));
    btn_save_setup->setToolTip(text("sim.btn.save_setup.tooltip"));
    btn_open_setup->setText(text("sim.btn.open_setup"));
    btn_open_setup->setToolTip(text("sim.btn.open_setup.tooltip"));
    _update_lesson_texts();
    check_same_run->setText(text("sim.same_run"));
    check_same_run->setToolTip(text("sim.same_run.tooltip"));
    btn_export->setText(text("sim.btn.export"));
    btn_export->setToolTip(text("sim.btn.export.tooltip"));
    btn_toggle_settings_small->setText(text("sim.top.settings"));
    box_speed->setToolTip(text("sim.speed.tooltip"));
    lbl_speed_actual->setToolTip(text("sim.speed.actual.tooltip"));
    btn_back_top->setText(text("sim.btn.back"));
    btn_run->setToolTip(text("sim.key.run"));
    btn_draw->setToolTip(text("sim.key.draw"));
    btn_particle_select->setToolTip(text("sim.key.select"));
    btn_toggle_settings_small->setToolTip(text("sim.key.settings"));
    draw_hint->setText(text("sim.draw.hint"));

    canvas_anim->set_title(text("sim.anim.title"));
    canvas_anim->request_repaint();

    // The lists are refilled with their notifications held back: the refill is a change of
    // wording, not of settings, so it must neither rebuild the system (which would lose a
    // drawn polygon) nor clear the histograms.
    {
        const QSignalBlocker block_pot(pot_box);
        const int index = pot_box->currentIndex() >= 0 ? pot_box->currentIndex() : 0;
        pot_box->clear();
        for (const char* name : potential_names(lang)) pot_box->addItem(QString::fromUtf8(name));
        pot_box->setCurrentIndex(index);
    }
    {
        const QSignalBlocker block_vessel(vessel_box);
        const int index = vessel_box->currentIndex() >= 0 ? vessel_box->currentIndex() : 0;
        vessel_box->clear();
        for (const char* key : {"vessel.rect", "vessel.circle", "vessel.poly"}) {
            vessel_box->addItem(text(key));
        }
        vessel_box->setCurrentIndex(index);
    }
    // The live system names its interaction in the new language too (same interaction, so
    // the same forces); otherwise the next unrelated change would see a changed kind and clear
    // the histograms.
    if (system) {
        const std::string shown = pot_box->currentText().toStdString();
        if (potential_code(system->params.kind) == potential_code(shown)) {
            system->params.kind = shown;
        }
    }
    _update_polygon_buttons_state();
    _fix_top_bar_widths();
}
}  // namespace statphys
