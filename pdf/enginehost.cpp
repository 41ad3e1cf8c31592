#include "pdf/enginehost.h"

#include "pdf/annotationreader.h"
#include "pdf/enginelimits.h"
#include "pdf/engineprotocol.h"
#include "pdf/pdfworker.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <poll.h>
#include <unistd.h>

using engineprotocol::ImageHeader;
using engineprotocol::Kind;

namespace {

// Pages larger than this on a side get no buffer ahead: their size comes from the program, which
// could ask for anything.
constexpr int LargestSide = 8192;

bool fitsBuffer(const QSize &size) {
    return size.isValid() && size.width() <= LargestSide && size.height() <= LargestSide;
}

EngineHost *forwardingHost = nullptr;
QtMessageHandler previousHandler = nullptr;

template <typename... Values> QByteArray frame(Kind kind, const Values &...values) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    engineprotocol::prepare(stream);
    (stream << ... << values);
    return engineprotocol::encode(kind, bytes);
}

} // namespace

EngineHost::EngineHost(int socket, bool spareBuffers)
    : m_socket(socket)
    , m_spareBuffers(spareBuffers)
    , m_documentGeneration(std::make_shared<std::atomic<qint64>>(0))
    , m_searchGeneration(std::make_shared<std::atomic<qint64>>(0))
    , m_worker(std::make_unique<PdfWorker>(m_documentGeneration, m_searchGeneration))
    , m_notesThread(std::make_unique<QThread>()) {
    // Pages are drawn straight into the memory the program maps.
    m_worker->setImageAllocator([this](const QSize &size) {
        // Handed over, not shared: a shared image would be copied when the worker draws into it.
        if (!m_ahead.isNull() && m_ahead.size() == size)
            return std::exchange(m_ahead, QImage());
        return m_buffers.image(size);
    });
    m_notesContext = new QObject;
    m_notesContext->moveToThread(m_notesThread.get());
    connect(m_notesThread.get(), &QThread::finished, m_notesContext, &QObject::deleteLater);
    m_notesThread->start();
    // The worker's signals are emitted on the main thread, one work item at a time.
    connect(m_worker.get(), &PdfWorker::loadFinished, this,
            [this](qint64 generation, const QList<QSizeF> &sizes, int code) {
                send(frame(Kind::LoadFinished, generation, sizes, qint32(code)));
            });
    connect(m_worker.get(), &PdfWorker::pageFactsRead, this,
            [this](qint64 generation, const QStringList &labels, int notesHalf) {
                send(frame(Kind::PageFacts, generation, labels, qint32(notesHalf)));
            });
    connect(m_worker.get(), &PdfWorker::reopenFinished, this,
            [this](qint64 generation, const QList<QSizeF> &sizes, int code, bool tried) {
                send(frame(Kind::ReopenFinished, generation, sizes, qint32(code), tried));
            });
    connect(m_worker.get(), &PdfWorker::fileChecked, this,
            [this](qint64 generation, bool changed) { send(frame(Kind::FileChecked, generation, changed)); });
    connect(m_worker.get(), &PdfWorker::searchFinished, this,
            [this](qint64 searchGeneration, qint64 documentGeneration, const QList<SearchHit> &hits,
                   bool truncated) {
                send(frame(Kind::SearchFinished, searchGeneration, documentGeneration, hits, truncated));
            });
    connect(m_worker.get(), &PdfWorker::outlineRead, this,
            [this](qint64 generation, const QList<OutlineEntry> &entries) {
                send(frame(Kind::OutlineRead, generation, entries));
            });
    // An image that cannot be put into memory is sent as none: the service then reports the page
    // as not rendered, which is what it is.
    const auto imageFile = [this](const QImage &image, ImageHeader &header) {
        if (image.isNull())
            return -1;
        const int fd = m_buffers.fill(image, &header.buffer);
        if (fd >= 0)
            header = {image.width(), image.height(), qint64(image.bytesPerLine()), header.buffer};
        return fd;
    };
    connect(m_worker.get(), &PdfWorker::renderFinished, this,
            [this, imageFile](const RenderRequest &request, const QImage &image, bool fileChanged) {
                ImageHeader header;
                // The program has the buffer drawn into already.
                const bool ahead = !image.isNull() && image.constBits() == m_aheadPixels;
                if (ahead)
                    header = m_aheadHeader;
                const int fd = ahead ? -1 : imageFile(image, header);
                QByteArray bytes = frame(Kind::RenderFinished, request, header, fileChanged);
                bytes[5] = fd >= 0 ? 1 : 0;
                send(bytes, fd);
            });
    connect(m_worker.get(), &PdfWorker::renderedAhead, this,
            [this, imageFile](const QString &path, int page, const QString &key, const QList<QSizeF> &sizes,
                              const FileStamp &stamp, const QImage &image) {
                ImageHeader header;
                const int fd = imageFile(image, header);
                QByteArray bytes = frame(Kind::RenderedAhead, path, qint32(page), key, sizes, stamp, header);
                bytes[5] = fd >= 0 ? 1 : 0;
                send(bytes, fd);
            });
    connect(m_worker.get(), &PdfWorker::openedAheadPageTaken, this,
            [this, imageFile](qint64 generation, const QString &key, const QImage &image) {
                ImageHeader header;
                const int fd = imageFile(image, header);
                if (fd < 0)
                    return;
                QByteArray bytes = frame(Kind::OpenedAheadPageTaken, generation, key, header);
                bytes[5] = 1;
                send(bytes, fd);
            });
}

EngineHost::~EngineHost() {
    // The reader thread ends the process itself; a host destroyed before it is never the case.
    if (m_reader.joinable())
        m_reader.detach();
    // A document may keep the notes reader busy; the process ends with it either way.
    m_notesThread->quit();
    if (!m_notesThread->wait(1000))
        (void)m_notesThread.release();
}

// Runs on the worker's thread: the worker opens the document's file anew for the reader and gives
// the page labels, then the reader reads on its own thread.
void EngineHost::readNotes(qint64 generation) {
    PdfWorker::NotesInput input = m_worker->notesInput(generation);
    if (input.pages <= 0)
        return;
    QMetaObject::invokeMethod(
        m_notesContext,
        [this, generation, input] {
            if (generation != m_documentGeneration->load()) {
                if (input.fd >= 0)
                    ::close(input.fd);
                return;
            }
            DocumentNotes notes;
            if (input.fd >= 0) {
                notes = annotationreader::read(input.fd, input.password, input.pages);
            } else {
                notes.annotations.resize(input.pages);
                notes.failure = QStringLiteral("the file cannot be opened again");
            }
            notes.labels = input.labels;
            send(frame(Kind::NotesRead, generation, notes));
        },
        Qt::QueuedConnection);
}

// Runs on the worker's thread. The buffer the page goes into is handed to the program before the
// engine draws, so that the program maps it (a millisecond or two for a full page) while the engine
// is still drawing, not after. A buffer the render does not take (the page could not be drawn, or
// the request was for a document since closed) the program lets go of as soon as it hears.
void EngineHost::render(const RenderRequest &request) {
    if (request.generation == m_documentGeneration->load() && fitsBuffer(request.size)) {
        // Not one that is still being made: the engine draws meanwhile, and takes it at the end.
        m_ahead = m_buffers.image(request.size, engineprotocol::PageBuffers::Take::FreeOnly);
        qint64 id = 0;
        const int fd = m_ahead.isNull() ? -1 : m_buffers.fill(m_ahead, &id);
        if (fd >= 0) {
            m_aheadPixels = m_ahead.constBits();
            m_aheadHeader = {m_ahead.width(), m_ahead.height(), qint64(m_ahead.bytesPerLine()), id};
            QByteArray bytes = frame(Kind::BufferAhead, m_aheadHeader);
            bytes[5] = 1;
            send(bytes, fd);
        } else {
            m_ahead = QImage();
        }
    }
    m_worker->render(request);
    m_ahead = QImage();
    m_aheadPixels = nullptr;
    if (m_spareBuffers && request.generation == m_documentGeneration->load() && fitsBuffer(request.size))
        m_buffers.spare(request.size);
}

void EngineHost::forwardMessages() {
    forwardingHost = this;
    previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (forwardingHost && type != QtFatalMsg)
                forwardingHost->sendLog(type, context.category ? context.category : "default", message);
            else if (previousHandler)
                previousHandler(type, context, message);
        });
    PdfWorker::quietEngineSearchWarnings();
}

void EngineHost::start() {
    m_reader = std::thread([this] { readLoop(); });
    // Runs between the worker's work items only: silence tells the service the engine is stuck.
    auto *heartbeat = new QTimer(this);
    connect(heartbeat, &QTimer::timeout, this, [this] { send(engineprotocol::encode(Kind::Alive, {})); });
    heartbeat->start(enginelimits::HeartbeatMs);
}

void EngineHost::send(const QByteArray &bytes, int fd) {
    const std::lock_guard<std::mutex> lock(m_sendMutex);
    const bool sent = engineprotocol::sendBlocking(m_socket, bytes, fd);
    // The service is gone: so is the reason to go on.
    if (!sent)
        std::_Exit(0);
}

void EngineHost::sendLog(QtMsgType type, const char *category, const QString &message) {
    send(frame(Kind::Log, qint32(type), QByteArray(category), message));
}

// Runs on the reader thread. Work goes to the worker by queued invocation, in the order it came.
void EngineHost::readLoop() {
    engineprotocol::FrameReader reader;
    PdfWorker *worker = m_worker.get();
    qint64 posted = 0;
    const auto post = [worker, &posted](auto work) {
        ++posted;
        worker->post(std::move(work));
    };
    // A new engine warms up while it waits for its first work. Work already waiting when it starts
    // (the program asks for its first page while the engine is still starting) warms it up by
    // itself, and the warm-up would only hold it back.
    bool warmUpDecided = false;
    const auto decideWarmUp = [&] {
        if (!warmUpDecided && posted == 0)
            post([] { PdfWorker::warmUp(); });
        warmUpDecided = true;
    };
    pollfd waiting{m_socket, POLLIN, 0};
    if (::poll(&waiting, 1, 0) == 0)
        decideWarmUp();
    for (;;) {
        if (reader.readSome(m_socket) == engineprotocol::FrameReader::Result::Closed)
            break;
        while (const std::optional<engineprotocol::Frame> frame = reader.next()) {
            if (frame->fd >= 0)
                ::close(frame->fd);
            QDataStream in(frame->payload);
            engineprotocol::prepare(in);
            switch (frame->kind) {
            case Kind::Generations: {
                qint64 document = 0, search = 0;
                in >> document >> search;
                m_documentGeneration->store(document);
                m_searchGeneration->store(search);
                break;
            }
            case Kind::Load: {
                qint64 generation = 0;
                QString path, password;
                in >> generation >> path >> password;
                post([worker, generation, path, password] { worker->load(generation, path, password); });
                break;
            }
            case Kind::OpenAhead: {
                QString path;
                qint32 page = 0;
                QSize box;
                in >> path >> page >> box;
                post([worker, path, page, box] { worker->openAhead(path, page, box); });
                break;
            }
            case Kind::RenderAhead: {
                QString path;
                qint32 page = 0;
                QSize box;
                in >> path >> page >> box;
                post([worker, path, page, box] { worker->renderAhead(path, page, box); });
                break;
            }
            case Kind::Close:
                post([worker] { worker->closeDocument(); });
                break;
            case Kind::Render: {
                RenderRequest request;
                in >> request;
                // While the engine is still busy with what came before; and before the render is
                // posted: an idle worker would take the free buffer first, and one would be made
                // for nothing.
                if (fitsBuffer(request.size))
                    m_buffers.reserve(request.size);
                post([this, request] { render(request); });
                break;
            }
            case Kind::CheckFile: {
                qint64 generation = 0;
                in >> generation;
                post([worker, generation] { worker->checkFile(generation); });
                break;
            }
            case Kind::Reopen: {
                qint64 generation = 0;
                in >> generation;
                post([worker, generation] { worker->reopen(generation); });
                break;
            }
            case Kind::Release: {
                qint64 buffer = 0;
                in >> buffer;
                m_buffers.release(buffer);
                break;
            }
            case Kind::ReadNotes: {
                qint64 generation = 0;
                in >> generation;
                post([this, generation] { readNotes(generation); });
                break;
            }
            case Kind::AdoptReopened:
                post([worker] { worker->adoptReopened(); });
                break;
            case Kind::Search: {
                QString text;
                qint64 searchGeneration = 0, documentGeneration = 0;
                in >> text >> searchGeneration >> documentGeneration;
                post([worker, text, searchGeneration, documentGeneration] {
                    worker->search(text, searchGeneration, documentGeneration);
                });
                break;
            }
            default:
                break;
            }
        }
        decideWarmUp();
        if (reader.broken())
            break;
    }
    // The service closed its end, or sent nonsense. The engine may be deep inside a document; what
    // it holds needs no tidying.
    std::fflush(nullptr);
    std::_Exit(0);
}

// Its meta-object code goes into this object, not into one shared by the whole library: the program,
// which runs no engine, then links none of the engine's side and none of QtPdf.
#include "moc_enginehost.cpp"
