#include "rawpdf.h"
#include "testpdf.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString executable = QStringLiteral(KORLAMI_EXECUTABLE);

// A home of its own for one run of the program, so that what it writes can be inspected.
class Home {
public:
    Home() {
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const QString &relative = QString()) const {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }
    QString runtime() const { return m_dir.filePath(QStringLiteral("runtime")); }
    QString configFolder() const { return path(QStringLiteral("config/Korlami")); }
    QString dataFolder() const { return path(QStringLiteral("data/Korlami")); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Every file and folder below the home that belongs to this program.
    QStringList programEntries() const {
        QStringList entries;
        for (const QString &root : {configFolder(), dataFolder()}) {
            QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                entries.append(QDir(path()).relativeFilePath(it.next()));
        }
        entries.sort();
        return entries;
    }

private:
    QTemporaryDir m_dir;
};

bool writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// waitForFinished fails for a process whose end was already seen while other cases ran.
bool finished(QProcess &process, int timeoutMs) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
}

std::unique_ptr<QProcess> start(const Home &home, const QStringList &arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(home.environment());
    process->start(executable, arguments);
    return process;
}

const QString userSettings = QStringLiteral("config/Korlami/KorlamiPDFpresenter.conf");
const QString userLog = QStringLiteral("data/Korlami/KorlamiPDFpresenter/logs/presenter.log");
const QString diagnosticsData = QStringLiteral("data/Korlami/KorlamiPDFpresenterDiagnostics");
const QString userUpdates = QStringLiteral("data/Korlami/KorlamiPDFpresenter/updates");
const QByteArray userSettingsContent = QByteArrayLiteral("[window]\nmode=reader\n");
const QByteArray userLogContent = QByteArrayLiteral("2026-01-01T00:00:00Z [1] the user's own log\n");

} // namespace

// The PDF engine processes that a run in home started and that are still there: they carry its
// environment, whoever their parent is now.
QList<qint64> enginesOf(const Home &home) {
    QList<qint64> engines;
    const QByteArray mark =
        QByteArray(1, '\0') + "HOME=" + QFile::encodeName(home.path()) + QByteArray(1, '\0');
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (readAll(QStringLiteral("/proc/%1/comm").arg(entry)).trimmed() != "korlami-pdf-eng")
            continue;
        const QByteArray environment =
            QByteArray(1, '\0') + readAll(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environment.contains(mark))
            engines.append(entry.toLongLong());
    }
    return engines;
}

// The processes that programs in process group left behind as they ended: with the test as their
// subreaper they are its children now, still running or already ended.
QList<qint64> orphansOf(qint64 group) {
    QList<qint64> orphans;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray children =
            readAll(QStringLiteral("/proc/self/task/%1/children").arg(task)).trimmed();
        for (const QByteArray &child : children.split(' ')) {
            // "pid (name) state parent group ..."
            const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child)));
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (!child.isEmpty() && fields.size() > 2 && fields.at(2).toLongLong() == group)
                orphans.append(child.toLongLong());
        }
    }
    return orphans;
}

// The user's preferences and log, seeded before a verify run, are untouched by it, and everything it
// wrote is in its own folders.
void checkUserFoldersUntouched(const Home &home) {
    QCOMPARE(readAll(home.path(userSettings)), userSettingsContent);
    QCOMPARE(readAll(home.path(userLog)), userLogContent);
    const QStringList seeded{userSettings, QStringLiteral("data/Korlami/KorlamiPDFpresenter"),
                             QStringLiteral("data/Korlami/KorlamiPDFpresenter/logs"), userLog};
    for (const QString &entry : home.programEntries()) {
        if (!seeded.contains(entry))
            QVERIFY2(entry.contains(QStringLiteral("/KorlamiPDFpresenterDiagnostics")), qPrintable(entry));
    }
}

class ExecutableTest final : public QObject {
    Q_OBJECT

private:
    // The verify run needs its full time-out; it runs while the other cases do.
    Home m_verifyHome;
    std::unique_ptr<QProcess> m_verify;
    QElapsedTimer m_verifyClock;
    // One on a good deck, which ends as soon as its first live frame is shown.
    Home m_goodHome;
    std::unique_ptr<QProcess> m_goodVerify;
    // One whose log folder cannot be made.
    Home m_blockedHome;
    std::unique_ptr<QProcess> m_blockedVerify;
    // One on a document that keeps the PDF engine busy for minutes.
    Home m_stuckHome;
    std::unique_ptr<QProcess> m_stuckVerify;
    // A normal run after an update attempt, for its delayed start-up jobs.
    Home m_normalHome;
    std::unique_ptr<QProcess> m_normal;

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(QFileInfo(executable).isExecutable());
        QVERIFY(writeFile(m_verifyHome.path(userSettings), userSettingsContent));
        QVERIFY(writeFile(m_verifyHome.path(userLog), userLogContent));
        m_verifyClock.start();
        m_verify =
            start(m_verifyHome, {QStringLiteral("--verify"), m_verifyHome.path(QStringLiteral("missing.pdf")),
                                 m_verifyHome.path(QStringLiteral("ignored.pdf"))});
        QVERIFY(m_verify->waitForStarted());

        QVERIFY(testpdf::writePages(m_goodHome.path(QStringLiteral("deck.pdf")), 3, {800, 450}));
        QVERIFY(writeFile(m_goodHome.path(userSettings), userSettingsContent));
        QVERIFY(writeFile(m_goodHome.path(userLog), userLogContent));
        m_goodVerify =
            start(m_goodHome, {QStringLiteral("--verify"), m_goodHome.path(QStringLiteral("deck.pdf"))});
        QVERIFY(m_goodVerify->waitForStarted());

        QVERIFY(writeFile(m_blockedHome.path(diagnosticsData), "in the way of the log folder"));
        m_blockedVerify =
            start(m_blockedHome, {QStringLiteral("--verify"), m_blockedHome.path(QStringLiteral("x.pdf"))});
        QVERIFY(m_blockedVerify->waitForStarted());

        QVERIFY(rawpdf::writeSelfKid(m_stuckHome.path(QStringLiteral("stuck.pdf"))));
        m_stuckVerify =
            start(m_stuckHome, {QStringLiteral("--verify"), m_stuckHome.path(QStringLiteral("stuck.pdf"))});
        QVERIFY(m_stuckVerify->waitForStarted());

        QVERIFY(writeFile(
            m_normalHome.path(userUpdates + QStringLiteral("/KorlamiPDFpresenter-1.3.exe.part")), "x"));
        QVERIFY(writeFile(m_normalHome.path(userUpdates + QStringLiteral("/result.txt")),
                          "failed 1.3 the installer is missing\n"));
        m_normal = std::make_unique<QProcess>();
        QProcessEnvironment environment = m_normalHome.environment();
        environment.insert(QStringLiteral("KORLAMI_VERSION_URL"), QStringLiteral("off"));
        m_normal->setProcessEnvironment(environment);
        m_normal->start(executable, {});
        QVERIFY(m_normal->waitForStarted());
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<QString>("errors");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                              << QStringList{QStringLiteral("Korlami PDF reader and presentation system"),
                                             QStringLiteral("[document]"),
                                             QStringLiteral("PDF document to open."),
                                             QStringLiteral("--verify <pdf>"),
                                             QStringLiteral("Open PDF, render the first live frame and exit")}
                              << QString();
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QStringList{QStringLiteral("KorlamiPDFpresenter 1.0\n")} << QString();
        QTest::newRow("short version") << QStringList{QStringLiteral("-v"), QStringLiteral("deck.pdf")} << 0
                                       << QStringList{QStringLiteral("1.0")} << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--present")} << 1 << QStringList()
                                        << QStringLiteral("Unknown option 'present'");
        QTest::newRow("verify without value") << QStringList{QStringLiteral("--verify")} << 1 << QStringList()
                                              << QStringLiteral("Missing value after '--verify'");
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, output);
        QFETCH(QString, errors);
        Home home;
        const std::unique_ptr<QProcess> process = start(home, arguments);
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QTEST(process->exitCode(), "status");
        const QString out = QString::fromLocal8Bit(process->readAllStandardOutput());
        for (const QString &text : output)
            QVERIFY2(out.contains(text), qPrintable(out));
        const QString err = QString::fromLocal8Bit(process->readAllStandardError());
        if (!errors.isEmpty())
            QVERIFY2(err.contains(errors), qPrintable(err));
        // These end the program before it makes its log folder or reads its preferences.
        QCOMPARE(home.programEntries(), QStringList());
    }

    void printedTextStartsNoEngine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")};
        QTest::newRow("help all") << QStringList{QStringLiteral("--help-all")};
        QTest::newRow("version") << QStringList{QStringLiteral("--version")};
        QTest::newRow("short version") << QStringList{QStringLiteral("deck.pdf"), QStringLiteral("-v")};
    }

    // The help and the version are printed before any PDF engine would be needed; a started engine
    // would outlive the program for a moment, as an orphan in its process group.
    void printedTextStartsNoEngine() {
        QFETCH(QStringList, arguments);
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
        Home home;
        QProcess process;
        process.setProcessEnvironment(home.environment());
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start(executable, arguments);
        QVERIFY(process.waitForStarted());
        const qint64 group = process.processId();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QList<qint64> orphans = orphansOf(group);
        for (const qint64 orphan : orphans) {
            ::kill(pid_t(orphan), SIGKILL);
            ::waitpid(pid_t(orphan), nullptr, 0);
        }
        QCOMPARE(orphans, QList<qint64>());
    }

    // Resources in a static library are easily dropped by the linker; their names must be in the
    // program (rcc stores them as big-endian UTF-16 beside the registration code).
    void executableCarriesItsArtwork() {
        const QByteArray binary = readAll(executable);
        for (const QString &name : {QStringLiteral("app-icon.png"), QStringLiteral("logo.png")}) {
            QByteArray utf16;
            for (const QChar c : name)
                utf16.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
            QVERIFY2(binary.contains(utf16), qPrintable(name));
        }
    }

    void normalRunLogsUnderItsOwnName() {
        Home home;
        const std::unique_ptr<QProcess> process = start(home, {});
        const QString log = home.path(userLog);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(QFileInfo(log).path()).isDir(), 30000);
        QCOMPARE(process->state(), QProcess::Running);
        process->kill();
        QVERIFY(process->waitForFinished());
    }

    void unusableLogFolderOnlyWarns() {
        QVERIFY(finished(*m_blockedVerify, 120000));
        QCOMPARE(m_blockedVerify->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_blockedVerify->exitCode(), 2);
        const QString err = QString::fromLocal8Bit(m_blockedVerify->readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Cannot create diagnostic log directory")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Diagnostic PDF rendering timed out")), qPrintable(err));
        QVERIFY(QFileInfo(m_blockedHome.path(diagnosticsData)).isFile());
    }

    void verifyRunEndsOnTheFirstLiveFrame() {
        QVERIFY(finished(*m_goodVerify, 60000));
        QCOMPARE(m_goodVerify->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_goodVerify->exitCode(), 0);
        QVERIFY(!m_goodVerify->readAllStandardError().contains("Diagnostic PDF rendering timed out"));
        checkUserFoldersUntouched(m_goodHome);
        // It ends without tearing its window down; its engines end with it all the same.
        QTRY_VERIFY_WITH_TIMEOUT(enginesOf(m_goodHome).isEmpty(), 10000);
    }

    // The engine cannot be interrupted and would keep its process busy for minutes after the time-out;
    // the program ends it and ends on time.
    void stuckEngineDoesNotHoldTheProcess() {
        QVERIFY(finished(*m_stuckVerify, 60000));
        QCOMPARE(m_stuckVerify->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_stuckVerify->exitCode(), 2);
        const QString err = QString::fromLocal8Bit(m_stuckVerify->readAllStandardError());
        for (const char *message : {"PDF engine stopped answering", "Diagnostic PDF rendering timed out"})
            QVERIFY2(err.contains(QLatin1String(message)), qPrintable(err));
        QTRY_VERIFY_WITH_TIMEOUT(enginesOf(m_stuckHome).isEmpty(), 10000);
    }

    // QtPdf and the structure library are the engine's: the program does not even load them, which
    // keeps its start-up short, while the engine it started does.
    void programLeavesThePdfLibrariesToItsEngine() {
        const qint64 pid = m_normal->processId();
        const QString maps = QStringLiteral("/proc/%1/maps").arg(pid);
        QTRY_VERIFY_WITH_TIMEOUT(readAll(maps).contains("libQt6Widgets"), 30000);
        const QByteArray program = readAll(maps);
        QVERIFY(!program.contains("libQt6Pdf"));
        QVERIFY(!program.contains("libqpdf"));
        const QByteArray children = readAll(QStringLiteral("/proc/%1/task/%1/children").arg(pid)).trimmed();
        QVERIFY(!children.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            readAll(QStringLiteral("/proc/%1/maps").arg(QString::fromLatin1(children.split(' ').first())))
                .contains("libQt6Pdf"),
            30000);
    }

    // An interrupted download goes at once, the failed update is reported (and remembered) after
    // 2 s, and after 5 s the marker tells a waiting update helper that this version runs.
    void normalRunCleansReportsAndMarksItsStart() {
        const QString marker = m_normalHome.path(userUpdates + QStringLiteral("/started.ok"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 60000);
        QCOMPARE(readAll(marker), QByteArray("1.0\n"));
        QVERIFY(!QFile::exists(
            m_normalHome.path(userUpdates + QStringLiteral("/KorlamiPDFpresenter-1.3.exe.part"))));
        QVERIFY(!QFile::exists(m_normalHome.path(userUpdates + QStringLiteral("/result.txt"))));
        QCOMPARE(m_normal->state(), QProcess::Running);
        m_normal->kill();
        QVERIFY(m_normal->waitForFinished());
        QVERIFY(readAll(m_normalHome.path(userSettings)).contains("failedVersion=1.3"));
    }

    void verifyRunTimesOutInItsOwnFolders() {
        QVERIFY(finished(*m_verify, 120000));
        const qint64 elapsed = m_verifyClock.elapsed();
        QCOMPARE(m_verify->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_verify->exitCode(), 2);
        // A coarse timer may fire up to 5 % early; much earlier would mean a shorter time-out.
        QVERIFY2(elapsed >= 18000, qPrintable(QString::number(elapsed)));

        const QRegularExpression line(QStringLiteral(R"(^\S+Z \[2\] Diagnostic PDF rendering timed out$)"),
                                      QRegularExpression::MultilineOption);
        const QString err = QString::fromLocal8Bit(m_verify->readAllStandardError());
        QVERIFY2(line.match(err).hasMatch(), qPrintable(err));
        const QString diagnosticsLog = m_verifyHome.path(
            QStringLiteral("data/Korlami/KorlamiPDFpresenterDiagnostics/logs/presenter.log"));
        QVERIFY(line.match(QString::fromUtf8(readAll(diagnosticsLog))).hasMatch());

        checkUserFoldersUntouched(m_verifyHome);
        // Past the 5 s of the start marker: no update job ran.
        QVERIFY(!QFileInfo::exists(m_verifyHome.path(diagnosticsData + QStringLiteral("/updates"))));
    }
};

QTEST_MAIN(ExecutableTest)

#include "tst_executable.moc"
