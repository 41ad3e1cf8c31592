/*
 * A check fetches the version file, versionFileArrived judges it, and showOffer opens a box whose
 * buttons lead to installUpdate or to the browser. An attempt runs in an UpdateManager whose
 * signals drive the progress dialog and end in attemptFailed or attemptReady; the latter hands
 * over to the installation and quits. At a later start reportUpdateResult tells how that went and
 * remembers a failed version, which automatic checks then pass over. Boxes nobody asked for wait
 * in m_waiting while the audience's screen is visible and are released by eventFilter when it
 * hides.
 */
#include "mainwindow/updatecontroller.h"

#include "settings/preferences.h"
#include "update/updatelog.h"
#include "version.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

constexpr int kUpdatedMessageMs = 10000;
constexpr int kWaitingMessageMs = 15000;
// The most of a text a box shows: a server's words can be many kilobytes long, which would push the
// buttons off the screen. Failures are logged in full.
constexpr qsizetype kMaxShownCharacters = 800;

QString currentVersion() {
    return QLatin1String(korlamiVersion);
}

QString shown(const QString &text) {
    // A text of 800 characters passes whole; one of 5000 is cut to its first 800 plus an ellipsis.
    if (text.size() <= kMaxShownCharacters)
        return text;
    return text.left(kMaxShownCharacters) + QChar(0x2026);
}

// The boxes show text from outside (a version file, a server's words, the helper's result) as
// plain text: as rich text one line could put a link in the box that hands any address to the
// desktop, or an image that pushes the buttons off the screen.
QMessageBox *plainBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text) {
    // The constructor gets an empty text because QMessageBox guesses the format of a text until it
    // is told one; the real text follows once plain text is set.
    auto *box = new QMessageBox(icon, title, QString(), QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(shown(text));
    return box;
}

// QMessageBox has no format for its informative text: its label, made by the first text, is set to
// plain text before the real text reaches it.
void setPlainInformativeText(QMessageBox *box, const QString &text) {
    // A space is enough to make Qt create the label; an empty text would create none and there
    // would be nothing to set the format on.
    box->setInformativeText(QStringLiteral(" "));
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box->setInformativeText(shown(text));
}

// A box that reports without blocking the window behind it, so the show can go on.
QMessageBox *openBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text) {
    QMessageBox *box = plainBox(parent, icon, title, text);
    // The box deletes itself when closed, so callers add their buttons, call open(), which returns
    // at once, and keep no pointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

// Must be called before the box is opened, since changing the window flags hides a widget that is
// already visible. The fixed size hint has an effect on Windows only.
void fixSize(QMessageBox *box) {
    box->setWindowFlags(box->windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

} // namespace

UpdateController::UpdateController(QMainWindow *window, QSettings *settings, QAbstractButton *outputToggle,
                                   UpdateEnvironment environment)
    : QObject(window)
    , m_window(window)
    , m_settings(settings)
    , m_outputToggle(outputToggle)
    , m_environment(std::move(environment)) {}

// output must not be null. If it is destroyed later, the guarded pointer becomes null and
// whenAudienceGone shows its boxes directly.
void UpdateController::setAudienceScreen(QWidget *output) {
    m_audienceScreen = output;
    output->installEventFilter(this);
}

// Runs show before returning when there is no visible audience's screen; otherwise show is queued
// and notice tells the user why nothing appears yet. Since show may run much later, it must hold
// its data by value.
void UpdateController::whenAudienceGone(std::function<void()> show, const QString &notice) {
    if (!m_audienceScreen || !m_audienceScreen->isVisible()) {
        show();
        return;
    }
    m_window->statusBar()->showMessage(notice, kWaitingMessageMs);
    m_waiting.append(std::move(show));
}

bool UpdateController::eventFilter(QObject *watched, QEvent *event) {
    // The list is emptied before anything runs, so another hide cannot show the same box twice,
    // and a box queued meanwhile waits for the next hide.
    if (watched == m_audienceScreen && event->type() == QEvent::Hide && !m_waiting.isEmpty()) {
        // Shown from the event loop, once the output has finished closing.
        const QList<std::function<void()>> waiting = std::exchange(m_waiting, {});
        QTimer::singleShot(0, this, [waiting] {
            for (const auto &show : waiting)
                show();
        });
    }
    return QObject::eventFilter(watched, event);
}

void UpdateController::checkForUpdates(bool automatic) {
    // The environment variable wins over the built-in address as soon as it is set, even to an
    // empty value. The word "off" silences only the automatic check.
    const QString address = qEnvironmentVariableIsSet("KORLAMI_VERSION_URL")
                                ? qEnvironmentVariable("KORLAMI_VERSION_URL")
                                : builtInVersionFileAddress();
    if (automatic && address == QLatin1String("off"))
        return;
    // Each check has its own manager, released in versionFileArrived. The window as parent cleans
    // up if the application ends during a check.
    auto *network = new QNetworkAccessManager(m_window);
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(m_environment.versionFileTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, updateUserAgent());
    QNetworkReply *reply = network->get(request);
    // There are two ways to the result: the reply finishes, or the buffer fills up to the limit
    // first. Whichever comes first handles the file, and the other must then stay silent.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, network, automatic] { versionFileArrived(reply, network, automatic); });
    // Only the first bytes of a version file are looked at, so a server that keeps sending is neither
    // buffered without end nor waited for: the check goes on with what it has.
    reply->setReadBufferSize(kMaxVersionFileBytes);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, network, automatic] {
        if (reply->bytesAvailable() < kMaxVersionFileBytes)
            return;
        // abort() makes the reply emit finished, which would handle the file a second time without
        // this disconnect. The data is read before the abort, because afterwards the reply reports
        // an error; deleteLater leaves the reply alive until control is back in the event loop.
        disconnect(reply, nullptr, this, nullptr);
        versionFileArrived(reply, network, automatic);
        reply->abort();
    });
}

void UpdateController::versionFileArrived(QNetworkReply *reply, QNetworkAccessManager *network,
                                          bool automatic) {
    VersionFile file;
    QString error;
    if (reply->error() == QNetworkReply::NoError) {
        file = parseVersionFile(reply->read(kMaxVersionFileBytes));
        // Set even when the file is good, since it is shown only if file.valid is false.
        error = tr("unexpected content of the version file");
    } else {
        error = UpdateManager::transferError(*reply, m_environment.versionFileTimeoutMs);
    }
    reply->deleteLater();
    network->deleteLater();

    const bool newer = file.valid && isNewer(file.latest, currentVersion());
    if (automatic) {
        const QString failedVersion = prefs::updateFailedVersion.read(*m_settings);
        // An automatic check stays silent about errors, about being up to date and about the
        // version that failed last. If 2.1 failed, it is offered again only on demand, while a
        // newer 2.2 is offered as usual.
        if (!newer || isSameVersion(file.latest, failedVersion))
            return;
    }
    // The installer the version file points to is of no use where a package manager owns the
    // installation; its users are sent to the page that tells them how to get the new version.
    if (newer) {
        const QUrl address = m_environment.handOffSupported ? file.downloadAddress : builtInPackageAddress();
        const QString latest = file.latest;
        // The user asked, so the answer comes at once, even while the audience's screen is open.
        if (!automatic)
            return showOffer(latest, address);
        return whenAudienceGone(
            [this, latest, address] { showOffer(latest, address); },
            tr("A new version %1 is available; it is offered when the output is closed.").arg(latest));
    }

    // Only a check on demand gets here: an automatic one has returned, either silently or with its
    // offer shown or queued.
    const QString title = tr("Check for new version");
    QMessageBox *box = nullptr;
    if (!file.valid) {
        box = openBox(m_window, QMessageBox::Warning, title,
                      tr("The latest version could not be determined. Check your internet connection and "
                         "try again."));
        setPlainInformativeText(box, error);
    } else {
        box = openBox(m_window, QMessageBox::Information, title,
                      tr("You have the latest version (v%1).").arg(currentVersion()));
        box->setStandardButtons(QMessageBox::Ok);
    }
    box->open();
}

void UpdateController::showOffer(const QString &published, const QUrl &downloadAddress) {
    const QString version = normalizeVersion(published);
    QMessageBox *box =
        openBox(m_window, QMessageBox::Information, tr("Check for new version"),
                tr("A new version %1 is available (you have v%2).").arg(published, currentVersion()));
    QString reason;
    // A temporary manager is asked whether this installation can update itself, and no attempt
    // starts. If it cannot, the reason takes the place of the install button, while the download
    // button is there in both cases.
    if (UpdateManager(m_environment, nullptr).checkInstallation(&reason)) {
        setPlainInformativeText(box, tr("The update is downloaded, checked and installed automatically and "
                                        "the application restarts. If anything fails, your current version "
                                        "stays untouched."));
        QPushButton *install = box->addButton(tr("Install and restart"), QMessageBox::AcceptRole);
        install->setObjectName(QStringLiteral("installUpdate"));
        box->setDefaultButton(install);
        // Version and address are copied into the handler, which does not depend on the version
        // file or the reply any more.
        connect(install, &QPushButton::clicked, this,
                [this, version, downloadAddress] { installUpdate(version, downloadAddress); });
    } else {
        setPlainInformativeText(box, tr("Automatic installation is not possible: %1.").arg(reason));
    }
    QPushButton *download = box->addButton(tr("Download v%1").arg(version), QMessageBox::ActionRole);
    download->setObjectName(QStringLiteral("downloadUpdate"));
    connect(download, &QPushButton::clicked, this,
            [downloadAddress] { QDesktopServices::openUrl(downloadAddress); });
    box->addButton(tr("Later"), QMessageBox::RejectRole);
    box->open();
}

void UpdateController::installUpdate(const QString &version, const QUrl &downloadAddress) {
    // A running attempt is left alone. The guarded pointer is null before the first one.
    if (m_manager && m_manager->isActive())
        return;
    if (m_outputToggle && m_outputToggle->isChecked()) {
        const auto answer = QMessageBox::question(
            m_window, tr("Install update"),
            tr("The presentation output is open and will be closed by the restart. Install the update now?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer != QMessageBox::Yes)
            return;
    }

    // The manager of a finished attempt is kept until here, so manager() can still be asked about
    // it.
    delete m_manager;
    m_manager = new UpdateManager(m_environment, this);

    auto *progress = new QProgressDialog(tr("Checking the update..."), tr("Cancel"), 0, 100, m_window);
    progress->setObjectName(QStringLiteral("updateProgress"));
    progress->setWindowTitle(tr("Update"));
    progress->setWindowModality(Qt::WindowModal);
    // Without these two settings the dialog would reset and hide at 100 percent, although the
    // phases after the download still have to be shown in it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // Shows the dialog without the usual delay for short operations.
    progress->setMinimumDuration(0);
    // Once the dialog is closed and deleted, m_progress turns null, which is why it is tested
    // before each later use.
    progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress = progress;

    UpdateManager *manager = m_manager;
    // QProgressDialog emits canceled from its close event too, so closing it in attemptFailed or
    // attemptReady also calls cancel().
    connect(progress, &QProgressDialog::canceled, manager, &UpdateManager::cancel);
    connect(manager, &UpdateManager::phaseChanged, progress, &QProgressDialog::setLabelText);
    connect(manager, &UpdateManager::progress, progress, [progress](qint64 received, qint64 total) {
        // An unknown total, zero or negative, shows 0. The product is 64-bit: 30000000 of
        // 120000000 bytes makes 3000000000 before the division, too much for an int, and gives 25.
        progress->setValue(total <= 0 ? 0 : int(received * 100 / total));
    });
    connect(manager, &UpdateManager::failed, this, [this, version, downloadAddress](const QString &reason) {
        attemptFailed(version, downloadAddress, reason);
    });
    connect(manager, &UpdateManager::ready, this, &UpdateController::attemptReady);

    // Everything is connected and the dialog is open before the start, so a failure reported from
    // within start() is heard and closes the dialog.
    progress->open();
    manager->start(version);
}

void UpdateController::attemptFailed(const QString &version, const QUrl &downloadAddress,
                                     const QString &reason) {
    if (m_progress)
        m_progress->close();
    // An empty reason ends the attempt quietly: the progress is closed, with no log entry and no
    // box.
    if (reason.isEmpty())
        return;
    // The log gets the whole reason, while the box may cut it.
    qCWarning(lcUpdate, "Update to %s failed: %s", qUtf8Printable(version), qUtf8Printable(reason));
    QMessageBox *box =
        openBox(m_window, QMessageBox::Warning, tr("Update"), tr("The update could not be installed."));
    fixSize(box);
    setPlainInformativeText(box,
                            tr("Your current version v%1 was not changed and keeps working.\n\nReason: %2")
                                .arg(currentVersion(), reason));
    QPushButton *download = box->addButton(tr("Download manually"), QMessageBox::ActionRole);
    download->setObjectName(QStringLiteral("downloadUpdate"));
    connect(download, &QPushButton::clicked, this,
            [downloadAddress] { QDesktopServices::openUrl(downloadAddress); });
    box->addButton(tr("Close"), QMessageBox::RejectRole);
    box->open();
}

void UpdateController::attemptReady() {
    if (m_progress)
        m_progress->setLabelText(tr("Restarting..."));
    QString error;
    // After a successful hand-over the application has to end; the windows are closed first, so
    // their close events are handled before the event loop is told to quit.
    if (m_manager->install(&error)) {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
        return;
    }
    if (m_progress)
        m_progress->close();
    // This box blocks until it is answered and belongs to the unique_ptr. It comes from plainBox,
    // not openBox, since deletion on close would free it twice.
    const std::unique_ptr<QMessageBox> box(plainBox(
        m_window, QMessageBox::Warning, tr("Update"),
        tr("The update could not be started: %1\n\nYour current version was not changed.").arg(error)));
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
}

void UpdateController::reportUpdateResult() {
    const UpdateResult result = UpdateManager::readUpdateResult(m_environment.updatesDir);
    // An empty status means there is no result to report.
    if (result.status.isEmpty())
        return;
    if (result.status == QLatin1String("ok")) {
        // After a success no version is held back from the automatic offer any more.
        prefs::updateFailedVersion.remove(*m_settings);
        m_window->statusBar()->showMessage(tr("KorlamiPDFpresenter was updated to v%1.").arg(result.version),
                                           kUpdatedMessageMs);
        return;
    }
    // Written before the report is shown or queued, so the version is remembered even if the
    // application ends while the report still waits.
    prefs::updateFailedVersion.write(*m_settings, result.version);
    whenAudienceGone(
        [this, result] { showFailedReport(result); },
        tr("The update to v%1 failed; the details follow when the output is closed.").arg(result.version));
}

void UpdateController::showFailedReport(const UpdateResult &result) {
    QMessageBox *box = openBox(m_window, QMessageBox::Warning, tr("Update"),
                               tr("The update to v%1 failed. You continue with the previous version v%2.")
                                   .arg(result.version, currentVersion()));
    box->setObjectName(QStringLiteral("updateResult"));
    fixSize(box);
    box->setStandardButtons(QMessageBox::Ok);
    setPlainInformativeText(box, tr("Reason: %1").arg(result.message));
    box->open();
}
