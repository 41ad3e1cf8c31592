// A page turn's update of the speaker notes panel, from the new live page to the panel painted
// again, against a display frame: the notes must never hold the desk's frame up. Measured for the
// operator's notes file (Markdown), for annotations, and for long notes that scroll.
//
// And a page turn of a deck that keeps its notes beside or below its slides (only the slide half
// drawn, as a clip) against the same turn of the same slides without notes, measured alternately.

#include "notes/notesroom.h"
#include "notesdesk/notespanel.h"
#include "pdf/annotationreader.h"
#include "pdf/documentnotes.h"
#include "pdf/pdfservice.h"
#include "presentation/presentation.h"
#include "tools/deck.h"

#include "benchsetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

#include <fcntl.h>

namespace {

constexpr int Pages = 24;
constexpr int Turns = 200;
constexpr int SplitSlides = 36;
constexpr int SplitRounds = 4;
constexpr int ScanRuns = 9;

DocumentNotes annotated() {
    DocumentNotes notes;
    notes.contentHash = QString(64, QLatin1Char('e'));
    for (int page = 0; page < Pages; ++page) {
        notes.labels.append(QString::number(page + 1));
        notes.annotations.append({deck::speakerNote(page)});
    }
    return notes;
}

// The median and the worst time of Turns page turns, each until the panel has painted.
std::pair<double, double> turns(NotesRoom &room, NotesPanel &panel) {
    QList<double> times;
    QElapsedTimer clock;
    for (int turn = 0; turn < Turns; ++turn) {
        clock.start();
        room.setLivePage(turn % Pages);
        panel.repaint();
        times.append(clock.nsecsElapsed() / 1e6);
    }
    return {bench::median(times), *std::max_element(times.cbegin(), times.cend())};
}

// One deck on its own service and output, turned to pages never shown nor looked ahead at
// (goToPage) and to the page looked ahead at (next), each until its frame is out.
struct Turner {
    PdfService service;
    Presentation presentation{&service};
    int frames = 0;
    int lastPreload = -1;

    bool open(const QString &path) {
        QObject::connect(&presentation, &Presentation::frameReady, &presentation,
                         [this](const QImage &image) { frames += image.isNull() ? 0 : 1; });
        QObject::connect(&service, &PdfService::rendered, &presentation,
                         [this](const QString &channel, int page, const QImage &) {
                             if (channel == QLatin1String("preload"))
                                 lastPreload = page;
                         });
        service.load(path);
        return bench::waitUntil([this] { return frames == 1 && lastPreload == 1; });
    }
    // The time to page's frame, with the look-ahead after it done, or -1.
    double turn(int page, bool byNext) {
        const int before = frames;
        QElapsedTimer clock;
        clock.start();
        if (byNext)
            presentation.next();
        else
            presentation.goToPage(page);
        if (!bench::waitUntil([&] { return frames > before; }))
            return -1;
        const double ms = clock.nsecsElapsed() / 1e6;
        if (presentation.shownPage() != page ||
            !bench::waitUntil([&] { return lastPreload == page + 1 || page + 1 >= SplitSlides; }))
            return -1;
        return ms;
    }
};

// Median turns of the split deck and of the whole one, uncached and cached; false on a failure.
bool splitTurns(deck::DeckNotes notes, const QTemporaryDir &dir) {
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    const QString split = dir.filePath(QStringLiteral("split-%1.pdf").arg(int(notes)));
    if (!QFileInfo::exists(whole) && !deck::writeSampleDeck(whole, SplitSlides))
        return false;
    if (!deck::writeSampleDeck(split, SplitSlides, notes))
        return false;
    QList<double> wholeUncached, splitUncached, wholeCached, splitCached;
    for (int round = 0; round < SplitRounds; ++round) {
        Turner plain, halves;
        if (!plain.open(whole) || !halves.open(split) || !halves.service.slideLayout().hasPageNotes())
            return false;
        // Pages 2, 5, 8, ... by goToPage are never looked ahead at; each is followed by next() to
        // the page after it, which was, and whose look-ahead is the page before the next jump.
        for (int page = 2; page + 1 < SplitSlides; page += 3) {
            const bool splitFirst = (page / 3 + round) % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                const bool isSplit = (side == 0) == splitFirst;
                Turner &turner = isSplit ? halves : plain;
                const double uncached = turner.turn(page, false);
                const double cached = turner.turn(page + 1, true);
                if (uncached < 0 || cached < 0)
                    return false;
                (isSplit ? splitUncached : wholeUncached).append(uncached);
                (isSplit ? splitCached : wholeCached).append(cached);
            }
        }
    }
    const char *name = notes == deck::DeckNotes::Bottom ? "below" : "beside";
    const double u = bench::median(splitUncached) / bench::median(wholeUncached);
    const double c = bench::median(splitCached) / bench::median(wholeCached);
    std::printf("page turn of a deck with notes %s its slides / the same slides without, target <= 1.1:\n"
                "  uncached  %.2f ms / %.2f ms = %.3f over %lld turns each\n"
                "  cached    %.3f ms / %.3f ms = %.3f\n",
                name, bench::median(splitUncached), bench::median(wholeUncached), u,
                qlonglong(splitUncached.size()), bench::median(splitCached), bench::median(wholeCached), c);
    return u <= 1.1;
}

// What finding the pages with notes in annotations adds to a document's load, before its first
// frame: the scan against a bare engine load of the same file, alternately.
bool scanAtLoad(const QString &name, const QString &path) {
    QList<double> scans, loads;
    for (int run = 0; run < ScanRuns; ++run) {
        for (int side = 0; side < 2; ++side) {
            QElapsedTimer clock;
            clock.start();
            if ((side == 0) == (run % 2 == 0)) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                    return false;
                annotationreader::pagesWithNotes(fd, QString(), 100000);
                scans.append(clock.nsecsElapsed() / 1e6);
            } else {
                QPdfDocument document;
                if (document.load(path) != QPdfDocument::Error::None)
                    return false;
                loads.append(clock.nsecsElapsed() / 1e6);
            }
        }
    }
    std::printf("  %-26s %.2f ms / %.2f ms = %.3f\n", qPrintable(name), bench::median(scans),
                bench::median(loads), bench::median(scans) / bench::median(loads));
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::prepareFullHdScreen(dir))
        return 1;
    QApplication app(argc, argv);
    bench::setIdentity();
    QSettings settings;
    NotesRoom room(nullptr, &settings, NotesStore(dir.filePath(QStringLiteral("notes"))));
    NotesPanel panel(&room, nullptr, false);
    panel.resize(600, 420);
    panel.show();
    room.documentRead(dir.filePath(QStringLiteral("talk.pdf")), annotated());
    const double frameMs =
        1000.0 / (app.primaryScreen()->refreshRate() > 0 ? app.primaryScreen()->refreshRate() : 60);

    // Warm up: fonts, glyph caches, the first layout of each text.
    turns(room, panel);
    const auto [annotationsMedian, annotationsWorst] = turns(room, panel);

    room.chooseSource(NotesSource::NotesFile);
    for (int page = 0; page < Pages; ++page) {
        room.setLivePage(page);
        room.setWrittenText(QStringLiteral("## Slide %1\n\n- **Greet** the room\n- name the *point*\n- %2")
                                .arg(page + 1)
                                .arg(deck::speakerNote(page)));
    }
    room.saveNow();
    turns(room, panel);
    const auto [fileMedian, fileWorst] = turns(room, panel);

    std::printf("notes panel update on a page turn / display frame (%.1f ms), target <= 0.25:\n", frameMs);
    std::printf("  annotations   median %.3f  worst %.3f\n", annotationsMedian / frameMs,
                annotationsWorst / frameMs);
    std::printf("  notes file    median %.3f  worst %.3f\n", fileMedian / frameMs, fileWorst / frameMs);
    std::printf("pages with notes in annotations found at load / a bare engine load (no target):\n");
    const QString annotatedDeck = dir.filePath(QStringLiteral("annotated.pdf"));
    const QString report = dir.filePath(QStringLiteral("report.pdf"));
    if (!deck::writeAnnotatedDeck(annotatedDeck, SplitSlides) || !deck::writeReport(report, 300) ||
        !scanAtLoad(QStringLiteral("annotated deck, 36 pages"), annotatedDeck) ||
        !scanAtLoad(QStringLiteral("report, 300 pages"), report))
        return 1;

    bool splitWithin = true;
    for (deck::DeckNotes notes : {deck::DeckNotes::Right, deck::DeckNotes::Bottom}) {
        const bool within = splitTurns(notes, dir);
        splitWithin = splitWithin && within;
    }
    return annotationsMedian / frameMs <= 0.25 && fileMedian / frameMs <= 0.25 && splitWithin ? 0 : 2;
}
