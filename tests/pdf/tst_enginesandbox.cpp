/*
 * Tests the engine's confinement twice: directly, by confining a forked child and trying system
 * calls there, and from outside, by reading what /proc tells about the engine a running service
 * has started. The first shows what the confinement refuses, the second that the service's engine
 * really has it. Both write their PDF into the shared temporary folder first, as the confined side
 * cannot.
 */
#include "pdf/enginesandbox.h"
#include "pdf/pdfservice.h"

#include "testpdf.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// What a document that takes over its engine can still do there.
class TestEngineSandbox : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
    }

    // In a confined child: a file can still be read, but not written, made or removed, and no
    // socket can be opened. Each check that fails sets its bit in the exit status.
    void confinedProcessCanOnlyRead() {
        // Encoded before the fork, so that the child can go straight to system calls.
        const QByteArray existing = QFile::encodeName(m_dir.filePath(QStringLiteral("existing.pdf")));
        const QByteArray fresh = QFile::encodeName(m_dir.filePath(QStringLiteral("fresh.txt")));
        QVERIFY(testpdf::writePages(QString::fromLocal8Bit(existing), 1));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child leaves through _exit, which skips the destructors and exit handlers it
        // inherited from the test program.
        if (child == 0) {
            int failures = enginesandbox::confine() ? 0 : 1;
            const int reading = ::open(existing.constData(), O_RDONLY | O_CLOEXEC);
            failures |= reading >= 0 ? 0 : 2;
            const int writing = ::open(existing.constData(), O_WRONLY | O_CLOEXEC);
            // Only EPERM counts as refused: a missing file or another error would fail for reasons
            // of its own. If just this open got through, the exit status would be 4.
            failures |= writing < 0 && errno == EPERM ? 0 : 4;
            const int creating = ::open(fresh.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            failures |= creating < 0 && errno == EPERM ? 0 : 8;
            failures |= ::socket(AF_INET, SOCK_STREAM, 0) < 0 && errno == EPERM ? 0 : 16;
            failures |= ::unlink(existing.constData()) != 0 && errno == EPERM ? 0 : 32;
            ::_exit(failures);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit status to read.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(!QFile::exists(QString::fromLocal8Bit(fresh)));
        QVERIFY(QFile::exists(QString::fromLocal8Bit(existing)));
    }

    // The service's engine runs confined, and still opens and renders documents.
    void engineRunsConfined() {
        const QString file = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(file, 2));
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.load(file);
        QVERIFY(loaded.wait());
        service.render(QStringLiteral("output"), 1, QSize(200, 200), 0, 100);
        QVERIFY(rendered.wait());
        // An engine without a filter takes 100 off, so one of each gives -99 and none gives 0.
        int confined = 0;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &entry : entries) {
            QFile status(QStringLiteral("/proc/%1/status").arg(entry));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = status.readAll();
            // The kernel cuts process names to 15 characters.
            if (text.startsWith("Name:\tkorlami-pdf-eng") &&
                text.contains(QByteArray("\nPPid:\t" + QByteArray::number(::getpid()) + '\n')))
                confined += text.contains("\nSeccomp:\t2\n") ? 1 : -100;
        }
        QCOMPARE(confined, 1);
    }
};

QTEST_MAIN(TestEngineSandbox)

#include "tst_enginesandbox.moc"
