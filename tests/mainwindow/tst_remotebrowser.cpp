#include "mainwindow/mainwindow.h"
#include "mainwindow/remoteroom.h"
#include "presentation/presentation.h"
#include "remote/remoteserver.h"
#include "settings/preferences.h"

#include "rawpdf.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr char chromium[] = "/usr/bin/chromium";
// Markup that would run if the page took the notes for HTML.
constexpr char firstNotes[] = "Hello <img src=x onerror=\"window.injected=1\"> & <b>you</b>";
// npm fetches Playwright from the registry; a registry this slow or away skips the test instead of
// failing it.
constexpr int installMs = 180000;

QString browserSources() {
    return QStringLiteral(KORLAMI_REMOTE_BROWSER_SOURCES);
}

// The folder this test owns: Playwright from the committed lockfile, installed once per build.
QString browserFolder() {
    return QStringLiteral(QT_TESTCASE_BUILDDIR "/remote-browser");
}

QString lockedVersion(const QString &lockFile) {
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QLatin1String("packages"))
        .toObject()
        .value(QLatin1String("node_modules/playwright-core"))
        .toObject()
        .value(QLatin1String("version"))
        .toString();
}

QProcessEnvironment nodeEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Playwright's own browser builds cannot be fetched here; it drives Debian's Chromium.
    environment.insert(QStringLiteral("PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("npm_config_update_notifier"), QStringLiteral("false"));
    environment.insert(QStringLiteral("npm_config_fund"), QStringLiteral("false"));
    environment.insert(QStringLiteral("npm_config_audit"), QStringLiteral("false"));
    return environment;
}

// Runs a program to its end with the event loop running, so the program's server in this process
// answers meanwhile.
bool runToEnd(QProcess &process, int timeoutMs) {
    QSignalSpy finished(&process, &QProcess::finished);
    process.start();
    if (!process.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (finished.isEmpty() && timer.elapsed() < timeoutMs)
        finished.wait(int(std::min<qint64>(1000, timeoutMs - timer.elapsed() + 1)));
    if (finished.isEmpty()) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit;
}

} // namespace

// The phone remote in a real browser: Debian's Chromium, headless, driven by Playwright, pairs with
// the code, shows the notes as text, presses Next and sees LIVE change, fits upright and on its side,
// loses the network and comes back paired.
class TestRemoteBrowser : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;
    QString m_node;

    // Playwright from the lockfile in the test's own folder; an empty answer when it is there.
    QString installPlaywright() {
        const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
        if (npm.isEmpty())
            return QStringLiteral("npm is missing (scripts/deps installs it)");
        const QString folder = browserFolder();
        QDir().mkpath(folder);
        const QString version = lockedVersion(browserSources() + QStringLiteral("/package-lock.json"));
        if (version.isEmpty())
            return QStringLiteral("the lockfile names no Playwright");
        for (const char *name : {"package.json", "package-lock.json", "pair-and-next.mjs"}) {
            const QString target = folder + u'/' + QLatin1String(name);
            QFile::remove(target);
            if (!QFile::copy(browserSources() + u'/' + QLatin1String(name), target))
                return QStringLiteral("cannot copy %1 into %2").arg(QLatin1String(name), folder);
        }
        if (lockedVersion(folder + QStringLiteral("/node_modules/.package-lock.json")) == version)
            return {};
        QProcess install;
        install.setProgram(npm);
        install.setArguments({QStringLiteral("ci"), QStringLiteral("--ignore-scripts"),
                              QStringLiteral("--no-audit"), QStringLiteral("--no-fund")});
        install.setWorkingDirectory(folder);
        install.setProcessEnvironment(nodeEnvironment());
        install.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer took;
        took.start();
        if (!runToEnd(install, installMs) || install.exitCode() != 0)
            return QStringLiteral("npm could not install Playwright %1 from the lockfile within %2 s: %3")
                .arg(version)
                .arg(installMs / 1000)
                .arg(QString::fromLocal8Bit(install.readAll().right(600)));
        qInfo("Playwright %s installed in %lld ms", qPrintable(version), took.elapsed());
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        windowtesting::isolateAsTheProgram();
        m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (m_node.isEmpty())
            QSKIP("node is missing: the remote's browser test needs node, npm and chromium (scripts/deps)");
        if (!QFile::exists(QLatin1String(chromium)))
            QSKIP("/usr/bin/chromium is missing: the remote's browser test needs Debian's chromium "
                  "(scripts/deps)");
        const QString problem = installPlaywright();
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        // Notes with markup on the first slide, none on the second, long ones on the third.
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QByteArray longNotes = "(";
        for (int line = 1; line <= 80; ++line)
            longNotes += "Line " + QByteArray::number(line) + " of what to say\\r";
        QVERIFY(rawpdf::writeAnnotated(m_deck, {{rawpdf::textNote("(" + QByteArray(firstNotes) + ")")},
                                                {},
                                                {rawpdf::textNote(longNotes + ")")},
                                                {}}));
    }

    void pairPressNextSeeLiveChange() {
        {
            QSettings settings;
            settings.clear();
            // The browser taps as soon as the page has what it waits for, faster than a thumb.
            prefs::inputDebounceMs.write(settings, 0);
        }
        MainWindow window;
        window.show();
        QSignalSpy ready(&window, &MainWindow::documentReady);
        window.openFile(m_deck);
        QVERIFY(ready.wait(10000));

        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        window.findChild<QAction *>(QStringLiteral("remoteAction"))->trigger();
        QDialog *dialog = window.remote()->dialog();
        auto *network = dialog->findChild<QComboBox *>(QStringLiteral("remoteInterface"));
        network->setCurrentIndex(network->findData(QStringLiteral("127.0.0.1")));
        dialog->findChild<QSpinBox *>(QStringLiteral("remotePort"))->setValue(port);
        dialog->findChild<QPushButton *>(QStringLiteral("remoteStartStop"))->click();
        RemoteServer *server = window.remote()->server();
        QVERIFY(server->isRunning());

        QProcess browser;
        browser.setProgram(m_node);
        browser.setArguments({browserFolder() + QStringLiteral("/pair-and-next.mjs"),
                              server->pageUrl().toString(), server->pairingCode(),
                              QString::fromLatin1(firstNotes)});
        browser.setWorkingDirectory(browserFolder());
        browser.setProcessEnvironment(nodeEnvironment());
        browser.setProcessChannelMode(QProcess::MergedChannels);
        const bool ended = runToEnd(browser, 90000);
        const QString output = QString::fromLocal8Bit(browser.readAll());
        QVERIFY2(ended && browser.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("step: Next pressed, LIVE shows slide 2")),
                 qPrintable(output));
        QVERIFY2(output.trimmed().endsWith(QLatin1String("ok")), qPrintable(output));
        // The page stepped the show forward twice and, after its sleep, back once.
        QCOMPARE(window.presentation()->shownPage(), 1);
        QCOMPARE(server->devices().size(), 1);
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    TestRemoteBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remotebrowser.moc"
