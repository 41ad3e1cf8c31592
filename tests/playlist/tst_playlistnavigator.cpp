/*
 * Drives a playlist navigator without a window, PDF engine or real time. A fake host holds the
 * page state and records each load asked for. A test answers a load by hand, as success or
 * failure, and then checks where the show stands. Steps go through the host, which moves within a
 * file and leaves the file's edges to the navigator. Both the navigator and the countdown read one
 * hand-moved clock, so three-second holds and running timers take no real waiting.
 */
#include "playlist/playlistdocument.h"
#include "playlist/playlistnavigator.h"
#include "settings/preferences.h"
#include "timer/countdown.h"

#include "testpdf.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Stands in for the window: a document of some pages whose loads the test answers by hand, and
// what the navigator tells it.
class FakeHost final : public PlaylistNavigator::Host {
public:
    int pageCount() const override { return pages; }
    int livePage() const override { return page; }
    void goToPage(int p) override { page = p; }
    bool presenterMode() const override { return presenter; }
    bool outputShown() const override { return output; }
    bool readerScrolling() const override { return scrolling; }
    // Only records the path. The switch stays pending until the test calls finishLoad() or
    // onDocumentFailed(), which lets a test look at the state in between.
    void loadForSwitch(const QString &path) override { loads.append(path); }
    bool panelShown() const override { return panel; }

    // The navigator is the context object of every connection, so they end with it. The lambdas
    // capture this host by address, so it must outlive the navigator's signals.
    void listenTo(PlaylistNavigator *navigator) {
        QObject::connect(navigator, &PlaylistNavigator::statusMessage, navigator,
                         [this](const QString &text) { statuses.append(text); });
        QObject::connect(navigator, &PlaylistNavigator::fileMissing, navigator,
                         [this](const QString &text) { warnings.append(text); });
        QObject::connect(navigator, &PlaylistNavigator::panelWanted, navigator, [this](bool shown) {
            panel = shown;
            ++panelChanges;
        });
        QObject::connect(navigator, &PlaylistNavigator::rowOffered, navigator,
                         [this](int row) { selectedRow = row; });
        // Runs refresh() directly on each change signal. Steps made by this host emit nothing, so
        // the tests call refresh() themselves after moving a page when they check what depends on
        // the slide.
        QObject::connect(navigator, &PlaylistNavigator::changed, navigator, &PlaylistNavigator::refresh);
        // The way back from the navigator to an ordinary step: a request for Next is handled like
        // a key press, including the rules at the last slide.
        QObject::connect(navigator, &PlaylistNavigator::nextRequested, navigator, [this] { next(); });
        m_edges = navigator;
    }

    // The window's steps: within the file the show steps, at its edges the navigator decides.
    void next() {
        // The page count is tested first, so a host with no document returns before it touches
        // m_edges, which is null until listenTo().
        if (pages <= 0 || m_edges->holdsSteps())
            return;
        // With 2 pages, page 0 moves to 1. On page 1 the page stays and the navigator decides
        // between a load, a message and nothing.
        if (page + 1 < pages)
            ++page;
        else
            m_edges->nextAtLastSlide();
    }
    void previous() {
        if (pages <= 0 || m_edges->holdsSteps())
            return;
        // The navigator is asked only on page 0. If it takes the step, the page is left alone
        // because a load is on its way; if it declines, max(-1, 0) keeps page 0.
        if (page > 0 || !m_edges->previousAtFirstSlide())
            page = std::max(page - 1, 0);
    }

    int pages = 0;
    int page = -1;
    bool presenter = true;
    bool output = false;
    bool scrolling = false;
    bool panel = false;
    int panelChanges = 0;
    // Stays -1 until the navigator offers a playlist row; rows count from 0.
    int selectedRow = -1;
    QStringList loads;
    QStringList statuses;
    QStringList warnings;

private:
    // Not owned. The steps see the navigator only through this narrower interface, and it is set
    // by listenTo() for each new navigator.
    SlideEdges *m_edges = nullptr;
};

} // namespace

class TestPlaylistNavigator final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void nextAndPreviousCrossFiles();
    void failedSwitchRollsBackOnce();
    void missingFileStaysOnTheCurrentOne();
    void endOfPresentationOnce();
    void manualAdvanceWaitsForNextFile();
    void openAtEndAndHideOnStart();
    void countdownStartsByMode_data();
    void countdownStartsByMode();
    void editedCountdownOfTheOpenFile();
    void holdSwitchesAfterThreeSeconds_data();
    void holdSwitchesAfterThreeSeconds();
    void holdOnTheNextButton();
    void holdEndsWithAnyLoad();
    void holdAvailability();
    void everythingWaitsWhileSwitching();

private:
    QString file(int i) const { return m_files.at(i); }
    // The window's answer to a load: the document is open at its first page.
    void finishLoad(int pages) {
        // The order matters: onDocumentLoaded() may move the page, to the last slide after a
        // Previous or to the old slide after a rollback. Setting page 0 afterwards would wipe that
        // out, and the playlist must already know which file is open.
        m_host.pages = pages;
        m_host.page = 0;
        m_document->setOpenDocument(m_host.loads.constLast());
        m_nav->onDocumentLoaded();
    }
    // Enters the path by hand because finishLoad() takes the last recorded load as the open file.
    // The load counts in the tests therefore start at 1, before any switch.
    void openFirst(int pages = 3) {
        m_host.loads.append(file(0));
        finishLoad(pages);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<PlaylistDocument> m_document;
    std::unique_ptr<Countdown> m_countdown;
    FakeHost m_host;
    std::unique_ptr<PlaylistNavigator> m_nav;
    QStringList m_files;
    // Milliseconds for both clocks. The value carries over from one test to the next, so checks
    // rely on time added since a start, not on the absolute value.
    qint64 m_now = 0;
};

void TestPlaylistNavigator::initTestCase() {
    testpdf::isolateUserFolders();
}

void TestPlaylistNavigator::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QSettings>(m_dir->filePath("prefs.ini"), QSettings::IniFormat);
    m_document = std::make_unique<PlaylistDocument>(m_settings.get());
    m_countdown = std::make_unique<Countdown>(m_settings.get());
    m_countdown->setClock([this] { return m_now; });
    // Assigning a fresh host clears the records of the previous test but keeps the address, which
    // the new navigator is given and the lambdas capture.
    m_host = FakeHost();
    m_nav =
        std::make_unique<PlaylistNavigator>(m_document.get(), m_countdown.get(), m_settings.get(), &m_host);
    m_nav->setClock([this] { return m_now; });
    m_host.listenTo(m_nav.get());
    m_files.clear();
    for (const char *name : {"one.pdf", "two.pdf", "three.pdf"}) {
        QFile out(m_dir->filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A bare header is enough, since no PDF engine reads these files here. They must exist on
        // disk, though, because the navigator refuses to switch to a missing file.
        out.write("%PDF-1.4\n");
        m_files.append(out.fileName());
    }
    m_document->addFiles(m_files);
}

void TestPlaylistNavigator::cleanup() {
    // Users go before what they point to: the navigator holds the countdown, the document and the
    // settings, and the latter two objects were themselves built on the settings.
    m_nav.reset();
    m_countdown.reset();
    m_document.reset();
    m_settings.reset();
}

void TestPlaylistNavigator::nextAndPreviousCrossFiles() {
    openFirst(2);
    m_host.next();
    QCOMPARE(m_host.page, 1);
    QVERIFY(m_host.loads.size() == 1);
    m_host.next();
    QCOMPARE(m_host.loads.constLast(), file(1));
    QVERIFY(m_nav->switching());
    QCOMPARE(m_nav->switchDirection(), 1);
    finishLoad(4);
    QVERIFY(!m_nav->switching());
    QCOMPARE(m_host.page, 0);
    QCOMPARE(m_document->currentIndex(), 1);
    // File numbers shown to people count from 1: the open file has index 1, so the next one has
    // index 2 and number 3.
    QCOMPARE(m_nav->nextFileNumber(), 3);
    m_nav->clearSwitchDirection();

    m_host.previous();
    QCOMPARE(m_host.loads.constLast(), file(0));
    QCOMPARE(m_nav->switchDirection(), -1);
    m_host.pages = 5;
    m_host.page = 0;
    m_document->setOpenDocument(file(0));
    m_nav->onDocumentLoaded();
    // Going back enters the earlier file at its end: 5 pages, so page 4, although the load itself
    // left the host on page 0.
    QCOMPARE(m_host.page, 4);

    // Previous on the first slide of the first file stays.
    m_host.page = 0;
    const qsizetype loads = m_host.loads.size();
    m_host.previous();
    QCOMPARE(m_host.loads.size(), loads);
    QCOMPARE(m_host.page, 0);

    m_host.page = 4;
    m_nav->nextFile();
    QCOMPARE(m_host.loads.constLast(), file(1));
}

void TestPlaylistNavigator::failedSwitchRollsBackOnce() {
    openFirst(3);
    m_host.page = 2;
    m_nav->nextFile();
    QCOMPARE(m_host.loads.constLast(), file(1));
    m_nav->onDocumentFailed();
    QVERIFY(m_nav->switching());
    QVERIFY(m_nav->rollingBack());
    // The way back counts as neither forward nor backward, so the direction drops from 1 to 0
    // while the switch is still pending.
    QCOMPARE(m_nav->switchDirection(), 0);
    QCOMPARE(m_host.loads.constLast(), file(0));
    finishLoad(3);
    // finishLoad() put the host on page 0; the navigator then returned it to page 2, where the
    // switch had begun.
    QCOMPARE(m_host.page, 2);
    QVERIFY(!m_nav->switching());

    m_nav->nextFile();
    m_nav->onDocumentFailed();
    // Five loads: the first file, a failed switch and its way back, then the same pair again.
    QCOMPARE(m_host.loads.size(), 5);
    // The way back fails as well: no further attempt.
    m_nav->onDocumentFailed();
    QCOMPARE(m_host.loads.size(), 5);
    QVERIFY(!m_nav->switching());
    QVERIFY(!m_nav->rollingBack());
}

void TestPlaylistNavigator::missingFileStaysOnTheCurrentOne() {
    openFirst(1);
    QVERIFY(QFile::remove(file(1)));
    m_host.next();
    // The file is checked before any load is asked for, so the current document is never given up
    // and no rollback is needed.
    QCOMPARE(m_host.loads.size(), 1);
    QVERIFY(!m_nav->switching());
    QCOMPARE(
        m_host.warnings,
        QStringList{QString("The playlist file is missing:\n%1\nThe presentation stays on the current file.")
                        .arg(file(1))});
}

void TestPlaylistNavigator::endOfPresentationOnce() {
    m_host.loads.append(file(2));
    finishLoad(2);
    m_countdown->start();
    m_host.page = 1;
    m_host.next();
    // A second Next at the end must not repeat the message. Both presses happen on page 1 of 2 in
    // the last file.
    m_host.next();
    QCOMPARE(m_host.statuses, QStringList{"End of presentation. Press Previous to go back."});
    QVERIFY(!m_countdown->running());
    m_host.previous();
    // Refreshing away from the last slide arms the message again. The next two steps go from page
    // 0 to 1 and then past the end, which gives the second message.
    m_nav->refresh();
    m_host.next();
    m_host.next();
    QCOMPARE(m_host.statuses.size(), 2);
}

void TestPlaylistNavigator::manualAdvanceWaitsForNextFile() {
    prefs::playlistManualAdvance.write(*m_settings, true);
    openFirst(2);
    QVERIFY(m_nav->nextFileVisible());
    QVERIFY(!m_nav->nextFileAttention());
    m_host.next();
    m_nav->refresh();
    QVERIFY(m_nav->nextFileAttention());
    m_host.next();
    QCOMPARE(m_host.loads.size(), 1);
    QCOMPARE(m_host.statuses, QStringList{"Last slide of the file. Use \"Next file\" to continue."});
    m_host.previous();
    m_nav->refresh();
    QVERIFY(!m_nav->nextFileAttention());
    // The explicit command works from any slide: the host is back on page 0 here, and the manual
    // setting holds back only the plain Next.
    m_nav->nextFile();
    QCOMPARE(m_host.loads.constLast(), file(1));

    m_host.loads.append(file(2));
    finishLoad(1);
    QVERIFY(!m_nav->nextFileVisible());
}

void TestPlaylistNavigator::openAtEndAndHideOnStart() {
    prefs::playlistOpenAtEnd.write(*m_settings, true);
    prefs::playlistHideOnStart.write(*m_settings, true);
    prefs::playlistManualAdvance.write(*m_settings, true);
    openFirst(2);
    m_host.next();
    m_nav->refresh();
    QVERIFY(m_host.panel);
    QCOMPARE(m_host.selectedRow, 1);
    // Stands for the operator closing the panel. A further refresh on the same last slide must not
    // force it open again.
    m_host.panel = false;
    m_nav->refresh();
    QVERIFY(!m_host.panel);
    m_nav->nextFile();
    // Opened again during the load, so that the close on arrival has something to do.
    m_host.panel = true;
    finishLoad(2);
    QVERIFY(!m_host.panel);

    // Neither presenting nor showing the output: the panel stays closed.
    m_host.presenter = false;
    m_host.page = 1;
    m_nav->refresh();
    QVERIFY(!m_host.panel);
}

void TestPlaylistNavigator::countdownStartsByMode_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("runningAtFirst");
    QTest::addColumn<bool>("runningAtSecond");
    QTest::addColumn<int>("seconds");
    // The last column is the expected duration: 5 minutes give 300 seconds, while 0 minutes leave
    // the 900 seconds set for the whole presentation.
    QTest::newRow("at once") << 5 << 0 << true << true << 300;
    QTest::newRow("manual") << 5 << 1 << false << false << 300;
    QTest::newRow("second slide") << 5 << 2 << false << true << 300;
    QTest::newRow("no countdown keeps the running one") << 0 << 0 << true << true << 900;
}

void TestPlaylistNavigator::countdownStartsByMode() {
    QFETCH(int, minutes);
    QFETCH(int, mode);
    QFETCH(bool, runningAtFirst);
    QFETCH(bool, runningAtSecond);
    QFETCH(int, seconds);
    m_countdown->setPresentationTime(900);
    m_document->setFileCountdown(file(1), minutes, mode);
    // With a single page the first slide is also the last, so one Next crosses into the file that
    // has the countdown.
    openFirst(1);
    m_countdown->start();
    m_now += 5000;
    m_host.next();
    finishLoad(3);
    QCOMPARE(m_countdown->durationSeconds(), seconds);
    QCOMPARE(m_countdown->running(), runningAtFirst);
    // Tells a fresh countdown from a kept one. The 5 seconds that passed before the switch may
    // show only in the row without a countdown of its own; the others must still have their full
    // 300 seconds.
    QCOMPARE(m_countdown->elapsedTotalMs() > 0 || m_countdown->remainingMs() < seconds * 1000, minutes == 0);
    m_host.next();
    m_nav->refresh();
    QCOMPARE(m_countdown->running(), runningAtSecond);
    // A file's own countdown is not a presentation time change: nothing to undo, nothing stored.
    QCOMPARE(prefs::timerSeconds.read(*m_settings), 900);
}

void TestPlaylistNavigator::editedCountdownOfTheOpenFile() {
    openFirst(3);
    m_countdown->start();
    m_now += 4000;
    m_document->setFileCountdown(file(0), 2, 2);
    // The clock is running, so the edit replaces it at once: 2 minutes give the full 120000 ms
    // despite the 4 seconds already used, and it runs on although mode 2 would otherwise wait for
    // the second slide.
    m_nav->onOpenFileCountdownChanged(true);
    QCOMPARE(m_countdown->durationSeconds(), 120);
    QVERIFY(m_countdown->running());
    QCOMPARE(m_countdown->remainingMs(), 120000);
    QVERIFY(!m_countdown->waitingForSecondSlide());
    m_countdown->pause();
    // Paused, the same settings take the other path and the countdown waits for the second slide.
    // Removing the file's countdown below must also end that waiting.
    m_nav->onOpenFileCountdownChanged(false);
    QVERIFY(m_countdown->waitingForSecondSlide());
    m_document->setFileCountdown(file(0), 0, 0);
    m_nav->onOpenFileCountdownChanged(true);
    QVERIFY(!m_countdown->waitingForSecondSlide());
}

void TestPlaylistNavigator::holdSwitchesAfterThreeSeconds_data() {
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<bool>("indicator");
    QTest::addColumn<bool>("switched");
    // A press too short to switch acts as one ordinary step, from page 0 to 1. After a switch the
    // release must do nothing, so the new file stays on page 0.
    QTest::addColumn<int>("pageAfterRelease");
    QTest::newRow("short press") << 200 << false << false << 1;
    QTest::newRow("2.9 s") << 2900 << true << false << 1;
    QTest::newRow("3 s") << 3000 << true << true << 0;
}

void TestPlaylistNavigator::holdSwitchesAfterThreeSeconds() {
    QFETCH(int, heldMs);
    QFETCH(bool, indicator);
    QFETCH(bool, switched);
    QFETCH(int, pageAfterRelease);
    prefs::playlistHoldNext.write(*m_settings, true);
    openFirst(3);
    QSignalSpy progress(m_nav.get(), &PlaylistNavigator::holdProgress);
    QVERIFY(m_nav->holdAvailable());
    m_nav->onHoldStarted();
    for (int t = 0; t < heldMs; t += PlaylistNavigator::holdTickMs) {
        m_now += PlaylistNavigator::holdTickMs;
        m_nav->tickHold();
    }
    m_now += heldMs % PlaylistNavigator::holdTickMs;
    m_nav->tickHold();
    QCOMPARE(!progress.isEmpty(), indicator);
    if (indicator) {
        // The first progress signal already reads 2.7 of 3 seconds, so the indicator holds off at
        // the start. That is why the 200 ms row expects none.
        QCOMPARE(progress.constFirst().value(1).toString(),
                 QString("Hold Next: switching to file 2 (2.7 s)"));
        QVERIFY(progress.constLast().value(0).toInt() <= 1000);
    }
    QCOMPARE(m_host.loads.size(), switched ? 2 : 1);
    if (switched) {
        QCOMPARE(m_host.statuses, QStringList{"Switched to the next file by holding Next."});
        finishLoad(3);
    }
    m_nav->onHoldReleased();
    QCOMPARE(m_host.page, pageAfterRelease);
    QCOMPARE(m_host.loads.size(), switched ? 2 : 1);
}

void TestPlaylistNavigator::holdOnTheNextButton() {
    prefs::playlistHoldNext.write(*m_settings, true);
    openFirst(3);
    QSignalSpy hidden(m_nav.get(), &PlaylistNavigator::holdHidden);
    m_nav->onNextButtonPressed();
    QVERIFY(m_nav->holdActive());
    m_now += 3000;
    m_nav->tickHold();
    QCOMPARE(m_host.loads.size(), 2);
    finishLoad(3);
    m_nav->onNextButtonReleased();
    // A button reports a click after its release. The hold has already switched files, so this
    // click must be swallowed or the new file would start on its second slide.
    m_nav->onNextButtonClicked();
    QCOMPARE(m_host.page, 0);
    QCOMPARE(hidden.size(), 1);

    m_nav->onNextButtonPressed();
    m_now += 500;
    m_nav->tickHold();
    m_nav->onNextButtonReleased();
    // After only 500 ms the same release and click make exactly one step, not one each.
    m_nav->onNextButtonClicked();
    QCOMPARE(m_host.page, 1);

    // Losing activation cancels a running hold: nothing switches.
    m_nav->onHoldStarted();
    m_nav->cancelHold();
    m_now += 5000;
    m_nav->tickHold();
    m_nav->onHoldReleased();
    QCOMPARE(m_host.loads.size(), 2);
    QCOMPARE(m_host.page, 1);

    prefs::playlistHoldNext.write(*m_settings, false);
    // The preference is read on each press, so turning it off takes effect on the existing
    // navigator: no hold begins and the click steps as usual.
    m_nav->onNextButtonPressed();
    QVERIFY(!m_nav->holdActive());
    m_nav->onNextButtonClicked();
    QCOMPARE(m_host.page, 2);
}

// A file opened by other means while Next is held (a drop, the recent menu) ends the hold: it must
// not switch away from the new file when its three seconds are up.
void TestPlaylistNavigator::holdEndsWithAnyLoad() {
    prefs::playlistHoldNext.write(*m_settings, true);
    openFirst(3);
    QSignalSpy hidden(m_nav.get(), &PlaylistNavigator::holdHidden);
    m_nav->onHoldStarted();
    m_now += 1000;
    m_nav->tickHold();

    m_nav->resetForLoad();
    QVERIFY(!m_nav->holdActive());
    QCOMPARE(hidden.size(), 1);
    m_now += PlaylistNavigator::holdDurationMs;
    m_nav->tickHold();
    QCOMPARE(m_host.loads, QStringList{file(0)});
    QVERIFY(m_host.statuses.isEmpty());
    // The release belongs to a hold that has already ended, so it must not step the newly opened
    // file either.
    m_nav->onHoldReleased();
    QCOMPARE(m_host.page, 0);
}

void TestPlaylistNavigator::holdAvailability() {
    openFirst(3);
    QVERIFY(!m_nav->holdAvailable());
    prefs::playlistHoldNext.write(*m_settings, true);
    QVERIFY(m_nav->holdAvailable());
    m_host.presenter = false;
    QVERIFY(!m_nav->holdAvailable());
    // Either the presenter view or a shown output is enough for holding; here the output alone
    // brings it back.
    m_host.output = true;
    QVERIFY(m_nav->holdAvailable());
    m_host.scrolling = true;
    QVERIFY(!m_nav->holdAvailable());
    m_host.presenter = true;
    m_document->setOpenDocument(file(2));
    QVERIFY(!m_nav->holdAvailable());
    m_document->setOpenDocument(m_dir->filePath("elsewhere.pdf"));
    QVERIFY(!m_nav->holdAvailable());
}

void TestPlaylistNavigator::everythingWaitsWhileSwitching() {
    prefs::playlistHoldNext.write(*m_settings, true);
    // With manual advance a Next on the last slide would at least say so.
    prefs::playlistManualAdvance.write(*m_settings, true);
    // On a single page both Next and Previous are at an edge, so each would reach the navigator if
    // the pending switch did not hold them. The load is left unanswered to keep it pending.
    openFirst(1);
    m_nav->nextFile();
    QVERIFY(m_nav->switching());
    QVERIFY(m_nav->holdsSteps());
    QVERIFY(!m_nav->holdAvailable());
    m_host.next();
    m_host.previous();
    m_nav->nextFile();
    m_nav->openPlaylistEntry(2, 0);
    QCOMPARE(m_host.loads.size(), 2);
    QVERIFY(m_host.statuses.isEmpty());
}

// Runs on a core application without a GUI, which is enough because the host is no widget.
QTEST_GUILESS_MAIN(TestPlaylistNavigator)
#include "tst_playlistnavigator.moc"
