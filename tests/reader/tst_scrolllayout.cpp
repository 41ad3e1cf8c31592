/*
 * Checks the page layout of the scrolling reader and its spring easing as plain arithmetic, with
 * no window. Page sizes in points, a viewport size and options go into layoutPages, and the tests
 * compare the rows, page rectangles, scales and content size that come back with numbers worked
 * out by hand. The same layout object then converts between pixel offsets and fractional rows, and
 * the last test steps the spring until it rests.
 */
#include "reader/scrolllayout.h"

#include <QTest>

namespace {

QList<QSizeF> pages(int count, QSizeF size = {612, 792}) {
    return QList<QSizeF>(count, size);
}

ScrollLayoutOptions options(int zoomMode, double zoom = 1.0, int turns = 0, bool twoPage = false) {
    ScrollLayoutOptions o;
    o.zoomMode = zoomMode;
    o.zoom = zoom;
    o.quarterTurns = turns;
    o.twoPage = twoPage;
    return o;
}

} // namespace

class TestScrollLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void threePagesFitWidth() {
        // The page width is 800 - 2 * 10 = 780, so the scale is 780 / 612 and the height 792 * 780
        // / 612 = 1009.4, cut to 1009. Each top adds that height and a gap of 12: 10, 1031, 2052.
        // The content ends at 2052 + 1009 + 10 = 3071. The scale itself stays unrounded.
        const ScrollLayout layout = layoutPages(pages(3), QSize(800, 600), options(FitWidth));
        QCOMPARE(layout.rows.size(), 3);
        const int tops[] = {10, 1031, 2052};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(layout.rows[i].top, tops[i]);
            QCOMPARE(layout.pageRects[i], QRect(10, tops[i], 780, 1009));
            QCOMPARE(layout.pageScales[i], 780.0 / 612.0);
        }
        QCOMPARE(layout.contentSize, QSize(800, 3071));
    }

    void pageSizes_data() {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<int>("zoomMode");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("turns");
        QTest::addColumn<QSize>("first");
        QTest::newRow("custom 100%") << pages(2) << int(Custom) << 1.0 << 0 << QSize(816, 1056);
        // A mode given as a bare number gets the custom size: 612 * 2.5 * 96 / 72 = 2040.
        QTest::newRow("custom 250%") << pages(2) << 7 << 2.5 << 0 << QSize(2040, 2640);
        QTest::newRow("fit page") << pages(2) << int(FitPage) << 1.0 << 0 << QSize(448, 580);
        // An odd number of turns swaps the sides before fitting: 612 * 780 / 792 = 602.7, cut to
        // 602. A turn of -1 must give the same size.
        QTest::newRow("fit width, quarter turn") << pages(2) << int(FitWidth) << 1.0 << 1 << QSize(780, 602);
        QTest::newRow("fit width, half turn") << pages(2) << int(FitWidth) << 1.0 << 2 << QSize(780, 1009);
        QTest::newRow("fit width, turned back") << pages(2) << int(FitWidth) << 1.0 << -1 << QSize(780, 602);
        // Fitting the height alone would leave 3 * 580 / 1000 = 1.7 pixels of width.
        QTest::newRow("narrow page stays 20 wide")
            << pages(1, {3, 1000}) << int(FitPage) << 1.0 << 0 << QSize(20, 580);
        QTest::newRow("empty page laid out as A4")
            << pages(1, {0, 0}) << int(FitWidth) << 1.0 << 0 << QSize(780, int(842 * 780.0 / 595));
    }

    void pageSizes() {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(int, zoomMode);
        QFETCH(double, zoom);
        QFETCH(int, turns);
        QFETCH(QSize, first);
        const ScrollLayout layout = layoutPages(sizes, QSize(800, 600), options(zoomMode, zoom, turns));
        QCOMPARE(layout.pageRects.first().size(), first);
        // Wider content than the viewport grows the content and keeps the outer margin.
        QCOMPARE(layout.contentSize.width(), std::max(800, first.width() + 20));
        QCOMPARE(layout.pageRects.first().left(), (layout.contentSize.width() - first.width()) / 2);
    }

    void twoPageRowsKeepTheScaleOnTheLastRow() {
        const ScrollLayout layout = layoutPages(pages(5), QSize(800, 600), options(FitWidth, 1.0, 0, true));
        QCOMPARE(layout.rows.size(), 3);
        QCOMPARE(layout.rows[2].firstPage, 4);
        QCOMPARE(layout.rows[2].pageCount, 1);
        // The gap of 6 comes off the 780 usable pixels before the two widths of 612 share the
        // rest. The lone fifth page keeps this scale instead of growing to the full width.
        const double scale = 774.0 / 1224.0;
        const QSize page(int(612 * scale), int(792 * scale));
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(layout.pageScales[i], scale);
            QCOMPARE(layout.pageRects[i].size(), page);
        }
        // Side by side with the page gap, the pair centred; the lone last page centred on its own.
        QCOMPARE(layout.pageRects[1].left() - layout.pageRects[0].right() - 1, 6);
        QCOMPARE(layout.pageRects[0].left(), (800 - (2 * page.width() + 6)) / 2);
        QCOMPARE(layout.pageRects[4].left(), (800 - page.width()) / 2);
        QCOMPARE(layout.rows[1].top, 10 + page.height() + 12);
    }

    void rowsOfUnequalPagesCentreVertically() {
        // Both pages share the scale 774 / 1224, giving heights of 500 and 250, so the shorter one
        // starts at 10 + (500 - 250) / 2 = 135.
        const ScrollLayout layout = layoutPages({QSizeF(612, 792), QSizeF(612, 396)}, QSize(800, 600),
                                                options(FitWidth, 1.0, 0, true));
        QCOMPARE(layout.rows.size(), 1);
        QCOMPARE(layout.rows[0].height, layout.pageRects[0].height());
        QCOMPARE(layout.pageRects[1].top(),
                 10 + (layout.pageRects[0].height() - layout.pageRects[1].height()) / 2);
    }

    void noPagesNoContent() {
        const ScrollLayout layout = layoutPages({}, QSize(800, 600), options(FitWidth));
        QVERIFY(layout.rows.isEmpty());
        QCOMPARE(layout.contentSize, QSize(800, 0));
        QCOMPARE(layout.rowAt(500), 0);
        QCOMPARE(layout.fractionalRow(500), 0.0);
    }

    void fractionalRowsRoundTrip() {
        const ScrollLayout layout = layoutPages(pages(3), QSize(800, 600), options(FitWidth));
        // A row begins one margin above its page, at 1031 - 10 = 1021, and runs to the start of
        // the next; the last one runs to the end of the content.
        QCOMPARE(layout.rowStart(0), 0);
        QCOMPARE(layout.rowStart(1), 1021);
        QCOMPARE(layout.rowEnd(2), 3071);
        QCOMPARE(layout.rowAt(1020), 0);
        QCOMPARE(layout.rowAt(1021), 1);
        QCOMPARE(layout.rowAt(99999), 2);
        QCOMPARE(layout.fractionalRow(1021 + 510.5), 1.5);
        QCOMPARE(layout.positionOfRow(1.5), 1021 + 510.5);
        // Positions before the first row are extrapolated with that row's length of 1021 and not
        // clamped to 0.
        QCOMPARE(layout.positionOfRow(-3.0), -3.0 * 1021);
        for (double y : {0.0, 333.0, 1021.0, 2500.5})
            QCOMPARE(layout.positionOfRow(layout.fractionalRow(y)), y);
    }

    void springSettlesWithoutOvershoot() {
        double value = 0;
        double velocity = 0;
        double smoothed = 0;
        double smoothedVelocity = 0;
        int steps = 0;
        // Two springs in series: the first eases towards 400, the second follows the first. Rest
        // needs both a small distance and a low speed. The cap of 1000 steps ends the loop if it
        // never settles.
        while (steps < 1000 && !(std::abs(value - 400) < 0.3 && std::abs(velocity) < 4)) {
            smoothDampStep(smoothed, smoothedVelocity, 400, 0.008);
            smoothDampStep(value, velocity, smoothed, 0.008);
            QVERIFY(value <= 400.0 + 1e-9);
            ++steps;
        }
        // A notch's worth of travel ends well within a second of frames.
        QVERIFY2(steps < 100, qPrintable(QString::number(steps)));
        // At 0.008 s a step, the bounds of 10 and 100 steps mean between 0.08 and 0.8 s; an
        // instant jump would fail here.
        QVERIFY(steps > 10);
    }
};

QTEST_GUILESS_MAIN(TestScrollLayout)
#include "tst_scrolllayout.moc"
