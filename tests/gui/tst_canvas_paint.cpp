// What the page's canvases put on screen where they take shortcuts in painting: particle
// circles copied from ready pictures, density bars filled in bands of rows, and texts and
// legend entries measured once per font and text. Each must give the picture (or the size)
// that the plain drawing gives.
#include <qcustomplot.h>

#include <QTest>
#include <algorithm>
#include <random>
#include <vector>

#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/plot_style.h"
#include "gui/widgets/sim_scene.h"

using namespace statphys;

namespace {

QImage shown(QCustomPlot* plot) {
    plot->replot(QCustomPlot::rpImmediateRefresh);
    return plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The largest difference of one colour channel between the two images inside `area`.
int largest_difference(const QImage& a, const QImage& b, QRect area) {
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

}  // namespace

class TestCanvasPaint : public QObject {
    Q_OBJECT

  private slots:
    void circles_look_as_drawn_directly_data() {
        QTest::addColumn<double>("half_span");
        QTest::newRow("the page's view") << 110.0;
        QTest::newRow("zoomed in") << 40.0;
        QTest::newRow("zoomed out") << 200.0;
    }
    // The scene is painted once at the page's view, so pictures of that size are made first;
    // then the view changes to the row's and the circles must take the new size. A crowd of
    // circles, half of them selected, takes up nearly every placement within a pixel in both
    // styles, so that a picture left from the first size would be drawn again.
    void circles_look_as_drawn_directly() {
        QFETCH(double, half_span);
        SimScene scene;
        scene.resize(650, 650);
        scene.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scene));
        constexpr int CROWD = 600;
        // Six circles apart, last and so on top, with centres at assorted fractions of a
        // pixel; the second of them selected.
        const double apart[6][2] = {{0.0, 0.0},    {12.37, -7.81}, {-20.13, 33.3},
                                    {5.55, 25.05}, {-31.7, -12.9}, {25.01, -30.49}};
        ParticleArray pos(CROWD + 6, 2);
        std::mt19937_64 rng(9);
        std::uniform_real_distribution<double> anywhere(-0.9 * std::min(half_span, 110.0),
                                                        0.9 * std::min(half_span, 110.0));
        std::vector<int> selected;
        for (int i = 0; i < CROWD; ++i) {
            pos(i, 0) = anywhere(rng);
            pos(i, 1) = anywhere(rng);
            if (i % 2 == 0) selected.push_back(i);
        }
        for (int k = 0; k < 6; ++k) {
            pos(CROWD + k, 0) = apart[k][0];
            pos(CROWD + k, 1) = apart[k][1];
        }
        selected.push_back(CROWD + 1);
        scene.rebuild_circles(&pos, 3.0);
        scene.move_circles(pos, 3.0, selected);
        shown(&scene);
        scene.set_view(-half_span, half_span, -half_span, half_span);
        const QImage painted = shown(&scene);

        // The middle of each circle apart shows its face colour.
        for (int k = 0; k < 6; ++k) {
            const QPoint middle(int(scene.xAxis->coordToPixel(apart[k][0])),
                                int(scene.yAxis->coordToPixel(apart[k][1])));
            const QColor want(k == 1 ? "#ff4444" : "#215a93");
            QCOMPARE(painted.pixelColor(middle), want);
        }
        // An export draws every circle as a plain ellipse; on screen the circles must match
        // it but for the rounding of their placement to an eighth of a pixel, which moves a
        // rim pixel by some 30 levels. A circle off by half a pixel, or of a stale size,
        // differs at its rim by 150 levels and more.
        const QImage direct = scene.toPixmap().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = scene.axisRect()->rect().adjusted(1, 1, -1, -1);
        const int worst = largest_difference(painted, direct, area);
        QVERIFY2(worst <= 48, qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));
    }

    void outlines_look_as_drawn_directly_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("half_span");
        for (double ratio : {1.0, 2.0}) {
            QTest::addRow("ratio %g, the page's view", ratio) << ratio << 110.0;
            QTest::addRow("ratio %g, a view at fractions of a pixel", ratio) << ratio << 97.31;
        }
    }
    // The outlines are stroked once into a picture and the picture placed on later frames.
    // Painted on screen they must match an export, which strokes them afresh: the dimmed old
    // outline, the dashed preview and, after the view has changed, the picture made anew for
    // it. A picture placed half a pixel off, or left from the old view, differs by a hundred
    // levels and more along the line.
    void outlines_look_as_drawn_directly() {
        QFETCH(double, ratio);
        QFETCH(double, half_span);
        SimScene scene;
        scene.setBufferDevicePixelRatio(ratio);
        scene.resize(650, 650);
        scene.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scene));
        ParticleArray diamond(4, 2);
        diamond << 100.0, 0.0, 0.0, 100.0, -100.0, 0.0, 0.0, -100.0;
        scene.set_outline_polygon(diamond);
        scene.set_preview({QPointF(-80.3, -70.7), QPointF(75.1, -64.9), QPointF(60.6, 81.2)});
        QVERIFY(scene.ghost_outline() != nullptr);
        shown(&scene);  // the pictures for the first view
        scene.set_view(-half_span, half_span, -half_span, half_span);
        scene.replot(QCustomPlot::rpImmediateRefresh);
        // The canvas's own buffers at their ratio, as a screen of that ratio shows them.
        QImage painted(scene.size() * ratio, QImage::Format_RGB32);
        painted.setDevicePixelRatio(ratio);
        scene.render(&painted);
        painted.setDevicePixelRatio(1.0);
        const QImage direct =
            scene.toPixmap(0, 0, ratio).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(painted.size(), direct.size());
        const QRect area(QPointF(scene.axisRect()->rect().topLeft() * ratio).toPoint(),
                         QPointF(scene.axisRect()->rect().bottomRight() * ratio).toPoint());
        const int worst = largest_difference(painted, direct, area.adjusted(1, 1, -1, -1));
        QVERIFY2(worst <= 8, qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));
        // And the outline is there: its dark grey in the middle of the diamond's upper right
        // side.
        const QPoint side(QPointF(scene.xAxis->coordToPixel(50.0) * ratio,
                                  scene.yAxis->coordToPixel(50.0) * ratio)
                              .toPoint());
        QVERIFY(qGray(painted.pixel(side)) < 200);
    }

    // A preview that grows by a vertex at a time keeps its edges in its picture and adds
    // each new one; only the edge back to the first point moves. After every click the screen
    // must match an export: an old closing edge left in the picture, or an edge missed,
    // differs by a hundred levels and more along it.
    void growing_preview_looks_as_drawn_directly() {
        SimScene scene;
        scene.resize(650, 650);
        scene.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scene));
        ParticleArray diamond(4, 2);
        diamond << 100.0, 0.0, 0.0, 100.0, -100.0, 0.0, 0.0, -100.0;
        scene.set_outline_polygon(diamond);
        const std::vector<QPointF> clicks{{-80.3, -70.7}, {75.1, -64.9}, {60.6, 81.2},
                                          {-40.2, 90.5},  {-95.0, 10.1}, {20.4, -20.8}};
        std::vector<QPointF> drawn;
        for (const QPointF& click : clicks) {
            drawn.push_back(click);
            if (drawn.size() < 2) continue;
            scene.set_preview(drawn);
            const QImage painted = shown(&scene);
            const QImage direct = scene.toPixmap().toImage().convertToFormat(QImage::Format_RGB32);
            const int worst = largest_difference(painted, direct,
                                                 scene.axisRect()->rect().adjusted(1, 1, -1, -1));
            QVERIFY2(worst <= 8, qPrintable(QStringLiteral("%1 points: a channel differs by %2")
                                                .arg(drawn.size())
                                                .arg(worst)));
        }
    }

    void bars_paint_as_plain_bars_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("distance") << 0;
        QTest::newRow("projections, two overlapping series") << 1;
        QTest::newRow("signed distance") << 2;
    }
    // The bars are drawn once as the panel draws them and once by plain bars with the same
    // data and look in their place: the pixels must be the same.
    void bars_paint_as_plain_bars() {
        QFETCH(int, mode);
        HistogramPanel panel;
        panel.resize(520, 980);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        std::mt19937_64 rng(5);
        std::normal_distribution<double> spread(0.0, 30.0);
        std::vector<double> v[6];
        for (auto& s : v) {
            s.resize(20000);
            for (double& x : s) x = spread(rng);
        }
        panel.draw(HistogramSeries{v[0], v[1], v[2], v[3], v[4], v[5]}, mode, 36, Lang::EN);
        panel.zero_line->setVisible(false);  // not part of what is compared
        // The tallest bars reach nearly to the top of their area: many bands of rows.
        QVERIFY(panel.ax_histx->rect().height() > 3 * 64);
        const QImage fast = shown(panel.canvas_hist);

        panel.canvas_hist->setAutoAddPlottableToLegend(false);  // the legend stays as it was

        for (QCPBars* b : {panel.bars_x, panel.bars_y, panel.bars_distances, panel.bars_dx,
                           panel.bars_dy, panel.bars_signed}) {
            if (!b->visible()) continue;
            auto* plain = new QCPBars(b->keyAxis(), b->valueAxis());
            plain->setData(b->data());
            plain->setWidth(b->width());
            plain->setWidthType(b->widthType());
            plain->setPen(b->pen());
            plain->setBrush(b->brush());
            plain->setAntialiased(false);
            plain->setAntialiasedFill(false);
            b->setVisible(false);
        }
        QCOMPARE(fast, shown(panel.canvas_hist));
    }

    void texts_measure_as_their_own_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("alignment");
        QTest::newRow("a title") << QStringLiteral("Distribution of X") << 14.0 << true
                                 << int(Qt::AlignTop | Qt::AlignHCenter);
        QTest::newRow("a readout in three lines")
            << QStringLiteral("снимков: 62 · значений: 620\nTV 15,4 % (шум 12,8 %)\n与理想气体一致")
            << 8.5 << false << int(Qt::AlignTop | Qt::AlignLeft);
        QTest::newRow("small type, centred") << QStringLiteral("p(Δ) · rₛ ≈ 2^(1/6)σ") << 6.0
                                             << false << int(Qt::AlignCenter);
    }
    // The same text item drawn once by the plain item and once by the page's, which measures
    // through the remembered sizes (asked twice, so the second draw uses what the first
    // remembered): the pixels must be the same. A legend entry's size likewise.
    void texts_measure_as_their_own() {
        QFETCH(QString, text);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(int, alignment);
        QCustomPlot plot;
        plot.resize(420, 200);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        const auto place = [&](QCPItemText* t) {
            t->setClipToAxisRect(false);
            t->position->setType(QCPItemPosition::ptAbsolute);
            t->position->setCoords(210, 40);
            t->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
            t->setTextAlignment(Qt::Alignment(alignment));
            t->setPadding(QMargins(3, 2, 5, 7));
            t->setFont(plot_font(points, bold));
            t->setText(text);
        };
        auto* plain = new QCPItemText(&plot);
        place(plain);
        auto* measured = make_plot_text(&plot);
        place(measured);
        measured->setVisible(false);
        const QImage expected = shown(&plot);
        plain->setVisible(false);
        measured->setVisible(true);
        QCOMPARE(shown(&plot), expected);
        QCOMPARE(shown(&plot), expected);

        auto* line = new QCPGraph(plot.xAxis, plot.yAxis);
        line->setName(text);
        auto* own = new QCPLegend();
        auto* ours = new QCPLegend();
        plot.axisRect()->insetLayout()->addElement(own, Qt::AlignTop | Qt::AlignLeft);
        plot.axisRect()->insetLayout()->addElement(ours, Qt::AlignTop | Qt::AlignRight);
        for (QCPLegend* l : {own, ours}) {
            l->setFont(plot_font(points, bold));
            l->setIconSize(qRound(3.2 * points), qRound(1.8 * points));
        }
        line->addToLegend(own);
        add_to_legend(line, ours);
        add_to_legend(line, ours);  // once only
        QCOMPARE(ours->itemCount(), 1);
        for (int pass = 0; pass < 2; ++pass)
            QCOMPARE(ours->item(0)->minimumOuterSizeHint(), own->item(0)->minimumOuterSizeHint());
    }
};

QTEST_MAIN(TestCanvasPaint)
#include "tst_canvas_paint.moc"
