/*
 * Drives the main window's menu bar and checks that its items reach the buttons, actions, dialogs
 * and states they stand for, and that they mirror the window's current state. Each test builds a
 * new window with a four-page PDF through windowWithDeck, then finds its items by a text path
 * through item and openMenu. Opening a menu this way emits aboutToShow at each level, so what the
 * window does on that signal happens before an item's text, check mark or enabled state is read.
 * The table-driven test takes its starting state, check and expected value from its data rows,
 * while the others cover mode switching, tool bar links, shortcuts, menu roles and Alt key hints.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindow/playlistpanel.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"

#include "screens.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace screens;
using namespace windowtesting;

namespace {

// The menu of a path such as "P&resentation|Timer", opened as a user would open it.
QMenu *openMenu(MainWindow *window, const QStringList &titles) {
    // Titles are compared exactly, ampersand included, and the list must hold at least one title
    // because first() is called on it. The result is null as soon as a level isn't found.
    QMenu *menu = nullptr;
    const QList<QAction *> top = window->menuBar()->actions();
    for (QAction *action : top)
        if (action->text() == titles.first())
            menu = action->menu();
    // Starts at 1 because the menu bar lookup has used up title 0. For "P&resentation", "Timer"
    // there is one pass: the presentation menu is announced, then Timer is looked for among its
    // items.
    for (int i = 1; menu && i < titles.size(); ++i) {
        // Emitted before the items are read, since a menu may change them on this signal. The loop
        // announces the parent menus and the last menu is announced after it, so each menu on the
        // path gets the signal once.
        Q_EMIT menu->aboutToShow();
        QMenu *sub = nullptr;
        const QList<QAction *> items = menu->actions();
        for (QAction *item : items)
            if (item->menu() && item->text() == titles.at(i))
                sub = item->menu();
        menu = sub;
    }
    // Reached with a null menu when a title didn't match, and with the innermost menu otherwise.
    if (menu)
        Q_EMIT menu->aboutToShow();
    return menu;
}

// The item at path, "menu|submenu|item", with its menus opened first.
QAction *item(MainWindow *window, const QString &path) {
    // "P&resentation|Timer|Start timer" becomes the menus "P&resentation" and "Timer" plus the
    // item text "Start timer". A path needs at least one bar, or openMenu would receive an empty
    // list.
    QStringList parts = path.split(QLatin1Char('|'));
    const QString text = parts.takeLast();
    QMenu *menu = openMenu(window, parts);
    if (!menu)
        return nullptr;
    // Read only after openMenu has announced the menu, because an item's text can depend on the
    // state: Blackout reads Resume while the screen is blacked out. Callers that use the result
    // directly rely on the item being there.
    const QList<QAction *> items = menu->actions();
    for (QAction *action : items)
        if (action->text() == text)
            return action;
    return nullptr;
}

// Searches only the tool bars, so a menu item with the same text, such as "Zoom in", isn't picked
// up by way of its menu. Returns the first match, or null.
QAction *toolBarAction(MainWindow *window, const QString &text) {
    const QList<QToolBar *> bars = window->findChildren<QToolBar *>();
    for (QToolBar *bar : bars)
        for (QAction *action : bar->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

// Callers must name T themselves: a lambda isn't a std::function, so T couldn't be deduced from
// it. Widgets nested at any depth in a tool bar are offered to the predicate, and the first
// accepted one is returned, or null.
template <typename T> T *toolBarWidget(MainWindow *window, const std::function<bool(T *)> &wanted) {
    const QList<QToolBar *> bars = window->findChildren<QToolBar *>();
    for (QToolBar *bar : bars)
        for (T *widget : bar->findChildren<T *>())
            if (wanted(widget))
                return widget;
    return nullptr;
}

// The combo box is recognised by its contents, a "Fit width" entry, so renaming that entry makes
// this return null.
QComboBox *fitBox(MainWindow *window) {
    return toolBarWidget<QComboBox>(
        window, [](QComboBox *box) { return box->findText(QStringLiteral("Fit width")) >= 0; });
}

// Capturing text by reference is fine here because the predicate is used up before the function
// returns.
QCheckBox *toolBarCheckBox(MainWindow *window, const QString &text) {
    return toolBarWidget<QCheckBox>(window, [&text](QCheckBox *box) { return box->text() == text; });
}

// The displayed text, for example "10:00", is what the timer rows compare with.
QString clock(MainWindow *window) {
    return child<QLabel>(window, "timer")->text();
}

} // namespace

// Holds the one PDF shared by all tests and the window of the current test. Qt Test runs init and
// cleanup around each test function, and around each data row, so no row sees a window another row
// has changed.
class MenusTest : public QObject {
    Q_OBJECT
private:
    // Declared before the window so that it is destroyed after it: the directory is deleted with
    // this object, and the open document lies in it.
    QTemporaryDir m_dir;
    QString m_deck;
    std::unique_ptr<MainWindow> m_window;

    // Returns null when the document isn't ready within 10 seconds, so callers verify the pointer
    // before using it. The fixture keeps ownership; the pointer is good until cleanup or the next
    // call.
    MainWindow *windowWithDeck() {
        m_window = std::make_unique<MainWindow>();
        placeOn(m_window.get(), QStringLiteral("A"), {40, 40, 1200, 720});
        m_window->show();
        // Made before openFile so that the connection exists when loading begins. wait() counts
        // only signals that arrive while it waits, so this relies on documentReady coming from the
        // event loop and not from within openFile.
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(m_deck);
        return ready.wait(10000) ? m_window.get() : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        isolateAsTheProgram();
        // Two screens are needed to tell the two output items apart: with the window on A, the
        // external output is expected on B and the full screen output on A.
        setScreens({screen(QStringLiteral("A"), 0, 1280, 800), screen(QStringLiteral("B"), 1280, 1024, 768)});
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 4, {800, 450}));
    }
    // Clears stored settings before each row, so that a mode or panel state saved by one window
    // can't become the starting state of the next.
    void init() { QSettings().clear(); }
    // Destroys the window before the next init runs, so anything it stores while closing is
    // cleared as well.
    void cleanup() { m_window.reset(); }

    void everyItemReachesItsTarget_data();
    void everyItemReachesItsTarget();
    void modeItemsFollowTheModeSwitch();
    void presentationMenuShowsTheStateWhenOpened();
    void twoPagesAndScrollFollowTheirCheckBoxes();
    void backFollowsThePlaylistsButton();
    void shortcutsAndRoles();
    void keyHintsShowWhileAltIsHeld();
};

// Each row names a menu path, the state to set up, the kind of check and its expected value. A new
// kind of check also needs a branch in everyItemReachesItsTarget, which fails on one it doesn't
// know.
void MenusTest::everyItemReachesItsTarget_data() {
    QTest::addColumn<QString>("path");
    // Brought about before the item is triggered: "reader" (reader mode), "page 2" (the show on
    // page 2), "output" (output shown), "timer running".
    QTest::addColumn<QString>("before");
    // What shows that the item did its work, and the value expected.
    QTest::addColumn<QString>("check");
    // A variant because the type depends on the check: text for a dialog title, a number for a
    // page, a bool for a mode.
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const char *name, const char *path, const char *before, const char *check,
                        const QVariant &expected) {
        QTest::newRow(name) << QString::fromUtf8(path) << QString::fromLatin1(before)
                            << QString::fromLatin1(check) << expected;
    };
    row("open", "&File|&Open PDF...", "", "dialog", QStringLiteral("Open PDF"));
    row("close", "&File|Close document", "", "pages", 0);
    row("quit", "&File|Quit", "", "window shown", false);
    row("search", "&Edit|Search...", "reader", "shown", QStringLiteral("searchDialog"));
    row("back", "&Edit|Back (undo last change)", "", "clicked", QStringLiteral("playlistBack"));
    row("reader mode", "&View|PDF Reader", "", "presenter mode", false);
    row("presenter mode", "&View|Presenter", "reader", "presenter mode", true);
    row("playlist", "&View|Show / hide playlist", "", "panel toggled", true);
    row("pages", "&View|Show / hide PAGES", "", "arrow", int(Qt::UpArrow));
    row("zoom in", "&View|Zoom in", "reader", "triggered", QStringLiteral("Zoom in"));
    row("zoom out", "&View|Zoom out", "reader", "triggered", QStringLiteral("Zoom out"));
    // Fit width is chosen first so that the switch to Fit page is visible. The words in the before
    // column are matched by substring, so "reader, fit width" brings about both.
    row("fit page", "&View|Fit page", "reader, fit width", "fit", QStringLiteral("Fit page"));
    row("fit width", "&View|Fit width", "reader", "fit", QStringLiteral("Fit width"));
    row("rotate", "&View|Rotate page", "reader", "triggered", QStringLiteral("Rotate"));
    row("two pages", "&View|Two pages", "reader", "checked", QStringLiteral("Two pages"));
    row("scroll", "&View|Scroll mode", "reader", "checked", QStringLiteral("Scroll"));
    // The button's object name serves as the row name and as the expected value, by which the test
    // finds the button again.
    for (const char *button :
         {"playlistAdd", "playlistOpenFile", "playlistSaveFile", "playlistExport", "playlistImport",
          "playlistUp", "playlistDown", "playlistRemove", "playlistClear"}) {
        // Maps object names to menu texts. A button added to the list above needs an entry here
        // too, otherwise its path ends in an empty item text.
        static const QMap<QByteArray, const char *> items{{"playlistAdd", "Add PDFs..."},
                                                          {"playlistOpenFile", "Open playlist..."},
                                                          {"playlistSaveFile", "Save playlist..."},
                                                          {"playlistExport", "Export with PDFs..."},
                                                          {"playlistImport", "Import package..."},
                                                          {"playlistUp", "Move up"},
                                                          {"playlistDown", "Move down"},
                                                          {"playlistRemove", "Remove"},
                                                          {"playlistClear", "Clear All"}};
        QTest::newRow(button) << QStringLiteral("&Playlist|") + QLatin1String(items.value(button))
                              << QString() << QStringLiteral("clicked")
                              << QVariant(QString::fromLatin1(button));
    }
    row("external", "P&resentation|Output on external screen", "", "output on", QStringLiteral("B"));
    row("full screen", "P&resentation|Full screen output", "", "output on", QStringLiteral("A"));
    // Pages count from 0, so "page 2" is the third page and Previous leads to 1. Next starts from
    // page 0 and gives 1, and the last of the four pages is 3.
    row("previous", "P&resentation|Previous", "page 2", "page", 1);
    row("next", "P&resentation|Next", "", "page", 1);
    row("first", "P&resentation|First slide", "page 2", "page", 0);
    row("last", "P&resentation|Last slide", "", "page", 3);
    row("blackout", "P&resentation|Blackout", "", "blackout", true);
    // An empty screen name stands for an output window that is no longer visible.
    row("exit", "P&resentation|Exit presentation", "output", "output on", QString());
    // Timer values have the form "state or clock, button". The optional second part names the
    // button that must appear pressed right after the trigger.
    row("start timer", "P&resentation|Timer|Start timer", "", "timer", QStringLiteral("running, timerStart"));
    row("pause timer", "P&resentation|Timer|Pause timer", "timer running", "timer",
        QStringLiteral("paused, timerStart"));
    row("reset timer", "P&resentation|Timer|Reset timer", "timer running", "timer",
        QStringLiteral("10:00, timerReset"));
    // The clock starts at 10:00, so one minute more gives 11:00, and ten seconds more gives 10:10
    // further down. The rows for seconds name no button, so only their clock is compared.
    row("+1 minute", "P&resentation|Timer|+1 minute", "", "timer", QStringLiteral("11:00, timerUp"));
    row("-1 minute", "P&resentation|Timer|-1 minute", "", "timer", QStringLiteral("09:00, timerDown"));
    row("+10 seconds", "P&resentation|Timer|+10 seconds", "", "timer", QStringLiteral("10:10"));
    row("-10 seconds", "P&resentation|Timer|-10 seconds", "", "timer", QStringLiteral("09:50"));
    row("setup", "&Settings|Setup...", "", "shown", QStringLiteral("setupDialog"));
    row("clicker", "&Settings|Clicker and keyboard...", "", "dialog", QStringLiteral("Clicker and keyboard"));
    row("about", "&Help|About KorlamiPDFpresenter", "", "dialog",
        QStringLiteral("About KorlamiPDFpresenter"));
}

// Runs one row in four stages: bring about the starting state, attach spies, trigger the item,
// then check its effect. The order matters, because spies and the remembered panel state must
// exist before the trigger.
void MenusTest::everyItemReachesItsTarget() {
    QFETCH(QString, path);
    QFETCH(QString, before);
    QFETCH(QString, check);
    QFETCH(QVariant, expected);
    MainWindow *window = windowWithDeck();
    QVERIFY(window);

    if (before.contains(QLatin1String("reader")))
        child<QAbstractButton>(window, "modeReader")->click();
    if (before.contains(QLatin1String("fit width")))
        fitBox(window)->setCurrentIndex(fitBox(window)->findText(QStringLiteral("Fit width")));
    if (before.contains(QLatin1String("page 2"))) {
        // Goes straight to the presentation, so that the row tests only the menu item's own step,
        // then waits until the page has really changed.
        window->presentation()->goToPage(2);
        QTRY_COMPARE(window->presentation()->currentPage(), 2);
    }
    if (before.contains(QLatin1String("output"))) {
        child<QAbstractButton>(window, "outputHeaderButton")->click();
        // Waits for the output to show, since otherwise the later check that it is hidden could
        // pass without the item having done anything.
        QTRY_VERIFY(window->outputWindow()->isVisible());
    }
    if (before.contains(QLatin1String("timer running")))
        child<QAbstractButton>(window, "timerStart")->click();

    // Held by pointer because the object to watch depends on the check, while the spy has to live
    // until the result is read after the trigger.
    std::unique_ptr<QSignalSpy> clicked;
    std::unique_ptr<QSignalSpy> triggered;
    if (check == QLatin1String("clicked")) {
        // The button's own work belongs to its room; here only the way to it counts.
        auto *button = window->findChild<QAbstractButton *>(expected.toString());
        QVERIFY(button);
        // Cuts every receiver of clicked, so no file dialog or playlist change follows. It must
        // come before the spy is made, or the spy would be disconnected too.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        // A disabled button ignores click(), and the item must be enabled below; Back, for one,
        // takes its enabled state from its button. Enabling the button makes the row independent
        // of what the playlist contains.
        button->setEnabled(true);
        clicked = std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked);
    } else if (check == QLatin1String("triggered")) {
        triggered =
            std::make_unique<QSignalSpy>(toolBarAction(window, expected.toString()), &QAction::triggered);
    }
    auto *panel = window->findChild<PlaylistPanel *>(QStringLiteral("playlistPanel"));
    QVERIFY(panel);
    // Remembered because the item toggles the panel: the check is that the state has flipped,
    // whichever it was.
    const bool collapsed = panel->collapsed();

    // Looked up after the setup, so the menu opens with the state the row asked for, for example
    // with "Pause timer" once the timer runs.
    QAction *action = item(window, path);
    QVERIFY2(action, qPrintable(path));
    QVERIFY2(action->isEnabled(), qPrintable(path));
    // In place before the trigger, because a modal dialog would keep trigger() from returning
    // until something answers it.
    DialogAnswerer answers;
    action->trigger();

    if (check == QLatin1String("dialog")) {
        QTRY_VERIFY(!answers.titles.isEmpty());
        QCOMPARE(answers.titles.first(), expected.toString());
    } else if (check == QLatin1String("pages")) {
        // Closing is given time to take effect: QTRY_COMPARE keeps the event loop running and
        // retries until the page count is 0 or its time is up.
        QTRY_COMPARE(window->pdfService()->pageCount(), expected.toInt());
    } else if (check == QLatin1String("window shown")) {
        QCOMPARE(window->isVisible(), expected.toBool());
    } else if (check == QLatin1String("shown")) {
        QTRY_VERIFY(child<QWidget>(window, qPrintable(expected.toString()))->isVisible());
    } else if (check == QLatin1String("clicked")) {
        QCOMPARE(clicked->size(), 1);
    } else if (check == QLatin1String("presenter mode")) {
        QCOMPARE(child<QAbstractButton>(window, "modePresenter")->isChecked(), expected.toBool());
    } else if (check == QLatin1String("panel toggled")) {
        QCOMPARE(panel->collapsed(), !collapsed);
    } else if (check == QLatin1String("arrow")) {
        QCOMPARE(int(child<QToolButton>(window, "pagesToggle")->arrowType()), expected.toInt());
    } else if (check == QLatin1String("triggered")) {
        QCOMPARE(triggered->size(), 1);
    } else if (check == QLatin1String("fit")) {
        QCOMPARE(fitBox(window)->currentText(), expected.toString());
    } else if (check == QLatin1String("checked")) {
        QVERIFY(toolBarCheckBox(window, expected.toString())->isChecked());
        // The tool bar's check box and the menu item must agree, so both are tested after the one
        // trigger.
        QVERIFY(action->isChecked());
    } else if (check == QLatin1String("output on")) {
        OutputWindow *output = window->outputWindow();
        if (expected.toString().isEmpty()) {
            QTRY_VERIFY(!output->isVisible());
        } else {
            QTRY_VERIFY(output->isVisible());
            // Visibility alone wouldn't tell the external output from the full screen one; the
            // name of the screen does.
            QCOMPARE(output->screen()->name(), expected.toString());
        }
    } else if (check == QLatin1String("page")) {
        QTRY_COMPARE(window->presentation()->currentPage(), expected.toInt());
    } else if (check == QLatin1String("blackout")) {
        QCOMPARE(window->presentation()->blackout(), expected.toBool());
        // The menu flashes the blackout buttons as the key does.
        QVERIFY(child<QAbstractButton>(window, "blackoutButton")->isDown());
    } else if (check == QLatin1String("timer")) {
        // "running, timerStart" splits into the state "running" and the button "timerStart". The
        // button offers the opposite action, so a running timer is recognised by "Pause" and a
        // paused one by "Start"; any other first part, such as "09:50", is compared with the
        // clock.
        const QStringList parts = expected.toString().split(QStringLiteral(", "));
        if (parts.first() == QLatin1String("running") || parts.first() == QLatin1String("paused"))
            QCOMPARE(child<QAbstractButton>(window, "timerStart")->text(),
                     parts.first() == QLatin1String("running") ? QStringLiteral("Pause")
                                                               : QStringLiteral("Start"));
        else
            QCOMPARE(clock(window), parts.first());
        // The menu flashes the same button as the key.
        if (parts.size() > 1)
            QVERIFY(child<QAbstractButton>(window, qPrintable(parts.at(1)))->isDown());
    } else {
        // Makes a mistyped check in a data row fail instead of passing with nothing tested.
        QFAIL("unknown check");
    }
}

// Switches modes with the buttons and reads the menu after each switch, then goes the other way
// and switches with the menu item.
void MenusTest::modeItemsFollowTheModeSwitch() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    const QStringList readerItems{QStringLiteral("Zoom in"),     QStringLiteral("Zoom out"),
                                  QStringLiteral("Fit page"),    QStringLiteral("Fit width"),
                                  QStringLiteral("Rotate page"), QStringLiteral("Two pages"),
                                  QStringLiteral("Scroll mode")};
    // Ends in presenter mode, so that the reader item triggered after the loop has a real change
    // to make.
    for (const bool presenter : {true, false, true}) {
        child<QAbstractButton>(window, presenter ? "modePresenter" : "modeReader")->click();
        QCOMPARE(item(window, QStringLiteral("&View|Presenter"))->isChecked(), presenter);
        QCOMPARE(item(window, QStringLiteral("&View|PDF Reader"))->isChecked(), !presenter);
        // These items apply to the reader only, so they must be enabled exactly when presenter
        // mode is off.
        for (const QString &text : readerItems)
            QVERIFY2(item(window, QStringLiteral("&View|") + text)->isEnabled() == !presenter,
                     qPrintable(text));
    }
    // The item works as the button does, check states included.
    item(window, QStringLiteral("&View|PDF Reader"))->trigger();
    QVERIFY(child<QAbstractButton>(window, "modeReader")->isChecked());
    QVERIFY(!item(window, QStringLiteral("&View|Presenter"))->isChecked());
    // Compares pointers: the action found by object name must be the very item in the menu, not a
    // second action with the same text.
    QCOMPARE(window->findChild<QAction *>(QStringLiteral("presenterModeAction")),
             item(window, QStringLiteral("&View|Presenter")));
}

void MenusTest::presentationMenuShowsTheStateWhenOpened() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    // Read before any output exists, to give the later check marks something to differ from.
    QVERIFY(!item(window, QStringLiteral("P&resentation|Output on external screen"))->isChecked());
    QVERIFY(!item(window, QStringLiteral("P&resentation|Full screen output"))->isChecked());
    // The text is the test here: item() finds "Blackout" and "Start timer" only while the menu
    // carries those names.
    QVERIFY(item(window, QStringLiteral("P&resentation|Blackout")));
    QVERIFY(item(window, QStringLiteral("P&resentation|Timer|Start timer")));

    item(window, QStringLiteral("P&resentation|Full screen output"))->trigger();
    QTRY_VERIFY(window->outputWindow()->isVisible());
    // Blackout and timer are changed outside the menu, so the new texts below can only come from
    // the menu following the state.
    window->presentation()->setBlackout(true);
    child<QAbstractButton>(window, "timerStart")->click();
    QVERIFY(item(window, QStringLiteral("P&resentation|Full screen output"))->isChecked());
    // Both output items are expected to be checked while the output shows, even though only the
    // full screen item was triggered.
    QVERIFY(item(window, QStringLiteral("P&resentation|Output on external screen"))->isChecked());
    QVERIFY(item(window, QStringLiteral("P&resentation|Resume")));
    QVERIFY(item(window, QStringLiteral("P&resentation|Timer|Pause timer")));
}

// Tests the link in both directions: first the check box is changed and the item must follow, then
// the item is triggered and the check box must follow.
void MenusTest::twoPagesAndScrollFollowTheirCheckBoxes() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    child<QAbstractButton>(window, "modeReader")->click();
    // Each pair is the menu text and the check box text, which differ for scrolling: "Scroll mode"
    // against "Scroll".
    for (const auto &[label, box] :
         {std::pair{"Two pages", "Two pages"}, std::pair{"Scroll mode", "Scroll"}}) {
        // Fetched once per pair and not looked up again, so the comparisons after each change show
        // that the item follows at once, without its menu being opened anew.
        QAction *action = item(window, QStringLiteral("&View|") + QLatin1String(label));
        QCheckBox *check = toolBarCheckBox(window, QLatin1String(box));
        QVERIFY(action->isCheckable());
        QCOMPARE(action->isChecked(), check->isChecked());
        check->setChecked(!check->isChecked());
        QCOMPARE(action->isChecked(), check->isChecked());
        action->trigger();
        QCOMPARE(check->isChecked(), action->isChecked());
    }
}

// Sets the button's enabled state directly and opens the menu again for each value, so the item
// has to match in both states whatever the playlist holds.
void MenusTest::backFollowsThePlaylistsButton() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    auto *back = child<QAbstractButton>(window, "playlistBack");
    for (const bool enabled : {false, true}) {
        back->setEnabled(enabled);
        QCOMPARE(item(window, QStringLiteral("&Edit|Back (undo last change)"))->isEnabled(), enabled);
    }
}

void MenusTest::shortcutsAndRoles() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    // Standard keys stand for the platform's own bindings, so the list holds on each system. Next
    // is listed with an empty sequence: its menu item must carry no shortcut, although the key
    // hints show Right at the next button.
    const QList<std::pair<QString, QKeySequence>> shortcuts{
        {QStringLiteral("&File|&Open PDF..."), QKeySequence(QKeySequence::Open)},
        {QStringLiteral("&File|Close document"), QKeySequence(QKeySequence::Close)},
        {QStringLiteral("&File|Quit"), QKeySequence(QKeySequence::Quit)},
        {QStringLiteral("&Edit|Search..."), QKeySequence(QKeySequence::Find)},
        {QStringLiteral("&View|Zoom in"), QKeySequence(QKeySequence::ZoomIn)},
        {QStringLiteral("&View|Zoom out"), QKeySequence(QKeySequence::ZoomOut)},
        {QStringLiteral("&Settings|Setup..."), QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {QStringLiteral("P&resentation|Next"), QKeySequence()},
    };
    for (const auto &[path, keys] : shortcuts)
        QVERIFY2(item(window, path)->shortcut() == keys, qPrintable(path));
    // On macOS Qt moves items into the application menu according to their role. NoRole keeps Quit
    // and Setup where they are, where the default role could move them because of their text.
    QCOMPARE(item(window, QStringLiteral("&Help|About KorlamiPDFpresenter"))->menuRole(), QAction::AboutRole);
    QCOMPARE(item(window, QStringLiteral("&Help|Check for new version..."))->menuRole(),
             QAction::ApplicationSpecificRole);
    QCOMPARE(item(window, QStringLiteral("&File|Quit"))->menuRole(), QAction::NoRole);
    QCOMPARE(item(window, QStringLiteral("&Settings|Setup..."))->menuRole(), QAction::NoRole);
    // The object names must lead to the same action objects as the menu paths, so code that finds
    // an action by name acts on the real menu item.
    QCOMPARE(window->findChild<QAction *>(QStringLiteral("findAction")),
             item(window, QStringLiteral("&Edit|Search...")));
    QCOMPARE(window->findChild<QAction *>(QStringLiteral("setupAction")),
             item(window, QStringLiteral("&Settings|Setup...")));
    QCOMPARE(window->findChild<QAction *>(QStringLiteral("playlistAction")),
             item(window, QStringLiteral("&View|Show / hide playlist")));
    // Compares the whole list, so a missing, extra or reordered menu fails, as does a changed
    // ampersand.
    QStringList titles;
    const QList<QAction *> menus = window->menuBar()->actions();
    for (QAction *menu : menus)
        titles << menu->text();
    QCOMPARE(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                                  QStringLiteral("&Playlist"), QStringLiteral("P&resentation"),
                                  QStringLiteral("&Settings"), QStringLiteral("&Help")}));
}

void MenusTest::keyHintsShowWhileAltIsHeld() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    // Activation has to be over first, because losing it hides the hints, as the end of this test
    // checks.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Collects the visible hints by their text. The map sorts its keys, so the expected list below
    // must be in sorted order, and two hints with equal text would count as one.
    const auto shown = [window] {
        QMap<QString, QLabel *> labels;
        const QList<QLabel *> hints = window->findChildren<QLabel *>(QStringLiteral("shortcutHint"));
        for (QLabel *hint : hints)
            if (hint->isVisible())
                labels.insert(hint->text(), hint);
        return labels;
    };
    QVERIFY(shown().isEmpty());
    QTest::keyPress(window, Qt::Key_Alt);
    const QMap<QString, QLabel *> hints = shown();
    // Presenter mode: the reader's tool bar buttons are hidden and show none.
    QCOMPARE(
        hints.keys(),
        (QStringList{QStringLiteral("B"), QStringLiteral("Esc"), QStringLiteral("Left"), QStringLiteral("R"),
                     QStringLiteral("Right"), QStringLiteral("Shift+Down \u22121 min"),
                     QStringLiteral("Shift+Left \u221210 s"), QStringLiteral("Shift+Right +10 s"),
                     QStringLiteral("Shift+Up +1 min"), QStringLiteral("T")}));
    // The hint belongs 4 pixels to the right of the button and centred on its height. For a button
    // 40 wide and 30 high and a hint 16 high, that is (44, 7) from the button's corner, which
    // mapTo turns into window coordinates.
    QWidget *up = child<QWidget>(window, "timerUp");
    QLabel *upHint = hints.value(QStringLiteral("Shift+Up +1 min"));
    QCOMPARE(upHint->pos(),
             up->mapTo(window, QPoint(up->width() + 4, (up->height() - upHint->height()) / 2)));
    // Here the hint is centred on the button's width and straddles its top edge. With a button 60
    // wide and a hint 40 wide and 16 high, the offset is (10, -8).
    QWidget *next = child<QWidget>(window, "nextButton");
    QLabel *nextHint = hints.value(QStringLiteral("Right"));
    QCOMPARE(nextHint->pos(),
             next->mapTo(window, QPoint((next->width() - nextHint->width()) / 2, -(nextHint->height() / 2))));
    QTest::keyRelease(window, Qt::Key_Alt);
    QVERIFY(shown().isEmpty());

    QTest::keyPress(window, Qt::Key_Alt);
    QVERIFY(!shown().isEmpty());
    // Stands for switching to another window with Alt still held, when the release may never reach
    // this window; the hints must go without it. sendEvent delivers at once, so the event can live
    // on the stack and the result is checked directly.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(window, &deactivate);
    QVERIFY(shown().isEmpty());
}

// Supplies main() with an application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MenusTest)
#include "tst_menus.moc"
