#include "inkwriter/inkrequest.h"
#include "pdf/enginesandbox.h"
#include "pointer/annotatedcopy.h"

#include "testpdf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <linux/io_uring.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QHash<int, QList<InkStroke>> OneStroke{{0, {{InkStroke::Tool::Pen, {{0.2, 0.5}, {0.8, 0.5}}}}}};

} // namespace

// The ink copy is written by a process of its own: whatever that process does, the program
// publishes only a whole copy, and the process can reach nothing but the files it was handed.
class TestAnnotatedCopy : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_deck;

    // A stand-in for the writer: a shell script, which finds the same descriptors.
    QString standIn(const QString &name, const QByteArray &script) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + script + '\n') < 0)
            return {};
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 2, QSizeF(400, 300)));
    }

    // A writer that crashes, is killed at its budget or as the program closes, fails or reports
    // success over half a file: the operator is told, no copy appears under the target and no part
    // of one stays beside it.
    void failingWriterLeavesNothing_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("budgetMs");
        QTest::addColumn<QString>("reason");
        const QByteArray half = "printf '%%PDF-1.7 half a copy' >&4";
        QTest::newRow("crashes") << half + "\nkill -SEGV $$" << inkrequest::BudgetMs
                                 << QStringLiteral("the ink writer ended unexpectedly");
        QTest::newRow("is killed past its budget")
            << half + "\nexec sleep 600" << 300 << QStringLiteral("the ink writer took longer than 0.3 s");
        QTest::newRow("fails") << half + "\necho 'no xref here' >&2\nexit 1" << inkrequest::BudgetMs
                               << QStringLiteral("no xref here");
        QTest::newRow("fails silently") << QByteArray("exit 7") << inkrequest::BudgetMs
                                        << QStringLiteral("the ink writer ended with status 7");
        QTest::newRow("writes half") << half + "\nexit 0" << inkrequest::BudgetMs
                                     << QStringLiteral("the ink writer left no whole copy");
        QTest::newRow("is missing") << QByteArray() << inkrequest::BudgetMs
                                    << QStringLiteral("the ink writer could not be started");
        // Within its budget, but the program is closing.
        QTest::newRow("is stopped") << half + "\nexec sleep 600" << inkrequest::BudgetMs
                                    << QStringLiteral("the program was closed");
    }
    void failingWriterLeavesNothing() {
        QFETCH(QByteArray, script);
        QFETCH(int, budgetMs);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString deck = folder.filePath(QStringLiteral("talk.pdf"));
        QVERIFY(QFile::copy(m_deck, deck));
        const QByteArray original = contents(deck);
        annotatedcopy::Writer writer;
        writer.program = script.isEmpty() ? folder.filePath(QStringLiteral("no-writer"))
                                          : standIn(QStringLiteral("writer.sh"), script);
        writer.budgetMs = budgetMs;
        const std::atomic<bool> stop = reason == QLatin1String("the program was closed");
        writer.stop = &stop;
        QVERIFY(!writer.program.isEmpty());

        const QString target = folder.filePath(QStringLiteral("talk-annotated.pdf"));
        const QString error = annotatedcopy::write(deck, target, OneStroke, writer);
        QCOMPARE(error, QStringLiteral("The PDF could not be read or written (%1).").arg(reason));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("talk.pdf")});
        QCOMPARE(contents(deck), original);
    }

    // The writer's own word on a file it cannot read reaches the operator, naming the file.
    void unreadableFileIsReportedByTheWriter() {
        QTemporaryDir folder;
        const QString deck = folder.filePath(QStringLiteral("talk.pdf"));
        QFile file(deck);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.7\nnothing else\n") > 0);
        file.close();
        const QString error =
            annotatedcopy::write(deck, folder.filePath(QStringLiteral("talk-annotated.pdf")), OneStroke);
        QVERIFY2(error.startsWith(QStringLiteral("The PDF could not be read or written (talk.pdf")),
                 qPrintable(error));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("talk.pdf")});
    }

    // The writer is confined before it reads a byte of its request or of the PDF, and confined it
    // still writes the copy: it is held at its request while its confinement is looked at.
    void writerIsConfinedBeforeItReads() {
        QFile source(m_deck);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QTemporaryDir folder;
        QFile output(folder.filePath(QStringLiteral("copy.pdf")));
        QVERIFY(output.open(QIODevice::ReadWrite));
        int request[2];
        QVERIFY(::pipe2(request, O_CLOEXEC) == 0);
        const int fds[3] = {::fcntl(source.handle(), F_DUPFD_CLOEXEC, 10),
                            ::fcntl(output.handle(), F_DUPFD_CLOEXEC, 10),
                            ::fcntl(request[0], F_DUPFD_CLOEXEC, 10)};
        ::close(request[0]);
        QProcess writer;
        writer.setChildProcessModifier([fds] {
            ::dup2(fds[0], inkrequest::SourceFd);
            ::dup2(fds[1], inkrequest::OutputFd);
            ::dup2(fds[2], inkrequest::RequestFd);
        });
        writer.start(annotatedcopy::writerPath(), {});
        QVERIFY(writer.waitForStarted());
        for (const int fd : fds)
            ::close(fd);
        const auto status = [&] {
            return contents(QStringLiteral("/proc/%1/status").arg(writer.processId()));
        };
        QTRY_VERIFY_WITH_TIMEOUT(status().contains("\nSeccomp:\t2\n"), 20000);
        QCOMPARE(output.size(), 0);

        const QByteArray bytes = inkrequest::encode({QStringLiteral("deck.pdf"), OneStroke});
        QCOMPARE(::write(request[1], bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(request[1]);
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), int(inkrequest::Written));
        QVERIFY(contents(output.fileName()).startsWith("%PDF-"));
        QVERIFY(contents(output.fileName()).contains("/Ink"));
    }

    // What a writer that a file took over is left: no file can be opened, not even for reading,
    // no process or thread started, no ring of work that would go past the filter. Each check
    // that fails sets its bit in the exit status of a confined child.
    void confinedWriterOpensNothing() {
        const QByteArray existing = QFile::encodeName(m_deck);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            int failures = enginesandbox::confine(enginesandbox::Leave::Nothing) ? 0 : 1;
            const int reading = ::open(existing.constData(), O_RDONLY | O_CLOEXEC);
            failures |= reading < 0 && errno == EPERM ? 0 : 2;
            const pid_t grandchild = ::fork();
            if (grandchild == 0)
                ::_exit(0);
            failures |= grandchild < 0 && errno == EPERM ? 0 : 4;
            io_uring_params params{};
            failures |= ::syscall(SYS_io_uring_setup, 1, &params) < 0 && errno == EPERM ? 0 : 8;
            ::_exit(failures);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_MAIN(TestAnnotatedCopy)

#include "tst_annotatedcopy.moc"
