#include "pointer/annotatedcopy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qint64 StopCheckMs = 100;

QString failed(const QString &why) {
    return QCoreApplication::translate("AnnotatedCopy", "The PDF could not be read or written (%1).")
        .arg(why);
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A descriptor of this side, closed with it.
class Descriptor final {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    int fd() const { return m_fd; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// A copy of fd above the descriptors the writer finds its files on, so that putting one of them
// in its place never covers another.
Descriptor above(int fd) {
    return Descriptor(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10));
}

bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The writer's own line on why it failed, as plain text of a bounded length.
QString messageFrom(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray bytes(inkrequest::MaxMessageBytes, Qt::Uninitialized);
    const ssize_t n = ::read(fd, bytes.data(), size_t(bytes.size()));
    QString message = QString::fromUtf8(bytes.constData(), n > 0 ? n : 0).simplified();
    message.removeIf([](QChar c) { return !c.isPrint(); });
    return message;
}

// What a writer that reports success wrote is a whole PDF: its header at the start, its end mark
// near the end.
bool looksWhole(int fd) {
    char head[5];
    char tail[32];
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < off_t(sizeof head) || ::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head))
        return false;
    const off_t from = std::max<off_t>(0, size - off_t(sizeof tail));
    const ssize_t n = ::pread(fd, tail, sizeof tail, from);
    return std::memcmp(head, "%PDF-", sizeof head) == 0 && n > 0 &&
           QByteArray::fromRawData(tail, n).contains("%%EOF");
}

} // namespace

namespace annotatedcopy {

QString defaultPath(const QString &source) {
    const QFileInfo info(source);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-annotated.pdf"));
}

QString writerPath() {
    const QString installed = QCoreApplication::applicationDirPath() +
                              QStringLiteral("/" KORLAMI_ENGINE_FROM_BINARY "/" KORLAMI_INK_WRITER_NAME);
    if (QFileInfo(installed).isExecutable())
        return installed;
    // Test programs are not where the program is.
    return QStringLiteral(KORLAMI_INK_WRITER_BUILD_PATH);
}

QString write(const QString &source, const QString &target, const QHash<int, QList<InkStroke>> &pages,
              const Writer &writer) {
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    if (targetInfo.absoluteFilePath() == sourceInfo.absoluteFilePath() ||
        (targetInfo.exists() && targetInfo.canonicalFilePath() == sourceInfo.canonicalFilePath()))
        return QCoreApplication::translate("AnnotatedCopy", "The copy cannot replace the original file.");

    QFile original(source);
    if (!original.open(QIODevice::ReadOnly))
        return failed(original.errorString());
    // Written beside the target and moved into place complete: an interrupted save leaves no half
    // file under the target's name.
    QTemporaryFile part(targetInfo.absoluteDir().filePath(QStringLiteral(".annotated-XXXXXX.pdf")));
    if (!part.open())
        return part.errorString();

    const Descriptor request(::memfd_create("ink request", MFD_CLOEXEC));
    int pipeEnds[2];
    if (request.fd() < 0 || !writeAll(request.fd(), inkrequest::encode({sourceInfo.fileName(), pages})) ||
        ::lseek(request.fd(), 0, SEEK_SET) != 0 || ::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return failed(systemError());
    const Descriptor messageRead(pipeEnds[0]);
    Descriptor messageWrite(pipeEnds[1]);
    const Descriptor sourceFd = above(original.handle());
    const Descriptor outputFd = above(part.handle());
    const Descriptor requestFd = above(request.fd());
    const Descriptor errorFd = above(messageWrite.fd());
    messageWrite.reset();
    if (sourceFd.fd() < 0 || outputFd.fd() < 0 || requestFd.fd() < 0 || errorFd.fd() < 0)
        return failed(systemError());

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // Only these go to the writer, with its standard error as the pipe for its message; every
    // other descriptor of the program is close-on-exec or left to QProcess. dup2 clears
    // close-on-exec on the copy it makes.
    process.setChildProcessModifier(
        [input = sourceFd.fd(), output = outputFd.fd(), request = requestFd.fd(), error = errorFd.fd()] {
            ::dup2(input, inkrequest::SourceFd);
            ::dup2(output, inkrequest::OutputFd);
            ::dup2(request, inkrequest::RequestFd);
            ::dup2(error, STDERR_FILENO);
        });
    process.start(writer.program, {});
    if (!process.waitForStarted())
        return failed(QCoreApplication::translate("AnnotatedCopy", "the ink writer could not be started"));
    // Looked at every tenth of a second, so that a program asked to close is not held by a save.
    const QDeadlineTimer budget(writer.budgetMs);
    while (!process.waitForFinished(int(std::min<qint64>(StopCheckMs, budget.remainingTime())))) {
        const bool stopped = writer.stop && writer.stop->load();
        if (!stopped && !budget.hasExpired())
            continue;
        process.kill();
        process.waitForFinished();
        if (stopped)
            return failed(QCoreApplication::translate("AnnotatedCopy", "the program was closed"));
        return failed(QCoreApplication::translate("AnnotatedCopy", "the ink writer took longer than %1 s")
                          .arg(writer.budgetMs / 1000.0));
    }
    if (process.exitStatus() == QProcess::CrashExit)
        return failed(QCoreApplication::translate("AnnotatedCopy", "the ink writer ended unexpectedly"));
    if (process.exitCode() != inkrequest::Written) {
        const QString message = messageFrom(messageRead.fd());
        return failed(!message.isEmpty() ? message
                                         : QCoreApplication::translate("AnnotatedCopy",
                                                                       "the ink writer ended with status %1")
                                               .arg(process.exitCode()));
    }
    if (!looksWhole(part.handle()))
        return failed(QCoreApplication::translate("AnnotatedCopy", "the ink writer left no whole copy"));
    if (::fsync(part.handle()) != 0)
        return failed(systemError());
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData()) !=
        0)
        return QString::fromLocal8Bit(std::strerror(errno));
    part.setAutoRemove(false);
    return {};
}

} // namespace annotatedcopy
