/*
 * Tests the diagnostic message handler, which appends one line per message to the log file and
 * repeats it on standard error. Most tests call the handler or Qt's logging in this process and
 * read the file back. Those that need standard error, or the end of the process, start this same
 * binary with --child, a mode and a log path; main then goes to runChild instead of the tests.
 * Before each test and row, init points the handler to an unused file in its own folder.
 */
#include "input/inputlog.h"
#include "pdf/pdflog.h"
#include "shell/diagnosticlog.h"
#include "shell/shelllog.h"
#include "update/updatelog.h"

#include "testpdf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

namespace {

// Eight threads with 150 messages each make 1200 lines of more than 300 bytes, at least 360,000
// bytes in all. They must stay within the rotation threshold, since the test expects every line in
// one file.
constexpr int childThreads = 8;
constexpr int childMessagesPerThread = 150;

QString threadMessage(int thread, int index) {
    return QStringLiteral("thread %1 message %2 ").arg(thread).arg(index) + QString(300, u'x');
}

// Calls the handler directly, so neither the installed handler nor the category filters take part.
void logWarning(const QString &text) {
    diagnosticlog::messageHandler(QtWarningMsg, QMessageLogContext(), text);
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The parts of the handler that must be seen from outside the process (standard error, a fatal
// end) run in a second copy of this binary.
int runChild(const QString &mode, const QString &logPath) {
    diagnosticlog::setLogFile(logPath);
    if (mode == u"threads") {
        std::vector<std::thread> threads;
        for (int t = 0; t < childThreads; ++t) {
            // t is copied, because the loop goes on changing it while the thread runs.
            threads.emplace_back([t] {
                for (int i = 0; i < childMessagesPerThread; ++i)
                    logWarning(threadMessage(t, i));
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        return 0;
    }
    if (mode == u"message") {
        logWarning(QStringLiteral("line for standard error"));
        return 0;
    }
    if (mode == u"fatal") {
        // qFatal goes through the installed handler, unlike the direct calls above, and Qt aborts
        // once the handler returns; the last return is not reached in this mode.
        qInstallMessageHandler(diagnosticlog::messageHandler);
        qFatal("fatal message before the end");
    }
    return 3;
}

} // namespace

class DiagnosticLogTest final : public QObject {
    Q_OBJECT

private:
    QProcess *startChild(const QString &mode, const QString &logPath) {
        auto *process = new QProcess(this);
        process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, logPath});
        return process;
    }

    QTemporaryDir m_dir;
    QString m_log;

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
    }

    // Row "debug" of lineFormat logs to lineFormat/debug/presenter.log. A test without rows has no
    // tag and uses the folder of its function. The log file does not exist yet, so what a test
    // reads back is its own.
    void init() {
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'/' +
                                              QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        m_log = folder + QStringLiteral("/presenter.log");
        diagnosticlog::setLogFile(m_log);
    }

    void lineFormat_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("debug") << int(QtDebugMsg) << QStringLiteral("plain");
        QTest::newRow("warning") << int(QtWarningMsg) << QStringLiteral("PDF render failed on page 3");
        QTest::newRow("critical") << int(QtCriticalMsg)
                                  << QStringLiteral("Diagnostic PDF rendering timed out");
        // The non-ASCII letters check that the file is UTF-8, and %1 and %2 must come through as
        // they are rather than be treated as placeholders.
        QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("Grüße aus Zürich ✓ %1 %2");
    }

    void lineFormat() {
        QFETCH(int, type);
        QFETCH(QString, text);
        diagnosticlog::messageHandler(QtMsgType(type), QMessageLogContext(), text);
        const QString line = QString::fromUtf8(readAll(m_log));
        // The dot also matches line breaks, so a second line would end up in the third capture and
        // fail the text comparison.
        const QRegularExpression format(QStringLiteral(R"(^(\S+) \[(\d)\] (.*)\n$)"),
                                        QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = format.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const QDateTime stamp = QDateTime::fromString(match.captured(1), Qt::ISODate);
        QVERIFY(stamp.isValid());
        QVERIFY(match.captured(1).endsWith(u'Z'));
        // Ten minutes leave room for a slow run, yet a local time marked with Z would be off by
        // more in a zone an hour from UTC.
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTimeUtc())) < 600);
        // The digit is the QtMsgType value: debug 0, warning 1, critical 2, fatal 3, info 4.
        QCOMPARE(match.captured(2).toInt(), type);
        QCOMPARE(match.captured(3), text);
    }

    // The subsystems warn through their own categories; the log keeps its line without the category,
    // and debug messages stay out of it.
    void subsystemCategoriesKeepTheLine() {
        const QtMessageHandler previous = qInstallMessageHandler(diagnosticlog::messageHandler);
        qCWarning(lcPdf, "PDF render failed on page %d", 3);
        // The category filter drops this one before the handler sees it, which is why five calls
        // give four lines.
        qCDebug(lcPdf, "not logged by default");
        qCWarning(lcInput, "Invalid persisted key mapping; restoring defaults");
        qCCritical(lcShell, "Diagnostic PDF rendering timed out");
        qCWarning(lcUpdate, "Update to %s failed: %s", "1.2", "the update signature is not valid");
        qInstallMessageHandler(previous);
        const QStringList lines = QString::fromUtf8(readAll(m_log)).split(u'\n');
        // Splitting at line breaks leaves an empty part after the last one, hence the empty string
        // at the end; the loop below stops before it.
        const QStringList expected{
            QStringLiteral("[1] PDF render failed on page 3"),
            QStringLiteral("[1] Invalid persisted key mapping; restoring defaults"),
            QStringLiteral("[2] Diagnostic PDF rendering timed out"),
            QStringLiteral("[1] Update to 1.2 failed: the update signature is not valid"), QString()};
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString stamp = lines[i].section(u' ', 0, 0);
            QVERIFY2(QDateTime::fromString(stamp, Qt::ISODate).isValid() && stamp.endsWith(u'Z'),
                     qPrintable(lines[i]));
            QCOMPARE(lines[i].section(u' ', 1), expected[i]);
        }
    }

    void rotatesOnlyBeyondTheThreshold() {
        const QString previous = m_log + QStringLiteral(".1");
        // Exactly at the threshold is not beyond it, so "first" is still appended. The size is
        // checked before a line is written: "second" finds the file too large, moves it over the
        // older .1 and starts a new one.
        QVERIFY(writeFile(m_log, QByteArray(diagnosticlog::rotationThreshold, 'a')));
        QVERIFY(writeFile(previous, QByteArrayLiteral("an older log\n")));

        logWarning(QStringLiteral("first"));
        QCOMPARE(readAll(previous), QByteArrayLiteral("an older log\n"));
        const QByteArray grown = readAll(m_log);
        QVERIFY(grown.size() > diagnosticlog::rotationThreshold);
        QVERIFY(grown.startsWith(QByteArray(diagnosticlog::rotationThreshold, 'a')));
        QVERIFY(grown.endsWith(" [1] first\n"));

        logWarning(QStringLiteral("second"));
        QCOMPARE(readAll(previous), grown);
        const QByteArray fresh = readAll(m_log);
        QCOMPARE(fresh.count('\n'), 1);
        QVERIFY(fresh.endsWith(" [1] second\n"));

        // Hidden files are listed too, so a leftover temporary or lock file beside the two logs
        // would be found.
        const QStringList files = QFileInfo(m_log).dir().entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, QStringList({QStringLiteral("presenter.log"), QStringLiteral("presenter.log.1")}));
    }

    void linesOfSeveralThreadsStayWhole() {
        QProcess *child = startChild(QStringLiteral("threads"), m_log);
        // Waiting also reads the child's output into QProcess, so the child does not stall on a
        // full pipe.
        QVERIFY(child->waitForFinished(120000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);

        const QRegularExpression line(QStringLiteral(R"(^\S+Z \[1\] thread (\d+) message (\d+) x{300}$)"));
        const auto check = [&](const QByteArray &output, const char *where) {
            const QList<QByteArray> lines = output.split('\n');
            QCOMPARE(lines.size(), childThreads * childMessagesPerThread + 1);
            QVERIFY(lines.last().isEmpty());
            std::vector<int> next(childThreads, 0);
            for (int i = 0; i + 1 < lines.size(); ++i) {
                const QRegularExpressionMatch match = line.match(QString::fromUtf8(lines.at(i)));
                QVERIFY2(match.hasMatch(), where);
                const int thread = match.captured(1).toInt();
                QVERIFY(thread >= 0 && thread < childThreads);
                // Each thread's messages arrive complete and in the order it sent them.
                QCOMPARE(match.captured(2).toInt(), next[size_t(thread)]++);
            }
        };
        check(readAll(m_log), "log file");
        // A failed check returns only from the lambda, so the test has to look for the failure
        // itself.
        if (QTest::currentTestFailed())
            return;
        check(child->readAllStandardError(), "standard error");
    }

    // Running as root makes a mode-0444 file writable, so two of the cases are ones that cannot be
    // written by any user: the log path is a folder, or its folder does not exist.
    void unwritableLogStillReachesStandardError_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only file") << QStringLiteral("readonly");
        QTest::newRow("log path is a folder") << QStringLiteral("folder");
        QTest::newRow("log folder missing") << QStringLiteral("missing");
    }

    void unwritableLogStillReachesStandardError() {
        QFETCH(QString, kind);
        QString path = m_log;
        if (kind == u"readonly") {
            QVERIFY(writeFile(path, QByteArrayLiteral("kept\n")));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            path = QFileInfo(m_log).path() + QStringLiteral("/gone/presenter.log");
        }
        // Asked before the child runs. For root it is true even with mode 0444; the line may then
        // be written, so the unchanged content is not checked.
        const bool fileWritable = QFileInfo(path).isWritable();

        QProcess *child = startChild(QStringLiteral("message"), path);
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
        const QString output = QString::fromUtf8(child->readAllStandardError());
        // The pattern spans the whole output, so a further message about the failed file would
        // fail the test.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^\S+Z \[1\] line for standard error\n$)"))
                     .match(output)
                     .hasMatch(),
                 qPrintable(output));
        if (kind == u"readonly" && !fileWritable)
            QCOMPARE(readAll(path), QByteArrayLiteral("kept\n"));
        else if (kind == u"folder")
            QVERIFY(QFileInfo(path).isDir());
        else if (kind == u"missing")
            QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));
    }

    void fatalMessageIsInTheFileBeforeTheAbort() {
        QProcess *child = startChild(QStringLiteral("fatal"), m_log);
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);
        const QByteArray log = readAll(m_log);
        // An abort does not flush buffered file data, so finding the whole line shows that it had
        // left the process before the handler returned.
        QCOMPARE(log.count('\n'), 1);
        QVERIFY2(log.endsWith(" [3] fatal message before the end\n"), log.constData());
    }
};

int main(int argc, char **argv) {
    // Decided before the QCoreApplication is created, so the child runs without one. Other
    // arguments, such as test names, go on to qExec.
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    DiagnosticLogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diagnosticlog.moc"
