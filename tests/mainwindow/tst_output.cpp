/*
 * Tests how the presentation output opens, moves, closes and comes back as displays change, using
 * simulated screens of Qt's offscreen platform instead of real monitors. main writes the first
 * screen list to a file and names it in the platform variable before the application object
 * exists; after that setScreens plugs, unplugs and alters screens while a test runs. Most tests
 * build a Rig, which joins a control window, an output window, a display manager and a settings
 * file to one controller, then act on buttons or screens and compare windows, texts and signals.
 * Screens and the settings file are shared by the whole process, so init resets the screens and
 * Rig empties the settings.
 */
#include "mainwindow/outputcontroller.h"
#include "presentation/displaymanager.h"
#include "presentation/outputwindow.h"

#include "screens.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <memory>

using namespace screens;
using windowtesting::DialogAnswerer;
using windowtesting::press;

namespace {

// Empty until main fills it in. Rig reads it while constructing its settings member, so no Rig may
// be created before main has assigned the path.
QString settingsPath;

// The arguments after the name are the left edge, width and height in logical units, then an
// optional pixel ratio. The screens stand side by side: B starts at 1280 where A ends, and C at
// 1280 + 1920 = 3200.
const QJsonObject screenA = screen(QStringLiteral("A"), 0, 1280, 800);
const QJsonObject screenB = screen(QStringLiteral("B"), 1280, 1920, 1080, 1.5);
const QJsonObject screenC = screen(QStringLiteral("C"), 3200, 1024, 768);

// The control window's share of the output: the objects the main window owns, wired to one
// controller.
struct Rig {
    Rig() {
        // Each Rig opens the same ini file, so a display preference stored by an earlier test
        // would otherwise steer this one. Tests that need a preference must therefore set it after
        // building the Rig.
        settings.clear();
        control.setWindowTitle(QStringLiteral("control"));
        // The rectangle lies wholly inside A, which makes A the control window's own display and
        // leaves the other screens as candidates for the output.
        placeOn(&control, QStringLiteral("A"), {100, 100, 600, 400});
        control.show();
        headerButton.setCheckable(true);
        setupButton.setCheckable(true);
        fullscreenButton.setCheckable(true);
        controller.setDisplayChoice(&choice);
        // As the reader's FULLSCREEN button is wired; the reader keeps its text.
        QObject::connect(&fullscreenButton, &QAbstractButton::clicked, &controller,
                         &OutputController::toggleFullscreen);
        controller.addOutputButton(&headerButton);
        controller.addOutputButton(&setupButton);
        controller.setDisplayInfoLabel(&info);
        controller.setScreenInfoLabel(&screenInfo);
    }

    // Only reports a loaded document, which the controller demands before it opens the output. The
    // output itself stays closed until a button, toggleOutput, toggleFullscreen or startOutput
    // asks for it.
    void start() { controller.setDocumentLoaded(true); }

    QWidget control;
    OutputWindow output;
    DisplayManager displays;
    // Stored preferences are read and written here under output/display, so tests can plant a
    // value or check what the controller saved.
    QSettings settings{settingsPath, QSettings::IniFormat};
    QComboBox choice;
    QPushButton headerButton;
    QPushButton setupButton;
    QPushButton fullscreenButton;
    QLabel info;
    QLabel screenInfo;
    // Declared last because it takes pointers to the members above: it is constructed after them
    // and destroyed before them. Moving it up would hand it objects that do not exist yet.
    OutputController controller{&output, &displays, &control, &settings};
};

// Returns the text of the newest message, the signal's first argument, or an empty string when
// nothing was emitted, so a comparison fails cleanly instead of reading an empty list.
QString lastStatus(const QSignalSpy &spy) {
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

// The expected texts are written out here rather than taken from the controller, so a change of
// wording there must be repeated here.
const QString disconnectedMessage =
    QStringLiteral("Output display disconnected. Output closed safely; select a display and reopen.");
const QString unavailableMessage =
    QStringLiteral("Preferred output display unavailable; choose a replacement before opening output.");
const QString coverWarning =
    QStringLiteral("The output is on the same display as this window and would cover it.");

} // namespace

// A macro rather than a function because a failing QCOMPARE returns from the function it stands
// in: this way the test itself stops and the report names the calling line. Both buttons must
// agree, whichever one was clicked.
#define COMPARE_BUTTONS(rig, checked, enabled, label)                                                        \
    do {                                                                                                     \
        for (QPushButton * b : {&(rig).headerButton, &(rig).setupButton}) {                                  \
            QCOMPARE(b->isChecked(), (checked));                                                             \
            QCOMPARE(b->isEnabled(), (enabled));                                                             \
            QCOMPARE(b->text(), QString(label));                                                             \
        }                                                                                                    \
    } while (false)

// Qt Test calls the private slots in the order they are declared, with init before each test
// function and before each row of a data-driven one. Names ending in _data supply the rows for the
// function of the same name.
class TestOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void outputWindow();
    void overlayCoversWindow();

    void screenTexts();
    void displayManagerTracksScreens();

    void twoScreensWithoutPreference();
    void startsOnSecondScreenAtDevicePixels();
    void startNeedsDocument();
    void stopAsksFirst();
    void preferredDisplayFoundAgainElsewhere();
    void missingPreferredDisplayFallsBack();
    void oneScreenOnly();
    void fullscreenOnOwnScreenWarns();
    void unplugWhilePresenting();
    void unplugWhileNotPresenting();
    void followsGeometryChange();
    void followsScalingChange();
    void choosingAnotherDisplayMovesOutput();
    void startWhileVisibleMoves();
    void twinScreensAreToldApart();
    void twinPluggedInLeavesTheOutputWhereItIs();
    void controlWindowScreenFollowsAReplug();
    void returningDisplayGetsTheOutputBack_data();
    void returningDisplayGetsTheOutputBack();
};

// Brings the screens back to A then B, whatever the previous test left.
// controlWindowScreenFollowsAReplug, for example, ends with the list as B, A; cutting it to A and
// adding B again restores the order on which the display numbers in the expected texts depend.
void TestOutput::init() {
    // A stays first and primary throughout: removing the others first puts B back behind it.
    setScreens({screenA});
    setScreens({screenA, screenB});
    // A failure here makes Qt Test skip the test function that would follow, so a wrong starting
    // order is not reported as a fault of that test.
    QCOMPARE(screenNames(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

void TestOutput::outputWindow() {
    OutputWindow output;
    QCOMPARE(output.windowTitle(), QStringLiteral("Korlami - Presentation Output"));
    QVERIFY(output.isWindow());
    QVERIFY(!output.parentWidget());
    QCOMPARE(output.cursor().shape(), Qt::BlankCursor);
    QCOMPARE(output.focusPolicy(), Qt::StrongFocus);
    QVERIFY(!output.isTopAligned());
    QVERIFY(!output.isVisible());

    // The spy is not cleared between the two closings, so the counts 1 and 2 show that each way of
    // closing reports exactly one dismissal.
    QSignalSpy dismissed(&output, &OutputWindow::dismissed);
    output.show();
    QVERIFY(QTest::qWaitForWindowExposed(&output));
    QVERIFY(output.close());
    QCOMPARE(dismissed.count(), 1);
    QVERIFY(!output.isVisible());

    // The window system's close command ends in the same place.
    output.show();
    // The window has to be on screen again before the second close, or there would be nothing to
    // dismiss.
    QVERIFY(QTest::qWaitForWindowExposed(&output));
    output.windowHandle()->close();
    QCOMPARE(dismissed.count(), 2);
}

void TestOutput::overlayCoversWindow() {
    OutputWindow output;
    output.resize(400, 300);
    auto *view = new QWidget;
    // The overlay takes the window as its parent and is stretched to its full area at once, before
    // the window has been shown.
    output.addOverlay(view, 0);
    QCOMPARE(view->parentWidget(), &output);
    QCOMPARE(output.overlays(), QList<QWidget *>{view});
    QCOMPARE(view->geometry(), QRect(0, 0, 400, 300));
    // Overlays stack by layer, whatever the order they come in.
    auto *top = new QWidget;
    auto *middle = new QWidget;
    // Layer 2 goes in before layer 1 on purpose: sorting by arrival would give view, top, middle.
    output.addOverlay(top, 2);
    output.addOverlay(middle, 1);
    QCOMPARE(output.overlays(), (QList<QWidget *>{view, middle, top}));
    // Qt paints sibling widgets in the order of the child list, later ones on top. Comparing
    // relative positions keeps the check independent of other children the window may hold.
    const QObjectList stacked = output.children();
    QVERIFY(stacked.indexOf(view) < stacked.indexOf(middle));
    QVERIFY(stacked.indexOf(middle) < stacked.indexOf(top));
    // Deleting an overlay directly is allowed; the window has to drop it from its list, as the
    // empty list after the last deletion confirms.
    delete top;
    delete middle;

    QRect seen;
    // The connection below outlives view, which is deleted before the last resize. Without the
    // guard the handler would then read a destroyed widget.
    const QPointer<QWidget> guard(view);
    // The geometry is read inside the handler, so the test passes only if the overlay already has
    // its new size when resized is emitted. Code that listens to the signal can rely on that.
    connect(&output, &PageCanvas::resized, this, [&] {
        if (guard)
            seen = guard->geometry();
    });
    output.show();
    QVERIFY(QTest::qWaitForWindowExposed(&output));
    output.resize(640, 480);
    QTRY_COMPARE(seen, QRect(0, 0, 640, 480));

    delete view;
    QVERIFY(output.overlays().isEmpty());
    // Resizes once more with no overlay left, to show that the window no longer reaches for the
    // deleted one.
    output.resize(320, 200);
    QTRY_COMPARE(output.size(), QSize(320, 200));
}

// Checks the static helpers of the display manager: identity, the various texts and the choice of
// an output screen. Null is a valid argument for the two display texts and reads as "none".
void TestOutput::screenTexts() {
    QScreen *a = screenNamed(QStringLiteral("A"));
    QScreen *b = screenNamed(QStringLiteral("B"));
    // The offscreen platform reports no manufacturer, model or serial number: the separators stay.
    QCOMPARE(DisplayManager::screenId(b), QStringLiteral("B|||"));
    // Display numbers count from 1 and follow the position in the screen list, so the same monitor
    // can change its number after a replug. The identity is what stays.
    QCOMPARE(DisplayManager::displayName(a), QStringLiteral("Display 1"));
    QCOMPARE(DisplayManager::displayName(b), QStringLiteral("Display 2"));
    QCOMPARE(DisplayManager::displayName(nullptr), QStringLiteral("none"));
    QCOMPARE(DisplayManager::displayDescription(b), QStringLiteral("Display 2: B (1920 x 1080)"));
    QCOMPARE(DisplayManager::displayDescription(nullptr), QStringLiteral("none"));
    // The size shown is the logical one, with the pixel ratio beside it: B reads 1920 x 1080 at
    // 1.5x, although it has 2880 x 1620 device pixels.
    QCOMPARE(DisplayManager::choiceText(a), QStringLiteral("A (1280 x 800, 1x)"));
    QCOMPARE(DisplayManager::choiceText(b), QStringLiteral("B (1920 x 1080, 1.5x)"));

    // The first argument is the wanted position, the second the control window's screen. Position
    // 1 is taken as asked; 0 is the control window's own screen, and -1 and 7 are out of range, so
    // these three fall back to the other screen.
    QCOMPARE(DisplayManager::chooseOutputScreen(1, a), b);
    QCOMPARE(DisplayManager::chooseOutputScreen(0, a), b);
    QCOMPARE(DisplayManager::chooseOutputScreen(-1, a), b);
    QCOMPARE(DisplayManager::chooseOutputScreen(7, a), b);
    QCOMPARE(DisplayManager::chooseOutputScreen(0, b), a);
    // With the control window's screen as the only one left there is no candidate, and the result
    // is null rather than that screen. The pointer b is dead from here on.
    setScreens({screenA});
    QCOMPARE(DisplayManager::chooseOutputScreen(0, a), nullptr);
}

void TestOutput::displayManagerTracksScreens() {
    DisplayManager displays;
    QCOMPARE(displays.knownScreens(), QStringList({QStringLiteral("A|||"), QStringLiteral("B|||")}));
    QCOMPARE(displays.targetId(), QString());

    // The three signals write to one list, so the test sees their order relative to each other and
    // not just how often each came.
    QStringList events;
    connect(&displays, &DisplayManager::changed, this, [&] { events << QStringLiteral("changed"); });
    connect(&displays, &DisplayManager::targetRemoved, this,
            [&] { events << QStringLiteral("targetRemoved"); });
    connect(&displays, &DisplayManager::geometryChanged, this,
            [&](QScreen *s) { events << QStringLiteral("geometry ") + s->name(); });

    setScreens({screenA, screenB, screenC});
    QCOMPARE(events, QStringList({QStringLiteral("changed")}));
    QCOMPARE(displays.knownScreens().last(), QStringLiteral("C|||"));

    // Losing a screen other than the output's is only a change.
    events.clear();
    // No target has been set yet, so the loss of B cannot count as the loss of the output's
    // screen.
    setScreens({screenA, screenC});
    QCOMPARE(events, QStringList({QStringLiteral("changed")}));
    QCOMPARE(displays.knownScreens(), QStringList({QStringLiteral("A|||"), QStringLiteral("C|||")}));

    displays.setTarget(screenNamed(QStringLiteral("C")));
    QCOMPARE(displays.targetId(), QStringLiteral("C|||"));

    events.clear();
    // A copy of C that is 1280 wide instead of 1024. The name stays the same, so this is a change
    // to an existing screen and not an unplug followed by a plug.
    QJsonObject wider = screenC;
    wider[QStringLiteral("width")] = 1280;
    setScreens({screenA, wider});
    QTRY_VERIFY(!events.isEmpty());
    // The geometry signal has to come before the general one. Only the first two entries are
    // compared, because one change of the screen may be reported more than once.
    QCOMPARE(events.mid(0, 2), QStringList({QStringLiteral("geometry C"), QStringLiteral("changed")}));

    events.clear();
    setScreens({screenA});
    // The loss of the target is announced before the general change, so a listener can close the
    // output before the display list is rebuilt.
    QCOMPARE(events, QStringList({QStringLiteral("targetRemoved"), QStringLiteral("changed")}));
    QCOMPARE(displays.knownScreens(), QStringList({QStringLiteral("A|||")}));
    // The identity outlives the screen, so its return and a second loss are recognised too.
    QCOMPARE(displays.targetId(), QStringLiteral("C|||"));

    events.clear();
    setScreens({screenA, screenC});
    // B is added in a second step so that it lands behind C, which gives the known list the order
    // A, C, B.
    setScreens({screenA, screenC, screenB});
    QCOMPARE(displays.knownScreens(),
             QStringList({QStringLiteral("A|||"), QStringLiteral("C|||"), QStringLiteral("B|||")}));
    setScreens({screenA, screenB});
    // The events were cleared before C returned, so this single entry is the second loss of C. It
    // is recognised although setTarget was not called again.
    QCOMPARE(events.count(QStringLiteral("targetRemoved")), 1);
}

void TestOutput::twoScreensWithoutPreference() {
    Rig rig;
    QSignalSpy status(&rig.controller, &OutputController::statusMessage);
    rig.controller.refreshDisplayChoice();

    // Without a stored preference the fallback to B is the normal case and produces no message,
    // unlike a stored display that is missing.
    QCOMPARE(status.count(), 0);
    QCOMPARE(rig.choice.count(), 2);
    QCOMPARE(rig.choice.currentIndex(), 1);
    // Each row carries the identity as its data, while the visible text holds a number and sizes
    // that may change.
    QCOMPARE(rig.choice.itemData(0).toString(), QStringLiteral("A|||"));
    QCOMPARE(rig.choice.itemData(1).toString(), QStringLiteral("B|||"));
    QCOMPARE(rig.choice.itemText(0), QStringLiteral("Display 1: A (1280 x 800, 1x) - this window"));
    QCOMPARE(rig.choice.itemText(1), QStringLiteral("Display 2: B (1920 x 1080, 1.5x)"));
    QCOMPARE(rig.controller.chooseOutputScreen(), screenNamed(QStringLiteral("B")));

    COMPARE_BUTTONS(rig, false, true, "External screen OFF");
    QCOMPARE(rig.headerButton.toolTip(),
             QStringLiteral("Start / stop the presentation on the external screen"));
    QCOMPARE(rig.info.text(), QStringLiteral("GUI: Display 1  |  Output: Display 2"));
    QCOMPARE(rig.info.toolTip(), QStringLiteral("GUI (control window): Display 1: A (1280 x 800)\n"
                                                "Fullscreen output opens on: Display 2: B (1920 x 1080)\n"
                                                "Change it in Setup > Display."));
    QCOMPARE(rig.screenInfo.text(), QStringLiteral("This window (control GUI) is on: <b>Display 1: A (1280 x "
                                                   "800)</b><br>Fullscreen output opens on: <b>Display 2: B "
                                                   "(1920 x 1080)</b>"));
    QCOMPARE(rig.screenInfo.textFormat(), Qt::RichText);
    // A display picked automatically must not be saved, or a default would turn into a preference
    // that nobody expressed.
    QVERIFY(rig.settings.value(QStringLiteral("output/display")).isNull());
}

void TestOutput::startsOnSecondScreenAtDevicePixels() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    // Both signals feed one list so that their order can be checked: the start is announced before
    // the first refresh.
    QStringList order;
    connect(&rig.controller, &OutputController::outputStarted, this,
            [&] { order << QStringLiteral("started"); });
    connect(&rig.controller, &OutputController::refreshRequested, this,
            [&] { order << QStringLiteral("refresh"); });
    QSignalSpy sizes(&rig.controller, &OutputController::outputSizeChanged);

    rig.headerButton.click();

    QScreen *b = screenNamed(QStringLiteral("B"));
    QVERIFY(rig.output.isVisible());
    QVERIFY(rig.output.isFullScreen());
    QCOMPARE(rig.output.screen(), b);
    QCOMPARE(rig.output.geometry(), b->geometry());
    QCOMPARE(rig.output.devicePixelRatio(), 1.5);
    QVERIFY(!sizes.isEmpty());
    // The size is reported in device pixels: 1920 x 1.5 = 2880 and 1080 x 1.5 = 1620. Using the
    // logical size here would render slides too small for the display.
    QCOMPARE(sizes.last().at(0).toSize(), QSize(2880, 1620));
    QCOMPARE(rig.controller.outputPixelSize(), QSize(2880, 1620));
    QCOMPARE(rig.displays.targetId(), QStringLiteral("B|||"));
    QCOMPARE(order.mid(0, 2), QStringList({QStringLiteral("started"), QStringLiteral("refresh")}));

    // The button shows the logical size, 1920 by 1080, and not the device pixels announced by
    // outputSizeChanged.
    COMPARE_BUTTONS(rig, true, true, QStringLiteral("External screen ON  1920\u00D71080"));
    QCOMPARE(rig.info.text(), QStringLiteral("GUI: Display 1  |  Output (live): Display 2"));
    QVERIFY(
        rig.info.toolTip().contains(QStringLiteral("Fullscreen output is on: Display 2: B (1920 x 1080)")));
    QVERIFY(rig.screenInfo.text().contains(QStringLiteral("Fullscreen output is on: <b>Display 2")));
    QVERIFY(!rig.screenInfo.text().contains(coverWarning));
}

// Rig::start is left out on purpose, so the controller has no document when the button is clicked.
void TestOutput::startNeedsDocument() {
    Rig rig;
    rig.controller.refreshDisplayChoice();
    QSignalSpy status(&rig.controller, &OutputController::statusMessage);
    // No dialog is expected. The answerer records titles, so an empty list later proves that the
    // refusal came as a status message alone.
    DialogAnswerer answer({press(QMessageBox::Ok)});

    rig.headerButton.click();
    // Lets queued work run before the checks, so that something opened with a delay would be
    // noticed as well.
    QCoreApplication::processEvents();

    QVERIFY(!rig.output.isVisible());
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(0).toString(), QStringLiteral("Open a PDF before starting output."));
    QCOMPARE(status.first().at(1).toInt(), 5000);
    QVERIFY(answer.titles.isEmpty());
    // Clicking a checkable button switches it on before the controller can refuse, so the
    // controller has to switch it off again.
    COMPARE_BUTTONS(rig, false, true, "External screen OFF");
}

void TestOutput::stopAsksFirst() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    // The argument tells where the output goes: false picks a display other than the control
    // window's, true picks the control window's own.
    rig.controller.startOutput(false);
    QVERIFY(rig.output.isVisible());
    QSignalSpy dismissed(&rig.output, &OutputWindow::dismissed);

    {
        // The block limits the life of this answerer, so the next one starts with empty lists and
        // its own answer.
        DialogAnswerer answer({press(QMessageBox::No)});
        rig.setupButton.click();
        QCOMPARE(answer.titles, QStringList{QStringLiteral("Stop presentation")});
        QCOMPARE(answer.texts.first(),
                 QStringLiteral("Do you really want to stop the presentation on the full-screen display?"));
        QCOMPARE(answer.defaultButtons.first(), QMessageBox::No);
    }
    QVERIFY(rig.output.isVisible());
    QCOMPARE(dismissed.count(), 0);
    // The click had already unchecked the Setup button. After the answer No both buttons must show
    // the output as live again.
    COMPARE_BUTTONS(rig, true, true, QStringLiteral("External screen ON  1920\u00D71080"));

    // Created after the refused attempt, so the count below covers the actual stop alone.
    QSignalSpy refresh(&rig.controller, &OutputController::refreshRequested);
    {
        DialogAnswerer answer({press(QMessageBox::Yes)});
        rig.headerButton.click();
        QCOMPARE(answer.titles.size(), 1);
    }
    QVERIFY(!rig.output.isVisible());
    QCOMPARE(dismissed.count(), 1);
    // One refresh from the toggle, one queued behind the close.
    QTRY_COMPARE(refresh.count(), 2);
    COMPARE_BUTTONS(rig, false, true, "External screen OFF");
    QCOMPARE(rig.info.text(), QStringLiteral("GUI: Display 1  |  Output: Display 2"));
}

void TestOutput::preferredDisplayFoundAgainElsewhere() {
    // C stands in second place here and returns in third place later, which tells a search by
    // identity from one by position.
    setScreens({screenA, screenC});
    Rig rig;
    // Has to follow the construction of the Rig, which clears the settings.
    rig.settings.setValue(QStringLiteral("output/display"), QStringLiteral("C|||"));
    rig.controller.refreshDisplayChoice();
    QCOMPARE(rig.choice.currentData().toString(), QStringLiteral("C|||"));

    QSignalSpy status(&rig.controller, &OutputController::statusMessage);
    setScreens({screenA});
    QCOMPARE(rig.choice.count(), 1);
    QCOMPARE(rig.choice.currentIndex(), 0);
    QCOMPARE(lastStatus(status), unavailableMessage);

    // B is plugged in before C so that C ends up behind it: its row moves from 1 to 2 and its name
    // from Display 2 to Display 3.
    setScreens({screenA, screenB});
    setScreens({screenA, screenB, screenC});
    QCOMPARE(screenNames(), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QCOMPARE(rig.choice.currentIndex(), 2);
    QCOMPARE(rig.choice.currentData().toString(), QStringLiteral("C|||"));
    QCOMPARE(rig.controller.chooseOutputScreen(), screenNamed(QStringLiteral("C")));
    QCOMPARE(rig.info.text(), QStringLiteral("GUI: Display 1  |  Output: Display 3"));
    // The fallback to A during the absence of C did not overwrite the preference; that is why C
    // could be selected again.
    QCOMPARE(rig.settings.value(QStringLiteral("output/display")).toString(), QStringLiteral("C|||"));
}

void TestOutput::missingPreferredDisplayFallsBack() {
    Rig rig;
    rig.settings.setValue(QStringLiteral("output/display"), QStringLiteral("Projector|Acme|P1|0042"));
    QSignalSpy status(&rig.controller, &OutputController::statusMessage);
    rig.controller.refreshDisplayChoice();

    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(0).toString(), unavailableMessage);
    QCOMPARE(status.first().at(1).toInt(), 15000);
    // A is the control window's display, so the fallback lands on row 1, which is B. The stored
    // identity stays as it was, ready for that display to appear.
    QCOMPARE(rig.choice.currentIndex(), 1);
    QCOMPARE(rig.settings.value(QStringLiteral("output/display")).toString(),
             QStringLiteral("Projector|Acme|P1|0042"));

    // The identity is matched exactly, case included.
    rig.settings.setValue(QStringLiteral("output/display"), QStringLiteral("a|||"));
    rig.controller.refreshDisplayChoice();
    // The lower-case spelling finds no match and causes a second warning. The count stays at 2 for
    // the correct spelling below, which is found without a message.
    QCOMPARE(status.count(), 2);
    QCOMPARE(rig.choice.currentIndex(), 1);
    rig.settings.setValue(QStringLiteral("output/display"), QStringLiteral("A|||"));
    rig.controller.refreshDisplayChoice();
    QCOMPARE(status.count(), 2);
    QCOMPARE(rig.choice.currentIndex(), 0);
    // Chosen but the control window's own display: the output still goes elsewhere.
    QCOMPARE(rig.controller.chooseOutputScreen(), screenNamed(QStringLiteral("B")));
}

void TestOutput::oneScreenOnly() {
    setScreens({screenA});
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();

    QCOMPARE(rig.choice.currentIndex(), 0);
    QCOMPARE(rig.controller.chooseOutputScreen(), nullptr);
    COMPARE_BUTTONS(rig, false, false, "External screen OFF");
    QCOMPARE(rig.headerButton.toolTip(), QStringLiteral("No external screen is connected"));
    QCOMPARE(rig.info.text(), QStringLiteral("GUI: Display 1  |  Output: none"));

    {
        DialogAnswerer answer({press(QMessageBox::Ok)});
        // Called directly because the buttons are disabled here, and clicking a disabled button
        // does nothing.
        rig.controller.toggleOutput(true);
        QCOMPARE(answer.titles, QStringList{QStringLiteral("Output display")});
        QCOMPARE(answer.texts.first(), QStringLiteral("No external screen is connected."));
        QCOMPARE(answer.icons.first(), QMessageBox::Warning);
    }
    QVERIFY(!rig.output.isVisible());
    COMPARE_BUTTONS(rig, false, false, "External screen OFF");

    // The full-screen control still opens the output on the only display.
    rig.controller.toggleFullscreen(true);
    QVERIFY(rig.output.isVisible());
    QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("A")));
    QCOMPARE(rig.output.geometry(), QRect(0, 0, 1280, 800));
    // The buttons become enabled while the output is live, although no external screen exists,
    // because a disabled button could not stop it.
    COMPARE_BUTTONS(rig, true, true, QStringLiteral("External screen ON  1280\u00D7800"));
    // The output does cover the control window here, but with a single display there is no other
    // to choose, so the warning is left out.
    QVERIFY(!rig.screenInfo.text().contains(coverWarning));
    // No answerer is active at this point: switching full screen off closes the output without the
    // question that the output buttons ask.
    rig.controller.toggleFullscreen(false);
    QVERIFY(!rig.output.isVisible());
}

void TestOutput::fullscreenOnOwnScreenWarns() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    QSignalSpy sizes(&rig.controller, &OutputController::outputSizeChanged);
    // Unlike the output buttons, this control uses the control window's own display even though B
    // is available.
    rig.fullscreenButton.click();

    QVERIFY(rig.output.isVisible());
    QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("A")));
    QCOMPARE(sizes.last().at(0).toSize(), QSize(1280, 800));
    QCOMPARE(rig.displays.targetId(), QStringLiteral("A|||"));
    QCOMPARE(rig.info.text(), QStringLiteral("GUI: Display 1  |  Output (live): Display 1"));
    // The warning is the last part of the label, on its own line and coloured, so the check is
    // made against the end of the text.
    QVERIFY(rig.screenInfo.text().endsWith(QStringLiteral("<br><span style=\"color:#FF9C45;\">") +
                                           coverWarning + QStringLiteral("</span>")));

    rig.fullscreenButton.click();
    QVERIFY(!rig.output.isVisible());
    QVERIFY(!rig.screenInfo.text().contains(coverWarning));
}

void TestOutput::unplugWhilePresenting() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    rig.controller.startOutput(false);
    QVERIFY(rig.output.isVisible());
    QSignalSpy status(&rig.controller, &OutputController::statusMessage);
    QSignalSpy dismissed(&rig.output, &OutputWindow::dismissed);

    setScreens({screenA});

    QVERIFY(!rig.output.isVisible());
    QCOMPARE(dismissed.count(), 1);
    QCOMPARE(lastStatus(status), disconnectedMessage);
    QCOMPARE(status.last().at(1).toInt(), 20000);
    // The button text is refreshed through the event loop after the close, so it is awaited first;
    // the comparisons after it do not wait.
    QTRY_COMPARE(rig.headerButton.text(), QStringLiteral("External screen OFF"));
    COMPARE_BUTTONS(rig, false, false, "External screen OFF");
    QCOMPARE(rig.choice.count(), 1);
}

void TestOutput::unplugWhileNotPresenting() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    rig.controller.startOutput(false);
    // Closing the window leaves the display manager's target on B, so unplugging B is still
    // reported as a lost target.
    rig.output.close();
    QVERIFY(!rig.output.isVisible());
    QSignalSpy status(&rig.controller, &OutputController::statusMessage);
    QSignalSpy lost(&rig.displays, &DisplayManager::targetRemoved);
    QSignalSpy dismissed(&rig.output, &OutputWindow::dismissed);

    setScreens({screenA});

    QCOMPARE(lost.count(), 1);
    // The manager announces the loss, but with the output already hidden the controller has
    // nothing to close and stays silent. The choice list and the buttons still have to adapt.
    QCOMPARE(status.count(), 0);
    QCOMPARE(dismissed.count(), 0);
    QVERIFY(!rig.output.isVisible());
    QCOMPARE(rig.choice.count(), 1);
    COMPARE_BUTTONS(rig, false, false, "External screen OFF");
}

void TestOutput::followsGeometryChange() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    rig.controller.startOutput(false);
    QSignalSpy sizes(&rig.controller, &OutputController::outputSizeChanged);

    // Same name with a new size, so the existing screen B changes in place. At ratio 1.5 the
    // output grows to 2560 x 1.5 = 3840 by 1440 x 1.5 = 2160 device pixels.
    QJsonObject larger = screenB;
    larger[QStringLiteral("width")] = 2560;
    larger[QStringLiteral("height")] = 1440;
    setScreens({screenA, larger});

    QScreen *b = screenNamed(QStringLiteral("B"));
    QTRY_COMPARE(b->geometry(), QRect(1280, 0, 2560, 1440));
    QTRY_COMPARE(rig.output.geometry(), b->geometry());
    QVERIFY(rig.output.isVisible());
    QVERIFY(!sizes.isEmpty());
    QCOMPARE(sizes.last().at(0).toSize(), QSize(3840, 2160));
    QCOMPARE(rig.headerButton.text(), QStringLiteral("External screen ON  2560\u00D71440"));

    // Another display changing leaves the output where it is.
    setScreens({screenA, larger, screenC});
    QList<QScreen *> changed;
    connect(&rig.displays, &DisplayManager::geometryChanged, this, [&](QScreen *s) { changed << s; });
    // Cleared after C was plugged in, so only the change in its height could add an entry.
    sizes.clear();
    QJsonObject taller = screenC;
    taller[QStringLiteral("height")] = 1024;
    setScreens({screenA, larger, taller});
    QTRY_VERIFY(!changed.isEmpty());
    // Each reported screen must be C. Together with the empty size list this shows that the
    // controller tells the output's screen from the others.
    QVERIFY(std::all_of(changed.cbegin(), changed.cend(),
                        [c = screenNamed(QStringLiteral("C"))](QScreen *s) { return s == c; }));
    QCOMPARE(rig.output.screen(), b);
    QCOMPARE(rig.output.geometry(), b->geometry());
    QCOMPARE(sizes.count(), 0);
}

void TestOutput::followsScalingChange() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    rig.controller.startOutput(false);
    QList<QScreen *> changed;
    connect(&rig.displays, &DisplayManager::geometryChanged, this, [&](QScreen *s) { changed << s; });

    // Scaling the display changes its logical size and its pixel ratio, not its pixels.
    QJsonObject scaled = screenB;
    // 144 against the usual 96 is a factor of 1.5, which multiplies the ratio to 1.5 x 1.5 = 2.25
    // and shrinks the logical size to 1920 / 1.5 = 1280 by 1080 / 1.5 = 720.
    scaled[QStringLiteral("logicalDpi")] = 144;
    setScreens({screenA, scaled});

    QScreen *b = screenNamed(QStringLiteral("B"));
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(changed.first(), b);
    QTRY_COMPARE(rig.choice.itemText(1), QStringLiteral("Display 2: B (1280 x 720, 2.25x)"));
    QTRY_COMPARE(rig.output.geometry(), b->geometry());
    const QSize pixels = rig.controller.outputPixelSize();
    // 1280 x 2.25 = 2880 and 720 x 2.25 = 1620, the same pixels as before. Two pixels of tolerance
    // absorb rounding between logical and device sizes.
    QVERIFY2(std::abs(pixels.width() - 2880) <= 2 && std::abs(pixels.height() - 1620) <= 2,
             qPrintable(QStringLiteral("%1 x %2").arg(pixels.width()).arg(pixels.height())));
}

void TestOutput::choosingAnotherDisplayMovesOutput() {
    setScreens({screenA, screenB, screenC});
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    rig.controller.startOutput(false);
    QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("B")));
    QSignalSpy sizes(&rig.controller, &OutputController::outputSizeChanged);

    rig.choice.setCurrentIndex(2);
    // A combo box emits activated only for a user's choice, not for setCurrentIndex, so the test
    // sends the signal itself. A selection changed by code is thus not taken for the operator's
    // wish.
    Q_EMIT rig.choice.activated(2);

    QCOMPARE(rig.settings.value(QStringLiteral("output/display")).toString(), QStringLiteral("C|||"));
    QVERIFY(rig.output.isVisible());
    QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("C")));
    QCOMPARE(rig.output.geometry(), QRect(3200, 0, 1024, 768));
    QCOMPARE(sizes.last().at(0).toSize(), QSize(1024, 768));
    QCOMPARE(rig.displays.targetId(), QStringLiteral("C|||"));
    QCOMPARE(rig.info.text(), QStringLiteral("GUI: Display 1  |  Output (live): Display 3"));

    // Hidden output: the choice is only stored.
    rig.output.close();
    rig.choice.setCurrentIndex(1);
    Q_EMIT rig.choice.activated(1);
    QCOMPARE(rig.settings.value(QStringLiteral("output/display")).toString(), QStringLiteral("B|||"));
    QVERIFY(!rig.output.isVisible());
}

// A second start while the output is visible takes it from A to B. The pixel size follows from
// 1280 by 800 to 2880 by 1620.
void TestOutput::startWhileVisibleMoves() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    rig.controller.startOutput(true);
    QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("A")));
    QSignalSpy dismissed(&rig.output, &OutputWindow::dismissed);

    rig.controller.startOutput(false);
    QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("B")));
    QCOMPARE(rig.output.geometry(), screenNamed(QStringLiteral("B"))->geometry());
    QCOMPARE(rig.controller.outputPixelSize(), QSize(2880, 1620));
    // Moving is not closing.
    QCOMPARE(dismissed.count(), 0);
}

// Two monitors of the same model report the same identity. Losing the one without the output is
// only a change, and the identity stays known while its twin is connected.
void TestOutput::twinScreensAreToldApart() {
    const QJsonObject twin = screen(QStringLiteral("B"), 3200, 1920, 1080, 1.5);
    setScreens({screenA, screenB, twin});
    QCOMPARE(QGuiApplication::screens().size(), 3);
    // The pointers are taken by position, because a search by name cannot tell the two screens
    // called B apart.
    QScreen *first = QGuiApplication::screens().at(1);
    // The platform keeps the screen made last when one of two equal names goes.
    QScreen *second = QGuiApplication::screens().at(2);
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    // Both twins have the identity B|||, so the selected row decides which of them the output
    // opens on.
    rig.choice.setCurrentIndex(2);
    rig.controller.startOutput(false);
    QCOMPARE(rig.output.screen(), second);
    QSignalSpy lost(&rig.displays, &DisplayManager::targetRemoved);
    QSignalSpy removed(qApp, &QGuiApplication::screenRemoved);

    setScreens({screenA, twin});
    QCOMPARE(removed.count(), 1);
    // The removed screen may be gone by now, so the pointer is compared as an address and not
    // followed. The check confirms that the platform dropped the twin without the output.
    QCOMPARE(removed.first().first().value<QScreen *>(), first);
    QCOMPARE(lost.count(), 0);
    QVERIFY(rig.output.isVisible());
    // The remaining twin keeps the identity B||| in the list, which holds it once.
    QCOMPARE(rig.displays.knownScreens(), QStringList({QStringLiteral("A|||"), QStringLiteral("B|||")}));

    setScreens({screenA});
    QCOMPARE(lost.count(), 1);
    QVERIFY(!rig.output.isVisible());
    QCOMPARE(rig.displays.knownScreens(), QStringList{QStringLiteral("A|||")});
    setScreens({screenA, screenB});
}

// A second monitor of the output's model plugged in while the output shows is no return of a lost
// display: the output stays on its own screen, and unplugging that screen still closes it.
void TestOutput::twinPluggedInLeavesTheOutputWhereItIs() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    rig.controller.startOutput(false);
    QScreen *own = screenNamed(QStringLiteral("B"));
    QCOMPARE(rig.output.screen(), own);
    QSignalSpy lost(&rig.displays, &DisplayManager::targetRemoved);
    int returned = 0;
    // The signal is counted from before the twin appears. Its identity equals the target's, so a
    // comparison of identities alone would take it for a return.
    connect(&rig.displays, &DisplayManager::targetReturned, this, [&returned] { ++returned; });
    QSignalSpy status(&rig.controller, &OutputController::statusMessage);

    const QJsonObject twin = screen(QStringLiteral("B"), 3200, 1920, 1080, 1.5);
    setScreens({screenA, screenB, twin});
    QCOMPARE(QGuiApplication::screens().size(), 3);
    QCOMPARE(returned, 0);
    QCOMPARE(rig.output.screen(), own);

    // The platform keeps the screen made last when one of two equal names goes: the output's own.
    setScreens({screenA, twin});
    // The loss is reported although a screen with the identity B||| is still connected, so the
    // target is followed as one particular screen. The output closes and does not jump to the
    // twin.
    QCOMPARE(lost.count(), 1);
    QVERIFY(!rig.output.isVisible());
    QCOMPARE(lastStatus(status), disconnectedMessage);
    setScreens({screenA});
    setScreens({screenA, screenB});
}

// The control window's screen is unplugged and comes back under the window, which never moved.
void TestOutput::controlWindowScreenFollowsAReplug() {
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    QCOMPARE(rig.control.screen(), screenNamed(QStringLiteral("A")));
    // Remembered before the unplug, to prove afterwards that the window stayed put and that the
    // change lies in the screen it is assigned to.
    const QRect placed = rig.control.geometry();

    // A comes back behind B in the screen list.
    setScreens({screenB});
    QCOMPARE(rig.control.screen(), screenNamed(QStringLiteral("B")));
    setScreens({screenA, screenB});
    QCOMPARE(rig.control.geometry(), placed);
    QCOMPARE(rig.control.screen(), screenNamed(QStringLiteral("A")));
    // A is now second in the list and therefore Display 2, while B has become Display 1. The label
    // has to follow both the new numbers and the control window's return to A.
    QCOMPARE(rig.info.text(), QStringLiteral("GUI: Display 2  |  Output: Display 1"));
    // Both directions are tried, since each depends on the controller knowing the control window's
    // present screen: true must go to A, false must avoid it.
    rig.controller.startOutput(true);
    QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("A")));
    rig.controller.startOutput(false);
    QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("B")));
}

// Each row names what happens between the loss of the output's display and its return, and whether
// the output may then reopen by itself. Only the undisturbed case may.
void TestOutput::returningDisplayGetsTheOutputBack_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("reopened");
    // The empty text matches none of the branches in the test, so nothing happens in between.
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("another display chosen") << QStringLiteral("choose") << false;
    QTest::newRow("opened elsewhere and closed") << QStringLiteral("reopen") << false;
    QTest::newRow("document closed") << QStringLiteral("unload") << false;
    // The operator asked for the output meanwhile and was told why it could not open: the
    // display's return does not answer that request behind the operator's back.
    QTest::newRow("a start that failed") << QStringLiteral("failed start") << false;
}

void TestOutput::returningDisplayGetsTheOutputBack() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, reopened);
    setScreens({screenA, screenB, screenC});
    Rig rig;
    rig.start();
    rig.controller.refreshDisplayChoice();
    rig.controller.startOutput(false);
    QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("B")));
    QSignalSpy started(&rig.controller, &OutputController::outputStarted);
    QSignalSpy status(&rig.controller, &OutputController::statusMessage);

    // C stays connected so that another display is available in the meantime; the output must
    // close all the same instead of moving there.
    setScreens({screenA, screenC});
    QVERIFY(!rig.output.isVisible());
    if (meanwhile == QLatin1String("choose")) {
        // With B gone the rows are A and C, so row 1 is C.
        rig.choice.setCurrentIndex(1);
        Q_EMIT rig.choice.activated(1);
    } else if (meanwhile == QLatin1String("reopen")) {
        rig.controller.startOutput(false);
        QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("C")));
        rig.output.close();
    } else if (meanwhile == QLatin1String("unload")) {
        rig.controller.setDocumentLoaded(false);
    } else if (meanwhile == QLatin1String("failed start")) {
        rig.controller.setDocumentLoaded(false);
        rig.controller.startOutput(false);
        QCOMPARE(lastStatus(status), QStringLiteral("Open a PDF before starting output."));
        // The document is loaded again before B returns, so a missing document at that moment is
        // not what keeps the output closed.
        rig.controller.setDocumentLoaded(true);
    }
    // The reopen case has already emitted outputStarted. Clearing limits the later count to what
    // the return of B causes.
    started.clear();

    setScreens({screenA, screenB, screenC});
    // Compared without waiting, so the reopening has to be finished by the time setScreens
    // returns.
    QCOMPARE(rig.output.isVisible(), reopened);
    if (reopened) {
        QCOMPARE(rig.output.screen(), screenNamed(QStringLiteral("B")));
        QCOMPARE(rig.output.geometry(), screenNamed(QStringLiteral("B"))->geometry());
        QCOMPARE(lastStatus(status),
                 QStringLiteral("Output display reconnected. Output reopened on the live slide."));
        // A resumed output keeps the live page and the countdown as they are.
        QCOMPARE(started.count(), 0);
        COMPARE_BUTTONS(rig, true, true, QStringLiteral("External screen ON  1920\u00D71080"));
    }
}

// The order of the steps matters: the folders are isolated first, then the screen file is written,
// then the platform variable is set, and only then is the application created, since it loads the
// platform when constructed.
int main(int argc, char **argv) {
    const QString root = testpdf::isolateUserFolders();
    settingsPath = root + QStringLiteral("/output-test.ini");
    // The platform reads its screens from a file named in the platform argument, where a colon
    // would end the path.
    const QString config = root + QStringLiteral("/screens.json");
    if (config.contains(QLatin1Char(':')))
        qFatal("temporary folder path contains a colon");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the screen configuration");
    // Starts the process with A and B, the same pair that init restores before each test.
    file.write(
        QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screenA, screenB}}}).toJson());
    // Closing flushes the data to disk; the platform opens the file while the application is being
    // constructed.
    file.close();
    // The variable takes bytes, so the path is converted to the file system's encoding.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + QFile::encodeName(config));

    QApplication app(argc, argv);
    TestOutput test;
    // qExec returns the number of failed tests, so the process exits with zero only when none
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_output.moc"
