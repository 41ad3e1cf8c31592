// Page turns of the presentation against the engine's own render time, and the memory a long deck
// needs. Every figure is printed beside its reference, measured in the same run, and their ratio.
//
//   bench_render                 runs everything
//   bench_render --memory DECK   (internal) pages through DECK in a fresh process, prints its peak

#include "pdf/pdfservice.h"
#include "presentation/presentation.h"
#include "tools/deck.h"

#include "benchsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QSize OutputSize(1920, 1080);
constexpr int Rounds = 5;
constexpr int DeckPages = 40;
constexpr int CachedTurns = 19;   // pages 1 to 19, each turned to with its look-ahead done
constexpr int FirstUncached = 21; // then every other page from here on, never shown or looked ahead
constexpr int LongDeckPages = 300;

// The memory bound is the cache limit plus a fixed base; see memoryBase() for its parts.
constexpr double CacheMiB = PdfService::CacheLimit / (1024.0 * 1024.0);

double statusMiB(const char *field, const QString &process = QStringLiteral("self")) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression pattern(QLatin1String(field) + QStringLiteral(":\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : -1;
}

// The peak resident size of this process and of the engine processes it started, together: what
// the machine must have for the show.
double peakWithEnginesMiB() {
    double sum = statusMiB("VmHWM");
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == QCoreApplication::applicationPid())
            sum += std::max(0.0, statusMiB("VmHWM", entry));
    }
    return sum;
}

// Counts the frames a presentation hands out and remembers the last page rendered ahead.
struct Probe {
    explicit Probe(PdfService &service, Presentation &presentation) {
        QObject::connect(&presentation, &Presentation::frameReady, &presentation,
                         [this](const QImage &image) { frames += image.isNull() ? 0 : 1; });
        QObject::connect(&service, &PdfService::rendered, &presentation,
                         [this](const QString &channel, int page, const QImage &) {
                             if (channel == QLatin1String("preload"))
                                 lastPreload = page;
                         });
        QObject::connect(&presentation, &Presentation::error, &presentation, [](const QString &message) {
            std::fprintf(stderr, "presentation error: %s\n", qPrintable(message));
        });
    }
    int frames = 0;
    int lastPreload = -1;
};

// Shows `page` (by next() or by goToPage()) and returns the time until its frame is out, in ms.
double timeTurn(Presentation &presentation, Probe &probe, int page, bool byNext) {
    const int before = probe.frames;
    QElapsedTimer timer;
    timer.start();
    if (byNext)
        presentation.next();
    else
        presentation.goToPage(page);
    if (!bench::waitUntil([&] { return probe.frames > before; }))
        return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    return presentation.shownPage() == page ? ms : -1;
}

double rawRender(QPdfDocument &document, int page) {
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const QSize size = renderPixelSize(document.pagePointSize(page), OutputSize, 0);
    QElapsedTimer timer;
    timer.start();
    const QImage image = document.render(page, size, options);
    const double ms = timer.nsecsElapsed() / 1e6;
    return image.isNull() ? -1 : ms;
}

// Each page turn is paired, while the service is idle, with a raw render of the same page on a
// document of its own, so that a turn and its reference see the same load on the machine.
bool turnBenchmark(const QString &deckPath) {
    QList<double> cached, uncached, rawCached, rawUncached;
    QPdfDocument reference;
    if (reference.load(deckPath) != QPdfDocument::Error::None)
        return false;
    rawRender(reference, 0); // the engine's font set-up, paid once per document

    // One service for all rounds, as the program keeps one: its engine's caches live as long as the
    // reference's.
    PdfService service;
    for (int round = 0; round < Rounds; ++round) {
        Presentation presentation(&service);
        Probe probe(service, presentation);
        service.load(deckPath);
        if (!bench::waitUntil([&] { return probe.frames == 1 && probe.lastPreload == 1; }))
            return false;
        const auto turn = [&](int page, bool byNext, QList<double> &turns, QList<double> &raws) {
            // The engine keeps glyphs in a process-wide cache, so whichever of the two renders a page
            // first warms it for the other: alternate the order.
            const bool referenceFirst = (turns.size() + round) % 2 == 0;
            if (referenceFirst)
                raws.append(rawRender(reference, page));
            const double ms = timeTurn(presentation, probe, page, byNext);
            if (ms < 0 ||
                (page + 1 < DeckPages && !bench::waitUntil([&] { return probe.lastPreload == page + 1; })))
                return false;
            turns.append(ms);
            if (!referenceFirst)
                raws.append(rawRender(reference, page));
            return raws.last() >= 0;
        };
        for (int page = 1; page <= CachedTurns; ++page) {
            if (!turn(page, true, cached, rawCached))
                return false;
        }
        for (int page = FirstUncached; page < DeckPages; page += 2) {
            if (!turn(page, false, uncached, rawUncached))
                return false;
        }
    }
    const double a = bench::median(cached), aRef = bench::median(rawCached);
    const double b = bench::median(uncached), bRef = bench::median(rawUncached);
    std::printf("cached page turn (look-ahead done, next() to frameReady): median %.3f ms over %lld turns\n"
                "  reference: raw QPdfDocument::render of the same pages at 1920 x 1080: median %.2f ms\n"
                "  ratio %.4f (target <= 0.05)\n",
                a, qlonglong(cached.size()), aRef, a / aRef);
    std::printf(
        "uncached page turn (page never shown, goToPage() to frameReady): median %.2f ms over %lld turns\n"
        "  reference: raw QPdfDocument::render of the same pages at 1920 x 1080: median %.2f ms\n"
        "  ratio %.3f (target <= 1.15)\n",
        b, qlonglong(uncached.size()), bRef, b / bRef);
    return true;
}

// The child: page through the whole deck on the live output, then report the peak resident size of
// the program and its engine processes.
int memoryRun(const QString &deckPath) {
    PdfService service;
    Presentation presentation(&service);
    Probe probe(service, presentation);
    service.load(deckPath);
    if (!bench::waitUntil([&] { return probe.frames == 1; }))
        return 1;
    const double afterFirstFrame = statusMiB("VmRSS");
    const int pages = service.pageCount();
    for (int page = 1; page < pages; ++page) {
        if (timeTurn(presentation, probe, page, true) < 0)
            return 1;
    }
    std::printf("%d %.1f %.1f\n", pages, afterFirstFrame, peakWithEnginesMiB());
    return 0;
}

// What the process may hold besides the image cache, in MiB:
// - 48 for the process before paging: Qt, the PDF engine and the open 300-page document with its
//   cross-reference data (the child measures this as its resident size after the first frame, about
//   40), with room for other fonts and system libraries;
// - 48 for working memory outside the cache: images alive beside the 16 cached ones (the one being
//   rendered on the worker, the live frame and the look-ahead, which may already have left the
//   cache, 7.9 each at 1920 x 1080), the engine's decoded photographs of the page being rendered
//   (5.5 each, up to three on a page) and the heap's slack around these large blocks.
double memoryBase() {
    return 48 + 48;
}

bool memoryBenchmark(const QString &deckPath) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), deckPath});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return false;
    const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
    if (fields.size() != 3)
        return false;
    const double base = memoryBase();
    const double bound = CacheMiB + base;
    const double peak = fields[2].toDouble();
    std::printf(
        "memory: peak resident size (VmHWM, program and engine processes) after paging through %s pages at "
        "1920 x 1080: %.1f MiB\n"
        "  bound: %.0f MiB = %.0f MiB image cache + %.0f MiB base (resident after the first frame: %s MiB)\n"
        "  ratio %.3f (target <= 1)\n",
        qPrintable(fields[0]), peak, bound, CacheMiB, base, qPrintable(fields[1]), peak / bound);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--memory"))
        return memoryRun(args[2]);

    QTemporaryDir dir;
    const QString deckPath = dir.filePath(QStringLiteral("deck.pdf"));
    const QString longDeckPath = dir.filePath(QStringLiteral("long.pdf"));
    if (!dir.isValid() || !deck::writeSampleDeck(deckPath, DeckPages) ||
        !deck::writeSampleDeck(longDeckPath, LongDeckPages)) {
        std::fprintf(stderr, "bench_render: cannot write the sample decks\n");
        return 1;
    }
    if (!turnBenchmark(deckPath)) {
        std::fprintf(stderr, "bench_render: page turn benchmark failed\n");
        return 1;
    }
    if (!memoryBenchmark(longDeckPath)) {
        std::fprintf(stderr, "bench_render: memory benchmark failed\n");
        return 1;
    }
    return 0;
}
