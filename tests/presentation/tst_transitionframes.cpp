// Every transition, at a quarter, half and three quarters of its duration, must look like the plain
// drawing of both pages it describes: each page scaled smoothly into its own rectangle, composed with
// the effect's opacity, translation, clip or scale over black. The reference below draws exactly
// that, with nothing cached, so any shortcut the canvas takes to paint faster is held to it.

#include "presentation/canvasgeometry.h"
#include "presentation/pagecanvas.h"

#include "testpdf.h"

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

// A page with smooth gradients, hard edges and a corner mark, so a shift, a scale or a wrong blend
// of either page shows up.
QImage pattern(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int band = ((x + seed * 7) / 16 + y / 16) % 2;
            line[x] = qRgb((x * 255 / size.width() + seed * 60) % 256, (y * 255 / size.height()) % 256,
                           band ? 230 - seed * 40 : 30 + seed * 20);
        }
    }
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 5, size.height() / 5, seed ? Qt::white : Qt::black);
    return image;
}

QImage scaledForTarget(const QImage &image, const QRectF &target) {
    const QSize pixels = target.size().toSize();
    if (pixels.isEmpty() || pixels.width() >= image.width() || pixels.height() >= image.height())
        return image;
    return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage reference(QSize size, bool topAligned, const QImage &fromImage, const QImage &toImage, int effect,
                 int direction, double p) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double w = size.width();
    const double h = size.height();
    const double d = direction;
    const QRectF from = canvasgeometry::imageRect(QSizeF(fromImage.size()), QSizeF(size), false, topAligned);
    const QRectF to = canvasgeometry::imageRect(QSizeF(toImage.size()), QSizeF(size), false, topAligned);
    const QImage previous = scaledForTarget(fromImage, from);
    const QImage next = scaledForTarget(toImage, to);
    switch (effect) {
    case PageCanvas::Fade:
        painter.drawImage(from, previous);
        painter.setOpacity(p);
        painter.drawImage(to, next);
        break;
    case PageCanvas::Dip:
        painter.setOpacity(p < 0.5 ? 1.0 - 2.0 * p : 2.0 * p - 1.0);
        painter.drawImage(p < 0.5 ? from : to, p < 0.5 ? previous : next);
        break;
    case PageCanvas::Slide:
        painter.translate(-w * p * d, 0.0);
        painter.drawImage(from, previous);
        painter.translate(d * w, 0.0);
        painter.drawImage(to, next);
        break;
    case PageCanvas::Wipe:
        painter.drawImage(from, previous);
        painter.setClipRect(d > 0 ? QRectF(0.0, 0.0, p * w, h) : QRectF((1.0 - p) * w, 0.0, p * w, h));
        painter.drawImage(to, next);
        break;
    case PageCanvas::Zoom: {
        painter.drawImage(from, previous);
        painter.setOpacity(p);
        const double s = 0.85 + 0.15 * p;
        painter.translate(w * 0.5, h * 0.5);
        painter.scale(s, s);
        painter.translate(-w * 0.5, -h * 0.5);
        painter.drawImage(to, next);
        break;
    }
    default:
        break;
    }
    return frame;
}

// The share of pixels whose channels differ by more than `tolerance`, and the largest difference.
QPair<double, int> difference(const QImage &a, const QImage &b, int tolerance) {
    qint64 off = 0;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = std::abs(qRed(la[x]) - qRed(lb[x]));
            const int dg = std::abs(qGreen(la[x]) - qGreen(lb[x]));
            const int db = std::abs(qBlue(la[x]) - qBlue(lb[x]));
            const int worst = std::max({dr, dg, db});
            largest = std::max(largest, worst);
            off += worst > tolerance ? 1 : 0;
        }
    }
    return {double(off) / (double(a.width()) * a.height()), largest};
}

bool whole(double value) {
    return std::abs(value - std::round(value)) < 1e-9;
}

bool matches(const QImage &shot, const QImage &expected) {
    return shot.size() == expected.size() && difference(shot, expected, 6).first <= 0.01;
}

} // namespace

class TestTransitionFrames final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }
    void frames_data();
    void frames();
    void stepsOnScreen_data();
    void stepsOnScreen();
    void firstStepIsTheFirstThatChangesAPixel_data();
    void firstStepIsTheFirstThatChangesAPixel();
    void paintsOnlyTheStepsOfTheSchedule();
    void fadeBoxFollowsAResize();
    void pagesOffTheWholePixels_data();
    void pagesOffTheWholePixels();
};

void TestTransitionFrames::frames_data() {
    QTest::addColumn<QSize>("canvasSize");
    QTest::addColumn<bool>("topAligned");
    QTest::addColumn<QSize>("fromSize");
    QTest::addColumn<QSize>("toSize");

    struct Layout {
        const char *name;
        QSize canvas;
        bool topAligned;
        QSize from;
        QSize to;
    };
    // The output (pages at its pixel size, centred), the LIVE canvas (output frames scaled down,
    // top aligned) and a change between pages of different shapes.
    const Layout layouts[] = {
        {"output", {320, 180}, false, {240, 180}, {240, 180}},
        {"live", {150, 120}, true, {320, 180}, {320, 180}},
        {"mixed", {320, 180}, false, {320, 180}, {135, 180}},
    };
    const struct {
        const char *name;
        PageCanvas::Transition effect;
        int direction;
    } effects[] = {
        {"fade", PageCanvas::Fade, 1},   {"dip", PageCanvas::Dip, 1},
        {"slide", PageCanvas::Slide, 1}, {"slide back", PageCanvas::Slide, -1},
        {"wipe", PageCanvas::Wipe, 1},   {"wipe back", PageCanvas::Wipe, -1},
        {"zoom", PageCanvas::Zoom, 1},
    };
    QTest::addColumn<PageCanvas::Transition>("effect");
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("time");
    for (const Layout &layout : layouts)
        for (const auto &e : effects)
            for (const double time : {0.25, 0.5, 0.75})
                QTest::addRow("%s %s %.2f", layout.name, e.name, time)
                    << layout.canvas << layout.topAligned << layout.from << layout.to << e.effect
                    << e.direction << time;
}

void TestTransitionFrames::frames() {
    QFETCH(QSize, canvasSize);
    QFETCH(bool, topAligned);
    QFETCH(QSize, fromSize);
    QFETCH(QSize, toSize);
    QFETCH(PageCanvas::Transition, effect);
    QFETCH(int, direction);
    QFETCH(double, time);

    PageCanvas canvas;
    canvas.resize(canvasSize);
    canvas.setTopAligned(topAligned);
    canvas.setTransition(effect, 1000);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    const QImage from = pattern(fromSize, 0);
    const QImage to = pattern(toSize, 1);
    canvas.setImage(from);
    canvas.setImage(to, true, direction);
    canvas.transitionAnimation()->pause();
    canvas.transitionAnimation()->setCurrentTime(int(time * 1000));
    const double p = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(time);
    QCOMPARE(canvas.progress(), p);

    const QImage shot = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = reference(canvasSize, topAligned, from, to, effect, direction, p);
    QCOMPARE(shot.size(), expected.size());
    // Rounding of blends and of edges that fall between pixels may differ a little, nothing more.
    const auto [share, largest] = difference(shot, expected, 6);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 % of the pixels differ, by up to %2")
                                           .arg(share * 100, 0, 'f', 2)
                                           .arg(largest)));
}

// What the window really shows while a transition runs step by step: steps may repaint only what
// they change, so the picture on screen is the sum of several partial paints and must still be the
// whole frame of the current step. A blacked-out canvas stays black throughout.
// Pages alike but for a box, as slides of one template are, on a canvas that shows them at their
// size or scaled down: a fade repaints only that box, and the screen must still show every pixel of
// the whole step.
void TestTransitionFrames::stepsOnScreen_data() {
    QTest::addColumn<PageCanvas::Transition>("effect");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("blackout");
    QTest::addColumn<QSize>("pageSize");
    QTest::addColumn<QRect>("differing");
    const QSize page(240, 180);
    QTest::newRow("fade") << PageCanvas::Fade << 1 << false << page << QRect();
    QTest::newRow("wipe") << PageCanvas::Wipe << 1 << false << page << QRect();
    QTest::newRow("wipe back") << PageCanvas::Wipe << -1 << false << page << QRect();
    QTest::newRow("slide blacked out") << PageCanvas::Slide << 1 << true << page << QRect();
    QTest::newRow("fade within a box") << PageCanvas::Fade << 1 << false << page << QRect(100, 70, 60, 40);
    QTest::newRow("fade within a box, scaled")
        << PageCanvas::Fade << 1 << false << QSize(720, 540) << QRect(301, 203, 91, 57);
}

void TestTransitionFrames::stepsOnScreen() {
    QFETCH(PageCanvas::Transition, effect);
    QFETCH(int, direction);
    QFETCH(bool, blackout);
    QFETCH(QSize, pageSize);
    QFETCH(QRect, differing);

    const QSize size(320, 180);
    PageCanvas canvas;
    canvas.resize(size);
    canvas.setTransition(effect, 1000);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    const QImage from = pattern(pageSize, 0);
    QImage to = pattern(pageSize, 1);
    if (!differing.isNull()) {
        const QImage inside = to.copy(differing);
        to = from.copy();
        QPainter(&to).drawImage(differing.topLeft(), inside);
    }
    // What stays alike is repainted by no step: a full repaint would blend it with itself, and
    // rounding may move it by one.
    auto same = [&](const QImage &shot, const QImage &expected) {
        return differing.isNull()
                   ? matches(shot, expected)
                   : shot.size() == expected.size() && difference(shot, expected, 1).first == 0;
    };
    canvas.setImage(from);
    canvas.setBlackout(blackout);
    canvas.setImage(to, true, direction);
    canvas.transitionAnimation()->pause();
    auto onScreen = [&] {
        return canvas.screen()->grabWindow(canvas.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    QImage black(size, QImage::Format_RGB32);
    black.fill(Qt::black);
    for (const int ms : {100, 250, 400, 500, 750, 900}) {
        canvas.transitionAnimation()->setCurrentTime(ms);
        const QImage expected =
            blackout ? black : reference(size, false, from, to, effect, direction, canvas.progress());
        QTRY_VERIFY2(same(onScreen(), expected), qPrintable(QStringLiteral("at %1 ms").arg(ms)));
    }
    canvas.transitionAnimation()->setCurrentTime(1000);
    QCOMPARE(canvas.transitionAnimation()->state(), QAbstractAnimation::Stopped);
    const QImage end = blackout ? black : reference(size, false, to, to, PageCanvas::Fade, 1, 1.0);
    QTRY_VERIFY(same(onScreen(), end));
}

// A transition's steps start where the curve first changes a pixel of the highest contrast there
// is (white and black, either way round): one millisecond earlier the painted frame is still the old
// page, at the first step it is not. From there a step comes every display frame, the last at the
// end.
void TestTransitionFrames::firstStepIsTheFirstThatChangesAPixel_data() {
    QTest::addColumn<PageCanvas::Transition>("effect");
    QTest::addColumn<int>("duration");
    QTest::newRow("fade") << PageCanvas::Fade << 400;
    QTest::newRow("long fade") << PageCanvas::Fade << 3000;
    QTest::newRow("dip") << PageCanvas::Dip << 400;
    QTest::newRow("slide") << PageCanvas::Slide << 400;
    QTest::newRow("wipe") << PageCanvas::Wipe << 400;
    QTest::newRow("zoom") << PageCanvas::Zoom << 400;
}

void TestTransitionFrames::firstStepIsTheFirstThatChangesAPixel() {
    QFETCH(PageCanvas::Transition, effect);
    QFETCH(int, duration);
    const QSize size(320, 180);
    PageCanvas canvas;
    canvas.resize(size);
    canvas.setTransition(effect, duration);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));

    const QList<double> times = canvas.transitionFrameTimes();
    QVERIFY(times.size() > 2);
    const double frame = 1000.0 / canvas.screen()->refreshRate();
    for (qsizetype i = 1; i + 1 < times.size(); ++i)
        QCOMPARE(times.at(i) - times.at(i - 1), frame);
    QCOMPARE(times.last(), double(duration));
    QVERIFY(times.last() - times.at(times.size() - 2) <= frame);

    const int first = int(times.first());
    QCOMPARE(double(first), times.first());
    QVERIFY(first > 0);
    auto solid = [size](QRgb color) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return image;
    };
    bool changed = false;
    for (const auto &[from, to] :
         {std::pair{qRgb(0, 0, 0), qRgb(255, 255, 255)}, std::pair{qRgb(255, 255, 255), qRgb(0, 0, 0)}}) {
        canvas.setImage(solid(from));
        canvas.setImage(solid(to), true, 1);
        canvas.transitionAnimation()->pause();
        canvas.transitionAnimation()->setCurrentTime(first - 1);
        QCOMPARE(canvas.grab().toImage().convertToFormat(QImage::Format_RGB32), solid(from));
        canvas.transitionAnimation()->setCurrentTime(first);
        changed |= canvas.grab().toImage().convertToFormat(QImage::Format_RGB32) != solid(from);
    }
    QVERIFY(changed);
}

// Left to run, a transition paints its steps at the curve's value at the times of its schedule:
// nothing before the first step that changes a pixel (not the old page again at progress 0), each
// step further on than the last (a busy moment skips steps, it does not repeat them), and the new
// page whole at the end.
void TestTransitionFrames::paintsOnlyTheStepsOfTheSchedule() {
    struct Recorder final : PageCanvas {
        QList<double> steps; // progress of each paint during the transition
        int paints = 0;
        void paintEvent(QPaintEvent *event) override {
            ++paints;
            if (inTransition())
                steps.append(progress());
            PageCanvas::paintEvent(event);
        }
    } canvas;
    canvas.resize(320, 180);
    canvas.setTransition(PageCanvas::Fade, 400);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QImage black(canvas.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage white(canvas.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    canvas.paints = 0;
    canvas.setImage(black);
    QTRY_VERIFY(canvas.paints > 0);
    QList<double> schedule;
    for (const double t : canvas.transitionFrameTimes())
        schedule.append(QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t / 400.0));

    canvas.setImage(white, true, 1);
    QTRY_VERIFY(!canvas.inTransition());
    QVERIFY(!canvas.steps.isEmpty());
    for (qsizetype i = 0; i < canvas.steps.size(); ++i) {
        const double p = canvas.steps.at(i);
        QVERIFY2(std::any_of(schedule.cbegin(), schedule.cend(),
                             [p](double step) { return qFuzzyCompare(p, step); }),
                 qPrintable(QStringLiteral("painted at progress %1, not a step").arg(p)));
        QVERIFY(p >= canvas.firstVisibleProgress());
        if (i > 0)
            QVERIFY(p > canvas.steps.at(i - 1));
    }
    // The end, the new page whole, is on screen too.
    QTRY_COMPARE(canvas.screen()->grabWindow(canvas.winId()).toImage().convertToFormat(QImage::Format_RGB32),
                 white);
}

// The box a fade repaints moves with the pages when the canvas changes size in the middle of it.
void TestTransitionFrames::fadeBoxFollowsAResize() {
    PageCanvas canvas;
    canvas.resize(320, 180);
    canvas.setTransition(PageCanvas::Fade, 1000);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    const QImage from = pattern({240, 180}, 0);
    QImage to = from.copy();
    const QRect differing(100, 70, 60, 40);
    QPainter(&to).drawImage(differing.topLeft(), pattern({240, 180}, 1).copy(differing));
    canvas.setImage(from);
    canvas.setImage(to, true, 1);
    canvas.transitionAnimation()->pause();
    canvas.transitionAnimation()->setCurrentTime(250);
    auto onScreen = [&] {
        return canvas.screen()->grabWindow(canvas.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto same = [](const QImage &shot, const QImage &expected) {
        return shot.size() == expected.size() && difference(shot, expected, 1).first == 0;
    };
    QTRY_VERIFY(
        same(onScreen(), reference({320, 180}, false, from, to, PageCanvas::Fade, 1, canvas.progress())));
    canvas.resize(480, 240);
    QTRY_COMPARE(onScreen().size(), QSize(480, 240));
    canvas.transitionAnimation()->setCurrentTime(600);
    QTRY_VERIFY(
        same(onScreen(), reference({480, 240}, false, from, to, PageCanvas::Fade, 1, canvas.progress())));
}

// A page whose box does not fall on whole pixels (centred at half a pixel, or a copy rounded to
// whole pixels filling a box a fraction of a pixel smaller) looks exactly as the plain smooth draw
// of it into its box makes it, in every repaint, at rest and in the middle of a fade.
void TestTransitionFrames::pagesOffTheWholePixels_data() {
    QTest::addColumn<QSize>("canvasSize");
    QTest::addColumn<bool>("topAligned");
    QTest::addColumn<QSize>("pageSize");
    QTest::newRow("half a pixel in") << QSize(241, 180) << false << QSize(240, 180);
    QTest::newRow("LIVE, a hair smaller than its copy") << QSize(727, 545) << true << QSize(1920, 1080);
    QTest::newRow("LIVE, both") << QSize(701, 400) << true << QSize(1440, 1080);
}

void TestTransitionFrames::pagesOffTheWholePixels() {
    QFETCH(QSize, canvasSize);
    QFETCH(bool, topAligned);
    QFETCH(QSize, pageSize);
    PageCanvas canvas;
    canvas.resize(canvasSize);
    canvas.setTopAligned(topAligned);
    canvas.setTransition(PageCanvas::Fade, 1000);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    const QRectF box = canvasgeometry::imageRect(QSizeF(pageSize), QSizeF(canvasSize), false, topAligned);
    QVERIFY(!whole(box.left()) || !whole(box.width()) || !whole(box.height()));
    const QImage from = pattern(pageSize, 0);
    const QImage to = pattern(pageSize, 1);
    auto shot = [&] { return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32); };

    canvas.setImage(from);
    const QImage still = reference(canvasSize, topAligned, from, from, PageCanvas::Fade, 1, 1.0);
    // Twice: the first paint makes the copies, the second draws from them.
    for (int paint = 0; paint < 2; ++paint)
        QCOMPARE(difference(shot(), still, 0).second, 0);

    canvas.setImage(to, true, 1);
    canvas.transitionAnimation()->pause();
    canvas.transitionAnimation()->setCurrentTime(500);
    const QImage halfway =
        reference(canvasSize, topAligned, from, to, PageCanvas::Fade, 1, canvas.progress());
    for (int paint = 0; paint < 2; ++paint)
        QCOMPARE(difference(shot(), halfway, 0).second, 0);
}

QTEST_MAIN(TestTransitionFrames)
#include "tst_transitionframes.moc"
