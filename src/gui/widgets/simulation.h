// The simulation page: the settings panel, the animation of the particle system with its 16 ms
// clock, and the histogram panel, together with every reaction to the user's changes,
// polygon drawing and particle selection. One class, its members defined by concern in
// simulation.cpp (construction and the tick), simulation_layout.cpp, simulation_settings.cpp,
// simulation_histograms.cpp, simulation_reference.cpp (the ideal-gas lines),
// simulation_drawing.cpp and simulation_selection.cpp; the rules that need no widget are in
// sim_rules.h, the scene and the histograms in their own classes.
//
// The page's state and handlers are public on purpose: tests and the session test drive the
// page through its real controls and then read the state directly (`system`, `running`,
// `selected_particles`, the stores through `accumulated_x()` … and `selected_particles_data()`,
// the scene through `particle_circles()`, `vessel_artist()`, `distance_line()`).
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "config/constants.h"
#include "config/strings.h"
#include "gui/widgets/sim_scene.h"
#include "physics/particle_system.h"
#include "stats/experiment.h"
#include "stats/histogram_store.h"
#include "stats/ideal_gas_laws.h"
#include "stats/samplers.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QSplitter;
class QThreadPool;
class QTimer;
class QVBoxLayout;
class QCustomPlot;

namespace statphys {

struct PairCorrelationInput;

struct Setup;
class HistogramPanel;
struct ReferenceState;
class WinCheckBox;

class SimulationWidget : public QWidget {
    Q_OBJECT
  public:
    SimulationWidget(QWidget* parent, std::function<void()> back_cb,
                     std::function<Lang()> get_lang_cb);

    // Sets every text of the page for `lang`, refilling the potential and vessel lists in
    // place: no rebuild, no clearing, the same positions selected.
    void update_language(Lang lang);

    // Sizes the page for a screen whose free area is `available`: the written minimum sizes
    // where the screen has the room; on a smaller screen the columns share its width and the
    // canvases its height, and the page's type gets smaller only when the plots would
    // otherwise be too small to read. Called by the main window whenever it is shown or moves
    // to another screen.
    void fit_to_screen(QSize available);
    // fit_to_screen, if the page's texts have changed so that it no longer fits.
    void refit_if_needed(QSize available);

    // ---- State ----
    std::unique_ptr<System> system;  // null only while the page is being built
    bool running = true;
    QTimer* timer = nullptr;
    double _last_hist_update = 0.0;    // seconds on the page's clock
    double _last_canvas_update = 0.0;  // seconds on the page's clock
    std::vector<int> selected_particles;
    bool particle_selection_mode = false;
    bool draw_mode = false;
    std::vector<QPointF> poly_points;  // scene coordinates, in the order of the presses
    int distance_display_mode = 0;     // 0 distance, 1 projections, 2 signed distance
    int bins_count = DEFAULT_HISTOGRAM_BINS;
    HistogramStores stores{MAX_ACCUMULATED_POINTS};
    std::function<void()> back_cb;
    std::function<Lang()> get_lang_cb;
    // The page's own measurements of the gas (the speed window, T_kin over time, the cooling
    // fit), sampled at every histogram refresh and begun afresh whenever the gas is put into a
    // new state; the last readout; whether the speed and temperature view is shown in place of
    // the three histograms.
    Experiment experiment;
    double T_kin = 0.0;
    bool energy_view = false;
    // A slow heating or cooling run: while the walls hold T and `box_ramp` names a rate, a move
    // of the T slider sets the ramp's target and the walls' T follows it in simulated time
    // (counted in steps of dt from `ramp_begin_step`, so that a move between two refreshes
    // starts the ramp at that moment); the gas is never rescaled meanwhile.
    // The list's rates, T per unit of simulated time; 0 is "at once". The slowest reads C
    // closest: the gas's energy at a held T wanders by about sqrt(N)·T, and a slower ramp
    // averages more of that wandering into each degree.
    static constexpr double RAMP_RATES[] = {0.0, 0.02, 0.002, 0.0002};
    TemperatureRamp ramp;
    bool ramping = false;
    std::int64_t ramp_begin_step = 0;
    // The ledger's total (System::ledger.total(): walls, contacts, friction, cap) at the
    // calorimeter's first point: its points' Q is the heat the gas kept since.
    double ramp_heat_begin = 0.0;
    std::int64_t ramp_last_point_step = 0;  // a refresh with no step between adds no point
    // The ideal-gas reference over the histograms: whether it is shown, and the laws of the
    // vessel and radius in force, computed on a worker thread (null while they are computed).
    bool reference_on = false;
    // The pair correlation g(r) in place of the distance histogram (distance mode only); it
    // divides by the same laws, asked for while either is on.
    bool gr_on = false;
    std::shared_ptr<const IdealGasLaws> reference_laws;
    // The page's own worker for the laws: one thread, made on the first request. Not the
    // toolkit's shared pool, whose threads the raster engine borrows for large fills and then
    // waits for; laws queued there held the page's repaints. It holds at most the computation
    // under way and the newest request; `reference_runs` counts the computations begun.
    QThreadPool* reference_worker = nullptr;
    std::shared_ptr<std::atomic<int>> reference_runs = std::make_shared<std::atomic<int>>(0);

    // The stores and scene shapes, under the names the page's fields go by.
    const BoundedSeries& accumulated_x() const { return stores.accumulated_x; }
    const BoundedSeries& accumulated_y() const { return stores.accumulated_y; }
    const BoundedSeries& accumulated_distances() const { return stores.accumulated_distances; }
    const BoundedSeries& accumulated_dx() const { return stores.accumulated_dx; }
    const BoundedSeries& accumulated_dy() const { return stores.accumulated_dy; }
    const BoundedSeries& accumulated_signed() const { return stores.accumulated_signed; }
    const PairSeries& selected_particles_data() const { return stores.selected_particles_data; }
    std::size_t max_accumulated_points() const { return stores.max_accumulated_points(); }
    const std::vector<QCPItemEllipse*>& particle_circles() const;
    QCPCurve* vessel_artist() const;     // the outline or the polygon preview, or null
    QCPItemLine* distance_line() const;  // the pair line, or null
    QCPAxisRect* ax_anim() const;

    // The page's clock in seconds (monotonic), as `_last_hist_update` and
    // `_last_canvas_update` count it.
    static double now_seconds();

    // ---- Widgets (made by _build_ui) ----
    QSplitter* splitter = nullptr;
    QScrollArea* scroll_settings = nullptr;
    QWidget* settings_panel = nullptr;
    QLabel* lbl_settings_title = nullptr;
    QSlider* spin_N = nullptr;
    QSlider* edit_T = nullptr;
    QSlider* edit_m = nullptr;
    QSlider* edit_eps = nullptr;
    QSlider* edit_sigma = nullptr;
    QSlider* edit_De = nullptr;
    QSlider* edit_a = nullptr;
    QSlider* edit_r0 = nullptr;
    QLabel* spin_N_label = nullptr;
    QLabel* edit_T_label = nullptr;
    QLabel* edit_m_label = nullptr;
    QLabel* edit_eps_label = nullptr;
    QLabel* edit_sigma_label = nullptr;
    QLabel* edit_De_label = nullptr;
    QLabel* edit_a_label = nullptr;
    QLabel* edit_r0_label = nullptr;
    WinCheckBox* check_collisions = nullptr;
    QLabel* lbl_T_live = nullptr;             // T_kin of the gas, under the set T
    QLabel* lbl_pressure = nullptr;           // the walls' P and Z, under T_kin
    WinCheckBox* check_thermostat = nullptr;  // thermal walls at the set T
    QComboBox* box_ramp = nullptr;            // the walls' T moved at once or at a rate
    QComboBox* pot_box = nullptr;
    QComboBox* vessel_box = nullptr;
    QSpinBox* spin_interact_step = nullptr;
    QSpinBox* spin_bins = nullptr;
    QPushButton* btn_toggle_settings_small = nullptr;
    QPushButton* btn_draw = nullptr;
    QPushButton* btn_clear = nullptr;
    QPushButton* btn_particle_select = nullptr;
    QPushButton* btn_run = nullptr;
    QPushButton* btn_reset_data = nullptr;
    QPushButton* btn_back = nullptr;
    QPushButton* btn_save_setup = nullptr;
    QPushButton* btn_open_setup = nullptr;
    QPushButton* btn_export = nullptr;
    QComboBox* box_lessons = nullptr;  // the ready lessons, after a "choose" entry
    QLabel* lbl_lesson_goal = nullptr;  // the chosen lesson's goal, shown once one is opened
    // Back in the top bar, shown while the settings column (with its own Back) is hidden.
    QPushButton* btn_back_top = nullptr;
    QWidget* anim_column = nullptr;
    QVBoxLayout* top_bar = nullptr;  // the button rows above the scene
    QWidget* speed_unit = nullptr;   // the speed list and its "≈ ×k" label, kept together
    int top_bar_width = 1 << 20;     // the width the screen leaves the bar beside the settings
    QLabel* draw_hint = nullptr;  // above the scene while a polygon is being drawn
    double font_scale = 1.0;      // of the page's type, 1 as built
    SimScene* canvas_anim = nullptr;
    HistogramPanel* hist_panel = nullptr;
    QLabel* hist_title = nullptr;
    QPushButton* btn_switch_display_mode = nullptr;
    QPushButton* btn_energy_view = nullptr;
    QPushButton* btn_reference = nullptr;
    QPushButton* btn_gr = nullptr;
    QCustomPlot* canvas_hist = nullptr;

    // ---- Scene and clock ----
    void _build_ui();
    void _init_simulation(int N = DEFAULT_N, double radius = DEFAULT_RADIUS,
                          double temp = DEFAULT_TEMP, double dt = DEFAULT_DT,
                          const std::string& vessel_kind = "Прямоугольник",
                          std::optional<ParticleArray> poly = std::nullopt,
                          std::optional<PotentialParams> potential_params = std::nullopt,
                          double mass = DEFAULT_MASS, bool enable_collisions = true,
                          int interaction_step = 1);
    void _start_timer();
    void _on_timer();
    void _redraw_particles();
    void _update_particle_visualization();
    void _draw_vessel_patch();
    void _sanitize_selected_particles();

    // ---- Histograms ----
    void _update_histograms();
    void _update_all_particles_histograms();
    void _update_selected_particles_histograms();
    Projections _compute_pairwise_projections_fast(int max_pairs = 5000);
    std::vector<double> _compute_pairwise_signed_fast(int max_pairs = 5000);
    void _reset_hist_data();
    void _on_bins_changed(int value);
    void _switch_display_mode();
    void _update_display_mode_button();
    void _update_reset_buttons();

    // ---- Temperature ----
    void _sample_energy();
    // A new experiment from the gas as it is now: the measurements emptied, time from 0, and
    // the first snapshot taken at once.
    void _restart_experiment();
    void _update_temperature_label();
    // The wall pressure (simulation_pressure.cpp): the gauge fed at each snapshot, its label.
    void _sample_pressure();
    void _update_pressure_label();
    void _draw_pressure_view();
    void _on_thermostat_changed();
    double _ramp_rate() const;
    void _start_ramp(double from, double to);
    // One step of the gas, the walls' T first set where the ramp is at that step's start: a
    // fast tick of 100 steps would otherwise hold the walls for 60 steps and then jump (by
    // 0.12 at the fastest rate). Every loop of the page that steps the gas steps it here.
    void _step();
    // At a refresh: the walls' T and its label where the ramp is, the ramp ended once there.
    void _advance_ramp();
    void _stop_ramp();
    void _update_ramp_controls();
    // One point of the calorimeter at the gas's kinetic T `t_kin`, and its view.
    void _sample_calorimeter(double t_kin);
    void _draw_calorimeter_view();
    void _toggle_energy_view();
    void _draw_energy_view();

    // ---- Ideal-gas reference ----
    void _toggle_reference();
    void _update_reference_button();
    void _toggle_gr();
    void _update_gr_button();
    // What g(r) is drawn from: off unless its button is on and the distances are shown.
    PairCorrelationInput _pair_correlation_input(const BoundedSeries& distances) const;
    // Starts computing the laws when the vessel or radius in force is not the one the laws
    // held (or being computed) are for; the result comes back to the page's thread, and one
    // for a vessel that has been replaced meanwhile is dropped. A request still waiting for
    // the worker when a newer one comes is dropped before it starts.
    void _request_reference_laws();
    // The laws asked for again and the histograms redrawn, after the vessel changed.
    void _refresh_reference();
    // The laws as the lines show them: nothing while the lines are off.
    ReferenceState _reference_state() const;
    // The laws' state whether or not the lines are shown (g(r) divides by them too).
    ReferenceState _laws_state() const;

    // ---- Settings ----
    QString _vessel_display_to_key(const QString& display_text) const;
    QString _vessel_kind_to_key(const std::string& kind_str) const;
    void _on_settings_changed();
    void _on_vessel_changed();
    void _reinitialize_system(bool reset_hist = false);
    void _reset_data();
    void _toggle_run();
    void _toggle_settings();

    // ---- Polygon drawing ----
    void _update_polygon_buttons_state();
    void _enter_draw_mode();
    void _clear_poly();
    void _on_mouse(const SceneClick& event);
    void _preview_poly();
    // While drawing: the view over the whole area a vessel may take, and the preview of the
    // points so far; called wherever the outline is drawn anew.
    void _show_drawing();
    // Ends drawing, or starts it afresh when `restart`: the points go, and with them the
    // preview; the outline in force is shown as it is.
    void _drop_drawing(bool restart);
    // Makes `vertices`, already found usable, the vessel in force, as closing a drawn outline
    // does.
    void _accept_polygon(ParticleArray vertices);
    // Tells the user why a closed outline cannot be the vessel (a box that does not block).
    void _refuse_polygon(PolygonProblem problem);

    // ---- Particle selection ----
    void _toggle_particle_selection();
    void _select_particle(const SceneClick& event);
    void _update_distance_display(bool request_repaint = true);

    // ---- Screens and keys ----
    void _apply_font_scale(double scale);
    QSize _minimum_page_size() const;
    // The settings column's least width: its rows, and room for the vertical scroll bar so
    // that nothing ever scrolls sideways.
    int _settings_column_need() const;
    void _fix_top_bar_widths();
    // Lays the top bar's buttons out in rows no wider than `width` where each fits: the
    // settings and drawing buttons, then the clock's, each group from a new row. Returns the
    // number of rows.
    int _arrange_top_bar(int width);
    void _update_draw_feedback();
    void _install_keys();
    // Esc: abandons drawing, else ends particle selection.
    void _on_escape();

    // ---- Fast-forward ----
    // At ×k a running tick takes up to k steps and shows the state after the last; when
    // faster than ×1 the stores take one sample per STEPS_PER_SAMPLE simulated steps while the
    // canvas is still redrawn at most once a second of wall time.
    QComboBox* box_speed = nullptr;
    QLabel* lbl_speed_actual = nullptr;  // "≈ ×37" while ticks fall short of the chosen speed
    int speed = 1;                       // steps per running tick, one of SPEED_FACTORS
    double tick_budget = FAST_TICK_BUDGET_S;  // seconds of stepping one fast tick may take
    int _steps_since_sample = 0;              // simulated steps since the clock's last sample
    bool _samples_undrawn = false;            // samples in the stores the canvas does not show
    long _speed_window_steps = 0;             // steps and ticks since the label's last update
    long _speed_window_ticks = 0;
    double _speed_window_start = 0.0;  // seconds on the page's clock
    void _on_speed_changed(int index);
    // Steps the system up to `speed` times within `tick_budget`, sampling every
    // STEPS_PER_SAMPLE steps; returns the steps taken.
    int _advance_fast();
    void _update_speed_label(double now);
    // The two halves of a histogram refresh: one sample into the stores, and the three
    // histograms drawn from the stores as they stand.
    void _sample_histograms();
    void _draw_histograms();
    void _append_all_particles_sample();
    void _append_selected_sample();
    void _draw_all_particles_store();
    void _draw_selected_store();

    // ---- Setup files (simulation_setup.cpp) ----
    // Every setting as the page shows it now.
    Setup current_setup() const;
    // Sets every control to `setup` through the page's own handlers, so that each change
    // rebuilds and clears as the user's would.
    void apply_setup(const Setup& setup);
    // The file behind Save and Open: the text of what went wrong, empty on success. A file
    // that cannot be opened changes nothing on the page.
    QString save_setup(const QString& path) const;
    QString open_setup(const QString& path);
    void _on_save_setup();
    void _on_open_setup();
    // The seed of the setup last opened, kept for the next save; none for a page that was
    // never given one.
    std::optional<qint64> run_seed;
    // "Same run again" under Save and Open: while it is on, the page's run is one started from
    // `run_seed` and Save writes that seed, so that each Open of the file replays the run.
    // Turning it on starts the gas afresh from a new seed; off, Save writes none.
    WinCheckBox* check_same_run = nullptr;
    void _on_same_run_toggled(bool on);
    // Starts the gas afresh from `seed` (placement, velocities, the walls' and the pair
    // picks' draws), the histograms and the experiment emptied, as Reset does.
    void _restart_seeded(qint64 seed);
    // A new gas in the system as it is set (placed and drawn by `placement`, or by a fresh
    // generator), its stores and experiment emptied.
    void _restart_gas(std::mt19937_64* placement);
    // `steps` steps at full speed with no clock, one sample per STEPS_PER_SAMPLE steps as the
    // fast-forward takes them, then the histograms drawn: a batch run.
    void run_steps(long steps);
    // ---- Export (simulation_export.cpp) ----
    // The histograms shown, one row per bin: histogram,bin,left_edge,right_edge,count,density,
    // law_mass (the ideal-gas law's mass in the bin while its lines are on, else empty).
    QString histograms_csv() const;
    // T_kin over the simulated time of the experiment: time,T_kin.
    QString temperature_csv() const;
    // The wall pressure over simulated time, one row per batch: time,P,P_ideal (the ideal-gas
    // law N·T_kin/A at the batch's T_kin).
    QString pressure_csv() const;
    // The energy per particle over simulated time: time,E_kin,E_pair,E_total and the ledger's
    // entries since the experiment began, walls,contacts,friction,cap.
    QString energy_csv() const;
    // Writes the export to `path`: a .png the page as it is shown, else the histograms as CSV
    // to `path` and T(t) beside it (name_temperature.csv); while the speed and temperature
    // view is shown, P(t) beside them (name_pressure.csv), and E(t) with its ledger
    // (name_energy.csv) while the view shows E(t). The error's text, empty on success.
    QString export_data(const QString& path) const;
    void _on_export();

    // Opens lesson `index` of the list (0 is the "choose" entry, nothing to open).
    void _on_lesson_chosen(int index);
    void _update_lesson_texts();

  private:
    // The settings as the controls show them.
    struct Controls {
        int N = DEFAULT_N;
        double temp = DEFAULT_TEMP;
        double mass = DEFAULT_MASS;
        bool enable_collisions = true;
        int interaction_step = 1;
        PotentialParams params;
        QString vessel_key;
    };
    Controls _read_controls() const;
    Lang _lang() const { return get_lang_cb(); }
    QString _text(const char* key) const;
    QString _text_or(const char* key, const char* fallback) const;
    // Whether a refresh may add a sample: only while the gas is held by a vessel.
    bool _sampling_allowed() const;

    std::mt19937_64 rng_;  // the page's samplers and random pair picks
    // The vessel and radius the laws were last asked for, and that request's number.
    std::optional<Vessel> _reference_vessel;
    double _reference_radius = 0.0;
    std::uint64_t _reference_request = 0;
};

}  // namespace statphys
