// A real key press (Right) on the control window until the output window holds the new frame, with
// the page already preloaded, against the presentation's own cached page turn in the same window:
// the difference is what the input router, the dispatch and the live status refresh add. And the
// same key press until the output window has painted the new page, against one raw render of that
// page at the output's size: what the audience waits for after a click, next to what a render costs.
// And a jump to a page not rendered yet, right after a deck opened, until the output has painted it,
// against a raw render of that page: what the background work of the strip and NEXT adds.

#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "settings/preferences.h"
#include "tools/deck.h"

#include "benchsetup.h"
#include "benchwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Pages = 91;
constexpr int Turns = 30; // of each kind, alternating
// The uncached jumps: pages of the 60-page deck never shown before, each jumped to several times
// because the engine's own time for one page varies by half from one render to the next here.
constexpr int JumpTargets = 9;
constexpr int JumpPasses = 5;
constexpr QSize JumpBox(1920, 1080);

constexpr int jumpTarget(int i) {
    return 20 + 3 * i;
}

// The raw render a jump is set against. The engine keeps what a document has decoded (the
// photographs several pages share), so it renders on a document opened afresh, as the program's is
// at the jump, once its first page has been rendered as the program's has.
double rawJumpRender(const QString &deck, int page) {
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    QPdfDocument fresh;
    if (fresh.load(deck) != QPdfDocument::Error::None)
        return -1;
    if (fresh.render(0, renderPixelSize(fresh.pagePointSize(0), JumpBox, 0), options).isNull())
        return -1;
    const QSize size = renderPixelSize(fresh.pagePointSize(page), JumpBox, 0);
    QElapsedTimer timer;
    timer.start();
    if (fresh.render(page, size, options).isNull())
        return -1;
    return timer.nsecsElapsed() / 1e6;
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
    const QString longDeck = dir.filePath(QStringLiteral("sixty.pdf"));
    if (!deck::writeSampleDeck(longDeck, 60))
        return 1;

    {
        // Cut changes: the figures are about when the new page is up, not about an animation.
        QSettings settings;
        prefs::transitionEffect.write(settings, PageCanvas::None);
    }
    MainWindow window;
    window.show();
    PdfService *service = window.pdfService();
    Presentation *presentation = window.presentation();
    int frames = 0;
    int preloaded = -1;
    int prepared = -1;
    bench::watchShow(window, frames, preloaded, prepared);

    if (!bench::openWithOutput(window, path, frames))
        return 1;

    // Each turn starts from a quiet queue: the next page is in the cache, NEXT is drawn, and the
    // router's debounce interval has passed since the previous key.
    auto settle = [&] {
        const int shown = presentation->shownPage();
        bench::spinUntil([&] { return preloaded == shown + 1 && prepared == shown + 1; });
        QTest::qWait(160);
    };
    auto turn = [&](const std::function<void()> &step) {
        settle();
        const int before = frames;
        const qint64 key = window.outputWindow()->image().cacheKey();
        QElapsedTimer timer;
        timer.start();
        step();
        bench::spinUntil([&] { return frames > before && window.outputWindow()->image().cacheKey() != key; });
        return timer.nsecsElapsed() / 1e6;
    };

    bench::PaintProbe probe(window.outputWindow());
    probe.clock.start();
    auto painted = [&] {
        settle();
        const qint64 key = window.outputWindow()->image().cacheKey();
        const qint64 start = probe.clock.nsecsElapsed();
        QTest::keyClick(&window, Qt::Key_Right);
        bench::spinUntil([&] { return probe.paintedAt > start && probe.paintedKey != key; });
        return (probe.paintedAt - start) / 1e6;
    };

    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return 1;
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    auto rawRender = [&](int page) {
        const QSize size = renderPixelSize(document.pagePointSize(page), QSize(1920, 1080), 0);
        QElapsedTimer timer;
        timer.start();
        const QImage image = document.render(page, size, options);
        return image.isNull() ? -1.0 : timer.nsecsElapsed() / 1e6;
    };
    rawRender(0); // the engine's font set-up, paid once per document

    QList<double> keys, reference, paints, raws;
    for (int i = 0; i < Turns; ++i) {
        keys.append(turn([&] { QTest::keyClick(&window, Qt::Key_Right); }));
        reference.append(turn([&] { presentation->next(); }));
    }
    for (int i = 0; i < Turns; ++i) {
        paints.append(painted());
        raws.append(rawRender(presentation->shownPage()));
    }
    if (presentation->shownPage() != 3 * Turns) {
        std::fprintf(stderr, "expected page %d, at %d\n", 3 * Turns, presentation->shownPage());
        return 1;
    }
    const double k = bench::median(keys);
    const double r = bench::median(reference);
    std::printf("key press Right to new output frame (cached): %.3f ms, reference (Presentation::next to "
                "frameReady, cached): %.3f ms, ratio %.2f (target <= 1.2)\n",
                k, r, k / r);
    const double p = bench::median(paints);
    const double raw = bench::median(raws);
    std::printf("key press Right to the output painted (cut, cached): %.3f ms, reference (raw render of the "
                "page at 1920x1080): %.3f ms, ratio %.2f (target <= 0.25)\n",
                p, raw, p / raw);

    // A jump to a page never shown right after opening, while the page strip, the NEXT preview and
    // the page after the live one are still being rendered, on the side engine: the audience's engine
    // is free for the jump, which shares only the machine with that work. Each round reopens the
    // deck, which empties the cache, and ends when the output has painted the page.
    if (presentation->outputSize() != JumpBox) {
        std::fprintf(stderr, "the output is not %dx%d\n", JumpBox.width(), JumpBox.height());
        return 1;
    }
    QList<QList<double>> jumps(JumpTargets), jumpRaws(JumpTargets);
    for (int pass = 0; pass < JumpPasses; ++pass) {
        for (int i = 0; i < JumpTargets; ++i) {
            const int before = frames;
            window.openFile(longDeck);
            if (!bench::spinUntil([&] { return frames > before && presentation->shownPage() == 0; }))
                return 1;
            const int target = jumpTarget(i);
            const qint64 start = probe.clock.nsecsElapsed();
            presentation->goToPage(target);
            // Asleep until the page is painted, as the program's own thread would be: a polling
            // wait would take its share of the machine from the worker's render.
            if (!bench::waitUntil([&] {
                    return presentation->shownPage() == target && probe.paintedAt > start &&
                           probe.paintedKey == presentation->currentFrame().cacheKey();
                }))
                return 1;
            jumps[i].append((probe.paintedAt - start) / 1e6);

            // The engine's one lock would make the raw render wait for the program's worker, and
            // its background renders would compete with it: a tiny render that goes before them
            // all tells when the worker is free, and closing the document there leaves it idle.
            bool idle = false;
            QObject waiting;
            QObject::connect(service, &PdfService::rendered, &waiting, [&](const QString &channel) {
                if (channel == QLatin1String("bench")) {
                    service->close();
                    idle = true;
                }
            });
            service->render(QStringLiteral("bench"), target, QSize(8, 8), 0, 1000);
            if (!bench::waitUntil([&] { return idle; }))
                return 1;
            jumpRaws[i].append(rawJumpRender(longDeck, target));
            if (jumpRaws[i].last() < 0)
                return 1;
        }
    }
    QList<double> jumpMedians, rawMedians, jumpRatios;
    for (int i = 0; i < JumpTargets; ++i) {
        jumpMedians.append(bench::median(jumps[i]));
        rawMedians.append(bench::median(jumpRaws[i]));
        jumpRatios.append(jumpMedians.last() / rawMedians.last());
    }
    std::printf("uncached jump right after opening a 60-page deck (strip and NEXT still rendering) until the "
                "output painted it: %.3f ms, reference (raw render of the same page on a freshly opened "
                "document): %.3f ms, median ratio per page %.2f (target <= 1.2)\n",
                bench::median(jumpMedians), bench::median(rawMedians), bench::median(jumpRatios));
    QSettings().clear();
    return 0;
}
