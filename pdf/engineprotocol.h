#pragma once

#include "pdf/documentfile.h"
#include "pdf/documentnotes.h"
#include "pdf/renderrequest.h"
#include "pdf/searchhit.h"

#include <QByteArray>
#include <QDataStream>
#include <QImage>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

// The messages between the PDF service and its engine process, over a local stream socket. A
// frame is a header (payload length, kind, whether a file descriptor comes with it) and a payload
// written with QDataStream. Page images do not travel through the socket: the engine writes each
// into a sealed memory file whose descriptor is passed along with its frame, and the service maps
// it.
namespace engineprotocol {

enum class Kind : quint8 {
    // To the engine.
    Generations = 1,
    Load,
    OpenAhead,
    Close,
    Render,
    CheckFile,
    Reopen,
    AdoptReopened,
    Search,
    Release,
    RenderAhead,
    ReadNotes,
    // From the engine.
    LoadFinished = 64,
    OpenedAheadPageTaken,
    RenderFinished,
    FileChecked,
    ReopenFinished,
    SearchFinished,
    Log,
    Alive,
    OutlineRead,
    RenderedAhead,
    NotesRead,
    PageFacts,
    // The buffer the page on its way will be drawn into, with its descriptor, sent as the engine
    // begins to draw: the program maps it meanwhile, and the RenderFinished that names it comes
    // without a descriptor of its own.
    BufferAhead,
};

// A frame larger than this is taken as a broken peer: the largest honest one is a search result
// of 10000 hits.
constexpr quint32 MaxPayloadBytes = 64 * 1024 * 1024;

struct Frame {
    Kind kind = Kind::Log;
    QByteArray payload;
    // The descriptor that came with the frame, or -1; the receiver owns it.
    int fd = -1;
};

// The bytes of one frame on the wire; hasFd says that a descriptor is sent with them.
QByteArray encode(Kind kind, const QByteArray &payload, bool hasFd = false);

// Sends all of data on socket, waiting while the socket is full, with fd (if not -1) passed along
// with its first byte. False when the peer is gone.
bool sendBlocking(int socket, const QByteArray &data, int fd = -1);

// Collects what arrives on a socket and cuts it into frames.
class FrameReader final {
public:
    FrameReader() = default;
    FrameReader(const FrameReader &) = delete;
    FrameReader &operator=(const FrameReader &) = delete;
    ~FrameReader();

    enum class Result { Data, WouldBlock, Closed };
    // Reads what the socket has (once); a non-blocking socket gives WouldBlock when it has nothing.
    Result readSome(int socket);
    // The next whole frame, if one is there. Sets broken (and returns nothing) when the peer sent
    // something no honest peer sends.
    std::optional<Frame> next();
    bool broken() const { return m_broken; }

private:
    QByteArray m_buffer;
    std::deque<int> m_fds;
    bool m_broken = false;
};

// A payload stream of the protocol's own format version, so both ends read what the other wrote.
QDataStream &prepare(QDataStream &stream);

// The size of an image as sent beside its memory file; width 0 for a null image.
struct ImageHeader {
    qint32 width = 0;
    qint32 height = 0;
    qint64 bytesPerLine = 0;
    // The engine's page buffer, handed back with Release.
    qint64 buffer = 0;
};

// The pixels of a page image in memory files that the engine fills and the program maps. Making
// a fresh one costs several times more than the copy into it (the system clears every page of it
// first), so the engine fills them again once the program is done with them, and makes the next
// one ahead on a thread of its own, while it is still rendering or idle. The engine draws straight
// into them (see image), which saves a pass over every page. The files are sealed against
// shrinking: the program reading an image that the engine truncated under it would be killed.
// Safe to use from several threads.
class PageBuffers final {
public:
    PageBuffers();
    PageBuffers(const PageBuffers &) = delete;
    PageBuffers &operator=(const PageBuffers &) = delete;
    // Images from image() must be gone by then.
    ~PageBuffers();

    enum class Take {
        FreeOrNew,
        // Only a buffer free right now: null when there is none.
        FreeOnly,
    };
    // A Format_RGB32 image of size whose pixels lie in a buffer, mapped here for as long as the
    // image or a copy lives; null when no memory file can be made.
    QImage image(const QSize &size, Take take = Take::FreeOrNew);
    // The descriptor (still owned here) and id of the buffer that holds image, which is copied into
    // one first unless it came from image(); -1 when no memory file can be made. The buffer is the
    // program's until released.
    int fill(const QImage &image, qint64 *id);
    // The program is done with the buffer: it may be filled again.
    void release(qint64 id);
    // Makes sure a free buffer for an image of size is there, so that the render on its way finds
    // its memory cleared and mapped already.
    void reserve(const QSize &size);
    // A render of an image of size is done. While the program keeps every page it was sent (its
    // cache is not full), no buffer comes back for the next new page, which would wait for a fresh
    // one: when nothing else is asked of the engine for a while and no buffer for it is free by then,
    // one is made.
    void spare(const QSize &size);

private:
    struct Buffer {
        int fd = -1;
        size_t bytes = 0;
        // Mapped here while free or while an image of the engine shows it, so that the engine's
        // resident size shows the memory it keeps and not what the program holds.
        void *address = nullptr;
        bool inEngine = false;
        bool withProgram = false;
        // Made by spare and not sent to the program yet.
        bool spare = false;
    };
    // The bytes of a Format_RGB32 image of size.
    static size_t bytesOf(const QSize &size) { return size_t(size.width()) * 4 * size_t(size.height()); }
    static bool create(Buffer &buffer, size_t bytes);
    // The maker thread's loop.
    void make();
    // With the lock held: the free buffer that an image of bytes goes into, or m_free.end().
    std::vector<qint64>::iterator freeFor(size_t bytes);
    void dropped(qint64 id);
    // With the lock held.
    void settle(qint64 id);

    std::mutex m_mutex;
    // The size of the buffer that the maker thread is asked for or making, 0 when none; told when
    // it is done.
    size_t m_making = 0;
    std::condition_variable m_made;
    // The spare asked for, 0 when none, and when it is to be made.
    size_t m_spare = 0;
    std::chrono::steady_clock::time_point m_spareDue;
    bool m_stopping = false;
    std::condition_variable m_wanted;
    std::unordered_map<qint64, Buffer> m_buffers;
    std::vector<qint64> m_free;
    qint64 m_next = 1;
    // Clearing megabytes takes milliseconds: neither the thread that reads the program's messages
    // nor the one that draws waits for it. Last, so that it starts once the rest is there.
    std::thread m_maker;
};

// The image in a memory file from PageBuffers, mapped read-only; takes fd over. released runs once
// the image and all its copies are gone; the file is unmapped then too, or in the application's next
// turn when there is an application. Null when the file is not sealed against shrinking or is too
// small for the image.
QImage imageFromMemoryFile(int fd, int width, int height, qsizetype bytesPerLine,
                           std::function<void()> released = {});

} // namespace engineprotocol

QDataStream &operator<<(QDataStream &stream, const RenderRequest &request);
QDataStream &operator>>(QDataStream &stream, RenderRequest &request);
QDataStream &operator<<(QDataStream &stream, const SearchHit &hit);
QDataStream &operator>>(QDataStream &stream, SearchHit &hit);
QDataStream &operator<<(QDataStream &stream, const FileStamp &stamp);
QDataStream &operator>>(QDataStream &stream, FileStamp &stamp);
QDataStream &operator<<(QDataStream &stream, const DocumentNotes &notes);
QDataStream &operator>>(QDataStream &stream, DocumentNotes &notes);
QDataStream &operator<<(QDataStream &stream, const engineprotocol::ImageHeader &header);
QDataStream &operator>>(QDataStream &stream, engineprotocol::ImageHeader &header);
