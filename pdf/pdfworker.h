#pragma once

#include "pdf/documentfile.h"
#include "pdf/outlineentry.h"
#include "pdf/renderrequest.h"
#include "pdf/searchhit.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QPdfDocument;

// Lives on the PDF service's worker thread and is the only code that touches the document. Every
// slot runs there, one work item at a time in posting order; results go back as signals, which
// reach the service queued.
class PdfWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfWorker)

public:
    PdfWorker(std::shared_ptr<const std::atomic<qint64>> documentGeneration,
              std::shared_ptr<const std::atomic<qint64>> searchGeneration);
    ~PdfWorker() override;

    void load(qint64 generation, const QString &path, const QString &password);
    // Opens path ahead of the load that will ask for it and renders page into box (no turns), while
    // the rest of the program is busy. Nothing is reported: the next load takes the open document
    // and the page over when it names the same file, unchanged since; any other load drops them.
    void openAhead(const QString &path, int page, const QSize &box);
    // The same, and the page, the document's page sizes and the file as it was opened are reported
    // (renderedAhead): the program shows the page before it loads the file, and starts the load
    // with them.
    void renderAhead(const QString &path, int page, const QSize &box);
    void closeDocument();
    // The image is null when the request was stale, the engine could not render the page or the
    // file changed on disk (then fileChanged is set): a file rewritten under the engine is read
    // at the old offsets, and what the engine draws from that is not the page.
    void render(const RenderRequest &request);
    // Tells whether the open document's file changed on disk since it was opened.
    void checkFile(qint64 generation);
    // Reads the open document's file again, beside the open document, after it changed on disk.
    // A file still being written, or unchanged since it last failed to load, is not tried
    // (tried is false); a document that loads waits for adoptReopened.
    void reopen(qint64 generation);
    // Replaces the open document with the one reopen read.
    void adoptReopened();
    // Searches the whole document, page after page in one go while no work posted with post waits,
    // and leaves the worker after the page it is on when some does (or after SearchSliceMs), so a
    // render posted meanwhile waits for one page at most. A newer search, a close or a load
    // silences it.
    void search(const QString &text, qint64 searchGeneration, qint64 documentGeneration);

    // Queues work for the worker's thread, from any thread, behind what was posted before. A
    // running search makes way for it after the page it is on.
    void post(std::function<void()> work);

    // Where rendered pages go: an image of the size asked for, in Format_RGB32, or null for one
    // of the worker's own.
    using ImageAllocator = std::function<QImage(const QSize &size)>;
    void setImageAllocator(ImageAllocator allocator) { m_allocate = std::move(allocator); }

    // Has the engine open and draw a small page of text once, so that the first page of the first
    // document does not pay for the engine's own set-up.
    static void warmUp();

    // Drops the engine's warning about each hit spelled in another case than the search text; call
    // on the GUI thread before the first search. The other messages pass to the handler before.
    static void quietEngineSearchWarnings();

    // What the notes reader needs of the open document: its file opened anew (-1
    // without a current document), its password, its page count and its page labels.
    struct NotesInput {
        int fd = -1;
        QString password;
        int pages = 0;
        QStringList labels;
    };
    NotesInput notesInput(qint64 generation);

    // Hits one search collects at most.
    static constexpr int HitLimit = 10000;
    // How long a search keeps the worker at most before it lets timers and the worker's own queued
    // work run (the engine's heartbeat among them), well within a heartbeat.
    static constexpr int SearchSliceMs = 250;

Q_SIGNALS:
    // code is the engine's load error code; sizes is empty unless the load succeeded.
    void loadFinished(qint64 generation, const QList<QSizeF> &sizes, int code);
    // Just before the loadFinished or reopenFinished of a document that loaded: what tells its
    // slides from its notes (see SlideLayout): the page labels and which half of split-shaped pages
    // looks like notes (a SlideLayout::NotesHalf).
    void pageFactsRead(qint64 generation, const QStringList &labels, int notesHalf);
    // Just before the loadFinished of a load that took a document opened ahead over: its page, under
    // its cache key.
    void openedAheadPageTaken(qint64 generation, const QString &key, const QImage &image);
    // image is null when the request was stale or the engine could not render the page; fileChanged
    // says that the file changed on disk, so the page was not rendered from it.
    void renderFinished(const RenderRequest &request, const QImage &image, bool fileChanged);
    // image is null when path cannot be opened or page not drawn; sizes is empty when the file
    // does not load.
    void renderedAhead(const QString &path, int page, const QString &key, const QList<QSizeF> &sizes,
                       const FileStamp &stamp, const QImage &image);
    void fileChecked(qint64 generation, bool changed);
    // code is the engine's load error code; sizes is empty unless the file loaded.
    void reopenFinished(qint64 generation, const QList<QSizeF> &sizes, int code, bool tried);
    void searchFinished(qint64 searchGeneration, qint64 documentGeneration, const QList<SearchHit> &hits,
                        bool truncated);
    // After the loadFinished of a document that opened: its outline, empty when it has none.
    void outlineRead(qint64 generation, const QList<OutlineEntry> &entries);

private:
    struct StandbyDocument;
    struct Search;

    bool isCurrent(qint64 generation) const;
    bool fileChanged() const;
    void assertWorkerThread() const;
    void searchStep(const std::weak_ptr<Search> &weak, int page);
    void endSearch();
    void readOutline(qint64 generation);

    std::shared_ptr<const std::atomic<qint64>> m_documentGeneration;
    std::shared_ptr<const std::atomic<qint64>> m_searchGeneration;
    QPdfDocument *m_document = nullptr;
    // The file m_document reads from; it outlives the document.
    std::unique_ptr<DocumentFile> m_file;
    std::unique_ptr<StandbyDocument> m_openedAhead;
    // Pages of the open document the engine could not draw (see renderPage).
    QSet<int> m_undrawable;
    // Pages whose annotations are the speaker's notes, drawn without annotations.
    QSet<int> m_notesPages;
    QString m_password;
    std::unique_ptr<StandbyDocument> m_reopened;
    // The file as it was when it last failed to load again.
    std::optional<FileStamp> m_failedReopen;
    // The running search; its scheduled steps hold it only weakly, so replacing or dropping it
    // ends the chain of steps.
    std::shared_ptr<Search> m_search;
    ImageAllocator m_allocate;
    // Work posted with post that has not started yet.
    std::atomic<int> m_waiting{0};
};
