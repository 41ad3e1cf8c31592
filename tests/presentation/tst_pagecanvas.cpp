/*
 * Checks how the page canvas lays out, paints and animates images, by rendering the widget into an
 * image and comparing single pixels or colour bounding boxes with worked-out values. The layout
 * functions in canvasgeometry are also called directly, so a failure there points to the
 * arithmetic and not to the painting. Functions ending in _data fill tables, and the test of the
 * same name runs once per row. Tests that look inside a transition need a shown canvas, two images
 * set in turn and an animation paused at a chosen time, so the pixels do not depend on the speed
 * of the machine. Canvases are local to one test run, so no widget state passes between tests.
 */
#include "presentation/canvasgeometry.h"
#include "presentation/pagecanvas.h"

#include "pixels.h"
#include "testpdf.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The fill is needed because a QImage built from a size and format starts with undefined pixels.
// RGB32 is also the format grabbed() returns, so neither side of a comparison carries alpha.
QImage solid(QSize size, const QColor &color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A portrait page whose top eighth is blue and bottom eighth green, so cropping is visible.
QImage bandedPortrait() {
    QImage image = solid({300, 400}, Qt::red);
    QPainter painter(&image);
    painter.fillRect(0, 0, 300, 50, Qt::blue);
    painter.fillRect(0, 350, 300, 50, Qt::green);
    return image;
}

// Rendering through grab() works on a canvas that was never shown, which is why the tests without
// a transition can skip show(). Sample points are widget coordinates and match image pixels at a
// device pixel ratio of 1.
QImage grabbed(PageCanvas &canvas) {
    return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Bounding box of the pixels within tolerance of color.
QRect colorBounds(const QImage &image, const QColor &color, int tolerance = 6) {
    // When no pixel matches, the tests expect an empty box equal to QRect(), and they use that to
    // prove a colour is absent.
    return pixels::inkBox(image, color, tolerance);
}

QString describe(QRgb pixel) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// This is a macro and not a function so that QVERIFY2 reports the caller's line and leaves the
// calling test on failure. It therefore belongs directly in a function returning void, and inside
// a sample loop the first bad pixel ends the row. The arguments are evaluated more than once, so
// pass expressions without side effects. The tolerance of 6 absorbs rounding from blending and
// scaling.
#define COMPARE_PIXEL(image, point, color)                                                                   \
    QVERIFY2(pixels::near((image).pixel(point), (color), 6),                                                 \
             qPrintable(QStringLiteral("pixel at (%1, %2) is %3, expected %4")                               \
                            .arg((point).x())                                                                \
                            .arg((point).y())                                                                \
                            .arg(describe((image).pixel(point)), describe(QColor(color).rgb()))))

// Counts paints, to tell whether a change asked for one.
class CountingCanvas final : public PageCanvas {
public:
    // Rises with each paintEvent, including those caused by grab(), so a test that counts repaints
    // must not grab in between.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override {
        ++paints;
        PageCanvas::paintEvent(event);
    }
};

// The colour expected where a highlight covers a white page. It holds for white only, so the
// highlight tests paint on solid white images.
const QColor highlightOnWhite(255, 223, 158);
// The fill of the box behind the banner text. It is dark enough that a search for red with
// tolerance 40 does not match it: the red channels are 255 and 94.
const QColor bannerBox(94, 8, 8);

} // namespace

using Samples = QList<QPair<QPoint, QColor>>;

// Qt Test runs the private slots as tests, while halfwayCanvas() stays a plain private member so
// that it is not taken for one.
class TestPageCanvas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void imageRect_data();
    void imageRect();
    void paintsImageInItsRect_data();
    void paintsImageInItsRect();

    void placeholderPixelSize_data();
    void placeholderPixelSize();
    void placeholderLines();
    void logoWhileEmpty();

    void bannerOverBlackout();
    void bannerBoxHeight();
    void sameBannerDoesNotRepaint();

    void highlightsUnderRotation_data();
    void highlightsUnderRotation();
    void highlightsNeedPageSize();

    void transitionPainting_data();
    void transitionPainting();
    void newImageRestartsHalfFinishedTransition();
    void cutStopsTransition();
    void noTransition_data();
    void noTransition();
    void transitionRunsToTheEnd();
    void scaledCopiesFollowTheImages();
    void blackoutHidesTransition();
    void transitionSettings_data();
    void transitionSettings();
    void transitionNames();

    void resizedSignal();

private:
    // A shown canvas of size that has moved from red to blue with effect and direction and is
    // paused at half its duration.
    std::unique_ptr<PageCanvas> halfwayCanvas(int effect, int direction, QSize size = {200, 100});
};

// Qt Test calls this once before the first test, so the setup is in place before any canvas
// exists.
void TestPageCanvas::initTestCase() {
    testpdf::isolateUserFolders();
}

void TestPageCanvas::imageRect_data() {
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<bool>("fitWidth");
    QTest::addColumn<bool>("topAligned");
    QTest::addColumn<QRectF>("expected");

    // The smaller of the two scales wins: 640 / 400 = 1.6 and 360 / 300 = 1.2, so the image
    // becomes 480 x 360 and the bars are (640 - 480) / 2 = 80 wide.
    QTest::newRow("4:3 on 16:9, bars left and right")
        << QSizeF(400, 300) << QSizeF(640, 360) << false << false << QRectF(80, 0, 480, 360);
    QTest::newRow("16:9 on top-aligned 4:3")
        << QSizeF(640, 360) << QSizeF(400, 300) << false << true << QRectF(0, 0, 400, 225);
    // The scale is 400 / 640 = 0.625, giving a height of 225. Centring leaves (300 - 225) / 2 =
    // 37.5 above, so the rectangle must stay in floating point and not be rounded.
    QTest::newRow("16:9 on centred 4:3")
        << QSizeF(640, 360) << QSizeF(400, 300) << false << false << QRectF(0, 37.5, 400, 225);
    // Fit width takes the scale from the width alone: 400 / 300 makes the height 1600 / 3, about
    // 533.3. The excess over 300 is split evenly, so the top lies at -350 / 3, about -116.7.
    QTest::newRow("fit width, portrait overflows equally")
        << QSizeF(300, 400) << QSizeF(400, 300) << true << false << QRectF(0, -350.0 / 3, 400, 1600.0 / 3);
    QTest::newRow("fit width, top aligned loses the bottom")
        << QSizeF(300, 400) << QSizeF(400, 300) << true << true << QRectF(0, 0, 400, 1600.0 / 3);
    // Fit width does not always crop. At scale 0.5 the page is 400 x 100, shorter than the area,
    // and is centred with 100 above and below.
    QTest::newRow("fit width, wide page leaves bars top and bottom")
        << QSizeF(800, 200) << QSizeF(400, 300) << true << false << QRectF(0, 100, 400, 100);
}

void TestPageCanvas::imageRect() {
    QFETCH(QSizeF, image);
    QFETCH(QSizeF, area);
    QFETCH(bool, fitWidth);
    QFETCH(bool, topAligned);
    QFETCH(QRectF, expected);
    QCOMPARE(canvasgeometry::imageRect(image, area, fitWidth, topAligned), expected);
}

void TestPageCanvas::paintsImageInItsRect_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<bool>("fitWidth");
    QTest::addColumn<bool>("topAligned");
    QTest::addColumn<Samples>("samples");

    // The image covers x from 80 to 560. The samples at 78, 82, 557 and 562 sit two or three
    // pixels off those edges, so smoothing at the border cannot decide the result.
    QTest::newRow("4:3 on 16:9: black bars left and right")
        << solid({400, 300}, Qt::red) << QSize(640, 360) << false << false
        << Samples{{{40, 180}, Qt::black}, {{78, 10}, Qt::black}, {{82, 10}, Qt::red},
                   {{320, 359}, Qt::red},  {{557, 350}, Qt::red}, {{562, 180}, Qt::black}};
    // The image is 225 high, so the samples at 222 and 228 lie on either side of its lower edge.
    QTest::newRow("16:9 on top-aligned 4:3: touches the top, black below")
        << solid({640, 360}, Qt::red) << QSize(400, 300) << false << true
        << Samples{{{200, 0}, Qt::red},
                   {{0, 100}, Qt::red},
                   {{200, 222}, Qt::red},
                   {{200, 228}, Qt::black},
                   {{200, 299}, Qt::black}};
    // The scale of 4/3 turns each 50-pixel band into about 66.7 pixels, while about 116.7 are cut
    // at top and bottom. Both bands vanish and the first and last rows are red.
    QTest::newRow("fit width, portrait on landscape: full width, crops top and bottom")
        << bandedPortrait() << QSize(400, 300) << true << false
        << Samples{{{0, 150}, Qt::red}, {{399, 150}, Qt::red}, {{200, 0}, Qt::red}, {{200, 299}, Qt::red}};
    // With the top kept, the blue band ends near 66.7, between the samples at 64 and 70. The green
    // band begins near 466.7, far below the 300-pixel canvas.
    QTest::newRow("fit width, top aligned: the top band shows, the bottom is cut")
        << bandedPortrait() << QSize(400, 300) << true << true
        << Samples{{{200, 0}, Qt::blue}, {{200, 64}, Qt::blue}, {{200, 70}, Qt::red}, {{200, 299}, Qt::red}};
}

void TestPageCanvas::paintsImageInItsRect() {
    QFETCH(QImage, image);
    QFETCH(QSize, canvas);
    QFETCH(bool, fitWidth);
    QFETCH(bool, topAligned);
    QFETCH(Samples, samples);

    PageCanvas page;
    page.resize(canvas);
    page.setFitWidth(fitWidth);
    page.setTopAligned(topAligned);
    page.setImage(image);
    const QImage shot = grabbed(page);
    // Checked first because the sample points lie inside the image only if the grab has the size
    // the row asked for.
    QCOMPARE(shot.size(), canvas);
    for (const auto &[point, color] : samples)
        COMPARE_PIXEL(shot, point, color);
}

void TestPageCanvas::placeholderPixelSize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<int>("expected");

    // 120 is 0.4 of the height of 300.
    QTest::newRow("END on 400 x 300: height rule") << QStringLiteral("END") << QSize(400, 300) << 120;
    // The canvas is tall and narrow, so the width sets the limit: 0.4 of the height would be 200,
    // well above the expected 65. Counting one letter as two keeps a lone character from growing
    // too large.
    QTest::newRow("one letter counts as two") << QStringLiteral("A") << QSize(100, 500) << 65;
    // Nineteen characters on a width of 200 would need a smaller font, so this row pins the lower
    // limit of 16.
    QTest::newRow("long line raised to 16") << QStringLiteral("nineteen characters") << QSize(200, 300) << 16;
}

void TestPageCanvas::placeholderPixelSize() {
    QFETCH(QString, text);
    QFETCH(QSize, canvas);
    QFETCH(int, expected);
    // Guards the table: the expected sizes are for single-line text, so a row with a line break
    // fails here and not with a puzzling number.
    QCOMPARE(text.contains(QLatin1Char('\n')), false);
    QCOMPARE(canvasgeometry::placeholderPixelSize(canvas, text), expected);
}

void TestPageCanvas::placeholderLines() {
    const QColor title(0x56, 0xD6, 0xC9);
    const QColor body(0xC9, 0xD6, 0xE2);

    PageCanvas canvas;
    canvas.resize(400, 300);
    canvas.setPlaceholderText(QStringLiteral("END"));
    QImage shot = grabbed(canvas);
    // The low tolerance of 2 picks the solid inside of the glyphs and keeps blended edge pixels
    // from being counted as either text colour.
    QRect text = colorBounds(shot, title, 2);
    QVERIFY(!text.isEmpty());
    // The vertical allowance is wider than the horizontal one because a line is centred by its
    // font height, and capitals do not fill that height evenly.
    QVERIFY2(std::abs(text.center().x() - 200) <= 6 && std::abs(text.center().y() - 150) <= 12,
             "the one-line placeholder is centred");
    // Glyphs of a 120-pixel font: capitals well over half that tall.
    QVERIFY2(text.height() >= 70 && text.height() <= 120, qPrintable(QString::number(text.height())));

    // The first line takes the title colour and the following lines the body colour, so two colour
    // searches are enough to check their order.
    canvas.setPlaceholderText(QStringLiteral("No document\nOpen a PDF to begin\nor drop one here"));
    shot = grabbed(canvas);
    const QRect titleBox = colorBounds(shot, title, 2);
    const QRect bodyBox = colorBounds(shot, body, 2);
    QVERIFY(!titleBox.isEmpty());
    QVERIFY(!bodyBox.isEmpty());
    QVERIFY2(titleBox.bottom() < bodyBox.top(), "the title sits above the body");
    QVERIFY(titleBox.top() >= 8);
    QVERIFY(std::abs(titleBox.center().x() - 200) <= 6);

    // An image replaces the placeholder; a null image brings it back.
    canvas.setImage(solid({400, 300}, Qt::white));
    QVERIFY(colorBounds(grabbed(canvas), title, 2).isEmpty());
    canvas.setImage(QImage());
    QVERIFY(!colorBounds(grabbed(canvas), title, 2).isEmpty());
}

// The logo is the last choice of what to show: either a placeholder text or an image hides it. The
// steps switch these on and off on one canvas, so each must be cleared again before the next check
// means anything.
void TestPageCanvas::logoWhileEmpty() {
    QPixmap logo(100, 50);
    logo.fill(Qt::blue);
    PageCanvas canvas;
    canvas.resize(500, 400);
    QCOMPARE(colorBounds(grabbed(canvas), Qt::blue), QRect());

    canvas.setLogo(logo);
    // 0.6 of the width, the height in proportion, centred.
    QCOMPARE(colorBounds(grabbed(canvas), Qt::blue), QRect(100, 125, 300, 150));

    canvas.setPlaceholderText(QStringLiteral("END"));
    QCOMPARE(colorBounds(grabbed(canvas), Qt::blue), QRect());
    canvas.setPlaceholderText(QString());
    canvas.setImage(solid({500, 400}, Qt::white));
    QCOMPARE(colorBounds(grabbed(canvas), Qt::blue), QRect());
    canvas.setImage(QImage());
    canvas.setLogo(QPixmap());
    QCOMPARE(colorBounds(grabbed(canvas), Qt::blue), QRect());

    // Never wider than 700 pixels.
    canvas.resize(2000, 800);
    canvas.setLogo(logo);
    // 0.6 of 2000 would be 1200, so the limit of 700 applies. The height follows as 350, and the
    // origin is (2000 - 700) / 2 = 650 and (800 - 350) / 2 = 225.
    QCOMPARE(colorBounds(grabbed(canvas), Qt::blue), QRect(650, 225, 700, 350));
}

void TestPageCanvas::bannerOverBlackout() {
    PageCanvas canvas;
    canvas.resize(600, 400);
    canvas.setImage(solid({600, 400}, Qt::red));
    canvas.setBlackout(true);
    canvas.setBannerText(QStringLiteral("BLACKOUT\nexternal display is blank"));
    const QImage shot = grabbed(canvas);

    // The wide tolerance also catches red that is merely dimmed, so a half-transparent blackout
    // would fail here.
    QCOMPARE(colorBounds(shot, Qt::red, 40), QRect());
    const QRect box = colorBounds(shot, bannerBox, 3);
    QVERIFY(!box.isEmpty());
    QVERIFY2(std::abs(box.center().x() - 300) <= 1 && std::abs(box.center().y() - 200) <= 1, "box centred");
    COMPARE_PIXEL(shot, QPoint(2, 2), Qt::black);
    // Two pixels above the box the canvas must be black already, which shows that the banner
    // covers its own box and not a full-width strip.
    COMPARE_PIXEL(shot, QPoint(300, box.top() - 2), Qt::black);
    const QRect yellow = colorBounds(shot, QColor(0xFF, 0xEB, 0x3B), 10);
    const QRect white = colorBounds(shot, Qt::white, 10);
    QVERIFY(!yellow.isEmpty());
    QVERIFY(!white.isEmpty());
    QVERIFY(box.contains(yellow));
    QVERIFY(box.contains(white));
    QVERIFY2(yellow.bottom() < white.top(), "second line below the first");

    // The image must survive the blackout: it is set once and has to reappear without another
    // setImage().
    canvas.setBlackout(false);
    QVERIFY(!colorBounds(grabbed(canvas), Qt::red, 40).isEmpty());
}

void TestPageCanvas::bannerBoxHeight() {
    PageCanvas canvas;
    canvas.resize(600, 400);
    QFont large = canvas.font();
    large.setWeight(QFont::Bold);
    large.setPixelSize(60);
    QFont small = canvas.font();
    small.setPixelSize(20);
    // The metrics are taken for the canvas as paint device, so they use its resolution and give
    // the same heights as its painting. The box is the sum of the line heights plus 24 of padding.
    // A large line of 70 would give a box 94 high with its top at (400 - 94) / 2 = 153.
    const int bigHeight = QFontMetrics(large, &canvas).height();
    const int smallHeight = QFontMetrics(small, &canvas).height();

    canvas.setBannerText(QStringLiteral("PAUSED"));
    const QRect one = colorBounds(grabbed(canvas), bannerBox, 3);
    QCOMPARE(one.height(), bigHeight + 24);
    QCOMPARE(one.top(), (400 - bigHeight - 24) / 2);

    canvas.setBannerText(QStringLiteral("PAUSED\nback in a minute"));
    const QRect two = colorBounds(grabbed(canvas), bannerBox, 3);
    QCOMPARE(two.height(), bigHeight + smallHeight + 24);

    // Only two lines are used.
    canvas.setBannerText(QStringLiteral("PAUSED\nback in a minute\nthird line"));
    // The whole rectangle is compared, so a third line may change neither the height nor the width
    // of the box.
    QCOMPARE(colorBounds(grabbed(canvas), bannerBox, 3), two);
}

void TestPageCanvas::sameBannerDoesNotRepaint() {
    CountingCanvas canvas;
    canvas.resize(300, 200);
    canvas.setBannerText(QStringLiteral("BLACKOUT"));
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QTRY_VERIFY(canvas.paints > 0);
    // Delivers paints still queued from showing the window, which would otherwise be counted
    // against the second setBannerText().
    QCoreApplication::processEvents();
    const int before = canvas.paints;

    canvas.setBannerText(QStringLiteral("BLACKOUT"));
    QCoreApplication::processEvents();
    QCOMPARE(canvas.paints, before);

    // The counter-check: a real change must raise the count, otherwise the equality above could
    // hold because nothing is painted at all.
    canvas.setBannerText(QString());
    QTRY_VERIFY(canvas.paints > before);
}

void TestPageCanvas::highlightsUnderRotation_data() {
    QTest::addColumn<int>("turns");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QRect>("expected");

    // The hit (0, 0, 100, 50) on a 600 x 800 point page; the image fills the canvas exactly.
    QTest::newRow("upright") << 0 << QSize(300, 400) << QRect(0, 0, 50, 25);
    // Turns are clockwise and the page size is given unrotated. The scale is 0.5, so the hit is 50
    // x 25 upright and 25 x 50 when turned. The page's top left corner moves to the top right,
    // giving x = 400 - 25 = 375.
    QTest::newRow("one quarter turn") << 1 << QSize(400, 300) << QRect(375, 0, 25, 50);
    // The corner lands at the bottom right: x = 300 - 50 = 250 and y = 400 - 25 = 375.
    QTest::newRow("half turn") << 2 << QSize(300, 400) << QRect(250, 375, 50, 25);
    QTest::newRow("three quarter turns") << 3 << QSize(400, 300) << QRect(0, 250, 25, 50);
    // Turns count modulo 4 and may be negative: -1 gives the same rectangle as 3, and 5 the same
    // as 1. A plain % in C++ would leave -1 negative.
    QTest::newRow("one turn back") << -1 << QSize(400, 300) << QRect(0, 250, 25, 50);
    QTest::newRow("five quarter turns") << 5 << QSize(400, 300) << QRect(375, 0, 25, 50);
}

void TestPageCanvas::highlightsUnderRotation() {
    QFETCH(int, turns);
    QFETCH(QSize, canvas);
    QFETCH(QRect, expected);

    // The mapping is checked exactly here, before the painted result below, which needs some
    // allowance.
    QCOMPARE(canvasgeometry::highlightRect(QRectF(0, 0, 100, 50), QSizeF(600, 800), turns,
                                           QRectF(QPointF(0, 0), QSizeF(canvas))),
             QRectF(expected));

    PageCanvas page;
    page.resize(canvas);
    page.setImage(solid(canvas, Qt::white));
    page.setHighlights({QRectF(0, 0, 100, 50)}, QSizeF(600, 800), turns);
    const QImage shot = grabbed(page);
    const QRect fill = colorBounds(shot, highlightOnWhite, 4);
    // The fill must stay inside the expected rectangle but may be up to two pixels smaller each
    // way, as pixels at its edge can differ from the plain highlight colour.
    QVERIFY2(expected.contains(fill) && fill.width() >= expected.width() - 2 &&
                 fill.height() >= expected.height() - 2,
             qPrintable(QStringLiteral("fill at %1,%2 %3x%4")
                            .arg(fill.x())
                            .arg(fill.y())
                            .arg(fill.width())
                            .arg(fill.height())));
    // The rest of the page is untouched.
    COMPARE_PIXEL(shot, QPoint(canvas.width() / 2, canvas.height() / 2), Qt::white);
}

void TestPageCanvas::highlightsNeedPageSize() {
    PageCanvas page;
    page.resize(300, 400);
    page.setImage(solid({300, 400}, Qt::white));
    // Without a page size there is no scale from points to pixels, so the highlight must be left
    // out. The second half covers the opposite case, a valid size with an empty list.
    page.setHighlights({QRectF(0, 0, 100, 50)}, QSizeF(), 0);
    QCOMPARE(colorBounds(grabbed(page), highlightOnWhite, 4), QRect());
    page.setHighlights({}, QSizeF(600, 800), 0);
    QCOMPARE(colorBounds(grabbed(page), highlightOnWhite, 4), QRect());
}

// The order matters. The canvas must be visible before the animated setImage(), and red must be
// there first, since neither a hidden canvas nor a first image starts a transition. Pausing before
// setting the time keeps the clock from moving past 500 of 1000 ms.
std::unique_ptr<PageCanvas> TestPageCanvas::halfwayCanvas(int effect, int direction, QSize size) {
    auto canvas = std::make_unique<PageCanvas>();
    canvas->resize(size);
    canvas->setTransition(PageCanvas::Transition(effect), 1000);
    canvas->show();
    // QVERIFY cannot be used here because it returns without a value. An empty pointer reports the
    // failure, so callers must check it before use.
    if (!QTest::qWaitForWindowExposed(canvas.get()))
        return {};
    canvas->setImage(solid(size, Qt::red));
    canvas->setImage(solid(size, Qt::blue), true, direction);
    canvas->transitionAnimation()->pause();
    canvas->transitionAnimation()->setCurrentTime(500);
    return canvas;
}

void TestPageCanvas::transitionPainting_data() {
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("direction");
    QTest::addColumn<Samples>("samples");

    // Halfway between red and blue is 127.5 in both channels; the rounding either way is within
    // the tolerance.
    const QColor mix(128, 0, 127);
    QTest::newRow("fade") << int(PageCanvas::Fade) << 1 << Samples{{{100, 50}, mix}, {{5, 5}, mix}};
    QTest::newRow("dip is black at the midpoint")
        << int(PageCanvas::Dip) << 1
        << Samples{{{100, 50}, Qt::black}, {{5, 5}, Qt::black}, {{195, 95}, Qt::black}};
    // At the midpoint the border is at x = 100 of 200, so x = 50 and x = 150 are the middles of
    // the two halves. Slide and wipe give opposite colours for the same direction, which tells
    // them apart even with plain images.
    QTest::newRow("slide forward: old leaves left, new enters from the right")
        << int(PageCanvas::Slide) << 1 << Samples{{{50, 50}, Qt::red}, {{150, 50}, Qt::blue}};
    QTest::newRow("slide back: pages move to the right")
        << int(PageCanvas::Slide) << -1 << Samples{{{50, 50}, Qt::blue}, {{150, 50}, Qt::red}};
    QTest::newRow("wipe forward: uncovered from the left")
        << int(PageCanvas::Wipe) << 1 << Samples{{{50, 50}, Qt::blue}, {{150, 50}, Qt::red}};
    QTest::newRow("wipe back: uncovered from the right")
        << int(PageCanvas::Wipe) << -1 << Samples{{{50, 50}, Qt::red}, {{150, 50}, Qt::blue}};
    // The new page is at 92.5 % of its size: its edges have not reached the corners yet.
    QTest::newRow("zoom") << int(PageCanvas::Zoom) << 1
                          << Samples{{{100, 50}, mix}, {{2, 2}, Qt::red}, {{197, 97}, Qt::red}};
}

void TestPageCanvas::transitionPainting() {
    QFETCH(int, effect);
    QFETCH(int, direction);
    QFETCH(Samples, samples);

    const auto canvas = halfwayCanvas(effect, direction);
    QVERIFY(canvas);
    // The sample colours hold for the midpoint alone, so progress is confirmed before any pixel is
    // compared.
    QCOMPARE(canvas->progress(), 0.5);
    const QImage shot = grabbed(*canvas);
    for (const auto &[point, color] : samples)
        COMPARE_PIXEL(shot, point, color);
}

void TestPageCanvas::newImageRestartsHalfFinishedTransition() {
    const auto canvas = halfwayCanvas(PageCanvas::Zoom, 1);
    QVERIFY(canvas);
    const QImage green = solid({200, 100}, Qt::green);
    canvas->setImage(green, true, -1);

    // The half-grown page becomes, whole, the page the new transition leaves.
    QCOMPARE(canvas->previousImage().pixel(0, 0), QColor(Qt::blue).rgb());
    QCOMPARE(canvas->image(), green);
    QCOMPARE(canvas->progress(), 0.0);
    QCOMPARE(canvas->transitionDirection(), -1);
    QCOMPARE(canvas->transitionAnimation()->state(), QAbstractAnimation::Running);

    // Time may have passed since the restart, so the animation is set back to 0. There the new
    // green page must not reach the corners.
    canvas->transitionAnimation()->pause();
    canvas->transitionAnimation()->setCurrentTime(0);
    const QImage shot = grabbed(*canvas);
    COMPARE_PIXEL(shot, QPoint(2, 2), Qt::blue);
    COMPARE_PIXEL(shot, QPoint(197, 97), Qt::blue);
}

// Setting an image without animation has to clear a transition in progress completely: no old
// image kept, progress at its resting value of 1 and the animation stopped. A leftover of the
// slide would show near the left or right edge.
void TestPageCanvas::cutStopsTransition() {
    const auto canvas = halfwayCanvas(PageCanvas::Slide, 1);
    QVERIFY(canvas);
    canvas->setImage(solid({200, 100}, Qt::green), false);
    QCOMPARE(canvas->previousImage(), QImage());
    QCOMPARE(canvas->progress(), 1.0);
    QCOMPARE(canvas->transitionAnimation()->state(), QAbstractAnimation::Stopped);
    const QImage shot = grabbed(*canvas);
    COMPARE_PIXEL(shot, QPoint(5, 50), Qt::green);
    COMPARE_PIXEL(shot, QPoint(195, 50), Qt::green);
}

void TestPageCanvas::noTransition_data() {
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("oldImage");
    QTest::addColumn<bool>("newImage");
    QTest::addColumn<bool>("animate");
    QTest::addColumn<bool>("runs");

    // The control row, in which the transition does run. The other rows each change one condition,
    // so a failing row names the condition that was missed.
    QTest::newRow("all conditions hold")
        << true << int(PageCanvas::Fade) << 400 << true << true << true << true;
    QTest::newRow("hidden canvas") << false << int(PageCanvas::Fade) << 400 << true << true << true << false;
    QTest::newRow("effect none") << true << int(PageCanvas::None) << 400 << true << true << true << false;
    QTest::newRow("zero duration") << true << int(PageCanvas::Fade) << 0 << true << true << true << false;
    QTest::newRow("first image") << true << int(PageCanvas::Fade) << 400 << false << true << true << false;
    QTest::newRow("null image") << true << int(PageCanvas::Fade) << 400 << true << false << true << false;
    QTest::newRow("not asked to animate")
        << true << int(PageCanvas::Fade) << 400 << true << true << false << false;
}

void TestPageCanvas::noTransition() {
    QFETCH(bool, visible);
    QFETCH(int, effect);
    QFETCH(int, duration);
    QFETCH(bool, oldImage);
    QFETCH(bool, newImage);
    QFETCH(bool, animate);
    QFETCH(bool, runs);

    PageCanvas canvas;
    canvas.resize(200, 100);
    canvas.setTransition(PageCanvas::Transition(effect), duration);
    if (visible) {
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    }
    if (oldImage)
        canvas.setImage(solid({200, 100}, Qt::red));
    const QImage next = newImage ? solid({200, 100}, Qt::blue) : QImage();
    canvas.setImage(next, animate, 1);

    // The new image must be held in either case, even a null one. These checks follow setImage()
    // without returning to the event loop, so the 400 ms animation cannot finish in between.
    QCOMPARE(canvas.image(), next);
    QCOMPARE(canvas.progress() < 1.0, runs);
    QCOMPARE(canvas.previousImage().isNull(), !runs);
    QCOMPARE(canvas.transitionAnimation()->state() == QAbstractAnimation::Running, runs);
}

void TestPageCanvas::transitionRunsToTheEnd() {
    PageCanvas canvas;
    canvas.resize(200, 100);
    canvas.setTransition(PageCanvas::Wipe, 100);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    canvas.setImage(solid({200, 100}, Qt::red));
    canvas.setImage(solid({200, 100}, Qt::blue), true, 1);
    QVERIFY(canvas.progress() < 1.0);
    // Waits in the event loop so the animation runs on its own timer, unlike the tests that set
    // the time by hand.
    QTRY_COMPARE(canvas.progress(), 1.0);
    QCOMPARE(canvas.previousImage(), QImage());
    const QImage shot = grabbed(canvas);
    // A forward wipe uncovers from the left, so a point near the right edge is among the last to
    // turn blue.
    COMPARE_PIXEL(shot, QPoint(195, 50), Qt::blue);
}

// Images larger than the canvas are drawn from copies scaled once per size. Every paint must still
// show the images the canvas holds now, also when a new image of the same size replaces the old one.
void TestPageCanvas::scaledCopiesFollowTheImages() {
    PageCanvas canvas;
    canvas.resize(200, 100);
    canvas.setTransition(PageCanvas::Wipe, 1000);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    const QSize frame(800, 400);
    canvas.setImage(solid(frame, Qt::red));
    QImage shot = grabbed(canvas);
    COMPARE_PIXEL(shot, QPoint(100, 50), Qt::red);
    // Same size as the red image, so a scaled copy looked up by size alone would still show red.
    canvas.setImage(solid(frame, Qt::blue));
    shot = grabbed(canvas);
    COMPARE_PIXEL(shot, QPoint(100, 50), Qt::blue);

    // Halfway through a wipe forward from blue to green, both images at once.
    canvas.setImage(solid(frame, Qt::green), true, 1);
    canvas.transitionAnimation()->pause();
    canvas.transitionAnimation()->setCurrentTime(500);
    shot = grabbed(canvas);
    COMPARE_PIXEL(shot, QPoint(50, 50), Qt::green);
    COMPARE_PIXEL(shot, QPoint(150, 50), Qt::blue);

    // The canvas has a minimum height of 60, so it becomes 100 x 60 and the image is drawn at 100
    // x 50. The paused wipe now splits at x = 50, and both halves need new copies.
    canvas.resize(100, 50);
    shot = grabbed(canvas);
    COMPARE_PIXEL(shot, QPoint(25, 25), Qt::green);
    COMPARE_PIXEL(shot, QPoint(75, 25), Qt::blue);
    canvas.setImage(solid(frame, Qt::yellow));
    shot = grabbed(canvas);
    COMPARE_PIXEL(shot, QPoint(25, 25), Qt::yellow);
    COMPARE_PIXEL(shot, QPoint(75, 25), Qt::yellow);
}

void TestPageCanvas::blackoutHidesTransition() {
    const auto canvas = halfwayCanvas(PageCanvas::Fade, 1);
    QVERIFY(canvas);
    canvas->setBlackout(true);
    // The half-finished fade has no black pixel of its own, so a black box as large as the canvas
    // comes from the blackout.
    QCOMPARE(colorBounds(grabbed(*canvas), Qt::black, 0), QRect(0, 0, 200, 100));
    // The blackout covers the transition without stopping or resuming it.
    QCOMPARE(canvas->transitionAnimation()->state(), QAbstractAnimation::Paused);

    // Highlights wait for the end of the transition.
    canvas->setBlackout(false);
    canvas->setHighlights({QRectF(0, 0, 600, 800)}, QSizeF(600, 800), 0);
    canvas->setImage(solid({200, 100}, Qt::white), true, 1);
    canvas->transitionAnimation()->pause();
    // One millisecond before the end the page is almost pure white, so a highlight drawn too early
    // would show in the expected colour and be found.
    canvas->transitionAnimation()->setCurrentTime(999);
    QCOMPARE(colorBounds(grabbed(*canvas), highlightOnWhite, 4), QRect());
    canvas->transitionAnimation()->setCurrentTime(1000);
    QCOMPARE(canvas->progress(), 1.0);
    QVERIFY(!colorBounds(grabbed(*canvas), highlightOnWhite, 4).isEmpty());
}

void TestPageCanvas::transitionSettings_data() {
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<int>("storedDuration");

    QTest::newRow("in range") << 3 << 400 << 400;
    QTest::newRow("below the spin box range stays") << 1 << 50 << 50;
    // Durations are limited to 0 to 3000: -20 is stored as 0 and 5000 as 3000, while 50 passes
    // unchanged.
    QTest::newRow("negative becomes zero") << 1 << -20 << 0;
    QTest::newRow("too long") << 5 << 5000 << 3000;
    // 9 matches none of the six effects, yet it is stored as given. The column is an int so that a
    // row can hold such a value.
    QTest::newRow("unknown effect kept") << 9 << 400 << 400;
}

void TestPageCanvas::transitionSettings() {
    QFETCH(int, effect);
    QFETCH(int, milliseconds);
    QFETCH(int, storedDuration);
    PageCanvas canvas;
    canvas.setTransition(PageCanvas::Transition(effect), milliseconds);
    QCOMPARE(int(canvas.transitionEffect()), effect);
    QCOMPARE(canvas.transitionDuration(), storedDuration);
}

void TestPageCanvas::transitionNames() {
    QCOMPARE(PageCanvas::transitionNames(),
             QStringList({QStringLiteral("None"), QStringLiteral("Fade"), QStringLiteral("Dip to black"),
                          QStringLiteral("Slide"), QStringLiteral("Wipe"), QStringLiteral("Zoom")}));
    const QMetaEnum meta = QMetaEnum::fromType<PageCanvas::Transition>();
    QCOMPARE(meta.keyCount(), 6);
    // The enumerator names differ from the display names: the key is "Dip" while the list says
    // "Dip to black", so one cannot stand in for the other.
    QCOMPARE(meta.valueToKey(PageCanvas::Dip), "Dip");
    QCOMPARE(meta.valueToKey(PageCanvas::Zoom), "Zoom");
}

void TestPageCanvas::resizedSignal() {
    PageCanvas canvas;
    QCOMPARE(canvas.minimumSize(), QSize(80, 60));
    QCOMPARE(canvas.focusPolicy(), Qt::StrongFocus);
    canvas.resize(200, 100);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    // Created after the window is exposed, so resizes that belong to showing it are not counted.
    QSignalSpy spy(&canvas, &PageCanvas::resized);
    QSize seen;
    // Reads the size while the signal is being handled, which proves it is sent after the widget
    // has taken its new size. A listener may therefore ask the canvas directly.
    connect(&canvas, &PageCanvas::resized, this, [&] { seen = canvas.size(); });
    canvas.resize(320, 240);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(seen, QSize(320, 240));
}

// Creates the QApplication that widgets need, then runs the test class. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPageCanvas)
#include "tst_pagecanvas.moc"
