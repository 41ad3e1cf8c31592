/*
 * Sorts paths by what they name, stamps files, and opens regular ones for reading while counting
 * the bytes fetched. On Unix the path lookups go through stat, which follows links, so a link
 * counts as its target. openRegular keeps the stamp of the file it opened, and changedOnDisk later
 * compares it with a new one from FileStamp::of, so both must fill the fields alike.
 */
#include "pdf/documentfile.h"

#include <QDateTime>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

PathKind pathKind(const QString &path, [[maybe_unused]] QString *reason) {
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        // ENOTDIR also means nothing is there: in "a.pdf/b" a regular file stands where a folder
        // would have to be.
        if (errno != ENOENT && errno != ENOTDIR) {
            if (reason)
                *reason = qt_error_string(errno);
            return PathKind::Unreachable;
        }
        return path.contains(QChar::ReplacementCharacter) ? PathKind::UnreadableName : PathKind::Missing;
    }
    if (S_ISREG(status.st_mode))
        return PathKind::RegularFile;
    if (S_ISDIR(status.st_mode))
        return PathKind::Folder;
    if (S_ISFIFO(status.st_mode))
        return PathKind::NamedPipe;
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return PathKind::Device;
    return PathKind::Other;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return path.contains(QChar::ReplacementCharacter) ? PathKind::UnreadableName : PathKind::Missing;
    if (info.isFile())
        return PathKind::RegularFile;
    return info.isDir() ? PathKind::Folder : PathKind::Other;
#endif
}

#ifdef Q_OS_UNIX
namespace {

FileStamp stampOf(const struct stat &status) {
    FileStamp stamp;
    stamp.size = qint64(status.st_size);
#ifdef Q_OS_MACOS
    stamp.modified = qint64(status.st_mtimespec.tv_sec) * 1000000000 + status.st_mtimespec.tv_nsec;
#else
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    stamp.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
#endif
    stamp.device = quint64(status.st_dev);
    stamp.inode = quint64(status.st_ino);
    return stamp;
}

} // namespace
#endif

FileStamp FileStamp::of(const QString &path) {
#ifdef Q_OS_UNIX
    struct stat status {};
    // The invalid stamp has size -1 and so differs from that of an opened file: a deleted file
    // counts as changed.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return stampOf(status);
#else
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    FileStamp stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return stamp;
#endif
}

std::unique_ptr<DocumentFile> DocumentFile::openRegular(const QString &path) {
    std::unique_ptr<DocumentFile> file(new DocumentFile);
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a named pipe waits until some process opens it for writing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    // Asks the descriptor, not the path, which may name another file by now.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    file->m_stamp = stampOf(status);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file->QFile::open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
#else
    if (!QFileInfo(path).isFile())
        return nullptr;
    file->setFileName(path);
    // Stamped before opening, so that a write in between shows later as a change.
    file->m_stamp = FileStamp::of(path);
    if (!file->QFile::open(QIODevice::ReadOnly))
        return nullptr;
#endif
    // Opened by descriptor, the QFile has no file name of its own.
    file->m_path = path;
    return file;
}

qint64 DocumentFile::readData(char *data, qint64 maxSize) {
    const qint64 read = QFile::readData(data, maxSize);
    // A failed read returns -1, which would lower the count.
    if (read > 0)
        m_bytesRead += read;
    return read;
}
