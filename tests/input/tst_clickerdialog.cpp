/*
 * Drives the clicker settings dialog against a real InputRouter and a QSettings store and checks
 * what ends up in each. init gives each test a cleared store, a default router and a dialog built
 * on both; cleanup takes them down. Tests that need other starting values drop that dialog, change
 * the router and build a new one, so that the fields can only show the changed router. Edits go
 * from the text fields into the router, while the store is expected to stay empty until Save.
 * Tests that send keys open the window and wait until it is active.
 */
#include "input/clickerdialog.h"
#include "input/inputrouter.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// Finds the capture field through the parent it shares with the text field of the action.
// findChild returns the first match, so each row needs a parent widget of its own; with one parent
// for all rows this would hand out the same capture field for each action.
QKeySequenceEdit *captureOf(ClickerDialog &dialog, Action action) {
    return dialog.bindingsField(action)->parentWidget()->findChild<QKeySequenceEdit *>();
}

// Gives null when the box lacks the wanted button, which showsTheRoutersTable uses to check that a
// button is there. The dialog must hold a button box, as the result of findChild is used at once.
QPushButton *button(ClickerDialog &dialog, QDialogButtonBox::StandardButton which) {
    return dialog.findChild<QDialogButtonBox *>()->button(which);
}

// Keys are stored under the number of the action, so renumbering the enum would attach saved keys
// to other actions. A missing entry and a stored empty list both read as an empty list here; a
// test that must tell them apart has to ask contains as well.
QStringList storedKeys(const QSettings &settings, Action action) {
    return settings.value(QStringLiteral("input/keys/%1").arg(int(action))).toStringList();
}

} // namespace

class ClickerDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first init, which clears the default QSettings store; the folders
    // therefore have to be switched before that.
    void initTestCase() { testpdf::isolateUserFolders(); }
    void init();
    void cleanup();

    void showsTheRoutersTable();
    void captureAppendsOneCombinationAtATime();
    void applyReportsTheFirstBadPart_data();
    void applyReportsTheFirstBadPart();
    void applyChangesTheRouterUpToTheError();
    void saveStoresEverything();
    void saveRefusesABadTable();
    void cancelRollsBack_data();
    void cancelRollsBack();
    void restoreDefaultsResetsTheFields();
    void testModeReportsWithoutActing();
    void testModeRefusesABadTable();
    void testModeEndsWithTheDialog();
    void captureFieldsHoldQtsPromptInGerman();

private:
    // The dialog gets plain pointers to the other two. Members are destroyed in reverse order, so
    // declaring it last keeps the router and the settings alive until it is gone.
    std::unique_ptr<InputRouter> m_router;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<ClickerDialog> m_dialog;
};

// Runs before each test function and each data row. The store is cleared first because several
// tests compare allKeys with an empty list, and the dialog comes last because it takes the other
// two.
void ClickerDialogTest::init() {
    m_settings = std::make_unique<QSettings>();
    m_settings->clear();
    m_router = std::make_unique<InputRouter>();
    m_dialog = std::make_unique<ClickerDialog>(m_router.get(), m_settings.get());
}

// The dialog goes first: destroying it while test mode is on has to switch the router back, as
// testModeEndsWithTheDialog expects, so the router must still exist then.
void ClickerDialogTest::cleanup() {
    m_dialog.reset();
    m_router.reset();
    m_settings.reset();
}

// Each value set here differs from the router's default, for example 75 ms instead of 140, so a
// dialog that showed defaults would fail.
void ClickerDialogTest::showsTheRoutersTable() {
    m_dialog.reset();
    m_router->setIgnoreText(false);
    m_router->setDebounceMs(75);
    // bindings is a copy; inserting replaces the list of this one action and leaves the others at
    // their defaults, which is why Next slide still shows its four default keys below.
    KeyBindings bindings = m_router->bindings();
    bindings.insert(Action::ToggleBlackout, {QKeySequence(Qt::Key_B), QKeySequence(Qt::Key_Period)});
    m_router->setBindings(bindings);
    m_dialog = std::make_unique<ClickerDialog>(m_router.get(), m_settings.get());

    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Clicker and keyboard"));
    QCOMPARE(m_dialog->size(), QSize(780, 620));
    QCOMPARE(m_dialog->bindingsField(Action::NextSlide)->text(),
             QStringLiteral("PgDown; Right; Down; Space"));
    QCOMPARE(m_dialog->bindingsField(Action::ToggleBlackout)->text(), QStringLiteral("B; ."));
    QCOMPARE(m_dialog->bindingsField(Action::TimerPlusMinute)->text(), QStringLiteral("Shift+Up"));
    // Looks up a capture field for each action, so an action added to the router without a
    // complete row in the dialog fails here.
    for (Action action : InputRouter::allActions())
        QVERIFY(captureOf(*m_dialog, action));
    QVERIFY(!m_dialog->ignoreTextBox()->isChecked());
    QCOMPARE(m_dialog->debounceBox()->value(), 75);
    QCOMPARE(m_dialog->debounceBox()->maximum(), 1000);
    QCOMPARE(m_dialog->debounceBox()->suffix(), QStringLiteral(" ms"));
    QVERIFY(!m_dialog->testModeBox()->isChecked());
    QCOMPARE(m_dialog->lastInputLabel()->text(), QStringLiteral("Last input: none"));
    QVERIFY(button(*m_dialog, QDialogButtonBox::Save));
    QVERIFY(button(*m_dialog, QDialogButtonBox::Cancel));
    QVERIFY(button(*m_dialog, QDialogButtonBox::RestoreDefaults));
}

// Each key pressed in a capture field must be added to the text beside it, with "; " between
// parts. Key focus needs an active window, hence the waits before the first key.
void ClickerDialogTest::captureAppendsOneCombinationAtATime() {
    m_dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QLineEdit *field = m_dialog->bindingsField(Action::NextSlide);
    // A fixed starting text keeps the expected results independent of the default keys.
    field->setText(QStringLiteral("PgDown"));
    QKeySequenceEdit *capture = captureOf(*m_dialog, Action::NextSlide);
    capture->setFocus();
    QTRY_VERIFY(capture->hasFocus());

    QTest::keyClick(capture, Qt::Key_Right);
    QCOMPARE(field->text(), QStringLiteral("PgDown; Right"));
    // The next press is a capture of its own, not the second half of a two-key sequence.
    QTest::keyClick(capture, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("PgDown; Right; Ctrl+X"));
    // The capture field holds the latest combination alone, while the text field gathers them all.
    QCOMPARE(capture->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_X));
    // Capturing edits the field only: the router keeps its table until the dialog applies it.
    QCOMPARE(m_router->bindings(), InputRouter::defaultBindings());

    // An empty field takes the key without a separator.
    QLineEdit *blackout = m_dialog->bindingsField(Action::ToggleBlackout);
    blackout->clear();
    QKeySequenceEdit *blackoutCapture = captureOf(*m_dialog, Action::ToggleBlackout);
    blackoutCapture->setFocus();
    // Waiting for the focus here also makes sure the first capture field has lost it before its
    // text is compared again.
    QTRY_VERIFY(blackoutCapture->hasFocus());
    // Leaving a capture field adds nothing: Qt's field announces its sequence again then.
    QCOMPARE(field->text(), QStringLiteral("PgDown; Right; Ctrl+X"));
    QTest::keyClick(blackoutCapture, Qt::Key_Period);
    QCOMPARE(blackout->text(), QStringLiteral("."));
}

// Each row gives the text of two fields, the expected error and the keys expected for Next slide.
// An empty error means success; the key list is compared in that case alone, so rows with an error
// leave it empty.
void ClickerDialogTest::applyReportsTheFirstBadPart_data() {
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("blackout");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<QKeySequence>>("nextKeys");
    QTest::newRow("spacing around semicolons")
        << " PgDown ;Right;  Space"
        << "B" << QString()
        << QList<QKeySequence>{QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_Right),
                               QKeySequence(Qt::Key_Space)};
    // Splitting ";;Right;" at the semicolons gives "", "", "Right" and "". The three parts without
    // a character are skipped and one key remains.
    QTest::newRow("empty parts are dropped")
        << ";;Right;"
        << "B" << QString() << QList<QKeySequence>{QKeySequence(Qt::Key_Right)};
    QTest::newRow("empty field unbinds") << ""
                                         << "B" << QString() << QList<QKeySequence>();
    // "Right; " splits into "Right" and a single space. That part is not empty, so it is not
    // dropped, and it names no key. The message quotes it untrimmed, hence two spaces after the
    // colon: one of the message and one typed.
    QTest::newRow("blank part after the last semicolon") << "Right; "
                                                         << "B"
                                                         << "Invalid key:  " << QList<QKeySequence>();
    // The part is "  Blink " with two spaces before and one after. The message keeps all three, so
    // its text has three spaces after the colon and one at the end.
    QTest::newRow("unknown name as typed") << "Right"
                                           << "B;  Blink "
                                           << "Invalid key:   Blink " << QList<QKeySequence>();
    QTest::newRow("same key for two actions")
        << "Ctrl+B"
        << "Ctrl+B"
        << "Bindings must be unique, single key combinations: Ctrl+B" << QList<QKeySequence>();
    // Uniqueness holds within one action too: the second Right is refused although both would lead
    // to the same slide step.
    QTest::newRow("same key twice for one action")
        << "Right; Right"
        << "B"
        << "Bindings must be unique, single key combinations: Right" << QList<QKeySequence>();
    // The comma makes Qt read one sequence of two combinations. It parses as valid, but the router
    // takes single combinations, so it is refused with the same message as a duplicate.
    QTest::newRow("two-key sequence")
        << "Ctrl+X, Ctrl+C"
        << "B"
        << "Bindings must be unique, single key combinations: Ctrl+X, Ctrl+C" << QList<QKeySequence>();
}

// Calls applyDialogBindings directly, without a button, so the returned error text can be compared
// without a message box coming up.
void ClickerDialogTest::applyReportsTheFirstBadPart() {
    QFETCH(QString, next);
    QFETCH(QString, blackout);
    QFETCH(QString, error);
    QFETCH(QList<QKeySequence>, nextKeys);
    m_dialog->bindingsField(Action::NextSlide)->setText(next);
    m_dialog->bindingsField(Action::ToggleBlackout)->setText(blackout);
    // The map has to cover all actions, as it does in the dialog; the fields not set by the row
    // still hold their default keys and take part in the uniqueness check.
    QMap<Action, QLineEdit *> edits;
    for (Action action : InputRouter::allActions())
        edits.insert(action, m_dialog->bindingsField(action));
    QCOMPARE(applyDialogBindings(*m_router, edits), error);
    if (error.isEmpty()) {
        QCOMPARE(m_router->bindings().value(Action::NextSlide), nextKeys);
        // value gives an empty list for a missing action too. This line makes sure that an emptied
        // field leaves the action in the table with no keys instead of removing it.
        QVERIFY(m_router->bindings().contains(Action::NextSlide));
    }
}

// Applying is not all or nothing. N for Next slide is taken, "nonsense" for blackout stops the
// run, and the valid Z for the timer reset, which comes later, is not reached. Callers that must
// keep the old table therefore have to restore it after an error.
void ClickerDialogTest::applyChangesTheRouterUpToTheError() {
    m_dialog->bindingsField(Action::NextSlide)->setText(QStringLiteral("N"));
    m_dialog->bindingsField(Action::ToggleBlackout)->setText(QStringLiteral("nonsense"));
    m_dialog->bindingsField(Action::ResetTimer)->setText(QStringLiteral("Z"));
    QMap<Action, QLineEdit *> edits;
    for (Action action : InputRouter::allActions())
        edits.insert(action, m_dialog->bindingsField(action));
    QCOMPARE(applyDialogBindings(*m_router, edits), QStringLiteral("Invalid key: nonsense"));
    QCOMPARE(m_router->bindings().value(Action::NextSlide), QList<QKeySequence>{QKeySequence(Qt::Key_N)});
    QCOMPARE(m_router->bindings().value(Action::ToggleBlackout),
             InputRouter::defaultBindings().value(Action::ToggleBlackout));
    // R is the default key; finding it here shows that the run ended at the first error instead of
    // skipping the bad field.
    QCOMPARE(m_router->bindings().value(Action::ResetTimer), QList<QKeySequence>{QKeySequence(Qt::Key_R)});
}

// Follows one set of edits to three places: the router in force, the store, and a second dialog
// built from both.
void ClickerDialogTest::saveStoresEverything() {
    m_dialog->open();
    m_dialog->bindingsField(Action::ToggleBlackout)->setText(QStringLiteral("B;."));
    m_dialog->bindingsField(Action::FirstSlide)->clear();
    m_dialog->ignoreTextBox()->setChecked(false);
    m_dialog->debounceBox()->setValue(300);
    // Makes sure the box starts unchecked, so that the true found in the store afterwards comes
    // from the click and not from a default.
    QVERIFY(!m_dialog->pointerWhileHeldBox()->isChecked());
    m_dialog->pointerWhileHeldBox()->setChecked(true);
    button(*m_dialog, QDialogButtonBox::Save)->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());

    QCOMPARE(m_router->bindings().value(Action::ToggleBlackout),
             (QList<QKeySequence>{QKeySequence(Qt::Key_B), QKeySequence(Qt::Key_Period)}));
    QVERIFY(!m_router->ignoreText());
    QCOMPARE(m_router->debounceMs(), 300);
    QCOMPARE(storedKeys(*m_settings, Action::ToggleBlackout),
             (QStringList{QStringLiteral("B"), QStringLiteral(".")}));
    // storedKeys cannot tell a missing entry from an empty one, so the entry itself is checked as
    // well. An action without keys must be stored as such, or its default keys could come back at
    // the next start.
    QVERIFY(m_settings->contains(QStringLiteral("input/keys/2")));
    QCOMPARE(storedKeys(*m_settings, Action::FirstSlide), QStringList());
    QCOMPARE(m_settings->value(QStringLiteral("input/ignoreText")).toBool(), false);
    QCOMPARE(m_settings->value(QStringLiteral("input/debounceMs")).toInt(), 300);
    // This option is checked in the store and in the next dialog, not in the router.
    QCOMPARE(m_settings->value(QStringLiteral("pointer/whileHeld")).toBool(), true);
    // The next dialog shows what was saved.
    ClickerDialog again(m_router.get(), m_settings.get());
    QVERIFY(again.pointerWhileHeldBox()->isChecked());
}

// A duplicate key must stop Save before anything is written or the debounce time changes, and the
// dialog must stay open for correction.
void ClickerDialogTest::saveRefusesABadTable() {
    m_dialog->open();
    m_dialog->bindingsField(Action::NextSlide)->setText(QStringLiteral("Ctrl+B"));
    m_dialog->bindingsField(Action::PreviousSlide)->setText(QStringLiteral("Ctrl+B"));
    m_dialog->debounceBox()->setValue(300);
    // Has to exist before the click, because the message box comes up while the click is being
    // handled.
    windowtesting::DialogAnswerer boxes;
    button(*m_dialog, QDialogButtonBox::Save)->click();
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("Key mapping")});
    QCOMPARE(boxes.texts,
             QStringList{QStringLiteral("Bindings must be unique, single key combinations: Ctrl+B")});
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_settings->allKeys(), QStringList());
    // The field says 300 but the router still has its default of 140: the numbers are passed on
    // after the table has been accepted.
    QCOMPARE(m_router->debounceMs(), 140);

    // Cancel afterwards leaves the table that was in force.
    button(*m_dialog, QDialogButtonBox::Cancel)->click();
    // Needed beside the checks above, since an apply that fails keeps the actions it had already
    // changed.
    QCOMPARE(m_router->bindings(), InputRouter::defaultBindings());
}

void ClickerDialogTest::cancelRollsBack_data() {
    QTest::addColumn<bool>("restoreFirst");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("cancel") << false << false;
    QTest::newRow("escape") << false << true;
    QTest::newRow("restore defaults, then cancel") << true << false;
}

// Leaving without Save must bring back the table the router had when the dialog was built. That
// table differs from the defaults on purpose: a dialog that went back to defaults would fail.
void ClickerDialogTest::cancelRollsBack() {
    QFETCH(bool, restoreFirst);
    QFETCH(bool, byEscape);
    m_dialog.reset();
    KeyBindings before = InputRouter::defaultBindings();
    before.insert(Action::ToggleBlackout, {QKeySequence(Qt::Key_Period)});
    m_router->setBindings(before);
    m_router->setDebounceMs(50);
    m_dialog = std::make_unique<ClickerDialog>(m_router.get(), m_settings.get());
    m_dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));

    // Test mode puts the edited table into the router; leaving without Save must undo that.
    m_dialog->bindingsField(Action::NextSlide)->setText(QStringLiteral("N"));
    // Checking the box puts N into the router at once, without Save, as the next line proves.
    m_dialog->testModeBox()->setChecked(true);
    QCOMPARE(m_router->bindings().value(Action::NextSlide), QList<QKeySequence>{QKeySequence(Qt::Key_N)});
    m_dialog->testModeBox()->setChecked(false);
    if (restoreFirst) {
        button(*m_dialog, QDialogButtonBox::RestoreDefaults)->click();
        // Restore Defaults changes the router's table at once as well, so Cancel has one more
        // change to undo in this row.
        QCOMPARE(m_router->bindings(), InputRouter::defaultBindings());
    }
    if (byEscape) {
        m_dialog->bindingsField(Action::NextSlide)->setFocus();
        // The key goes to a text field, not to the dialog, so it also shows that the field lets
        // Escape through.
        QTest::keyClick(m_dialog->bindingsField(Action::NextSlide), Qt::Key_Escape);
    } else {
        button(*m_dialog, QDialogButtonBox::Cancel)->click();
    }
    // Rejected is zero, which an open dialog reports too; the visibility check after it shows that
    // the dialog really closed.
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_router->bindings(), before);
    QCOMPARE(m_router->debounceMs(), 50);
    QCOMPARE(m_settings->allKeys(), QStringList());
}

// The changes come from two sides, the router (N, 600 ms, typing allowed) and an unsaved edit (Z),
// and the button must reset the fields for both.
void ClickerDialogTest::restoreDefaultsResetsTheFields() {
    m_dialog.reset();
    m_router->setIgnoreText(false);
    m_router->setDebounceMs(600);
    KeyBindings changed = InputRouter::defaultBindings();
    changed.insert(Action::NextSlide, {QKeySequence(Qt::Key_N)});
    m_router->setBindings(changed);
    m_dialog = std::make_unique<ClickerDialog>(m_router.get(), m_settings.get());
    m_dialog->bindingsField(Action::ResetTimer)->setText(QStringLiteral("Z"));

    button(*m_dialog, QDialogButtonBox::RestoreDefaults)->click();
    QCOMPARE(m_dialog->bindingsField(Action::NextSlide)->text(),
             QStringLiteral("PgDown; Right; Down; Space"));
    QCOMPARE(m_dialog->bindingsField(Action::ResetTimer)->text(), QStringLiteral("R"));
    QVERIFY(m_dialog->ignoreTextBox()->isChecked());
    QCOMPARE(m_dialog->debounceBox()->value(), 140);
    QCOMPARE(m_settings->allKeys(), QStringList());
    // The flags change only on Save.
    QVERIFY(!m_router->ignoreText());
    // The field shows 140 while the router keeps 600. The key table differs: cancelRollsBack
    // expects it in the router right after the click.
    QCOMPARE(m_router->debounceMs(), 600);
}

// Test mode must name the action of a pressed key in the label without triggering it. Keys go to
// the widget with the focus, so the order matters: activate the window, switch on, wait for the
// focus to move, then type.
void ClickerDialogTest::testModeReportsWithoutActing() {
    QSignalSpy triggered(m_router.get(), &InputRouter::triggered);
    m_dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->bindingsField(Action::ToggleBlackout)->setText(QStringLiteral("B; ."));
    // A capture field with the focus would take the keys for itself.
    captureOf(*m_dialog, Action::NextSlide)->setFocus();
    m_dialog->testModeBox()->setChecked(true);
    QVERIFY(m_router->testMode());
    // The focus is expected to leave the capture field for the check box; otherwise the next keys
    // would be captured as bindings.
    QTRY_VERIFY(m_dialog->testModeBox()->hasFocus());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(m_dialog->lastInputLabel()->text(),
             QStringLiteral("Captured: %1 -> Next slide")
                 .arg(QKeySequence(Qt::Key_PageDown).toString(QKeySequence::NativeText)));
    // The edited, unsaved binding is the one tried.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    QCOMPARE(m_dialog->lastInputLabel()->text(), QStringLiteral("Captured: . -> Blackout / resume output"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    // A key without a binding is still reported, so a user can see what an unknown clicker button
    // sends.
    QCOMPARE(m_dialog->lastInputLabel()->text(), QStringLiteral("Captured: F7 -> Unassigned"));
    // A bound key is taken by the router, so it cannot toggle the focused check box either.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(m_dialog->testModeBox()->isChecked());
    QCOMPARE(triggered.size(), 0);
    QCOMPARE(m_settings->allKeys(), QStringList());

    m_dialog->testModeBox()->setChecked(false);
    QVERIFY(!m_router->testMode());
}

// Test mode must refuse a bad table, uncheck itself and leave no part of the edit behind, not even
// the valid N.
void ClickerDialogTest::testModeRefusesABadTable() {
    m_dialog->open();
    m_dialog->bindingsField(Action::NextSlide)->setText(QStringLiteral("N"));
    m_dialog->bindingsField(Action::LastSlide)->setText(QStringLiteral("End; Nowhere"));
    windowtesting::DialogAnswerer boxes;
    m_dialog->testModeBox()->setChecked(true);
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("Key mapping")});
    // The second part is " Nowhere" with its space, so the message has two spaces after the colon.
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Invalid key:  Nowhere")});
    QVERIFY(!m_dialog->testModeBox()->isChecked());
    QVERIFY(!m_router->testMode());
    QCOMPARE(m_router->bindings(), InputRouter::defaultBindings());
}

// A router left in test mode would go on reporting keys without acting on them, so each way of
// closing the dialog has to switch it off.
void ClickerDialogTest::testModeEndsWithTheDialog() {
    for (const bool save : {true, false}) {
        m_dialog = std::make_unique<ClickerDialog>(m_router.get(), m_settings.get());
        m_dialog->open();
        m_dialog->testModeBox()->setChecked(true);
        QVERIFY(m_router->testMode());
        button(*m_dialog, save ? QDialogButtonBox::Save : QDialogButtonBox::Cancel)->click();
        QVERIFY(!m_router->testMode());
    }
    // Also when it is destroyed while open.
    m_dialog = std::make_unique<ClickerDialog>(m_router.get(), m_settings.get());
    m_dialog->open();
    m_dialog->testModeBox()->setChecked(true);
    // Destroys the dialog without accept or reject, so the clean-up cannot hang on those two
    // alone.
    m_dialog.reset();
    QVERIFY(!m_router->testMode());
}

QTEST_MAIN(ClickerDialogTest)
// The capture fields show Qt's own prompt, which its German catalogue makes far longer than the
// English one; the fields must not cut it off.
void ClickerDialogTest::captureFieldsHoldQtsPromptInGerman() {
    QTranslator german;
    // If the catalogue is not installed the test fails here and not later with a misleading width.
    QVERIFY(german.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    // Must come before the dialog is built, so that its capture fields pick up the German prompt
    // when they are made.
    QCoreApplication::installTranslator(&german);
    m_dialog = std::make_unique<ClickerDialog>(m_router.get(), m_settings.get());
    m_dialog->show();
    // The widths are measured after the window is on screen, when the layout has given the fields
    // their real size.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    for (Action action : InputRouter::allActions()) {
        // The prompt belongs to the line edit inside the key field, so the measuring has to be
        // done on that inner widget.
        const auto *prompt = captureOf(*m_dialog, action)->findChild<QLineEdit *>();
        QVERIFY(prompt);
        // Guards the width check: if the English prompt were still shown, it could fit and the
        // test would pass without having tried the long text.
        QVERIFY(prompt->placeholderText() != QLatin1String("Press shortcut"));
        QStyleOptionFrame option;
        option.initFrom(prompt);
        // Asks the style for the area left to the text once the frame is taken off. With 200
        // pixels there, the prompt may be 196 wide.
        const QRect text = prompt->style()->subElementRect(QStyle::SE_LineEditContents, &option, prompt);
        // The line edit keeps two pixels free on either side of its text.
        QVERIFY2(prompt->fontMetrics().horizontalAdvance(prompt->placeholderText()) <= text.width() - 4,
                 qPrintable(InputRouter::actionLabel(action)));
    }
    // The dialog goes before the translator is removed, so it does not get a language change on
    // its way out.
    m_dialog.reset();
    QCoreApplication::removeTranslator(&german);
}

#include "tst_clickerdialog.moc"
