// The CPU a page transition costs: one default fade on the full-screen output window together with
// the LIVE canvas of the control window animating the same step, against the CPU time of one raw
// render of that page at the output's size. CPU time (the whole process), not wall time, since a
// transition lasts its duration whatever it costs.

#include "mainwindow/mainwindow.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "settings/preferences.h"
#include "tools/deck.h"

#include "benchsetup.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Transitions = 21;

// Process CPU time in ms, all threads, user and system.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Lets the paints that are already asked for happen.
void settle() {
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(60);
    bench::waitUntil([&] { return !pause.isActive(); });
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir dir;
    if (!bench::prepareFullHdScreen(dir))
        return 1;
    QApplication app(argc, argv);
    bench::setIdentity();

    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    if (!deck::writeSampleDeck(path, 4))
        return 1;
    {
        // The shipped defaults: the effect and duration a new user presents with.
        QSettings settings;
        prefs::transitionEffect.write(settings, prefs::transitionEffect.fallback());
        prefs::transitionMs.write(settings, prefs::transitionMs.fallback());
    }

    MainWindow window;
    window.show();
    Presentation *presentation = window.presentation();
    QList<QImage> frames;
    QObject::connect(presentation, &Presentation::frameReady, &window, [&](const QImage &image) {
        if (!image.isNull())
            frames.append(image);
    });
    window.openFile(path);
    if (!bench::waitUntil([&] { return !frames.isEmpty(); }))
        return 1;
    window.startOutput(true);
    OutputWindow *output = window.outputWindow();
    auto *live = window.findChild<PageCanvas *>(QStringLiteral("liveCanvas"));
    if (!output->isVisible() || !live) {
        std::fprintf(stderr, "output or LIVE canvas missing\n");
        return 1;
    }
    if (!bench::waitUntil([&] { return frames.last().size() == QSize(1920, 1080); }))
        return 1;
    presentation->next();
    if (!bench::waitUntil([&] { return frames.size() >= 2 && presentation->shownPage() == 1; }))
        return 1;
    bench::waitUntil([&] { return output->transitionAnimation()->state() == QAbstractAnimation::Stopped; });
    settle();
    const QImage pages[2] = {frames.at(frames.size() - 2), frames.last()};

    QPdfDocument reference;
    if (reference.load(path) != QPdfDocument::Error::None)
        return 1;
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    auto rawRender = [&](int page) {
        const double start = cpuMs();
        const QImage image = reference.render(page, pages[page].size(), options);
        return image.isNull() ? -1.0 : cpuMs() - start;
    };
    rawRender(0); // the engine's font set-up, paid once per document

    // Paints of each canvas, to show the pace of the steps beside their cost.
    struct PaintCounter final : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } outputPaints, livePaints;
    output->installEventFilter(&outputPaints);
    live->installEventFilter(&livePaints);
    QList<double> fades, raws;
    for (int i = 0; i < Transitions; ++i) {
        const int page = i % 2;
        const double start = cpuMs();
        output->setImage(pages[page], true, page ? 1 : -1);
        live->setImage(pages[page], true, page ? 1 : -1);
        bench::waitUntil([&] {
            return output->transitionAnimation()->state() == QAbstractAnimation::Stopped &&
                   live->transitionAnimation()->state() == QAbstractAnimation::Stopped;
        });
        settle();
        fades.append(cpuMs() - start);
        raws.append(rawRender(page));
    }
    const double f = bench::median(fades);
    const double r = bench::median(raws);
    std::printf("fade %d ms on the %dx%d output and the %dx%d LIVE canvas: %.1f ms CPU, reference (raw "
                "render of the page at %dx%d): %.1f ms CPU, ratio %.2f (target <= 3); paints per transition: "
                "output %.1f, LIVE %.1f\n",
                output->transitionDuration(), output->width(), output->height(), live->width(),
                live->height(), f, pages[0].width(), pages[0].height(), r, f / r,
                double(outputPaints.paints) / Transitions, double(livePaints.paints) / Transitions);
    QSettings().clear();
    return 0;
}
