#include "pdf/engineprocess.h"

#include "pdf/enginelimits.h"
#include "pdf/pdflog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using engineprotocol::Frame;
using engineprotocol::ImageHeader;
using engineprotocol::Kind;

namespace {

// The descriptor on which the engine finds its socket.
constexpr int EngineSocketFd = 3;
// How long destruction waits for the killed engine to be gone, looking this often.
constexpr int ReapWaitMs = 2000;
constexpr unsigned long ReapPollUs = 500;

// A started engine: its process and the program's end of its socket.
struct Launch {
    qint64 pid = -1;
    int socket = -1;
};

// The engine prestart made, until a foreground engine takes it over.
Launch &prestarted() {
    static Launch launch;
    return launch;
}

// The engine runs from its fixed path, without a shell, with its end of a fresh socket as
// descriptor 3 and standard input from /dev/null; it writes where the program writes. Every
// other descriptor of the program is close-on-exec.
Launch launch(EngineProcess::Priority priority) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return {};
    // Above descriptor 3, so that moving it there never meets itself.
    const int engineEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, EngineSocketFd + 1);
    ::close(ends[1]);
    if (engineEnd < 0) {
        ::close(ends[0]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, engineEnd, EngineSocketFd);

    QByteArray program = QFile::encodeName(EngineProcess::programPath());
    QByteArray background(enginelimits::BackgroundArgument);
    char *arguments[] = {program.data(), priority == EngineProcess::Background ? background.data() : nullptr,
                         nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(engineEnd);
    if (error != 0) {
        ::close(ends[0]);
        return {};
    }
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return {pid, ends[0]};
}

QByteArray payload(const std::function<void(QDataStream &)> &write) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(engineprotocol::prepare(stream));
    return bytes;
}

} // namespace

// The engine fills the buffer again once the image and its copies are gone, if it is still there.
QImage EngineProcess::takeImage(const ImageHeader &header, int fd) {
    if (fd < 0)
        return {};
    QPointer<EngineProcess> engine(this);
    const qint64 buffer = header.buffer;
    return engineprotocol::imageFromMemoryFile(fd, header.width, header.height, header.bytesPerLine,
                                               [engine, buffer] {
                                                   if (engine && engine->thread() == QThread::currentThread())
                                                       engine->release(buffer);
                                               });
}

qint64 EngineProcess::cpuMs() const {
    if (m_pid <= 0)
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ..." with user and system time as the 12th and 13th fields after the name.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / std::max(1L, ticks);
}

void EngineProcess::release(qint64 buffer) {
    send(Kind::Release, payload([&](QDataStream &s) { s << buffer; }));
}

qint64 EngineProcess::prestart() {
    Launch &waiting = prestarted();
    if (waiting.pid < 0)
        waiting = launch(Foreground);
    return waiting.pid;
}

EngineProcess::EngineProcess(Priority priority, QObject *parent)
    : QObject(parent) {
    Launch engine = priority == Foreground ? std::exchange(prestarted(), Launch{}) : Launch{};
    // One that ended before it had any work is replaced here: taken over, it would count as an
    // engine that ended on the first document sent to it.
    if (engine.pid > 0 && ::waitpid(pid_t(engine.pid), nullptr, WNOHANG) != 0) {
        qCWarning(lcPdf, "PDF engine process started ahead had ended; a new one is started");
        ::close(engine.socket);
        engine = {};
    }
    if (engine.pid < 0)
        engine = launch(priority);
    if (engine.pid < 0) {
        lost("cannot be started");
        return;
    }
    m_pid = engine.pid;
    m_socket = engine.socket;

    m_readNotifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &EngineProcess::onReadable);
    m_writeNotifier = new QSocketNotifier(m_socket, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &EngineProcess::flush);
}

EngineProcess::~EngineProcess() {
    // Its release goes out while the socket is still open.
    m_ahead = QImage();
    delete m_readNotifier;
    delete m_writeNotifier;
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGKILL);
        // Reaped here, as the only one who may: until then its process id cannot go to another.
        QElapsedTimer waited;
        waited.start();
        while (::waitpid(pid_t(m_pid), nullptr, WNOHANG) == 0 && waited.elapsed() < ReapWaitMs)
            QThread::usleep(ReapPollUs);
    }
}

QString EngineProcess::programPath() {
    // The program's own path as the kernel has it: a prestart comes before the application object.
    const QString binary = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path();
    const QString installed = binary + QStringLiteral("/" KORLAMI_ENGINE_FROM_BINARY "/" KORLAMI_ENGINE_NAME);
    if (QFileInfo(installed).isExecutable())
        return installed;
    // Test and benchmark programs are not where the program is.
    return QStringLiteral(KORLAMI_ENGINE_BUILD_PATH);
}

void EngineProcess::send(Kind kind, const QByteArray &bytes) {
    if (m_lost)
        return;
    m_outgoing += engineprotocol::encode(kind, bytes);
    flush();
}

void EngineProcess::flush() {
    while (!m_outgoing.isEmpty() && !m_lost) {
        const ssize_t n =
            ::send(m_socket, m_outgoing.constData(), size_t(m_outgoing.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0) {
            lost("socket closed");
            return;
        }
        m_outgoing.remove(0, n);
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_outgoing.isEmpty() && !m_lost);
}

void EngineProcess::setGenerations(qint64 document, qint64 search) {
    send(Kind::Generations, payload([&](QDataStream &s) { s << document << search; }));
}

void EngineProcess::load(qint64 generation, const QString &path, const QString &password) {
    send(Kind::Load, payload([&](QDataStream &s) { s << generation << path << password; }));
}

void EngineProcess::openAhead(const QString &path, int page, const QSize &box) {
    send(Kind::OpenAhead, payload([&](QDataStream &s) { s << path << qint32(page) << box; }));
}

void EngineProcess::renderAhead(const QString &path, int page, const QSize &box) {
    send(Kind::RenderAhead, payload([&](QDataStream &s) { s << path << qint32(page) << box; }));
}

void EngineProcess::closeDocument() {
    send(Kind::Close);
}

void EngineProcess::render(const RenderRequest &request) {
    send(Kind::Render, payload([&](QDataStream &s) { s << request; }));
}

void EngineProcess::checkFile(qint64 generation) {
    send(Kind::CheckFile, payload([&](QDataStream &s) { s << generation; }));
}

void EngineProcess::reopen(qint64 generation) {
    send(Kind::Reopen, payload([&](QDataStream &s) { s << generation; }));
}

void EngineProcess::adoptReopened() {
    send(Kind::AdoptReopened);
}

void EngineProcess::search(const QString &text, qint64 searchGeneration, qint64 documentGeneration) {
    send(Kind::Search, payload([&](QDataStream &s) { s << text << searchGeneration << documentGeneration; }));
}

void EngineProcess::readNotes(qint64 generation) {
    send(Kind::ReadNotes, payload([&](QDataStream &s) { s << generation; }));
}

void EngineProcess::onReadable() {
    // A frame's receiver may end this engine: the service drops a side engine that could not open
    // the document while it is told so.
    const QPointer<EngineProcess> alive(this);
    while (!m_lost) {
        const auto result = m_reader.readSome(m_socket);
        while (const std::optional<Frame> frame = m_reader.next()) {
            if (!handle(*frame)) {
                lost("sent a broken message");
                return;
            }
            if (!alive)
                return;
            Q_EMIT heard();
        }
        if (m_reader.broken()) {
            lost("sent a broken message");
            return;
        }
        if (result == engineprotocol::FrameReader::Result::WouldBlock)
            return;
        if (result == engineprotocol::FrameReader::Result::Closed) {
            lost("closed its socket");
            return;
        }
    }
}

// Every message is read whole and checked before anything is emitted: a broken engine must not
// reach the service with half a reply.
bool EngineProcess::handle(const Frame &frame) {
    if (frame.fd >= 0 && frame.kind != Kind::OpenedAheadPageTaken && frame.kind != Kind::RenderFinished &&
        frame.kind != Kind::RenderedAhead && frame.kind != Kind::BufferAhead) {
        ::close(frame.fd);
        return false;
    }
    QDataStream in(frame.payload);
    engineprotocol::prepare(in);
    const auto ok = [&in] { return in.status() == QDataStream::Ok && in.atEnd(); };
    switch (frame.kind) {
    case Kind::LoadFinished:
    case Kind::ReopenFinished: {
        qint64 generation = 0;
        QList<QSizeF> sizes;
        qint32 code = 0;
        bool tried = false;
        in >> generation >> sizes >> code;
        if (frame.kind == Kind::ReopenFinished)
            in >> tried;
        if (!ok())
            return false;
        if (frame.kind == Kind::LoadFinished)
            Q_EMIT loadFinished(generation, sizes, code);
        else
            Q_EMIT reopenFinished(generation, sizes, code, tried);
        return true;
    }
    case Kind::PageFacts: {
        qint64 generation = 0;
        QStringList labels;
        qint32 notesHalf = 0;
        in >> generation >> labels >> notesHalf;
        if (!ok())
            return false;
        Q_EMIT pageFactsRead(generation, labels, notesHalf);
        return true;
    }
    case Kind::OpenedAheadPageTaken: {
        qint64 generation = 0;
        QString key;
        ImageHeader header;
        in >> generation >> key >> header;
        const QImage image = takeImage(header, frame.fd);
        if (!ok() || image.isNull())
            return false;
        Q_EMIT openedAheadPageTaken(generation, key, image);
        return true;
    }
    case Kind::RenderFinished: {
        RenderRequest request;
        ImageHeader header;
        bool changed = false;
        in >> request >> header >> changed;
        // Without a descriptor, the page lies in the buffer announced ahead; that buffer goes back
        // to the engine when the render did not take it.
        const QImage ahead = std::exchange(m_ahead, QImage());
        const bool inAhead = frame.fd < 0 && header.width != 0 && !ahead.isNull() &&
                             header.buffer == m_aheadHeader.buffer && header.width == m_aheadHeader.width &&
                             header.height == m_aheadHeader.height &&
                             header.bytesPerLine == m_aheadHeader.bytesPerLine;
        const QImage image = inAhead ? ahead : takeImage(header, frame.fd);
        if (!ok() || (header.width != 0 && image.isNull()))
            return false;
        Q_EMIT renderFinished(request, image, changed);
        return true;
    }
    case Kind::BufferAhead: {
        ImageHeader header;
        in >> header;
        m_ahead = takeImage(header, frame.fd);
        m_aheadHeader = header;
        return ok() && !m_ahead.isNull();
    }
    case Kind::RenderedAhead: {
        QString path, key;
        qint32 page = 0;
        QList<QSizeF> sizes;
        FileStamp stamp;
        ImageHeader header;
        in >> path >> page >> key >> sizes >> stamp >> header;
        const QImage image = takeImage(header, frame.fd);
        if (!ok() || (header.width != 0 && image.isNull()))
            return false;
        Q_EMIT renderedAhead(path, page, key, sizes, stamp, image);
        return true;
    }
    case Kind::FileChecked: {
        qint64 generation = 0;
        bool changed = false;
        in >> generation >> changed;
        if (!ok())
            return false;
        Q_EMIT fileChecked(generation, changed);
        return true;
    }
    case Kind::SearchFinished: {
        qint64 searchGeneration = 0, documentGeneration = 0;
        QList<SearchHit> hits;
        bool truncated = false;
        in >> searchGeneration >> documentGeneration >> hits >> truncated;
        if (!ok())
            return false;
        Q_EMIT searchFinished(searchGeneration, documentGeneration, hits, truncated);
        return true;
    }
    case Kind::OutlineRead: {
        qint64 generation = 0;
        QList<OutlineEntry> entries;
        in >> generation >> entries;
        if (!ok() || entries.size() > OutlineEntry::Limit)
            return false;
        Q_EMIT outlineRead(generation, entries);
        return true;
    }
    case Kind::NotesRead: {
        qint64 generation = 0;
        DocumentNotes notes;
        in >> generation >> notes;
        if (!ok())
            return false;
        Q_EMIT notesRead(generation, notes);
        return true;
    }
    case Kind::Alive:
        return frame.payload.isEmpty();
    case Kind::Log: {
        qint32 type = 0;
        QByteArray category;
        QString message;
        in >> type >> category >> message;
        if (!ok())
            return false;
        // The engine's messages go where the program's own go, under the engine's category.
        const QByteArray text = message.toUtf8();
        if (category == lcPdf().categoryName()) {
            if (type == QtWarningMsg || type == QtCriticalMsg)
                qCWarning(lcPdf, "%s", text.constData());
            else
                qCInfo(lcPdf, "%s", text.constData());
        } else if (type == QtWarningMsg || type == QtCriticalMsg) {
            qWarning("%s", text.constData());
        }
        return true;
    }
    default:
        return false;
    }
}

void EngineProcess::lost(const char *why) {
    if (m_lost)
        return;
    m_lost = true;
    if (m_readNotifier)
        m_readNotifier->setEnabled(false);
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    m_outgoing.clear();
    qCWarning(lcPdf, "PDF engine process %s", why);
    Q_EMIT ended();
}
