/*
 * Sends simulated key presses to a real main window holding a five-page deck and checks what they
 * change: the live page, the output picture, the blackout, the timer, the page overview and the
 * stored settings. Tests that need the deck start with openDeck(), which loads it and makes the
 * window active. They then press keys and wait in frameOfPage() until the new page has arrived,
 * because pages are rendered asynchronously. Settings are cleared before each test and the window
 * is destroyed after it, so no test depends on another. Page indexes are zero-based, from 0 to 4.
 */
#include "mainwindow/mainwindow.h"
#include "overview/overviewgrid.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "timer/countdown.h"

#include "testpdf.h"
#include "windowtesting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// Keys and clicker presses go through the application-wide router into the main window's dispatch,
// from the control window and from the full-screen output alike. Consecutive presses use different
// keys, which the router never debounces.
class TestKeyActions : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;
    std::unique_ptr<MainWindow> m_window;
    // Fake time in milliseconds for the countdown. It moves only when a test adds to it.
    qint64 m_now = 5000000;

    // Returns null when the deck is not ready within ten seconds, so callers check the pointer
    // before using it. The window stays owned by m_window.
    MainWindow *openDeck() {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(m_deck);
        if (!ready.wait(10000))
            return nullptr;
        QApplication::setActiveWindow(m_window.get());
        return m_window.get();
    }

    // Waits until the page is live and its frame is on the output window.
    static bool frameOfPage(MainWindow *window, int page) {
        QElapsedTimer timer;
        timer.start();
        // qWait() keeps the event loop running, without which no rendered page could arrive. On a
        // timeout the return line checks the page again and gives false.
        while (window->presentation()->shownPage() != page && timer.elapsed() < 10000)
            QTest::qWait(5);
        return window->presentation()->shownPage() == page && !window->outputWindow()->image().isNull();
    }

private Q_SLOTS:
    void initTestCase() {
        windowtesting::isolateAsTheProgram();
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 5, {800, 450}));
    }

    void init() { QSettings().clear(); }
    // The window goes before the next init(), so whatever it stores while closing down is cleared
    // as well.
    void cleanup() { m_window.reset(); }

    void slideKeysMoveTheLivePage() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(frameOfPage(window, 1));
        QTest::keyClick(window, Qt::Key_PageDown);
        QVERIFY(frameOfPage(window, 2));
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(frameOfPage(window, 1));
        QTest::keyClick(window, Qt::Key_End);
        QVERIFY(frameOfPage(window, 4));
        QTest::keyClick(window, Qt::Key_Home);
        QVERIFY(frameOfPage(window, 0));
    }

    // Space, B and Escape are sent to the output window itself, yet they change the state that
    // belongs to the main window.
    void keysOnTheOutputWindowDriveTheShow() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        window->startOutput(true);
        OutputWindow *output = window->outputWindow();
        QVERIFY(output->isVisible());
        QApplication::setActiveWindow(output);

        QTest::keyClick(output, Qt::Key_Space);
        QVERIFY(frameOfPage(window, 1));
        QCOMPARE(output->image(), window->findChild<PageCanvas *>(QStringLiteral("liveCanvas"))->image());

        QTest::keyClick(output, Qt::Key_B);
        QVERIFY(window->presentation()->blackout());
        QVERIFY(output->isBlackedOut());

        // Escape closes the output even while it is blacked out. The header button follows through
        // the event loop, hence the retrying check.
        QTest::keyClick(output, Qt::Key_Escape);
        QVERIFY(!output->isVisible());
        QTRY_VERIFY(!window->findChild<QPushButton *>(QStringLiteral("outputHeaderButton"))->isChecked());
    }

    // Every timer action reaches the countdown through the window's own router and dispatch.
    void timerKeys() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        auto *countdown = window->findChild<Countdown *>();
        QVERIFY(countdown);
        // The countdown now reads m_now. The lambda captures this, which is fine because cleanup()
        // destroys the window before the test object goes.
        countdown->setClock([this] { return m_now; });
        auto *clock = window->findChild<QLabel *>(QStringLiteral("timer"));
        QVERIFY(clock);
        QCOMPARE(clock->text(), QStringLiteral("10:00"));

        // The steps add up from the default 600 seconds: +60 gives 660, -10 gives 650, -60 gives
        // 590, +10 gives 600 and +60 gives 660 again.
        const struct {
            Qt::Key key;
            int seconds;
            const char *shown;
        } steps[] = {{Qt::Key_Up, 660, "11:00"},
                     {Qt::Key_Left, 650, "10:50"},
                     {Qt::Key_Down, 590, "09:50"},
                     {Qt::Key_Right, 600, "10:00"},
                     {Qt::Key_Up, 660, "11:00"}};
        for (const auto &step : steps) {
            // Shift separates the timer keys from the slide keys: a plain Right turns the page.
            QTest::keyClick(window, step.key, Qt::ShiftModifier);
            QCOMPARE(countdown->durationSeconds(), step.seconds);
            QCOMPARE(clock->text(), QLatin1String(step.shown));
        }
        QCOMPARE(QSettings().value(QStringLiteral("timer/seconds")).toInt(), 660);

        auto *start = window->findChild<QPushButton *>(QStringLiteral("timerStart"));
        QCOMPARE(start->text(), QStringLiteral("Start"));
        QTest::keyClick(window, Qt::Key_T);
        QVERIFY(countdown->running());
        QCOMPARE(start->text(), QStringLiteral("Pause"));
        // Five seconds of 11:00 have passed, so 660 - 5 = 655 seconds are left, shown as 10:55.
        // Resetting stops the run but keeps the adjusted length of 11:00.
        m_now += 5000;
        QTRY_COMPARE(clock->text(), QStringLiteral("10:55"));
        QTest::keyClick(window, Qt::Key_R);
        QVERIFY(!countdown->running());
        QCOMPARE(countdown->elapsedTotalMs(), 0);
        QCOMPARE(start->text(), QStringLiteral("Start"));
        QCOMPARE(clock->text(), QStringLiteral("11:00"));
    }

    // B and Space would otherwise black out the output and advance the slide. With the focus in a
    // text field they must end up as typed text only.
    void typingInATextFieldIsLeftAlone() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        auto *field = new QLineEdit(window);
        field->show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_B);
        QTest::keyClick(field, Qt::Key_Space);
        QCOMPARE(field->text(), QStringLiteral("b "));
        QVERIFY(!window->presentation()->blackout());
        QCOMPARE(window->presentation()->currentPage(), 0);
    }

    void collapsedStripStaysCollapsedAfterARestart() {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        m_window->findChild<QToolButton *>(QStringLiteral("pagesToggle"))->click();
        auto *toggle = m_window->findChild<QToolButton *>(QStringLiteral("pagesToggle"));
        QTRY_VERIFY(!m_window->findChild<QWidget *>(QStringLiteral("thumbnailStrip"))->isVisible());
        QCOMPARE(toggle->toolTip(), QStringLiteral("Show PAGES"));
        m_window->close();
        // A collapsed strip's split is never stored: the next expansion restores the earlier one.
        QVERIFY(!QSettings().contains(QStringLiteral("presenter/vsplit")));
        QVERIFY(QSettings().value(QStringLiteral("presenter/pagesCollapsed")).toBool());

        // The second window can know about the collapsed strip only from the settings. The closed
        // window is deleted after the new one has been built.
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        toggle = m_window->findChild<QToolButton *>(QStringLiteral("pagesToggle"));
        QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("thumbnailStrip"))->isVisible());
        QCOMPARE(toggle->arrowType(), Qt::UpArrow);
        toggle->click();
        QTRY_VERIFY(m_window->findChild<QWidget *>(QStringLiteral("thumbnailStrip"))->isVisible());
        QVERIFY(!QSettings().value(QStringLiteral("presenter/pagesCollapsed")).toBool());
    }
    // The overview opens on the control window only: the slide keys move its selection while the
    // audience keeps its slide, Enter takes the selected page live, Escape closes it and leaves the
    // output open. Going back and the two bookmarks take the show where it was.
    void overviewBackAndBookmarks() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        window->startOutput(true);
        OutputWindow *output = window->outputWindow();
        QVERIFY(output->isVisible());
        auto *grid = window->findChild<OverviewGrid *>(QStringLiteral("overviewGrid"));
        QVERIFY(grid);
        QVERIFY(!grid->isVisible());
        // The cache key changes with every new image, so an equal key later proves that the output
        // was given no other picture, not even one that looks the same.
        const qint64 frame = output->image().cacheKey();

        QTest::keyClick(window, Qt::Key_O);
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->selectedPage(), 0);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_PageDown);
        QCOMPARE(grid->selectedPage(), 2);
        QTest::keyClick(grid, Qt::Key_Down);
        // Down moves by one row and stops at the last page: with three columns 2 + 3 = 5 becomes
        // 4.
        QCOMPARE(grid->selectedPage(), std::min(2 + grid->columns(), 4));
        QTest::keyClick(grid, Qt::Key_End);
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->selectedPage(), 3);
        QCOMPARE(window->presentation()->currentPage(), 0);
        QCOMPARE(output->image().cacheKey(), frame);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!grid->isVisible());
        QVERIFY(frameOfPage(window, 3));

        QTest::keyClick(window, Qt::Key_O);
        QTest::keyClick(grid, Qt::Key_Home);
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!grid->isVisible());
        QVERIFY(output->isVisible());
        QCOMPARE(window->presentation()->currentPage(), 3);

        // Going back swaps places. The jump went from 0 to 3, so the first press returns to 0 and
        // remembers 3. The single step to page 1 is not remembered, so the second press leads to
        // 3.
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(frameOfPage(window, 0));
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(frameOfPage(window, 1));
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(frameOfPage(window, 3));

        // Ctrl+1 sets the bookmark on page 3 and Alt+1 returns to it from page 4. The unset
        // bookmark 2 moves nothing and leaves the way back to page 4 intact.
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_End);
        QVERIFY(frameOfPage(window, 4));
        QTest::keyClick(window, Qt::Key_1, Qt::AltModifier);
        QVERIFY(frameOfPage(window, 3));
        QTest::keyClick(window, Qt::Key_2, Qt::AltModifier);
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Bookmark 2 is not set."));
        QCOMPARE(window->presentation()->currentPage(), 3);
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(frameOfPage(window, 4));
    }
};

// The class is declared in a source file, so its generated moc code has to be included below.
QTEST_MAIN(TestKeyActions)
#include "tst_keyactions.moc"
