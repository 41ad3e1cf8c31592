// The reader's long-document figures: painting the scroll view while scrolling, searching the whole
// document, and how long an output render waits while a search runs. Every figure is printed beside
// its reference, measured in the same run, and their ratio.

#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "reader/scrollview.h"
#include "tools/deck.h"

#include "benchsetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPdfSearchModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QSize ViewSize(1920, 1080);
const QSize OutputSize(1920, 1080);
constexpr int ReportPages = 234;
constexpr int SearchPages = 300;
constexpr double FrameMs = 1000.0 / 60;
constexpr int SearchRounds = 9;
const QString Word = QStringLiteral("harbour");

bool loadAndWait(PdfService &service, const QString &path) {
    bool loaded = false;
    QObject::connect(&service, &PdfService::loaded, &service, [&loaded] { loaded = true; });
    service.load(path);
    return bench::waitUntil([&] { return loaded; });
}

// One frame of the reader's scroll view at 1920 x 1080, painted into an image the way the window's
// backing store is, at positions spread over the whole document. Each position is painted once its
// visible pages have arrived, so the frame holds real page images and no placeholders.
bool scrollPaintBenchmark(const QString &path) {
    PdfService service;
    if (!loadAndWait(service, path))
        return false;
    ScrollView view(&service, channels::scroll);
    view.setFrameShape(QFrame::NoFrame);
    QObject::connect(&service, &PdfService::rendered, &view,
                     [&view](const QString &channel, int page, const QImage &image) {
                         if (view.channel().pageOf(channel) >= 0)
                             view.imageReady(page, image);
                     });
    view.resize(ViewSize);
    view.show();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    QList<double> paints;
    const int maximum = view.verticalMaximum();
    constexpr int Frames = 400;
    for (int i = 0; i < Frames; ++i) {
        view.setPosition(double(maximum) * i / (Frames - 1));
        const auto visibleReady = [&] {
            const ScrollLayout &layout = view.layout();
            const double top = view.position();
            const double bottom = top + view.viewport()->height();
            const QList<int> images = view.imagePages();
            for (int page = 0; page < layout.pageRects.size(); ++page) {
                const QRect r = layout.pageRects.at(page);
                if (r.bottom() >= top && r.top() < bottom && !images.contains(page))
                    return false;
            }
            return true;
        };
        if (!bench::waitUntil(visibleReady))
            return false;
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&frame);
        view.viewport()->render(&painter);
        painter.end();
        paints.append(timer.nsecsElapsed() / 1e6);
    }
    const double paint = bench::median(paints);
    std::printf(
        "scroll view frame at %d x %d while scrolling through the %d-page report: median %.3f ms over %lld "
        "frames\n"
        "  reference: one display frame at 60 Hz: %.1f ms\n"
        "  ratio %.4f (target <= 0.25)\n",
        ViewSize.width(), ViewSize.height(), ReportPages, paint, qlonglong(paints.size()), FrameMs,
        paint / FrameMs);
    return true;
}

// The engine's own per-page search in a bare loop over the document, as the reference for the
// service's search.
double bareSearch(const QString &path, int &hits) {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return -1;
    QElapsedTimer timer;
    timer.start();
    QPdfSearchModel model;
    model.setDocument(&document);
    model.setSearchString(Word);
    hits = 0;
    for (int page = 0; page < document.pageCount(); ++page)
        hits += int(model.resultsOnPage(page).size());
    // The loop never returns to an event loop, so the model's own background search never runs.
    return timer.nsecsElapsed() / 1e6;
}

QImage rawRender(QPdfDocument &document, int page, double &ms) {
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const QSize size = renderPixelSize(document.pagePointSize(page), OutputSize, 0);
    QElapsedTimer timer;
    timer.start();
    QImage image = document.render(page, size, options);
    ms = timer.nsecsElapsed() / 1e6;
    return image;
}

bool searchBenchmarks(const QString &path) {
    PdfService service;
    if (!loadAndWait(service, path))
        return false;
    QPdfDocument reference;
    if (reference.load(path) != QPdfDocument::Error::None)
        return false;
    double warm = 0;
    rawRender(reference, 0, warm); // the engine's font set-up, paid once per document

    QList<double> searches, bare, waits, raws;
    int serviceHits = 0;
    int bareHits = 0;
    for (int round = 0; round < SearchRounds; ++round) {
        // Alternating the order keeps either side from always running on a machine the other warmed:
        // the engine keeps glyphs in a process-wide cache, so the first render of a page warms it for
        // the second.
        const int page = 10 + round * 31;
        double bareMs = 0;
        double rawMs = -1;
        if (round % 2 == 0) {
            bareMs = bareSearch(path, bareHits);
            if (rawRender(reference, page, rawMs).isNull())
                return false;
        }

        bool finished = false;
        QList<SearchHit> found;
        const QMetaObject::Connection done = QObject::connect(&service, &PdfService::searchFinished, &service,
                                                              [&](const QList<SearchHit> &hits, bool) {
                                                                  finished = true;
                                                                  found = hits;
                                                              });
        // An output render posted while the search runs, on a page the service has not rendered.
        bool rendered = false;
        double wait = 0;
        QElapsedTimer renderClock;
        const QMetaObject::Connection out = QObject::connect(
            &service, &PdfService::rendered, &service, [&](const QString &channel, int, const QImage &) {
                if (channel == channels::output.name) {
                    wait = renderClock.nsecsElapsed() / 1e6;
                    rendered = true;
                }
            });
        QElapsedTimer searchClock;
        searchClock.start();
        service.search(Word);
        QTimer::singleShot(60, &service, [&] {
            renderClock.start();
            service.render(channels::output.name, page, OutputSize, 0, channels::output.priority);
        });
        if (!bench::waitUntil([&] { return finished && rendered; }))
            return false;
        const double searchMs = searchClock.nsecsElapsed() / 1e6;
        QObject::disconnect(done);
        QObject::disconnect(out);
        serviceHits = int(found.size());

        if (round % 2 == 1) {
            bareMs = bareSearch(path, bareHits);
            if (rawRender(reference, page, rawMs).isNull())
                return false;
        }
        searches.append(searchMs);
        bare.append(bareMs);
        waits.append(wait);
        raws.append(rawMs);
    }
    const double s = bench::median(searches), sRef = bench::median(bare);
    std::printf(
        "whole-document search for \"%s\" (on every page) in %d pages: median %.1f ms over %d runs, %d hits\n"
        "  reference: bare loop of QPdfSearchModel::resultsOnPage over the same pages: median %.1f ms, %d "
        "hits\n"
        "  ratio %.3f (target <= 1.0)\n",
        qPrintable(Word), SearchPages, s, SearchRounds, serviceHits, sRef, bareHits, s / sRef);
    const double w = bench::median(waits), wRef = bench::median(raws);
    std::printf("output render posted during that search, until delivered: median %.2f ms over %d runs\n"
                "  reference: one raw QPdfDocument::render of the same page at %d x %d: median %.2f ms\n"
                "  ratio %.3f (target <= 1.2)\n",
                w, SearchRounds, OutputSize.width(), OutputSize.height(), wRef, w / wRef);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // The engine warns about every hit spelled in another case than the search text; the service
    // quiets that for its own searches, the bare reference loop would fill the screen with it.
    static const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.startsWith(QLatin1String("search string")))
                previous(type, context, message);
        });
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report.pdf"));
    const QString searchable = dir.filePath(QStringLiteral("search.pdf"));
    if (!dir.isValid() || !deck::writeReport(report, ReportPages) ||
        !deck::writeReport(searchable, SearchPages)) {
        std::fprintf(stderr, "bench_reader: cannot write the reports\n");
        return 1;
    }
    if (!scrollPaintBenchmark(report)) {
        std::fprintf(stderr, "bench_reader: scroll painting benchmark failed\n");
        return 1;
    }
    if (!searchBenchmarks(searchable)) {
        std::fprintf(stderr, "bench_reader: search benchmarks failed\n");
        return 1;
    }
    return 0;
}
