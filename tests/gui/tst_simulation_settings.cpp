// The settings panel and its handlers: what each control does to the particle system, to the
// histogram stores and to the page's texts.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

namespace {

// Finds a label anywhere below the page by its object name. An unknown name gives "<missing>"
// instead of a null dereference, so a renamed or removed label shows up as a readable text
// mismatch in the failing test.
QString label_text(SimulationWidget* page, const char* name) {
    auto* label = page->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// The user actions of the table of what reaches the stores, by name.
const std::map<QString, std::function<void(SimulationWidget*)>>& actions() {
    // Built once, on the first call, and shared by later calls; that works because the lambdas
    // hold no page and get the current one as an argument. The numbers are slider positions, not
    // physical values, and differ from the starting ones, since a Qt slider set to the position it
    // already has emits no valueChanged and the handler would not run. T starts at 5.0, position
    // 50, so 80 is a real change to 8.0. The contacts box gets a press alone because it flips on
    // the press.
    static const std::map<QString, std::function<void(SimulationWidget*)>> table{
        {"untick contacts",
         [](SimulationWidget* p) { QTest::mousePress(p->check_collisions, Qt::LeftButton); }},
        {"interaction step", [](SimulationWidget* p) { p->spin_interact_step->setValue(3); }},
        {"potential kind", [](SimulationWidget* p) { p->pot_box->setCurrentIndex(3); }},
        {"eps", [](SimulationWidget* p) { p->edit_eps->setValue(250); }},
        {"sigma", [](SimulationWidget* p) { p->edit_sigma->setValue(100); }},
        {"De", [](SimulationWidget* p) { p->edit_De->setValue(10); }},
        {"a", [](SimulationWidget* p) { p->edit_a->setValue(120); }},
        {"r0", [](SimulationWidget* p) { p->edit_r0->setValue(40); }},
        {"vessel", [](SimulationWidget* p) { p->vessel_box->setCurrentIndex(1); }},
        {"reset",
         [](SimulationWidget* p) { QTest::mouseClick(p->btn_reset_data, Qt::LeftButton); }},
        {"N", [](SimulationWidget* p) { p->spin_N->setValue(11); }},
        {"T", [](SimulationWidget* p) { p->edit_T->setValue(80); }},
        {"m", [](SimulationWidget* p) { p->edit_m->setValue(2500); }},
        {"pause", [](SimulationWidget* p) { QTest::mouseClick(p->btn_run, Qt::LeftButton); }},
    };
    return table;
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each row of
// its _data table. A row therefore starts from a newly made page with the defaults that
// first_display() lists, and no row may rely on what another has changed.
class TestSimulationSettings : public QObject {
    Q_OBJECT
    SimPage sim;
    // Borrowed from the fixture: set by init() and not to be used once cleanup() has run, until
    // the next init() replaces it.
    SimulationWidget* page = nullptr;

  private slots:
    // A failed QVERIFY here makes Qt Test skip the test function, so the tests can use page
    // without checking it for null.
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    // Pins the defaults that other tests calculate from: 10 particles, T = 5, m = 1, a rectangular
    // vessel, no potential, 36 bins. After changing a default, look also at the velocity factors,
    // the expected store sizes and the slider positions used further down.
    void first_display() {
        {
            // The clock starts with the page (the fixture stops it afterwards).
            SimulationWidget unshown(
                nullptr, [] {}, [] { return Lang::RU; });
            // This page is made directly, not through the fixture, so its timer is still in the
            // state the constructor left it in. An interval of 16 ms gives about 62 ticks a
            // second. The inner scope destroys the page before the checks of the shared one begin.
            QVERIFY(unshown.timer->isActive());
            QCOMPARE(unshown.timer->interval(), 16);
            QVERIFY(unshown.running);
        }
        QCOMPARE(page->system->N, 10);
        QCOMPARE(page->system->n(), 10);
        QCOMPARE(page->system->temp, 5.0);
        QCOMPARE(page->system->mass, 1.0);
        QCOMPARE(page->system->radius, 3.0);
        QCOMPARE(page->system->visual_radius, 3.0);
        QCOMPARE(page->system->dt, 0.1);
        QCOMPARE(page->system->interaction_step, 1);
        QVERIFY(page->system->enable_collisions);
        QCOMPARE(QString::fromStdString(page->system->vessel.kind),
                 QStringLiteral("Прямоугольник"));
        QCOMPARE(QString::fromStdString(page->system->params.kind), QStringLiteral("Нет"));
        QVERIFY(page->running);
        QCOMPARE(page->btn_run->text(), QStringLiteral("Пауза"));
        QCOMPARE(page->spin_N_label->text(), QStringLiteral("10"));
        QCOMPARE(page->edit_T_label->text(), QStringLiteral("5.0"));
        // At the start m and a are written with one decimal, unlike after a move of their sliders,
        // when they read 1.000 and 0.50. m_and_a_labels_get_their_decimals_once_moved() covers the
        // second form.
        QCOMPARE(page->edit_m_label->text(), QStringLiteral("1.0"));
        QCOMPARE(page->edit_eps_label->text(), QStringLiteral("10.0"));
        QCOMPARE(page->edit_sigma_label->text(), QStringLiteral("15.0"));
        QCOMPARE(page->edit_De_label->text(), QStringLiteral("20.0"));
        QCOMPARE(page->edit_a_label->text(), QStringLiteral("0.5"));
        QCOMPARE(page->edit_r0_label->text(), QStringLiteral("2.5"));
        QVERIFY(page->check_collisions->isChecked());
        QCOMPARE(page->pot_box->count(), 5);
        QCOMPARE(page->pot_box->currentIndex(), 0);
        QCOMPARE(page->vessel_box->count(), 3);
        QCOMPARE(page->vessel_box->currentIndex(), 0);
        QCOMPARE(page->spin_bins->value(), 36);
        QCOMPARE(page->bins_count, 36);
        QVERIFY(!page->btn_draw->isEnabled());
        QVERIFY(!page->btn_clear->isEnabled());
        // The interaction step is read but never shown.
        QVERIFY(page->spin_interact_step->isHidden());
        QCOMPARE(page->spin_interact_step->value(), 1);
        // Building ends with a reset: the stores hold one sample, of the system it built.
        QCOMPARE(page->accumulated_x().size(), std::size_t{10});
        // Distances are stored once per unordered pair: 10 particles give 10 * 9 / 2 = 45.
        QCOMPARE(page->accumulated_distances().size(), std::size_t{45});
        // The x values are stored in particle order, so entry i must equal column 0 of row i in
        // the position array. A matching size alone would not show that the sample came from this
        // system.
        for (Eigen::Index i = 0; i < 10; ++i) {
            QCOMPARE(page->accumulated_x().values()[std::size_t(i)], (*page->system->pos)(i, 0));
        }
        QVERIFY(page->accumulated_dx().empty());
        QVERIFY(page->accumulated_signed().empty());
        QCOMPARE(page->particle_circles().size(), std::size_t{10});
        QCOMPARE(page->ax_anim()->axis(QCPAxis::atBottom)->range().lower, -110.0);
        QCOMPARE(page->ax_anim()->axis(QCPAxis::atBottom)->range().upper, 110.0);
        QCOMPARE(page->ax_anim()->axis(QCPAxis::atLeft)->range().lower, -110.0);
        QCOMPARE(page->ax_anim()->axis(QCPAxis::atLeft)->range().upper, 110.0);
    }

    // The language travels through the table as an int and is cast back to Lang in the test. The
    // object column holds Qt object names, so renaming a label in the panel means changing its row
    // here.
    void panel_texts_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ru N unit") << int(Lang::RU) << "unit_N"
                                   << "1-100";
        QTest::newRow("en N unit") << int(Lang::EN) << "unit_N"
                                   << "1-100";
        QTest::newRow("cn m unit") << int(Lang::CN) << "unit_m"
                                   << "0.001-10";
        QTest::newRow("ru N help") << int(Lang::RU) << "help_N"
                                   << "Число частиц";
        QTest::newRow("en r0 name") << int(Lang::EN) << "lbl_r0"
                                    << "r₀";
        QTest::newRow("cn bins help") << int(Lang::CN) << "help_bins"
                                      << "直方图的分箱数量";
        QTest::newRow("en vessel name") << int(Lang::EN) << "lbl_vessel"
                                        << "Vessel";
        QTest::newRow("ru pot help") << int(Lang::RU) << "help_pot"
                                     << "Тип парного потенциала";
    }
    void panel_texts() {
        QFETCH(int, lang);
        QFETCH(QString, object);
        QFETCH(QString, expected);
        // init() makes the page in Russian, so the English and Chinese rows check that an existing
        // page is retranslated, not that it is built in that language.
        sim.set_language(Lang(lang));
        // toLatin1() makes a temporary that lives until the end of the full expression, which is
        // long enough because label_text() has finished with the pointer by then. The object names
        // are plain ASCII, so nothing is lost in the conversion.
        QCOMPARE(label_text(page, object.toLatin1().constData()), expected);
        // No radius row and no interaction-step row exist.
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("lbl_R")) == nullptr);
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("lbl_interact")) == nullptr);
    }

    // Every range text names the ends the slider really reaches, as its value label shows
    // them there, and no value label is cut.
    void range_texts_match_the_sliders_data() {
        QTest::addColumn<int>("lang");
        QTest::newRow("ru") << int(Lang::RU);
        QTest::newRow("en") << int(Lang::EN);
        QTest::newRow("cn") << int(Lang::CN);
    }
    void range_texts_match_the_sliders() {
        QFETCH(int, lang);
        sim.set_language(Lang(lang));
        // The first item of a row is the suffix of the object name of the range label: "eps" leads
        // to "unit_eps". A new slider with a range text needs a row here to be covered.
        const std::vector<std::tuple<const char*, QSlider*, QLabel*>> rows{
            {"N", page->spin_N, page->spin_N_label},
            {"T", page->edit_T, page->edit_T_label},
            {"m", page->edit_m, page->edit_m_label},
            {"eps", page->edit_eps, page->edit_eps_label},
            {"sigma", page->edit_sigma, page->edit_sigma_label},
            {"De", page->edit_De, page->edit_De_label},
            {"a", page->edit_a, page->edit_a_label},
            {"r0", page->edit_r0, page->edit_r0_label},
        };
        for (const auto& [key, slider, value] : rows) {
            const QString unit = label_text(page, qPrintable(QStringLiteral("unit_") + key));
            // A range text must be two plain numbers joined by one ASCII hyphen: "0.001-10" splits
            // into "0.001" and "10". A negative end or a number with a negative exponent would add
            // a hyphen, give more than two parts and fail the size check.
            const QStringList ends = unit.split(QLatin1Char('-'));
            QVERIFY2(ends.size() == 2, qPrintable(unit));
            for (int end = 0; end < 2; ++end) {
                // Moving the N slider rebuilds the system, so this loop also takes the page
                // through its smallest and largest particle counts.
                slider->setValue(end == 0 ? slider->minimum() : slider->maximum());
                // A label whose text needs another size asks for a new layout through a posted
                // event. Without delivering it here, width() below could still be the width given
                // for the previous text.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                const QString shown = value->text();
                const QString where = QStringLiteral("%1: range text %2, label %3 at the %4")
                                          .arg(QLatin1String(key), unit, shown,
                                               end == 0 ? QStringLiteral("lowest position")
                                                        : QStringLiteral("highest position"));
                bool ok = false;
                QVERIFY2(shown.toDouble(&ok) == ends[end].toDouble() && ok, qPrintable(where));
                QVERIFY2(value->width() >= value->fontMetrics().horizontalAdvance(shown),
                         qPrintable(where));
            }
        }
    }

    // Sliders hold whole positions that the handlers scale. T, sigma, De and r0 count in tenths, a
    // in hundredths and m in thousandths, so position 500 means 50.0 for T but 5.0 for a, and m
    // needs position 10000 to reach 10.0. N is used as it is.
    void slider_sets_system_field_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("N 37") << "N" << 37 << 37.0 << "37";
        QTest::newRow("N 1") << "N" << 1 << 1.0 << "1";
        QTest::newRow("T lowest") << "T" << 1 << 0.1 << "0.1";
        QTest::newRow("T highest") << "T" << 500 << 50.0 << "50.0";
        QTest::newRow("m lowest") << "m" << 1 << 0.001 << "0.001";
        QTest::newRow("m highest") << "m" << 10000 << 10.0 << "10.000";
        QTest::newRow("eps 0") << "eps" << 0 << 0.0 << "0.0";
        QTest::newRow("sigma 300") << "sigma" << 300 << 30.0 << "30.0";
        QTest::newRow("De 1000") << "De" << 1000 << 100.0 << "100.0";
        QTest::newRow("a 500") << "a" << 500 << 5.0 << "5.00";
        QTest::newRow("a 1") << "a" << 1 << 0.01 << "0.01";
        QTest::newRow("r0 200") << "r0" << 200 << 20.0 << "20.0";
    }
    void slider_sets_system_field() {
        QFETCH(QString, slider);
        QFETCH(int, position);
        QFETCH(double, value);
        QFETCH(QString, label);
        const std::map<QString, std::pair<QSlider*, QLabel*>> sliders{
            {"N", {page->spin_N, page->spin_N_label}},
            {"T", {page->edit_T, page->edit_T_label}},
            {"m", {page->edit_m, page->edit_m_label}},
            {"eps", {page->edit_eps, page->edit_eps_label}},
            {"sigma", {page->edit_sigma, page->edit_sigma_label}},
            {"De", {page->edit_De, page->edit_De_label}},
            {"a", {page->edit_a, page->edit_a_label}},
            {"r0", {page->edit_r0, page->edit_r0_label}},
        };
        // at() throws for a name that is not in the map, so a misspelt row stops the test instead
        // of quietly checking nothing.
        auto [s, l] = sliders.at(slider);
        s->setValue(position);
        QCOMPARE(l->text(), label);
        // This map copies the values, so it has to be built after setValue(). For N the system
        // object itself is replaced by the move, and fields read earlier would belong to the old
        // one.
        const std::map<QString, double> field{
            {"N", double(page->system->N)},
            {"T", page->system->temp},
            {"m", page->system->mass},
            {"eps", page->system->params.epsilon},
            {"sigma", page->system->params.sigma},
            {"De", page->system->params.De},
            {"a", page->system->params.a},
            {"r0", page->system->params.r0},
        };
        QCOMPARE(field.at(slider), value);
        // N is the configured count and n() the count the system reports. Both must follow the
        // slider.
        if (slider == "N") QCOMPARE(page->system->n(), position);
    }

    // The slider steps away and back because setting it to its present position emits no signal
    // and leaves the first text in place. For m, 1000 to 1001 and back to 1000 turns "1.0" into
    // "1.000" for the same mass.
    void m_and_a_labels_get_their_decimals_once_moved() {
        page->edit_m->setValue(1001);
        page->edit_m->setValue(1000);
        QCOMPARE(page->edit_m_label->text(), QStringLiteral("1.000"));
        page->edit_a->setValue(51);
        page->edit_a->setValue(50);
        QCOMPARE(page->edit_a_label->text(), QStringLiteral("0.50"));
    }

    // Thermal speed goes as sqrt(T / m), so the expected factor is sqrt(T_new / T_old) or
    // sqrt(m_old / m_new). T from 5 to 10 gives sqrt(2), m from 1 to 4 gives sqrt(1 / 4) = 0.5,
    // and T from 5 to 0.1 gives about 0.141. The factors assume the default T and m.
    void temperature_and_mass_rescale_velocities_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("factor");
        QTest::newRow("T 5 -> 10 with m = 1") << "T" << 100 << std::sqrt(2.0);
        QTest::newRow("m 1 -> 4 with T = 5") << "m" << 4000 << 0.5;
        QTest::newRow("T 5 -> 0.1") << "T" << 1 << std::sqrt(0.1 / 5.0);
    }
    void temperature_and_mass_rescale_velocities() {
        QFETCH(QString, slider);
        QFETCH(int, position);
        QFETCH(double, factor);
        System* before = page->system.get();
        // Positions and velocities are copied before the slider moves. References would follow the
        // live arrays, and the comparisons below would then compare the new state with itself.
        const ParticleArray pos = *page->system->pos;
        const ParticleArray vel = *page->system->vel;
        const std::size_t stored = page->accumulated_x().size();
        (slider == "T" ? page->edit_T : page->edit_m)->setValue(position);
        QCOMPARE(page->system.get(), before);  // no rebuild
        QVERIFY(*page->system->pos == pos);
        const ParticleArray expected = vel * factor;
        // Velocities get a small tolerance because the handler may round differently from vel *
        // factor. Positions are compared exactly, as the change must not touch them.
        QVERIFY((*page->system->vel - expected).cwiseAbs().maxCoeff() < 1e-12);
        QCOMPARE(page->accumulated_x().size(), stored);
    }

    // Which user action clears the accumulated histogram data, which rebuilds the system, and
    // how many samples the stores then hold.
    void what_reaches_the_stores_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("rebuilt");
        // Samples of all particles' x in the stores afterwards, in units of N, or -1 for
        // "the earlier samples kept, nothing added".
        QTest::addColumn<int>("samples_after");
        QTest::newRow("contacts") << "untick contacts" << false << 1;
        QTest::newRow("interaction step") << "interaction step" << false << 1;
        QTest::newRow("potential kind") << "potential kind" << false << 1;
        // The potential is still "none" in this row and in those of the other parameters, so they
        // have no interaction to act on, yet moving them clears the stores all the same.
        QTest::newRow("eps, potential none") << "eps" << false << 1;
        QTest::newRow("sigma") << "sigma" << false << 1;
        QTest::newRow("De") << "De" << false << 1;
        QTest::newRow("a") << "a" << false << 1;
        QTest::newRow("r0") << "r0" << false << 1;
        // Cleared, then one sample of the new system (checked below).
        QTest::newRow("vessel") << "vessel" << true << 1;
        QTest::newRow("reset") << "reset" << true << 1;
        // The one action here that rebuilds the system but keeps the data: the old samples stay,
        // and the new system adds its first at the next refresh, not at the rebuild.
        QTest::newRow("N") << "N" << true << -1;
        QTest::newRow("T") << "T" << false << -1;
        QTest::newRow("m") << "m" << false << -1;
        QTest::newRow("pause") << "pause" << false << -1;
    }
    void what_reaches_the_stores() {
        QFETCH(QString, action);
        QFETCH(bool, rebuilt);
        QFETCH(int, samples_after);
        // Four refreshes make the two outcomes easy to tell apart: a kept store holds 10 + 4 * 10
        // = 50 values of x, a cleared and resampled one holds 10.
        sim.timed_refreshes(4);
        const std::size_t before = page->accumulated_x().size();
        QCOMPARE(before, std::size_t{50});  // the sample of building, then four
        const int n_before = page->system->n();
        System* system_before = page->system.get();
        actions().at(action)(page);
        QCOMPARE(page->system.get() != system_before, rebuilt);
        if (samples_after < 0) {
            QCOMPARE(page->accumulated_x().size(), before);
        } else {
            // The count from before the action is the right one here, because the rows that clear
            // the stores leave N alone; the N row takes the other branch.
            QCOMPARE(page->accumulated_x().size(), std::size_t(samples_after * n_before));
            // Clearing covers the data of the selected particles too, and the new sample puts
            // nothing back there.
            QVERIFY(page->selected_particles_data().x.empty());
        }
        if (rebuilt) {
            QCOMPARE(page->_last_hist_update, 0.0);  // the next tick refreshes at once
            QVERIFY(page->running);
        }
        if (rebuilt && samples_after > 0) {
            // The sample is the new system's: its particles' x, in order.
            const ParticleArray& pos = *page->system->pos;
            QCOMPARE(page->accumulated_x().size(), std::size_t(pos.rows()));
            for (Eigen::Index i = 0; i < pos.rows(); ++i)
                QCOMPARE(page->accumulated_x().values()[std::size_t(i)], pos(i, 0));
        }
    }

    // One store may hold samples from systems of different sizes. Building and two refreshes give
    // 3 * 10 = 30 values, the change to 11 particles adds none by itself, and the tick after it
    // adds 11, which makes 41. Code that reads the stores must not assume that their size is a
    // multiple of the current N.
    void particle_count_rebuild_keeps_accumulating() {
        sim.timed_refreshes(2);
        page->spin_N->setValue(11);
        QCOMPARE(page->system->n(), 11);
        QCOMPARE(page->particle_circles().size(), std::size_t{11});
        page->_on_timer();  // the first tick after a rebuild refreshes
        // The sample of building and two refreshes, then the new system's.
        QCOMPARE(page->accumulated_x().size(), std::size_t{30 + 11});
    }

    // An ordinary QCheckBox toggles on release, while this one flips on the press, and the release
    // that follows must not flip it back. The system's contact flag has to change at the same
    // moment as the box, without a rebuild.
    void contacts_box_flips_on_press_not_release() {
        WinCheckBox* box = page->check_collisions;
        System* before = page->system.get();
        QTest::mousePress(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QVERIFY(!page->system->enable_collisions);
        QTest::mouseRelease(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        // A press on the text, far from the indicator, flips it as well.
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier,
                          QPoint(box->width() - 5, box->height() / 2));
        QVERIFY(box->isChecked());
        QVERIFY(page->system->enable_collisions);
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier,
                            QPoint(box->width() - 5, box->height() / 2));
        QVERIFY(box->isChecked());
        QCOMPARE(page->system.get(), before);
    }

    // The rectangle has no row because it is the starting choice: selecting it again would emit no
    // change. The drawing and clearing buttons belong to the polygon alone and stay disabled for
    // the circle.
    void vessel_change_rebuilds_in_the_new_shape_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("poly_buttons");
        QTest::newRow("circle") << 1 << "Круг" << false;
        QTest::newRow("polygon") << 2 << "Многоугольник" << true;
    }
    void vessel_change_rebuilds_in_the_new_shape() {
        QFETCH(int, index);
        QFETCH(QString, kind);
        QFETCH(bool, poly_buttons);
        page->vessel_box->setCurrentIndex(index);
        QCOMPARE(QString::fromStdString(page->system->vessel.kind), kind);
        QCOMPARE(page->btn_draw->isEnabled(), poly_buttons);
        QCOMPARE(page->btn_clear->isEnabled(), poly_buttons);
        QVERIFY(page->vessel_artist() != nullptr);
        // Every default vessel is seen through the same -110 … 110 view.
        QCOMPARE(page->ax_anim()->axis(QCPAxis::atBottom)->range().lower, -110.0);
        QCOMPARE(page->ax_anim()->axis(QCPAxis::atLeft)->range().upper, 110.0);
        // New particles must lie inside the new shape. Positions drawn for the rectangle could
        // fall in its corners, outside the circle.
        for (Eigen::Index i = 0; i < page->system->pos->rows(); ++i) {
            QVERIFY(page->system->vessel.contains((*page->system->pos)(i, 0),
                                                  (*page->system->pos)(i, 1)));
        }
    }

    // The button names what a click will do, not the present state: "Пауза" while running and
    // "Старт" while paused. Its text thus depends on both the running flag and the language, and
    // the test changes the two in turn.
    void run_button_follows_the_running_flag() {
        QCOMPARE(page->btn_run->text(), QStringLiteral("Пауза"));
        QTest::mouseClick(page->btn_run, Qt::LeftButton);
        QVERIFY(!page->running);
        QCOMPARE(page->btn_run->text(), QStringLiteral("Старт"));

        // A paused tick changes nothing, even when a refresh would be due.
        const ParticleArray pos = *page->system->pos;
        const std::size_t stored = page->accumulated_x().size();
        const auto step = page->system->step;
        sim.timed_refreshes(3);
        QCOMPARE(page->system->step, step);
        QVERIFY(*page->system->pos == pos);
        QCOMPARE(page->accumulated_x().size(), stored);

        // Switching the language while paused must keep the start text. A retranslation that
        // ignored the running flag would show "Pause" here.
        sim.set_language(Lang::EN);
        QCOMPARE(page->btn_run->text(), QStringLiteral("Start"));
        // A reset leaves the simulation running.
        QTest::mouseClick(page->btn_reset_data, Qt::LeftButton);
        QVERIFY(page->running);
        QCOMPARE(page->btn_run->text(), QStringLiteral("Pause"));
        sim.set_language(Lang::CN);
        QCOMPARE(page->btn_run->text(), text_of(Lang::CN, "sim.btn.pause"));
        QTest::mouseClick(page->btn_run, Qt::LeftButton);
        QCOMPARE(page->btn_run->text(), text_of(Lang::CN, "sim.btn.start"));
        QTest::mouseClick(page->btn_run, Qt::LeftButton);
        QVERIFY(page->running);
        QCOMPARE(page->btn_run->text(), text_of(Lang::CN, "sim.btn.pause"));
    }

    void settings_button_hides_and_shows_the_panel() {
        // isVisible() is true only when the ancestors are shown as well, so this check needs a
        // page that is on display. isHidden() below reads the panel's own state.
        QVERIFY(page->scroll_settings->isVisible());
        QTest::mouseClick(page->btn_toggle_settings_small, Qt::LeftButton);
        QVERIFY(page->scroll_settings->isHidden());
        // Retranslating the page must not bring a hidden panel back.
        sim.set_language(Lang::EN);
        QVERIFY(page->scroll_settings->isHidden());
        QTest::mouseClick(page->btn_toggle_settings_small, Qt::LeftButton);
        QVERIFY(page->scroll_settings->isVisible());
    }

    // Retranslation has to replace the texts of both lists without the handlers taking it for a
    // user's choice, which would clear the stores or rebuild the system. Starting from entries
    // other than the first also reveals a list that falls back to index 0 when it is refilled.
    void language_change_keeps_lists_system_and_data() {
        page->pot_box->setCurrentIndex(4);     // Morse
        page->vessel_box->setCurrentIndex(1);  // circle
        sim.timed_refreshes(3);
        System* system = page->system.get();
        const ParticleArray pos = *system->pos;
        const std::size_t stored_x = page->accumulated_x().size();
        const std::size_t stored_d = page->accumulated_distances().size();

        sim.set_language(Lang::EN);
        QCOMPARE(page->pot_box->currentIndex(), 4);
        QCOMPARE(page->pot_box->currentText(), QStringLiteral("Morse"));
        QCOMPARE(page->vessel_box->currentIndex(), 1);
        QCOMPARE(page->vessel_box->currentText(), QStringLiteral("Circle"));
        QCOMPARE(page->system.get(), system);
        QVERIFY(*page->system->pos == pos);
        QCOMPARE(page->accumulated_x().size(), stored_x);
        QCOMPARE(page->accumulated_distances().size(), stored_d);
        // The live system names the same interaction in the new language ...
        QCOMPARE(QString::fromStdString(page->system->params.kind), QStringLiteral("Morse"));
        // ... so a later unrelated change does not take it for a changed interaction.
        page->edit_T->setValue(70);
        QCOMPARE(page->accumulated_x().size(), stored_x);

        sim.set_language(Lang::CN);
        QCOMPARE(page->pot_box->currentText(), QStringLiteral("莫尔斯"));
        QCOMPARE(page->vessel_box->currentText(), text_of(Lang::CN, "vessel.circle"));
        QCOMPARE(page->system.get(), system);
        // The Chinese circle name still means the circle: changing N rebuilds a circle.
        page->spin_N->setValue(12);
        // The two kinds behave differently: params.kind follows the interface language, while
        // vessel.kind keeps the Russian name whatever language the list shows. Code that compares
        // either of them must use the matching form.
        QCOMPARE(QString::fromStdString(page->system->vessel.kind), QStringLiteral("Круг"));
        QCOMPARE(page->accumulated_x().size(), stored_x);
    }

    void display_mode_cycle_data() {
        QTest::addColumn<int>("lang");
        QTest::newRow("ru") << int(Lang::RU);
        QTest::newRow("en") << int(Lang::EN);
        QTest::newRow("cn") << int(Lang::CN);
    }
    void display_mode_cycle() {
        QFETCH(int, lang);
        sim.set_language(Lang(lang));
        const Lang l = Lang(lang);
        // The order of both arrays is the numbering of distance_display_mode: 0 distance, 1
        // projections, 2 signed.
        const QString texts[3] = {text_of(l, "sim.display_mode.distance"),
                                  text_of(l, "sim.display_mode.projections"),
                                  text_of(l, "sim.display_mode.signed")};
        // The tooltips speak the interface language too.
        const QString tips[3] = {text_of(l, "sim.display_mode.distance.tooltip"),
                                 text_of(l, "sim.display_mode.projections.tooltip"),
                                 text_of(l, "sim.display_mode.signed.tooltip")};
        QPushButton* button = page->btn_switch_display_mode;
        // Four checks with three clicks between them. The last pass has 3 % 3 = 0 and proves that
        // the third click returns to the first mode; no click follows it.
        for (int press = 0; press <= 3; ++press) {
            const int mode = press % 3;
            QCOMPARE(page->distance_display_mode, mode);
            QCOMPARE(button->text(), texts[mode]);
            QCOMPARE(button->toolTip(), tips[mode]);
            if (press < 3) QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    void reset_button_texts_data() {
        QTest::addColumn<int>("lang");
        QTest::newRow("ru") << int(Lang::RU);
        QTest::newRow("en") << int(Lang::EN);
        QTest::newRow("cn") << int(Lang::CN);
    }
    // The expected texts come from the same translation lookup that the interface keys use, so
    // this catches a wrong key or a text that was not refreshed, but not a mistake in the
    // translation itself.
    void reset_button_texts() {
        QFETCH(int, lang);
        sim.set_language(Lang(lang));
        QCOMPARE(page->btn_reset_data->text(), text_of(Lang(lang), "sim.btn.reset_data"));
        QCOMPARE(page->btn_reset_data->toolTip(),
                 text_of(Lang(lang), "sim.btn.reset_data.tooltip"));
        QCOMPARE(page->hist_title->text(), text_of(Lang(lang), "sim.histograms.title"));
        QCOMPARE(page->btn_back->text(), text_of(Lang(lang), "sim.btn.back"));
        QCOMPARE(page->canvas_anim->title()->text(), text_of(Lang(lang), "sim.anim.title"));
    }

    void bins_box_stops_at_its_limits_data() {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        QTest::newRow("below") << 1 << 5;
        QTest::newRow("lowest") << 5 << 5;
        QTest::newRow("highest") << 100 << 100;
        QTest::newRow("above") << 1000 << 100;
    }
    void bins_box_stops_at_its_limits() {
        QFETCH(int, requested);
        QFETCH(int, expected);
        page->spin_bins->setValue(requested);
        QCOMPARE(page->spin_bins->value(), expected);
        // The page must take over the limited value, not the requested one: asking for 1000 leaves
        // both the box and bins_count at 100.
        QCOMPARE(page->bins_count, expected);
        // One more step past the limit changes nothing.
        QTest::keyClick(page->spin_bins, expected == 5 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(page->bins_count, expected);
    }

    void back_button_calls_back() {
        int calls = 0;
        // The callback is replaced after the page was built, so the button must look up back_cb
        // when it is clicked; a copy taken during construction would leave calls at 0. The lambda
        // refers to a local variable and must not be called after this function returns. Exactly
        // one call also rules out a doubled connection.
        page->back_cb = [&calls] { ++calls; };
        QTest::mouseClick(page->btn_back, Qt::LeftButton);
        QCOMPARE(calls, 1);
    }
};

// Provides main() with the application object that widgets need before they can be created. The
// class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TestSimulationSettings)
#include "tst_simulation_settings.moc"
