/*
 * Runs version checks and installations through an UpdateController and looks at the boxes,
 * progress dialog, settings and files they leave. A check reads a version file from disk or from a
 * local HTTPS server, while an installation fetches a signed manifest and then the installer from
 * that server. init gives every case a new folder, server, host window and emptied settings, and
 * cleanup removes them again. A test first sets up version file, routes and preferences, then
 * makes the controller and starts it, and lets the event loop run until the result appears. The
 * address of the version file travels in an environment variable, which init unsets so that no
 * case inherits it.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindow/updatecontroller.h"
#include "presentation/presentation.h"
#include "settings/preferences.h"

#include "../update/httpsserver.h"
#include "../update/updatetesting.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace updatetesting;
using windowtesting::child;

namespace {

// Both paths lie under the /desktop base address from environment() and name version 1.2, so tests
// that download have to install exactly that version.
const QByteArray kInstallerPath = "/desktop/KorlamiPDFpresenter-1.2.exe";
const QByteArray kManifestPath = "/desktop/KorlamiPDFpresenter-1.2.exe.manifest.txt";

// A fixed pattern, so the manifest can describe it and a test can damage a known byte. The values
// run 0, 7, 14 up to 252 and then 6, because 37 * 7 = 259 and 259 % 253 = 6. The size of 200000
// bytes sets how long the trickled downloads last.
QByteArray installerBytes() {
    QByteArray bytes(200000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 253);
    return bytes;
}

// The message boxes the controller has open on window.
QList<QMessageBox *> openBoxes(QWidget *window) {
    QList<QMessageBox *> boxes;
    // A box closed with WA_DeleteOnClose stays a child until the event loop deletes it, so
    // visibility decides and not mere existence.
    for (QMessageBox *box : window->findChildren<QMessageBox *>())
        if (box->isVisible())
            boxes.append(box);
    return boxes;
}

QStringList buttonTexts(QMessageBox *box) {
    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts.append(button->text());
    // Sorted, so the order in which the box lists its buttons does not matter. Expected lists must
    // therefore be in alphabetical order.
    texts.sort();
    return texts;
}

// Whether box shows its texts as they are, never as rich text, and fits on the screen.
bool showsPlainText(QMessageBox *box) {
    // These are the object names Qt gives the two labels inside a QMessageBox. A box without an
    // informative text may lack the second label, so a missing label is passed over.
    for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        const QLabel *label = box->findChild<QLabel *>(QLatin1String(name));
        if (label && label->textFormat() != Qt::PlainText)
            return false;
    }
    // An image tag with a height of 6000, if rendered, or a text of unlimited length would push
    // the box past this height.
    return box->sizeHint().height() < 600;
}

// The version checks that are still waiting for their answer.
qsizetype runningChecks(QWidget *window) {
    // A running check is counted by its network access manager directly under the window. Managers
    // deeper in the object tree are left out, so a download does not count as a check.
    return window->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly).size();
}

} // namespace

// The update dialogs on a bare window host (and, for the menu and the show going on, on the real
// control window), against version files in a folder and a local HTTPS server for the download.
class TestUpdates final : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // Stands in for the web browser.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private Q_SLOTS:
    void initTestCase();
    // The handler refers to this object by pointer, so it is taken away before the object is gone.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    void init();
    void cleanup();
    void checksForANewVersion_data();
    void checksForANewVersion();
    void anEndlessVersionFileIsReadOnlyToItsStart();
    void aSilentServerIsNamedAsSuch();
    void offAddressStopsOnlyTheAutomaticCheck();
    void downloadButtonsOpenTheDownloadAddress();
    void cancelClosesTheProgressAndRemovesThePartialFile();
    void failureIsReportedWithTheReason();
    void aServersWordsAreShownAsTheyAre();
    void aVerifiedInstallerThatCannotBeHandedOverIsReported();
    void anOpenOutputAsksFirst_data();
    void anOpenOutputAsksFirst();
    void progressIsAPercentageOfTheSignedSize();
    void reportsThePreviousUpdate_data();
    void reportsThePreviousUpdate();
    void nothingUnaskedCoversALiveShow();
    void helpMenuChecksAndTheShowGoesOnDuringADownload();

private:
    // With installable false the controller is told that it cannot hand over to an installer, and
    // the offer then comes without its install button.
    UpdateEnvironment environment(bool installable = true) const;
    void publishVersionFile(const QByteArray &content);
    void serveUpdate(Response installer);
    UpdateController *makeController(bool installable = true);
    QMessageBox *waitForBox();
    QPushButton *offerButton(const char *name);

    // The secret half signs the manifest in serveUpdate and the public half goes into the
    // environment, so both must come from the same pair.
    KeyPair m_keys;
    Identity m_identity;
    // Made once for the whole run, as the server identity is created from it, whereas m_scratch is
    // new for each case.
    std::unique_ptr<QTemporaryDir> m_certificates;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<HttpsServer> m_server;
    std::unique_ptr<QMainWindow> m_host;
    // The toggle and the settings belong to m_host. Both pointers are stale once cleanup has
    // destroyed it and become valid again in the next init.
    QPushButton *m_outputToggle = nullptr;
    QSettings *m_settings = nullptr;
    // The content the manifest describes. Serving anything else under the installer's path leads
    // to a checksum mismatch.
    QByteArray m_installer;
    // The https addresses the tests caused to be opened, in order; init empties it.
    QList<QUrl> m_opened;
};

// Does the costly setup once: isolation first, so that no settings object is made before it, then
// the keys and the server's certificate.
void TestUpdates::initTestCase() {
    windowtesting::isolateAsTheProgram();
    // sodium_init gives 0 on success, 1 if it was already initialised and -1 on failure, hence the
    // comparison with 0. It must precede the creation of keys.
    QVERIFY(sodium_init() >= 0);
    m_keys = makeKeyPair();
    m_certificates = std::make_unique<QTemporaryDir>();
    m_identity = Identity::make(m_certificates->path(), QStringLiteral("trusted"));
    // A certificate that could not be made stops the whole run here, instead of surfacing later as
    // a puzzling network error.
    QVERIFY(!m_identity.isNull());
    trust(m_identity);
    m_installer = installerBytes();
    // The handler is called by its name, so openUrl must remain a slot. From here on, https
    // addresses end up in m_opened and no browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
}

void TestUpdates::init() {
    m_scratch = std::make_unique<QTemporaryDir>();
    // A minimal installation folder: opening the file for writing creates an empty executable in
    // bin, below the folder that environment() names as the install root.
    QVERIFY(QDir().mkpath(m_scratch->path() + QStringLiteral("/install/bin")));
    QFile executable(m_scratch->path() + QStringLiteral("/install/bin/KorlamiPDFpresenter.exe"));
    QVERIFY(executable.open(QIODevice::WriteOnly));
    // A new server has no routes, so a test must add whatever it expects to be fetched.
    m_server = std::make_unique<HttpsServer>(m_identity);
    m_host = std::make_unique<QMainWindow>();
    m_outputToggle = new QPushButton(m_host.get());
    m_outputToggle->setObjectName(QStringLiteral("outputHeaderButton"));
    m_outputToggle->setCheckable(true);
    m_settings = new QSettings(m_host.get());
    // Settings outlive the object that wrote them, so a failed version noted by an earlier case
    // would otherwise silence an automatic check here.
    m_settings->clear();
    m_host->show();
    m_opened.clear();
    qunsetenv("KORLAMI_VERSION_URL");
}

// The host goes first, with the boxes, checks and settings under it, while the server and the
// folder they work with still exist.
void TestUpdates::cleanup() {
    m_host.reset();
    m_server.reset();
    m_scratch.reset();
}

// Reads the address from the server and the paths from the scratch folder, so it can be called
// only between init and cleanup.
UpdateEnvironment TestUpdates::environment(bool installable) const {
    UpdateEnvironment environment;
    environment.baseAddress = m_server->address(QStringLiteral("/desktop"));
    environment.updatesDir = m_scratch->path() + QStringLiteral("/updates");
    environment.installRoot = m_scratch->path() + QStringLiteral("/install");
    environment.verificationKey = m_keys.publicKey;
    // The texts that say "you have v1.0" and the rows for the same or an older version rest on
    // this value.
    environment.currentVersion = QStringLiteral("1.0");
    // One fixed answer for every path, so the result does not depend on the disk of the machine
    // that runs the test.
    environment.bytesAvailable = [](const QString &) { return qint64(-1); };
    environment.handOffSupported = installable;
    return environment;
}

// Opening for writing empties the file, so a second call in the same test replaces the first
// version. The content is sure to be on disk once this returns and the QFile is closed, so start
// the check after it. A QVERIFY that fails here leaves this helper but not its caller.
void TestUpdates::publishVersionFile(const QByteArray &content) {
    const QString path = m_scratch->path() + QStringLiteral("/version.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    qputenv("KORLAMI_VERSION_URL", QUrl::fromLocalFile(path).toEncoded());
}

// The manifest always describes m_installer, whatever response is passed. That lets a test serve
// the right bytes slowly, or wrong bytes under a valid signature.
void TestUpdates::serveUpdate(Response installer) {
    m_server->routes.insert(
        kManifestPath,
        Response::ok(signedDocument(describedFields("1.2", "KorlamiPDFpresenter-1.2.exe", m_installer),
                                    m_keys.secretKey)));
    m_server->routes.insert(kInstallerPath, installer);
}

// A controller may be made before the version file is final: the file is read when a check runs,
// so one controller can be used for several publications in a row.
UpdateController *TestUpdates::makeController(bool installable) {
    return new UpdateController(m_host.get(), m_settings, m_outputToggle, environment(installable));
}

// Waits for exactly one visible box. With none, or with two at once, it gives null after 10
// seconds, so an earlier box must be closed before the next one is awaited.
QMessageBox *TestUpdates::waitForBox() {
    if (!QTest::qWaitFor([this] { return openBoxes(m_host.get()).size() == 1; }, 10000))
        return nullptr;
    return openBoxes(m_host.get()).first();
}

// Looks in the first open box and gives null if there is none, so callers wait for the box before
// they use the result.
QPushButton *TestUpdates::offerButton(const char *name) {
    const QList<QMessageBox *> boxes = openBoxes(m_host.get());
    return boxes.isEmpty() ? nullptr : child<QPushButton>(boxes.first(), name);
}

void TestUpdates::checksForANewVersion_data() {
    QTest::addColumn<QByteArray>("versionFile"); // "-": there is none
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("failedVersion");
    QTest::addColumn<bool>("installable");
    QTest::addColumn<QString>("text"); // empty: nothing is shown
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QStringList>("buttons");

    // The offer repeats the version as the file spells it, here with its v, whereas the installed
    // version comes from the environment and gets its v in the text.
    const QString offer = "A new version v1.3 is available (you have v1.0).";
    const QString automatically =
        "The update is downloaded, checked and installed automatically and the "
        "application restarts. If anything fails, your current version stays untouched.";
    const QStringList offerButtons{"Download v1.3", "Install and restart", "Later"};
    const QString unknown =
        "The latest version could not be determined. Check your internet connection and try again.";
    const QString latest = "You have the latest version (v1.0).";

    QTest::newRow("manual, newer") << QByteArray("v1.3\n") << false << "" << true << offer << automatically
                                   << offerButtons;
    QTest::newRow("automatic, newer")
        << QByteArray("v1.3\n") << true << "" << true << offer << automatically << offerButtons;
    QTest::newRow("not installable")
        << QByteArray("v1.3\n") << false << "" << false << offer
        << "Automatic installation is not possible: this installation is updated by the system's "
           "package manager."
        << QStringList{"Download v1.3", "Later"};
    // A version that failed before is not offered again unasked. The next row shows that the same
    // version is still offered when the user asks.
    QTest::newRow("automatic, failed before") << QByteArray("v1.3\n") << true << "1.3" << true << ""
                                              << "" << QStringList();
    QTest::newRow("manual, failed before")
        << QByteArray("v1.3\n") << false << "1.3" << true << offer << automatically << offerButtons;
    // The noted failure concerns 1.2, so it does not hold back 1.3. The file has neither a v nor a
    // line end here, and the offer reads "version 1.3" accordingly.
    QTest::newRow("automatic, another failed before")
        << QByteArray("1.3") << true << "1.2" << true << "A new version 1.3 is available (you have v1.0)."
        << automatically << offerButtons;
    QTest::newRow("manual, same version")
        << QByteArray("1.0\n") << false << "" << true << latest << "" << QStringList{"OK"};
    QTest::newRow("automatic, same version") << QByteArray("1.0\n") << true << "" << true << ""
                                             << "" << QStringList();
    // Zeros at the end do not make a version newer: 1.0.0 counts as 1.0.
    QTest::newRow("manual, same version with a zero more")
        << QByteArray("1.0.0\n") << false << "" << true << latest << "" << QStringList{"OK"};
    QTest::newRow("automatic, same version with a zero more")
        << QByteArray("v1.0.0\n") << true << "" << true << ""
        << "" << QStringList();
    // The noted failure is compared in the same way, so 1.3 also covers 1.3.0 and the check stays
    // silent.
    QTest::newRow("automatic, failed before with a zero less")
        << QByteArray("1.3.0\n") << true << "1.3" << true << ""
        << "" << QStringList();
    QTest::newRow("manual, older version")
        << QByteArray("0.9\n") << false << "" << true << latest << "" << QStringList{"OK"};
    QTest::newRow("manual, no version") << QByteArray("<html>\n") << false << "" << true << unknown
                                        << "unexpected content of the version file" << QStringList{"OK"};
    QTest::newRow("automatic, no version") << QByteArray("<html>\n") << true << "" << true << ""
                                           << "" << QStringList();
    // Shown in the offer, the line would put a link or a huge image in the box.
    QTest::newRow("manual, markup after the version")
        << QByteArray("1.2<a href=\"file:///etc/passwd\">release notes</a>\n") << false << "" << true
        << unknown << "unexpected content of the version file" << QStringList{"OK"};
    QTest::newRow("automatic, markup after the version")
        << QByteArray("1.3<img src=\"x\" width=\"50\" height=\"6000\">\n") << true << "" << true << ""
        << "" << QStringList();
    // The star stands for some reason that is not empty and not the one about unexpected content;
    // the exact words come from the network layer and are not fixed here.
    QTest::newRow("manual, unreachable")
        << QByteArray("-") << false << "" << true << unknown << "*" << QStringList{"OK"};
    QTest::newRow("automatic, unreachable") << QByteArray("-") << true << "" << true << ""
                                            << "" << QStringList();
}

void TestUpdates::checksForANewVersion() {
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, automatic);
    QFETCH(QString, failedVersion);
    QFETCH(bool, installable);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(QStringList, buttons);

    // A file address that leads nowhere makes the check fail without any network.
    if (versionFile == "-")
        qputenv("KORLAMI_VERSION_URL", QUrl::fromLocalFile(m_scratch->path() + "/missing.txt").toEncoded());
    else
        publishVersionFile(versionFile);
    // Written before the check starts, because an automatic check decides by it whether to offer
    // the version.
    if (!failedVersion.isEmpty())
        prefs::updateFailedVersion.write(*m_settings, failedVersion);

    UpdateController *controller = makeController(installable);
    controller->checkForUpdates(automatic);
    // Counted straight after the call, before the event loop runs. Without it, the rows that
    // expect silence would also pass if no check had started at all.
    QCOMPARE(runningChecks(m_host.get()), 1);
    QTRY_COMPARE_WITH_TIMEOUT(runningChecks(m_host.get()), 0, 10000);
    if (text.isEmpty()) {
        // A box might still be waiting in the event queue when the check ends, so the queue is
        // worked off before its absence is claimed.
        QCoreApplication::processEvents();
        QVERIFY(openBoxes(m_host.get()).isEmpty());
        return;
    }
    QMessageBox *box = waitForBox();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QString("Check for new version"));
    QCOMPARE(box->text(), text);
    QVERIFY(showsPlainText(box));
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    // Not knowing the latest version is a warning; an offer and being up to date are information.
    QCOMPARE(box->icon(),
             text == QLatin1String("The latest version could not be determined. Check your internet "
                                   "connection and try again.")
                 ? QMessageBox::Warning
                 : QMessageBox::Information);
    if (informative == QLatin1String("*"))
        QVERIFY(!box->informativeText().isEmpty() &&
                box->informativeText() != QLatin1String("unexpected content of the version file"));
    else
        QCOMPARE(box->informativeText(), informative);
    QCOMPARE(buttonTexts(box), buttons);
    // Enter starts the installation, since the install button is the default wherever it is
    // offered.
    if (buttons.contains("Install and restart")) {
        QCOMPARE(box->defaultButton(), child<QPushButton>(box, "installUpdate"));
        QCOMPARE(box->buttonRole(child<QPushButton>(box, "installUpdate")), QMessageBox::AcceptRole);
    }
    // "Later" appears in every offer, installable or not, so this also checks the download button
    // of offers that have no install button.
    if (buttons.contains("Later"))
        QCOMPARE(box->buttonRole(child<QPushButton>(box, "downloadUpdate")), QMessageBox::ActionRole);
}

// A server that never stops sending: the check reads the first bytes, ends the transfer and offers
// what they name, without holding more or waiting for an end that never comes.
void TestUpdates::anEndlessVersionFileIsReadOnlyToItsStart() {
    // A first line with the version, followed by 8 << 20 bytes, which is 8 MiB, without a line
    // end. No length is announced and the connection stays open, so the client cannot tell where
    // the content stops.
    Response endless = Response::ok("1.3\n" + QByteArray(8 << 20, 'x'));
    endless.announceLength = false;
    endless.stall = true;
    m_server->routes.insert("/version.txt", endless);
    qputenv("KORLAMI_VERSION_URL", m_server->address("/version.txt").toUtf8());
    UpdateController *controller = makeController();
    controller->checkForUpdates(false);
    QMessageBox *box = waitForBox();
    QVERIFY(box);
    QCOMPARE(box->text(), QString("A new version 1.3 is available (you have v1.0)."));
    // The server has not finished, so a count of 0 means that the check itself broke off the
    // transfer.
    QCOMPARE(runningChecks(m_host.get()), 0);
}

// Nobody cancelled: the version file's server went silent for the check's time-out.
void TestUpdates::aSilentServerIsNamedAsSuch() {
    Response silent = Response::ok("1.3\n");
    // No byte of the content is sent and the connection is held open, so nothing but the time-out
    // can end the check.
    silent.sendBytes = 0;
    silent.stall = true;
    m_server->routes.insert("/version.txt", silent);
    qputenv("KORLAMI_VERSION_URL", m_server->address("/version.txt").toUtf8());
    UpdateEnvironment env = environment();
    // 1000 ms keeps the test short and gives the "1 s" in the expected text. The controller is
    // made by hand because makeController takes no changed environment.
    env.versionFileTimeoutMs = 1000;
    auto *controller = new UpdateController(m_host.get(), m_settings, m_outputToggle, env);
    controller->checkForUpdates(false);
    QMessageBox *box = waitForBox();
    QVERIFY(box);
    QCOMPARE(box->informativeText(), QString("the server sent nothing for 1 s"));
}

void TestUpdates::offAddressStopsOnlyTheAutomaticCheck() {
    qputenv("KORLAMI_VERSION_URL", "off");
    UpdateController *controller = makeController();
    // The automatic check must not even start, which the count of 0 right after the call shows.
    // The manual one starts, and as "off" leads to no version file it ends in the usual warning.
    controller->checkForUpdates(true);
    QCOMPARE(runningChecks(m_host.get()), 0);
    controller->checkForUpdates(false);
    QCOMPARE(runningChecks(m_host.get()), 1);
    QMessageBox *box = waitForBox();
    QVERIFY(box);
    QCOMPARE(
        box->text(),
        QString("The latest version could not be determined. Check your internet connection and try again."));
}

void TestUpdates::downloadButtonsOpenTheDownloadAddress() {
    // The optional second line of the version file is the address that the download button opens.
    publishVersionFile("1.3\nhttps://example.org/get/setup.exe\n");
    UpdateController *controller = makeController();
    controller->checkForUpdates(false);
    QVERIFY(waitForBox());
    offerButton("downloadUpdate")->click();
    QCOMPARE(m_opened, QList<QUrl>{QUrl("https://example.org/get/setup.exe")});
    // The click also closes the offer. The wait matters because waitForBox accepts just one
    // visible box, and the next check opens another.
    QTRY_VERIFY(openBoxes(m_host.get()).isEmpty());

    // Without an address of its own the publisher's download page for the version is offered.
    publishVersionFile("1.3\n");
    controller->checkForUpdates(false);
    QVERIFY(waitForBox());
    offerButton("downloadUpdate")->click();
    QCOMPARE(m_opened.last(), builtInDownloadAddress("1.3"));

    // Where the package manager owns the installation, its users learn there how to update.
    publishVersionFile("1.3\nhttps://example.org/get/setup.exe\n");
    // The version file again names an address, but with installable false the button must open the
    // package address instead.
    makeController(false)->checkForUpdates(false);
    QVERIFY(waitForBox());
    offerButton("downloadUpdate")->click();
    QCOMPARE(m_opened.last(), builtInPackageAddress());
    QVERIFY(m_opened.last().isValid() && m_opened.last().scheme() == "https");
}

void TestUpdates::cancelClosesTheProgressAndRemovesThePartialFile() {
    // 2000 bytes every 20 ms spread the 200000 bytes over 100 steps, about 2 seconds, which leaves
    // time to cancel in the middle.
    Response slow = Response::ok(m_installer);
    slow.trickleBytes = 2000;
    slow.trickleMs = 20;
    serveUpdate(slow);
    publishVersionFile("1.2\n");
    UpdateController *controller = makeController();
    controller->checkForUpdates(false);
    QVERIFY(waitForBox());
    offerButton("installUpdate")->click();

    // A QPointer turns null when the dialog is deleted, which is how the test notices further down
    // that it is gone.
    QPointer<QProgressDialog> progress = child<QProgressDialog>(m_host.get(), "updateProgress");
    QVERIFY(progress);
    QCOMPARE(progress->windowTitle(), QString("Update"));
    QCOMPARE(progress->windowModality(), Qt::WindowModal);
    // This label appears once the manifest has been dealt with and the installer itself is on its
    // way.
    QTRY_COMPARE_WITH_TIMEOUT(progress->labelText(), QString("Downloading the update..."), 10000);
    const QString part = m_scratch->path() + "/updates/KorlamiPDFpresenter-1.2.exe.part";
    // The bar shows whole percent, so a value above 0 means that at least 2000 of the 200000 bytes
    // have arrived and the partial file must exist.
    QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 10000);
    QVERIFY(QFile::exists(part));

    QPushButton *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QString("Cancel"));
    cancel->click();
    // Cancelling has to leave three things behind: no dialog, an inactive manager and no partial
    // file.
    QTRY_VERIFY(!progress);
    QVERIFY(!controller->manager()->isActive());
    QVERIFY(!QFile::exists(part));
    // A cancel is no failure to report, not even when the cancelled transfer ends afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(controller->manager()->findChildren<QNetworkReply *>().isEmpty(), 10000);
    QVERIFY(openBoxes(m_host.get()).isEmpty());
}

void TestUpdates::failureIsReportedWithTheReason() {
    // Flips one bit of a copy: byte 10 is 70, or 0x46, and becomes 0x06. The length stays the
    // same, so the checksum is what reveals the damage.
    QByteArray damaged = m_installer;
    damaged[10] = char(damaged.at(10) ^ 0x40);
    serveUpdate(Response::ok(damaged));
    UpdateController *controller = makeController();
    QTest::ignoreMessage(QtWarningMsg,
                         "Update to 1.2 failed: the downloaded file is damaged (checksum mismatch)");
    // The installation is started directly, without a version check. The address given here is the
    // one that "Download manually" opens at the end.
    controller->installUpdate("1.2", QUrl("https://example.org/manual"));
    QPointer<QProgressDialog> progress = child<QProgressDialog>(m_host.get(), "updateProgress");
    QVERIFY(progress);

    QMessageBox *box = waitForBox();
    QVERIFY(box);
    QTRY_VERIFY(!progress);
    QCOMPARE(box->windowTitle(), QString("Update"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->text(), QString("The update could not be installed."));
    QCOMPARE(box->informativeText(),
             QString("Your current version v1.0 was not changed and keeps working.\n\n"
                     "Reason: the downloaded file is damaged (checksum mismatch)"));
    QVERIFY(box->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QVERIFY(showsPlainText(box));
    QCOMPARE(buttonTexts(box), QStringList({"Close", "Download manually"}));
    // The damaged download must not remain under the installer's final name.
    QVERIFY(!QFile::exists(m_scratch->path() + "/updates/KorlamiPDFpresenter-1.2.exe"));
    child<QPushButton>(box, "downloadUpdate")->click();
    QCOMPARE(m_opened, QList<QUrl>{QUrl("https://example.org/manual")});
}

// A server's own words reach the failure box through the network's error text, as they are and not
// at any length.
void TestUpdates::aServersWordsAreShownAsTheyAre() {
    const QByteArray words =
        "<a href=\"file:///etc/passwd\">notes</a><img src=\"x\" width=\"50\" height=\"6000\">";
    // The markup is followed by 4000 times " word", 20000 characters. The box must contain the
    // markup unchanged, yet stay below the height limit in showsPlainText, so the text has to be
    // cut somewhere after it.
    m_server->routes.insert(kManifestPath,
                            Response::failing("500 " + words + QByteArray(" word").repeated(4000)));
    UpdateController *controller = makeController();
    // A pattern for the beginning is enough, since the rest of the warning carries the server's
    // long text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Update to 1.2 failed: "));
    controller->installUpdate("1.2", QUrl("https://example.org/manual"));
    QMessageBox *box = waitForBox();
    QVERIFY(box);
    QVERIFY2(box->informativeText().contains(QString::fromLatin1(words)), qPrintable(box->informativeText()));
    QVERIFY(showsPlainText(box));
}

void TestUpdates::aVerifiedInstallerThatCannotBeHandedOverIsReported() {
    serveUpdate(Response::ok(m_installer));
    UpdateController *controller = makeController();
    // The report blocks in its own loop; answer it from a timer.
    QString title;
    QString text;
    bool plain = false;
    // Declared after the variables its handler writes to, so the timer is destroyed before them
    // and cannot fire into variables that are gone.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        for (QMessageBox *box : openBoxes(m_host.get())) {
            // Other boxes are left alone. Title, text and format are copied before the click,
            // because the click closes the box and ends the loop it blocks in.
            if (box->text().startsWith(QLatin1String("The update could not be started"))) {
                title = box->windowTitle();
                text = box->text();
                plain = showsPlainText(box);
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    answer.start(5);
    // This returns with the progress dialog open; download, verification and the attempted
    // hand-off happen while the waits below run the event loop.
    controller->installUpdate("1.2", QUrl("https://example.org/manual"));
    QPointer<QProgressDialog> progress = child<QProgressDialog>(m_host.get(), "updateProgress");
    QVERIFY(progress);
    // This test links no helper scripts, so the hand-off stops before anything is started.
    QTRY_COMPARE_WITH_TIMEOUT(text,
                              QString("The update could not be started: the update helper is missing\n\n"
                                      "Your current version was not changed."),
                              10000);
    QCOMPARE(title, QString("Update"));
    QVERIFY(plain);
    QTRY_VERIFY(!progress);
    // The verified installer stays in place, no helper script has been written, and the window is
    // still open, so the program was not shut down for an update that never began.
    QVERIFY(QFile::exists(m_scratch->path() + "/updates/KorlamiPDFpresenter-1.2.exe"));
    QVERIFY(!QFile::exists(m_scratch->path() + "/updates/update_windows.ps1"));
    QVERIFY(m_host->isVisible());
}

void TestUpdates::anOpenOutputAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestUpdates::anOpenOutputAsksFirst() {
    QFETCH(bool, yes);
    Response slow = Response::ok(m_installer);
    // 1000 bytes every 50 ms make 200 steps, about 10 seconds, so the first attempt is still
    // running when the second one is tried below.
    slow.trickleBytes = 1000;
    slow.trickleMs = 50;
    serveUpdate(slow);
    // The checked toggle is how the controller learns that the presentation output is open.
    m_outputToggle->setChecked(true);
    UpdateController *controller = makeController();
    // The answerer must exist before installUpdate is called, because the question blocks inside
    // that call.
    auto answers =
        std::make_unique<windowtesting::DialogAnswerer>(QList<windowtesting::DialogAnswerer::Answer>{
            windowtesting::press(yes ? QMessageBox::Yes : QMessageBox::No)});
    controller->installUpdate("1.2", QUrl("https://example.org/manual"));
    QCOMPARE(answers->titles, QStringList{"Install update"});
    QCOMPARE(
        answers->texts,
        QStringList{
            "The presentation output is open and will be closed by the restart. Install the update now?"});
    // The question has no explicit default button, so neither answer is preselected by the code.
    QCOMPARE(answers->defaultButtons, QList<QMessageBox::StandardButton>{QMessageBox::NoButton});
    // The progress dialog that follows is the test's to look at.
    answers.reset();
    // After a "no" there must be neither a manager nor a progress dialog: the question comes
    // before any work.
    QCOMPARE(controller->manager() != nullptr, yes);
    QCOMPARE(child<QProgressDialog>(m_host.get(), "updateProgress") != nullptr, yes);
    if (!yes)
        return;

    // A second "Install and restart" while the first attempt runs changes nothing.
    UpdateManager *running = controller->manager();
    controller->installUpdate("1.2", QUrl("https://example.org/manual"));
    // The same pointer and a single dialog show that the running attempt was neither replaced nor
    // doubled.
    QCOMPARE(controller->manager(), running);
    QCOMPARE(m_host->findChildren<QProgressDialog *>().size(), 1);
    running->cancel();
}

void TestUpdates::progressIsAPercentageOfTheSignedSize() {
    // The manifest request is never completed, so the manager sends no progress of its own and the
    // signals below are the only ones.
    Response stall = Response::ok({});
    stall.stall = true;
    m_server->routes.insert(kManifestPath, stall);
    UpdateController *controller = makeController();
    controller->installUpdate("1.2", QUrl("https://example.org/manual"));
    QProgressDialog *progress = child<QProgressDialog>(m_host.get(), "updateProgress");
    QVERIFY(progress);
    QCOMPARE(progress->labelText(), QString("Checking the update..."));
    QCOMPARE(progress->maximum(), 100);
    // The signal carries received and total bytes: 50 of 200 gives 25.
    Q_EMIT controller->manager()->progress(50, 200);
    QCOMPARE(progress->value(), 25);
    // One byte short of 2147483648 must give 99 and not be rounded up to 100. The total no longer
    // fits into a signed 32-bit number, so the calculation needs 64 bits.
    Q_EMIT controller->manager()->progress(2147483647, 2147483648);
    QCOMPARE(progress->value(), 99);
    // A total of 0 must give 0 and not lead to a division by zero.
    Q_EMIT controller->manager()->progress(5, 0);
    QCOMPARE(progress->value(), 0);
    controller->manager()->cancel();
}

// The result file holds one line: the outcome, the version and, after a failure, the reason. The
// rows pair it with the failed version noted before and the one that must be noted afterwards.
void TestUpdates::reportsThePreviousUpdate_data() {
    QTest::addColumn<QByteArray>("result"); // "-": no result file
    QTest::addColumn<QString>("failedBefore");
    QTest::addColumn<QString>("status"); // the status bar message
    QTest::addColumn<QString>("text");   // the warning box
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QString>("failedAfter");

    // Success removes the noted failure and is told in the status bar, without a box.
    QTest::newRow("updated") << QByteArray("ok 1.3\n") << "1.3"
                             << "KorlamiPDFpresenter was updated to v1.3."
                             << ""
                             << ""
                             << "";
    QTest::newRow("failed") << QByteArray("failed 1.3 the installer is missing\n") << ""
                            << ""
                            << "The update to v1.3 failed. You continue with the previous version v1.0."
                            << "Reason: the installer is missing"
                            << "1.3";
    // A rollback is reported like a failure, and its version 1.4 takes the place of the 1.3 noted
    // earlier.
    QTest::newRow("rolled back") << QByteArray("rolledback 1.4 the new version did not start correctly\n")
                                 << "1.3"
                                 << ""
                                 << "The update to v1.4 failed. You continue with the previous version v1.0."
                                 << "Reason: the new version did not start correctly"
                                 << "1.4";
    QTest::newRow("no result") << QByteArray("-") << "1.3"
                               << ""
                               << ""
                               << ""
                               << "1.3";
    QTest::newRow("markup in the reason")
        << QByteArray("failed 1.3 <a href=\"file:///etc/passwd\">x</a><img src=\"x\" height=\"6000\">\n")
        << ""
        << ""
        << "The update to v1.3 failed. You continue with the previous version v1.0."
        << "Reason: <a href=\"file:///etc/passwd\">x</a><img src=\"x\" height=\"6000\">"
        << "1.3";
    // An outcome without a version says nothing usable, so it is treated like a missing file: no
    // message, and the noted version stays.
    QTest::newRow("one word") << QByteArray("ok\n") << "1.3"
                              << ""
                              << ""
                              << ""
                              << "1.3";
}

void TestUpdates::reportsThePreviousUpdate() {
    QFETCH(QByteArray, result);
    QFETCH(QString, failedBefore);
    QFETCH(QString, status);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(QString, failedAfter);

    const QString updates = m_scratch->path() + QStringLiteral("/updates");
    QVERIFY(QDir().mkpath(updates));
    // The updates folder exists in either case; the "-" row differs merely by the missing file.
    if (result != "-") {
        QFile file(updates + QStringLiteral("/result.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(result);
    }
    prefs::updateFailedVersion.write(*m_settings, failedBefore);

    UpdateController *controller = makeController();
    controller->reportUpdateResult();
    // Read without waiting, so the message and the changed preference must be in place when
    // reportUpdateResult returns.
    QCOMPARE(m_host->statusBar()->currentMessage(), status);
    QCOMPARE(prefs::updateFailedVersion.read(*m_settings), failedAfter);
    // When no failure remains, the preference must be gone altogether and not be stored as an
    // empty text.
    QCOMPARE(prefs::updateFailedVersion.isSet(*m_settings), !failedAfter.isEmpty());
    if (text.isEmpty()) {
        QVERIFY(openBoxes(m_host.get()).isEmpty());
    } else {
        QMessageBox *box = waitForBox();
        QVERIFY(box);
        QCOMPARE(box->objectName(), QString("updateResult"));
        QCOMPARE(box->windowTitle(), QString("Update"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->informativeText(), informative);
        QVERIFY(showsPlainText(box));
        QCOMPARE(buttonTexts(box), QStringList{"OK"});
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        // The box is closed and waited for, so that the last check below would see a new box and
        // not this one.
        box->close();
        QTRY_VERIFY(openBoxes(m_host.get()).isEmpty());
    }
    // Reported once.
    m_host->statusBar()->clearMessage();
    // The message was cleared first, so an empty status bar and no box show that the second call
    // found nothing left to report.
    controller->reportUpdateResult();
    QVERIFY(m_host->statusBar()->currentMessage().isEmpty());
    QVERIFY(openBoxes(m_host.get()).isEmpty());
}

// With the audience's screen shown, the automatic offer and the report of a failed update wait in
// the status bar until it closes: a box would take the clicker's keys in the middle of a talk. A
// check the operator asked for answers at once.
void TestUpdates::nothingUnaskedCoversALiveShow() {
    // A plain window plays the audience's screen; the controller is told about it and goes by
    // whether it is visible.
    QWidget audience;
    audience.show();
    QVERIFY(QTest::qWaitForWindowExposed(&audience));
    const QString updates = m_scratch->path() + QStringLiteral("/updates");
    QVERIFY(QDir().mkpath(updates));
    QFile result(updates + QStringLiteral("/result.txt"));
    QVERIFY(result.open(QIODevice::WriteOnly));
    result.write("failed 1.3 the installer is missing\n");
    // Closed by hand because the object lives until the end of the test, while the controller has
    // to find the content on disk well before that.
    result.close();
    publishVersionFile("v1.4\n");

    UpdateController *controller = makeController();
    // Set before the report and the check, as both ask whether the screen is visible at the moment
    // they have something to say.
    controller->setAudienceScreen(&audience);
    controller->reportUpdateResult();
    QCOMPARE(m_host->statusBar()->currentMessage(),
             QStringLiteral("The update to v1.3 failed; the details follow when the output is closed."));
    controller->checkForUpdates(true);
    QTRY_COMPARE_WITH_TIMEOUT(runningChecks(m_host.get()), 0, 10000);
    // The second notice takes the place of the first in the status bar, but the failure report is
    // still pending, as the two boxes below show.
    QCOMPARE(m_host->statusBar()->currentMessage(),
             QStringLiteral("A new version v1.4 is available; it is offered when the output is closed."));
    QCoreApplication::processEvents();
    QVERIFY(openBoxes(m_host.get()).isEmpty());

    audience.hide();
    // Hiding the screen releases both pending boxes. waitForBox would not do here, because it
    // accepts no more than one.
    QTRY_COMPARE(openBoxes(m_host.get()).size(), 2);
    QStringList texts;
    // The list is a copy, so closing the boxes while going through it is no problem.
    for (QMessageBox *box : openBoxes(m_host.get())) {
        texts << box->text();
        box->close();
    }
    // Which box opens first is not fixed, so the texts are sorted before they are compared.
    texts.sort();
    QCOMPARE(texts, (QStringList{QStringLiteral("A new version v1.4 is available (you have v1.0)."),
                                 QStringLiteral("The update to v1.3 failed. You continue with the previous "
                                                "version v1.0.")}));

    audience.show();
    QVERIFY(QTest::qWaitForWindowExposed(&audience));
    // The screen is visible again, yet a check with automatic false opens its box without waiting
    // for it to close.
    controller->checkForUpdates(false);
    QVERIFY(waitForBox());
}

// The real control window: its Help menu runs the manual check, and while a slow server trickles an
// installer, page turns are still rendered and shown.
void TestUpdates::helpMenuChecksAndTheShowGoesOnDuringADownload() {
    const QString deck = m_scratch->path() + QStringLiteral("/deck.pdf");
    QVERIFY(testpdf::writePages(deck, 6, {800, 450}));
    MainWindow window;
    window.show();
    QSignalSpy ready(&window, &MainWindow::documentReady);
    window.openFile(deck);
    QVERIFY(ready.wait(10000));

    // With "off" the manual check ends in its warning without a network, which gives the menu
    // entry a box to be recognised by.
    qputenv("KORLAMI_VERSION_URL", "off");
    QAction *check = nullptr;
    // The entry is looked up by its visible texts, the ampersand of the menu title included, so
    // renaming either one makes the check below fail.
    for (QAction *menu : window.menuBar()->actions())
        if (menu->text() == QLatin1String("&Help"))
            for (QAction *item : menu->menu()->actions())
                if (item->text() == QLatin1String("Check for new version..."))
                    check = item;
    QVERIFY(check);
    check->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(openBoxes(&window).size(), 1, 10000);
    QCOMPARE(openBoxes(&window).first()->windowTitle(), QString("Check for new version"));
    openBoxes(&window).first()->close();

    Response slow = Response::ok(m_installer);
    // 1000 bytes every 40 ms make 200 steps, about 8 seconds. The four page turns have to be done
    // within that time.
    slow.trickleBytes = 1000;
    slow.trickleMs = 40;
    serveUpdate(slow);
    // A second controller on the real window, tied to the test server and without an output
    // toggle; the menu check above ran through the window's own.
    auto *controller = new UpdateController(&window, m_settings, nullptr, environment());
    controller->installUpdate("1.2", QUrl("https://example.org/manual"));
    // The spy can be attached only now, because the manager is created by installUpdate.
    QSignalSpy progress(controller->manager(), &UpdateManager::progress);
    // Two progress signals show that data is flowing before the first page is turned.
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 2, 10000);

    for (int page = 1; page <= 4; ++page) {
        // Posted through a timer, so the action runs inside the event loop next to the network
        // traffic, as a key press would. Pages count from 0, so the four turns end on page index 4
        // of the six-page deck.
        QTimer::singleShot(0, &window, [&window] { window.dispatchAction(Action::NextSlide); });
        QTRY_COMPARE_WITH_TIMEOUT(window.presentation()->shownPage(), page, 10000);
    }
    QVERIFY2(controller->manager()->isActive(), "the download ended before the page turns were done");
    // The first argument is the number of bytes received. It has to grow again after the page
    // turns, which shows that turning pages did not bring the download to a halt.
    const qint64 receivedBefore = progress.last().at(0).toLongLong();
    QTRY_VERIFY_WITH_TIMEOUT(progress.last().at(0).toLongLong() > receivedBefore, 10000);
    controller->manager()->cancel();
}

QTEST_MAIN(TestUpdates)
#include "tst_updates.moc"
