// What pointing at the slide costs, against references measured in the same run:
// - one move of the laser over LIVE until the output has painted it, in CPU of the whole program
//   process, against the 16.7 ms of one display frame at 60 Hz;
// - a zoom into a box until its sharp image is on the output, in wall time, against a raw render of
//   that part of the page at the output's size on a document warmed up the same way;
// - a scripted show with the laser moving continuously (60 moves a second), in CPU of the program
//   process, against the same show without the laser. The PDF engine is a process of its own and
//   renders the same pages in both runs; its CPU is not in either figure, which makes the ratio
//   stricter, not looser.

#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "pdf/renderrequest.h"
#include "pointer/slidepointer.h"
#include "presentation/canvasgeometry.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "settings/preferences.h"
#include "tools/deck.h"

#include "benchsetup.h"
#include "benchwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int Pages = 30;
constexpr int Moves = 300;
constexpr int ZoomPages = 8;
constexpr int Presses = 15;
constexpr double FrameMs = 1000.0 / 60;
const QRectF ZoomBox(0.3, 0.25, 0.4, 0.4);

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
           usage.ru_stime.tv_usec / 1e3;
}

void pause(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    bench::waitUntil([&] { return !timer.isActive(); });
}

// Counts the paints of a widget and, after each, calls painted if set.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    std::function<void()> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            static_cast<QWidget *>(watched)->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            watched->installEventFilter(this);
            ++paints;
            if (painted)
                painted();
            return true;
        }
        return false;
    }
};

// The mouse over LIVE at a point of the slide.
void moveOverLive(PageCanvas *live, QPointF slide) {
    const QRectF page = canvasgeometry::imageRect(QSizeF(live->image().size()), QSizeF(live->size()),
                                                  live->fitWidth(), live->isTopAligned());
    const QPointF at(page.left() + slide.x() * page.width(), page.top() + slide.y() * page.height());
    QMouseEvent event(QEvent::MouseMove, at, live->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(live, &event);
}

QPointF circle(int step) {
    const double angle = step * 0.07;
    return {0.5 + 0.3 * std::cos(angle), 0.5 + 0.3 * std::sin(angle)};
}

// A show of key presses with a pause after each, as an operator talks; its CPU in ms.
double scriptedShow(MainWindow &window, const QString &path, int &frames, bool laser) {
    if (!bench::openWithOutput(window, path, frames))
        return -1;
    pause(500);
    auto *live = window.findChild<PageCanvas *>(QStringLiteral("liveCanvas"));
    QTimer mover;
    int step = 0;
    QObject::connect(&mover, &QTimer::timeout, &mover, [&] { moveOverLive(live, circle(step++)); });
    if (laser) {
        window.slidePointer()->actionPressed(Action::LaserPointer);
        mover.start(16);
    }
    const double start = cpuMs();
    for (int i = 0; i < Presses; ++i) {
        QTest::keyClick(&window, Qt::Key_Right);
        if (!bench::waitUntil([&] { return window.presentation()->shownPage() == i + 1; }))
            return -1;
        pause(400);
    }
    const double spent = cpuMs() - start;
    mover.stop();
    if (laser)
        window.slidePointer()->actionPressed(Action::LaserPointer);
    return spent;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir dir;
    if (!bench::prepareFullHdScreen(dir))
        return 1;
    QApplication app(argc, argv);
    bench::setIdentity();
    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    if (!deck::writeSampleDeck(path, Pages))
        return 1;

    MainWindow window;
    window.show();
    int frames = 0;
    int preloaded = -1;
    int prepared = -1;
    bench::watchShow(window, frames, preloaded, prepared);
    if (!bench::openWithOutput(window, path, frames))
        return 1;
    OutputWindow *output = window.outputWindow();
    auto *live = window.findChild<PageCanvas *>(QStringLiteral("liveCanvas"));
    SlidePointer *pointer = window.slidePointer();
    pause(500);

    // One move until the output has painted the dot.
    pointer->actionPressed(Action::LaserPointer);
    PaintCounter painted(pointer->outputOverlay());
    moveOverLive(live, circle(0));
    bench::waitUntil([&] { return painted.paints > 0; });
    pause(100);
    const double moveStart = cpuMs();
    for (int i = 1; i <= Moves; ++i) {
        const int before = painted.paints;
        moveOverLive(live, circle(i * 5));
        if (!bench::waitUntil([&] { return painted.paints > before; }))
            return 1;
    }
    const double perMove = (cpuMs() - moveStart) / Moves;
    std::printf("laser move until the output painted it (%d moves, output %dx%d): %.3f ms CPU each, "
                "reference (one frame at 60 Hz): %.1f ms, ratio %.3f\n",
                Moves, output->width(), output->height(), perMove, FrameMs, perMove / FrameMs);
    pointer->actionPressed(Action::LaserPointer);

    // Zoom into the box until the sharp frame is painted.
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return 1;
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const QSize box = window.presentation()->outputSize();
    QList<double> zooms;
    QList<double> arrivals;
    QList<double> raws;
    for (int i = 0; i < ZoomPages; ++i) {
        const int page = 3 + 2 * i;
        window.presentation()->goToPage(page);
        // Zoomed into once the page has come in: frames of its transition painted meanwhile would
        // be measured as the zoom's.
        if (!bench::waitUntil(
                [&] { return window.presentation()->shownPage() == page && !output->inTransition(); }))
            return 1;
        pause(300);
        pointer->actionPressed(Action::ZoomBox);
        const QRectF onLive =
            canvasgeometry::imageRect(QSizeF(live->image().size()), QSizeF(live->size()), false, true);
        const auto mouse = [&](QEvent::Type type, QPointF slide) {
            const QPointF at(onLive.left() + slide.x() * onLive.width(),
                             onLive.top() + slide.y() * onLive.height());
            QMouseEvent event(
                type, at, live->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(live, &event);
        };
        mouse(QEvent::MouseButtonPress, ZoomBox.topLeft());
        mouse(QEvent::MouseMove, ZoomBox.center());
        // The sharp frame is the output's first paint with the image in it, which the program may
        // paint the moment the image arrives; the release paints the box dimmed before it.
        double arrived = -1;
        double sharpAt = -1;
        QElapsedTimer timer;
        const QMetaObject::Connection arrival = QObject::connect(
            window.pdfService(), &PdfService::rendered, pointer, [&](const QString &channel) {
                if (channel == QLatin1String("zoom") && arrived < 0)
                    arrived = timer.nsecsElapsed() / 1e6;
            });
        painted.painted = [&] {
            if (sharpAt < 0 && !pointer->zoomImage().isNull())
                sharpAt = timer.nsecsElapsed() / 1e6;
        };
        timer.start();
        mouse(QEvent::MouseButtonRelease, ZoomBox.bottomRight());
        // Waited for asleep, as the program waits in a show: polling meanwhile would take a core
        // from the engine that draws the part.
        const bool sharp = bench::waitUntil([&] { return sharpAt >= 0 && arrived >= 0; });
        QObject::disconnect(arrival);
        painted.painted = nullptr;
        if (!sharp)
            return 1;
        zooms.append(sharpAt);
        arrivals.append(arrived);
        pointer->actionPressed(Action::ZoomBox);

        // The raw part on a document that has drawn the page once, as the engine has for the frame.
        const QRectF clip = pointer->box().isEmpty() ? ZoomBox : pointer->box();
        const QSize pixels = renderPixelSize(document.pagePointSize(page), box, 0, clip);
        document.render(page, renderPixelSize(document.pagePointSize(page), box, 0), options);
        const ClipGeometry geometry = renderClipGeometry(pixels, 0, clip);
        QPdfDocumentRenderOptions part = options;
        part.setScaledSize(geometry.scaledSize);
        part.setScaledClipRect(geometry.scaledClip);
        QElapsedTimer raw;
        raw.start();
        document.render(page, geometry.scaledClip.size(), part);
        raws.append(raw.nsecsElapsed() / 1e6);
    }
    const double zoom = bench::median(zooms);
    const double rawZoom = bench::median(raws);
    const double arrival = bench::median(arrivals);
    std::printf("zoom into a box until the sharp frame is painted (%d pages, output %dx%d): %.1f ms median "
                "(image in the program after %.1f ms), reference (raw render of that part at the output "
                "size): %.1f ms, ratio %.2f\n",
                ZoomPages, output->width(), output->height(), zoom, arrival, rawZoom, zoom / rawZoom);

    // The same show with and without the laser, each on the document opened afresh.
    const double plain = scriptedShow(window, path, frames, false);
    const double withLaser = scriptedShow(window, path, frames, true);
    if (plain <= 0 || withLaser <= 0)
        return 1;
    std::printf("show of %d key presses with the laser moving at 60 Hz over LIVE: %.0f ms CPU, reference "
                "(the same show without it): %.0f ms CPU, ratio %.2f\n",
                Presses, withLaser, plain, withLaser / plain);
    QSettings().clear();
    return 0;
}
