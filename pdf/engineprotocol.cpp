#include "pdf/engineprotocol.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engineprotocol {

namespace {

// Payload length (4 bytes, little endian), kind, descriptor flag.
constexpr int HeaderBytes = 6;
constexpr int ReadChunk = 64 * 1024;
constexpr int ImageSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
// Free buffers kept for the next pages; more would only hold memory.
constexpr size_t FreeBuffers = 3;
// A free buffer is taken for an image that leaves at most this share of it (1/FitSlack) unused.
constexpr size_t FitSlack = 64;
// How long the engine is left alone before it makes a spare: well past the time the program takes
// to let go of the page it dropped from its cache for the last one, which then comes back instead.
constexpr std::chrono::milliseconds SpareDelay(100);

bool knownKind(quint8 kind) {
    return (kind >= quint8(Kind::Generations) && kind <= quint8(Kind::ReadNotes)) ||
           (kind >= quint8(Kind::LoadFinished) && kind <= quint8(Kind::BufferAhead));
}

struct Mapping {
    void *address;
    size_t length;
    std::function<void()> released;
};

// Taking a page's mapping down costs about a millisecond, and the last copy of an image mostly goes
// while the service makes room in its cache for the page that just came: that is left to the
// application's next turn, so the page reaches the audience first. The engine hears at once that
// the buffer is free, so that it need not make a new one meanwhile; nothing here reads it any more.
void unmap(void *info) {
    auto *mapping = static_cast<Mapping *>(info);
    if (mapping->released)
        mapping->released();
    void *address = mapping->address;
    const size_t length = mapping->length;
    delete mapping;
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [address, length] { ::munmap(address, length); }, Qt::QueuedConnection);
        return;
    }
    ::munmap(address, length);
}

} // namespace

QByteArray encode(Kind kind, const QByteArray &payload, bool hasFd) {
    QByteArray data(HeaderBytes, Qt::Uninitialized);
    qToLittleEndian(quint32(payload.size()), data.data());
    data[4] = char(kind);
    data[5] = hasFd ? 1 : 0;
    return data + payload;
}

bool sendBlocking(int socket, const QByteArray &data, int fd) {
    qsizetype sent = 0;
    while (sent < data.size()) {
        iovec io{const_cast<char *>(data.constData()) + sent, size_t(data.size() - sent)};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (fd >= 0 && sent == 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof(control);
            cmsghdr *header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
        }
        const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd wait{socket, POLLOUT, 0};
                ::poll(&wait, 1, -1);
                continue;
            }
            return false;
        }
        sent += n;
    }
    return true;
}

FrameReader::~FrameReader() {
    for (int fd : m_fds)
        ::close(fd);
}

FrameReader::Result FrameReader::readSome(int socket) {
    char chunk[ReadChunk];
    iovec io{chunk, sizeof(chunk)};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // Room for several descriptors: the kernel may hand over those of several frames at once.
    alignas(cmsghdr) char control[CMSG_SPACE(16 * sizeof(int))];
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t n;
    do {
        n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? Result::WouldBlock : Result::Closed;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            m_fds.push_back(fd);
        }
    }
    if (message.msg_flags & MSG_CTRUNC)
        m_broken = true;
    if (n == 0)
        return Result::Closed;
    m_buffer.append(chunk, n);
    return Result::Data;
}

std::optional<Frame> FrameReader::next() {
    if (m_broken || m_buffer.size() < HeaderBytes)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData());
    const auto kind = quint8(m_buffer.at(4));
    const bool hasFd = m_buffer.at(5) != 0;
    if (length > MaxPayloadBytes || !knownKind(kind)) {
        m_broken = true;
        return std::nullopt;
    }
    if (m_buffer.size() < HeaderBytes + qsizetype(length))
        return std::nullopt;
    Frame frame;
    frame.kind = Kind(kind);
    frame.payload = m_buffer.mid(HeaderBytes, length);
    m_buffer.remove(0, HeaderBytes + length);
    if (hasFd) {
        // The descriptor travels with the frame's first byte, so it has come by now.
        if (m_fds.empty()) {
            m_broken = true;
            return std::nullopt;
        }
        frame.fd = m_fds.front();
        m_fds.pop_front();
    }
    return frame;
}

PageBuffers::PageBuffers()
    : m_maker([this] { make(); }) {}

PageBuffers::~PageBuffers() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wanted.notify_all();
    m_maker.join();
    for (const auto &[id, buffer] : m_buffers) {
        if (buffer.address)
            ::munmap(buffer.address, buffer.bytes);
        ::close(buffer.fd);
    }
}

// A buffer of bytes, cleared and mapped in at once: drawing into it then takes no page faults.
bool PageBuffers::create(Buffer &buffer, size_t bytes) {
    buffer.fd = ::memfd_create("korlami-page", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (buffer.fd < 0)
        return false;
    buffer.bytes = bytes;
    if (::ftruncate(buffer.fd, off_t(bytes)) == 0 && ::fcntl(buffer.fd, F_ADD_SEALS, ImageSeals) == 0) {
        buffer.address =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, buffer.fd, 0);
        if (buffer.address != MAP_FAILED)
            return true;
    }
    buffer.address = nullptr;
    ::close(buffer.fd);
    return false;
}

// A free buffer holds an image of bytes when it is at least as large and not much larger: a part of
// a page zoomed to the output's size is a pixel narrower than the page itself, and taking the page's
// buffer for it spares the render the making of a new one.
std::vector<qint64>::iterator PageBuffers::freeFor(size_t bytes) {
    return std::find_if(m_free.begin(), m_free.end(), [&](qint64 id) {
        const size_t held = m_buffers.at(id).bytes;
        return held >= bytes && held - bytes <= bytes / FitSlack;
    });
}

void PageBuffers::reserve(const QSize &size) {
    const size_t bytes = bytesOf(size);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A render is on its way: it asks for a spare itself when it is done.
    m_spare = 0;
    if (freeFor(bytes) != m_free.end() || m_making != 0)
        return;
    m_making = bytes;
    m_wanted.notify_all();
}

void PageBuffers::spare(const QSize &size) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_spare = bytesOf(size);
    m_spareDue = std::chrono::steady_clock::now() + SpareDelay;
    m_wanted.notify_all();
}

void PageBuffers::make() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wanted.wait(lock, [&] { return m_stopping || m_making != 0 || m_spare != 0; });
        if (m_stopping)
            return;
        const bool spare = m_making == 0;
        if (spare) {
            const auto due = m_spareDue;
            const bool called = m_wanted.wait_until(
                lock, due, [&] { return m_stopping || m_making != 0 || m_spare == 0 || m_spareDue != due; });
            if (called)
                continue;
            m_making = std::exchange(m_spare, 0);
            if (freeFor(m_making) != m_free.end()) {
                m_making = 0;
                continue;
            }
        }
        const size_t bytes = m_making;
        lock.unlock();
        Buffer buffer;
        const bool made = create(buffer, bytes);
        lock.lock();
        m_making = 0;
        m_made.notify_all();
        if (!made)
            continue;
        buffer.spare = spare;
        const qint64 id = m_next++;
        m_buffers.emplace(id, buffer);
        m_free.push_back(id);
        if (m_free.size() > FreeBuffers) {
            const qint64 oldest = m_free.front();
            m_free.erase(m_free.begin());
            Buffer &old = m_buffers.at(oldest);
            ::munmap(old.address, old.bytes);
            ::close(old.fd);
            m_buffers.erase(oldest);
        }
    }
}

QImage PageBuffers::image(const QSize &size, Take take) {
    if (size.isEmpty())
        return {};
    const size_t bytes = bytesOf(size);
    qint64 id = 0;
    Buffer buffer;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The buffer on its way for this render is nearer done than one begun now.
        if (take == Take::FreeOrNew)
            m_made.wait(lock, [&] { return m_making != bytes || freeFor(bytes) != m_free.end(); });
        const auto reusable = freeFor(bytes);
        if (reusable != m_free.end()) {
            id = *reusable;
            m_free.erase(reusable);
        }
    }
    if (id == 0) {
        if (take == Take::FreeOnly || !create(buffer, bytes))
            return {};
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (id == 0) {
        id = m_next++;
        m_buffers.emplace(id, buffer);
    }
    Buffer &held = m_buffers.at(id);
    held.inEngine = true;
    struct Hold {
        PageBuffers *owner;
        qint64 id;
    };
    return QImage(
        static_cast<uchar *>(held.address), size.width(), size.height(), qsizetype(size.width()) * 4,
        QImage::Format_RGB32,
        [](void *info) {
            auto *hold = static_cast<Hold *>(info);
            hold->owner->dropped(hold->id);
            delete hold;
        },
        new Hold{this, id});
}

int PageBuffers::fill(const QImage &source, qint64 *id) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &[key, buffer] : m_buffers) {
            if (buffer.inEngine && !buffer.withProgram && buffer.address == source.constBits() &&
                !source.isNull()) {
                buffer.withProgram = true;
                buffer.spare = false;
                *id = key;
                return buffer.fd;
            }
        }
    }
    QImage target = image(source.size());
    if (target.isNull())
        return -1;
    const QImage pixels =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const auto lineBytes = size_t(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(target.scanLine(y), pixels.constScanLine(y), lineBytes);
    return fill(target, id);
}

// The engine's last image of the buffer is gone.
void PageBuffers::dropped(qint64 id) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_buffers.find(id);
    if (it == m_buffers.end())
        return;
    it->second.inEngine = false;
    settle(id);
}

void PageBuffers::release(qint64 id) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_buffers.find(id);
    if (it == m_buffers.end() || !it->second.withProgram)
        return;
    it->second.withProgram = false;
    settle(id);
}

// A buffer the program holds is not mapped here; one nobody holds becomes free, up to a few. One
// that comes back when a spare for it was made meanwhile goes instead, before it is mapped here
// again: the spare was made for want of it.
void PageBuffers::settle(qint64 id) {
    Buffer &buffer = m_buffers.at(id);
    if (buffer.inEngine)
        return;
    if (buffer.withProgram) {
        ::munmap(buffer.address, buffer.bytes);
        buffer.address = nullptr;
        return;
    }
    const auto spare = std::find_if(m_free.begin(), m_free.end(), [&](qint64 free) {
        const Buffer &made = m_buffers.at(free);
        return made.spare && made.bytes == buffer.bytes;
    });
    if (spare != m_free.end()) {
        m_buffers.at(*spare).spare = false;
    } else if (m_free.size() < FreeBuffers) {
        if (!buffer.address)
            buffer.address = ::mmap(nullptr, buffer.bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                                    buffer.fd, 0);
        if (buffer.address != MAP_FAILED) {
            m_free.push_back(id);
            return;
        }
        buffer.address = nullptr;
    }
    if (buffer.address)
        ::munmap(buffer.address, buffer.bytes);
    ::close(buffer.fd);
    m_buffers.erase(id);
}

QImage imageFromMemoryFile(int fd, int width, int height, qsizetype bytesPerLine,
                           std::function<void()> released) {
    struct stat status {};
    const bool sealed = (::fcntl(fd, F_GET_SEALS) & ImageSeals) == ImageSeals;
    const bool fits = width > 0 && height > 0 && bytesPerLine >= qsizetype(width) * 4 &&
                      bytesPerLine % 4 == 0 && bytesPerLine <= MaxPayloadBytes && ::fstat(fd, &status) == 0 &&
                      qsizetype(status.st_size) / height >= bytesPerLine;
    // Unsealed, the engine could shrink the file under the mapping, and reading it would kill the
    // program. (It can still write to it: that changes pixels of its own pages, nothing more.)
    if (!sealed || !fits) {
        ::close(fd);
        return {};
    }
    const size_t length = size_t(bytesPerLine) * size_t(height);
    // Mapped in at once: the image is about to be shown, and the program's resident size then
    // tells what its images take.
    void *address = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (address == MAP_FAILED)
        return {};
    return QImage(static_cast<const uchar *>(address), width, height, bytesPerLine, QImage::Format_RGB32,
                  unmap, new Mapping{address, length, std::move(released)});
}

QDataStream &prepare(QDataStream &stream) {
    stream.setVersion(QDataStream::Qt_6_4);
    return stream;
}

} // namespace engineprotocol

QDataStream &operator<<(QDataStream &stream, const RenderRequest &request) {
    return stream << request.channel << request.key << qint32(request.page) << qint32(request.quarterTurns)
                  << qint32(request.priority) << request.size << request.sequence << request.generation
                  << request.clip << qint32(request.slide);
}

QDataStream &operator>>(QDataStream &stream, RenderRequest &request) {
    qint32 page = 0, turns = 0, priority = 0, slide = 0;
    stream >> request.channel >> request.key >> page >> turns >> priority >> request.size >>
        request.sequence >> request.generation >> request.clip >> slide;
    request.slide = slide;
    request.page = page;
    request.quarterTurns = turns;
    request.priority = priority;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const SearchHit &hit) {
    return stream << qint32(hit.page) << hit.rectangles << hit.context;
}

QDataStream &operator>>(QDataStream &stream, SearchHit &hit) {
    qint32 page = 0;
    stream >> page >> hit.rectangles >> hit.context;
    hit.page = page;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const DocumentNotes &notes) {
    return stream << notes.contentHash << notes.labels << notes.annotations << notes.failure
                  << qint32(notes.malformed) << notes.truncated;
}

QDataStream &operator>>(QDataStream &stream, DocumentNotes &notes) {
    qint32 malformed = 0;
    stream >> notes.contentHash >> notes.labels >> notes.annotations >> notes.failure >> malformed >>
        notes.truncated;
    notes.malformed = malformed;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const engineprotocol::ImageHeader &header) {
    return stream << header.width << header.height << header.bytesPerLine << header.buffer;
}

QDataStream &operator>>(QDataStream &stream, engineprotocol::ImageHeader &header) {
    return stream >> header.width >> header.height >> header.bytesPerLine >> header.buffer;
}

QDataStream &operator<<(QDataStream &stream, const FileStamp &stamp) {
    return stream << stamp.size << stamp.modified << stamp.device << stamp.inode;
}

QDataStream &operator>>(QDataStream &stream, FileStamp &stamp) {
    return stream >> stamp.size >> stamp.modified >> stamp.device >> stamp.inode;
}
