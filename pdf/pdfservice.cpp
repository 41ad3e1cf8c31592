#include "pdf/pdfservice.h"

#include "pdf/enginelimits.h"
#include "pdf/engineprocess.h"
#include "pdf/pdflog.h"
#include "pdf/renderchannels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Engine load error codes (QPdfDocument::Error), kept here so this side of the service needs no
// QtPdf types.
enum LoadCode { LoadNone = 0, LoadFileNotFound = 3, LoadIncorrectPassword = 5, LoadUnsupportedSecurity = 6 };

// Work posted to the service with a priority of its own, which queued calls do not have.
class CallEvent final : public QEvent {
public:
    explicit CallEvent(std::function<void()> call)
        : QEvent(type())
        , call(std::move(call)) {}
    static Type type() {
        static const Type registered = Type(QEvent::registerEventType());
        return registered;
    }
    const std::function<void()> call;
};

} // namespace

struct PdfService::Side {
    std::unique_ptr<EngineProcess> engine;
    QTimer watchdog;
    // It has the current document open, or a load of it is out (work sent meanwhile waits for it
    // in the engine).
    bool ready = false;
    bool loading = false;
    bool busy = false;
    // Since when it is on its render in flight.
    QElapsedTimer busySince;
    std::optional<RenderRequest> inFlight;
    bool heard = false;
    // The engine's processor time when the watchdog was last armed, and how often since it was
    // found to have had too little of it to count as stuck.
    qint64 cpuAtArm = 0;
    int starvedRounds = 0;
    // Engines that ended on this document: past the limit, none is started for it again.
    int failures = 0;
    struct Ahead {
        QString path;
        int page = -1;
        QSize box;
        QString key;
        QList<QSizeF> sizes;
        FileStamp stamp;
        QImage image;
    };
    // What renderAhead asked for while it is out, and what came back.
    std::optional<Ahead> aheadOut;
    std::optional<Ahead> ahead;

    bool usable() const { return engine && (ready || loading); }
};

PdfService::PdfService(QObject *parent)
    : QObject(parent)
    , m_cache(CacheLimit)
    , m_side(std::make_unique<Side>()) {
    qRegisterMetaType<SearchHit>("SearchHit");
    qRegisterMetaType<QList<SearchHit>>("QList<SearchHit>");
    qRegisterMetaType<RenderRequest>("RenderRequest");

    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PdfService::onFileChanged);
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &PdfService::reopen);
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &PdfService::reopen);
    m_sideGrace.setSingleShot(true);
    connect(&m_sideGrace, &QTimer::timeout, this, &PdfService::dispatch);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &PdfService::onWatchdog);
    m_side->watchdog.setSingleShot(true);
    connect(&m_side->watchdog, &QTimer::timeout, this, [this] {
        m_side->engine->drain();
        if (m_side->watchdog.isActive())
            return;
        // At its lower priority a busy machine may leave it little time: only an engine that kept
        // a core busy for much of the while without a word is stuck.
        const qint64 cpu = m_side->engine->cpuMs();
        if (cpu >= 0 && cpu - m_side->cpuAtArm < m_side->watchdog.interval() / 2 &&
            ++m_side->starvedRounds < enginelimits::StarvedRounds) {
            m_side->cpuAtArm = cpu;
            m_side->watchdog.start();
            return;
        }
        replaceSide("stopped answering");
    });
    startEngine();
}

// The engine process is ended at once, also when a document keeps it busy for minutes.
PdfService::~PdfService() = default;

void PdfService::startSide() {
    if (m_side->engine || m_side->failures >= enginelimits::FailedStarts)
        return;
    m_side->engine = std::make_unique<EngineProcess>(EngineProcess::Background);
    m_side->heard = false;
    EngineProcess *engine = m_side->engine.get();
    connect(engine, &EngineProcess::loadFinished, this, &PdfService::onSideLoadFinished);
    connect(engine, &EngineProcess::renderFinished, this,
            [this](const RenderRequest &request, const QImage &image, bool fileChanged) {
                m_side->busy = false;
                m_side->inFlight.reset();
                armSideWatchdog();
                finishRender(request, image, fileChanged);
            });
    connect(engine, &EngineProcess::renderedAhead, this, &PdfService::onRenderedAhead);
    connect(engine, &EngineProcess::openedAheadPageTaken, this,
            [this](qint64 generation, const QString &key, const QImage &image) {
                if (generation == m_documentGeneration)
                    cacheImage(key, image);
            });
    connect(engine, &EngineProcess::searchFinished, this,
            [this](qint64 searchGeneration, qint64 documentGeneration, const QList<SearchHit> &hits,
                   bool truncated) {
                if (searchGeneration != m_searchGeneration || documentGeneration != m_documentGeneration)
                    return;
                m_searching = false;
                Q_EMIT searchFinished(slideHits(hits), truncated);
            });
    connect(engine, &EngineProcess::heard, this, [this] {
        m_side->heard = true;
        armSideWatchdog();
    });
    connect(
        engine, &EngineProcess::ended, this,
        [this, engine] {
            if (engine == m_side->engine.get())
                replaceSide("ended");
        },
        Qt::QueuedConnection);
    engine->setGenerations(m_documentGeneration, m_searchGeneration);
    armSideWatchdog();
}

// After every load of the document: the side engine opens it too.
void PdfService::openInSide() {
    if (!m_side->engine || m_pageSizes.isEmpty() || m_side->ready || m_side->loading)
        return;
    m_side->ready = false;
    m_side->loading = true;
    m_side->engine->load(m_documentGeneration, m_filePath, m_password);
    armSideWatchdog();
}

void PdfService::onSideLoadFinished(qint64 generation, const QList<QSizeF> &sizes, int code) {
    if (generation != m_documentGeneration || !m_side->loading)
        return;
    m_side->loading = false;
    if (code == LoadNone && sizes == m_pageSizes) {
        m_side->ready = true;
        armSideWatchdog();
        dispatch();
        return;
    }
    // The file changed under it, say: the first engine notices that too. Until then it does the
    // side engine's work itself.
    replaceSide("could not open the document");
}

void PdfService::armSideWatchdog() {
    if (!m_side->engine)
        return;
    m_side->watchdog.start(m_side->loading || m_side->aheadOut ? enginelimits::LoadMs : enginelimits::WorkMs);
    m_side->cpuAtArm = m_side->engine->cpuMs();
    m_side->starvedRounds = 0;
}

// The side engine is ended; what was out with it is answered as for the first engine. A fresh one
// is started when its work comes again, and until then the first engine does that work.
void PdfService::replaceSide(const char *why) {
    m_side->watchdog.stop();
    qCWarning(lcPdf, "PDF engine for thumbnails and search %s", why);
    if (qstrcmp(why, "could not open the document") != 0)
        ++m_side->failures;
    m_side->engine.reset();
    m_side->ready = false;
    m_side->loading = false;
    m_side->busy = false;
    const std::optional<RenderRequest> inFlight = std::exchange(m_side->inFlight, std::nullopt);
    if (m_side->aheadOut) {
        const Side::Ahead lost = *std::exchange(m_side->aheadOut, std::nullopt);
        Q_EMIT renderedAhead(lost.path, lost.page, QImage());
    }
    if (m_searching && std::exchange(m_searchOnSide, false)) {
        m_searching = false;
        Q_EMIT searchFinished({}, false);
    }
    if (inFlight && isCurrent(*inFlight)) {
        // Tried again, by the first engine until a fresh one is there, unless it ends engines.
        if (qstrcmp(why, "could not open the document") == 0 ||
            !givesUp(*inFlight, qstrcmp(why, "stopped answering") == 0)) {
            m_pending.insert(inFlight->channel, *inFlight);
        } else {
            qCWarning(lcPdf, "PDF render failed on page %d", inFlight->page + 1);
            Q_EMIT renderFailed(inFlight->channel, inFlight->slide, renderFailure(inFlight->slide));
        }
    }
    scheduleDispatch();
}

// An engine that ends may have been ended by the page it was rendering, which would end every
// engine it is given to: such a page fails from then on. But an engine also ends for reasons of its
// own (killed from outside, out of memory beside a large page), so the page is given to the next
// engine once before that. A page that kept an engine silent past its budget is not tried again:
// the audience would wait as long once more.
bool PdfService::givesUp(const RenderRequest &request, bool stalled) {
    if (!stalled && !m_suspectPages.contains(request.page)) {
        m_suspectPages.insert(request.page);
        return false;
    }
    m_deadlyPages.insert(request.page);
    return true;
}

void PdfService::renderAhead(const QString &path, int page, const QSize &box) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const auto same = [&](const std::optional<Side::Ahead> &ahead) {
        return ahead && ahead->path == absolute && ahead->page == page && ahead->box == box;
    };
    if (same(m_side->aheadOut))
        return;
    if (same(m_side->ahead) && FileStamp::of(absolute) == m_side->ahead->stamp) {
        const QImage image = m_side->ahead->image;
        QMetaObject::invokeMethod(
            this, [this, absolute, page, image] { Q_EMIT renderedAhead(absolute, page, image); },
            Qt::QueuedConnection);
        return;
    }
    startSide();
    if (!m_side->engine) {
        QMetaObject::invokeMethod(
            this, [this, absolute, page] { Q_EMIT renderedAhead(absolute, page, QImage()); },
            Qt::QueuedConnection);
        return;
    }
    Side::Ahead ahead;
    ahead.path = absolute;
    ahead.page = page;
    ahead.box = box;
    m_side->aheadOut = ahead;
    m_side->engine->renderAhead(absolute, page, box);
    armSideWatchdog();
}

void PdfService::onRenderedAhead(const QString &path, int page, const QString &key,
                                 const QList<QSizeF> &sizes, const FileStamp &stamp, const QImage &image) {
    if (!m_side->aheadOut || m_side->aheadOut->path != path || m_side->aheadOut->page != page)
        return;
    Side::Ahead ahead = *std::exchange(m_side->aheadOut, std::nullopt);
    armSideWatchdog();
    // A page that may carry notes beside its slide is never shown whole: that file's slides
    // come from its own load, which finds them.
    if (SlideLayout::splitShape(sizes) || SlideLayout::detect(sizes, {}).hasPageNotes()) {
        Q_EMIT renderedAhead(path, page, QImage());
        return;
    }
    ahead.key = key;
    ahead.sizes = sizes;
    ahead.stamp = stamp;
    ahead.image = image;
    if (!image.isNull() && !sizes.isEmpty() && !key.isEmpty())
        m_side->ahead = ahead;
    Q_EMIT renderedAhead(path, page, image);
}

// A load of the file whose page was rendered ahead, unchanged since: consumers hear of the load
// at once and find the page in the cache, while the first engine opens the file; its answer only
// confirms what they were told, or ends in a reload or a failure like a document opened again.
bool PdfService::startsFromAhead(const QString &path, const QString &password) {
    const std::optional<Side::Ahead> ahead = std::exchange(m_side->ahead, std::nullopt);
    if (!ahead || ahead->path != path || !password.isEmpty() || FileStamp::of(path) != ahead->stamp)
        return false;
    const qint64 generation = m_documentGeneration;
    m_restoring = true;
    m_adoptPending = true;
    m_engine->load(generation, path, password);
    armWatchdog();
    cacheImage(ahead->key, ahead->image);
    const QList<QSizeF> sizes = ahead->sizes;
    // Before what the close and the switch left queued (a settings file written to disk, repaints
    // of the control window): the audience waits for nothing but this, so it jumps that queue.
    QCoreApplication::postEvent(this, new CallEvent([this, generation, sizes] {
                                    if (!m_adoptPending || generation != m_documentGeneration)
                                        return;
                                    m_adoptPending = false;
                                    m_pageSizes = sizes;
                                    layOut();
                                    watch(m_filePath);
                                    Q_EMIT loaded(pageCount());
                                    dispatch();
                                    openInSide();
                                }),
                                Qt::HighEventPriority);
    return true;
}

bool PdfService::event(QEvent *event) {
    if (event->type() != CallEvent::type())
        return QObject::event(event);
    static_cast<CallEvent *>(event)->call();
    return true;
}

void PdfService::startEngine() {
    m_engine = std::make_unique<EngineProcess>(EngineProcess::Foreground);
    m_engineHeard = false;
    EngineProcess *engine = m_engine.get();
    connect(engine, &EngineProcess::loadFinished, this, &PdfService::onLoadFinished);
    connect(engine, &EngineProcess::renderFinished, this, &PdfService::onRenderFinished);
    connect(engine, &EngineProcess::fileChecked, this, [this](qint64 generation, bool changed) {
        if (changed && generation == m_documentGeneration)
            markChanged();
    });
    connect(engine, &EngineProcess::reopenFinished, this, &PdfService::onReopenFinished);
    connect(engine, &EngineProcess::pageFactsRead, this,
            [this](qint64 generation, const QStringList &labels, int notesHalf) {
                m_factsGeneration = generation;
                m_factsLabels = labels;
                m_factsNotesHalf = SlideLayout::NotesHalf(std::clamp(notesHalf, 0, 2));
            });
    connect(engine, &EngineProcess::openedAheadPageTaken, this,
            [this](qint64 generation, const QString &key, const QImage &image) {
                if (generation == m_documentGeneration)
                    cacheImage(key, image);
            });
    connect(engine, &EngineProcess::searchFinished, this,
            [this](qint64 searchGeneration, qint64 documentGeneration, const QList<SearchHit> &hits,
                   bool truncated) {
                if (searchGeneration != m_searchGeneration || documentGeneration != m_documentGeneration)
                    return;
                m_searching = false;
                Q_EMIT searchFinished(slideHits(hits), truncated);
            });
    connect(engine, &EngineProcess::outlineRead, this,
            [this](qint64 generation, const QList<OutlineEntry> &entries) {
                if (generation != m_documentGeneration)
                    return;
                m_documentOutline = entries;
                m_outline = slideOutline();
                Q_EMIT outlineReady();
            });
    connect(engine, &EngineProcess::notesRead, this, [this](qint64 generation, const DocumentNotes &notes) {
        // Per page of the document as the engine opened it, which need not be the pages shown.
        if (generation != m_documentGeneration || m_pageSizes.isEmpty() ||
            notes.annotations.size() != notes.labels.size())
            return;
        m_notes = notes;
        Q_EMIT notesRead();
    });
    connect(engine, &EngineProcess::heard, this, [this] {
        m_engineHeard = true;
        m_failedStarts = 0;
        armWatchdog();
    });
    // Queued: the engine that ended is replaced, which must not happen inside its own signal.
    connect(engine, &EngineProcess::ended, this, &PdfService::onEngineEnded, Qt::QueuedConnection);
    tellGenerations();
    armWatchdog();
}

// The engine skips work of older generations that is still queued; it must hear of a new one
// before the next work item.
void PdfService::tellGenerations() {
    if (m_engine)
        m_engine->setGenerations(m_documentGeneration, m_searchGeneration);
    if (m_side->engine)
        m_side->engine->setGenerations(m_documentGeneration, m_searchGeneration);
}

// Runs from every sign of the engine: it must be heard of again within the budget of what it may
// be working on. An idle engine is heard of every heartbeat, so a stale work item that holds it is
// noticed too.
void PdfService::armWatchdog() {
    if (!m_engine)
        return;
    m_watchdog.start(m_loading || m_reopening ? enginelimits::LoadMs : enginelimits::WorkMs);
}

void PdfService::onWatchdog() {
    // The program itself may have been too busy to read what the engine sent meanwhile.
    m_engine->drain();
    if (m_watchdog.isActive())
        return;
    replaceEngine("stopped answering");
}

void PdfService::onEngineEnded() {
    if (sender() == m_engine.get())
        replaceEngine("ended");
}

// The engine is ended and a fresh one started. What was out with the old one is answered here: a
// load of a new file fails (the file stalled or crashed the engine, and a playlist passes over a
// file that failed), the page being rendered goes to the new engine or fails (see givesUp), and the
// open document is opened again in the new engine for the pages still to come.
void PdfService::replaceEngine(const char *why) {
    m_watchdog.stop();
    const bool stalled = qstrcmp(why, "stopped answering") == 0;
    qCWarning(lcPdf, "PDF engine %s; a new one is started", why);
    if (!m_engineHeard)
        ++m_failedStarts;
    m_engine.reset();
    if (m_failedStarts < enginelimits::FailedStarts)
        startEngine();
    else
        qCCritical(lcPdf, "PDF engine cannot be started: %s", qPrintable(EngineProcess::programPath()));

    m_busy = false;
    const std::optional<RenderRequest> inFlight = std::exchange(m_inFlight, std::nullopt);
    const bool loading = std::exchange(m_loading, false);
    const bool restoring = std::exchange(m_restoring, false);
    m_reopening = false;
    if (m_searching && !m_searchOnSide) {
        m_searching = false;
        Q_EMIT searchFinished({}, false);
    }

    if (!m_engine || restoring) {
        // The document that loaded before does not load again, or there is no engine for it.
        const bool hadDocument = !m_pageSizes.isEmpty() || loading;
        forgetDocument();
        if (hadDocument) {
            Q_EMIT closed();
            Q_EMIT failed(m_engine ? tr("The PDF engine stopped on this file.")
                                   : tr("The PDF engine cannot be started."),
                          false);
        }
        return;
    }
    if (loading) {
        qCWarning(lcPdf, "PDF load failed (the engine %s on it)", why);
        Q_EMIT failed(stalled ? tr("The PDF takes too long to open; it was given up.")
                              : tr("The PDF engine stopped while opening this file."),
                      false);
        return;
    }
    if (m_pageSizes.isEmpty())
        return;
    if (inFlight && inFlight->generation == m_documentGeneration) {
        if (givesUp(*inFlight, stalled)) {
            qCWarning(lcPdf, "PDF render failed on page %d", inFlight->page + 1);
            if (isCurrent(*inFlight))
                Q_EMIT renderFailed(inFlight->channel, inFlight->slide, renderFailure(inFlight->slide));
        } else if (isCurrent(*inFlight)) {
            // Rendered by the fresh engine once it has the document open again.
            m_pending.insert(inFlight->channel, *inFlight);
        }
    }
    m_restoring = true;
    m_loading = true;
    m_engine->load(m_documentGeneration, m_filePath, m_password);
    armWatchdog();
}

void PdfService::load(const QString &path, const QString &password) {
    close();
    const qint64 generation = m_documentGeneration;
    m_filePath = QFileInfo(path).absoluteFilePath();
    if (!m_engine) {
        Q_EMIT failed(tr("The PDF engine cannot be started."), false);
        return;
    }
    m_password = password;
    m_loading = true;
    if (startsFromAhead(m_filePath, password))
        return;
    m_engine->load(generation, m_filePath, password);
    armWatchdog();
}

void PdfService::openAhead(const QString &path, int page, const QSize &box) {
    if (m_engine)
        m_engine->openAhead(QFileInfo(path).absoluteFilePath(), page, box);
}

void PdfService::close() {
    forgetDocument();
    if (m_engine)
        m_engine->closeDocument();
    if (m_side->engine)
        m_side->engine->closeDocument();
    Q_EMIT closed();
}

// Everything this side knows of the open document; work still out for it becomes stale.
void PdfService::forgetDocument() {
    m_outline.clear();
    m_documentOutline.clear();
    ++m_documentGeneration;
    ++m_searchGeneration;
    tellGenerations();
    m_loading = false;
    m_restoring = false;
    m_adoptPending = false;
    m_searching = false;
    m_searchOnSide = false;
    m_side->ready = false;
    m_side->loading = false;
    m_side->failures = 0;
    m_notes.reset();
    m_password.clear();
    m_deadlyPages.clear();
    m_suspectPages.clear();
    m_pageSizes.clear();
    m_layout = SlideLayout();
    m_labels.clear();
    m_filePath.clear();
    m_pending.clear();
    m_latest.clear();
    m_cache.clear();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    m_changed = false;
    m_reopening = false;
    m_settle.stop();
    m_retry.stop();
}

// Asked after the first pages: the engine reads them beside its renders.
void PdfService::askForNotes() {
    if (m_engine && !m_pageSizes.isEmpty())
        m_engine->readNotes(m_documentGeneration);
}

void PdfService::watch(const QString &path) {
    if (!m_watcher.files().contains(path) && QFileInfo::exists(path))
        m_watcher.addPath(path);
}

// The watcher only hints: the worker compares the file with the one it opened, so a change of
// permissions or of the access time reads nothing again.
void PdfService::onFileChanged(const QString &path) {
    if (path != m_filePath || m_pageSizes.isEmpty())
        return;
    // A file saved by renaming a new one over it is another file, no longer watched.
    watch(path);
    if (m_changed) {
        if (!m_reopening)
            m_settle.start();
        return;
    }
    if (m_engine)
        m_engine->checkFile(m_documentGeneration);
}

// The worker renders nothing more from this file (it would read the new file at the old one's
// offsets), and what it is asked for is not delivered; pages in the cache still go out. Consumers
// keep what they show and ask again when the file has been read anew.
void PdfService::markChanged() {
    if (m_changed || m_pageSizes.isEmpty())
        return;
    m_changed = true;
    qCWarning(lcPdf, "PDF file changed on disk; it is read again");
    Q_EMIT documentChanged(m_filePath);
    m_settle.start();
}

void PdfService::reopen() {
    if (!m_changed || m_reopening || !m_engine || m_restoring)
        return;
    m_reopening = true;
    m_engine->reopen(m_documentGeneration);
    armWatchdog();
}

void PdfService::onReopenFinished(qint64 generation, const QList<QSizeF> &sizes, int code, bool tried) {
    if (generation != m_documentGeneration || !m_changed)
        return;
    m_reopening = false;
    if (!sizes.isEmpty()) {
        reload(sizes, true);
        return;
    }
    if (tried) {
        qCWarning(lcPdf, "PDF file changed on disk and cannot be read (engine code %d)", code);
        Q_EMIT reloadFailed(m_filePath, loadMessage(code));
    }
    m_retry.start();
}

// The same steps as a close and a load, in one go and without the engine reading the file a third
// time: the worker takes the document it read again (adopt), or has just opened it afresh, and
// consumers that keep what they showed (reloading() is set) have new pages to show before anything
// else happens.
void PdfService::reload(const QList<QSizeF> &sizes, bool adopt) {
    const QString path = m_filePath;
    const QString password = m_password;
    // The outline stays until the engine has read the new file's.
    const QList<OutlineEntry> outline = m_documentOutline;
    forgetDocument();
    m_password = password;
    m_documentOutline = outline;
    if (adopt)
        m_engine->adoptReopened();
    m_reloading = true;
    Q_EMIT closed();
    m_filePath = path;
    m_pageSizes = sizes;
    layOut();
    watch(path);
    Q_EMIT loaded(pageCount());
    m_reloading = false;
    dispatch();
    openInSide();
    askForNotes();
}

void PdfService::search(const QString &text) {
    const qint64 searchGeneration = ++m_searchGeneration;
    tellGenerations();
    m_searching = false;
    if (m_pageSizes.isEmpty() || text.isEmpty() || !m_engine) {
        Q_EMIT searchFinished({}, false);
        return;
    }
    m_searching = true;
    // On the side engine, so that renders for the audience never wait for a page of a search.
    if (!m_side->engine) {
        startSide();
        openInSide();
    }
    m_searchOnSide = m_side->usable();
    if (m_searchOnSide) {
        m_side->engine->search(text, searchGeneration, m_documentGeneration);
        armSideWatchdog();
    } else {
        m_engine->search(text, searchGeneration, m_documentGeneration);
    }
}

void PdfService::render(const QString &channel, int page, const QSize &size, int quarterTurns, int priority,
                        const QRectF &clip) {
    // A clip of a slide is a clip of the part of its page the slide takes.
    QRectF part = pageClip(clip);
    if (const QRectF slide = m_layout.slideClip(); !slide.isNull()) {
        part = part.isNull()
                   ? slide
                   : QRectF(slide.x() + part.x() * slide.width(), slide.y() + part.y() * slide.height(),
                            part.width() * slide.width(), part.height() * slide.height());
    }
    queue(channel, page, m_layout.documentPage(page), size, quarterTurns, priority, part);
}

void PdfService::renderNotes(const QString &channel, int slide, const QSize &size, int priority) {
    const std::optional<SlideLayout::NotesPart> part = m_layout.notesPart(slide);
    if (!part) {
        cancel(channel);
        Q_EMIT renderFailed(channel, slide, tr("This slide has no notes in the PDF."));
        return;
    }
    queue(channel, slide, part->page, size, 0, priority, part->clip);
}

void PdfService::setPageNotesUsed(bool used) {
    if (used == m_pageNotesUsed)
        return;
    m_pageNotesUsed = used;
    if (m_pageSizes.isEmpty())
        return;
    // Page numbers change meaning: nothing asked for under the old ones is delivered. The images
    // stay cached, under the document's own pages.
    m_pending.clear();
    m_latest.clear();
    m_reloading = true;
    Q_EMIT closed();
    layOut();
    Q_EMIT loaded(pageCount());
    m_reloading = false;
}

// Hits on a slide count in its points; those in notes are not the slides' text.
QList<SearchHit> PdfService::slideHits(const QList<SearchHit> &hits) const {
    QList<SearchHit> onSlides;
    for (const SearchHit &hit : hits) {
        const int slide = m_layout.slideOf(hit.page);
        if (slide < 0)
            continue;
        SearchHit mapped{slide, {}, hit.context};
        for (const QRectF &r : hit.rectangles) {
            if (const std::optional<QRectF> on = m_layout.toSlide(hit.page, r, m_pageSizes.at(hit.page)))
                mapped.rectangles.append(*on);
        }
        if (!mapped.rectangles.isEmpty() || hit.rectangles.isEmpty())
            onSlides.append(mapped);
    }
    return onSlides;
}

void PdfService::layOut() {
    const bool facts = m_factsGeneration == m_documentGeneration;
    m_labels = facts ? m_factsLabels : QStringList();
    const SlideLayout::NotesHalf notesHalf = facts ? m_factsNotesHalf : SlideLayout::NotesHalf::Unknown;
    m_layout = m_pageNotesUsed ? SlideLayout::detect(m_pageSizes, m_labels, notesHalf)
                               : SlideLayout::wholePages(int(m_pageSizes.size()));
    m_outline = slideOutline();
}

// The outline points at the document's pages; an entry on a notes page points at its slide.
QList<OutlineEntry> PdfService::slideOutline() const {
    QList<OutlineEntry> entries;
    for (OutlineEntry entry : m_documentOutline) {
        int slide = m_layout.slideOf(entry.page);
        for (int s = 0; slide < 0 && s < m_layout.slideCount(); ++s) {
            const std::optional<SlideLayout::NotesPart> notes = m_layout.notesPart(s);
            if (notes && notes->page == entry.page)
                slide = s;
        }
        if (slide < 0)
            continue;
        entry.page = slide;
        entries.append(entry);
    }
    return entries;
}

// slide is the page number the consumer gave; page the document's page it asks for.
void PdfService::queue(const QString &channel, int slide, int page, const QSize &size, int quarterTurns,
                       int priority, const QRectF &clip) {
    const int turns = reduceQuarterTurns(quarterTurns);
    // A request that fails here is still the channel's newest wish: what the channel asked for
    // before must not arrive after this failure and overwrite the consumer's reaction to it.
    if (page < 0 || page >= int(m_pageSizes.size())) {
        cancel(channel);
        Q_EMIT renderFailed(channel, slide, tr("Invalid page requested."));
        return;
    }
    const QSize pixels = renderPixelSize(m_pageSizes.at(page), size, turns, clip);
    if (pixels.isEmpty()) {
        cancel(channel);
        Q_EMIT renderFailed(channel, slide, tr("Invalid render dimensions."));
        return;
    }
    if (m_deadlyPages.contains(page)) {
        cancel(channel);
        qCWarning(lcPdf, "PDF render failed on page %d", page + 1);
        Q_EMIT renderFailed(channel, slide, renderFailure(slide));
        return;
    }
    RenderRequest request;
    request.channel = channel;
    request.key = renderCacheKey(page, pixels, turns, clip);
    request.page = page;
    request.slide = slide;
    request.quarterTurns = turns;
    request.priority = priority;
    request.size = pixels;
    request.sequence = ++m_requestCounter;
    request.generation = m_documentGeneration;
    request.clip = clip;
    request.route = channels::routeOf(channel);
    m_latest.insert(channel, request.sequence);
    m_pending.insert(channel, request);
    scheduleDispatch();
}

// One user action often asks for several pages in a row (the NEXT preview before the live page, say).
// Choosing among them once control is back in the event loop lets the highest priority go first
// instead of whichever request happened to come first while the worker was idle.
void PdfService::scheduleDispatch() {
    if (m_dispatchScheduled)
        return;
    m_dispatchScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_dispatchScheduled = false;
            dispatch();
        },
        Qt::QueuedConnection);
}

void PdfService::cancel(const QString &channel) {
    m_pending.remove(channel);
    m_latest.remove(channel);
}

bool PdfService::isCurrent(const RenderRequest &request) const {
    return request.generation == m_documentGeneration && m_latest.value(request.channel) == request.sequence;
}

// Pages in the cache go out right here, highest priority first, without another trip through the
// event loop: a preloaded live page then reaches the output before the control window repaints.
// Only the requests waiting on entry are served this way, so a consumer that asks again for what it
// has just received cannot keep this loop going; what is left waits for the next pass. Each engine
// takes one request at a time, and the channel's route says which (see RenderRoute): a page for the
// audience then finds its engine free, whatever the strip, NEXT and the preview of the next turn
// are doing.
void PdfService::dispatch() {
    if (!m_side->engine && !m_pageSizes.isEmpty() &&
        std::any_of(m_pending.cbegin(), m_pending.cend(),
                    [](const RenderRequest &request) { return request.route == RenderRoute::Background; })) {
        startSide();
        openInSide();
    }
    enum class Engine { None, First, Side };
    const bool sideOverdue = m_side->busy && m_side->busySince.elapsed() >= SideGraceMs;
    const auto engineFor = [&](const RenderRequest &request) {
        const Engine first = m_engine && !m_busy ? Engine::First : Engine::None;
        if (request.route == RenderRoute::Audience || !m_side->usable())
            return first;
        if (!m_side->busy)
            return Engine::Side;
        return request.route == RenderRoute::Operator && sideOverdue ? first : Engine::None;
    };
    const auto servable = [&](const RenderRequest &request) { return engineFor(request) != Engine::None; };
    for (qsizetype waiting = m_pending.size(); waiting > 0; --waiting) {
        if (m_pending.isEmpty() || m_pageSizes.isEmpty())
            return;
        auto best = m_pending.end();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (servable(*it) && (best == m_pending.end() || it->priority > best->priority ||
                                  (it->priority == best->priority && it->sequence < best->sequence)))
                best = it;
        }
        if (best == m_pending.end())
            break;
        const RenderRequest request = *best;
        m_pending.erase(best);

        if (const QImage *cached = m_cache.object(request.key)) {
            const QImage image = *cached;
            if (isCurrent(request))
                Q_EMIT rendered(request.channel, request.slide, image);
            continue;
        }
        if (engineFor(request) == Engine::Side) {
            m_side->busy = true;
            m_side->busySince.start();
            m_side->inFlight = request;
            m_side->engine->render(request);
            armSideWatchdog();
        } else {
            m_busy = true;
            m_inFlight = request;
            m_engine->render(request);
        }
    }
    if (m_pageSizes.isEmpty())
        return;
    if (std::any_of(m_pending.cbegin(), m_pending.cend(), servable))
        scheduleDispatch();
    // The operator's pages wait for the side engine a moment only: past that it may be busy for
    // long (a page that takes seconds, an engine starved or stalled), and the first engine, idle,
    // takes them.
    if (m_side->busy && !sideOverdue && m_engine && !m_busy && m_side->usable() &&
        std::any_of(m_pending.cbegin(), m_pending.cend(),
                    [](const RenderRequest &request) { return request.route == RenderRoute::Operator; }))
        m_sideGrace.start(int(std::max<qint64>(0, SideGraceMs - m_side->busySince.elapsed())));
}

void PdfService::onRenderFinished(const RenderRequest &request, const QImage &image, bool fileChanged) {
    m_busy = false;
    m_inFlight.reset();
    finishRender(request, image, fileChanged);
}

void PdfService::finishRender(const RenderRequest &request, const QImage &image, bool fileChanged) {
    // Nothing is delivered: the consumer keeps what it shows and asks again after the reload.
    if (fileChanged && request.generation == m_documentGeneration) {
        markChanged();
    } else if (request.generation == m_documentGeneration) {
        cacheImage(request.key, image);
        if (m_latest.value(request.channel) == request.sequence) {
            if (image.isNull()) {
                qCWarning(lcPdf, "PDF render failed on page %d", request.page + 1);
                Q_EMIT renderFailed(request.channel, request.slide, renderFailure(request.slide));
            } else {
                Q_EMIT rendered(request.channel, request.slide, image);
            }
        }
    }
    dispatch();
}

void PdfService::cacheImage(const QString &key, const QImage &image) {
    if (!image.isNull() && image.sizeInBytes() <= CacheLimit)
        m_cache.insert(key, new QImage(image), image.sizeInBytes());
}

void PdfService::onLoadFinished(qint64 generation, const QList<QSizeF> &sizes, int code) {
    if (generation != m_documentGeneration)
        return;
    m_loading = false;
    armWatchdog();
    // The engine answers before the load from a page rendered ahead was told: an ordinary load.
    if (std::exchange(m_adoptPending, false))
        m_restoring = false;
    if (std::exchange(m_restoring, false)) {
        if (code == LoadNone && !sizes.isEmpty()) {
            // The file changed since it was first opened: consumers must ask for its pages anew.
            // What only the load reads (page labels that mark notes pages) may lay the slides out
            // otherwise than the start did.
            const bool laidOutAnew =
                m_pageNotesUsed && m_factsGeneration == m_documentGeneration &&
                SlideLayout::detect(sizes, m_factsLabels, m_factsNotesHalf).kind() != m_layout.kind();
            if (m_changed || sizes != m_pageSizes || laidOutAnew) {
                reload(sizes, false);
            } else {
                dispatch();
                // The engine that ended may have been reading them.
                if (!m_notes)
                    askForNotes();
            }
            return;
        }
        qCWarning(lcPdf, "PDF load failed (engine code %d)", code);
        forgetDocument();
        Q_EMIT closed();
        Q_EMIT failed(loadMessage(code), code == LoadIncorrectPassword);
        return;
    }
    if (code == LoadNone && !sizes.isEmpty()) {
        m_pageSizes = sizes;
        layOut();
        watch(m_filePath);
        Q_EMIT loaded(pageCount());
        dispatch();
        openInSide();
        askForNotes();
        return;
    }
    qCWarning(lcPdf, "PDF load failed (engine code %d)", code);
    Q_EMIT failed(loadMessage(code), code == LoadIncorrectPassword);
}

QString PdfService::renderFailure(int page) const {
    return tr("Could not render page %1. Previous output retained.").arg(page + 1);
}

QString PdfService::loadMessage(int code) const {
    switch (code) {
    case LoadFileNotFound:
        return tr("The file was not found or cannot be read.");
    case LoadIncorrectPassword:
        return tr("PDF requires a valid password.");
    case LoadUnsupportedSecurity:
        return tr("Unsupported PDF encryption.");
    default:
        return tr("The PDF is damaged, unsupported, or contains no pages.");
    }
}

void PdfService::subscribe(const RenderChannel &channel, const QObject *context, ImageConsumer consumer) {
    const QString name = channel.name;
    connect(this, &PdfService::rendered, context,
            [name, consumer](const QString &from, int page, const QImage &image) {
                if (from == name)
                    consumer(page, image);
            });
    connect(this, &PdfService::renderFailed, context,
            [name, consumer](const QString &from, int page, const QString &) {
                if (from == name)
                    consumer(page, QImage());
            });
}

void PdfService::subscribe(const PagedRenderChannel &family, const QObject *context, ImageConsumer consumer) {
    connect(this, &PdfService::rendered, context,
            [family, consumer](const QString &from, int page, const QImage &image) {
                if (family.pageOf(from) >= 0)
                    consumer(page, image);
            });
    connect(this, &PdfService::renderFailed, context,
            [family, consumer](const QString &from, int page, const QString &) {
                if (family.pageOf(from) >= 0)
                    consumer(page, QImage());
            });
}
