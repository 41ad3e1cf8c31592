/*
 * Sends key events and remote presses to an InputRouter and compares the signals it emits with
 * what a show should do. One control window and one output window serve all tests, while init
 * makes a new router with two spies, one for actions triggered and one for keys observed. The
 * tests own the clock: m_now is the router's time for debouncing, and sendTimed puts a separate
 * time on the event, used to recognise repeats. Helpers either move the clock or leave it, so each
 * test picks the one that isolates its rule. Releases may be reported late, so those tests wait.
 */
#include "input/inputrouter.h"
#include "testpdf.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Reads the action from the first argument of each recorded signal, in order of arrival, so one
// comparison covers both which actions came and their order. An empty spy gives an empty list.
QList<Action> actionsOf(const QSignalSpy &spy) {
    QList<Action> actions;
    for (const QList<QVariant> &arguments : spy)
        actions.append(arguments.at(0).value<Action>());
    return actions;
}

} // namespace

// A control window with the kinds of widgets the router must recognise, and a second top-level
// window standing in for the full-screen output.
class InputRouterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void keysWorkInBothWindows();
    void debounce_data();
    void debounce();
    void bouncedPressDoesNotRestartTheClock();
    void autoRepeatIsBlocked();
    void readerArrowStepAcceptsRepeats();
    void lastKeyIsSetBeforeTriggering();
    void textFields_data();
    void textFields();
    void typingCanBeBound();
    void notesFieldLeavesPageKeysToTheShow_data();
    void notesFieldLeavesPageKeysToTheShow();
    void keyCaptureFieldsKeepTheirKeys();
    void modalDialogsAndMenusKeepTheirKeys();
    void dialogsPassOnlySlideStepsToTheShow_data();
    void dialogsPassOnlySlideStepsToTheShow();
    void keypadMatchesMainKeys();
    void shortcutsOnBoundKeysDoNotFire();
    void testModeReportsWithoutActing();
    void holdStartsAndReleases();
    void holdOnlyForNext();
    void releaseFollowedByPressIsARepeat();
    void releaseOfATriggeringKey();
    void remotePressesFollowTheClickerRules();
    void remotePressesOverAModalDialog_data();
    void remotePressesOverAModalDialog();

private:
    // Brings a window to the front and waits until it is active. A failed check ends this helper
    // but not the test that called it.
    void activate(QWidget *window);
    // The default gap of 1000 ms is well past the default debounce time of 140, so plain clicks do
    // not disturb each other. Pass a gap to test bouncing.
    void click(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               int gapMs = 1000);
    // Sends a press marked as auto-repeat and leaves the clock alone; a test that must rule out
    // debouncing has to move m_now itself.
    void sendRepeat(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key event as the window system delivers it, with its time.
    static void sendTimed(QWidget *target, QEvent::Type type, Qt::Key key, quint64 timestamp);

    // The windows outlive all the routers. The plain pointers below belong to the control window
    // through their parents, so nothing here deletes them.
    std::unique_ptr<QMainWindow> m_control;
    std::unique_ptr<QWidget> m_output;
    QPushButton *m_button = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QSpinBox *m_spin = nullptr;
    QComboBox *m_editableCombo = nullptr;
    QComboBox *m_combo = nullptr;
    QKeySequenceEdit *m_capture = nullptr;
    QAction *m_menuBlackout = nullptr;
    QAction *m_menuQuit = nullptr;

    std::unique_ptr<InputRouter> m_router;
    // The spies listen to the router of the current test and are replaced with it in init.
    std::unique_ptr<QSignalSpy> m_triggered;
    std::unique_ptr<QSignalSpy> m_observed;
    // Milliseconds read by the router through setClock. It is not reset between tests and only
    // grows; since each test gets a new router, only differences matter.
    qint64 m_now = 0;
};

// Builds both windows once. Text, focus and properties therefore carry over from test to test
// unless init or the test itself resets them.
void InputRouterTest::initTestCase() {
    m_control = std::make_unique<QMainWindow>();
    auto *central = new QWidget(m_control.get());
    auto *layout = new QVBoxLayout(central);
    m_button = new QPushButton(QStringLiteral("Button"), central);
    m_line = new QLineEdit(central);
    m_plain = new QPlainTextEdit(central);
    m_spin = new QSpinBox(central);
    m_editableCombo = new QComboBox(central);
    // Editable, the box takes typed text and counts as a text field; the fixed one after it does
    // not. The router has to tell them apart.
    m_editableCombo->setEditable(true);
    m_combo = new QComboBox(central);
    m_combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    m_capture = new QKeySequenceEdit(central);
    for (QWidget *w : std::initializer_list<QWidget *>{m_button, m_line, m_plain, m_spin, m_editableCombo,
                                                       m_combo, m_capture})
        layout->addWidget(w);
    m_control->setCentralWidget(central);
    QMenu *menu = m_control->menuBar()->addMenu(QStringLiteral("Show"));
    m_menuBlackout = menu->addAction(QStringLiteral("Blackout"));
    // B is also a default key of the router, while Ctrl+Q is not. The pair lets
    // shortcutsOnBoundKeysDoNotFire check both sides.
    m_menuBlackout->setShortcut(QKeySequence(Qt::Key_B));
    m_menuQuit = menu->addAction(QStringLiteral("Quit"));
    m_menuQuit->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    m_control->resize(400, 400);

    // Has no parent, so it is a window of its own and a key sent to it does not climb into the
    // control window.
    m_output = std::make_unique<QWidget>();
    m_output->setObjectName(QStringLiteral("output"));
    m_output->resize(320, 200);

    m_control->show();
    m_output->show();
    // The output was shown last and may have become the active window, so the control window is
    // activated again.
    activate(m_control.get());
}

// Runs before each data row too. A new router means no key counts as down and no press is
// remembered for debouncing.
void InputRouterTest::init() {
    m_router = std::make_unique<InputRouter>();
    // Replaces real time, so an interval can be tested to the millisecond without waiting for it.
    m_router->setClock([this] { return m_now; });
    m_triggered = std::make_unique<QSignalSpy>(m_router.get(), &InputRouter::triggered);
    m_observed = std::make_unique<QSignalSpy>(m_router.get(), &InputRouter::observed);
    activate(m_control.get());
    m_button->setFocus();
    // An earlier test may have left the focus in a field or in a window now gone; most tests rely
    // on the button having it.
    QTRY_COMPARE(QApplication::focusWidget(), m_button);
    m_line->clear();
    m_capture->clear();
}

// Without this the old router would still take keys while the next test sets up. The spies go
// first because they watch it.
void InputRouterTest::cleanup() {
    m_triggered.reset();
    m_observed.reset();
    m_router.reset();
}

void InputRouterTest::activate(QWidget *window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// The clock moves before the press, so the gap is the time since the previous event. With a gap of
// 0 both presses fall on the same millisecond.
void InputRouterTest::click(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers, int gapMs) {
    m_now += gapMs;
    QTest::keyClick(target, key, modifiers);
}

// The last argument marks the event as auto-repeat. sendEvent delivers it before returning, so an
// event on the stack is enough.
void InputRouterTest::sendRepeat(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), true);
    QApplication::sendEvent(target, &press);
}

// The time stamp is independent of m_now. Tests that use it advance both: the stamp decides
// whether a release and a press belong together, and m_now whether the press bounces.
void InputRouterTest::sendTimed(QWidget *target, QEvent::Type type, Qt::Key key, quint64 timestamp) {
    QKeyEvent event(type, key, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(target, &event);
}

// The router must act on keys whichever window of the program is active. The button covers
// delivery straight to a widget, the output covers delivery through its native window.
void InputRouterTest::keysWorkInBothWindows() {
    click(m_button, Qt::Key_Right);
    QCOMPARE(actionsOf(*m_triggered), QList<Action>{Action::NextSlide});

    activate(m_output.get());
    QCOMPARE(QApplication::activeWindow(), m_output.get());
    // Through the window system path, as a clicker's key arrives.
    m_now += 1000;
    QTest::keyClick(m_output->windowHandle(), Qt::Key_B);
    m_now += 1000;
    QTest::keyClick(m_output->windowHandle(), Qt::Key_PageUp);
    m_now += 1000;
    QTest::keyClick(m_output->windowHandle(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(actionsOf(*m_triggered), (QList<Action>{Action::NextSlide, Action::ToggleBlackout,
                                                     Action::PreviousSlide, Action::TimerMinusTenSeconds}));
    // Each accepted press is reported as well as triggered, here four of each.
    QCOMPARE(m_observed->size(), 4);
    QCOMPARE(m_observed->last().at(1).toString(), QStringLiteral("Timer -10 seconds"));
}

// Each row presses Page Down, then a second key after gapMs, and gives how many of the two must
// count.
void InputRouterTest::debounce_data() {
    QTest::addColumn<int>("debounceMs");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("accepted");
    QTest::newRow("bounce within 100 ms") << 140 << int(Qt::Key_PageDown) << 100 << 1;
    // The interval ends exactly at its length: with 140 set, a gap of 139 is dropped and a gap of
    // 140 is accepted.
    QTest::newRow("just below the interval") << 140 << int(Qt::Key_PageDown) << 139 << 1;
    QTest::newRow("at the interval") << 140 << int(Qt::Key_PageDown) << 140 << 2;
    QTest::newRow("debounce off") << 0 << int(Qt::Key_PageDown) << 0 << 2;
    // Right leads to the same action as Page Down but counts at once. Bouncing is judged by the
    // key combination, not by the action.
    QTest::newRow("another key at once") << 140 << int(Qt::Key_Right) << 0 << 2;
    QTest::newRow("another action at once") << 140 << int(Qt::Key_B) << 0 << 2;
}

void InputRouterTest::debounce() {
    QFETCH(int, debounceMs);
    QFETCH(int, second);
    QFETCH(int, gapMs);
    QFETCH(int, accepted);
    m_router->setDebounceMs(debounceMs);
    QSignalSpy clicked(m_button, &QPushButton::clicked);
    click(m_button, Qt::Key_PageDown);
    click(m_button, Qt::Key(second), Qt::NoModifier, gapMs);
    QCOMPARE(m_triggered->size(), accepted);
    // A dropped press is not reported either, so both spies must agree.
    QCOMPARE(m_observed->size(), accepted);
    QCOMPARE(clicked.size(), 0);
}

// With the first press at 0, the one at 100 is dropped. The one at 150 is measured from 0, not
// from 100, and passes because 150 is not below 140. If dropped presses restarted the clock, a
// chattering button could be silenced for good.
void InputRouterTest::bouncedPressDoesNotRestartTheClock() {
    click(m_button, Qt::Key_Space);
    click(m_button, Qt::Key_Space, Qt::NoModifier, 100);
    click(m_button, Qt::Key_Space, Qt::NoModifier, 50);
    QCOMPARE(m_triggered->size(), 2);

    // Only the last accepted combination counts: alternating keys always pass.
    m_triggered->clear();
    click(m_button, Qt::Key_Right);
    for (int i = 0; i < 3; ++i) {
        click(m_button, Qt::Key_Down, Qt::NoModifier, 10);
        click(m_button, Qt::Key_Right, Qt::NoModifier, 10);
    }
    // One press before the loop and two in each of three rounds make 7, although the same key
    // returns after 20 ms.
    QCOMPARE(m_triggered->size(), 7);
}

void InputRouterTest::autoRepeatIsBlocked() {
    QSignalSpy clicked(m_button, &QPushButton::clicked);
    m_now += 1000;
    QTest::keyPress(m_button, Qt::Key_Space);
    for (int i = 0; i < 5; ++i) {
        // Half a second is beyond the debounce time, so it is the repeat mark alone that stops
        // these presses.
        m_now += 500;
        sendRepeat(m_button, Qt::Key_Space);
    }
    // Space released on a button that had seen the press would click it; the clicked spy checks
    // that the press did not get through.
    QTest::keyRelease(m_button, Qt::Key_Space);
    QCOMPARE(actionsOf(*m_triggered), QList<Action>{Action::NextSlide});
    // The repeats were consumed, not handed to the focused button.
    QCOMPARE(clicked.size(), 0);
    QVERIFY(!m_button->isDown());

    // Without the reader flag Down is an ordinary key.
    m_triggered->clear();
    click(m_button, Qt::Key_Down);
    // Sent after the key was released, so the router goes by the mark on the event and does not
    // need the key to be down.
    sendRepeat(m_button, Qt::Key_Down);
    QCOMPARE(m_triggered->size(), 1);
}

// With the reader flag set, plain Up and Down count each time, repeats and quick presses included,
// so holding an arrow steps on.
void InputRouterTest::readerArrowStepAcceptsRepeats() {
    m_router->setReaderArrowStep(true);
    m_now += 1000;
    QTest::keyPress(m_button, Qt::Key_Down);
    for (int i = 0; i < 3; ++i)
        sendRepeat(m_button, Qt::Key_Down);
    QTest::keyRelease(m_button, Qt::Key_Down);
    QTest::keyClick(m_button, Qt::Key_Up);
    // The clock stands still between these two clicks, so both count only if the arrows also skip
    // debouncing.
    QTest::keyClick(m_button, Qt::Key_Up);
    QCOMPARE(actionsOf(*m_triggered),
             (QList<Action>{Action::NextSlide, Action::NextSlide, Action::NextSlide, Action::NextSlide,
                            Action::PreviousSlide, Action::PreviousSlide}));
    QCOMPARE(m_router->lastKey(), int(Qt::Key_Up));

    // Other keys of the same actions, and arrows with a modifier, keep the blocking.
    m_triggered->clear();
    click(m_button, Qt::Key_Right);
    sendRepeat(m_button, Qt::Key_Right);
    click(m_button, Qt::Key_Down, Qt::ShiftModifier);
    sendRepeat(m_button, Qt::Key_Down, Qt::ShiftModifier);
    // Three presses of Shift+Down give one action: the click counts, the repeat is blocked by its
    // mark, and this one is dropped because no time has passed.
    QTest::keyClick(m_button, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(actionsOf(*m_triggered), (QList<Action>{Action::NextSlide, Action::TimerMinusMinute}));

    // In test mode the arrow path reports but does not act.
    m_triggered->clear();
    m_observed->clear();
    m_router->setTestMode(true);
    sendRepeat(m_button, Qt::Key_Down);
    QCOMPARE(m_triggered->size(), 0);
    QCOMPARE(m_observed->size(), 1);
}

// A receiver may ask the router which key caused the action, so lastKey has to be set before the
// signal goes out. The lambda reads it during the signal; reading it afterwards would not show the
// order.
void InputRouterTest::lastKeyIsSetBeforeTriggering() {
    QList<int> seen;
    connect(m_router.get(), &InputRouter::triggered, this, [&] { seen.append(m_router->lastKey()); });
    QCOMPARE(m_router->lastKey(), int(Qt::Key_unknown));
    click(m_button, Qt::Key_Down);
    click(m_button, Qt::Key_PageDown);
    // The reader arrows have rules of their own, so the order is checked for them too.
    m_router->setReaderArrowStep(true);
    click(m_button, Qt::Key_Up);
    QCOMPARE(seen, (QList<int>{Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up}));
}

// Builds twelve rows, six widgets with and without a running show. Only the spin box depends on
// the show; for the others the flag must make no difference.
void InputRouterTest::textFields_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("showRunning");
    QTest::addColumn<bool>("ignored");
    for (const bool show : {false, true}) {
        const auto row = [show](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", name, show ? ", output shown" : "");
        };
        row("line edit") << QStringLiteral("line") << show << true;
        row("plain text edit") << QStringLiteral("plain") << show << true;
        // Clicker keys in front of an audience must move the show, not the page number.
        row("spin box") << QStringLiteral("spin") << show << !show;
        row("editable combo box") << QStringLiteral("editableCombo") << show << true;
        // A fixed box would use letters to jump to an entry, yet it is not a text field, so bound
        // keys go to the show.
        row("fixed combo box") << QStringLiteral("combo") << show << false;
        row("button") << QStringLiteral("button") << show << false;
    }
}

void InputRouterTest::textFields() {
    QFETCH(QString, widget);
    QFETCH(bool, showRunning);
    QFETCH(bool, ignored);
    m_router->setShowPredicate([showRunning] { return showRunning; });
    // The names must match those in the data function; an unknown one would give a null widget.
    const QHash<QString, QWidget *> widgets{
        {QStringLiteral("line"), m_line},   {QStringLiteral("plain"), m_plain},
        {QStringLiteral("spin"), m_spin},   {QStringLiteral("editableCombo"), m_editableCombo},
        {QStringLiteral("combo"), m_combo}, {QStringLiteral("button"), m_button}};
    QWidget *target = widgets.value(widget);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // Keys go to the widget that really holds the focus, as they would from a keyboard.
    QWidget *focus = QApplication::focusWidget();
    click(focus, Qt::Key_B);
    click(focus, Qt::Key_Home);
    // B and Home are both bound and different keys, so neither bounces: both count or neither
    // does.
    QCOMPARE(m_triggered->size(), ignored ? 0 : 2);
}

// Two page keys pass to the show, but letters and arrows stay in the notes because writing needs
// them. Without a show the page keys scroll the field as usual.
void InputRouterTest::notesFieldLeavesPageKeysToTheShow_data() {
    QTest::addColumn<bool>("showRunning");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<Action>>("triggered");
    QTest::newRow("page down, show running")
        << true << int(Qt::Key_PageDown) << QList<Action>{Action::NextSlide};
    QTest::newRow("page up, show running")
        << true << int(Qt::Key_PageUp) << QList<Action>{Action::PreviousSlide};
    QTest::newRow("a letter, show running") << true << int(Qt::Key_B) << QList<Action>();
    QTest::newRow("arrows stay for writing") << true << int(Qt::Key_Right) << QList<Action>();
    QTest::newRow("page down, no show") << false << int(Qt::Key_PageDown) << QList<Action>();
}

// The speaker notes are written on the desk during the show; a clicker's page buttons must still
// move the slides while the notes field has focus.
void InputRouterTest::notesFieldLeavesPageKeysToTheShow() {
    QFETCH(bool, showRunning);
    QFETCH(int, key);
    QFETCH(QList<Action>, triggered);
    m_router->setShowPredicate([showRunning] { return showRunning; });
    m_plain->setProperty("pageKeysToShow", true);
    m_plain->setFocus();
    QTRY_VERIFY(m_plain->hasFocus());
    click(m_plain, Qt::Key(key));
    // An invalid value removes the property. This comes before the comparison, because a failed
    // QCOMPARE leaves the function and the shared widget would keep the property for later tests.
    m_plain->setProperty("pageKeysToShow", QVariant());
    QCOMPARE(actionsOf(*m_triggered), triggered);
}

// By default a bound key pressed in a text field types its letter. With ignoreText off it acts
// instead, and must not do both: the text stays "b".
void InputRouterTest::typingCanBeBound() {
    m_line->setFocus();
    QTRY_VERIFY(m_line->hasFocus());
    click(m_line, Qt::Key_B);
    QCOMPARE(m_line->text(), QStringLiteral("b"));
    QCOMPARE(m_triggered->size(), 0);

    m_router->setIgnoreText(false);
    click(m_line, Qt::Key_B);
    QCOMPARE(actionsOf(*m_triggered), QList<Action>{Action::ToggleBlackout});
    QCOMPARE(m_line->text(), QStringLiteral("b"));
    // An unbound key still types.
    click(m_line, Qt::Key_X);
    QCOMPARE(m_line->text(), QStringLiteral("bx"));
}

// A field that records keys has to get the bound ones too, or they could not be assigned again. It
// wins over the two settings that make the router take the most keys.
void InputRouterTest::keyCaptureFieldsKeepTheirKeys() {
    m_capture->setFocus();
    // The focus may sit on a widget inside the capture field, so either case is accepted.
    QTRY_VERIFY(m_capture->hasFocus() || m_capture->isAncestorOf(QApplication::focusWidget()));
    QWidget *focus = QApplication::focusWidget();
    m_router->setIgnoreText(false);
    m_router->setTestMode(true);
    click(focus, Qt::Key_B);
    QCOMPARE(m_triggered->size(), 0);
    QCOMPARE(m_observed->size(), 0);
    // The recorded key shows that the field received it, not merely that the router stayed quiet.
    QCOMPARE(m_capture->keySequence(), QKeySequence(Qt::Key_B));

    m_router->setTestMode(false);
    click(focus, Qt::Key_Right);
    QCOMPARE(m_triggered->size(), 0);
}

// While a modal dialog or a menu is open, bound keys must work there and not move the show. No
// show predicate is set here; the cases with a running show have a test of their own.
void InputRouterTest::modalDialogsAndMenusKeepTheirKeys() {
    {
        QDialog dialog(m_control.get());
        auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
        dialog.setWindowModality(Qt::ApplicationModal);
        // show returns at once, unlike exec, so the test can go on sending keys.
        dialog.show();
        activate(&dialog);
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        click(button, Qt::Key_B);
        click(button, Qt::Key_Escape);
        QCOMPARE(m_triggered->size(), 0);
        // Escape must still close the dialog, so the router may not swallow it.
        QCOMPARE(rejected.size(), 1);

        // The key dialog's test mode must see keys while it is modal.
        dialog.show();
        activate(&dialog);
        m_router->setTestMode(true);
        click(QApplication::focusWidget(), Qt::Key_B);
        QCOMPARE(m_triggered->size(), 0);
        QCOMPARE(m_observed->size(), 1);
        QCOMPARE(m_observed->at(0).at(1).toString(), QStringLiteral("Blackout / resume output"));
        m_router->setTestMode(false);
    }

    activate(m_control.get());
    QMenu menu(m_control.get());
    menu.addAction(QStringLiteral("First"));
    menu.addAction(QStringLiteral("Second"));
    // popup does not block as exec would, so the keys can be sent from here.
    menu.popup(m_control->mapToGlobal(QPoint(20, 20)));
    QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
    click(&menu, Qt::Key_Down);
    click(&menu, Qt::Key_Down);
    // Down is bound to Next slide by default. Two presses that reach the menu move the highlight
    // to its second entry.
    QCOMPARE(menu.activeAction(), menu.actions().at(1));
    click(&menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu.isVisible());
    QCOMPARE(m_triggered->size(), 0);
}

// Over a running show, Next and Previous pass through a dialog, modal or not, and nothing else
// does. Each row gives the kind of dialog, whether a show runs, the focused widget, the key, the
// expected actions and whether the dialog closes.
void InputRouterTest::dialogsPassOnlySlideStepsToTheShow_data() {
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("showing");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<Action>>("triggered");
    QTest::addColumn<bool>("closes");
    const QList<Action> none;
    QTest::newRow("Escape closes a dialog")
        << false << false << "button" << int(Qt::Key_Escape) << none << true;
    QTest::newRow("Escape closes a dialog over the show")
        << false << true << "button" << int(Qt::Key_Escape) << none << true;
    QTest::newRow("Escape closes a modal dialog over the show")
        << true << true << "button" << int(Qt::Key_Escape) << none << true;
    QTest::newRow("no show, no step") << false << false << "button" << int(Qt::Key_Right) << none << false;
    QTest::newRow("Next over the show")
        << false << true << "button" << int(Qt::Key_Right) << QList<Action>{Action::NextSlide} << false;
    QTest::newRow("Previous over a modal dialog")
        << true << true << "button" << int(Qt::Key_PageUp) << QList<Action>{Action::PreviousSlide} << false;
    QTest::newRow("other actions stay in the dialog")
        << true << true << "button" << int(Qt::Key_B) << none << false;
    QTest::newRow("a spin box does not take the clicker")
        << true << true << "spin" << int(Qt::Key_PageDown) << QList<Action>{Action::NextSlide} << false;
    // Right moves the cursor in a one-line field, so it stays there even though it is bound to
    // Next slide.
    QTest::newRow("a text field keeps its keys")
        << true << true << "line" << int(Qt::Key_Right) << none << false;
    // A one-line field has no use for Page Down, so a clicker still works while such a field has
    // the focus.
    QTest::newRow("a one-line field leaves the page keys to the show")
        << true << true << "line" << int(Qt::Key_PageDown) << QList<Action>{Action::NextSlide} << false;
    QTest::newRow("a one-line field keeps the page keys without the show")
        << true << false << "line" << int(Qt::Key_PageUp) << none << false;
}

// Builds the dialog anew for each row. It stands on the stack and is gone before the next init
// sets the focus in the control window.
void InputRouterTest::dialogsPassOnlySlideStepsToTheShow() {
    QFETCH(bool, modal);
    QFETCH(bool, showing);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QList<Action>, triggered);
    QFETCH(bool, closes);
    m_router->setShowPredicate([showing] { return showing; });
    // In a dialog a text field keeps its keys even when typing does not stop the bound keys.
    m_router->setIgnoreText(false);
    QDialog dialog(m_control.get());
    auto *layout = new QVBoxLayout(&dialog);
    QWidget *target = nullptr;
    if (focus == QLatin1String("line"))
        target = new QLineEdit(&dialog);
    else if (focus == QLatin1String("spin"))
        target = new QSpinBox(&dialog);
    else
        target = new QPushButton(QStringLiteral("OK"), &dialog);
    layout->addWidget(target);
    if (modal)
        dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    activate(&dialog);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    click(target, Qt::Key(key));
    QCOMPARE(actionsOf(*m_triggered), triggered);
    // Checked in both directions: Escape must close the dialog, and a key that moves the show must
    // not.
    QCOMPARE(rejected.size(), closes ? 1 : 0);
}

// Qt marks keypad keys with a modifier of their own. The router must leave it out when comparing,
// so keypad 5 matches a binding on 5 and keypad Ctrl+1 one on Ctrl+1.
void InputRouterTest::keypadMatchesMainKeys() {
    // A changed copy is set as a whole, so the other actions keep their defaults, as Page Down
    // shows below.
    KeyBindings table = m_router->bindings();
    table.insert(Action::ToggleTimer, {QKeySequence(Qt::Key_5)});
    table.insert(Action::FirstSlide, {QKeySequence(Qt::ControlModifier | Qt::Key_1)});
    m_router->setBindings(table);
    click(m_button, Qt::Key_5, Qt::KeypadModifier);
    click(m_button, Qt::Key_1, Qt::KeypadModifier | Qt::ControlModifier);
    click(m_button, Qt::Key_5);
    click(m_button, Qt::Key_PageDown, Qt::KeypadModifier);
    QCOMPARE(actionsOf(*m_triggered), (QList<Action>{Action::ToggleTimer, Action::FirstSlide,
                                                     Action::ToggleTimer, Action::NextSlide}));
    // The reported name leaves the keypad mark out as well; Qt would otherwise write it in front
    // of the digit.
    QCOMPARE(m_observed->at(0).at(0).toString(), QStringLiteral("5"));
}

// A key bound in the router may also be a menu or window shortcut. If both acted, blackout would
// be switched on and off again by one press.
void InputRouterTest::shortcutsOnBoundKeysDoNotFire() {
    QSignalSpy menuBlackout(m_menuBlackout, &QAction::triggered);
    QSignalSpy menuQuit(m_menuQuit, &QAction::triggered);
    // Stands on the stack and is destroyed before its parent window, so T is free again for later
    // tests.
    QShortcut timerShortcut(QKeySequence(Qt::Key_T), m_control.get());
    QSignalSpy shortcutFired(&timerShortcut, &QShortcut::activated);

    click(m_button, Qt::Key_B);
    click(m_button, Qt::Key_T);
    m_now += 1000;
    // Sent through the native window as well, because Qt looks for shortcuts on that path before
    // the widget gets the key.
    QTest::keyClick(m_control->windowHandle(), Qt::Key_B);
    QCOMPARE(actionsOf(*m_triggered),
             (QList<Action>{Action::ToggleBlackout, Action::ToggleTimer, Action::ToggleBlackout}));
    QCOMPARE(menuBlackout.size(), 0);
    QCOMPARE(shortcutFired.size(), 0);

    // Shortcuts on keys the router does not know work as before.
    click(m_button, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(menuQuit.size(), 1);
}

// In test mode bound keys are reported and swallowed, while unbound keys are reported and still do
// their normal work. The hold predicate says yes throughout, to show that test mode comes before
// holding.
void InputRouterTest::testModeReportsWithoutActing() {
    m_router->setTestMode(true);
    m_router->setHoldPredicate([] { return true; });
    QSignalSpy holdStarted(m_router.get(), &InputRouter::holdStarted);

    // An unbound key is reported once, although it climbs through the parents, and still acts.
    click(m_button, Qt::Key_X);
    QCOMPARE(m_observed->size(), 1);
    QCOMPARE(m_observed->at(0).at(0).toString(), QStringLiteral("X"));
    QCOMPARE(m_observed->at(0).at(1).toString(), QStringLiteral("Unassigned"));
    // Also when it passes through the window first, as keys from the system do.
    QTest::keyClick(m_control->windowHandle(), Qt::Key_X);
    QCOMPARE(m_observed->size(), 2);

    m_line->setFocus();
    QTRY_VERIFY(m_line->hasFocus());
    click(m_line, Qt::Key_X);
    QCOMPARE(m_line->text(), QStringLiteral("x"));
    // Bound keys are reported, swallowed and not acted on, even in a text field.
    click(m_line, Qt::Key_B);
    click(m_line, Qt::Key_PageDown);
    QCOMPARE(m_line->text(), QStringLiteral("x"));
    // Three presses of X, one of B and one of Page Down make five reports: one for each press,
    // whatever path it took.
    QCOMPARE(m_observed->size(), 5);
    QCOMPARE(m_observed->at(2).at(1).toString(), QStringLiteral("Unassigned"));
    QCOMPARE(m_observed->at(3).at(0).toString(), QStringLiteral("B"));
    QCOMPARE(m_observed->at(3).at(1).toString(), QStringLiteral("Blackout / resume output"));
    QCOMPARE(m_observed->at(4).at(1).toString(), QStringLiteral("Next slide"));
    QCOMPARE(m_triggered->size(), 0);
    QCOMPARE(holdStarted.size(), 0);
    // The last key is kept up to date in test mode too, although nothing was triggered.
    QCOMPARE(m_router->lastKey(), int(Qt::Key_PageDown));
}

// When the predicate agrees, pressing Next starts a hold instead of triggering the action. The
// hold lasts until the real release of the same key.
void InputRouterTest::holdStartsAndReleases() {
    int asked = 0;
    m_router->setHoldPredicate([&] {
        ++asked;
        return true;
    });
    QSignalSpy started(m_router.get(), &InputRouter::holdStarted);
    QSignalSpy released(m_router.get(), &InputRouter::holdReleased);

    m_now += 1000;
    QTest::keyPress(m_button, Qt::Key_PageDown);
    QCOMPARE(started.size(), 1);
    // A hold takes the place of the normal action: Next is observed but not triggered, and lastKey
    // stays unset.
    QCOMPARE(m_triggered->size(), 0);
    QCOMPARE(m_observed->size(), 1);
    QCOMPARE(m_observed->at(0).at(1).toString(), QStringLiteral("Next slide"));
    QCOMPARE(m_router->lastKey(), int(Qt::Key_unknown));

    // Held: repeats start nothing, repeat releases end nothing.
    for (int i = 0; i < 3; ++i) {
        m_now += 500;
        sendRepeat(m_button, Qt::Key_PageDown);
        // Some systems send a release marked as repeat between the repeats of a held key. Taking
        // it for the real one would end the hold at once.
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(m_button, &repeatRelease);
    }
    // Pressing and releasing another key must not end the hold either.
    QTest::keyClick(m_button, Qt::Key_F7);
    QCOMPARE(started.size(), 1);
    QCOMPARE(released.size(), 0);
    // The predicate is asked once, at the first press; its answer is not asked for again during
    // repeats.
    QCOMPARE(asked, 1);

    // The release counts even when the focus has moved into a text field meanwhile.
    m_line->setFocus();
    QTRY_VERIFY(m_line->hasFocus());
    QTest::keyRelease(m_line, Qt::Key_PageDown);
    // The router waits briefly to see whether a press follows the release, so the signal may come
    // after the event has been handled.
    QTRY_COMPARE(released.size(), 1);
    // The hold is over, so a second release of the key has nothing left to end.
    QTest::keyRelease(m_line, Qt::Key_PageDown);
    QCOMPARE(released.size(), 1);
    QCOMPARE(m_triggered->size(), 0);
}

// While the predicate says no, Next triggers as usual. Once it says yes, Previous and blackout
// still trigger at once, because only Next can be held.
void InputRouterTest::holdOnlyForNext() {
    bool available = false;
    m_router->setHoldPredicate([&] { return available; });
    QSignalSpy started(m_router.get(), &InputRouter::holdStarted);
    click(m_button, Qt::Key_PageDown);
    available = true;
    click(m_button, Qt::Key_PageUp);
    click(m_button, Qt::Key_B);
    QCOMPARE(actionsOf(*m_triggered),
             (QList<Action>{Action::NextSlide, Action::PreviousSlide, Action::ToggleBlackout}));
    QCOMPARE(started.size(), 0);
    // A hold press is debounced like any other.
    click(m_button, Qt::Key_Space);
    // 50 ms after the first Space, so this press is dropped and does not start a second hold.
    click(m_button, Qt::Key_Space, Qt::NoModifier, 50);
    QCOMPARE(started.size(), 1);
}

// Asked for press-only repeats, X11 sends more presses of the held key and Qt marks none of them
// as a repeat. Without that, X11 repeats a held key as a release and a press at the same time, and
// the release sometimes arrives unmarked as a repeat.
void InputRouterTest::releaseFollowedByPressIsARepeat() {
    m_now += 1000;
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_Right, 50000);
    // Five presses without a release between them and without a repeat mark. They are 500 ms
    // apart, past the debounce time, so the router has to remember that the key is still down.
    for (int i = 1; i <= 5; ++i) {
        m_now += 500;
        sendTimed(m_button, QEvent::KeyPress, Qt::Key_Right, 50000 + quint64(i) * 500);
    }
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_Right, 53000);
    QCOMPARE(m_triggered->size(), 1);
    m_now += 1000;
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_Right, 54000);
    QCOMPARE(m_triggered->size(), 2);
    // A key let go while another application had the keyboard is not down any more.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    // The press at 54000 had no release. Losing the keyboard must clear the keys held as down, or
    // the next press of Right would be taken for a repeat.
    QApplication::sendEvent(qApp, &deactivate);
    m_now += 1000;
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_Right, 55000);
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_Right, 55100);
    QCOMPARE(m_triggered->size(), 3);
    m_triggered->clear();

    m_now += 1000;
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_Space, 100000);
    m_now += 2000;
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_Space, 102000);
    // The longest gap that still counts as a pair: at exactly repeatPairMs after the release, the
    // press is a repeat.
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_Space, 102000 + InputRouter::repeatPairMs);
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_Space, 102100);
    QCOMPARE(m_triggered->size(), 1);
    // Pressed again after a real pause: a press of its own.
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_Space, 102101 + InputRouter::repeatPairMs);
    QCOMPARE(m_triggered->size(), 2);

    // A held Next goes on through such a pair and ends with the real release.
    m_router->setHoldPredicate([] { return true; });
    QSignalSpy started(m_router.get(), &InputRouter::holdStarted);
    QSignalSpy released(m_router.get(), &InputRouter::holdReleased);
    m_now += 1000;
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_PageDown, 200000);
    QCOMPARE(started.size(), 1);
    m_now += 2000;
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_PageDown, 202000);
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_PageDown, 202000);
    // Waits three times as long as the router holds a release back. If the press had not cancelled
    // the pending release, the signal would arrive in this time.
    QVERIFY(!released.wait(3 * InputRouter::releaseRepeatMs));
    QCOMPARE(released.size(), 0);
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_PageDown, 203000);
    QVERIFY(released.wait());
    QCOMPARE(started.size(), 1);
    QCOMPARE(released.size(), 1);
    // Still the two from Space: neither the hold nor its end triggers an action.
    QCOMPARE(m_triggered->size(), 2);
}

// Actions that last while their key is down (the laser of a remote) hear when it is let go: once,
// after a release that no press of the key follows at once, or when the program loses the keyboard.
void InputRouterTest::releaseOfATriggeringKey() {
    QSignalSpy released(m_router.get(), &InputRouter::released);
    m_now += 1000;
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_L, 300000);
    QCOMPARE(actionsOf(*m_triggered), QList<Action>{Action::LaserPointer});
    m_now += 2000;
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_L, 302000);
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_L, 302000 + InputRouter::repeatPairMs);
    // The press came within repeatPairMs, so L counts as still down: no release is announced and
    // the action is not triggered again.
    QVERIFY(!released.wait(3 * InputRouter::releaseRepeatMs));
    QCOMPARE(m_triggered->size(), 1);
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_L, 303000);
    QVERIFY(released.wait());
    QCOMPARE(released.size(), 1);
    QCOMPARE(released.at(0).at(0).value<Action>(), Action::LaserPointer);
    // The key is already up, so one more release must not be announced.
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_L, 303100);
    QVERIFY(!released.wait(3 * InputRouter::releaseRepeatMs));

    // A key that triggered nothing is let go silently.
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_F7, 304000);
    sendTimed(m_button, QEvent::KeyRelease, Qt::Key_F7, 304100);
    QVERIFY(!released.wait(3 * InputRouter::releaseRepeatMs));

    m_now += 1000;
    sendTimed(m_button, QEvent::KeyPress, Qt::Key_S, 305000);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    // No waiting here: once the keyboard is lost no release can follow, so the signal has to come
    // at once.
    QCOMPARE(released.size(), 2);
    QCOMPARE(released.at(1).at(0).value<Action>(), Action::Spotlight);
}

// Remote presses share the debounce time with keys. remotePress returns whether the action was
// carried out, so the sender can tell a dropped press from one that counted.
void InputRouterTest::remotePressesFollowTheClickerRules() {
    QVERIFY(m_router->remotePress(Action::NextSlide));
    m_now += 100;
    // Two devices tapping Next together, or a finger that bounces: one slide.
    QVERIFY(!m_router->remotePress(Action::NextSlide));
    QVERIFY(m_router->remotePress(Action::ToggleBlackout));
    m_now += 140;
    // 140 ms after the last accepted press, which was blackout, and 240 after the first Next, so
    // it passes.
    QVERIFY(m_router->remotePress(Action::NextSlide));
    // A key and the remote are two different buttons: neither bounces the other.
    click(m_button, Qt::Key_Right, Qt::NoModifier, 0);
    // Falls on the same millisecond as the Right key, yet counts: the last accepted press came
    // from a key, not from the remote.
    QVERIFY(m_router->remotePress(Action::NextSlide));
    QCOMPARE(actionsOf(*m_triggered),
             (QList<Action>{Action::NextSlide, Action::ToggleBlackout, Action::NextSlide, Action::NextSlide,
                            Action::NextSlide}));
    QCOMPARE(m_observed->first().at(0).toString(), QStringLiteral("Remote"));
    // Right had set the last key just before; a remote press has no key and must not leave that
    // one standing.
    QCOMPARE(m_router->lastKey(), int(Qt::Key_unknown));

    m_router->setTestMode(true);
    m_now += 1000;
    // In test mode the press is reported but not carried out, so the answer is false and the count
    // stays at 5.
    QVERIFY(!m_router->remotePress(Action::PreviousSlide));
    QCOMPARE(m_triggered->size(), 5);
    QCOMPARE(m_observed->last().at(1).toString(), QStringLiteral("Previous slide"));
    QVERIFY(!m_router->remotePress(static_cast<Action>(6)));
}

// The remote follows the same rule as keys over a modal dialog: slide steps pass while a show
// runs, other actions do not, and without a show nothing passes.
void InputRouterTest::remotePressesOverAModalDialog_data() {
    QTest::addColumn<bool>("showing");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("acts");
    QTest::newRow("next while the show runs") << true << int(Action::NextSlide) << true;
    QTest::newRow("previous while the show runs") << true << int(Action::PreviousSlide) << true;
    QTest::newRow("blackout while the show runs") << true << int(Action::ToggleBlackout) << false;
    QTest::newRow("next without a show") << false << int(Action::NextSlide) << false;
}

void InputRouterTest::remotePressesOverAModalDialog() {
    QFETCH(bool, showing);
    QFETCH(int, action);
    QFETCH(bool, acts);
    m_router->setShowPredicate([showing] { return showing; });
    QDialog dialog(m_control.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // The dialog must really be up before the press, since the router has to find it open.
    activate(&dialog);
    QCOMPARE(m_router->remotePress(static_cast<Action>(action)), acts);
    // The return value and the signal must agree, so a refused press has no effect behind the
    // caller's back.
    QCOMPARE(m_triggered->size(), acts ? 1 : 0);
}

// The user folders are switched before the application object exists, so nothing made later can
// start from the real ones. The test object comes after the application and is destroyed before
// it, as its windows need. The exit code is the number of failed tests, zero for success.
int main(int argc, char **argv) {
    testpdf::isolateUserFolders();
    QApplication app(argc, argv);
    InputRouterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inputrouter.moc"
