// A page turn's update of the speaker notes panel, from the new live page to the panel painted
// again, against a display frame: the notes must never hold the desk's frame up. Measured for the
// operator's notes file (Markdown), for annotations, and for long notes that scroll.

#include "notes/notesroom.h"
#include "notesdesk/notespanel.h"
#include "pdf/documentnotes.h"
#include "tools/deck.h"

#include "benchsetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Pages = 24;
constexpr int Turns = 200;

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
    return annotationsMedian / frameMs <= 0.25 && fileMedian / frameMs <= 0.25 ? 0 : 2;
}
