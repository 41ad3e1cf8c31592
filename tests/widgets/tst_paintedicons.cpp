/*
 * These tests check the painted icons by sampling colours at chosen points instead of comparing
 * whole images. Each data row names an icon kind by number and lists probes, points with the ink
 * expected there. The drawing test renders the icon at double density, and hasInk maps each
 * logical point to a pixel and classifies its colour. A last test covers reuse of built icons,
 * kinds out of range and the numbers behind two enumerators.
 */
#include "widgets/paintedicons.h"

#include "pixels.h"
#include "testpdf.h"

#include <QPixmap>
#include <QtTest>

namespace {

// The inks a probe can expect. Transparent is judged by alpha alone, the others by near full
// opacity and a colour close to the nominal one.
enum class Ink { Transparent, White, Orange, Dark };

// Reads the colour at a point of the 64 x 64 logical canvas from the 128 x 128 pixmap.
bool hasInk(const QImage &image, QPointF logical, Ink ink) {
    // Two pixels per logical unit, so (26.5, 37) reads pixel (53, 74). Logical coordinates must
    // stay below 64, or the pixel lies outside the image.
    const QColor c = image.pixelColor(qRound(logical.x() * 2), qRound(logical.y() * 2));
    switch (ink) {
    case Ink::Transparent:
        // The limits on alpha leave room for slight antialiasing. A half covered edge pixel
        // matches no ink at all, so probes belong well inside a shape or a gap.
        return c.alpha() < 16;
    case Ink::White:
        return c.alpha() > 240 && pixels::near(c, Qt::white, 10);
    case Ink::Orange:
        return c.alpha() > 240 && pixels::near(c, QColor(0xFF, 0x9C, 0x45), 10);
    case Ink::Dark:
        return c.alpha() > 240 && pixels::near(c, QColor(0x0E, 0x19, 0x24), 10);
    }
    // Reached only for a value outside the enumerators; it then fails the probe.
    return false;
}

// One expected sample: a point in logical canvas units and the ink that must be found there.
struct Probe {
    QPointF at;
    Ink ink;
};

} // namespace

// Needed for QFETCH and addColumn to carry the list in a QVariant. The macro specialises a Qt
// template, so it stands at global scope, outside the anonymous namespace, and before the first
// use.
Q_DECLARE_METATYPE(QList<Probe>)

class TestPaintedIcons final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }

    void drawing_data() {
        using I = Ink;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<Probe>>("probes");
        // Transparent probes matter as much as inked ones: without them a fully white square would
        // pass this row.
        QTest::newRow("0 previous") << 0
                                    << QList<Probe>{{{13, 32}, I::White},
                                                    {{40, 32}, I::White},
                                                    {{58, 32}, I::Transparent},
                                                    {{40, 14}, I::Transparent}};
        // Roughly the mirror image of the row above: (13, 32) becomes (50, 32) and (58, 32)
        // becomes (5, 32), so swapped directions are noticed.
        QTest::newRow("1 next") << 1
                                << QList<Probe>{{{50, 32}, I::White},
                                                {{20, 32}, I::White},
                                                {{5, 32}, I::Transparent},
                                                {{24, 14}, I::Transparent}};
        // The clear point at (31, 32) between two white ones proves that the drawing has separate
        // parts on the middle line.
        QTest::newRow("2 next file") << 2
                                     << QList<Probe>{{{12, 32}, I::White},
                                                     {{40, 32}, I::White},
                                                     {{31, 32}, I::Transparent},
                                                     {{60, 32}, I::Transparent}};
        // Dark is a painted fill here, not an empty area. The clear point at (32, 52) separates
        // the frame from the white below it at (32, 56).
        QTest::newRow("3 blackout") << 3
                                    << QList<Probe>{{{32, 30}, I::Dark},
                                                    {{6, 30}, I::White},
                                                    {{32, 12}, I::White},
                                                    {{32, 56}, I::White},
                                                    {{32, 52}, I::Transparent}};
        // Shares the white points (6, 30) and (32, 56) with blackout, but the inside is clear at
        // (50, 30) and has an orange shape at its centre.
        QTest::newRow("4 resume") << 4
                                  << QList<Probe>{{{30, 30}, I::Orange},
                                                  {{50, 30}, I::Transparent},
                                                  {{6, 30}, I::White},
                                                  {{32, 56}, I::White}};
        QTest::newRow("5 open playlist") << 5
                                         << QList<Probe>{{{32, 40}, I::Orange},
                                                         {{15, 12}, I::White},
                                                         {{56, 24}, I::White},
                                                         {{40, 25}, I::Transparent}};
        QTest::newRow("6 save playlist") << 6
                                         << QList<Probe>{{{30, 14}, I::Orange},
                                                         {{8, 32}, I::White},
                                                         {{32, 36}, I::White},
                                                         {{32, 46}, I::Transparent},
                                                         {{14, 30}, I::Transparent}};
        // Has the probes (30, 14) and (14, 30) in common with the row before. The added orange at
        // (50, 50) has dark points 12 units to its left and 11 above, which set it off from the
        // drawing behind.
        QTest::newRow("7 save playlist as") << 7
                                            << QList<Probe>{{{30, 14}, I::Orange},
                                                            {{50, 50}, I::Orange},
                                                            {{38, 50}, I::Dark},
                                                            {{50, 39}, I::Dark},
                                                            {{14, 30}, I::Transparent}};
        QTest::newRow("8 export package") << 8
                                          << QList<Probe>{{{32, 30}, I::Orange},
                                                          {{32, 10}, I::Orange},
                                                          {{10, 50}, I::White},
                                                          {{32, 56}, I::White},
                                                          {{32, 50}, I::Transparent}};
        // Like the export row it has orange on the middle column and white at (32, 56), but the
        // top must be clear at (32, 4).
        QTest::newRow("9 import package") << 9
                                          << QList<Probe>{{{32, 20}, I::Orange},
                                                          {{32, 42}, I::Orange},
                                                          {{32, 56}, I::White},
                                                          {{32, 4}, I::Transparent}};
        QTest::newRow("10 back") << 10
                                 << QList<Probe>{{{32, 24}, I::White},
                                                 {{52, 36}, I::White},
                                                 {{30, 48}, I::White},
                                                 {{12, 24}, I::Orange},
                                                 {{40, 36}, I::Transparent}};
        // The clear point at (10, 20) lies beside the upper part, where the shape must be narrow;
        // the next row checks (10, 50) for the opposite direction.
        QTest::newRow("11 move up") << 11
                                    << QList<Probe>{{{32, 40}, I::White},
                                                    {{32, 14}, I::White},
                                                    {{10, 20}, I::Transparent},
                                                    {{32, 56}, I::Transparent}};
        QTest::newRow("12 move down") << 12
                                      << QList<Probe>{{{32, 24}, I::White},
                                                      {{32, 50}, I::White},
                                                      {{10, 50}, I::Transparent},
                                                      {{32, 8}, I::Transparent}};
        // White at the centre and at two corners with a gap at (32, 14) fits a diagonal cross, not
        // a filled square.
        QTest::newRow("13 remove") << 13
                                   << QList<Probe>{{{32, 32}, I::White},
                                                   {{14, 14}, I::White},
                                                   {{14, 50}, I::White},
                                                   {{32, 14}, I::Transparent}};
        QTest::newRow("14 clear all")
            << 14
            << QList<Probe>{{{32, 18}, I::White}, {{32, 9}, I::White},        {{26.5, 37}, I::Orange},
                            {{16, 37}, I::White}, {{32, 37}, I::Transparent}, {{32, 13}, I::Transparent}};
    }
    void drawing() {
        QFETCH(int, kind);
        QFETCH(QList<Probe>, probes);
        const QIcon icon = paintedIcon(IconKind(kind));
        QVERIFY(!icon.isNull());
        // Exactly one size is stored, so the pixmap requested below comes from the painted pixels
        // without scaling.
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(128, 128)});
        // A 64 x 64 request at a device pixel ratio of 2 gives 128 x 128 real pixels, the scale
        // hasInk relies on.
        const QPixmap pixmap = icon.pixmap(QSize(64, 64), 2.0);
        QCOMPARE(pixmap.size(), QSize(128, 128));
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // Both upper corners must be clear for every kind. The point (63.5, 0.5) reads pixel (127,
        // 1), in the last column.
        QVERIFY(hasInk(image, {0.5, 0.5}, Ink::Transparent));
        QVERIFY(hasInk(image, {63.5, 0.5}, Ink::Transparent));
        for (const Probe &probe : probes) {
            // The message names the failing point, since a row holds several probes and the loop
            // stops at the first failure.
            QVERIFY2(hasInk(image, probe.at, probe.ink),
                     qPrintable(QStringLiteral("at %1, %2").arg(probe.at.x()).arg(probe.at.y())));
        }
    }

    void iconsAreBuiltOnceAndOutOfRangeIsNull() {
        // Equal cache keys mean that both calls return the same shared icon data and not a second
        // painting.
        QCOMPARE(paintedIcon(IconKind(3)).cacheKey(), paintedIcon(IconKind(3)).cacheKey());
        QCOMPARE(paintedIcon(IconKind(4)).cacheKey(), paintedIcon(IconKind(4)).cacheKey());
        QVERIFY(paintedIcon(IconKind(3)).cacheKey() != paintedIcon(IconKind(4)).cacheKey());
        // The valid kinds run from 0 to 14, so -1 and 15 are the nearest values outside; they must
        // give a null icon.
        QVERIFY(paintedIcon(IconKind(-1)).isNull());
        QVERIFY(paintedIcon(IconKind(15)).isNull());
        // The data rows use plain numbers, so these two checks tie the enumerators to the
        // numbering of the rows.
        QCOMPARE(int(IconClearAll), 14);
        QCOMPARE(int(IconOpenPlaylist), 5);
    }
};

QTEST_MAIN(TestPaintedIcons)
#include "tst_paintedicons.moc"
