#pragma once

#include "pdf/documentfile.h"
#include "pdf/documentnotes.h"
#include "pdf/outlineentry.h"
#include "pdf/renderrequest.h"
#include "pdf/searchhit.h"
#include "pdf/slidelayout.h"

#include <QCache>
#include <QFileSystemWatcher>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class EngineProcess;
struct PagedRenderChannel;
struct RenderChannel;

// The one owner of the open PDF document. The document itself lives in an engine process of its
// own, so that a file that hangs or crashes the engine cannot take the program with it; every
// operation here is asynchronous and answers with a signal in the GUI thread. Page sizes are kept
// here so that layout code never has to wait for the engine.
class PdfService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfService)

public:
    // Byte limit of the rendered image cache.
    static constexpr qsizetype CacheLimit = 134217728;
    // A file that changed on disk is read again once it has been quiet this long: a writer
    // rarely writes a file in one go.
    static constexpr int SettleMs = 300;
    // While a changed file cannot be read, it is looked at again this often, in case the file
    // watcher misses the writer's next change.
    static constexpr int RetryMs = 1000;
    // How long the operator's pages (RenderRoute::Operator) wait for the side engine while it is on
    // one page, before the first engine takes them: a few pages of the strip's, but never the
    // seconds of a page that stalls it.
    static constexpr int SideGraceMs = 250;

    explicit PdfService(QObject *parent = nullptr);
    ~PdfService() override;

    void load(const QString &path, const QString &password = {});
    // Has the worker open path and render page into box (no turns) ahead of a load of path, while
    // the caller is busy with other work. Nothing is signalled. Call it before that load, which then
    // takes the open document over and finds the page in the cache, unless the file changed since;
    // any other load drops them.
    void openAhead(const QString &path, int page, const QSize &box);
    // Renders page of the file at path into box (no turns) beside the open document, on the engine
    // that serves thumbnails and search, so that what the audience sees never waits for it. The
    // image arrives as renderedAhead. A load of path that follows while the file is unchanged
    // starts with it: loaded comes without waiting for the engine, and the page is in the cache,
    // so the first frame of the next file of a playlist is there at once.
    void renderAhead(const QString &path, int page, const QSize &box);
    void close();
    // Renders page into the pixel box size. With clip (fractions of the unturned page from its top
    // left corner, see pageClip) only that part of the page is drawn, at the full resolution of
    // the box, never cut out of a larger image of the page.
    void render(const QString &channel, int page, const QSize &size, int quarterTurns, int priority,
                const QRectF &clip = {});
    void cancel(const QString &channel);
    void search(const QString &text);

    // Pages are slides: every page number the service takes or gives out (here, in render, loaded
    // and search hits) counts the slides of slideLayout(), and a page's size and image are its
    // slide's. So notes that a document keeps in its pages never reach a view that shows pages.
    int pageCount() const { return m_layout.slideCount(); }
    QSizeF pageSize(int page) const {
        return m_layout.slidePoints(m_pageSizes.at(m_layout.documentPage(page)));
    }
    // How the open document's pages hold its slides and notes; valid from loaded on.
    const SlideLayout &slideLayout() const { return m_layout; }
    // The label the document gives the page of a slide (empty without labels).
    QString pageLabel(int slide) const { return m_labels.value(m_layout.documentPage(slide)); }
    // Renders the notes the document keeps in its pages for slide, as render does a page; a slide
    // without such notes fails at once.
    void renderNotes(const QString &channel, int slide, const QSize &size, int priority);
    // Whether notes found in the pages are kept from the slides (the default); without, every page
    // is a slide as it is, for a document whose pages only look like slides with notes. A change
    // ends in closed and loaded, with reloading() set, as when the file is read again.
    void setPageNotesUsed(bool used);
    bool pageNotesUsed() const { return m_pageNotesUsed; }

    // Hands consumer every image rendered on channel, or on any channel of family, for as long as
    // context lives. A failed render comes as a null image, so that a consumer never keeps showing
    // a page it did not get.
    using ImageConsumer = std::function<void(int page, const QImage &image)>;
    void subscribe(const RenderChannel &channel, const QObject *context, ImageConsumer consumer);
    void subscribe(const PagedRenderChannel &family, const QObject *context, ImageConsumer consumer);
    QString filePath() const { return m_filePath; }
    // The open document's outline, known a moment after loaded (outlineReady says when); empty
    // before, and for a document without one.
    const QList<OutlineEntry> &outline() const { return m_outline; }
    // True while closed and loaded are emitted for the open document read again after its file
    // changed on disk: what was shown of it may stay up until the new pages arrive.
    bool reloading() const { return m_reloading; }
    // What the engine read of the open document for its speaker notes, once notesRead was emitted
    // for it; null before and without a document.
    const DocumentNotes *documentNotes() const { return m_notes ? &*m_notes : nullptr; }

Q_SIGNALS:
    void loaded(int pages);
    void closed();
    void failed(const QString &message, bool passwordRequired);
    void rendered(const QString &channel, int page, const QImage &image);
    void renderFailed(const QString &channel, int page, const QString &message);
    void searchFinished(const QList<SearchHit> &hits, bool truncated);
    // What renderAhead asked for; a null image when the file or the page cannot be drawn.
    void renderedAhead(const QString &path, int page, const QImage &image);
    // The open document's file changed on disk. Until it has been read again, which ends in closed
    // and loaded with reloading() set, or in reloadFailed, only pages in the cache are delivered.
    void documentChanged(const QString &path);
    // The changed file cannot be read as it is now (message says why); it is read again when it
    // changes, and until then still only pages in the cache are delivered.
    void reloadFailed(const QString &path, const QString &message);
    // outline() holds the open document's outline now.
    void outlineReady();
    // documentNotes() holds what the engine read of the open document, after each load.
    void notesRead();

protected:
    bool event(QEvent *event) override;

private:
    void onLoadFinished(qint64 generation, const QList<QSizeF> &sizes, int code);
    void layOut();
    QList<SearchHit> slideHits(const QList<SearchHit> &hits) const;
    QList<OutlineEntry> slideOutline() const;
    void queue(const QString &channel, int slide, int page, const QSize &size, int quarterTurns, int priority,
               const QRectF &clip);
    void onRenderFinished(const RenderRequest &request, const QImage &image, bool fileChanged);
    void onReopenFinished(qint64 generation, const QList<QSizeF> &sizes, int code, bool tried);
    void onFileChanged(const QString &path);
    void askForNotes();
    void markChanged();
    void reopen();
    void reload(const QList<QSizeF> &sizes, bool adopt);
    void forgetDocument();
    void watch(const QString &path);
    QString loadMessage(int code) const;
    QString renderFailure(int page) const;
    void cacheImage(const QString &key, const QImage &image);
    void dispatch();
    void scheduleDispatch();
    bool isCurrent(const RenderRequest &request) const;

    // The second engine: thumbnails and search, and pages of the next file rendered ahead. It is
    // started when first needed and opens the document after the first; until it has, its work
    // goes to the first engine, as it does when it cannot run.
    struct Side;
    void startSide();
    void openInSide();
    void armSideWatchdog();
    void replaceSide(const char *why);
    void onSideLoadFinished(qint64 generation, const QList<QSizeF> &sizes, int code);
    void onRenderedAhead(const QString &path, int page, const QString &key, const QList<QSizeF> &sizes,
                         const FileStamp &stamp, const QImage &image);
    bool startsFromAhead(const QString &path, const QString &password);
    void finishRender(const RenderRequest &request, const QImage &image, bool fileChanged);

    void startEngine();
    void tellGenerations();
    void armWatchdog();
    void onWatchdog();
    void onEngineEnded();
    void replaceEngine(const char *why);
    bool givesUp(const RenderRequest &request, bool stalled);

    std::unique_ptr<EngineProcess> m_engine;
    qint64 m_documentGeneration = 0;
    qint64 m_searchGeneration = 0;
    QList<QSizeF> m_pageSizes;     // of the document's pages
    QList<OutlineEntry> m_outline; // pointing at slides
    QList<OutlineEntry> m_documentOutline;
    SlideLayout m_layout;
    QStringList m_labels;
    bool m_pageNotesUsed = true;
    // What the engine read of a document it has just loaded or read again, for the load's answer.
    qint64 m_factsGeneration = -1;
    QStringList m_factsLabels;
    SlideLayout::NotesHalf m_factsNotesHalf = SlideLayout::NotesHalf::Unknown;
    QString m_filePath;

    QCache<QString, QImage> m_cache;
    QHash<QString, RenderRequest> m_pending;
    QHash<QString, quint64> m_latest;
    quint64 m_requestCounter = 0;
    bool m_busy = false;
    bool m_dispatchScheduled = false;

    // Watching the engine process. A load or a render that keeps it silent past its budget, a
    // crash or its memory limit ends it; a fresh one opens the document again, with the password
    // kept here (in memory only) for that.
    QString m_password;
    QTimer m_watchdog;
    // A load of the current generation is out: the file being opened, or the open one opened again
    // in a fresh engine (restoring).
    bool m_loading = false;
    bool m_restoring = false;
    // The render the engine is on.
    std::optional<RenderRequest> m_inFlight;
    bool m_searching = false;
    std::unique_ptr<Side> m_side;
    QTimer m_sideGrace;
    // The document was loaded from a page rendered ahead: loaded is still to be emitted.
    bool m_adoptPending = false;
    // The search that is out runs on the side engine.
    bool m_searchOnSide = false;
    std::optional<DocumentNotes> m_notes;
    // Pages of the open document that ended an engine: they are not given to the next one.
    QSet<int> m_deadlyPages;
    // Pages of the open document that were on an engine when it ended, once (see givesUp).
    QSet<int> m_suspectPages;
    int m_failedStarts = 0;
    bool m_engineHeard = false;

    // Noticing that the open document's file changed on disk.
    QFileSystemWatcher m_watcher;
    bool m_changed = false;
    bool m_reopening = false;
    bool m_reloading = false;
    QTimer m_settle;
    QTimer m_retry;
};
