#include "update/updatemanager.h"

#include "version.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QVersionNumber>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Room left on the disk beside the installer, for the backup and the installation itself.
constexpr qint64 kFreeSpaceMargin = Q_INT64_C(52428800);
constexpr char kHelperName[] = "update_windows.ps1";

// The most of the helper's result that is read: one short line.
constexpr qint64 kMaxResultBytes = 4096;

// A name in the updates folder is never followed. A symbolic link there could aim a write at any of
// the user's files, or make the verified installer a link to bytes that change after the check; a
// named pipe would block the opening for good. So a file is always written as a new one in place of
// whatever had its name: a new-only open follows no link and opens nothing that exists. It is written
// unbuffered, so that a failed write carries the system's reason (QFile's buffer loses it).
bool createAfresh(QFile &file) {
    QFile::remove(file.fileName());
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
}

// A disk that fills up takes part of a write and fails the next one, with the reason ("No space left
// on device"); the part alone would be reported without any.
bool writeAll(QFile &file, const QByteArray &bytes) {
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Opens path for reading into file only when it is a regular file itself, not a link to one and not
// a named pipe or a device, whose opening or reading could block for good.
bool openRegularFile(QFile &file, const QString &path) {
#ifdef Q_OS_UNIX
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    return file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#else
    const QFileInfo info(path);
    file.setFileName(path);
    return info.isFile() && !info.isSymLink() && file.open(QIODevice::ReadOnly);
#endif
}

// Nor is the updates folder itself taken through a link: through one, the clean-up at every start
// would delete the installers and partial downloads of whatever folder it points to (a downloads
// folder, say), and the download, the marker and the result would be written and read there.
bool isOwnFolder(const QString &folder) {
    const QFileInfo info(folder);
    return info.isDir() && !info.isSymLink();
}

// Where the program makes the folder, a link in its place is removed (the link, not what it points
// to); elsewhere a folder that is a link counts as no folder.
bool makeOwnFolder(const QString &folder) {
    if (QFileInfo(folder).isSymLink())
        QFile::remove(folder);
    return QDir().mkpath(folder) && isOwnFolder(folder);
}

} // namespace

UpdateEnvironment UpdateEnvironment::standard() {
    UpdateEnvironment environment;
    environment.baseAddress = qEnvironmentVariableIsSet("KORLAMI_UPDATE_BASE")
                                  ? qEnvironmentVariable("KORLAMI_UPDATE_BASE")
                                  : builtInUpdateBaseAddress();
    environment.updatesDir = UpdateManager::updatesFolder();
    environment.installRoot =
        QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).canonicalPath() + QStringLiteral("/.."));
    environment.verificationKey = updateVerificationKey();
    environment.currentVersion = QLatin1String(korlamiVersion);
    environment.bytesAvailable = [](const QString &folder) { return QStorageInfo(folder).bytesAvailable(); };
#ifdef Q_OS_WIN
    environment.handOffSupported = true;
#endif
    return environment;
}

bool UpdateEnvironment::canCreateFileIn(const QString &folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.korlami-write-test-XXXXXX"));
    return probe.open();
}

UpdateManager::UpdateManager(QObject *parent)
    : UpdateManager(UpdateEnvironment::standard(), parent) {}

UpdateManager::UpdateManager(UpdateEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_environment(std::move(environment)) {}

// A manager deleted mid-download must not leave its partial file behind.
UpdateManager::~UpdateManager() {
    if (m_partFile)
        m_partFile->remove();
}

QString UpdateManager::updatesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/updates");
}

QString UpdateManager::packageManagedReason() {
    return tr("this installation is updated by the system's package manager");
}

bool UpdateManager::checkInstallation(QString *error) const {
    QString reason;
    const QString &root = m_environment.installRoot;
    if (!m_environment.handOffSupported)
        reason = packageManagedReason();
    else if (!QFileInfo::exists(root + QStringLiteral("/bin/KorlamiPDFpresenter.exe")))
        reason = tr("the installation was not found");
    else if (!m_environment.canWriteIn(root) || !m_environment.canWriteIn(root + QStringLiteral("/bin")))
        reason = tr("the application is installed for all users (administrator rights are needed)");
    if (error)
        *error = reason;
    return reason.isEmpty();
}

void UpdateManager::start(const QString &offeredVersion) {
    if (m_active)
        return;
    m_active = true;
    m_offeredVersion = normalizeVersion(offeredVersion);
    m_description = UpdateDescription();
    m_received = 0;

    QString reason;
    if (!checkInstallation(&reason))
        return fail(reason);
    if (!isNewer(m_offeredVersion, m_environment.currentVersion))
        return fail(tr("the offered version is not newer than the installed one"));
    const QUrl base(m_environment.baseAddress);
    if (!base.isValid() ||
        (base.scheme() != QLatin1String("https") && base.scheme() != QLatin1String("file")))
        return fail(tr("the update address is not secure"));
    if (!makeOwnFolder(m_environment.updatesDir))
        return fail(tr("the update folder cannot be created"));
    cleanUpdatesFolder(m_environment.updatesDir);

    Q_EMIT phaseChanged(tr("Checking the update..."));
    QNetworkReply *reply = get(QUrl(m_environment.baseAddress + QLatin1Char('/') +
                                    installerFileName(m_offeredVersion) + QStringLiteral(".manifest.txt")),
                               m_environment.descriptionTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { descriptionArrived(reply); });
    // Only the first bytes of a description are ever looked at, so a server that keeps sending is
    // not buffered without end.
    reply->setReadBufferSize(kMaxUpdateDescriptionBytes);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != m_reply || reply->bytesAvailable() < kMaxUpdateDescriptionBytes)
            return;
        const QByteArray document = reply->read(kMaxUpdateDescriptionBytes);
        dropReply();
        descriptionRead(document);
    });
}

void UpdateManager::cancel() {
    fail(QString());
}

QNetworkReply *UpdateManager::get(const QUrl &address, int timeoutMs) {
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, updateUserAgent());
    m_reply = m_network->get(request);
    return m_reply;
}

bool UpdateManager::takeReply(QNetworkReply *reply) {
    reply->deleteLater();
    if (reply != m_reply || !m_active)
        return false;
    m_reply = nullptr;
    return true;
}

void UpdateManager::descriptionArrived(QNetworkReply *reply) {
    if (!takeReply(reply))
        return;
    if (reply->error() != QNetworkReply::NoError)
        return fail(tr("the update information could not be downloaded (%1)")
                        .arg(transferError(*reply, m_environment.descriptionTimeoutMs)));
    descriptionRead(reply->read(kMaxUpdateDescriptionBytes));
}

void UpdateManager::descriptionRead(const QByteArray &document) {
    UpdateDescription parsed;
    QString reason;
    if (!parseUpdateDescription(document, m_environment.verificationKey, &parsed, &reason)) {
        m_description = UpdateDescription();
        return fail(reason);
    }
    // A correctly signed description of some other version must not stand in for the offered one.
    // Here the number of segments counts too: the helper waits for the new build to write exactly the
    // description's version, so 1.2.0 must not stand in for 1.2.
    const bool sameVersion = QVersionNumber::compare(QVersionNumber::fromString(parsed.version),
                                                     QVersionNumber::fromString(m_offeredVersion)) == 0;
    if (!sameVersion || parsed.file != installerFileName(m_offeredVersion)) {
        m_description = UpdateDescription();
        return fail(tr("the update information does not match the offered version"));
    }
    m_description = parsed;

    const qint64 available = m_environment.bytesAvailable(m_environment.updatesDir);
    if (available >= 0 && available < m_description.size + kFreeSpaceMargin)
        return fail(tr("not enough free disk space for the update"));
    startDownload();
}

void UpdateManager::startDownload() {
    m_partFile = std::make_unique<QFile>(m_environment.updatesDir + QLatin1Char('/') + m_description.file +
                                         QStringLiteral(".part"));
    if (!createAfresh(*m_partFile)) {
        const QString reason = savingError();
        m_partFile.reset();
        return fail(reason);
    }
    m_digest.reset();
    m_received = 0;
    Q_EMIT phaseChanged(tr("Downloading the update..."));
    Q_EMIT progress(0, m_description.size);

    QNetworkReply *reply = get(QUrl(m_environment.baseAddress + QLatin1Char('/') + m_description.file),
                               m_environment.installerTimeoutMs);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply && m_active)
            installerDataArrived();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { installerFinished(reply); });
}

void UpdateManager::installerDataArrived() {
    writeChunk(m_reply->readAll());
}

bool UpdateManager::writeChunk(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return true;
    m_received += bytes.size();
    if (m_received > m_description.size) {
        fail(tr("the downloaded file is larger than announced"));
        return false;
    }
    m_digest.addData(bytes);
    if (!writeAll(*m_partFile, bytes)) {
        fail(savingError());
        return false;
    }
    Q_EMIT progress(m_received, m_description.size);
    return true;
}

void UpdateManager::installerFinished(QNetworkReply *reply) {
    if (!takeReply(reply))
        return;
    if (reply->error() != QNetworkReply::NoError)
        return fail(
            tr("the download failed (%1)").arg(transferError(*reply, m_environment.installerTimeoutMs)));
    if (!writeChunk(reply->readAll()))
        return;
    m_partFile->close();
    if (m_received != m_description.size)
        return fail(tr("the downloaded file is incomplete"));
    if (QString::fromLatin1(m_digest.result().toHex()) != m_description.sha256)
        return fail(tr("the downloaded file is damaged (checksum mismatch)"));

    const QString finalPath = m_environment.updatesDir + QLatin1Char('/') + m_description.file;
    QFile::remove(finalPath);
    if (!m_partFile->rename(finalPath))
        return fail(savingError());
    m_partFile.reset();
    Q_EMIT progress(m_description.size, m_description.size);
    m_active = false;
    Q_EMIT ready();
}

QString UpdateManager::transferError(const QNetworkReply &reply, int timeoutMs) {
    // The manager and the version check disconnect before they abort a transfer themselves, so a
    // cancelled one that finishes here was ended by its time-out: Qt's "Operation canceled" would
    // tell the user that somebody cancelled.
    if (reply.error() == QNetworkReply::OperationCanceledError ||
        reply.error() == QNetworkReply::TimeoutError)
        return tr("the server sent nothing for %1 s").arg(qMax(1, (timeoutMs + 999) / 1000));
    return reply.errorString();
}

QString UpdateManager::savingError() const {
    return tr("the update cannot be saved (%1)").arg(m_partFile->errorString());
}

void UpdateManager::dropReply() {
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void UpdateManager::fail(const QString &reason) {
    if (!m_active)
        return;
    m_active = false;
    dropReply();
    if (m_partFile) {
        m_partFile->remove();
        m_partFile.reset();
    }
    if (!m_description.file.isEmpty())
        QFile::remove(m_environment.updatesDir + QLatin1Char('/') + m_description.file);
    Q_EMIT failed(reason);
}

void UpdateManager::cleanUpdatesFolder(const QString &folder) {
    if (!isOwnFolder(folder))
        return;
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.part"), QStringLiteral("*.dmg"),
                                    QStringLiteral("*.exe"), QStringLiteral("*.manifest.txt")},
                                   QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        if (file.suffix() == QLatin1String("part") || file.lastModified() < dayAgo)
            QFile::remove(file.filePath());
    }
}

void UpdateManager::writeStartMarker(const QString &folder) {
    if (!makeOwnFolder(folder))
        return;
    QFile marker(folder + QStringLiteral("/started.ok"));
    if (createAfresh(marker))
        writeAll(marker, QByteArray(korlamiVersion) + '\n');
}

UpdateResult UpdateManager::readUpdateResult(const QString &folder) {
    UpdateResult result;
    if (!isOwnFolder(folder))
        return result;
    const QString path = folder + QStringLiteral("/result.txt");
    QFile file;
    if (!openRegularFile(file, path)) {
        // Whatever else has the name is no result, and would be looked at again at every start.
        QFile::remove(path);
        return result;
    }
    const QString line = QString::fromUtf8(file.readLine(kMaxResultBytes)).trimmed();
    file.close();
    QFile::remove(path);
    QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() < 2)
        return result;
    result.status = parts.takeFirst();
    result.version = parts.takeFirst();
    result.message = parts.join(QLatin1Char(' '));
    return result;
}

bool UpdateManager::launchInstaller(qint64 pid, QString *program, QStringList *arguments, QString *error) {
    QFile resource(QStringLiteral(":/update/") + QLatin1String(kHelperName));
    if (!resource.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("the update helper is missing");
        return false;
    }
    const QString helperPath = m_environment.updatesDir + QLatin1Char('/') + QLatin1String(kHelperName);
    QFile helper(helperPath);
    if (!createAfresh(helper) || !writeAll(helper, resource.readAll())) {
        if (error)
            *error = tr("the update helper cannot be saved (%1)").arg(helper.errorString());
        return false;
    }
    helper.close();
    helper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    *program = QStringLiteral("powershell.exe");
    *arguments = {QStringLiteral("-NoProfile"),
                  QStringLiteral("-NonInteractive"),
                  QStringLiteral("-ExecutionPolicy"),
                  QStringLiteral("Bypass"),
                  QStringLiteral("-WindowStyle"),
                  QStringLiteral("Hidden"),
                  QStringLiteral("-File"),
                  QDir::toNativeSeparators(helperPath),
                  QStringLiteral("-ProcId"),
                  QString::number(pid),
                  QStringLiteral("-InstallDir"),
                  QDir::toNativeSeparators(m_environment.installRoot),
                  QStringLiteral("-Installer"),
                  QDir::toNativeSeparators(m_environment.updatesDir + QLatin1Char('/') + m_description.file),
                  QStringLiteral("-Version"),
                  m_description.version,
                  QStringLiteral("-UpdatesDir"),
                  QDir::toNativeSeparators(m_environment.updatesDir)};
    if (error)
        error->clear();
    return true;
}

bool UpdateManager::install(QString *error) {
    QString reason;
    if (!m_environment.handOffSupported) {
        reason = packageManagedReason();
    } else if (m_description.version.isEmpty()) {
        reason = tr("no update is prepared");
    } else {
        QString program;
        QStringList arguments;
        if (launchInstaller(QCoreApplication::applicationPid(), &program, &arguments, &reason)) {
            QProcess helper;
            helper.setProgram(program);
            helper.setArguments(arguments);
#ifdef Q_OS_WIN
            // No console window, and the helper outlives the application it replaces.
            helper.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *process) {
                process->flags |= CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP;
            });
#endif
            if (!helper.startDetached())
                reason = tr("the update helper could not be started (%1)").arg(helper.errorString());
        }
    }
    if (error)
        *error = reason;
    return reason.isEmpty();
}
