#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Readers warn about odd file names; thousands of inputs a second would bury the real report.
inline void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// One folder for the whole run, below TMPDIR (scripts/fuzz points it at memory).
inline const QDir &workspace() {
    static QTemporaryDir dir;
    static const QDir folder(dir.path());
    if (!dir.isValid())
        std::abort();
    return folder;
}

// Packages bring speaker notes, which go to the user's data folder: keep them in a folder of the run.
inline void isolateDataFolder() {
    static QTemporaryDir data;
    if (!data.isValid())
        std::abort();
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
}

[[noreturn]] inline void fail(const char *what, const QString &detail = {}) {
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, qUtf8Printable(detail));
    std::abort();
}

inline void writeFile(const QString &path, const uint8_t *data, size_t size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the input file", path);
}

inline QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fuzz
