// Setup files: what Save writes, Open puts back on the page, every field; and a bad file is
// refused whole, with a message that names its problem, the page left exactly as it was.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <span>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

#include "gui/lessons.h"
#include "physics/potentials.h"
#include "stats/energy_stats.h"
#include "gui/resources.h"
#include "gui/setup_file.h"
#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

Q_DECLARE_METATYPE(statphys::Setup)

namespace {

// A quadrilateral with room for a hundred particles, and a pentagon, both inside the area a
// drawing may take.
const std::vector<QPointF> QUAD{{-90, -80}, {95, -70}, {80, 90}, {-70, 85}};
const std::vector<QPointF> PENTAGON{{0, -95}, {90, -20}, {55, 85}, {-55, 85}, {-90, -20}};

Setup setup_with(const std::function<void(Setup&)>& change) {
    Setup s;
    change(s);
    return s;
}

// A valid file's text with one change made to its JSON.
QByteArray edited(const std::function<void(QJsonObject&)>& change) {
    Setup s;
    s.vessel = 2;
    s.outline = QUAD;
    QJsonObject root = QJsonDocument::fromJson(setup_to_json(s)).object();
    change(root);
    return QJsonDocument(root).toJson();
}

void set_in(QJsonObject& root, const QString& object, const QString& key, const QJsonValue& v) {
    QJsonObject inner = root.value(object).toObject();
    inner.insert(key, v);
    root.insert(object, inner);
}

}  // namespace

class TestSetupFile : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;
    QTemporaryDir dir;

    QString write_file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(bytes);
        return path;
    }

  private slots:
    void init() { page = sim.make(); }
    void cleanup() { sim.destroy(); }

    void round_trip_data() {
        QTest::addColumn<Setup>("setup");
        QTest::newRow("as the page starts") << Setup{};
        QTest::newRow("Lennard-Jones in the circle, walls, x100, speeds view")
            << setup_with([](Setup& s) {
                   s.N = 40;
                   s.T = 0.3;
                   s.m = 2.345;
                   s.interaction = 3;
                   s.epsilon = 3.5;
                   s.sigma = 8.0;
                   s.vessel = 1;
                   s.thermal_walls = true;
                   s.speed = 100;
                   s.energy_view = true;
                   s.speeds_scaled = true;
               });
        QTest::newRow("energy over time in the view") << setup_with([](Setup& s) {
            s.energy_view = true;
            s.energy_time = true;
            s.interaction = 3;
        });
        QTest::newRow("Morse in a drawn quadrilateral, projections, lines on")
            << setup_with([](Setup& s) {
                   s.N = 100;
                   s.interaction = 4;
                   s.De = 7.5;
                   s.a = 1.25;
                   s.r0 = 12.0;
                   s.vessel = 2;
                   s.outline = QUAD;
                   s.bins = 80;
                   s.display_mode = 1;
                   s.reference_lines = true;
               });
        QTest::newRow("one particle, no contacts, attraction, signed distance, x10")
            << setup_with([](Setup& s) {
                   s.N = 1;
                   s.contacts = false;
                   s.interaction = 2;
                   s.epsilon = 0.0;
                   s.T = 50.0;
                   s.m = 0.001;
                   s.display_mode = 2;
                   s.speed = 10;
                   s.bins = 5;
               });
        QTest::newRow("a drawn pentagon") << setup_with([](Setup& s) {
            s.vessel = 2;
            s.outline = PENTAGON;
            s.interaction = 1;
        });
        QTest::newRow("the polygon cleared") << setup_with([](Setup& s) { s.vessel = 2; });
        QTest::newRow("g(r) on, the walls on a slow ramp") << setup_with([](Setup& s) {
            s.gr = true;
            s.thermal_walls = true;
            s.ramp_rate = SETUP_RAMP_RATES[3];
            s.interaction = 3;
        });
        QTest::newRow("a ramp rate kept with the walls off") << setup_with([](Setup& s) {
            s.ramp_rate = SETUP_RAMP_RATES[1];
        });
        QTest::newRow("a seeded run") << setup_with([](Setup& s) {
            s.seed = SETUP_MAX_SEED;
            s.thermal_walls = true;
        });
    }

    // Through the file and back, and through the page: each field comes back as it was, and
    // the system runs with it.
    void round_trip() {
        QFETCH(Setup, setup);
        const SetupRead parsed = setup_from_json(setup_to_json(setup));
        QVERIFY(parsed.setup.has_value());
        QVERIFY(*parsed.setup == setup);

        // Saved from one page, opened on another that was set differently.
        page->apply_setup(setup);
        QVERIFY(page->current_setup() == setup);
        const QString path = dir.filePath(QStringLiteral("round_trip.json"));
        QCOMPARE(page->save_setup(path), QString());
        sim.destroy();
        page = sim.make();
        page->spin_N->setValue(setup.N == 17 ? 18 : 17);
        page->vessel_box->setCurrentIndex(setup.vessel == 1 ? 0 : 1);
        QCOMPARE(page->open_setup(path), QString());
        QVERIFY(page->current_setup() == setup);

        const System& s = *page->system;
        QCOMPARE(s.N, setup.N);
        QCOMPARE(s.temp, setup.T);
        QCOMPARE(s.mass, setup.m);
        QCOMPARE(s.enable_collisions, setup.contacts);
        QCOMPARE(s.thermal_walls, setup.thermal_walls);
        QCOMPARE(potential_code(s.params.kind), setup.interaction);
        QCOMPARE(s.params.epsilon, setup.epsilon);
        QCOMPARE(s.params.De, setup.De);
        QCOMPARE(s.params.a, setup.a);
        if (setup.vessel == 2) {
            QCOMPARE(s.vessel.poly.has_value(), !setup.outline.empty());
            for (std::size_t i = 0; i < setup.outline.size(); ++i) {
                QCOMPARE((*s.vessel.poly)(Eigen::Index(i), 0), setup.outline[i].x());
                QCOMPARE((*s.vessel.poly)(Eigen::Index(i), 1), setup.outline[i].y());
            }
        }
        QCOMPARE(page->bins_count, setup.bins);
        QCOMPARE(page->speed, setup.speed);
        QCOMPARE(page->btn_reference->isChecked(), setup.reference_lines);
        QCOMPARE(page->btn_energy_view->isChecked(), setup.energy_view);
        QCOMPARE(page->gr_on, setup.gr);
        QCOMPARE(page->box_ramp->currentData().toDouble(), setup.ramp_rate);
        // And it runs: a tick moves the particles and keeps them in the vessel's box.
        if (s.pos && s.n() > 0) {
            const ParticleArray before = *s.pos;
            page->running = true;
            page->_on_timer();
            QVERIFY(!(*page->system->pos).isApprox(before));
            QVERIFY(page->system->pos->allFinite());
        }
    }

    // "Same run again": on, the page's run starts from a seed that Save writes, and opening the
    // file on another page replays that run step for step; off, Save writes no seed.
    void same_run_again() {
        QVERIFY(!page->check_same_run->isChecked());
        QVERIFY(!page->current_setup().seed);
        page->spin_N->setValue(25);
        page->check_thermostat->setChecked(true);
        page->check_same_run->setChecked(true);
        const std::optional<qint64> seed = page->current_setup().seed;
        QVERIFY(seed.has_value());
        QVERIFY(*seed >= 0 && *seed <= SETUP_MAX_SEED);
        const QString path = dir.filePath(QStringLiteral("same_run.json"));
        QCOMPARE(page->save_setup(path), QString());
        page->run_steps(300);
        const ParticleArray run = *page->system->pos;
        const std::span<const double> stored = page->accumulated_x().values();
        const std::vector<double> xs(stored.begin(), stored.end());
        QVERIFY(!xs.empty());

        sim.destroy();
        page = sim.make();
        QCOMPARE(page->open_setup(path), QString());
        QVERIFY(page->check_same_run->isChecked());
        QCOMPARE(page->current_setup().seed, seed);
        page->run_steps(300);
        QVERIFY(*page->system->pos == run);
        const std::span<const double> replayed = page->accumulated_x().values();
        QVERIFY(std::vector<double>(replayed.begin(), replayed.end()) == xs);

        // Turned off and on again: a new seed, and another run.
        page->check_same_run->setChecked(false);
        QVERIFY(!page->current_setup().seed);
        page->check_same_run->setChecked(true);
        QVERIFY(page->current_setup().seed.has_value());
        QVERIFY(page->current_setup().seed != seed);
        page->run_steps(300);
        QVERIFY(!(*page->system->pos).isApprox(run));

        // Off, Save writes no seed, and opening a file without one turns the box off.
        page->check_same_run->setChecked(false);
        QCOMPARE(page->save_setup(path), QString());
        const SetupRead read = read_setup_file(path);
        QVERIFY(read.setup.has_value());
        QVERIFY(!read.setup->seed);
        page->check_same_run->setChecked(true);
        QCOMPARE(page->open_setup(path), QString());
        QVERIFY(!page->check_same_run->isChecked());
        QVERIFY(!page->current_setup().seed);
    }

    // Opening goes through the page's own rules: a new T keeps the system and the histograms,
    // a new interaction clears the histograms, a new N builds a new system.
    void open_follows_the_rules_of_a_change() {
        sim.timed_refreshes(3);
        const System* system = page->system.get();
        const std::size_t samples = page->accumulated_x().size();
        QVERIFY(samples > 0);

        Setup s = page->current_setup();
        s.T = 9.0;
        page->apply_setup(s);
        QCOMPARE(page->system.get(), system);
        QCOMPARE(page->accumulated_x().size(), samples);

        // Only the one sample the clearing refresh takes of the gas as it is.
        s.interaction = 3;
        page->apply_setup(s);
        QCOMPARE(page->system.get(), system);
        QCOMPARE(page->accumulated_x().size(), std::size_t(page->system->N));

        s.N = 30;
        page->apply_setup(s);
        QVERIFY(page->system.get() != system);
        QCOMPARE(page->system->N, 30);

        // With the walls on a slow ramp, the file's T is the walls' T at once, and the file's
        // rate is the list's choice afterwards.
        s.thermal_walls = true;
        s.ramp_rate = SETUP_RAMP_RATES[3];
        page->apply_setup(s);
        s.T = 20.0;
        page->apply_setup(s);
        QVERIFY(!page->ramping);
        QCOMPARE(page->system->temp, 20.0);
        QCOMPARE(page->box_ramp->currentData().toDouble(), SETUP_RAMP_RATES[3]);
    }

    // Settings a later version may add are keys this one passes over.
    void unknown_keys_are_ignored() {
        const QByteArray bytes = edited([](QJsonObject& root) {
            root.insert(QStringLiteral("pressure_gauge"), QJsonObject{{"on", true}});
            set_in(root, QStringLiteral("views"), QStringLiteral("future_view"), 3);
        });
        const SetupRead read = setup_from_json(bytes);
        QVERIFY2(read.setup.has_value(), qPrintable(setup_error_text(Lang::EN, read.error)));
        QVERIFY(read.setup->outline == QUAD);
    }

    // Files written before the view's own switches were saved open with them off.
    void view_switches_are_optional() {
        const QByteArray bytes = edited([](QJsonObject& root) {
            QJsonObject views = root.value(QStringLiteral("views")).toObject();
            views.remove(QStringLiteral("speeds_scaled"));
            views.remove(QStringLiteral("energy_time"));
            views.remove(QStringLiteral("gr"));
            root.remove(QStringLiteral("ramp_rate"));
            views.insert(QStringLiteral("energy_view"), true);
            root.insert(QStringLiteral("views"), views);
        });
        const SetupRead read = setup_from_json(bytes);
        QVERIFY(read.setup.has_value());
        QVERIFY(read.setup->energy_view);
        QVERIFY(!read.setup->speeds_scaled);
        QVERIFY(!read.setup->energy_time);
        QVERIFY(!read.setup->gr);
        QCOMPARE(read.setup->ramp_rate, 0.0);
        // A rate the list does not offer is refused by name, not taken as the nearest.
        const SetupRead unlisted = setup_from_json(
            edited([](QJsonObject& root) { root.insert(QStringLiteral("ramp_rate"), 0.01); }));
        QCOMPARE(unlisted.error.problem, SetupProblem::UnknownChoice);
        QCOMPARE(unlisted.error.field, QStringLiteral("ramp_rate"));
        const SetupRead wrong = setup_from_json(edited([](QJsonObject& root) {
            set_in(root, QStringLiteral("views"), QStringLiteral("energy_time"), 1);
        }));
        QCOMPARE(wrong.error.problem, SetupProblem::WrongType);
        QCOMPARE(wrong.error.field, QStringLiteral("views.energy_time"));
    }

    void bad_files_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("named");  // a text the message must hold
        using P = SetupProblem;
        const QByteArray good = edited([](QJsonObject&) {});
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("not JSON") << QByteArray("N = 10\nT = 5\n") << int(P::NotJson) << QString();
        row("cut short") << good.left(good.size() / 2) << int(P::NotJson) << QString();
        row("empty") << QByteArray() << int(P::NotJson) << QString();
        row("another JSON file") << QByteArray(R"({"name": "x", "N": 10})") << int(P::NotSetup)
                                 << QStringLiteral("format");
        row("a list") << QByteArray("[1, 2, 3]") << int(P::NotSetup) << QStringLiteral("format");
        row("a later version") << edited([](QJsonObject& r) { r["version"] = 2; })
                               << int(P::Version) << QStringLiteral("2");
        row("version as text") << edited([](QJsonObject& r) { r["version"] = "1"; })
                               << int(P::Version) << QStringLiteral("1");
        row("no version") << edited([](QJsonObject& r) { r.remove("version"); })
                          << int(P::Missing) << QStringLiteral("version");
        row("no bins") << edited([](QJsonObject& r) { r.remove("bins"); }) << int(P::Missing)
                       << QStringLiteral("bins");
        row("no sigma") << edited([](QJsonObject& r) {
            QJsonObject i = r["interaction"].toObject();
            i.remove("sigma");
            r["interaction"] = i;
        }) << int(P::Missing) << QStringLiteral("interaction.sigma");
        row("no outline") << edited([](QJsonObject& r) {
            QJsonObject v = r["vessel"].toObject();
            v.remove("outline");
            r["vessel"] = v;
        }) << int(P::Missing) << QStringLiteral("vessel.outline");
        row("N as text") << edited([](QJsonObject& r) { r["N"] = "ten"; }) << int(P::WrongType)
                         << QStringLiteral("N");
        row("N not whole") << edited([](QJsonObject& r) { r["N"] = 2.5; }) << int(P::WrongType)
                           << QStringLiteral("N");
        row("contacts as a number") << edited([](QJsonObject& r) { r["contacts"] = 1; })
                                    << int(P::WrongType) << QStringLiteral("contacts");
        row("views as a list") << edited([](QJsonObject& r) { r["views"] = QJsonArray{}; })
                               << int(P::WrongType) << QStringLiteral("views");
        row("a vertex of three numbers") << edited([](QJsonObject& r) {
            set_in(r, "vessel", "outline", QJsonArray{QJsonArray{1, 2, 3}});
        }) << int(P::WrongType) << QStringLiteral("vessel.outline[0]");
        row("N above its slider") << edited([](QJsonObject& r) { r["N"] = 101; })
                                  << int(P::OutOfRange) << QStringLiteral("101");
        row("N zero") << edited([](QJsonObject& r) { r["N"] = 0; }) << int(P::OutOfRange)
                      << QStringLiteral("N");
        row("T above its slider") << edited([](QJsonObject& r) { r["T"] = 50.5; })
                                  << int(P::OutOfRange) << QStringLiteral("0.1");
        row("negative mass") << edited([](QJsonObject& r) { r["m"] = -1.0; })
                             << int(P::OutOfRange) << QStringLiteral("m");
        row("sigma below its slider") << edited([](QJsonObject& r) {
            set_in(r, "interaction", "sigma", 0.5);
        }) << int(P::OutOfRange) << QStringLiteral("interaction.sigma");
        row("bins 1000") << edited([](QJsonObject& r) { r["bins"] = 1000; })
                         << int(P::OutOfRange) << QStringLiteral("bins");
        // JSON has no infinity nor NaN: the parser refuses both as they are written.
        row("infinity as 1e999") << QByteArray(good).replace("\"T\": 5", "\"T\": 1e999")
                                 << int(P::NotJson) << QString();
        row("NaN written out") << QByteArray(good).replace("\"T\": 5", "\"T\": NaN")
                               << int(P::NotJson) << QString();
        row("an unknown interaction") << edited([](QJsonObject& r) {
            set_in(r, "interaction", "kind", "yukawa");
        }) << int(P::UnknownChoice) << QStringLiteral("yukawa");
        row("speed x50") << edited([](QJsonObject& r) { r["speed"] = 50; })
                         << int(P::UnknownChoice) << QStringLiteral("speed");
        row("outline of two points") << edited([](QJsonObject& r) {
            set_in(r, "vessel", "outline", QJsonArray{QJsonArray{0, 0}, QJsonArray{50, 50}});
        }) << int(P::Outline) << QString();
        row("outline on a line") << edited([](QJsonObject& r) {
            set_in(r, "vessel", "outline",
                   QJsonArray{QJsonArray{0, 0}, QJsonArray{50, 50}, QJsonArray{90, 90}});
        }) << int(P::Outline) << QString();
        row("outline too small for N") << edited([](QJsonObject& r) {
            r["N"] = 100;
            set_in(r, "vessel", "outline",
                   QJsonArray{QJsonArray{0, 0}, QJsonArray{20, 0}, QJsonArray{0, 20}});
        }) << int(P::Outline) << QStringLiteral("100");
        row("a negative seed") << edited([](QJsonObject& r) { r["seed"] = -1; })
                               << int(P::OutOfRange) << QStringLiteral("seed");
        row("a seed not whole") << edited([](QJsonObject& r) { r["seed"] = 1.5; })
                                << int(P::WrongType) << QStringLiteral("seed");
        row("a seed as text") << edited([](QJsonObject& r) { r["seed"] = "42"; })
                              << int(P::WrongType) << QStringLiteral("seed");
        QJsonArray many;
        for (int i = 0; i < SETUP_MAX_OUTLINE_POINTS + 1; ++i)
            many.append(QJsonArray{90.0 * std::cos(i * 0.001), 90.0 * std::sin(i * 0.001)});
        row("an outline of too many points")
            << edited([&](QJsonObject& r) { set_in(r, "vessel", "outline", many); })
            << int(P::OutOfRange) << QStringLiteral("vessel.outline");
        QByteArray huge = good;
        huge.insert(1, QByteArray(SETUP_MAX_BYTES, ' '));
        row("a huge file") << huge << int(P::TooLarge) << QString::number(huge.size());
    }

    // Each bad file is refused before anything changes: the same system, the same controls,
    // the same samples; the message box names the problem in the page's language.
    void bad_files() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, problem);
        QFETCH(QString, named);
        QCOMPARE(int(setup_from_json(bytes).error.problem), problem);

        // A page away from its start, so that a half-applied file would show.
        page->apply_setup(setup_with([](Setup& s) {
            s.N = 23;
            s.interaction = 3;
            s.vessel = 2;
            s.outline = PENTAGON;
            s.bins = 50;
        }));
        sim.timed_refreshes(2);
        const Setup before = page->current_setup();
        const System* system = page->system.get();
        const ParticleArray positions = *page->system->pos;
        const std::size_t samples = page->accumulated_x().size();

        for (Lang lang : {Lang::RU, Lang::EN, Lang::CN}) {
            sim.set_language(lang);
            const QString path = write_file(QStringLiteral("bad.json"), bytes);
            const QString message = page->open_setup(path);
            auto* box = page->findChild<QMessageBox*>(QStringLiteral("box_setup_error"));
            QVERIFY(box != nullptr);
            QCOMPARE(box->text(), message);
            QCOMPARE(box->windowTitle(), text_of(lang, "setup.error.title"));
            QVERIFY2(message.endsWith(text_of(lang, "setup.error.kept")), qPrintable(message));
            if (!named.isEmpty()) QVERIFY2(message.contains(named), qPrintable(message));
            delete box;

            QVERIFY(page->current_setup() == before);
            QCOMPARE(page->system.get(), system);
            QVERIFY(*page->system->pos == positions);
            QCOMPARE(page->accumulated_x().size(), samples);
        }
    }

    void missing_file_is_named() {
        const QString message = page->open_setup(dir.filePath(QStringLiteral("none.json")));
        QVERIFY(!message.isEmpty());
        QVERIFY(page->findChild<QMessageBox*>(QStringLiteral("box_setup_error")) != nullptr);
        QVERIFY(page->current_setup() == Setup{});
    }

    // Each ready lesson, chosen from the list as a user does, opens without a message, puts
    // its own settings on the page, shows its goal and runs with the gas in its vessel.
    void lessons_open_and_run() {
        set_resource_root(QStringLiteral(STATPHYS_SOURCE_DIR "/resources"));
        QCOMPARE(page->box_lessons->count(), int(LESSONS.size()) + 1);
        int with_gr = 0, seeded = 0;
        for (int i = 1; i <= int(LESSONS.size()); ++i) {
            const Lesson& lesson = LESSONS[std::size_t(i - 1)];
            const SetupRead read = read_setup_file(lesson_path(lesson));
            QVERIFY2(read.setup.has_value(), lesson.file);
            page->box_lessons->setCurrentIndex(i);
            emit page->box_lessons->activated(i);
            QVERIFY2(page->findChild<QMessageBox*>(QStringLiteral("box_setup_error")) == nullptr,
                     lesson.file);
            QVERIFY2(page->current_setup() == *read.setup, lesson.file);
            QCOMPARE(page->lbl_lesson_goal->text(),
                     text_of(sim.lang, (std::string("lesson.") + lesson.key + ".goal").c_str()));
            QVERIFY(!page->lbl_lesson_goal->isHidden());
            page->running = true;
            const long step = page->system->step;
            for (int t = 0; t < 5; ++t) page->_on_timer();
            QVERIFY(page->system->step > step);
            const System& s = *page->system;
            QVERIFY2(s.pos->allFinite(), lesson.file);
            QVERIFY2(s.pos->cwiseAbs().maxCoeff() <= 100.0, lesson.file);
            // The gas was placed for the lesson's own interaction: what it can have gained is
            // its T and the wells it falls into, not the flight from cores placed overlapping.
            const int kind = potential_code(s.params.kind);
            const double well = kind == 3 ? s.params.epsilon : kind == 4 ? s.params.De : 0.0;
            const double T_kin = kinetic_temperature(*s.vel, s.mass);
            QVERIFY2(T_kin < 10.0 * (s.temp + well),
                     qPrintable(QStringLiteral("%1: T_kin = %2").arg(lesson.file).arg(T_kin)));

            // The newer keys a lesson sets act on the page: with g(r), the distance plot shows
            // it over the line g = 1; with a seed, opening the lesson again starts the very gas
            // it started before, and the same steps take it to the same state.
            if (read.setup->gr) {
                QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
                sim.timed_refreshes(2);
                QVERIFY2(page->hist_panel->unity_line->visible(), lesson.file);
                QCOMPARE(page->hist_panel->ax_histd->axis(QCPAxis::atLeft)->label(),
                         QStringLiteral("g(r)"));
                ++with_gr;
            }
            if (read.setup->seed) {
                QVERIFY2(page->check_same_run->isChecked(), lesson.file);
                page->running = false;
                std::vector<ParticleArray> runs[2];
                for (auto& run : runs) {
                    page->box_lessons->setCurrentIndex(i);
                    emit page->box_lessons->activated(i);
                    run.push_back(*page->system->pos);
                    run.push_back(*page->system->vel);
                    for (int k = 0; k < 200; ++k) page->system->integrate();
                    run.push_back(*page->system->pos);
                }
                for (std::size_t k = 0; k < runs[0].size(); ++k) {
                    QVERIFY2(runs[0][k] == runs[1][k],
                             qPrintable(QStringLiteral("%1: part %2").arg(lesson.file).arg(k)));
                }
                ++seeded;
            }
        }
        // The lessons that use them (condensation: g(r) and a seed; Haff's law: a seed).
        QCOMPARE(with_gr, 1);
        QCOMPARE(seeded, 2);
        set_resource_root(QString());
    }

    // A lesson whose file is missing (a broken installation) names the file and opens nothing.
    void missing_lesson_changes_nothing() {
        const QTemporaryDir empty;
        set_resource_root(empty.path());
        const Setup before = page->current_setup();
        page->box_lessons->setCurrentIndex(1);
        emit page->box_lessons->activated(1);
        QVERIFY(page->findChild<QMessageBox*>(QStringLiteral("box_setup_error")) != nullptr);
        QCOMPARE(page->box_lessons->currentIndex(), 0);
        QVERIFY(page->lbl_lesson_goal->isHidden());
        QVERIFY(page->current_setup() == before);
        set_resource_root(QString());
    }

    void buttons_are_named_and_labelled() {
        for (const char* name : {"btn_save_setup", "btn_open_setup"}) {
            auto* b = page->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY(b != nullptr);
            QVERIFY(b->isVisible());
        }
        sim.set_language(Lang::CN);
        QCOMPARE(page->btn_save_setup->text(), text_of(Lang::CN, "sim.btn.save_setup"));
        QCOMPARE(page->btn_open_setup->text(), text_of(Lang::CN, "sim.btn.open_setup"));
        QCOMPARE(page->box_lessons->itemText(1), text_of(Lang::CN, "lesson.ideal_gas.name"));
    }
};

QTEST_MAIN(TestSetupFile)
#include "tst_setup_file.moc"
