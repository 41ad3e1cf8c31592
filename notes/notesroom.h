#pragma once

#include "notes/notesbook.h"
#include "notes/notessource.h"
#include "notes/notesstore.h"
#include "pdf/slidelayout.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class PdfService;
class QSettings;
struct DocumentNotes;

// The notes of the live slide, as the desk, a stage display or a phone shows them.
struct LiveNotes {
    NotesSource source = NotesSource::None;
    // The live slide (0-based, as the show counts them), -1 without one.
    int page = -1;
    // The text for the text sources, empty for the others: the notes the document keeps in its
    // pages are a part of a page, which the service renders (PdfService::renderNotes).
    QString text;
    // The text is light Markdown (the operator's notes file), else plain (annotations).
    bool markdown = false;

    // The text without its Markdown marks, for a display that shows plain text.
    QString plainText() const;
};

// The speaker notes of the open document: which sources it has, the one chosen (remembered per
// document), the notes of the live slide, the operator's notes file as it is edited, and the
// size of the notes text (remembered per document). No widget: the desk's panel shows what it
// says; a stage display or a phone page reads liveNotes() on liveNotesChanged().
class NotesRoom final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotesRoom)

public:
    // Edits reach the notes file this long after the last keystroke, and at once when the
    // document closes: a crash loses at most that much typing.
    static constexpr int SaveDelayMs = 300;
    static constexpr int TextSizeStep = 2;

    NotesRoom(PdfService *service, QSettings *settings, NotesStore store = NotesStore(),
              QObject *parent = nullptr);
    // Saves what was written and not saved yet.
    ~NotesRoom() override;

    void setLivePage(int page);
    LiveNotes liveNotes() const;

    // The sources the open document has; the notes file is always one once a document is open,
    // since the operator may start writing it.
    QList<NotesSource> foundSources() const { return m_found; }
    NotesSource source() const { return m_source; }
    void chooseSource(NotesSource source);
    // Whether the document's pages were found to hold slides and their notes, and whether the
    // operator has them shown whole all the same (a page shape that only looks like it, remembered
    // per document): then the pages' notes are no source, and every page is a slide as it is.
    bool pagesHoldNotes() const { return m_pagesHoldNotes; }
    bool wholePages() const;
    void setWholePages(bool whole);
    // One line on the source in use and the others found, empty without a document.
    QString banner() const { return m_banner; }
    // What went wrong with the notes of this document, empty when nothing did.
    QString problem() const { return m_problem; }

    // The operator's notes of the live slide, and writing them.
    bool canWrite() const;
    QString writtenText() const;
    void setWrittenText(const QString &text);
    // Writes what was written and not saved yet.
    void saveNow();
    const NotesBook &book() const { return m_book; }
    const NotesStore &store() const { return m_store; }

    int textSize() const { return m_textSize; }
    void biggerText();
    void smallerText();

    // What the engine read of the document at path, whose pages hold its slides as layout says
    // (by default every page a slide); the service's notesRead leads here.
    void documentRead(const QString &path, const DocumentNotes &notes, const SlideLayout &layout = {});
    // The pages of the open document were laid out anew (read again, or page notes turned off).
    void layoutChanged(const SlideLayout &layout);
    // The document closed: what was written is saved and the notes are gone.
    void documentClosed();

Q_SIGNALS:
    // liveNotes() changed: a page turn, another source, an edit, a document opened or closed.
    void liveNotesChanged();
    // The sources found, the one chosen, the banner or the problem changed.
    void sourcesChanged();
    void textSizeChanged(int points);
    // A message for the status bar: something the operator should know about the notes.
    void message(const QString &text);

private:
    QString labelOf(int slide) const;
    void findSources();
    NotesSource defaultSource() const;
    QString documentKey(const char *prefix) const;
    void updateBanner();
    void setTextSize(int points);
    void report(const QString &text);

    PdfService *m_service;
    QSettings *m_settings;
    NotesStore m_store;

    QString m_path;
    SlideLayout m_layout;
    // Per page of the document, not per slide.
    QStringList m_labels;
    QList<QStringList> m_annotations;
    NotesBook m_book;
    bool m_writable = false;
    bool m_unsaved = false;
    QTimer m_saveTimer;

    bool m_pagesHoldNotes = false;
    QList<NotesSource> m_found;
    NotesSource m_source = NotesSource::None;
    QString m_banner;
    QString m_problem;
    int m_livePage = -1;
    int m_textSize = 18;
};
