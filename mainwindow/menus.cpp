/*
 * Fills the menu bar and ties each item to something that already does the work: a button found by
 * object name, a reader control, or one of the operations the window hands over. The build methods
 * run once from the constructor and go through three helpers, of which addClick() and
 * addDispatch() both end in addItem(). State flows back in two ways: the mode switch and the two
 * check boxes report changes at once, while the Presentation menu and the Back item read the
 * current state each time their menu opens.
 */
#include "mainwindow/menus.h"

#include "input/inputrouter.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Searches all descendants of the window on every call, so nothing is cached that could go stale.
// The result is null when no such button exists or when the object with that name is not a button,
// and callers have to check for it.
QAbstractButton *button(QMainWindow *window, const char *name) {
    return window->findChild<QAbstractButton *>(QLatin1String(name));
}

// A check box and a checkable item that set each other.
void mirror(QAction *item, QCheckBox *box) {
    // The item takes over the state of the box before the two are connected, so setting up changes
    // nothing in the reader. The pair of connections cannot loop, because toggled is sent only on
    // a real change: the box checks the item, the item sets the box to the value it already has,
    // and it ends there.
    item->setCheckable(true);
    item->setChecked(box->isChecked());
    QObject::connect(item, &QAction::toggled, box, &QCheckBox::setChecked);
    QObject::connect(box, &QCheckBox::toggled, item, &QAction::setChecked);
}

} // namespace

// The operations are moved into the member before the menus are built, because the build methods
// read them from there. The window is the parent and deletes this object with itself.
Menus::Menus(QMainWindow *window, Operations operations, const ReaderControls &reader)
    : QObject(window)
    , m_window(window)
    , m_operations(std::move(operations)) {
    buildFile();
    buildEdit();
    buildView(reader);
    buildPlaylist();
    buildPresentation();
    buildSettings();
    buildHelp();
    // Has to come after buildView(), which creates the items that followMode() changes. The direct
    // call is needed because toggled reports only later changes, not the mode the button is
    // already in.
    if (QAbstractButton *presenter = button(window, "modePresenter")) {
        connect(presenter, &QAbstractButton::toggled, this, &Menus::followMode);
        followMode(presenter->isChecked());
    }
}

Menus::~Menus() = default;

// Whether there is an operation is decided here, once: an item built with an empty one is disabled
// and has no connection, so filling in the operation later would not bring it to life.
QAction *Menus::addItem(QMenu *menu, const QString &label, const std::function<void()> &operation) {
    QAction *item = menu->addAction(label);
    // Without this, Qt on macOS guesses a role from the item's text and may move entries with
    // words like "Setup" or "Quit" into the application menu. Callers that want a role set it
    // afterwards.
    item->setMenuRole(QAction::NoRole);
    if (operation)
        connect(item, &QAction::triggered, this, [operation] { operation(); });
    else
        item->setEnabled(false);
    return item;
}

// The item is enabled even if the button does not exist yet, since the lookup waits for the click.
// A missing button makes the item do nothing, and so does a disabled one, because click() ignores
// it. Only the pointer to the name is kept, so pass a string literal or something else that
// outlives the menu.
QAction *Menus::addClick(QMenu *menu, const QString &label, const char *buttonName) {
    return addItem(menu, label, [this, buttonName] {
        if (QAbstractButton *target = button(m_window, buttonName))
            target->click();
    });
}

// The item always gets an operation and so starts enabled. The dispatch function is called without
// a check, so the window must supply it.
QAction *Menus::addDispatch(QMenu *menu, const QString &label, Action action) {
    return addItem(menu, label, [this, action] { m_operations.dispatch(action); });
}

void Menus::buildFile() {
    QMenu *file = m_window->menuBar()->addMenu(tr("&File"));
    addItem(file, tr("&Open PDF..."), m_operations.openDocument)->setShortcut(QKeySequence::Open);
    m_recent = file->addMenu(tr("Recent documents"));
    // Submenus do not pass through addItem(), so their role has to be cleared by hand, here and
    // for the submenus of the Presentation menu.
    m_recent->menuAction()->setMenuRole(QAction::NoRole);
    addItem(file, tr("Close document"), m_operations.closeDocument)->setShortcut(QKeySequence::Close);
    file->addSeparator();
    addItem(file, tr("Save ink into a copy"), m_operations.saveInk);
    addItem(file, tr("Save ink into a copy as..."), m_operations.saveInkAs);
    file->addSeparator();
    // Closing the window instead of ending the application sends a close event first, which the
    // window can use to refuse.
    addItem(file, tr("Quit"), [this] { m_window->close(); })->setShortcut(QKeySequence::Quit);
}

void Menus::buildEdit() {
    QMenu *edit = m_window->menuBar()->addMenu(tr("&Edit"));
    QAction *search = addItem(edit, tr("Search..."), m_operations.search);
    search->setObjectName(QStringLiteral("findAction"));
    search->setShortcut(QKeySequence::Find);
    QAction *back = addClick(edit, tr("Back (undo last change)"), "playlistBack");
    // The playlist's Back button knows whether there is anything to undo.
    connect(edit, &QMenu::aboutToShow, this, [this, back] {
        // Read each time the menu opens, so a change of the button while the menu is closed needs
        // no signal. Without the button the item is disabled.
        QAbstractButton *target = button(m_window, "playlistBack");
        back->setEnabled(target && target->isEnabled());
    });
}

void Menus::buildView(const ReaderControls &reader) {
    QMenu *view = m_window->menuBar()->addMenu(tr("&View"));
    m_view = view;
    // The group keeps the mark on exactly the picked mode, even when the item already checked is
    // picked again. The click on the button then makes the real switch, and followMode() confirms
    // the marks.
    auto *modes = new QActionGroup(view);
    modes->setExclusive(true);
    m_readerMode = addClick(view, tr("PDF Reader"), "modeReader");
    m_presenterMode = addClick(view, tr("Presenter"), "modePresenter");
    m_presenterMode->setObjectName(QStringLiteral("presenterModeAction"));
    for (QAction *mode : {m_readerMode, m_presenterMode}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    view->addSeparator();
    addItem(view, tr("Show / hide playlist"), m_operations.togglePlaylist)
        ->setObjectName(QStringLiteral("playlistAction"));
    // Remembered because addToView() uses this item as its anchor.
    m_pagesItem = addClick(view, tr("Show / hide PAGES"), "pagesToggle");
    view->addSeparator();

    // Turns a missing action into an empty function, which addItem() answers with a disabled item,
    // so no null pointer is ever triggered.
    const auto trigger = [](QAction *action) -> std::function<void()> {
        if (!action)
            return {};
        return [action] { action->trigger(); };
    };
    QAction *zoomIn = addItem(view, tr("Zoom in"), trigger(reader.zoomIn));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    QAction *zoomOut = addItem(view, tr("Zoom out"), trigger(reader.zoomOut));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    // Picks the entry by its visible text, so the combo box must hold exactly the same translated
    // text as given here. With no match findText() returns -1, and the box would be left without a
    // current entry.
    const auto fit = [combo = reader.fitMode](const QString &mode) -> std::function<void()> {
        if (!combo)
            return {};
        return [combo, mode] { combo->setCurrentIndex(combo->findText(mode)); };
    };
    QAction *fitPage = addItem(view, tr("Fit page"), fit(tr("Fit page")));
    QAction *fitWidth = addItem(view, tr("Fit width"), fit(tr("Fit width")));
    QAction *rotate = addItem(view, tr("Rotate page"), trigger(reader.rotate));
    // The check boxes carry the behaviour; the items only set them.
    QAction *twoPages = view->addAction(tr("Two pages"));
    QAction *scroll = view->addAction(tr("Scroll mode"));
    // These items are added without addItem(), which would disable them for want of an operation.
    // Each one is tied to its check box or, if there is none, disabled.
    for (const auto &[item, box] : {std::pair{twoPages, reader.twoPages}, std::pair{scroll, reader.scroll}}) {
        item->setMenuRole(QAction::NoRole);
        if (box)
            mirror(item, box);
        else
            item->setEnabled(false);
    }
    // Items without a control to reach stay disabled in both modes.
    for (QAction *item : {zoomIn, zoomOut, fitPage, fitWidth, rotate, twoPages, scroll})
        if (item->isEnabled())
            m_readerItems.append(item);
}

// The new menu goes in front of whatever follows the PAGES item. As built, that item has index 4
// and a separator follows at 5, so the menu lands between the two. A second menu is again put at 5
// and so stands before the first. If nothing follows the item, the null pointer makes insertMenu()
// append.
void Menus::addToView(QMenu *menu) {
    const QList<QAction *> items = m_view->actions();
    const qsizetype after = items.indexOf(m_pagesItem) + 1;
    m_view->insertMenu(after < items.size() ? items.at(after) : nullptr, menu);
}

void Menus::buildPlaylist() {
    // Each entry clicks a button of the playlist, so the buttons' own enabled state decides
    // whether anything happens; the entries themselves are not greyed out.
    QMenu *playlist = m_window->menuBar()->addMenu(tr("&Playlist"));
    addClick(playlist, tr("Add PDFs..."), "playlistAdd");
    addClick(playlist, tr("Open playlist..."), "playlistOpenFile");
    addClick(playlist, tr("Save playlist..."), "playlistSaveFile");
    addClick(playlist, tr("Export with PDFs..."), "playlistExport");
    addClick(playlist, tr("Import package..."), "playlistImport");
    playlist->addSeparator();
    addClick(playlist, tr("Move up"), "playlistUp");
    addClick(playlist, tr("Move down"), "playlistDown");
    addClick(playlist, tr("Remove"), "playlistRemove");
    addClick(playlist, tr("Clear All"), "playlistClear");
}

void Menus::buildPresentation() {
    QMenu *show = m_window->menuBar()->addMenu(tr("P&resentation"));
    // A pick flips the item's own mark before the button is clicked. If the button does not
    // follow, the mark is wrong only until the menu opens again and copies the button's state.
    QAction *external = addClick(show, tr("Output on external screen"), "outputHeaderButton");
    external->setCheckable(true);
    QAction *fullscreen = addItem(show, tr("Full screen output"), m_operations.toggleFullscreen);
    fullscreen->setCheckable(true);
    QAction *stage = addClick(show, tr("Stage display"), "stageToggle");
    stage->setCheckable(true);
    show->addSeparator();
    addDispatch(show, tr("Previous"), Action::PreviousSlide);
    addDispatch(show, tr("Next"), Action::NextSlide);
    addDispatch(show, tr("First slide"), Action::FirstSlide);
    addDispatch(show, tr("Last slide"), Action::LastSlide);
    QAction *blackout = addDispatch(show, tr("Blackout"), Action::ToggleBlackout);
    addDispatch(show, tr("Exit presentation"), Action::ExitPresentation);
    show->addSeparator();

    // The same key actions as the timer's keys, so the menu flashes the same buttons.
    QMenu *timer = show->addMenu(tr("Timer"));
    timer->menuAction()->setMenuRole(QAction::NoRole);
    QAction *startTimer = addDispatch(timer, tr("Start timer"), Action::ToggleTimer);
    addDispatch(timer, tr("Reset timer"), Action::ResetTimer);
    timer->addSeparator();
    addDispatch(timer, tr("+1 minute"), Action::TimerPlusMinute);
    addDispatch(timer, tr("-1 minute"), Action::TimerMinusMinute);
    addDispatch(timer, tr("+10 seconds"), Action::TimerPlusTenSeconds);
    addDispatch(timer, tr("-10 seconds"), Action::TimerMinusTenSeconds);
    timer->addSeparator();
    QAction *outputCountdown =
        addDispatch(timer, tr("Countdown on the output"), Action::ToggleOutputCountdown);
    outputCountdown->setCheckable(true);
    // The countdown can also be switched elsewhere, so the mark is taken from the option button at
    // each opening and is off when there is none.
    connect(timer, &QMenu::aboutToShow, this, [this, outputCountdown] {
        const QAbstractButton *option = button(m_window, "outputCountdownOption");
        outputCountdown->setChecked(option && option->isChecked());
    });

    QMenu *pointer = show->addMenu(tr("Pointing and ink"));
    pointer->menuAction()->setMenuRole(QAction::NoRole);
    // The labels come from the input router, so an action has the same name here as the router
    // gives it. The order of this list is the order in the menu.
    for (const Action action : {Action::LaserPointer, Action::Spotlight, Action::HighlightBox,
                                Action::ZoomBox, Action::Pen, Action::Highlighter, Action::Eraser,
                                Action::UndoInk, Action::ClearInk, Action::Overview, Action::BackToPrevious})
        addDispatch(pointer, InputRouter::actionLabel(action), action);

    show->addSeparator();
    QAction *rehearse = addDispatch(show, tr("Rehearse talk"), Action::RehearseTalk);
    rehearse->setObjectName(QStringLiteral("rehearseAction"));
    QAction *questions = addDispatch(show, tr("Pause for questions"), Action::PauseForQuestions);
    questions->setObjectName(QStringLiteral("pauseForQuestionsAction"));
    addItem(show, tr("Budgets..."), m_operations.showBudgets)->setObjectName(QStringLiteral("budgetsAction"));

    // Brings texts and marks up to date just before the menu is seen. setChecked() does not send
    // triggered, so none of this runs an operation. The blackout and timer queries must be set;
    // the rehearsal and question queries may be empty, and their items then keep the normal text.
    connect(show, &QMenu::aboutToShow, this,
            [this, external, fullscreen, stage, blackout, startTimer, rehearse, questions] {
                const QAbstractButton *header = button(m_window, "outputHeaderButton");
                const QAbstractButton *full = button(m_window, "fullscreenButton");
                external->setChecked(header && header->isChecked());
                // Without an external screen the button is disabled, and so is its item.
                external->setEnabled(header && header->isEnabled());
                // Only the mark is copied here, not the enabled state, because the button is
                // disabled in presenter mode while the item has to keep working.
                fullscreen->setChecked(full && full->isChecked());
                const QAbstractButton *stageButton = button(m_window, "stageToggle");
                stage->setChecked(stageButton && stageButton->isChecked());
                stage->setEnabled(stageButton && stageButton->isEnabled());
                blackout->setText(m_operations.blackout() ? tr("Resume") : tr("Blackout"));
                startTimer->setText(m_operations.timerRunning() ? tr("Pause timer") : tr("Start timer"));
                rehearse->setText(m_operations.rehearsing && m_operations.rehearsing() ? tr("End rehearsal")
                                                                                       : tr("Rehearse talk"));
                questions->setText(m_operations.pausedForQuestions && m_operations.pausedForQuestions()
                                       ? tr("Resume after questions")
                                       : tr("Pause for questions"));
            });
}

void Menus::buildSettings() {
    QMenu *settings = m_window->menuBar()->addMenu(tr("&Settings"));
    QAction *setup = addItem(settings, tr("Setup..."), m_operations.showSetup);
    setup->setObjectName(QStringLiteral("setupAction"));
    // Qt::CTRL stands for the Command key on macOS, where this is the usual shortcut for settings.
    setup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addItem(settings, tr("Clicker and keyboard..."), m_operations.showClicker);
    addItem(settings, tr("Phone remote..."), m_operations.showRemote)
        ->setObjectName(QStringLiteral("remoteAction"));
}

void Menus::buildHelp() {
    QMenu *help = m_window->menuBar()->addMenu(tr("&Help"));
    // These two replace the role that addItem() cleared, so that macOS shows them in the
    // application menu; on other platforms they stay under Help.
    addItem(help, tr("About KorlamiPDFpresenter"), m_operations.showAbout)->setMenuRole(QAction::AboutRole);
    addItem(help, tr("Check for new version..."), m_operations.checkForUpdates)
        ->setMenuRole(QAction::ApplicationSpecificRole);
}

// Runs on every change of the mode switch, whether it came from the button or the menu. Setting
// the marks sends no triggered signal, so the button is not clicked a second time.
void Menus::followMode(bool presenter) {
    m_readerMode->setChecked(!presenter);
    m_presenterMode->setChecked(presenter);
    // A disabled item also loses its shortcut, so the zoom keys of this menu do nothing in
    // presenter mode.
    for (QAction *item : std::as_const(m_readerItems))
        item->setEnabled(!presenter);
}
