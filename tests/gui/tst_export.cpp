// Export: the CSV of the histograms holds each bar as drawn, with counts that a count of the
// stored values in the bar's edges gives; T(t) as the experiment holds it; the page as a PNG.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "config/constants.h"

#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

namespace {

struct Row {
    QString histogram;
    int bin;
    double left, right, count, density;
    std::optional<double> law_mass;  // empty while the lines are off
};

// Read as a script would: split at commas, numbers in the C form only.
std::vector<Row> parse_csv(const QString& text, QString* header) {
    std::vector<Row> rows;
    QStringList lines = text.split(u'\n');
    *header = lines.takeFirst();
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        const QStringList f = line.split(u',');
        if (f.size() != 7) return {};
        bool ok[6] = {true, true, true, true, true, true};
        rows.push_back({f[0], f[1].toInt(&ok[0]), f[2].toDouble(&ok[1]), f[3].toDouble(&ok[2]),
                        f[4].toDouble(&ok[3]), f[5].toDouble(&ok[4]), std::nullopt});
        if (!f[6].isEmpty()) rows.back().law_mass = f[6].toDouble(&ok[5]);
        for (bool b : ok)
            if (!b) return {};
    }
    return rows;
}

// A table of numbers with its header, as a script reads one; empty if any field is not a
// number in the C form or a row is short.
std::vector<std::vector<double>> parse_table(const QString& text, QString* header) {
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    *header = lines.takeFirst();
    const qsizetype columns = header->split(u',').size();
    std::vector<std::vector<double>> rows;
    for (const QString& line : lines) {
        const QStringList f = line.split(u',');
        if (f.size() != columns) return {};
        rows.emplace_back();
        for (const QString& field : f) {
            bool ok = false;
            rows.back().push_back(field.toDouble(&ok));
            if (!ok) return {};
        }
    }
    return rows;
}

bool close(double a, double b) { return std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(b)); }

QString read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class TestExport : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

  private slots:
    // A locale that writes decimal commas: the file must not follow it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian)); }
    void init() {
        page = sim.make();
        page->spin_N->setValue(30);
        page->spin_bins->setValue(12);
        sim.timed_refreshes(4);
    }
    void cleanup() { sim.destroy(); }

    void histograms_as_drawn_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("distance") << 0 << QStringList{"x", "y", "distance"};
        QTest::newRow("projections") << 1 << QStringList{"x", "y", "dx", "dy"};
        QTest::newRow("signed distance") << 2 << QStringList{"x", "y", "signed_distance"};
    }

    void histograms_as_drawn() {
        QFETCH(int, mode);
        QFETCH(QStringList, names);
        while (page->distance_display_mode != mode) page->_switch_display_mode();
        QString header;
        const std::vector<Row> rows = parse_csv(page->histograms_csv(), &header);
        QCOMPARE(header,
                 QStringLiteral("histogram,bin,left_edge,right_edge,count,density,law_mass"));
        QVERIFY(!rows.empty());
        for (const Row& r : rows) QVERIFY(!r.law_mass.has_value());

        const std::map<QString, const BoundedSeries*> stores{
            {"x", &page->accumulated_x()},
            {"y", &page->accumulated_y()},
            {"distance", &page->accumulated_distances()},
            {"dx", &page->accumulated_dx()},
            {"dy", &page->accumulated_dy()},
            {"signed_distance", &page->accumulated_signed()},
        };
        QStringList seen;
        for (const QString& name : names) {
            std::vector<Row> h;
            for (const Row& r : rows)
                if (r.histogram == name) h.push_back(r);
            QCOMPARE(int(h.size()), page->bins_count);
            seen << name;
            const auto values = stores.at(name)->values();
            double total = 0.0;
            for (std::size_t i = 0; i < h.size(); ++i) {
                QCOMPARE(h[i].bin, int(i));
                if (i > 0) QVERIFY(std::abs(h[i].left - h[i - 1].right) < 1e-9);
                // Counted afresh from the store: the last bin holds its right edge.
                const bool last = i + 1 == h.size();
                double count = 0;
                for (double v : values)
                    count += (v >= h[i].left - 1e-9 &&
                              (last ? v <= h[i].right + 1e-9 : v < h[i].right - 1e-9));
                QCOMPARE(h[i].count, count);
                const double width = h[i].right - h[i].left;
                QVERIFY(std::abs(h[i].density * width * double(values.size()) - count) < 1e-6);
                total += h[i].count;
            }
            QCOMPARE(total, double(values.size()));
        }
        // Nothing but the series on screen.
        for (const Row& r : rows) QVERIFY2(seen.contains(r.histogram), qPrintable(r.histogram));
    }

    // With the lines on, each x bin holds the law's mass, which in the rectangle is the part of
    // the centres' reachable width [-100 + R, 100 - R] that the bin covers.
    void law_masses_with_the_lines_on() {
        QTest::mouseClick(page->btn_reference, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return page->reference_laws != nullptr; }, 20000));
        page->_draw_histograms();
        QString header;
        const std::vector<Row> rows = parse_csv(page->histograms_csv(), &header);
        QVERIFY(!rows.empty());
        const double lo = VESSEL_RECT_BOUNDS[0] + DEFAULT_RADIUS;
        const double hi = VESSEL_RECT_BOUNDS[2] - DEFAULT_RADIUS;
        int checked = 0;
        for (const Row& r : rows) {
            QVERIFY2(r.law_mass.has_value(), qPrintable(r.histogram));
            if (r.histogram != QLatin1String("x")) continue;
            const double overlap = std::max(0.0, std::min(r.right, hi) - std::max(r.left, lo));
            QVERIFY2(std::abs(*r.law_mass - overlap / (hi - lo)) < 2e-3,
                     qPrintable(QStringLiteral("bin %1: %2 vs %3")
                                    .arg(r.bin)
                                    .arg(*r.law_mass)
                                    .arg(overlap / (hi - lo))));
            ++checked;
        }
        QCOMPARE(checked, page->bins_count);
    }

    void temperature_over_time() {
        const QStringList lines = page->temperature_csv().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.front(), QStringLiteral("time,T_kin"));
        const auto times = page->experiment.times();
        const auto temps = page->experiment.temperatures();
        QVERIFY(!times.empty());
        QCOMPARE(std::size_t(lines.size() - 1), times.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            const QStringList f = lines[qsizetype(i) + 1].split(u',');
            QCOMPARE(f.size(), 2);
            QCOMPARE(f[0].toDouble(), times[i]);
            QVERIFY(std::abs(f[1].toDouble() - temps[i]) <= 1e-12 * std::abs(temps[i]));
        }
    }

    // Through the file: the table and T(t) beside it, in UTF-8; a .png is the page's picture.
    void files() {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("lesson 1.csv"));
        QCOMPARE(page->export_data(csv), QString());
        QFile table(csv);
        QVERIFY(table.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(table.readAll()), page->histograms_csv());
        QFile temps(dir.filePath(QStringLiteral("lesson 1_temperature.csv")));
        QVERIFY(temps.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(temps.readAll()), page->temperature_csv());

        const QString png = dir.filePath(QStringLiteral("page.png"));
        QCOMPARE(page->export_data(png), QString());
        const QImage image(png);
        QCOMPARE(image.size(), page->size() * page->devicePixelRatio());

        QVERIFY(!page->export_data(dir.filePath(QStringLiteral("no/such/dir/x.csv"))).isEmpty());
    }

    // The speed and temperature view's series: P(t) beside the histograms while the view is
    // on, E(t) and its ledger while it shows E(t); each row as the experiment holds it.
    void view_series() {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("run.csv"));
        const QString pressure = dir.filePath(QStringLiteral("run_pressure.csv"));
        const QString energy = dir.filePath(QStringLiteral("run_energy.csv"));
        QCOMPARE(page->export_data(csv), QString());
        QVERIFY(!QFile::exists(pressure));
        QVERIFY(!QFile::exists(energy));

        page->btn_energy_view->click();
        QVERIFY(page->energy_view);
        // Refreshes 60 steps apart, as the page takes them running fast: the gauge's first
        // batches of simulated time are in.
        const auto run_fast = [this](int refreshes) {
            for (int k = 0; k < refreshes; ++k) {
                for (int i = 0; i < 60; ++i) page->system->integrate();
                page->_update_histograms();
            }
        };
        run_fast(40);
        QCOMPARE(page->export_data(csv), QString());
        QVERIFY(!QFile::exists(energy));
        QString header;
        const auto p_rows = parse_table(read_all(pressure), &header);
        QCOMPARE(header, QStringLiteral("time,P,P_ideal"));
        const PressureGauge& gauge = page->experiment.pressure();
        QVERIFY(!gauge.times().empty());
        QCOMPARE(p_rows.size(), gauge.times().size());
        for (std::size_t i = 0; i < p_rows.size(); ++i) {
            QVERIFY(close(p_rows[i][0], gauge.times()[i]));
            QVERIFY(close(p_rows[i][1], gauge.pressures()[i]));
            QVERIFY(close(p_rows[i][2], gauge.ideal()[i]));
        }

        page->hist_panel->energy_view->btn_energy_time->click();
        run_fast(4);
        QCOMPARE(page->export_data(csv), QString());
        const auto e_rows = parse_table(read_all(energy), &header);
        QCOMPARE(header, QStringLiteral("time,E_kin,E_pair,E_total,walls,contacts,friction,cap"));
        const auto points = page->experiment.energy().points();
        QVERIFY(points.size() > 1);
        QCOMPARE(e_rows.size(), points.size());
        for (std::size_t i = 0; i < e_rows.size(); ++i) {
            const EnergyPoint& e = points[i];
            const double expected[] = {e.time,  e.kinetic,  e.pair,     e.kinetic + e.pair,
                                       e.walls, e.contacts, e.friction, e.cap};
            for (std::size_t c = 0; c < std::size(expected); ++c)
                QVERIFY2(close(e_rows[i][c], expected[c]), qPrintable(QString::number(c)));
        }
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
