#pragma once

#include <QFile>
#include <QString>

#include <memory>

// What a path names, looked up without opening it: opening a named pipe waits for a writer, and a
// device such as /dev/zero reads without end, so only a regular file may become a document.
enum class PathKind {
    RegularFile,
    // Nothing is there under this name.
    Missing,
    // Nothing is there under this name, and the name holds characters that stand for bytes that
    // were not valid UTF-8: the file may well exist under its real name, which cannot be spelled.
    UnreadableName,
    Folder,
    NamedPipe,
    Device,
    // A socket or anything else that is not a regular file.
    Other,
    // The name cannot be followed: a loop of links, a folder on the way that may not be entered, a
    // name too long. Whatever is there may well exist; the system's reason says why it is out of reach.
    Unreachable,
};

// reason, when given, receives the system's reason for Unreachable.
PathKind pathKind(const QString &path, QString *reason = nullptr);

// What a file on disk looks like from outside: enough to notice that it was written to, truncated
// or replaced by another file since it was last looked at. Invalid when nothing is there.
struct FileStamp {
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds where the system has them
    quint64 device = 0;
    quint64 inode = 0;

    static FileStamp of(const QString &path);
    bool isValid() const { return size >= 0; }
    bool operator==(const FileStamp &other) const {
        return size == other.size && modified == other.modified && device == other.device &&
               inode == other.inode;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

// A document file opened for the engine: only a regular file, and opened without waiting, so a
// path that turned into a named pipe since it was checked cannot stall the worker.
//
// The engine reads the file while it renders, long after the load. A file rewritten in place under
// it (a re-export, a sync client) makes it read parts of the new file at the old offsets, and it
// draws nothing from them without saying so; changedOnDisk tells when that may have happened.
class DocumentFile final : public QFile {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentFile)

public:
    // Null when path is not a regular file or cannot be opened for reading.
    static std::unique_ptr<DocumentFile> openRegular(const QString &path);

    QString path() const { return m_path; }
    // The file as it was opened.
    FileStamp stamp() const { return m_stamp; }
    // The path no longer names the file as it was opened: it was written to, or another file (or
    // none) is there now.
    bool changedOnDisk() const { return FileStamp::of(m_path) != m_stamp; }
    // How many bytes were read from the file so far. The engine reads a page's content from the
    // file each time it renders the page, so the growth over a render tells how much the page took.
    qint64 bytesRead() const { return m_bytesRead; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    DocumentFile() = default;

    QString m_path;
    FileStamp m_stamp;
    qint64 m_bytesRead = 0;
};
