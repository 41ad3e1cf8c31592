/*
 * Drives a real control window on three simulated screens through its buttons, menu items and
 * keys, then checks on which screen each window shows and what it says. The deck is written once
 * and shared, while settings and screens are set afresh before each test and the window is
 * destroyed after it. Two tests start from windowWithDeck(); the playlist test opens its own file.
 * Results that may need the event loop are polled with the QTRY macros, and the plain checks
 * expect the effect at once.
 */
#include "mainwindow/mainwindow.h"
#include "playlist/playlistfile.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"

#include "screens.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace screens;
using namespace windowtesting;

namespace {

// A null, hidden or screenless window gives an empty string, so a polled comparison with a screen
// name keeps waiting until the window is really visible there.
QString shownOn(const QWidget *window) {
    return window && window->isVisible() && window->screen() ? window->screen()->name() : QString();
}

// The menu item of that text anywhere in the menu bar, its submenus included.
QAction *menuItem(QMainWindow *window, const QString &text) {
    // findChildren() searches recursively, which is how submenus are reached. The text must match
    // exactly and the first match wins.
    const QList<QMenu *> menus = window->menuBar()->findChildren<QMenu *>();
    for (QMenu *menu : menus)
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

} // namespace

// How the control window offers the stage display and the countdown on the output: the Setup
// dialog, the Presentation menu, and a key of the operator's choosing.
class StageControlsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Three pages, so page index 2 is the last slide.
    QString m_deck;
    std::unique_ptr<MainWindow> m_window;

    // The returned pointer is borrowed: m_window owns the window until cleanup(). Null means the
    // document was not ready within ten seconds.
    MainWindow *windowWithDeck() {
        m_window = std::make_unique<MainWindow>();
        placeOn(m_window.get(), QStringLiteral("A"), {40, 40, 1200, 720});
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(m_deck);
        // wait() counts only a signal that arrives while it runs, so this relies on documentReady
        // coming from the event loop and not from inside openFile().
        if (!ready.wait(10000))
            return nullptr;
        QApplication::setActiveWindow(m_window.get());
        return m_window.get();
    }

private Q_SLOTS:
    void initTestCase() {
        isolateAsTheProgram();
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 3, {800, 450}));
    }
    // Without the clearing, a key or countdown choice stored by one test would carry over into the
    // next.
    void init() {
        QSettings().clear();
        setScreensInOrder({laptop, monitor, projector});
    }
    void cleanup() { m_window.reset(); }

    void stageDisplayBesideTheOutput();
    void countdownOnTheOutputByMenuAndKey();
    void nextSaysTheNextFileOfThePlaylist();
};

void StageControlsTest::stageDisplayBesideTheOutput() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    auto *stageChoice = child<QComboBox>(window, "stageDisplayChoice");
    QVERIFY(stageChoice);
    QCOMPARE(stageChoice->count(), 3);
    // Indexes start at 0 and display numbers at 1: index 2 is the third display, C, where the
    // stage display opens below.
    QCOMPARE(stageChoice->currentIndex(), 2);

    child<QPushButton>(window, "outputHeaderButton")->click();
    QTRY_COMPARE(shownOn(window->outputWindow()), QStringLiteral("B"));
    auto *stageToggle = child<QPushButton>(window, "stageToggle");
    stageToggle->click();
    QTRY_COMPARE(shownOn(topLevel("stageWindow")), QStringLiteral("C"));
    // The operator keeps the keyboard.
    QCOMPARE(QApplication::activeWindow(), window);
    QCOMPARE(stageChoice->itemText(1), QStringLiteral("Display 2: B (1920 x 1080, 1x) - output"));

    // Choosing the stage's display for the output: the output goes there, the stage display makes
    // way to the display the output left.
    auto *outputChoice = child<QComboBox>(window, "displayChoice");
    outputChoice->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself.
    Q_EMIT outputChoice->activated(2);
    QTRY_COMPARE(shownOn(window->outputWindow()), QStringLiteral("C"));
    QTRY_COMPARE(shownOn(topLevel("stageWindow")), QStringLiteral("B"));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral(
                 "The output opened on the stage display's screen; the stage display moved to Display 2."));

    // The Presentation menu's item follows and runs the Setup button.
    QAction *item = menuItem(window, QStringLiteral("Stage display"));
    QVERIFY(item && item->isCheckable());
    item->trigger();
    QTRY_VERIFY(!topLevel("stageWindow")->isVisible());
    QVERIFY(!stageToggle->isChecked());
    item->trigger();
    // Back on B, not C: switching off and on keeps the display it had moved to.
    QTRY_COMPARE(shownOn(topLevel("stageWindow")), QStringLiteral("B"));

    // Closing the control window closes it with the output.
    window->close();
    QTRY_VERIFY(!topLevel("stageWindow")->isVisible());
}

void StageControlsTest::countdownOnTheOutputByMenuAndKey() {
    // The operator's own key for it, stored under the action's number.
    QSettings().setValue(QStringLiteral("input/keys/35"), QStringList{QStringLiteral("F8")});
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    auto *option = child<QCheckBox>(window, "outputCountdownOption");
    QVERIFY(option && !option->isChecked());
    child<QPushButton>(window, "outputHeaderButton")->click();
    QTRY_VERIFY(window->outputWindow()->isVisible());
    // The widget exists while hidden, and this one pointer serves the whole test as it is shown
    // and hidden.
    QWidget *corner = window->outputWindow()->findChild<QWidget *>(QStringLiteral("outputCountdown"));
    QVERIFY(corner && !corner->isVisible());

    QTest::keyClick(window, Qt::Key_F8);
    QTRY_VERIFY(corner->isVisible());
    QVERIFY(option->isChecked());
    QCOMPARE(QSettings().value(QStringLiteral("output/countdown")).toBool(), true);

    QAction *item = menuItem(window, QStringLiteral("Countdown on the output"));
    QVERIFY(item && item->isCheckable());
    item->trigger();
    QVERIFY(!corner->isVisible());
    QVERIFY(!option->isChecked());
    option->click();
    QVERIFY(corner->isVisible());
    // Blackout: nothing of it for the audience.
    window->dispatchAction(Action::ToggleBlackout);
    QTRY_VERIFY(!corner->isVisible());
    // Ending the blackout brings the countdown back without touching the option again.
    window->dispatchAction(Action::ToggleBlackout);
    QTRY_VERIFY(corner->isVisible());
}

void StageControlsTest::nextSaysTheNextFileOfThePlaylist() {
    const QString second = m_dir.filePath(QStringLiteral("second.pdf"));
    QVERIFY(testpdf::writePages(second, 2, {800, 450}));
    const QString playlist = m_dir.filePath(QStringLiteral("talks.kplaylist"));
    // An empty string returned here counts as success.
    QCOMPARE(writeToPlaylistFile(playlist, {{m_deck, 0, 0}, {second, 0, 0}}), QString());
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
    m_window->openFile(playlist);
    QVERIFY(ready.wait(10000));
    child<QPushButton>(m_window.get(), "stageToggle")->click();
    // The pointer is tested first because polling may begin before the stage window exists.
    QTRY_VERIFY(topLevel("stageWindow") && topLevel("stageWindow")->isVisible());
    auto *next = topLevel("stageWindow")->findChild<QLabel *>(QStringLiteral("stageNextCaption"));
    QTRY_COMPARE(next->text(), QStringLiteral("NEXT  2"));
    m_window->dispatchAction(Action::LastSlide);
    QTRY_COMPARE(m_window->presentation()->shownPage(), 2);
    // On the last of three pages there is no next slide, so the caption turns from a page number
    // to the playlist's second file.
    QTRY_COMPARE(next->text(), QStringLiteral("NEXT  FILE 2"));
}

QTEST_MAIN(StageControlsTest)
#include "tst_stagecontrols.moc"
