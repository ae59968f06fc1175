#include "gui/widgets/simulation.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <chrono>
#include <cmath>
#include <utility>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/sim_rules.h"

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
    if (key == "m") return {1000.0, 2};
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

SimulationWidget::SimulationWidget(QWidget* parent, std::function<void()> back_cb_,
                                   std::function<Lang()> get_lang_cb_)
    : QWidget(parent),
      back_cb(std::move(back_cb_)),
      get_lang_cb(std::move(get_lang_cb_)),
      rng_(std::random_device{}()) {
    _build_ui();
    _init_simulation();
    _start_timer();
    update_language(get_lang_cb());
    _reset_data();
}

// ---------------------------------------------------------------- accessors

const std::vector<QCPItemEllipse*>& SimulationWidget::particle_circles() const {
    return canvas_anim->circles();
}
QCPCurve* SimulationWidget::vessel_artist() const {
    return canvas_anim->outline();
}
QCPItemLine* SimulationWidget::distance_line() const {
    return canvas_anim->pair_line();
}
QCPAxisRect* SimulationWidget::ax_anim() const {
    return canvas_anim->ax_anim();
}

double SimulationWidget::now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QString SimulationWidget::_text(const char* key) const {
    return QString::fromUtf8(statphys::tr(_lang(), key));
}

QString SimulationWidget::_text_or(const char* key, const char* fallback) const {
    return QString::fromUtf8(statphys::tr_or(_lang(), key, fallback));
}

// ---------------------------------------------------------------- building

void SimulationWidget::_build_ui() {
    auto* page_layout = new QHBoxLayout(this);
    splitter = new QSplitter(Qt::Horizontal, this);
    page_layout->addWidget(splitter);

    settings_panel = new QWidget();
    settings_panel->setMinimumWidth(300);
    settings_panel->setStyleSheet(
        QStringLiteral("background:#f0f0f2; border-right: 2px solid #ddd;"));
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
        value_label->setMinimumWidth(55);
        value_label->setStyleSheet(
            QStringLiteral("font-size:14.5pt; color:#555; text-align:center;"));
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
        control->setStyleSheet(
            QStringLiteral("QComboBox, QSpinBox { font-size:16pt; min-width:140px; padding:3px; "
                           "border:1px solid #bbb; border-radius:3px; background:white; }"));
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
    // m and a read "1.0" and "0.5" until they first move, then two decimals.
    edit_m = make_slider("m", 1000, QStringLiteral("1.0"), edit_m_label);
    add_slider_row("N", spin_N, spin_N_label, "sim.N.unit", "sim.N.help");
    add_slider_row("T", edit_T, edit_T_label, "sim.T.unit", "sim.T.help");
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
    canvas_hist = hist_panel->canvas_hist;
    connect(btn_switch_display_mode, &QPushButton::clicked, this,
            [this] { _switch_display_mode(); });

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
    btn_back->setMinimumHeight(40);
    panel->addSpacing(6);
    panel->addWidget(btn_back);

    scroll_settings = new QScrollArea();
    scroll_settings->setWidget(settings_panel);
    scroll_settings->setWidgetResizable(true);
    scroll_settings->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_settings->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_settings->setStyleSheet(
        QStringLiteral("QScrollArea { border: none; background: #f0f0f2; }"));

    auto* anim_column = new QWidget();
    auto* anim_layout = new QVBoxLayout(anim_column);
    auto* top_bar = new QVBoxLayout();
    top_bar->setSpacing(4);
    auto add_button_row = [&](std::initializer_list<QPushButton*> buttons) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        row->addStretch(1);
        for (QPushButton* b : buttons) {
            b->setFixedHeight(40);
            b->setMinimumWidth(120);
            row->addWidget(b);
        }
        row->addStretch(1);
        top_bar->addLayout(row);
    };
    add_button_row({btn_toggle_settings_small, btn_draw, btn_clear});
    add_button_row({btn_particle_select, btn_run, btn_reset_data});
    anim_layout->addLayout(top_bar);
    canvas_anim = new SimScene(anim_column);
    connect(canvas_anim, &SimScene::pressed, this,
            [this](const SceneClick& click) { _on_mouse(click); });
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
}

// ---------------------------------------------------------------- simulation and scene

void SimulationWidget::_init_simulation(int N, double radius, double temp, double dt,
                                        const std::string& vessel_kind,
                                        std::optional<ParticleArray> poly,
                                        std::optional<PotentialParams> potential_params,
                                        double mass, bool enable_collisions, int interaction_step) {
    Vessel vessel;
    if (vessel_kind == "circle" || vessel_kind == "Круг") {
        vessel.kind = "Круг";
        vessel.circle = VESSEL_CIRCLE_CENTER_AND_RADIUS;
    } else if (vessel_kind == "poly" || vessel_kind == "Многоугольник") {
        vessel.kind = "Многоугольник";
        if (poly) {
            vessel.poly = std::move(*poly);
        } else {
            ParticleArray tri(static_cast<Eigen::Index>(VESSEL_POLYGON_DEFAULT.size()), 2);
            for (std::size_t i = 0; i < VESSEL_POLYGON_DEFAULT.size(); ++i) {
                tri(static_cast<Eigen::Index>(i), 0) = VESSEL_POLYGON_DEFAULT[i][0];
                tri(static_cast<Eigen::Index>(i), 1) = VESSEL_POLYGON_DEFAULT[i][1];
            }
            vessel.poly = std::move(tri);
        }
    } else {
        // "rect", "Прямоугольник" and any text that names no vessel.
        vessel.kind = "Прямоугольник";
        vessel.rect = VESSEL_RECT_BOUNDS;
    }

    auto s = std::make_unique<System>();
    s->vessel = std::move(vessel);
    s->N = N;
    s->radius = radius;
    s->visual_radius = radius;
    s->temp = temp;
    s->dt = dt;
    s->params = potential_params ? std::move(*potential_params) : PotentialParams{};
    s->mass = mass;
    s->enable_collisions = enable_collisions;
    s->interaction_step = interaction_step;
    s->seed();
    system = std::move(s);

    canvas_anim->rebuild_circles(system->pos ? &*system->pos : nullptr, system->visual_radius);
    _draw_vessel_patch();
    canvas_anim->request_repaint();
    hist_panel->request_repaint();

    running = true;
    _last_hist_update = 0.0;
    _last_canvas_update = 0.0;
}

void SimulationWidget::_draw_vessel_patch() {
    canvas_anim->remove_outline();
    const Vessel& v = system->vessel;
    const QString key = _vessel_kind_to_key(v.kind);
    if (key == QLatin1String("rect")) {
        const auto [xmin, ymin, xmax, ymax] = v.rect;
        canvas_anim->set_outline_rect(xmin, ymin, xmax, ymax);
        canvas_anim->set_view(xmin - 10.0, xmax + 10.0, ymin - 10.0, ymax + 10.0);
    } else if (key == QLatin1String("circle")) {
        const auto [cx, cy, r] = v.circle;
        canvas_anim->set_outline_circle(cx, cy, r);
        canvas_anim->set_view(cx - r - 10.0, cx + r + 10.0, cy - r - 10.0, cy + r + 10.0);
    } else if (key == QLatin1String("poly") && v.poly && v.poly->rows() > 0) {
        const ParticleArray& p = *v.poly;
        canvas_anim->set_outline_polygon(p);
        canvas_anim->set_view(p.col(0).minCoeff() - 10.0, p.col(0).maxCoeff() + 10.0,
                              p.col(1).minCoeff() - 10.0, p.col(1).maxCoeff() + 10.0);
    }
    // Otherwise no outline, and the view stays where it was.
}

void SimulationWidget::_start_timer() {
    timer = new QTimer(this);
    timer->setInterval(16);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &SimulationWidget::_on_timer);
    timer->start();
}

void SimulationWidget::_on_timer() {
    if (!running || !system) return;
    system->integrate();
    _redraw_particles();
    const double now = now_seconds();
    if (now - _last_hist_update > 1.0) {
        _update_histograms();
        _last_hist_update = now;
    }
}

void SimulationWidget::_redraw_particles() {
    if (!system || !system->pos) {
        _update_particle_visualization();
        return;
    }
    _sanitize_selected_particles();
    if (system->n() == 0) return;
    canvas_anim->move_circles(*system->pos, system->visual_radius, selected_particles);
    if (particle_selection_mode && selected_particles.size() == 2) _update_distance_display();
    const double now = now_seconds();
    if (now - _last_canvas_update > 0.033) {
        canvas_anim->request_repaint();
        _last_canvas_update = now;
    }
}

void SimulationWidget::_update_particle_visualization() {
    const bool has = system && system->pos;
    canvas_anim->rebuild_circles(has ? &*system->pos : nullptr,
                                 system ? system->visual_radius : DEFAULT_RADIUS);
    canvas_anim->request_repaint();
}

void SimulationWidget::_sanitize_selected_particles() {
    const bool has = system && system->pos;
    const SanitizedSelection s =
        sanitize_selection(selected_particles, particle_selection_mode, has, has ? system->n() : 0);
    selected_particles = s.selected;
    particle_selection_mode = s.selection_mode;
    if (s.mode_ended) {
        btn_particle_select->setText(_text_or("sim.btn.select_particles", "Выбор частиц"));
        canvas_anim->remove_pair_line();
    }
}

// ---------------------------------------------------------------- histograms

void SimulationWidget::_update_histograms() {
    hist_panel->clear_axes();
    if (!system || !system->pos || system->n() == 0) {
        hist_panel->request_repaint();
        return;
    }
    _sanitize_selected_particles();
    if (particle_selection_mode && !selected_particles.empty()) {
        _update_selected_particles_histograms();
    } else {
        _update_all_particles_histograms();
    }
    hist_panel->request_repaint();
}

void SimulationWidget::_update_all_particles_histograms() {
    PairSample sample;
    switch (distance_display_mode) {
        case 1: {
            Projections p = _compute_pairwise_projections_fast(5000);
            sample.dx = std::move(p.dx);
            sample.dy = std::move(p.dy);
            break;
        }
        case 2:
            sample.signed_distances = _compute_pairwise_signed_fast(5000);
            break;
        default:
            sample.distances = system->pairwise_distances_fast(5000);
            break;
    }
    stores.append_all_particles(*system->pos, distance_display_mode, sample);
    hist_panel->draw(
        HistogramSeries{stores.accumulated_x.values(), stores.accumulated_y.values(),
                        stores.accumulated_distances.values(), stores.accumulated_dx.values(),
                        stores.accumulated_dy.values(), stores.accumulated_signed.values()},
        distance_display_mode, bins_count, _lang());
}

void SimulationWidget::_update_selected_particles_histograms() {
    stores.append_selected(*system->pos, selected_particles);
    const PairSeries& d = stores.selected_particles_data;
    hist_panel->draw(HistogramSeries{d.x.values(), d.y.values(), d.distances.values(),
                                     d.dx.values(), d.dy.values(), d.signed_distance.values()},
                     distance_display_mode, bins_count, _lang());
}

Projections SimulationWidget::_compute_pairwise_projections_fast(int max_pairs) {
    if (!system || !system->pos || system->n() < 2) return {};
    return pairwise_projections(*system->pos, max_pairs, rng_);
}

std::vector<double> SimulationWidget::_compute_pairwise_signed_fast(int max_pairs) {
    if (!system || !system->pos || system->n() < 2) return {};
    return pairwise_signed(*system->pos, max_pairs, rng_);
}

void SimulationWidget::_reset_hist_data() {
    stores.clear();
    _update_histograms();
}

void SimulationWidget::_on_bins_changed(int value) {
    bins_count = value;
    _update_histograms();
}

void SimulationWidget::_switch_display_mode() {
    distance_display_mode = (distance_display_mode + 1) % 3;
    _update_display_mode_button();
    _update_histograms();
}

void SimulationWidget::_update_display_mode_button() {
    // The tooltips stay Russian in every language.
    switch (distance_display_mode) {
        case 1:
            btn_switch_display_mode->setText(
                _text_or("sim.display_mode.projections", "Проекции X/Y"));
            btn_switch_display_mode->setToolTip(
                QStringLiteral("Показать проекции расстояния по осям X и Y"));
            break;
        case 2:
            btn_switch_display_mode->setText(
                _text_or("sim.display_mode.signed", "Расстояние со знаком"));
            btn_switch_display_mode->setToolTip(
                QStringLiteral("Показать ориентированное расстояние со знаком"));
            break;
        default:
            btn_switch_display_mode->setText(_text_or("sim.display_mode.distance", "Расстояние"));
            btn_switch_display_mode->setToolTip(
                QStringLiteral("Показать обычное евклидово расстояние между частицами"));
            break;
    }
}

void SimulationWidget::_update_reset_buttons() {
    btn_reset_data->setText(_text_or("sim.btn.reset_data", "Сбросить"));
    btn_reset_data->setToolTip(
        _text_or("sim.btn.reset_data.tooltip", "Очистить все накопленные данные гистограмм"));
}

// ---------------------------------------------------------------- settings

QString SimulationWidget::_vessel_display_to_key(const QString& display_text) const {
    return vessel_display_to_key(display_text, _lang());
}

QString SimulationWidget::_vessel_kind_to_key(const std::string& kind_str) const {
    return vessel_display_to_key(QString::fromStdString(kind_str), _lang());
}

SimulationWidget::Controls SimulationWidget::_read_controls() const {
    Controls c;
    c.N = spin_N->value();
    c.temp = edit_T->value() / 10.0;
    c.mass = edit_m->value() / 1000.0;
    c.enable_collisions = check_collisions->isChecked();
    c.interaction_step = spin_interact_step->value();
    c.params.kind = pot_box->currentText().toStdString();
    c.params.epsilon = edit_eps->value() / 10.0;
    c.params.sigma = edit_sigma->value() / 10.0;
    c.params.De = edit_De->value() / 10.0;
    c.params.a = edit_a->value() / 100.0;
    c.params.r0 = edit_r0->value() / 10.0;
    c.vessel_key = _vessel_display_to_key(vessel_box->currentText());
    return c;
}

void SimulationWidget::_on_settings_changed() {
    if (!system) return;
    System& s = *system;
    const int old_N = s.N;
    const double old_temp = s.temp;
    const double old_mass = s.mass;
    const bool old_collisions = s.enable_collisions;
    const int old_step = s.interaction_step;
    const PotentialParams old_params = s.params;
    const QString old_key = _vessel_kind_to_key(s.vessel.kind);

    const Controls c = _read_controls();
    s.N = c.N;
    s.temp = c.temp;
    s.mass = c.mass;
    s.enable_collisions = c.enable_collisions;
    s.interaction_step = c.interaction_step;
    s.params.kind = c.params.kind;
    s.params.epsilon = c.params.epsilon;
    s.params.sigma = c.params.sigma;
    s.params.De = c.params.De;
    s.params.a = c.params.a;
    s.params.r0 = c.params.r0;

    _sanitize_selected_particles();

    if (c.N != old_N || c.vessel_key != old_key) {
        _reinitialize_system(c.vessel_key != old_key);
        return;
    }
    const bool interaction_changed =
        c.enable_collisions != old_collisions || c.interaction_step != old_step ||
        c.params.kind != old_params.kind || c.params.epsilon != old_params.epsilon ||
        c.params.sigma != old_params.sigma || c.params.De != old_params.De ||
        c.params.a != old_params.a || c.params.r0 != old_params.r0;
    if (interaction_changed) _reset_hist_data();

    if (system->vel && (c.temp != old_temp || c.mass != old_mass)) {
        const double num = c.temp / std::max(c.mass, 1e-12);
        const double den = old_temp / std::max(old_mass, 1e-12);
        if (den > 0.0) *system->vel *= std::sqrt(num / den);
    }
}

void SimulationWidget::_on_vessel_changed() {
    _update_polygon_buttons_state();
    if (_vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly")) {
        draw_mode = false;
        poly_points.clear();
    }
    _on_settings_changed();
}

void SimulationWidget::_reinitialize_system(bool reset_hist) {
    const Controls c = _read_controls();
    // A drawn polygon survives a change of N and a reset; after Clear there is none to carry.
    std::optional<ParticleArray> carried;
    if (system && _vessel_kind_to_key(system->vessel.kind) == QLatin1String("poly")) {
        carried = system->vessel.poly;
    }
    if (reset_hist) _reset_hist_data();
    _init_simulation(c.N, DEFAULT_RADIUS, c.temp, DEFAULT_DT, c.vessel_key.toStdString(),
                     std::move(carried), c.params, c.mass, c.enable_collisions, c.interaction_step);
    btn_run->setText(_text("sim.btn.pause"));
    const int n = system->n();
    if (particle_selection_mode && n >= 2) {
        std::uniform_int_distribution<int> first(0, n - 1);
        std::uniform_int_distribution<int> second(0, n - 2);
        const int i = first(rng_);
        int j = second(rng_);
        if (j >= i) ++j;  // uniform over the other n − 1 particles
        selected_particles = {i, j};
        _update_distance_display();
        _redraw_particles();
    } else {
        // Fewer than two particles, or selection mode off: the old selection cannot name
        // particles of the new system, and a paused page would otherwise keep showing a pair
        // line between particles that are gone until the next running tick.
        _sanitize_selected_particles();
    }
}

void SimulationWidget::_reset_data() {
    _reinitialize_system(true);
    canvas_anim->remove_pair_line();
    _redraw_particles();
    _update_histograms();
}

void SimulationWidget::_toggle_run() {
    running = !running;
    btn_run->setText(_text(running ? "sim.btn.pause" : "sim.btn.start"));
}

void SimulationWidget::_toggle_settings() {
    // isHidden, not isVisible: the page itself may be behind another page of the stack.
    scroll_settings->setVisible(scroll_settings->isHidden());
}

// ---------------------------------------------------------------- polygon drawing

void SimulationWidget::_update_polygon_buttons_state() {
    const bool poly = _vessel_display_to_key(vessel_box->currentText()) == QLatin1String("poly");
    btn_draw->setEnabled(poly);
    btn_clear->setEnabled(poly);
}

void SimulationWidget::_enter_draw_mode() {
    if (_vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly")) return;
    draw_mode = true;
    poly_points.clear();
}

void SimulationWidget::_clear_poly() {
    if (_vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly")) return;
    if (!system) return;
    system->vessel.poly.reset();
    _draw_vessel_patch();
    canvas_anim->request_repaint();
}

void SimulationWidget::_on_mouse(const SceneClick& event) {
    if (!event.inside) return;
    if (particle_selection_mode && event.button == 1) _select_particle(event);
    if (!draw_mode || _vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly"))
        return;
    if (event.button == 1) {
        poly_points.emplace_back(event.x, event.y);
        _preview_poly();
    } else if (event.button == 3 && poly_points.size() >= 3 && system) {
        ParticleArray vertices(static_cast<Eigen::Index>(poly_points.size()), 2);
        for (std::size_t i = 0; i < poly_points.size(); ++i) {
            vertices(static_cast<Eigen::Index>(i), 0) = poly_points[i].x();
            vertices(static_cast<Eigen::Index>(i), 1) = poly_points[i].y();
        }
        system->vessel.poly = std::move(vertices);
        system->vessel.kind = "poly";
        draw_mode = false;
        poly_points.clear();
        _draw_vessel_patch();
        system->seed();
        _redraw_particles();
        // The outline and the view changed: paint even if a tick has just painted.
        canvas_anim->request_repaint();
    }
}

void SimulationWidget::_preview_poly() {
    if (poly_points.size() < 2) return;
    canvas_anim->set_preview(poly_points);
    canvas_anim->request_repaint();
}

// ---------------------------------------------------------------- particle selection

void SimulationWidget::_toggle_particle_selection() {
    particle_selection_mode = !particle_selection_mode;
    if (particle_selection_mode) {
        btn_particle_select->setText(_text_or("sim.btn.cancel_selection", "Отменить выбор"));
    } else {
        btn_particle_select->setText(_text_or("sim.btn.select_particles", "Выбор частиц"));
        selected_particles.clear();
        canvas_anim->remove_pair_line();
    }
    stores.clear_selected();
    _redraw_particles();
    _update_histograms();
}

void SimulationWidget::_select_particle(const SceneClick& event) {
    if (!system || !system->pos || system->n() == 0) return;
    const int index = pick_particle(*system->pos, event.x, event.y, system->visual_radius);
    if (index < 0) return;
    toggle_in_selection(selected_particles, index);
    _update_distance_display();
    _redraw_particles();
}

void SimulationWidget::_update_distance_display() {
    if (selected_particles.size() == 2 && system && system->pos) {
        const ParticleArray& p = *system->pos;
        const int a = selected_particles[0];
        const int b = selected_particles[1];
        if (a < p.rows() && b < p.rows()) {
            canvas_anim->set_pair_line(QPointF(p(a, 0), p(a, 1)), QPointF(p(b, 0), p(b, 1)));
        } else {
            canvas_anim->remove_pair_line();
        }
    } else {
        canvas_anim->remove_pair_line();
    }
    canvas_anim->request_repaint();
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
    btn_toggle_settings_small->setText(text("sim.top.settings"));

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
}

}  // namespace statphys
