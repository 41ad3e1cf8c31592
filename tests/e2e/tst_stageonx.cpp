#include "mainwindow/mainwindow.h"
#include "mainwindow/stylesheet.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "timer/pace.h"
#include "widgets/theme.h"

#include "pixels.h"
#include "testpdf.h"
#include "windowtesting.h"
#include "xserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using windowtesting::child;
using xserver::xdotool;

namespace {

// The monitors, left to right: the control window's, the audience's and the speaker's.
const QRect controlMonitor(0, 0, 1280, 800);
const QRect outputMonitor(1280, 0, 1024, 768);
const QRect stageMonitor(2304, 0, 1024, 768);

// What the X server shows in area, read back from the server as a person would see it.
QImage onScreen(const QRect &area) {
    QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        return {};
    const QPoint at = area.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, at.x(), at.y(), area.width(), area.height()).toImage();
}

// For a person to look at: KORLAMI_E2E_SHOTS names a folder that keeps the test's captures.
void keep(const QImage &image, const QString &name) {
    const QString folder = QFile::decodeName(qgetenv("KORLAMI_E2E_SHOTS"));
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The rows that hold white in the top third of the stage: the clock's digits.
int clockDigitHeight(const QImage &stage) {
    return pixels::inkBox(stage.copy(0, 0, stage.width(), stage.height() / 3), Qt::white, 40).height();
}

// White page area on the left (the live slide) and on the right (the next) below the clock.
bool showsBothSlides(const QImage &stage) {
    const int top = stage.height() * 2 / 5;
    const QRect left(0, top, stage.width() * 3 / 5, stage.height() - top);
    const QRect right(stage.width() * 3 / 5, top, stage.width() * 2 / 5, stage.height() - top);
    return pixels::inkCount(stage, left, Qt::white, 30) > left.width() * left.height() / 4 &&
           pixels::inkCount(stage, right, Qt::white, 30) > right.width() * right.height() / 8;
}

} // namespace

// The stage display on a real X server with three monitors and no window manager: the control
// window on the first, the output on the second, the stage display on the third, placed, painted,
// unplugged and plugged in again as the server does it, and never in the way of the keyboard or the
// audience.
class TestStageOnX : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;

private Q_SLOTS:
    void initTestCase() {
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 4, {800, 450}));
        QSettings().clear();
    }

    void stageBesideTheOutput();
};

void TestStageOnX::stageBesideTheOutput() {
    QCOMPARE(QGuiApplication::screens().size(), 3);
    auto window = std::make_unique<MainWindow>();
    window->show();
    QSignalSpy ready(window.get(), &MainWindow::documentReady);
    window->openFile(m_deck);
    QVERIFY(ready.wait(20000));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get(), 10000));
    window->startOutput(false);
    OutputWindow *output = window->outputWindow();
    QVERIFY(QTest::qWaitForWindowExposed(output, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(output->geometry(), outputMonitor, 10000);

    child<QPushButton>(window.get(), "stageToggle")->click();
    QWidget *stage = windowtesting::topLevel("stageWindow");
    QVERIFY(stage);
    QVERIFY(QTest::qWaitForWindowExposed(stage, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(stage->geometry(), stageMonitor, 10000);
    QVERIFY(window->frameGeometry().intersects(controlMonitor));
    QVERIFY(!window->frameGeometry().intersects(stageMonitor));
    QCOMPARE(output->geometry(), outputMonitor);

    // The keyboard stays with the control window: the clicker's key moves the show.
    QCOMPARE(QApplication::activeWindow(), window.get());
    xdotool({QStringLiteral("key"), QStringLiteral("Right")});
    QTRY_COMPARE_WITH_TIMEOUT(window->presentation()->shownPage(), 1, 10000);
    QCOMPARE(QApplication::activeWindow(), window.get());

    // What each monitor shows: the slide on the audience's, the clock and both slides on the stage.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = onScreen(stageMonitor), clockDigitHeight(shot) >= 768 / 5 && showsBothSlides(shot)), 10000);
    keep(shot, QStringLiteral("stage"));

    // With budgets and the countdown running, the pace stands under the clock in the desk's colour
    // for it: ten minutes planned for the first slide, left after moments, is far ahead.
    TalkBudgets budgets;
    budgets.pages = {{0, 600}, {1, 60}};
    window->pace()->setBudgets(budgets);
    window->dispatchAction(Action::ToggleTimer);
    const QRect paceBand(0, 768 / 3, 1024, 768 / 8);
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = onScreen(stageMonitor), pixels::inkCount(shot, paceBand, QColor(theme::paceAhead), 30) > 200),
        10000);
    keep(shot, QStringLiteral("stage-pace"));
    window->dispatchAction(Action::PauseForQuestions);
    QTRY_VERIFY_WITH_TIMEOUT((shot = onScreen(stageMonitor),
                              pixels::inkCount(shot, paceBand, QColor(theme::pacePaused), 30) > 200),
                             10000);
    QCOMPARE(pixels::inkCount(shot, paceBand, QColor(theme::paceAhead), 30), 0);
    window->dispatchAction(Action::PauseForQuestions);
    window->dispatchAction(Action::ToggleTimer);

    const QImage audience = onScreen(outputMonitor);
    keep(audience, QStringLiteral("output"));
    // A 16:9 page on the 4:3 monitor: white between black bars (its text sits in the middle).
    QVERIFY(pixels::near(audience.pixelColor(800, 560), Qt::white, 20));
    QVERIFY(pixels::near(audience.pixelColor(800, 40), Qt::black, 20));

    // The stage's monitor goes: the stage display closes, the output stays where it is.
    xserver::unplug(2);
    QTRY_VERIFY_WITH_TIMEOUT(!stage->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 10000);
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Stage display disconnected. It reopens when its display returns."));
    QVERIFY(output->isVisible());
    QCOMPARE(output->geometry(), outputMonitor);
    QVERIFY(pixels::near(onScreen(outputMonitor).pixelColor(800, 560), Qt::white, 20));
    xdotool({QStringLiteral("key"), QStringLiteral("Right")});
    QTRY_COMPARE_WITH_TIMEOUT(window->presentation()->shownPage(), 2, 10000);

    // And comes back: so does the stage display, on it, with the slide the show has moved to.
    xserver::plug(2, QStringLiteral("1024x768"), stageMonitor.x());
    QTRY_VERIFY_WITH_TIMEOUT(stage->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(stage->geometry(), stageMonitor, 10000);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Stage display reconnected."));
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = onScreen(stageMonitor), clockDigitHeight(shot) >= 768 / 5 && showsBothSlides(shot)), 10000);
    keep(shot, QStringLiteral("stage-replugged"));
    QCOMPARE(output->geometry(), outputMonitor);
    QCOMPARE(QApplication::activeWindow(), window.get());

    // The countdown in the output's corner: white figures where the corner was black, and nothing
    // of it under blackout.
    const QRect corner(outputMonitor.right() - 200, outputMonitor.bottom() - 80, 200, 80);
    QCOMPARE(pixels::inkCount(onScreen(corner), QRect(0, 0, 200, 80), Qt::white, 40), 0);
    window->dispatchAction(Action::ToggleOutputCountdown);
    QTRY_VERIFY_WITH_TIMEOUT(pixels::inkCount(onScreen(corner), QRect(0, 0, 200, 80), Qt::white, 40) > 50,
                             10000);
    keep(onScreen(outputMonitor), QStringLiteral("output-countdown"));
    window->dispatchAction(Action::ToggleBlackout);
    QTRY_VERIFY_WITH_TIMEOUT(
        pixels::inkCount(onScreen(outputMonitor), QRect(0, 0, 1024, 768), Qt::black, 0) == 1024 * 768, 10000);
    keep(onScreen(stageMonitor), QStringLiteral("stage-blackout"));

    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!stage->isVisible() && !output->isVisible(), 10000);
}

// On an X server of its own with the three monitors, left to right.
int main(int argc, char **argv) {
    const auto runTests = [&] {
        windowtesting::isolateAsTheProgram();
        QApplication app(argc, argv);
        // Dressed as the program dresses itself, so the captures show what the speaker sees.
        QApplication::setStyle(QStringLiteral("Fusion"));
        app.setStyleSheet(applicationStyleSheet());
        TestStageOnX test;
        return QTest::qExec(&test, argc, argv);
    };
    return xserver::run({QStringLiteral("1280x800"), QStringLiteral("1024x768"), QStringLiteral("1024x768")},
                        {QStringLiteral("xdotool")}, runTests);
}

#include "tst_stageonx.moc"
