#pragma once

#include "update/updateinfo.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// Where one update attempt reads from and writes to. standard() is what the application uses; a
// test builds its own so it can point the manager at a local server and a scratch installation.
struct UpdateEnvironment {
    QString baseAddress;        // update server base, https or file
    QString updatesDir;         // staging folder of the downloads and the helper
    QString installRoot;        // the folder above the one that holds the executable
    QByteArray verificationKey; // public key of the update descriptions
    QString currentVersion;     // version of the running application
    int versionFileTimeoutMs = 10000;
    int descriptionTimeoutMs = 15000;
    int installerTimeoutMs = 30000;
    // Bytes free on the volume that holds a folder; negative when unknown.
    std::function<qint64(const QString &folder)> bytesAvailable;
    // Only where the helper script can install (Windows); elsewhere the system's package manager
    // owns the installation and nothing may be started.
    bool handOffSupported = false;
    // Whether a file can be made in a folder of the installation. Folder permissions do not bind
    // the super-user, so a test stands in for the system here.
    std::function<bool(const QString &folder)> canWriteIn = &UpdateEnvironment::canCreateFileIn;

    static UpdateEnvironment standard();
    static bool canCreateFileIn(const QString &folder);
};

// The outcome of the last hand-off, as the helper recorded it; all empty when there is none.
struct UpdateResult {
    QString status; // "ok", "failed" or "rolledback"
    QString version;
    QString message;
};

// Carries out one update attempt: checks the installation, fetches and verifies the signed
// description of the offered version, downloads the installer into the updates folder while hashing
// it, and accepts it only when it is exactly what the description signed. Then hands over to the
// helper script. The installation itself is never touched here.
class UpdateManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateManager)

public:
    explicit UpdateManager(QObject *parent = nullptr);
    UpdateManager(UpdateEnvironment environment, QObject *parent);
    ~UpdateManager() override;

    // Begins an attempt for the offered version; ignored while one runs.
    void start(const QString &offeredVersion);
    // Ends a running attempt as cancelled (failed with an empty reason).
    void cancel();
    bool isActive() const { return m_active; }

    // Whether the current user can update this installation; error gets the reason when not.
    bool checkInstallation(QString *error = nullptr) const;

    // Starts the helper detached, for the verified installer; error gets the reason on failure.
    bool install(QString *error = nullptr);
    // Writes the helper into the updates folder and builds its command line for the process pid;
    // error gets the reason on failure.
    bool launchInstaller(qint64 pid, QString *program, QStringList *arguments, QString *error = nullptr);

    const UpdateDescription &description() const { return m_description; }

    static QString updatesFolder();
    // Removes interrupted downloads at once and older installers and descriptions after a day.
    static void cleanUpdatesFolder(const QString &folder);
    // Tells the helper that this version has started.
    static void writeStartMarker(const QString &folder);
    // Reads and deletes the helper's result.
    static UpdateResult readUpdateResult(const QString &folder);
    // Why reply failed, for a reason: the error of the transfer, or that it timed out after timeoutMs
    // without data.
    static QString transferError(const QNetworkReply &reply, int timeoutMs);

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void phaseChanged(const QString &text);
    void ready();
    void failed(const QString &reason);

private:
    QNetworkReply *get(const QUrl &address, int timeoutMs);
    // Whether a finished reply is the one the running update waits for, which then waits for none;
    // the reply is let go either way.
    bool takeReply(QNetworkReply *reply);
    void descriptionArrived(QNetworkReply *reply);
    void descriptionRead(const QByteArray &document);
    void startDownload();
    void installerDataArrived();
    void installerFinished(QNetworkReply *reply);
    bool writeChunk(const QByteArray &bytes);
    void fail(const QString &reason);
    void dropReply();
    QString savingError() const;
    static QString packageManagedReason();

    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    std::unique_ptr<QFile> m_partFile;
    QCryptographicHash m_digest{QCryptographicHash::Sha256};
    UpdateDescription m_description;
    QString m_offeredVersion;
    UpdateEnvironment m_environment;
    qint64 m_received = 0;
    bool m_active = false;
};
