#include "shell/diagnosticlog.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace diagnosticlog {

namespace {

QMutex &logMutex() {
    static QMutex mutex;
    return mutex;
}

QString &logPath() {
    static QString path;
    return path;
}

// Set while this thread is inside the handler: a message raised by the file calls below must not
// try to take the mutex again, so it goes to standard error alone.
thread_local bool insideHandler = false;

QByteArray formatLine(QtMsgType type, const QString &message) {
    return QStringLiteral("%1 [%2] %3\n")
        .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), QString::number(int(type)), message)
        .toUtf8();
}

void writeToStandardError(const QByteArray &line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void setLogFile(const QString &path) {
    const QMutexLocker locker(&logMutex());
    logPath() = path;
}

QString logFile() {
    const QMutexLocker locker(&logMutex());
    return logPath();
}

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (insideHandler) {
        writeToStandardError(formatLine(type, message));
        if (type == QtFatalMsg)
            std::abort();
        return;
    }
    insideHandler = true;
    const QMutexLocker locker(&logMutex());
    const QString path = logPath();
    if (!path.isEmpty() && QFileInfo(path).size() > rotationThreshold) {
        const QString previous = path + QStringLiteral(".1");
        QFile::remove(previous);
        QFile::rename(path, previous);
    }
    const QByteArray line = formatLine(type, message);
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(line);
            // QFile buffers: the line must be on disk before a fatal message ends the process.
            file.close();
        }
    }
    writeToStandardError(line);
    if (type == QtFatalMsg)
        std::abort();
    insideHandler = false;
}

} // namespace diagnosticlog
