/*
 * Checks how InputRouter keeps its key table and its two input flags: loading them from QSettings,
 * validating them, saving them and turning them into display text. The tests share one settings
 * store, found through the organization and application names and emptied before each case, so a
 * case sees only what it writes itself. Cases usually fill the store or hand a table to
 * setBindings(), call one router method and compare the full table with the defaults or an edited
 * copy. Stored entries use the action number, as in input/keys/7, which makes those numbers part
 * of the saved format.
 */
#include "input/inputrouter.h"
#include "testpdf.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

namespace {

// Builds the expected key lists. Portable text keeps names such as Ctrl+Right the same on each
// platform, and the order of the texts is kept because comparing two lists is sensitive to order.
QList<QKeySequence> keys(const QStringList &texts) {
    QList<QKeySequence> list;
    for (const QString &text : texts)
        list.append(QKeySequence::fromString(text, QKeySequence::PortableText));
    return list;
}

} // namespace

// Qt Test finds the private slots through the meta-object, runs them in declaration order and
// feeds each test from the slot of the same name ending in _data. Q_OBJECT stands in a .cpp file
// here, so the moc include at the end has to stay.
class KeyBindingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void defaultsWithoutStoredKeys();
    void loading_data();
    void loading();
    void invalidTableKeepsFlags();
    void debounceIsClamped_data();
    void debounceIsClamped();
    void saveWritesEveryAction();
    void saveAndLoadRoundTrip();
    void validation_data();
    void validation();
    void preferredKey_data();
    void preferredKey();
    void labels();
    void restoreDefaultsKeepsFlags();
};

// Runs once, ahead of the first init(). A default-constructed QSettings picks its storage by these
// two names, so they must be set before one is created.
void KeyBindingsTest::initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("Korlami"));
    QCoreApplication::setApplicationName(QStringLiteral("KorlamiPDFpresenter"));
}

// Qt Test calls this before each test and again before each data row, so keys stored by one row
// can't collide with those of the next.
void KeyBindingsTest::init() {
    QSettings().clear();
}

void KeyBindingsTest::defaultsWithoutStoredKeys() {
    InputRouter router;
    QSettings store;
    // Both flags start away from their defaults, so the checks below show that loading from an
    // empty store resets them to true and 140 instead of leaving them alone.
    router.setIgnoreText(false);
    router.setDebounceMs(7);
    router.loadBindings(store);
    QCOMPARE(router.bindings(), InputRouter::defaultBindings());
    QVERIFY(router.ignoreText());
    QCOMPARE(router.debounceMs(), 140);
    QCOMPARE(router.bindings().value(Action::NextSlide),
             keys({QStringLiteral("PgDown"), QStringLiteral("Right"), QStringLiteral("Down"),
                   QStringLiteral("Space")}));
    QCOMPARE(router.bindings().value(Action::TimerMinusTenSeconds), keys({QStringLiteral("Shift+Left")}));
    QCOMPARE(router.bindings().value(Action::NextReaderPage), keys({QStringLiteral("Ctrl+Right")}));
    // The blank-screen button of common remotes sends the full stop.
    QCOMPARE(router.bindings().value(Action::ToggleBlackout),
             keys({QStringLiteral("B"), QStringLiteral(".")}));
    QVERIFY(router.validateBindings().isEmpty());
}

void KeyBindingsTest::loading_data() {
    // A plain number, since it serves both as the suffix of the stored entry and as the Action
    // value.
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("stored");
    // True when the whole table has to return to the defaults; the expected column is then not
    // used and stays empty.
    QTest::addColumn<bool>("fallsBack");
    QTest::addColumn<QStringList>("expected");

    // A stored empty list is not the same as a missing entry: the first unbinds the action, the
    // second keeps its default keys.
    QTest::newRow("empty list leaves the action without keys")
        << 0 << QStringList() << false << QStringList();
    QTest::newRow("replaces the defaults in the given order")
        << 9 << QStringList{QStringLiteral("F5"), QStringLiteral("Ctrl+T")} << false
        << QStringList{QStringLiteral("F5"), QStringLiteral("Ctrl+T")};
    QTest::newRow("empty entries are dropped") << 9 << QStringList{QString(), QStringLiteral("F5"), QString()}
                                               << false << QStringList{QStringLiteral("F5")};
    // Only action 7 is stored. Action 0 keeps its default keys, Right among them, so the clash
    // arises between a stored key and a default one.
    QTest::newRow("a key bound twice") << 7 << QStringList{QStringLiteral("Right")} << true << QStringList();
    QTest::newRow("the same key twice for one action")
        << 7 << QStringList{QStringLiteral("F2"), QStringLiteral("F2")} << true << QStringList();
    // The comma makes this one sequence of two key presses, and a binding may hold just one
    // combination.
    QTest::newRow("a two-combination sequence")
        << 2 << QStringList{QStringLiteral("Ctrl+X, Ctrl+C")} << true << QStringList();
    QTest::newRow("an unknown key name")
        << 3 << QStringList{QStringLiteral("NoSuchKey")} << true << QStringList();
    // The notes actions came later: a clicker's spare buttons bind to them, next to the bindings
    // stored before they existed.
    QTest::newRow("a clicker button for Notes down")
        << 33 << QStringList{QStringLiteral("F9")} << false << QStringList{QStringLiteral("F9")};
    QTest::newRow("a clicker button for Notes up")
        << 34 << QStringList{QStringLiteral("F10")} << false << QStringList{QStringLiteral("F10")};
    QTest::newRow("Notes up on a key Next slide holds")
        << 34 << QStringList{QStringLiteral("PgDown")} << true << QStringList();
}

void KeyBindingsTest::loading() {
    QFETCH(int, action);
    QFETCH(QStringList, stored);
    QFETCH(bool, fallsBack);
    QFETCH(QStringList, expected);

    QSettings store;
    store.setValue(QStringLiteral("input/keys/%1").arg(action), stored);
    InputRouter router;
    // Either expectation must be in place before loadBindings() runs. An ignored message that
    // never arrives fails the test, so the warning is required in the fallback rows, while in the
    // others a warning is a failure.
    if (fallsBack)
        QTest::ignoreMessage(QtWarningMsg, "Invalid persisted key mapping; restoring defaults");
    else
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    router.loadBindings(store);

    QVERIFY(router.validateBindings().isEmpty());
    // One bad entry discards all stored keys, so a fallback row expects the untouched defaults.
    // Otherwise only the stored action differs from them.
    KeyBindings want = InputRouter::defaultBindings();
    if (!fallsBack)
        want.insert(Action(action), keys(expected));
    QCOMPARE(router.bindings(), want);
}

// The flags are judged apart from the keys: Right on action 7 clashes with action 0 and resets the
// table, yet the stored false and 30 still apply.
void KeyBindingsTest::invalidTableKeepsFlags() {
    QSettings store;
    store.setValue(QStringLiteral("input/ignoreText"), false);
    store.setValue(QStringLiteral("input/debounceMs"), 30);
    store.setValue(QStringLiteral("input/keys/7"), QStringList{QStringLiteral("Right")});
    InputRouter router;
    QTest::ignoreMessage(QtWarningMsg, "Invalid persisted key mapping; restoring defaults");
    router.loadBindings(store);
    QCOMPARE(router.bindings(), InputRouter::defaultBindings());
    QVERIFY(!router.ignoreText());
    QCOMPARE(router.debounceMs(), 30);
    // Nothing is rewritten at load time.
    QCOMPARE(store.value(QStringLiteral("input/keys/7")).toStringList(),
             QStringList{QStringLiteral("Right")});
}

// The accepted range runs from 0 to 1000, and values outside it move to the nearest end instead of
// to the default of 140.
void KeyBindingsTest::debounceIsClamped_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("above the range") << QVariant(5000) << 1000;
    QTest::newRow("negative") << QVariant(-3) << 0;
    QTest::newRow("inside the range") << QVariant(250) << 250;
    QTest::newRow("as text") << QVariant(QStringLiteral("80")) << 80;
    // Twenty digits don't fit in 64 bits, so a plain integer conversion would fail and give 0,
    // which lies inside the range. The row demands the upper end instead.
    QTest::newRow("hand-edited, beyond any integer")
        << QVariant(QStringLiteral("99999999999999999999")) << 1000;
}

void KeyBindingsTest::debounceIsClamped() {
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QSettings store;
    store.setValue(QStringLiteral("input/debounceMs"), stored);
    InputRouter router;
    router.loadBindings(store);
    QCOMPARE(router.debounceMs(), expected);
}

// Saving writes the complete state, defaults included: 34 action entries and the two flags, 36
// keys in all. The exact comparison also catches a stray extra entry.
void KeyBindingsTest::saveWritesEveryAction() {
    QSettings store;
    InputRouter router;
    router.loadBindings(store);
    router.saveBindings(store);
    QStringList expected{QStringLiteral("input/debounceMs"), QStringLiteral("input/ignoreText")};
    // Numbers 6 and 8 have no action and must not be written. Renumbering an action would attach
    // keys already stored to a different one.
    for (int number : {0,  1,  2,  3,  4,  5,  7,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                       19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35})
        expected.append(QStringLiteral("input/keys/%1").arg(number));
    QStringList written = store.allKeys();
    // Both lists are sorted because the order in which the store returns its keys doesn't matter
    // here.
    written.sort();
    expected.sort();
    QCOMPARE(written, expected);
    QCOMPARE(store.value(QStringLiteral("input/keys/0")).toStringList(),
             (QStringList{QStringLiteral("PgDown"), QStringLiteral("Right"), QStringLiteral("Down"),
                          QStringLiteral("Space")}));
    QCOMPARE(store.value(QStringLiteral("input/keys/13")).toStringList(),
             QStringList{QStringLiteral("Shift+Right")});
    QCOMPARE(store.value(QStringLiteral("input/ignoreText")).toBool(), true);
    QCOMPARE(store.value(QStringLiteral("input/debounceMs")).toInt(), 140);
}

void KeyBindingsTest::saveAndLoadRoundTrip() {
    KeyBindings table = InputRouter::defaultBindings();
    // The empty list has to survive saving; if it were left out, loading would bring back the four
    // default keys.
    table.insert(Action::NextSlide, {});
    // The comma is a demanding key to store, since it also separates the combinations within the
    // text of a sequence.
    table.insert(Action::ToggleBlackout,
                 {QKeySequence(Qt::Key_Comma), QKeySequence(Qt::ControlModifier | Qt::Key_Comma)});
    table.insert(Action::ToggleTimer, {QKeySequence(Qt::Key_5), QKeySequence(Qt::AltModifier | Qt::Key_F5)});
    {
        // This scope ends the writing store and router, so the second pair can learn the values
        // only through the settings.
        QSettings store;
        InputRouter router;
        router.setBindings(table);
        router.setIgnoreText(false);
        // Zero is a valid setting and must not be mistaken for a missing value, which would load
        // as 140.
        router.setDebounceMs(0);
        router.saveBindings(store);
        store.sync();
    }
    QSettings store;
    InputRouter router;
    router.loadBindings(store);
    QCOMPARE(router.bindings(), table);
    QVERIFY(!router.ignoreText());
    QCOMPARE(router.debounceMs(), 0);
}

void KeyBindingsTest::validation_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QList<QKeySequence>>("sequences");
    QTest::addColumn<QString>("error");
    // An empty error text means the table is valid, and an action without keys is allowed.
    QTest::newRow("no keys at all") << 0 << QList<QKeySequence>() << QString();
    QTest::newRow("a new key") << 15 << QList<QKeySequence>{QKeySequence(Qt::Key_F9)} << QString();
    // NextSlide comes first in the walk, so the second holder of Right is the one reported.
    QTest::newRow("taken by an earlier action")
        << 15 << QList<QKeySequence>{QKeySequence(Qt::Key_F9), QKeySequence(Qt::Key_Right)}
        << QStringLiteral("Bindings must be unique, single key combinations: Right");
    // The message shows the sequence as text, so its two combinations appear joined by a comma.
    QTest::newRow("two combinations")
        << 3
        << QList<QKeySequence>{QKeySequence(Qt::ControlModifier | Qt::Key_X, Qt::ControlModifier | Qt::Key_C)}
        << QStringLiteral("Bindings must be unique, single key combinations: Ctrl+X, Ctrl+C");
    // An unknown key has no text, which is why the message ends right after the colon and space.
    QTest::newRow("unknown key") << 3 << QList<QKeySequence>{QKeySequence(Qt::Key_unknown)}
                                 << QStringLiteral("Bindings must be unique, single key combinations: ");
}

void KeyBindingsTest::validation() {
    QFETCH(int, action);
    QFETCH(QList<QKeySequence>, sequences);
    QFETCH(QString, error);
    InputRouter router;
    // A new router holds the default keys without a load. The row that puts Right on action 15
    // depends on that, because action 0 must already own the key.
    KeyBindings table = router.bindings();
    table.insert(Action(action), sequences);
    // setBindings() takes an invalid table as it is; the problem shows up only when
    // validateBindings() is asked.
    router.setBindings(table);
    QCOMPARE(router.validateBindings(), error);
}

// The rows fix the ranking: an arrow without modifiers wins, then the shortest text, then the
// earlier position in the list.
void KeyBindingsTest::preferredKey_data() {
    QTest::addColumn<QList<QKeySequence>>("sequences");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QList<QKeySequence>() << QString();
    QTest::newRow("bare arrow beats shorter text")
        << QList<QKeySequence>{QKeySequence(Qt::Key_B), QKeySequence(Qt::Key_Down)} << QStringLiteral("Down");
    // Shift+Up gets no arrow bonus, so its eight characters lose to the two of F2.
    QTest::newRow("arrow with a modifier is only text")
        << QList<QKeySequence>{QKeySequence(Qt::ShiftModifier | Qt::Key_Up), QKeySequence(Qt::Key_F2)}
        << QStringLiteral("F2");
    QTest::newRow("shortest text") << QList<QKeySequence>{QKeySequence(Qt::ControlModifier | Qt::Key_B),
                                                          QKeySequence(Qt::Key_Home)}
                                   << QStringLiteral("Home");
    // Left and Right both outrank the letters and tie with each other, so the one listed first is
    // chosen.
    QTest::newRow("earliest of equal scores")
        << QList<QKeySequence>{QKeySequence(Qt::Key_X), QKeySequence(Qt::Key_Y), QKeySequence(Qt::Key_Left),
                               QKeySequence(Qt::Key_Right)}
        << QStringLiteral("Left");
}

void KeyBindingsTest::preferredKey() {
    QFETCH(QList<QKeySequence>, sequences);
    QFETCH(QString, expected);
    InputRouter router;
    // The defaults are PgDown, Right, Down and Space. Two of them are bare arrows, and Right comes
    // before Down.
    QCOMPARE(router.preferredKeyText(Action::NextSlide), QStringLiteral("Right"));
    QCOMPARE(router.preferredKeyText(Action::PreviousSlide), QStringLiteral("Left"));
    KeyBindings table;
    table.insert(Action::LastSlide, sequences);
    router.setBindings(table);
    // The column holds portable text while the router answers in the platform's own notation, so
    // the expected value is converted first. An empty text stays empty.
    QCOMPARE(router.preferredKeyText(Action::LastSlide),
             QKeySequence::fromString(expected).toString(QKeySequence::NativeText));
    // The table has no entry for this action at all, which must give an empty text just as an
    // empty list does.
    QCOMPARE(router.preferredKeyText(Action::FirstSlide), QString());
}

void KeyBindingsTest::labels() {
    QList<int> numbers;
    for (Action action : InputRouter::allActions()) {
        numbers.append(int(action));
        QVERIFY(!InputRouter::actionLabel(action).isEmpty());
    }
    // The numbers are compared unsorted, so allActions() must list the actions in ascending order
    // as well as completely.
    QCOMPARE(numbers, (QList<int>{0,  1,  2,  3,  4,  5,  7,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                  19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35}));
    QCOMPARE(InputRouter::actionLabel(Action::ToggleBlackout), QStringLiteral("Blackout / resume output"));
    QCOMPARE(InputRouter::actionLabel(Action::TimerMinusTenSeconds), QStringLiteral("Timer -10 seconds"));
    QCOMPARE(InputRouter::actionLabel(Action::NotesDown), QStringLiteral("Notes down"));
    QCOMPARE(InputRouter::actionLabel(Action::NotesUp), QStringLiteral("Notes up"));
    // The two gaps in the numbering give an empty label, which sets them apart from real actions.
    QCOMPARE(InputRouter::actionLabel(Action(6)), QString());
    QCOMPARE(InputRouter::actionLabel(Action(8)), QString());
}

// Restoring replaces only the key table. False and 9 differ from the defaults of true and 140, so
// a reset of the flags would be noticed.
void KeyBindingsTest::restoreDefaultsKeepsFlags() {
    InputRouter router;
    KeyBindings table;
    table.insert(Action::NextSlide, {QKeySequence(Qt::Key_F1)});
    router.setBindings(table);
    router.setIgnoreText(false);
    router.setDebounceMs(9);
    router.restoreDefaults();
    QCOMPARE(router.bindings(), InputRouter::defaultBindings());
    QVERIFY(!router.ignoreText());
    QCOMPARE(router.debounceMs(), 9);
}

int main(int argc, char **argv) {
    // Comes before the application object and the first QSettings, because init() empties the
    // whole store.
    testpdf::isolateUserFolders();
    QApplication app(argc, argv);
    KeyBindingsTest test;
    // qExec() returns the number of failed tests, so the process exits with zero only when none
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keybindings.moc"
