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
};

PathKind pathKind(const QString &path);

// A document file opened for the engine: only a regular file, and opened without waiting, so a
// path that turned into a named pipe since it was checked cannot stall the worker.
class DocumentFile final : public QFile {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentFile)

public:
    // Null when path is not a regular file or cannot be opened for reading.
    static std::unique_ptr<DocumentFile> openRegular(const QString &path);

private:
    DocumentFile() = default;
};
