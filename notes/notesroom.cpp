/*
 * Keeps the speaker notes of the open PDF in step with the show. The service's signals bring in a
 * document's labels, annotations and layout; from these and the stored notes file the room works
 * out which sources exist, picks one and announces the change, and listeners then fetch the new
 * state through the getters. Edits go into the book in memory first and reach the disk through a
 * single-shot timer or a direct save. Choices made for a document are stored in the settings under
 * a hash of its path.
 */
#include "notes/notesroom.h"

#include "pdf/documentnotes.h"
#include "pdf/pdfservice.h"
#include "settings/preferences.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>
#include <QTextDocument>

#include <algorithm>

// Markdown is parsed and read back as text, so "**now**" gives "now". Annotations are returned
// untouched, since a star in them is just a character.
QString LiveNotes::plainText() const {
    if (!markdown || text.isEmpty())
        return text;
    QTextDocument document;
    document.setMarkdown(text, QTextDocument::MarkdownNoHTML);
    return document.toPlainText();
}

NotesRoom::NotesRoom(PdfService *service, QSettings *settings, NotesStore store, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_settings(settings)
    , m_store(std::move(store)) {
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &NotesRoom::saveNow);
    // Without a service no signal leads to documentRead() or documentClosed(); the owner calls
    // them itself.
    if (!m_service)
        return;
    connect(m_service, &PdfService::notesRead, this, [this] {
        if (const DocumentNotes *notes = m_service->documentNotes())
            documentRead(m_service->filePath(), *notes, m_service->slideLayout());
    });
    connect(m_service, &PdfService::loaded, this, [this] {
        // A load of the path already open brings only a new layout; another path waits for
        // notesRead, which also has the labels and annotations.
        if (!m_path.isEmpty() && m_path == m_service->filePath())
            layoutChanged(m_service->slideLayout());
    });
    // A document read again keeps its notes up until the engine has read them anew.
    connect(m_service, &PdfService::closed, this, [this] {
        if (m_service->reloading())
            return;
        documentClosed();
        // The next document is laid out as found, whatever this one was.
        m_service->setPageNotesUsed(true);
    });
}

NotesRoom::~NotesRoom() {
    saveNow();
}

// Hashes the path, not the contents, so a PDF made again in the same place finds its settings. The
// hexadecimal form also keeps the path's slashes out of the key, where QSettings would take them
// for groups.
QString NotesRoom::documentKey(const char *prefix) const {
    return QLatin1String(prefix) +
           QString::fromLatin1(QCryptographicHash::hash(m_path.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString NotesRoom::labelOf(int slide) const {
    if (slide < 0)
        return QString();
    // Slides and document pages are counted apart, so the slide is mapped to its page before the
    // label is looked up. A page without a label, or with a blank one, falls back to the slide's
    // 1-based number: slide 4 becomes "5".
    const int page = m_layout.documentPage(slide);
    const QString label = page >= 0 && page < m_labels.size() ? m_labels.at(page).trimmed() : QString();
    return label.isEmpty() ? QString::number(slide + 1) : label;
}

// Problems add up in m_problem, separated by spaces, for the panel to keep showing, while each one
// also goes out alone as a message.
void NotesRoom::report(const QString &text) {
    if (!m_problem.isEmpty())
        m_problem += QLatin1Char(' ');
    m_problem += text;
    Q_EMIT message(text);
}

void NotesRoom::documentRead(const QString &path, const DocumentNotes &notes, const SlideLayout &layout) {
    // Has to run while m_book still holds the previous document's notes; it is replaced below.
    saveNow();
    // Read again while shown whole, the pages still hold what they held.
    const bool keptWhole = m_path == path && wholePages();
    // Set before the first documentKey() below, which hashes m_path.
    m_path = path;
    // Without a layout every page counts as a slide; 12 labels and 10 lists of annotations make 12
    // pages.
    m_layout = layout.pageCount() > 0
                   ? layout
                   : SlideLayout::wholePages(int(std::max(notes.labels.size(), notes.annotations.size())));
    m_labels = notes.labels;
    m_annotations = notes.annotations;
    m_problem.clear();
    m_unsaved = false;
    m_book = NotesBook();
    m_writable = false;
    if (notesbook::isDocumentHash(notes.contentHash)) {
        const Preference<QString> version = prefs::notesVersion(documentKey(prefs::notesVersionPrefix));
        const NotesStore::Opened opened = m_store.open(notes.contentHash, QFileInfo(path).fileName(),
                                                       m_settings ? version.read(*m_settings) : QString());
        m_book = opened.book;
        m_writable = opened.writable;
        if (!opened.problem.isEmpty())
            report(opened.problem);
        if (opened.carriedOver)
            Q_EMIT message(tr("The notes of the earlier version of this PDF were carried over."));
        // Written only after open() has had the old value: that is the hash of the file last read
        // from this path, by which its notes are found and carried over.
        if (m_settings)
            version.write(*m_settings, notes.contentHash);
    } else {
        report(tr("Notes cannot be written for this PDF: its file cannot be read."));
    }
    if (!notes.failure.isEmpty())
        report(tr("The PDF's annotations cannot be read (%1); the notes go on without them.")
                   .arg(notes.failure));
    if (notes.malformed > 0)
        report(tr("%n annotation(s) of this PDF are damaged and left out.", nullptr, notes.malformed));
    if (notes.truncated)
        report(tr("Some annotations of this PDF are too long or too many; the notes show their first part."));

    // A layout made with page notes turned off cannot tell whether the pages hold any, so the
    // earlier finding stands; without it setWholePages() would refuse to switch back.
    if (!keptWhole)
        m_pagesHoldNotes = m_layout.hasPageNotes();
    findSources();
    NotesSource chosen = defaultSource();
    if (m_settings) {
        const NotesSource stored = notessource::fromNumber(
            prefs::notesSource(documentKey(prefs::notesSourcePrefix)).read(*m_settings));
        // A remembered source counts only if this reading found it, as the PDF may have lost its
        // annotations since.
        if (m_found.contains(stored))
            chosen = stored;
        m_textSize = prefs::notesTextSize(documentKey(prefs::notesTextSizePrefix)).read(*m_settings);
    }
    m_source = chosen;
    updateBanner();
    Q_EMIT sourcesChanged();
    Q_EMIT textSizeChanged(m_textSize);
    Q_EMIT liveNotesChanged();
    // Comes last, because the new layout leads back into layoutChanged(), which works on the path
    // and sources set above.
    if (m_pagesHoldNotes && m_settings && m_service && m_service->pageNotesUsed() &&
        prefs::notesWholePages(documentKey(prefs::notesWholePagesPrefix)).read(*m_settings))
        m_service->setPageNotesUsed(false);
}

// Notes the author put into the PDF win over an empty notes file; those in the pages were made
// for a second screen, so they win over annotations.
NotesSource NotesRoom::defaultSource() const {
    // Relies on m_book and m_found being up to date. With an empty book, a split page and
    // annotations, the split page is chosen; one written page in the book is enough to choose the
    // notes file.
    if (m_book.isEmpty()) {
        for (NotesSource source : {NotesSource::SplitPage, NotesSource::NotesPages, NotesSource::Annotations})
            if (m_found.contains(source))
                return source;
    }
    return NotesSource::NotesFile;
}

bool NotesRoom::wholePages() const {
    return m_pagesHoldNotes && m_service && !m_service->pageNotesUsed();
}

void NotesRoom::setWholePages(bool whole) {
    if (!m_pagesHoldNotes || !m_service || whole == wholePages())
        return;
    if (m_settings)
        prefs::notesWholePages(documentKey(prefs::notesWholePagesPrefix)).write(*m_settings, whole);
    m_service->setPageNotesUsed(!whole);
    // The pages' notes are what they were made for again.
    if (!whole)
        chooseSource(defaultSource());
}

// The order in which sources are added here is the order in which the banner lists them.
void NotesRoom::findSources() {
    m_found = {NotesSource::NotesFile};
    bool annotated = false;
    for (const QStringList &texts : m_annotations)
        annotated = annotated || !texts.isEmpty();
    if (annotated)
        m_found.append(NotesSource::Annotations);
    switch (m_layout.kind()) {
    case SlideLayout::Kind::NotesRight:
    case SlideLayout::Kind::NotesLeft:
    case SlideLayout::Kind::NotesBelow:
    case SlideLayout::Kind::NotesAbove:
        m_found.append(NotesSource::SplitPage);
        break;
    case SlideLayout::Kind::NotesPages:
        m_found.append(NotesSource::NotesPages);
        break;
    case SlideLayout::Kind::WholePages:
        break;
    }
}

// Labels, annotations and the book stay as they are, since only the mapping from slides to pages
// has changed. m_pagesHoldNotes is left alone too, so that whole pages can be switched back.
void NotesRoom::layoutChanged(const SlideLayout &layout) {
    if (m_path.isEmpty())
        return;
    m_layout = layout;
    findSources();
    // The fallback is not written to the settings, so the operator's stored choice is there again
    // when its source returns.
    if (!m_found.contains(m_source))
        m_source = defaultSource();
    updateBanner();
    Q_EMIT sourcesChanged();
    Q_EMIT liveNotesChanged();
}

void NotesRoom::documentClosed() {
    // Saves first: the book and m_writable, which saving needs, are cleared below.
    saveNow();
    const bool had = !m_path.isEmpty();
    m_path.clear();
    m_layout = SlideLayout();
    m_labels.clear();
    m_annotations.clear();
    m_book = NotesBook();
    m_writable = false;
    m_pagesHoldNotes = false;
    m_found.clear();
    m_source = NotesSource::None;
    m_banner.clear();
    m_problem.clear();
    if (!had)
        return;
    Q_EMIT sourcesChanged();
    Q_EMIT liveNotesChanged();
}

void NotesRoom::updateBanner() {
    if (m_path.isEmpty()) {
        m_banner.clear();
        return;
    }
    QStringList others;
    // An empty notes file is not worth offering as "also found". With annotations in use, a split
    // page and an empty book, only the split page is listed.
    for (NotesSource source : m_found)
        if (source != m_source && !(source == NotesSource::NotesFile && m_book.isEmpty()))
            others.append(notessource::name(source));
    if (m_source == NotesSource::NotesFile && m_book.isEmpty() && others.isEmpty()) {
        m_banner = tr("No notes found in this PDF: write your own with Edit.");
        return;
    }
    m_banner = tr("Notes: %1").arg(notessource::name(m_source));
    if (!others.isEmpty())
        m_banner += tr(" (also found: %1; choose in View > Notes)").arg(others.join(QLatin1String(", ")));
}

void NotesRoom::chooseSource(NotesSource source) {
    // A source the document does not have is ignored, so m_source stays one of m_found while a
    // document is open.
    if (!m_found.contains(source) || source == m_source)
        return;
    m_source = source;
    if (m_settings)
        prefs::notesSource(documentKey(prefs::notesSourcePrefix)).write(*m_settings, int(source));
    updateBanner();
    Q_EMIT sourcesChanged();
    Q_EMIT liveNotesChanged();
}

void NotesRoom::setLivePage(int page) {
    if (page == m_livePage)
        return;
    m_livePage = page;
    Q_EMIT liveNotesChanged();
}

// Put together afresh on each call, so it follows the book, the layout and the live slide without
// a copy to keep in step.
LiveNotes NotesRoom::liveNotes() const {
    LiveNotes live;
    live.source = m_source;
    live.page = m_path.isEmpty() ? -1 : m_livePage;
    if (live.page < 0)
        return live;
    switch (m_source) {
    case NotesSource::NotesFile:
        live.text = m_book.text(labelOf(live.page));
        live.markdown = true;
        break;
    case NotesSource::Annotations:
        // Annotations are kept per document page, hence the mapping; a page beyond the list gives
        // no text. Several annotations on a page are set apart by a blank line.
        if (const int page = m_layout.documentPage(live.page); page >= 0 && page < m_annotations.size())
            live.text = m_annotations.at(page).join(QLatin1String("\n\n"));
        break;
    case NotesSource::None:
    case NotesSource::SplitPage:
    case NotesSource::NotesPages:
        break;
    }
    return live;
}

bool NotesRoom::canWrite() const {
    return !m_path.isEmpty() && m_writable && m_livePage >= 0;
}

QString NotesRoom::writtenText() const {
    return m_book.text(labelOf(m_livePage));
}

void NotesRoom::setWrittenText(const QString &text) {
    // Text equal to what is stored starts no save and sends no signal.
    if (!canWrite() || text == writtenText())
        return;
    m_book.setText(labelOf(m_livePage), text);
    m_unsaved = true;
    // Each edit restarts the timer, so a run of quick keystrokes ends in one save.
    m_saveTimer.start();
    if (m_source != NotesSource::NotesFile) {
        // Writing makes the notes file the source in use; chooseSource() updates the banner and
        // sends the signals, so they are not sent again here.
        chooseSource(NotesSource::NotesFile);
        return;
    }
    updateBanner();
    Q_EMIT liveNotesChanged();
}

void NotesRoom::saveNow() {
    m_saveTimer.stop();
    // A notes file that could be neither read nor moved aside makes the book unwritable, and
    // saving would replace it.
    if (!m_unsaved || !m_writable)
        return;
    const QString error = m_store.save(m_book);
    if (!error.isEmpty()) {
        // Kept in memory and tried again: the operator goes on writing meanwhile.
        Q_EMIT message(error);
        // m_unsaved stays true, so the retry after 5 * 300 = 1500 ms finds the work still to do.
        m_saveTimer.start(5 * SaveDelayMs);
        return;
    }
    m_unsaved = false;
}

void NotesRoom::setTextSize(int points) {
    const Preference<int> size = prefs::notesTextSize(documentKey(prefs::notesTextSizePrefix));
    // Clamped before it is compared: at the largest size another step up changes nothing and sends
    // no signal.
    points = size.clamp(points);
    if (points == m_textSize)
        return;
    m_textSize = points;
    if (m_settings && !m_path.isEmpty())
        size.write(*m_settings, points);
    Q_EMIT textSizeChanged(points);
}

void NotesRoom::biggerText() {
    setTextSize(m_textSize + TextSizeStep);
}

void NotesRoom::smallerText() {
    setTextSize(m_textSize - TextSizeStep);
}
