// The simulation page's widget-free rules: canonical vessel keys, picking a particle from a
// click, and keeping a selection valid.
#include <QTest>
#include <cmath>

#include "gui/widgets/sim_rules.h"

using namespace statphys;

// Lets a vector of ints serve as a column type in addColumn and QFETCH below. The macro
// specialises a Qt template, so it has to stay at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Builds one row per pair, x in column 0 and y in column 1. Rows keep the order of the list, so a
// pair's place in the braces is the index that a pick is expected to return.
ParticleArray points(std::initializer_list<std::pair<double, double>> ps) {
    ParticleArray a(static_cast<Eigen::Index>(ps.size()), 2);
    Eigen::Index i = 0;
    for (auto [x, y] : ps) {
        a(i, 0) = x;
        a(i, 1) = y;
        ++i;
    }
    return a;
}

}  // namespace

// Qt Test runs a slot once for each row that its `_data` partner adds, and a slot without a
// partner just once. QFETCH finds a column by the variable's name, so a renamed column needs the
// same change in both slots, and the type must match the one given to addColumn.
class TestSimulationRules : public QObject {
    Q_OBJECT
  private slots:
    void vessel_keys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("key");
        // Texts whose key is the same in every language. The language number goes into the row
        // name so that names stay distinct across the three passes.
        for (int l : {int(Lang::RU), int(Lang::EN), int(Lang::CN)}) {
            const QByteArray n = QByteArray::number(l);
            QTest::newRow("Прямоугольник " + n) << "Прямоугольник" << l << "rect";
            QTest::newRow("Круг " + n) << "Круг" << l << "circle";
            QTest::newRow("Многоугольник " + n) << "Многоугольник" << l << "poly";
            QTest::newRow("Rectangle " + n) << "Rectangle" << l << "rect";
            QTest::newRow("Polygon " + n) << "Polygon" << l << "poly";
            QTest::newRow("poly kind " + n) << "poly" << l << "poly";
            // Belongs in the loop, unlike 矩形 and 圆形 below: containing 多 is enough for poly
            // whatever the language.
            QTest::newRow("多边形 " + n) << "多边形" << l << "poly";
            QTest::newRow("empty " + n) << "" << l << "";
        }
        // The words 矩形 and 圆形 are recognised only when the language is Chinese; under another
        // language the text comes back unchanged.
        QTest::newRow("矩形 in Chinese") << "矩形" << int(Lang::CN) << "rect";
        QTest::newRow("矩形 in Russian") << "矩形" << int(Lang::RU) << "矩形";
        QTest::newRow("矩形 in English") << "矩形" << int(Lang::EN) << "矩形";
        QTest::newRow("圆形 in Chinese") << "圆形" << int(Lang::CN) << "circle";
        QTest::newRow("圆形 in English") << "圆形" << int(Lang::EN) << "圆形";
        // Cyrillic capitals fold to small letters.
        QTest::newRow("upper-case Cyrillic") << "КРУГ" << int(Lang::EN) << "circle";
        QTest::newRow("upper-case Latin") << "CIRCLE" << int(Lang::RU) << "circle";
        // From here the rows match on a part of the text: "Прямой" is no vessel name, but holds
        // "прям" once folded to small letters.
        QTest::newRow("contains rect") << "my rectangle" << int(Lang::RU) << "rect";
        QTest::newRow("contains прям") << "Прямой" << int(Lang::EN) << "rect";
        QTest::newRow("contains круг") << "Круглый" << int(Lang::EN) << "circle";
        QTest::newRow("contains много") << "Многогранник" << int(Lang::EN) << "poly";
        QTest::newRow("contains 多") << "多" << int(Lang::RU) << "poly";
        // With no match the text itself is the key, its capital letter kept.
        QTest::newRow("unknown") << "Ellipse" << int(Lang::EN) << "Ellipse";
    }
    void vessel_keys() {
        QFETCH(QString, text);
        QFETCH(int, lang);
        QFETCH(QString, key);
        QCOMPARE(vessel_display_to_key(text, Lang(lang)), key);
    }

    void pick_particle_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("picked");
        // Particles at (0, 0), (20, 0) and (10, 40); reach is 3 × 3.0 = 9.0.
        QTest::newRow("on a centre") << 20.0 << 0.0 << 1;
        QTest::newRow("8.9 away") << 0.0 << 8.9 << 0;
        // The reach is exclusive: a distance of exactly 9.0 is already a miss.
        QTest::newRow("9.0 away") << 0.0 << 9.0 << -1;
        QTest::newRow("9.0 away, below") << 10.0 << 31.0 << -1;
        // The click is 10 from both particles 0 and 1, just over the reach of 9.0.
        QTest::newRow("between two, out of reach") << 10.0 << 0.0 << -1;
        QTest::newRow("nearest of two in reach") << 12.0 << 0.0 << 1;
        QTest::newRow("far away") << -100.0 << 100.0 << -1;
    }
    void pick_particle() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, picked);
        const ParticleArray pos = points({{0.0, 0.0}, {20.0, 0.0}, {10.0, 40.0}});
        // The qualifier is needed: inside the class the plain name finds this slot, which hides
        // the free function. The same holds for toggle_in_selection and vessel_in_force.
        QCOMPARE(statphys::pick_particle(pos, x, y, 3.0), picked);
    }

    void pick_particle_ties() {
        // Two particles 8 units from the click on either side: the lower index wins, whichever
        // side it is on.
        QCOMPARE(statphys::pick_particle(points({{-8.0, 0.0}, {8.0, 0.0}}), 0.0, 0.0, 3.0), 0);
        QCOMPARE(statphys::pick_particle(points({{8.0, 0.0}, {-8.0, 0.0}}), 0.0, 0.0, 3.0), 0);
        // The particle at index 0 is 50 away, so the answer 1 shows that the lowest index among
        // the nearest wins, not simply the first row.
        QCOMPARE(
            statphys::pick_particle(points({{50.0, 0.0}, {8.0, 0.0}, {-8.0, 0.0}}), 0.0, 0.0, 3.0),
            1);
        // Coincident particles: the lower index.
        QCOMPARE(statphys::pick_particle(points({{1.0, 1.0}, {1.0, 1.0}}), 0.0, 0.0, 3.0), 0);
        // With no rows at all the result is -1, as for a miss.
        QCOMPARE(statphys::pick_particle(ParticleArray(0, 2), 0.0, 0.0, 3.0), -1);
    }

    void toggle_in_selection_data() {
        QTest::addColumn<std::vector<int>>("before");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<std::vector<int>>("after");
        QTest::newRow("first") << std::vector<int>{} << 4 << std::vector<int>{4};
        // A new pick goes to the end, so the vector keeps the order of clicking.
        QTest::newRow("second") << std::vector<int>{4} << 2 << std::vector<int>{4, 2};
        QTest::newRow("third is ignored") << std::vector<int>{4, 2} << 7 << std::vector<int>{4, 2};
        QTest::newRow("deselect first") << std::vector<int>{4, 2} << 4 << std::vector<int>{2};
        QTest::newRow("deselect only") << std::vector<int>{4} << 4 << std::vector<int>{};
    }
    void toggle_in_selection() {
        QFETCH(std::vector<int>, before);
        QFETCH(int, clicked);
        QFETCH(std::vector<int>, after);
        // The call edits `before` in place, so the copy is what the returned flag can be checked
        // against.
        const std::vector<int> was = before;
        const bool changed = statphys::toggle_in_selection(before, clicked);
        QCOMPARE(before, after);
        // The flag must be true exactly when the vector changed: clicking 7 with {4, 2} selected
        // leaves it alone and returns false.
        QCOMPARE(changed, after != was);
    }

    // Which vessels hold the gas: what decides whether a refresh may sample.
    void vessel_in_force_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("vertices");  // -1: no polygon at all
        QTest::addColumn<bool>("in_force");
        QTest::newRow("rectangle") << "Прямоугольник" << -1 << true;
        QTest::newRow("circle by its short name") << "circle" << -1 << true;
        QTest::newRow("drawn polygon") << "poly" << 3 << true;
        QTest::newRow("polygon after Clear") << "Многоугольник" << -1 << false;
        QTest::newRow("polygon of two vertices") << "poly" << 2 << false;
        // vessel_display_to_key turns "Rectangle" into "rect", but a vessel of that kind does not
        // count as in force, so the kind is not judged by that mapping.
        QTest::newRow("kind that names no vessel") << "Rectangle" << -1 << false;
    }
    void vessel_in_force() {
        QFETCH(QString, kind);
        QFETCH(int, vertices);
        QFETCH(bool, in_force);
        Vessel v;
        v.kind = kind.toStdString();
        // A count of -1 leaves `poly` as the default vessel has it.
        if (vertices >= 0) {
            ParticleArray poly(vertices, 2);
            for (int i = 0; i < vertices; ++i) {
                // Vertices lie on a circle of radius 50 at 0, 2 and 4 radians, so three of them
                // form a proper triangle around the origin.
                poly(i, 0) = 50.0 * std::cos(2.0 * i);
                poly(i, 1) = 50.0 * std::sin(2.0 * i);
            }
            v.poly = poly;
        }
        QCOMPARE(statphys::vessel_in_force(v), in_force);
    }

    void sanitize_data() {
        QTest::addColumn<std::vector<int>>("selected");
        QTest::addColumn<bool>("mode");
        QTest::addColumn<bool>("has_positions");
        QTest::addColumn<int>("n");
        QTest::addColumn<std::vector<int>>("kept");
        QTest::addColumn<bool>("mode_after");
        QTest::addColumn<bool>("ended");
        QTest::newRow("valid pair") << std::vector<int>{3, 1} << true << true << 10
                                    << std::vector<int>{3, 1} << true << false;
        // With n = 10 the valid indices are 0 to 9, so 12 and -1 go. The range check must come
        // before the cut to two: cutting first would leave {-1, 1} and then only {1}.
        QTest::newRow("out of range dropped, order kept")
            << std::vector<int>{12, 3, -1, 1} << true << true << 10 << std::vector<int>{3, 1}
            << true << false;
        // The oldest pick is the one dropped.
        QTest::newRow("last two kept in selection mode")
            << std::vector<int>{0, 1, 2} << true << true << 10 << std::vector<int>{1, 2} << true
            << false;
        QTest::newRow("more than two allowed outside selection mode")
            << std::vector<int>{0, 1, 2} << false << true << 10 << std::vector<int>{0, 1, 2}
            << false << false;
        // Index 0 is in range, yet it is emptied too, since one particle cannot make a pair.
        QTest::newRow("one particle ends selection mode")
            << std::vector<int>{0} << true << true << 1 << std::vector<int>{} << false << true;
        // `ended` reports the switch from on to off, so it stays false when the mode was off
        // already.
        QTest::newRow("one particle, mode off")
            << std::vector<int>{} << false << true << 1 << std::vector<int>{} << false << false;
        // Missing positions empty the selection without ending the mode, even though n is 0 here.
        QTest::newRow("no positions: emptied, mode kept")
            << std::vector<int>{0, 1} << true << false << 0 << std::vector<int>{} << true << false;
    }
    void sanitize() {
        QFETCH(std::vector<int>, selected);
        QFETCH(bool, mode);
        QFETCH(bool, has_positions);
        QFETCH(int, n);
        QFETCH(std::vector<int>, kept);
        QFETCH(bool, mode_after);
        QFETCH(bool, ended);
        const SanitizedSelection s = sanitize_selection(selected, mode, has_positions, n);
        QCOMPARE(s.selected, kept);
        QCOMPARE(s.selection_mode, mode_after);
        QCOMPARE(s.mode_ended, ended);
    }
};

// Generates main(), which runs the slots. The .moc include after it supplies the meta-object code
// for a Q_OBJECT class defined in a .cpp file; without it the program does not link.
QTEST_MAIN(TestSimulationRules)
#include "tst_simulation_rules.moc"
