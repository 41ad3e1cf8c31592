#pragma once

#include <QString>
#include <QStringList>

class QApplication;
class QCoreApplication;

namespace shell {

inline constexpr char organizationName[] = "Korlami";
inline constexpr char organizationDomain[] = "korlami.example";
inline constexpr char applicationName[] = "KorlamiPDFpresenter";
// The verify run's own name keeps its preferences and log apart from the user's.
inline constexpr char diagnosticsApplicationName[] = "KorlamiPDFpresenterDiagnostics";
inline constexpr int verifyTimeoutMs = 20000;

// Organization, domain, application name, version and window icon of the running application.
void setApplicationIdentity();

// The folder the diagnostic log lives in for the current application name.
QString diagnosticLogFolder();

// Creates folder and routes every message into its "presenter.log"; when the folder cannot be
// created, warns and leaves the toolkit's default output in place. Returns whether the log is on.
bool installDiagnosticLog(const QString &folder);

// The program's compiled-in catalogue and Qt's own (for its standard dialogs and buttons) for the
// first of the user's languages, most preferred first, that has one; English, the language the
// texts are written in, ends the search. The catalogues are owned by app. Returns whether one of
// the program's own was installed.
bool installTranslations(QCoreApplication &app, const QStringList &languages);

// The "Fusion" style under the program's own style sheet.
void applyStyle(QApplication &app);

// The whole life of the program: start-up, the event loop and the exit status.
int run(int &argc, char **argv);

} // namespace shell
