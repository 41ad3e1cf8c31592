/*
 * Drives UpdateManager from offer to verified installer against an HTTPS server run by the test
 * itself, and checks what each attempt reports, requests and leaves on disk. Every test gets a
 * fresh scratch folder and server from init(); environment() points the manager at both, and
 * serve() publishes a signed description next to the installer it describes. Signal spies then
 * show how an attempt went, while the updates folder is inspected for the installer and its .part
 * file. Further tests use the static folder functions alone, or compare the compiled-in Windows
 * helper script with the names the application uses. The key pair, certificates and installer
 * bytes are made once in initTestCase() and shared by all tests.
 */
#include "update/updatemanager.h"

#include "httpsserver.h"
#include "testpdf.h"
#include "updatetesting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace updatetesting;

namespace {

// A stand-in installer whose bytes are not all alike, so a changed byte is a changed digest.
QByteArray installerBytes(qsizetype size) {
    // The pattern repeats every 251 bytes, because 251 is prime and 131 is no multiple of it: it
    // begins 7, 138, 18, since 2 * 131 + 7 = 269 and 269 % 251 = 18.
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) % 251);
    return bytes;
}

// Should the code under test block on opening the named pipe at path, opens both of its ends after a
// while and swallows what is written, so that the test goes on and fails instead of hanging.
class PipeWatchdog {
public:
    // The thread starts inside the initializer list and uses the path, the mutex, the condition
    // and both flags at once, so m_thread has to stay the last member declared.
    explicit PipeWatchdog(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] { watch(); }) {}
    // A thread that is still joinable when destroyed ends the process, so a test that returns
    // early on a failed check relies on this call.
    ~PipeWatchdog() { finish(); }

    // Ends the watch; true when the pipe had to be opened for the code to go on.
    bool finish() {
        {
            // The flag changes under the mutex, so the watching thread cannot test it, miss the
            // notification and then sleep on.
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        // After the first call the thread is no longer joinable, which lets the destructor call
        // finish() again at no cost.
        if (m_thread.joinable())
            m_thread.join();
        // Read after the join, so the watch can no longer change it.
        return m_released;
    }

private:
    // Holds the mutex except while it waits or reads from the pipe. It looks at the path every
    // five seconds until a pipe is there, frees whoever is blocked on it, and then drains it until
    // finish() sets m_done.
    void watch() {
        std::unique_lock lock(m_mutex);
        // A slow machine may still be busy with a file that took the pipe's place: only a pipe is
        // opened.
        struct stat status = {};
        do {
            // The predicate form returns true only when m_done is set, so a time-out or a spurious
            // wake-up leads on to the look at the path. lstat() does not follow a symbolic link,
            // and a path that does not exist yet just means another round.
            if (m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_done; }))
                return;
        } while (::lstat(m_path.constData(), &status) != 0 || !S_ISFIFO(status.st_mode));
        m_released = true;
        // The reading end comes first: with O_NONBLOCK it opens without a writer, whereas a
        // non-blocking open for writing fails with ENXIO as long as nobody reads.
        const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
        // The short-lived writer releases a blocked reader, and closing it gives that reader an
        // end of file unless another writer is still there. The reading end stays open, so that a
        // released writer does not fail or fill the pipe.
        if (writer >= 0)
            ::close(writer);
        char buffer[65536];
        while (!m_done) {
            // finish() needs the mutex to set m_done, so it is not held during the poll, which may
            // last 50 ms.
            lock.unlock();
            pollfd readable{reader, POLLIN, 0};
            const bool data = reader >= 0 && ::poll(&readable, 1, 50) > 0 && (readable.revents & POLLIN) &&
                              ::read(reader, buffer, sizeof buffer) > 0;
            lock.lock();
            // Without this pause a pipe whose writers have gone would make the loop spin, as
            // poll() then returns at once with a hang-up and no data. The same goes for a reader
            // that could not be opened.
            if (!data)
                m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
        if (reader >= 0)
            ::close(reader);
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

// What is planted under a file name the program uses.
// neverFollowsALinkNorOpensAPipeInTheUpdatesFolder() turns each value into a real link or pipe.
enum class Plant {
    Link,          // a symbolic link to a file of the user's outside the folder
    LinkToNowhere, // a symbolic link to a name outside the folder that does not exist
    Pipe,          // a named pipe
};

// How the server answers in one row of refusesEveryHostileOrBrokenCase(), which starts from two
// complete answers and changes one of them by this value. FileSizeLimit also puts a limit on the
// process itself.
enum class Serve {
    Plain,              // the description and the installer as they are
    ExtraByte,          // the installer with one byte more than signed
    ChangedByte,        // the installer with one byte different
    TruncatedClose,     // half the installer, no length announced, connection closed
    TruncatedAnnounced, // half the installer of a full announced length, connection closed
    InstallerStalls,    // half the installer, then silence
    DescriptionStalls,  // part of the description, then silence
    DescriptionToHttp,  // the description redirects to plain http
    InstallerToHttp,    // the installer redirects to plain http
    NoDescription,      // the description is not found
    DescriptionFlood,   // far more than a description's bytes of garbage
    FileSizeLimit,      // the installer, with files limited to half its size
};

// Limits the size of every file the process writes, as a full disk limits it, while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal would end the process; the write fails with EFBIG instead.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit keeps its value, because an unprivileged
        // process could not raise it again in the destructor.
        const rlimit limit{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the signal handler returns, so no write can run into the limit
    // while the signal would end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    // A copy would lift the limit in its own destructor while the first object still stands for
    // it. std::optional::emplace() builds the object in place and needs neither copy nor move.
    Q_DISABLE_COPY_MOVE(FileSizeLimit)

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

// The version on offer in most tests. The file name and both server paths below repeat it, so they
// have to change together, and the paths begin with the /desktop that environment() puts into the
// base address.
const QString kOffer = QStringLiteral("1.2");
const QByteArray kFile = "KorlamiPDFpresenter-1.2.exe";
const QByteArray kManifestPath = "/desktop/KorlamiPDFpresenter-1.2.exe.manifest.txt";
const QByteArray kInstallerPath = "/desktop/KorlamiPDFpresenter-1.2.exe";

} // namespace

// QTest keeps the values of a data row in QVariant, which has to know both enumerations for
// addColumn() and QFETCH.
Q_DECLARE_METATYPE(Serve)
Q_DECLARE_METATYPE(Plant)

class TestUpdateManager final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void downloadsAndVerifiesTheOfferedInstaller_data();
    void downloadsAndVerifiesTheOfferedInstaller();
    void refusesEveryHostileOrBrokenCase_data();
    void refusesEveryHostileOrBrokenCase();
    void cancelRemovesThePartialDownload();
    void deletingTheManagerMidDownloadRemovesThePartialFile();
    void failedAttemptRemovesAnEarlierInstaller();
    void checksTheInstallation();
    void neverFollowsALinkNorOpensAPipeInTheUpdatesFolder_data();
    void neverFollowsALinkNorOpensAPipeInTheUpdatesFolder();
    void neverTakesTheUpdatesFolderThroughALink();
    void cleansTheUpdatesFolderByAge_data();
    void cleansTheUpdatesFolderByAge();
    void readsTheHelpersResult_data();
    void readsTheHelpersResult();
    void writesTheStartMarker();
    void preparesTheHelperAndItsCommandLine();
    void neverStartsTheHelperWithoutAVerifiedInstallerOrOnThisSystem();
    void windowsHelperMeetsTheApplication();

private:
    UpdateEnvironment environment() const;
    QString updatesDir() const { return m_scratch->path() + QStringLiteral("/updates"); }
    QString finalInstaller() const { return updatesDir() + u'/' + QLatin1String(kFile); }
    // The name a download has until it is verified: updates/KorlamiPDFpresenter-1.2.exe.part for
    // the installer of 1.2.
    QString partFile() const { return finalInstaller() + QStringLiteral(".part"); }
    void serve(const QByteArray &description, const QByteArray &installer);

    // The public half goes into the environment as the verification key, the secret half signs the
    // descriptions the tests serve.
    KeyPair m_keys;
    Identity m_identity;
    // Never passed to trust(), so a server that uses it fails the manager's certificate check.
    Identity m_strangerIdentity;
    // Holds the certificates for the whole run, unlike m_scratch, which is replaced for every test
    // and every data row.
    std::unique_ptr<QTemporaryDir> m_certificates;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<HttpsServer> m_server;
    // The genuine installer of 300000 bytes. Tests serve damaged copies of it and leave this one
    // unchanged, as signed descriptions are made from it.
    QByteArray m_installer;
};

// Does the slow work once: keys and two certificates. User folders are isolated first, before
// anything could touch them.
void TestUpdateManager::initTestCase() {
    testpdf::isolateUserFolders();
    // sodium_init() returns 0 on success, 1 when it had already run and -1 on failure, so anything
    // from 0 up will do. It has to come before the keys are made.
    QVERIFY(sodium_init() >= 0);
    m_keys = makeKeyPair();
    m_certificates = std::make_unique<QTemporaryDir>();
    m_identity = Identity::make(m_certificates->path(), QStringLiteral("trusted"));
    m_strangerIdentity = Identity::make(m_certificates->path(), QStringLiteral("stranger"));
    QVERIFY2(!m_identity.isNull() && !m_strangerIdentity.isNull(), "openssl could not make a certificate");
    trust(m_identity);
    m_installer = installerBytes(300000);
}

// Runs before every test and every data row. It lays out an installation the manager accepts and
// starts a server without routes and without recorded requests. The updates folder is not created,
// so each test decides whether it exists beforehand.
void TestUpdateManager::init() {
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_scratch->path() + QStringLiteral("/install/bin")));
    // Opening for writing creates the file, and an empty one is enough, because
    // checkInstallation() succeeds with it in checksTheInstallation().
    QFile executable(m_scratch->path() + QStringLiteral("/install/bin/KorlamiPDFpresenter.exe"));
    QVERIFY(executable.open(QIODevice::WriteOnly));
    m_server = std::make_unique<HttpsServer>(m_identity);
    QVERIFY(m_server->isListening());
}

void TestUpdateManager::cleanup() {
    m_server.reset();
    m_scratch.reset();
}

// The settings under which an attempt succeeds; tests copy them and change one thing. It asks
// m_server for its address and so needs init() to have run.
UpdateEnvironment TestUpdateManager::environment() const {
    UpdateEnvironment environment;
    environment.baseAddress = m_server->address(QStringLiteral("/desktop"));
    environment.updatesDir = updatesDir();
    environment.installRoot = m_scratch->path() + QStringLiteral("/install");
    environment.verificationKey = m_keys.publicKey;
    environment.currentVersion = QStringLiteral("1.0");
    // Both time-outs are one second, which the expected messages spell out as "for 1 s". They
    // limit silence and not the whole transfer: the slowed download in
    // cancelRemovesThePartialDownload() would take longer than that.
    environment.descriptionTimeoutMs = 1000;
    environment.installerTimeoutMs = 1000;
    // A negative number stands for unknown free space, which does not hold up an update.
    environment.bytesAvailable = [](const QString &) { return qint64(-1); };
    // Lets the manager go through a hand-over that is meant for Windows; with false it refuses at
    // once, as checksTheInstallation() shows.
    environment.handOffSupported = true;
    return environment;
}

// Publishes both files whole. A test that wants a slow answer changes the route afterwards, before
// it starts the manager.
void TestUpdateManager::serve(const QByteArray &description, const QByteArray &installer) {
    m_server->routes.insert(kManifestPath, Response::ok(description));
    m_server->routes.insert(kInstallerPath, Response::ok(installer));
}

void TestUpdateManager::downloadsAndVerifiesTheOfferedInstaller_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("offer");
    QTest::addColumn<bool>("redirected");

    QTest::newRow("https") << "" << kOffer << false;
    // The server has routes for the names with 1.2 only, so the leading v has to be gone before
    // the manager builds a file name from the offer.
    QTest::newRow("offer written with v") << ""
                                          << "v1.2" << false;
    // The signature, not the host, vouches for the bytes, so another https host may serve them.
    QTest::newRow("redirect to another https host") << "" << kOffer << true;
    // The word file is only a mark for the test, which replaces it by the file URL of a folder it
    // fills itself.
    QTest::newRow("local folder") << "file" << kOffer << false;
}

// One successful attempt for each way of reaching the files. Afterwards the installer is there
// under its final name, the .part file is gone and the signals came in the expected number and
// order.
void TestUpdateManager::downloadsAndVerifiesTheOfferedInstaller() {
    QFETCH(QString, base);
    QFETCH(QString, offer);
    QFETCH(bool, redirected);

    const QByteArray description =
        signedDocument(describedFields("1.2", kFile, m_installer), m_keys.secretKey);
    UpdateEnvironment env = environment();
    // Both files are written under the names the server would use. They are closed at the end of
    // this block, so their bytes are on disk before the manager reads them.
    if (base == QLatin1String("file")) {
        const QString folder = m_scratch->path() + QStringLiteral("/server");
        QVERIFY(QDir().mkpath(folder));
        QFile manifest(folder + u'/' + QLatin1String(kFile) + QStringLiteral(".manifest.txt"));
        QFile installer(folder + u'/' + QLatin1String(kFile));
        QVERIFY(manifest.open(QIODevice::WriteOnly) && manifest.write(description) == description.size());
        QVERIFY(installer.open(QIODevice::WriteOnly) && installer.write(m_installer) == m_installer.size());
        env.baseAddress = QUrl::fromLocalFile(folder).toString();
    } else if (redirected) {
        // The first address answers with a redirect to the name localhost, for the description and
        // the installer alike, so both downloads have to follow one.
        m_server->routes.insert(kManifestPath,
                                Response::redirect(m_server->address("/mirror/m", "localhost")));
        m_server->routes.insert(kInstallerPath,
                                Response::redirect(m_server->address("/mirror/i", "localhost")));
        m_server->routes.insert("/mirror/m", Response::ok(description));
        m_server->routes.insert("/mirror/i", Response::ok(m_installer));
    } else {
        serve(description, m_installer);
    }

    UpdateManager manager(env, nullptr);
    QSignalSpy ready(&manager, &UpdateManager::ready);
    QSignalSpy failed(&manager, &UpdateManager::failed);
    QSignalSpy phases(&manager, &UpdateManager::phaseChanged);
    QSignalSpy progress(&manager, &UpdateManager::progress);
    manager.start(offer);
    QVERIFY(manager.isActive());
    // The text for a failed check looks at failed first, because the list is empty when time runs
    // out with neither signal.
    QVERIFY2(ready.wait(10000), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
    QVERIFY(failed.isEmpty());
    QVERIFY(!manager.isActive());

    QFile installed(finalInstaller());
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), m_installer);
    QVERIFY(!QFile::exists(partFile()));
    QCOMPARE(manager.description().version, QString("1.2"));
    QCOMPARE(manager.description().size, m_installer.size());

    // Exactly two phases, so a phase that is reported twice or skipped also shows.
    QCOMPARE(phases.size(), 2);
    QCOMPARE(phases.at(0).first().toString(), QString("Checking the update..."));
    QCOMPARE(phases.at(1).first().toString(), QString("Downloading the update..."));
    // At least a beginning and an end: 0 of 300000, then 300000 of 300000. The total is the full
    // size from the first report on.
    QVERIFY(progress.size() >= 2);
    QCOMPARE(progress.first(), QVariantList({qint64(0), m_installer.size()}));
    QCOMPARE(progress.last(), QVariantList({m_installer.size(), m_installer.size()}));

    // Only the rows that use the server can say something about requests. The description has to
    // come first, since it decides whether the installer is fetched at all.
    if (base.isEmpty()) {
        QCOMPARE(m_server->requested.first(), kManifestPath);
        QVERIFY(m_server->requested.contains(kInstallerPath));
        // The 1.0 in the user agent is the currentVersion set in environment().
        for (const QByteArray &agent : std::as_const(m_server->userAgents))
            QCOMPARE(agent, QByteArray("KorlamiPDFpresenter/1.0"));
    }
}

// Each row names the one message its refusal has to give, so a case that is refused for another
// reason fails too. Offers and addresses that can be judged without the network are expected to
// cause no request.
void TestUpdateManager::refusesEveryHostileOrBrokenCase_data() {
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("installer");
    QTest::addColumn<Serve>("serve");
    QTest::addColumn<QString>("base"); // empty: the trusted server
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("message"); // ending in "(": followed by the network's own words
    QTest::addColumn<bool>("requests");   // whether anything reaches the server

    const QByteArray &secret = m_keys.secretKey;
    const QByteArray fields = describedFields("1.2", kFile, m_installer);
    const QByteArray good = signedDocument(fields, secret);
    // The same -1 as in environment(); rows with it leave disk space out of the matter.
    const qint64 unknown = -1;
    const QString notValid = "the update signature is not valid";
    const QString noMatch = "the update information does not match the offered version";
    const QString notFetched = "the update information could not be downloaded (";
    const QString downloadFailed = "the download failed (";

    // A genuine signature by the right key, but made over a description of other installer bytes.
    // Only a check against these very fields can refuse it.
    QByteArray wrongSignature =
        fields + "signature=" + signatureOf(describedFields("1.2", kFile, "other"), secret).toBase64() + '\n';
    QTest::newRow("signature of another document")
        << wrongSignature << m_installer << Serve::Plain << "" << unknown << kOffer << notValid << true;
    // The description is the good one throughout; the key pair that signs it is made on the spot
    // and is unknown to the manager.
    QTest::newRow("signed with another key") << signedDocument(fields, makeKeyPair().secretKey) << m_installer
                                             << Serve::Plain << "" << unknown << kOffer << notValid << true;
    QByteArray changed = good;
    // Puts a 1 in front of the digits, so that size=300000 becomes size=1300000 while the
    // signature stays the one for the old text.
    changed.replace("size=", "size=1");
    QTest::newRow("field changed after signing")
        << changed << m_installer << Serve::Plain << "" << unknown << kOffer << notValid << true;
    // From here to the disk image the signature is valid and only the content is wrong: it speaks
    // of another version or another file than the offer.
    QTest::newRow("description of a newer version")
        << signedDocument(describedFields("1.3", "KorlamiPDFpresenter-1.3.exe", m_installer), secret)
        << m_installer << Serve::Plain << "" << unknown << kOffer << noMatch << true;
    // The version in the description has to match the offer as text, although 1.2.0 and 1.2 are
    // the same number.
    QTest::newRow("1.2.0 is not 1.2")
        << signedDocument(describedFields("1.2.0", kFile, m_installer), secret) << m_installer << Serve::Plain
        << "" << unknown << kOffer << noMatch << true;
    QTest::newRow("version 1.2 naming the installer of 9.9")
        << signedDocument(describedFields("1.2", "KorlamiPDFpresenter-9.9.exe", m_installer), secret)
        << m_installer << Serve::Plain << "" << unknown << kOffer << noMatch << true;
    QTest::newRow("disk image instead of the installer")
        << signedDocument(describedFields("1.2", "KorlamiPDFpresenter-1.2.dmg", m_installer), secret)
        << m_installer << Serve::Plain << "" << unknown << kOffer << noMatch << true;
    QTest::newRow("http base") << good << m_installer << Serve::Plain << "http" << unknown << kOffer
                               << "the update address is not secure" << false;
    QTest::newRow("ftp base") << good << m_installer << Serve::Plain << "ftp://127.0.0.1/desktop" << unknown
                              << kOffer << "the update address is not secure" << false;
    QTest::newRow("offer not newer") << good << m_installer << Serve::Plain << "" << unknown << "1.0"
                                     << "the offered version is not newer than the installed one" << false;
    // Here versions are compared as numbers: 1.0.0 equals the running 1.0 and is therefore not
    // newer.
    QTest::newRow("offer of the running version with a zero more")
        << good << m_installer << Serve::Plain << "" << unknown << "1.0.0"
        << "the offered version is not newer than the installed one" << false;
    // Expects no request because the test looks at the records of m_server, while this attempt
    // goes to the other server.
    QTest::newRow("server nobody trusts")
        << good << m_installer << Serve::Plain << "stranger" << unknown << kOffer << notFetched << false;
    QTest::newRow("description not found")
        << good << m_installer << Serve::NoDescription << "" << unknown << kOffer << notFetched << true;
    QTest::newRow("description redirected to http")
        << good << m_installer << Serve::DescriptionToHttp << "" << unknown << kOffer << notFetched << true;
    // Nobody cancelled: the server went silent for the time-out of the request (1 s here).
    QTest::newRow("description stalls")
        << good << m_installer << Serve::DescriptionStalls << "" << unknown << kOffer
        << "the update information could not be downloaded (the server sent nothing for 1 s)" << true;
    // The flood ends in silence, so a manager that waited for the end would report the time-out
    // instead. The expected message shows that it gives up once too much has arrived.
    QTest::newRow("endless description") << good << m_installer << Serve::DescriptionFlood << "" << unknown
                                         << kOffer << "the update information has an unknown format" << true;
    // 40 << 20 is 41943040 bytes, more than the installer itself needs. Space is judged only after
    // the description has given the size, hence the request.
    QTest::newRow("no space left") << good << m_installer << Serve::Plain << "" << qint64(40 << 20) << kOffer
                                   << "not enough free disk space for the update" << true;
    // The manager wants the installer's size and 52428800 bytes (50 MiB) on top. For 300000 bytes
    // that makes 52728800, and this row offers 52728799.
    QTest::newRow("just too little space")
        << good << m_installer << Serve::Plain << "" << qint64(m_installer.size() + 52428800 - 1) << kOffer
        << "not enough free disk space for the update" << true;
    QTest::newRow("one byte more than signed")
        << good << m_installer << Serve::ExtraByte << "" << unknown << kOffer
        << "the downloaded file is larger than announced" << true;
    QTest::newRow("one byte different")
        << good << m_installer << Serve::ChangedByte << "" << unknown << kOffer
        << "the downloaded file is damaged (checksum mismatch)" << true;
    // Without an announced length a closed connection looks like a regular end, so only the signed
    // size tells that half is absent. In the next row the network layer knows the length and
    // reports the error itself.
    QTest::newRow("truncated, connection closed")
        << good << m_installer << Serve::TruncatedClose << "" << unknown << kOffer
        << "the downloaded file is incomplete" << true;
    QTest::newRow("truncated below the announced length")
        << good << m_installer << Serve::TruncatedAnnounced << "" << unknown << kOffer << downloadFailed
        << true;
    QTest::newRow("installer stalls")
        << good << m_installer << Serve::InstallerStalls << "" << unknown << kOffer
        << "the download failed (the server sent nothing for 1 s)" << true;
    // A disk that fills up takes part of a write and refuses the next; a file size limit does the same
    // with its own reason, on any file system and without privileges.
    QTest::newRow("disk full during the download")
        << good << m_installer << Serve::FileSizeLimit << "" << unknown << kOffer
        << "the update cannot be saved (" + QString::fromLocal8Bit(std::strerror(EFBIG)) + ')' << true;
    QTest::newRow("installer redirected to http")
        << good << m_installer << Serve::InstallerToHttp << "" << unknown << kOffer << downloadFailed << true;
}

// Builds the two answers, spoils one as the row says, runs one attempt and expects exactly one
// failure. Whatever the reason, no installer and no .part file may remain and the manager has to
// be idle again.
void TestUpdateManager::refusesEveryHostileOrBrokenCase() {
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, installer);
    QFETCH(Serve, serve);
    QFETCH(QString, base);
    QFETCH(qint64, freeBytes);
    QFETCH(QString, offer);
    QFETCH(QString, message);
    QFETCH(bool, requests);

    Response manifest = Response::ok(description);
    Response download = Response::ok(installer);
    // A plain http address for the redirect rows. The refusal has to come from the change of
    // scheme.
    const QString httpTarget = m_server->address("/plain", "127.0.0.1", "http");
    switch (serve) {
    case Serve::Plain:
        break;
    case Serve::ExtraByte:
        // The body grows to 300001 bytes against a signed size of 300000.
        download.body.append('x');
        break;
    case Serve::ChangedByte:
        // Flips the lowest bit of the byte at index 150000. The length stays right, so nothing but
        // the checksum can notice.
        download.body[download.body.size() / 2] = char(download.body.at(download.body.size() / 2) ^ 1);
        break;
    case Serve::TruncatedClose:
        // Sends 150000 of the 300000 bytes and leaves out the length, so the client cannot know
        // from the transfer that more was due.
        download.announceLength = false;
        download.sendBytes = installer.size() / 2;
        break;
    case Serve::TruncatedAnnounced:
        download.sendBytes = installer.size() / 2;
        break;
    case Serve::InstallerStalls:
        download.sendBytes = installer.size() / 2;
        download.stall = true;
        break;
    case Serve::DescriptionStalls:
        // Stops after 20 bytes, which is some data but no complete description, so the silence
        // counts from there.
        manifest.sendBytes = 20;
        manifest.stall = true;
        break;
    case Serve::DescriptionToHttp:
        manifest = Response::redirect(httpTarget);
        break;
    case Serve::InstallerToHttp:
        download = Response::redirect(httpTarget);
        break;
    case Serve::NoDescription:
        manifest = Response::failing("404 Not Found");
        break;
    case Serve::FileSizeLimit:
        // In pieces smaller than a file buffer, whose flush would carry no reason of its own.
        download.trickleBytes = 5000;
        download.trickleMs = 1;
        break;
    case Serve::DescriptionFlood:
        // 4 << 20 is 4194304 bytes without an announced length, so the client learns of the size
        // only by counting what arrives.
        manifest.body = QByteArray(4 << 20, 'x');
        manifest.announceLength = false;
        manifest.stall = true;
        break;
    }
    m_server->routes.insert(kManifestPath, manifest);
    m_server->routes.insert(kInstallerPath, download);

    // Exists in every row, but only the one whose base is "stranger" sends the manager there.
    HttpsServer stranger(m_strangerIdentity);
    UpdateEnvironment env = environment();
    // "http" and "stranger" are marks that are turned into addresses here, because the servers'
    // addresses are known only at run time. Other text that is not empty is used as the address
    // itself.
    if (base == QLatin1String("http"))
        env.baseAddress = m_server->address(QStringLiteral("/desktop"), QStringLiteral("127.0.0.1"), "http");
    else if (base == QLatin1String("stranger"))
        env.baseAddress = stranger.address(QStringLiteral("/desktop"));
    else if (!base.isEmpty())
        env.baseAddress = base;
    env.bytesAvailable = [freeBytes](const QString &) { return freeBytes; };

    // An installer left from an earlier, verified attempt must not survive a failed one either.
    QVERIFY(QDir().mkpath(updatesDir()));
    // Optional, so that the limit begins right before the attempt and can be lifted before the
    // test ends.
    std::optional<FileSizeLimit> limit;
    // Half of 300000 bytes: with pieces of 5000 the first 30 fit into the file and the next one is
    // refused.
    if (serve == Serve::FileSizeLimit)
        limit.emplace(rlim_t(installer.size() / 2));
    UpdateManager manager(env, nullptr);
    QSignalSpy ready(&manager, &UpdateManager::ready);
    QSignalSpy failed(&manager, &UpdateManager::failed);
    manager.start(offer);
    // Polls the count instead of waiting for a new signal, since a refusal may already have been
    // emitted inside start(), where QSignalSpy::wait() would miss it.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    // The limit holds for the whole process, also for a test log that goes to a file, so it is
    // lifted as soon as the attempt is over.
    limit.reset();
    const QString reason = failed.first().first().toString();
    // The text in the brackets differs between systems, so only its presence is checked. "the
    // download failed (" has 21 characters; a reason with empty brackets has 22 and does not pass
    // the last condition.
    if (message.endsWith(u'('))
        QVERIFY2(reason.startsWith(message) && reason.endsWith(u')') && reason.size() > message.size() + 1,
                 qPrintable(reason));
    else
        QCOMPARE(reason, message);

    QVERIFY(ready.isEmpty());
    QVERIFY(!manager.isActive());
    QVERIFY(!QFile::exists(finalInstaller()));
    QVERIFY(!QFile::exists(partFile()));
    // Both directions count: a row that expects no contact fails on a single request, and a row
    // that expects contact fails without one.
    QCOMPARE(!m_server->requested.isEmpty(), requests);
    // Nothing arrives after the end of an attempt: once its transfers are gone, nothing is left
    // that could still report.
    QTRY_VERIFY_WITH_TIMEOUT(manager.findChildren<QNetworkReply *>().isEmpty(), 10000);
    QCOMPARE(failed.size(), 1);
    QVERIFY(ready.isEmpty());
}

// Cancelling ends an attempt at once: the signal, the idle state and the removal of the .part file
// are all checked without returning to the event loop.
void TestUpdateManager::cancelRemovesThePartialDownload() {
    const QByteArray description =
        signedDocument(describedFields("1.2", kFile, m_installer), m_keys.secretKey);
    serve(description, m_installer);
    Response &download = m_server->routes[kInstallerPath];
    // 300000 bytes in pieces of 4096 make 74 pieces, which at 20 ms each last about one and a half
    // seconds, long enough to cancel in between.
    download.trickleBytes = 4096;
    download.trickleMs = 20;

    UpdateManager manager(environment(), nullptr);
    QSignalSpy failed(&manager, &UpdateManager::failed);
    QSignalSpy progress(&manager, &UpdateManager::progress);
    manager.start(kOffer);
    // The first report is 0 bytes, so waiting for three makes sure that data has arrived and the
    // .part file is in use.
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 3, 10000);
    QVERIFY(QFile::exists(partFile()));
    manager.cancel();
    QCOMPARE(failed.size(), 1);
    // A failure with an empty text is how a cancelled attempt differs from one that went wrong.
    QCOMPARE(failed.first().first().toString(), QString());
    QVERIFY(!manager.isActive());
    QVERIFY(!QFile::exists(partFile()));
    QVERIFY(!QFile::exists(finalInstaller()));
    // With no attempt running a second cancel has to stay silent, or a listener would see two ends
    // for one start.
    manager.cancel();
    QCOMPARE(failed.size(), 1);
}

// Destruction in the middle of a transfer has to clean up as cancel() does. The manager has no
// parent and belongs to the unique_ptr, so reset() destroys it right there.
void TestUpdateManager::deletingTheManagerMidDownloadRemovesThePartialFile() {
    serve(signedDocument(describedFields("1.2", kFile, m_installer), m_keys.secretKey), m_installer);
    m_server->routes[kInstallerPath].trickleBytes = 4096;
    m_server->routes[kInstallerPath].trickleMs = 20;
    auto manager = std::make_unique<UpdateManager>(environment(), nullptr);
    QSignalSpy progress(manager.get(), &UpdateManager::progress);
    manager->start(kOffer);
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 2, 10000);
    QVERIFY(QFile::exists(partFile()));
    manager.reset();
    QVERIFY(!QFile::exists(partFile()));
}

// An installer verified by an earlier attempt and never handed over stays in the updates folder; a
// later attempt at that version that fails must not leave it there to be taken for its own.
void TestUpdateManager::failedAttemptRemovesAnEarlierInstaller() {
    QByteArray damaged = m_installer;
    // One flipped bit in the middle, as in Serve::ChangedByte: the download runs to its end and
    // fails only at the checksum, the latest point for this to go wrong.
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 1);
    serve(signedDocument(describedFields("1.2", kFile, m_installer), m_keys.secretKey), damaged);
    QVERIFY(QDir().mkpath(updatesDir()));
    {
        // The inner block closes the file, so the complete earlier installer is on disk before the
        // manager starts.
        QFile earlier(finalInstaller());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        QCOMPARE(earlier.write(m_installer), m_installer.size());
    }
    UpdateManager manager(environment(), nullptr);
    QSignalSpy failed(&manager, &UpdateManager::failed);
    manager.start(kOffer);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QCOMPARE(failed.first().first().toString(),
             QString("the downloaded file is damaged (checksum mismatch)"));
    QVERIFY(!QFile::exists(finalInstaller()));
    QVERIFY(!QFile::exists(partFile()));
}

// Goes through the answers of checkInstallation(): accepted, managed by the system, not found, and
// not writable. For the last two start() is also tried and has to give the same reason without
// asking the server.
void TestUpdateManager::checksTheInstallation() {
    UpdateEnvironment env = environment();
    // Starts with some text, so that the comparison below proves a successful check empties the
    // error.
    QString error = "untouched";
    QVERIFY(UpdateManager(env, nullptr).checkInstallation(&error));
    QCOMPARE(error, QString());

    env.handOffSupported = false;
    QVERIFY(!UpdateManager(env, nullptr).checkInstallation(&error));
    QCOMPARE(error, QString("this installation is updated by the system's package manager"));

    env = environment();
    QVERIFY(QFile::remove(env.installRoot + QStringLiteral("/bin/KorlamiPDFpresenter.exe")));
    UpdateManager missing(env, nullptr);
    QVERIFY(!missing.checkInstallation(&error));
    QCOMPARE(error, QString("the installation was not found"));
    QSignalSpy failed(&missing, &UpdateManager::failed);
    missing.start(kOffer);
    // Counted directly after start(), without an event loop, so the failure has to be emitted
    // inside the call.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), QString("the installation was not found"));
    QVERIFY(m_server->requested.isEmpty());

    // An installation for all users: the updater cannot write into its folder or the program's.
    QFile(env.installRoot + QStringLiteral("/bin/KorlamiPDFpresenter.exe")).open(QIODevice::WriteOnly);
    const QString allUsers =
        QStringLiteral("the application is installed for all users (administrator rights are needed)");
    // One folder at a time is refused while the other is allowed, so a check that left out either
    // the root or bin would let one round pass.
    for (const QString &locked : QStringList{env.installRoot, env.installRoot + QStringLiteral("/bin")}) {
        UpdateEnvironment shared = environment();
        QStringList asked;
        // Takes the place of the real permission check and notes the folders it was asked about.
        // The list is declared before the manager and so outlives the function that refers to it.
        shared.canWriteIn = [&asked, locked](const QString &folder) {
            asked.append(folder);
            return folder != locked;
        };
        UpdateManager refused(shared, nullptr);
        QVERIFY(!refused.checkInstallation(&error));
        QCOMPARE(error, allUsers);
        QVERIFY(asked.contains(locked));
        QSignalSpy refusal(&refused, &UpdateManager::failed);
        refused.start(kOffer);
        QCOMPARE(refusal.size(), 1);
        QCOMPARE(refusal.first().first().toString(), allUsers);
        QVERIFY(m_server->requested.isEmpty());
    }

    // The system's own answer, where folder permissions bind.
    if (geteuid() == 0)
        QSKIP("folder permissions do not bind the super-user");
    QFile::setPermissions(env.installRoot + QStringLiteral("/bin"), QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = UpdateManager(env, nullptr).checkInstallation(&error);
    // The permissions come back before anything is verified: a failed QVERIFY leaves the function
    // at once, and a folder without write permission would keep the scratch folder from being
    // removed.
    QFile::setPermissions(env.installRoot + QStringLiteral("/bin"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!writable);
    QCOMPARE(error, allUsers);
}

// The marker and the partial download are written by the program, so a link to nowhere is tried as
// well: writing through it would create the file it names. The result is only read and removed,
// and such a link offers nothing to read.
void TestUpdateManager::neverFollowsALinkNorOpensAPipeInTheUpdatesFolder_data() {
    QTest::addColumn<QString>("name"); // what is planted under the name the program uses
    QTest::addColumn<Plant>("plant");

    const QString part = QLatin1String(kFile) + QStringLiteral(".part");
    QTest::newRow("start marker is a link") << "started.ok" << Plant::Link;
    QTest::newRow("start marker is a link to nowhere") << "started.ok" << Plant::LinkToNowhere;
    QTest::newRow("start marker is a pipe") << "started.ok" << Plant::Pipe;
    QTest::newRow("partial download is a link") << part << Plant::Link;
    QTest::newRow("partial download is a link to nowhere") << part << Plant::LinkToNowhere;
    QTest::newRow("partial download is a pipe") << part << Plant::Pipe;
    QTest::newRow("result is a link") << "result.txt" << Plant::Link;
    QTest::newRow("result is a pipe") << "result.txt" << Plant::Pipe;
}

// Plants a link or a pipe under one of the program's file names, runs the code that uses this
// name, and checks three things: the code did not block, what it wrote is a regular file, and the
// file outside is unchanged.
void TestUpdateManager::neverFollowsALinkNorOpensAPipeInTheUpdatesFolder() {
    QFETCH(QString, name);
    QFETCH(Plant, plant);

    const QString folder = updatesDir();
    const QString planted = folder + u'/' + name;
    const QString outside = m_scratch->path() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(outside));
    const QString victim = outside + QStringLiteral("/notes.txt");
    const QString nowhere = outside + QStringLiteral("/new.txt");
    // The text is also a well-formed result line, so reading it through the link or the pipe would
    // give the status ok and show up in the check for an empty one.
    const QByteArray precious = "ok 1.2 the user's own words\n";
    QFile victimFile(victim);
    QVERIFY(victimFile.open(QIODevice::WriteOnly) && victimFile.write(precious) == precious.size());
    // Closing writes the bytes out, and the same object is opened again at the end to compare
    // them.
    victimFile.close();
    // A pipe in place of the result holds a result line from a writer that keeps it open.
    int writer = -1;
    const auto plantIt = [&] {
        switch (plant) {
        case Plant::Link:
            return QFile::link(victim, planted);
        case Plant::LinkToNowhere:
            return QFile::link(nowhere, planted);
        case Plant::Pipe:
            if (::mkfifo(QFile::encodeName(planted).constData(), 0600) != 0)
                return false;
            if (name == QLatin1String("result.txt")) {
                // Opened for both directions, the descriptor counts as a writer for as long as it
                // is open. A reader would find a complete line and then no end of file.
                writer = ::open(QFile::encodeName(planted).constData(), O_RDWR | O_NONBLOCK);
                return writer >= 0 && ::write(writer, precious.constData(), size_t(precious.size())) > 0;
            }
            return true;
        }
        return false;
    };
    // The clean-up at the start of an attempt removes partial downloads, so that one is planted
    // after it, as it could appear while the description is fetched.
    if (!name.endsWith(QLatin1String(".part")))
        QVERIFY(plantIt());

    // An open() that blocks on the test's own thread also stops its event loop, and with it the
    // time-outs of QTest, so the watch needs a thread of its own. The path may still be empty
    // here, as for the partial download.
    PipeWatchdog watchdog(planted);
    QString written; // the file the program wrote, to be a regular file of its own
    QByteArray expected;
    if (name == QLatin1String("started.ok")) {
        UpdateManager::writeStartMarker(folder);
        written = planted;
        // writeStartMarker() is static and gets only the folder, so this 1.0 does not come from
        // the currentVersion in environment().
        expected = "1.0\n";
    } else if (name == QLatin1String("result.txt")) {
        QVERIFY(UpdateManager::readUpdateResult(folder).status.isEmpty());
        // Two questions are needed: exists() follows a link and says no for one that leads
        // nowhere, and isSymLink() says nothing about a pipe.
        QVERIFY(!QFileInfo(planted).isSymLink() && !QFileInfo::exists(planted));
    } else {
        serve(signedDocument(describedFields("1.2", kFile, m_installer), m_keys.secretKey), m_installer);
        UpdateManager manager(environment(), nullptr);
        QSignalSpy ready(&manager, &UpdateManager::ready);
        QSignalSpy failed(&manager, &UpdateManager::failed);
        bool planting = false;
        connect(&manager, &UpdateManager::phaseChanged, this, [&] {
            // Only the first change of phase plants. It is emitted inside start(), as the check
            // after the call confirms, and so comes before the installer is opened for writing.
            if (!std::exchange(planting, true))
                QVERIFY(plantIt());
        });
        manager.start(kOffer);
        QVERIFY(planting);
        // 20 seconds leave room for the watchdog, which steps in after five, to free a blocked
        // program and let the test fail in the ordinary way.
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !failed.isEmpty(), 20000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        written = finalInstaller();
        expected = m_installer;
        QVERIFY(!QFileInfo(planted).isSymLink() && !QFileInfo::exists(planted));
    }
    // Stops the watch before the files are examined, and before the writer that keeps the result
    // pipe open is closed.
    QVERIFY2(!watchdog.finish(), "the program blocked on a named pipe");
    if (writer >= 0)
        ::close(writer);

    // Nothing is written in the result rows, so they have no file to compare here.
    if (!written.isEmpty()) {
        const QFileInfo info(written);
        QVERIFY(info.isFile() && !info.isSymLink());
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }
    QVERIFY(victimFile.open(QIODevice::ReadOnly));
    QCOMPARE(victimFile.readAll(), precious);
    // Had the program written through the link to nowhere, this file would now exist.
    QVERIFY(!QFileInfo::exists(nowhere));
}

// A link in place of the updates folder itself, aimed at a folder of the user's: nothing there is
// deleted, read or written, and an attempt goes on in a folder of its own.
void TestUpdateManager::neverTakesTheUpdatesFolderThroughALink() {
    const QString folder = updatesDir();
    const QString outside = m_scratch->path() + QStringLiteral("/Downloads");
    QVERIFY(QDir().mkpath(outside));
    // Each name tempts one function: an old .exe and a .part are what cleanUpdatesFolder()
    // deletes, and result.txt is what readUpdateResult() reads and removes.
    const QStringList names{QStringLiteral("other-2.0.exe"), QStringLiteral("film.mp4.part"),
                            QStringLiteral("result.txt")};
    for (const QString &name : names) {
        QFile file(outside + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("failed 1.2 the user's own\n") > 0);
        // Three days are well beyond the age at which the clean-up removes an installer.
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    const auto outsideUntouched = [&] {
        const QStringList there = QDir(outside).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // Sorted by name the order is film.mp4.part, other-2.0.exe, result.txt, that is 1, 0, 2 of
        // the list above. Hidden files are listed as well, so an added temporary file would also
        // show.
        return there == QStringList{names.at(1), names.at(0), names.at(2)};
    };
    QVERIFY(QFile::link(outside, folder));

    UpdateManager::cleanUpdatesFolder(folder);
    QVERIFY(UpdateManager::readUpdateResult(folder).status.isEmpty());
    QVERIFY(outsideUntouched());

    UpdateManager::writeStartMarker(folder);
    QVERIFY(outsideUntouched());
    // Writing has to replace the link by a real folder, whereas cleaning and reading only have to
    // leave its target alone.
    QVERIFY(!QFileInfo(folder).isSymLink() && QFileInfo(folder + QStringLiteral("/started.ok")).isFile());

    // The marker turned the link into a folder, so that folder is removed and the link planted
    // once more for a whole attempt.
    QVERIFY(QDir(folder).removeRecursively() && QFile::link(outside, folder));
    serve(signedDocument(describedFields("1.2", kFile, m_installer), m_keys.secretKey), m_installer);
    UpdateManager manager(environment(), nullptr);
    QSignalSpy ready(&manager, &UpdateManager::ready);
    QSignalSpy failed(&manager, &UpdateManager::failed);
    manager.start(kOffer);
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !failed.isEmpty(), 20000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QVERIFY(outsideUntouched());
    QVERIFY(!QFileInfo(folder).isSymLink() && QFileInfo(finalInstaller()).isFile());
}

// Three rules in rows: a .part file goes at any age, installers and descriptions go after about a
// day (60 minutes stay, 1500 go), and the files shared with the helper stay even after 5000
// minutes, more than three days.
void TestUpdateManager::cleansTheUpdatesFolderByAge_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageMinutes");
    QTest::addColumn<bool>("kept");

    QTest::newRow("fresh part") << "KorlamiPDFpresenter-1.2.exe.part" << 1 << false;
    QTest::newRow("old part") << "KorlamiPDFpresenter-1.2.exe.part" << 3000 << false;
    QTest::newRow("installer an hour old") << "KorlamiPDFpresenter-1.2.exe" << 60 << true;
    QTest::newRow("installer from yesterday morning") << "KorlamiPDFpresenter-1.2.exe" << 1800 << false;
    QTest::newRow("disk image of two days") << "KorlamiPDFpresenter-1.2.dmg" << 2880 << false;
    QTest::newRow("fresh description") << "KorlamiPDFpresenter-1.2.exe.manifest.txt" << 5 << true;
    QTest::newRow("old description") << "KorlamiPDFpresenter-1.2.exe.manifest.txt" << 1500 << false;
    // The rule without an age goes by the lower-case ending only, so this file falls under the
    // rule by age and stays at five minutes.
    QTest::newRow("upper-case PART waits a day") << "x.PART" << 5 << true;
    QTest::newRow("old helper script") << "update_windows.ps1" << 5000 << true;
    QTest::newRow("old log") << "update.log" << 5000 << true;
    QTest::newRow("old result") << "result.txt" << 5000 << true;
    QTest::newRow("old marker") << "started.ok" << 5000 << true;
}

void TestUpdateManager::cleansTheUpdatesFolderByAge() {
    QFETCH(QString, name);
    QFETCH(int, ageMinutes);
    QFETCH(bool, kept);

    const QString folder = updatesDir();
    // A folder whose name ends like a partial download, one level down. The clean-up may neither
    // descend into backup nor remove folders.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/backup/old.exe.part")));
    QFile file(folder + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The time is set on the open file with nothing written before or after it, so closing does
    // not renew it. 1500 minutes become -90000 seconds.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * ageMinutes),
                             QFileDevice::FileModificationTime));
    file.close();
    UpdateManager::cleanUpdatesFolder(folder);
    QCOMPARE(QFile::exists(folder + u'/' + name), kept);
    QVERIFY(QFileInfo(folder + QStringLiteral("/backup/old.exe.part")).isDir());
}

// The format is one line: status, version, and the rest as the message. Only the first line counts
// and the blanks around it are dropped.
void TestUpdateManager::readsTheHelpersResult_data() {
    QTest::addColumn<QByteArray>("content"); // "-" : no result file
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message");

    QTest::newRow("success") << QByteArray("ok 1.2\n") << "ok"
                             << "1.2"
                             << "";
    QTest::newRow("failure with reason") << QByteArray("failed 1.2 the installer is missing\n") << "failed"
                                         << "1.2"
                                         << "the installer is missing";
    QTest::newRow("rollback") << QByteArray("rolledback 1.2 the new version did not start correctly")
                              << "rolledback"
                              << "1.2"
                              << "the new version did not start correctly";
    QTest::newRow("CR LF and spaces around") << QByteArray("  ok 1.2 \r\nnext line\n") << "ok"
                                             << "1.2"
                                             << "";
    // Every single space separates, so two in a row give an empty version and push 1.2 into the
    // message: "failed", "", "1.2 x".
    QTest::newRow("double space keeps an empty part") << QByteArray("failed  1.2 x") << "failed"
                                                      << ""
                                                      << "1.2 x";
    QTest::newRow("UTF-8 reason") << QByteArray("failed 1.2 Zugriff verweigert \xc3\xa4") << "failed"
                                  << "1.2" << QString::fromUtf8("Zugriff verweigert \xc3\xa4");
    // A status without a version is no result at all, so even the word ok is not passed on.
    QTest::newRow("one word") << QByteArray("ok\n") << ""
                              << ""
                              << "";
    QTest::newRow("empty file") << QByteArray() << ""
                                << ""
                                << "";
    QTest::newRow("no file") << QByteArray("-") << ""
                             << ""
                             << "";
}

// Compares the three parts and then expects the file to be gone, also where its content was
// useless, so that no later start meets it again.
void TestUpdateManager::readsTheHelpersResult() {
    QFETCH(QByteArray, content);
    QFETCH(QString, status);
    QFETCH(QString, version);
    QFETCH(QString, message);

    const QString folder = updatesDir();
    QVERIFY(QDir().mkpath(folder));
    if (content != "-") {
        QFile file(folder + QStringLiteral("/result.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const UpdateResult result = UpdateManager::readUpdateResult(folder);
    QCOMPARE(result.status, status);
    QCOMPARE(result.version, version);
    QCOMPARE(result.message, message);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/result.txt")));
    // Reported once: a second read finds nothing.
    QVERIFY(UpdateManager::readUpdateResult(folder).status.isEmpty());
}

// Covers two cases: a folder whose parents do not exist either, and a marker left by another
// version.
void TestUpdateManager::writesTheStartMarker() {
    const QString folder = updatesDir() + QStringLiteral("/not/yet/there");
    QFile stale(folder + QStringLiteral("/started.ok"));
    UpdateManager::writeStartMarker(folder);
    QVERIFY(stale.open(QIODevice::ReadOnly));
    // The helper compares the first line with the version it installed, exactly.
    QCOMPARE(stale.readAll(), QByteArray("1.0\n"));
    stale.close();
    QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Longer than the new content on purpose: a write that did not shorten the file would leave
    // the rest of this line behind 1.0.
    stale.write("9.9.9 and much more than the version\n");
    stale.close();
    UpdateManager::writeStartMarker(folder);
    QVERIFY(stale.open(QIODevice::ReadOnly));
    QCOMPARE(stale.readAll(), QByteArray("1.0\n"));
}

// Runs a real attempt first, because the command line needs a verified installer. Then it checks
// the program, every argument, the helper script written to the folder, and that script's own
// parameters.
void TestUpdateManager::preparesTheHelperAndItsCommandLine() {
    serve(signedDocument(describedFields("1.2", kFile, m_installer), m_keys.secretKey), m_installer);
    UpdateManager manager(environment(), nullptr);
    QSignalSpy ready(&manager, &UpdateManager::ready);
    manager.start(kOffer);
    QVERIFY(ready.wait(10000));

    // A stale or tampered helper in the folder is replaced by the compiled-in one.
    const QString helperPath = updatesDir() + QStringLiteral("/update_windows.ps1");
    QFile stale(helperPath);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("Write-Host tampered");
    stale.close();

    QString program;
    QStringList arguments;
    QString error;
    // 4242 is any process number; it has to turn up behind -ProcId. The program and its arguments
    // come back through the pointers, so they can be compared here.
    QVERIFY2(manager.launchInstaller(4242, &program, &arguments, &error), qPrintable(error));
    QCOMPARE(program, QString("powershell.exe"));
    const QString root = m_scratch->path() + QStringLiteral("/install");
    QCOMPARE(arguments,
             QStringList({"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-WindowStyle",
                          "Hidden", "-File", helperPath, "-ProcId", "4242", "-InstallDir", root, "-Installer",
                          finalInstaller(), "-Version", "1.2", "-UpdatesDir", updatesDir()}));
    QFile resource(":/update/update_windows.ps1");
    QFile helper(helperPath);
    QVERIFY(resource.open(QIODevice::ReadOnly) && helper.open(QIODevice::ReadOnly));
    const QByteArray helperBytes = resource.readAll();
    QCOMPARE(helper.readAll(), helperBytes);
    QVERIFY(helper.permissions().testFlag(QFile::ExeOwner));

    // Every named argument is a parameter the helper declares, and it declares no other.
    const QString script = QString::fromUtf8(helperBytes);
    // Matches declarations such as [Parameter(Mandatory = $true)] [string] $Version and captures
    // the type and the name. The test reads only the name, and an optional parameter would not be
    // found.
    const QRegularExpression parameter(QStringLiteral("\\[Parameter\\(Mandatory\\s*=\\s*\\$true\\)\\]\\s*"
                                                      "\\[(int|string)\\]\\s*\\$(\\w+)"));
    QStringList declared;
    for (auto it = parameter.globalMatch(script); it.hasNext();)
        declared.append(it.next().captured(2));
    QStringList named;
    // -File is at index 6 and the script's path at 7, so the script's own arguments begin at 8 and
    // come in pairs of name and value. mid(1) drops the dash: -ProcId becomes ProcId.
    for (qsizetype i = arguments.indexOf("-File") + 2; i < arguments.size(); i += 2)
        named.append(arguments.at(i).mid(1));
    // The lists are compared in order, so the helper has to declare its parameters in the sequence
    // in which the application passes them.
    QCOMPARE(declared, named);
}

// Covers the refusals of install(): nothing has been downloaded, or the installation belongs to
// the package manager.
void TestUpdateManager::neverStartsTheHelperWithoutAVerifiedInstallerOrOnThisSystem() {
    UpdateManager unprepared(environment(), nullptr);
    QString error;
    QVERIFY(!unprepared.install(&error));
    QCOMPARE(error, QString("no update is prepared"));

    // Where the system's package manager owns the installation, nothing is written or started.
    UpdateEnvironment env = environment();
    env.handOffSupported = false;
    UpdateManager managed(env, nullptr);
    QVERIFY(!managed.install(&error));
    // This manager has no prepared update either, so the message also shows that the question of
    // who owns the installation is asked first.
    QCOMPARE(error, QString("this installation is updated by the system's package manager"));
    QVERIFY(!QFile::exists(updatesDir() + QStringLiteral("/update_windows.ps1")));
    QSignalSpy failed(&managed, &UpdateManager::failed);
    managed.start(kOffer);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(),
             QString("this installation is updated by the system's package manager"));
    QVERIFY(m_server->requested.isEmpty());
}

// The Windows helper cannot run here (no PowerShell is packaged for this system), so what is
// checked is where it meets the application: the files both sides name, and the results it can
// leave. Each name is taken from the helper and used with the application's own code, so renaming
// either side breaks this test.
void TestUpdateManager::windowsHelperMeetsTheApplication() {
    QFile resource(":/update/update_windows.ps1");
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(resource.readAll());
    // Finds an assignment like $Marker = Join-Path $UpdatesDir 'name' in the script and returns
    // the quoted name. Without a match the result is empty, and the checks that use it fail.
    const auto joined = [&script](const QString &variable, const QString &base) {
        const QRegularExpression assignment(
            QStringLiteral("\\$%1 = Join-Path \\$%2 '([^']+)'").arg(variable, base));
        return assignment.match(script).captured(1);
    };

    // The marker the helper waits for is the file a starting application writes.
    const QString folder = updatesDir() + QStringLiteral("/meeting");
    UpdateManager::writeStartMarker(folder);
    const QString marker = joined(QStringLiteral("Marker"), QStringLiteral("UpdatesDir"));
    // Compares the whole list of files, so the marker has to bear the helper's name and be the
    // only file that writing it leaves behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{marker});
    QVERIFY(QFile::remove(folder + u'/' + marker));

    // Its result is the file the next start reads and takes away, whatever the outcome it reports.
    const QString resultFile = joined(QStringLiteral("ResultFile"), QStringLiteral("UpdatesDir"));
    // The helper may report the same status in several places, so each is kept once, and sorting
    // makes the comparison independent of their order in the script.
    QStringList statuses;
    const QRegularExpression result(QStringLiteral("Write-Result '(\\w+)'"));
    for (auto it = result.globalMatch(script); it.hasNext();) {
        const QString status = it.next().captured(1);
        if (!statuses.contains(status))
            statuses.append(status);
    }
    statuses.sort();
    QCOMPARE(statuses, QStringList({"failed", "ok", "rolledback"}));
    for (const QString &status : std::as_const(statuses)) {
        QFile file(folder + u'/' + resultFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written in the line format that readsTheHelpersResult() covers, for example "ok 1.2 the
        // reason", under the name the helper uses.
        file.write(status.toUtf8() + " 1.2 the reason\n");
        file.close();
        const UpdateResult read = UpdateManager::readUpdateResult(folder);
        QCOMPARE(read.status, status);
        QCOMPARE(read.version, QString("1.2"));
        QCOMPARE(read.message, QString("the reason"));
        QVERIFY(!file.exists());
    }

    // The program it installs and starts again is the one whose presence makes an installation.
    const QString executable =
        joined(QStringLiteral("Executable"), QStringLiteral("InstallDir")).replace(u'\\', u'/');
    QVERIFY(!executable.isEmpty());
    UpdateEnvironment env = environment();
    env.installRoot = m_scratch->path() + QStringLiteral("/elsewhere");
    QString error;
    // The check has to fail first. Between this and the last check only the executable is added
    // with its folder, so its presence alone makes the difference.
    QVERIFY(!UpdateManager(env, nullptr).checkInstallation(&error));
    QCOMPARE(error, QString("the installation was not found"));
    QVERIFY(QDir().mkpath(QFileInfo(env.installRoot + u'/' + executable).absolutePath()));
    // Creates an empty file, which the temporary object closes at once.
    QVERIFY(QFile(env.installRoot + u'/' + executable).open(QIODevice::WriteOnly));
    QVERIFY2(UpdateManager(env, nullptr).checkInstallation(&error), qPrintable(error));
}

// Provides a main() with a QCoreApplication, whose event loop the network code, the signals and
// the timed waits need, but without a GUI.
QTEST_GUILESS_MAIN(TestUpdateManager)
#include "tst_updatemanager.moc"
