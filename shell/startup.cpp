#include "shell/startup.h"

#include "mainwindow/mainwindow.h"
#include "mainwindow/stylesheet.h"
#include "mainwindow/updatecontroller.h"
#include "pdf/engineprocess.h"
#include "shell/application.h"
#include "shell/commandline.h"
#include "shell/diagnosticlog.h"
#include "shell/shelllog.h"
#include "version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace shell {

void setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QLatin1String(organizationName));
    QCoreApplication::setOrganizationDomain(QLatin1String(organizationDomain));
    QCoreApplication::setApplicationName(QLatin1String(applicationName));
    QCoreApplication::setApplicationVersion(QLatin1String(korlamiVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app-icon.png")));
    // Lets a Wayland compositor match the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KORLAMI_APP_ID));
}

QString diagnosticLogFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Without a data location the folder would land relative to the file system root.
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/logs");
}

bool installDiagnosticLog(const QString &folder) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcShell, "Cannot create diagnostic log directory");
        return false;
    }
    diagnosticlog::setLogFile(folder + QStringLiteral("/presenter.log"));
    qInstallMessageHandler(diagnosticlog::messageHandler);
    return true;
}

namespace {

bool installCatalogue(QCoreApplication &app, const QLocale &locale, const QString &name,
                      const QString &folder) {
    auto *translator = new QTranslator(&app);
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace

bool installTranslations(QCoreApplication &app, const QStringList &languages) {
    for (const QString &language : languages) {
        const QLocale locale(language);
        if (locale.language() == QLocale::English)
            return false;
        if (installCatalogue(app, locale, QStringLiteral("korlami"), QStringLiteral(":/translations"))) {
            // From the system's Qt; without it only the standard dialogs stay in English.
            installCatalogue(app, locale, QStringLiteral("qtbase"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            return true;
        }
    }
    return false;
}

void applyStyle(QApplication &app) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    app.setStyleSheet(applicationStyleSheet());
}

namespace {

// The verify run's answer is its status, and it ends the moment the status is known: its
// preferences and log are its own, its window needs no orderly close, and its engines end with
// it (an engine is killed when the program goes). A normal run always tears down in order, which
// writes the user's preferences.
[[noreturn]] void endVerifyRun(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

int runApplication(Application &app) {
    setApplicationIdentity();
    // Before the command line, whose help texts are translated too.
    installTranslations(app, QLocale::system().uiLanguages());

    QCommandLineParser parser;
    configureCommandLine(parser);
    parser.process(app);
    const StartOptions options = readCommandLine(parser);
    if (options.verify) {
        QCoreApplication::setApplicationName(QLatin1String(diagnosticsApplicationName));
        app.setFileOpenIgnored(true);
    }

    installDiagnosticLog(diagnosticLogFolder());

    applyStyle(app);

    // Only a guess for the window to get ahead with: the document is chosen below, once it is shown.
    MainWindow window(nullptr, documentToOpen(options, app.pendingOpenPath()));
    app.setMainWindow(&window);
    window.show();

    if (options.verify) {
        QObject::connect(&window, &MainWindow::documentReady, &app, [] { endVerifyRun(0); });
        QTimer::singleShot(verifyTimeoutMs, &app, [] {
            qCCritical(lcShell, "Diagnostic PDF rendering timed out");
            endVerifyRun(2);
        });
    }

    if (!options.verify) {
        QTimer::singleShot(1500, &window, [&window] { window.updates()->checkForUpdates(true); });
        UpdateManager::cleanUpdatesFolder(UpdateManager::updatesFolder());
        QTimer::singleShot(2000, &window, [&window] { window.updates()->reportUpdateResult(); });
        // A waiting update helper takes this as the sign that the new version started.
        QTimer::singleShot(5000, &app,
                           [] { UpdateManager::writeStartMarker(UpdateManager::updatesFolder()); });
    }

    const QString path = documentToOpen(options, app.takePendingOpenPath());
    if (!path.isEmpty())
        QTimer::singleShot(0, &window, [&window, path] { window.openFile(path); });
    else if (!options.verify)
        QTimer::singleShot(0, &window, [&window] { window.resumePlaylist(); });

    const int status = QCoreApplication::exec();
    app.setMainWindow(nullptr);
    return status;
}

} // namespace

int run(int &argc, char **argv) {
    // Before anything else: the engine for the audience's pages starts while the program does. The
    // help and the version need none.
    if (!onlyPrintsText(argc, argv))
        EngineProcess::prestart();
    int status = 0;
    {
        Application app(argc, argv);
        status = runApplication(app);
    }
    // The log's state is static: a message raised while the process tears down its statics must not
    // reach it.
    qInstallMessageHandler(nullptr);
    return status;
}

} // namespace shell
