/*
 * Tests start-up around one Application object that main creates and the test functions share. A
 * file-open event takes one of three paths: dropped when ignoring is on, handed to the main window
 * when one is set, otherwise kept as the pending path until taken. The other tests check command
 * line parsing, the choice of the document to open, identity and artwork, style and the diagnostic
 * log. Since names, style and message handler are process-wide, the tests put back what would
 * disturb the next one.
 */
#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "shell/application.h"
#include "shell/commandline.h"
#include "shell/diagnosticlog.h"
#include "shell/startup.h"
#include "widgets/theme.h"

#include "testpdf.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The cast is unchecked and holds only because main builds an Application before any test runs.
Application *application() {
    return static_cast<Application *>(QCoreApplication::instance());
}

// The event queue takes ownership, hence the heap object. Nothing is delivered until
// sendPostedEvents or an event loop runs.
void postFileOpen(const QString &path) {
    QCoreApplication::postEvent(application(), new QFileOpenEvent(path));
}

// The handler currently installed, left in place.
QtMessageHandler currentMessageHandler() {
    // Qt returns the current handler only when another is installed, so the default one is in
    // place for a moment until the next line.
    const QtMessageHandler handler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(handler);
    return handler;
}

} // namespace

class ApplicationTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { shell::setApplicationIdentity(); }

    // Runs after each test function and each data row, also after a failed one, so no window,
    // ignore flag or pending path carries over.
    void cleanup() {
        application()->setMainWindow(nullptr);
        application()->setFileOpenIgnored(false);
        application()->takePendingOpenPath();
    }

    void ignoredFileOpenIsNeitherOpenedNorKept() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(path, 2));
        application()->setFileOpenIgnored(true);

        postFileOpen(path);
        QCoreApplication::sendPostedEvents();
        QVERIFY(application()->pendingOpenPath().isEmpty());

        MainWindow window;
        application()->setMainWindow(&window);
        // sendEvent delivers at once and leaves ownership here, so the event can live on the
        // stack.
        QFileOpenEvent event(path);
        QVERIFY(QCoreApplication::sendEvent(application(), &event));
        QVERIFY(window.pdfService()->filePath().isEmpty());
        QVERIFY(application()->pendingOpenPath().isEmpty());
    }

    void fileOpenBeforeTheWindowIsKeptLastOneWins() {
        postFileOpen(QStringLiteral("/decks/first.pdf"));
        postFileOpen(QStringLiteral("/decks/second.pdf"));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(application()->pendingOpenPath(), QStringLiteral("/decks/second.pdf"));

        QFileOpenEvent event(QStringLiteral("/decks/third.pdf"));
        QVERIFY(QCoreApplication::sendEvent(application(), &event));
        QCOMPARE(application()->takePendingOpenPath(), QStringLiteral("/decks/third.pdf"));
        QVERIFY(application()->pendingOpenPath().isEmpty());
    }

    void fileOpenWithTheWindowGoesToTheWindow() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(QStringLiteral("first.pdf"));
        const QString second = dir.filePath(QStringLiteral("second.pdf"));
        QVERIFY(testpdf::writePages(first, 2));
        QVERIFY(testpdf::writePages(second, 3));

        auto window = std::make_unique<MainWindow>();
        window->show();
        application()->setMainWindow(window.get());
        QCOMPARE(application()->mainWindow(), window.get());
        QSignalSpy ready(window.get(), &MainWindow::documentReady);

        postFileOpen(first);
        // wait sees only signals that arrive while it runs. The posted event is itself delivered
        // inside this wait; for the second file, documentReady has to come after sendEvent has
        // returned.
        QVERIFY(ready.wait(10000));
        QVERIFY(application()->pendingOpenPath().isEmpty());

        ready.clear();
        QFileOpenEvent event(second);
        QVERIFY(QCoreApplication::sendEvent(application(), &event));
        QVERIFY(ready.wait(10000));
        QVERIFY(application()->pendingOpenPath().isEmpty());

        // A window that is gone must not be called; the path waits again.
        window.reset();
        QCOMPARE(application()->mainWindow(), nullptr);
        postFileOpen(first);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(application()->pendingOpenPath(), first);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("verifyPath");
        const QString a = QStringLiteral("a.pdf");
        const QString b = QStringLiteral("b.kplaylist");
        QTest::newRow("nothing") << QStringList() << true << QString() << false << QString();
        QTest::newRow("document") << QStringList{a} << true << a << false << QString();
        QTest::newRow("first of several") << QStringList{b, a} << true << b << false << QString();
        // The option takes the next argument as its value, so a.pdf becomes the path to verify and
        // the document stays empty.
        QTest::newRow("verify") << QStringList{QStringLiteral("--verify"), a} << true << QString() << true
                                << a;
        // Here the value is attached, so b.kplaylist is left over as the positional argument and
        // becomes the document.
        QTest::newRow("verify with =")
            << QStringList{QStringLiteral("--verify=") + a, b} << true << b << true << a;
        QTest::newRow("verify without value")
            << QStringList{QStringLiteral("--verify")} << false << QString() << false << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--present"), a} << false << QString() << false << QString();
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, valid);
        QCommandLineParser parser;
        shell::configureCommandLine(parser);
        // parse reports errors by returning false, where process would end the test program. It
        // expects the program name first, as in argv.
        QCOMPARE(parser.parse(QStringList{QStringLiteral("KorlamiPDFpresenter")} + arguments), valid);
        if (!valid)
            return;
        const shell::StartOptions options = shell::readCommandLine(parser);
        QTEST(options.document, "document");
        QTEST(options.verify, "verify");
        QTEST(options.verifyPath, "verifyPath");
    }

    void documentToOpen_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("expected");
        const QString arg = QStringLiteral("arg.pdf");
        const QString event = QStringLiteral("event.pdf");
        const QString check = QStringLiteral("check.pdf");
        QTest::newRow("nothing") << QString() << false << QString() << QString();
        QTest::newRow("argument") << arg << false << QString() << arg;
        QTest::newRow("file-open event wins over argument") << arg << false << event << event;
        QTest::newRow("file-open event alone") << QString() << false << event << event;
        // All three paths are set here: verify takes check.pdf, although event.pdf would otherwise
        // win over arg.pdf.
        QTest::newRow("verify ignores the others") << arg << true << event << check;
    }

    void documentToOpen() {
        QFETCH(QString, document);
        QFETCH(bool, verify);
        QFETCH(QString, pending);
        shell::StartOptions options;
        options.document = document;
        options.verify = verify;
        if (verify)
            options.verifyPath = QStringLiteral("check.pdf");
        QTEST(shell::documentToOpen(options, pending), "expected");
    }

    void identityAndArtwork() {
        shell::setApplicationIdentity();
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Korlami"));
        QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("KorlamiPDFpresenter"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0"));
        QVERIFY(!QApplication::windowIcon().isNull());

        // The artwork comes from a static library: its resources must be registered all the same.
        QVERIFY(QFile(QStringLiteral(":/logo.png")).exists());
        const QImage icon(QStringLiteral(":/app-icon.png"));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.width(), icon.height());
        const QImage logo(QStringLiteral(":/logo.png"));
        QVERIFY(!logo.isNull());
        QVERIFY(logo.hasAlphaChannel());
        QVERIFY(logo.width() > logo.height());
    }

    // Start from another style and no sheet, so that only applyStyle can bring either.
    void style() {
        QApplication::setStyle(QStringLiteral("Windows"));
        application()->setStyleSheet(QString());
        shell::applyStyle(*application());

        QPushButton button;
        // A style sheet can select on name and property, so both are set before grab polishes the
        // button; a property changed later would not restyle it by itself.
        button.setObjectName(QStringLiteral("nextFileButton"));
        button.setProperty("attention", true);
        button.resize(80, 40);
        // The button is 80 by 40 and has no text, so (40, 20) is its middle and shows the plain
        // background.
        QCOMPARE(button.grab().toImage().pixelColor(40, 20), theme::color(theme::accent));
        QLabel caption(QStringLiteral("LIVE"));
        caption.setObjectName(QStringLiteral("liveCaption"));
        // The label is never shown, so the sheet's colour and font have to be applied by hand
        // before they are read.
        caption.ensurePolished();
        QCOMPARE(caption.palette().color(QPalette::WindowText), theme::color(theme::accent));
        QVERIFY(caption.font().bold());

        // With a sheet the application's style is Qt's sheet style wrapped around the chosen one,
        // which comes back once the sheet is taken away.
        const QString sheet = application()->styleSheet();
        application()->setStyleSheet(QString());
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        application()->setStyleSheet(sheet);
    }

    void logFolderFollowsTheApplicationName() {
        shell::setApplicationIdentity();
        QVERIFY(shell::diagnosticLogFolder().endsWith(QStringLiteral("/Korlami/KorlamiPDFpresenter/logs")));
        // The folder is worked out from the current application name, so changing the name moves
        // it and a diagnostics run keeps its logs apart.
        QCoreApplication::setApplicationName(QLatin1String(shell::diagnosticsApplicationName));
        QVERIFY(shell::diagnosticLogFolder().endsWith(
            QStringLiteral("/Korlami/KorlamiPDFpresenterDiagnostics/logs")));
        // The name is global; left changed, tests after this one would see the diagnostics name.
        shell::setApplicationIdentity();
    }

    void installDiagnosticLog() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QtMessageHandler testHandler = currentMessageHandler();

        const QString folder = dir.filePath(QStringLiteral("deep/er/logs"));
        const bool installed = shell::installDiagnosticLog(folder);
        // Puts the test handler back before any check can return early, and gets the installed one
        // in the same call.
        const QtMessageHandler handler = qInstallMessageHandler(testHandler);
        QVERIFY(installed);
        QVERIFY(handler == diagnosticlog::messageHandler);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(diagnosticlog::logFile(), folder + QStringLiteral("/presenter.log"));
        // Detaches the log from the temporary folder and sets the empty state that the last check
        // of the failure case expects.
        diagnosticlog::setLogFile(QString());

        // A folder cannot be created below a plain file, whoever runs the test, so this failure
        // does not depend on permissions.
        const QString blocker = dir.filePath(QStringLiteral("plain-file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The test fails if this exact warning does not arrive, and it is seen only because
        // QTest's handler is back in place.
        QTest::ignoreMessage(QtWarningMsg, "Cannot create diagnostic log directory");
        QVERIFY(!shell::installDiagnosticLog(blocker + QStringLiteral("/logs")));
        QVERIFY(currentMessageHandler() == testHandler);
        QVERIFY(diagnosticlog::logFile().isEmpty());
    }
};

// Written by hand because the QTest macros create a plain QApplication, which application() could
// not cast. The user folders are isolated first, before the Application object exists.
int main(int argc, char **argv) {
    testpdf::isolateUserFolders();
    Application app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
