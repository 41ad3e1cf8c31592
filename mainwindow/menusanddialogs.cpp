// The menus, the dialogs they open and the key hints: how the window hands them its services and
// buttons, and what their changes do to the output.

#include "mainwindow/mainwindow.h"

#include "input/clickerdialog.h"
#include "input/inputrouter.h"
#include "input/keyhints.h"
#include "mainwindow/aboutdialog.h"
#include "mainwindow/menus.h"
#include "mainwindow/outputcontroller.h"
#include "mainwindow/playlistroom.h"
#include "mainwindow/presenterpage.h"
#include "mainwindow/readerpage.h"
#include "mainwindow/remoteroom.h"
#include "mainwindow/setupdialog.h"
#include "mainwindow/timingroom.h"
#include "mainwindow/updatecontroller.h"
#include "pdf/pdfservice.h"
#include "pointer/annotatedcopy.h"
#include "pointer/slidepointer.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "stage/outputcountdown.h"
#include "stage/stagedisplay.h"
#include "timer/countdown.h"
#include "timer/timerlabel.h"
#include "timer/timerpanel.h"
#include "widgets/arrowbutton.h"
#include "widgets/plaintext.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

// Collects the functions behind the menu items. They capture only the window and read its members
// when they run, so a room may be created later. The reader page and the pointer are used right
// here, though, and must exist before the call.
void MainWindow::buildMenus() {
    Menus::Operations operations;
    operations.openDocument = [this] { showOpenDialog(); };
    operations.closeDocument = [this] { closeDocument(); };
    operations.search = [this] { m_reader->openSearch(); };
    // The playlist room is built after the menus; it exists by the time an item is used.
    operations.togglePlaylist = [this] { m_playlist->setPanelShown(!m_playlist->panelShown()); };
    // Asks for the opposite of what the output window shows now, so the result does not depend on
    // the mark of the menu item.
    operations.toggleFullscreen = [this] { m_outputControl->toggleFullscreen(!m_output->isVisible()); };
    operations.showSetup = [this] { showSetupDialog(); };
    operations.showClicker = [this] { showClickerDialog(); };
    operations.showRemote = [this] { m_remote->showDialog(); };
    operations.showAbout = [this] { showAboutDialog(); };
    // The update room is built after the menus as well.
    operations.checkForUpdates = [this] { m_updates->checkForUpdates(false); };
    // Menu items, keys and clickers meet in dispatchAction(), so an action behaves the same
    // wherever it comes from.
    operations.dispatch = [this](Action action) { dispatchAction(action); };
    operations.blackout = [this] { return m_presentation->blackout(); };
    operations.timerRunning = [this] { return m_countdown->running(); };
    operations.showBudgets = [this] { m_timing->showBudgets(); };
    operations.rehearsing = [this] { return m_timing->rehearsing(); };
    operations.pausedForQuestions = [this] { return m_countdown->heldForQuestions(); };
    // The path is worked out when the item is used, so it belongs to the document open at that
    // time.
    operations.saveInk = [this] {
        m_pointer->saveInkCopy(annotatedcopy::defaultPath(m_service->filePath()));
    };
    operations.saveInkAs = [this] {
        const QString target = QFileDialog::getSaveFileName(this, tr("Save ink into a copy"),
                                                            annotatedcopy::defaultPath(m_service->filePath()),
                                                            tr("PDF files (*.pdf)"));
        // The file dialog returns an empty name when the user cancels, and then nothing is saved.
        if (!target.isEmpty())
            m_pointer->saveInkCopy(target);
    };
    // Both ways of saving report back through this signal. An empty error text means success and
    // gives a status message for eight seconds; anything else is shown in a box that the user has
    // to close.
    connect(m_pointer, &SlidePointer::inkCopySaved, this,
            [this](const QString &target, const QString &error) {
                if (error.isEmpty())
                    statusBar()->showMessage(tr("Ink saved into %1.").arg(QDir::toNativeSeparators(target)),
                                             8000);
                else
                    plaintext::message(this, QMessageBox::Warning, tr("Save ink"), error);
            });
    // A control left null here is allowed: its menu item is then built disabled.
    Menus::ReaderControls reader;
    reader.zoomIn = m_reader->zoomInAction();
    reader.zoomOut = m_reader->zoomOutAction();
    reader.rotate = m_reader->rotateAction();
    reader.fitMode = m_reader->fitModeBox();
    reader.twoPages = m_reader->twoPagesBox();
    reader.scroll = m_reader->scrollBox();
    // The functions move into the menus, so the local operations must not be used after this line.
    m_menus = new Menus(this, std::move(operations), reader);
    m_recentMenu = m_menus->recentMenu();
}

// Called last in buildUi(), because the remote room takes the presenter's canvas, the pointer and
// the notes room, and the key hints need the buttons of both pages and the tool bar.
void MainWindow::buildDialogs() {
    m_setup = new SetupDialog(m_settings, this);
    m_remote = new RemoteRoom(m_show.get(), m_presenter->liveCanvas(), m_countdown, pace(), m_pointer,
                              m_notesRoom, m_service.get(), m_router, m_settings, this);
    buildKeyHints();
}

// Kept apart from buildDialogs() because it links the dialogs to the output control, the stage
// display, the output countdown and the playlist. All of these must have been created before it is
// called, along with the setup dialog and the key hints.
void MainWindow::connectDialogs() {
    // The setup dialog only offers these controls. The controllers take them over beside their
    // other buttons, so a switch in the dialog and one in the window act on the same state.
    m_outputControl->setDisplayChoice(m_setup->displayChoice());
    m_outputControl->addOutputButton(m_setup->outputToggle());
    m_outputControl->setScreenInfoLabel(m_setup->screenInfo());
    m_stage->setDisplayChoice(m_setup->stageDisplayChoice());
    m_stage->addStageButton(m_setup->stageToggle());
    m_outputCountdown->addSwitch(m_setup->outputCountdownOption());
    connect(m_setup, &SetupDialog::fitWidthChanged, m_show.get(), &Show::setFitWidth);
    connect(m_setup, &SetupDialog::transitionChanged, m_show.get(), &Show::setTransition);
    connect(m_setup, &SetupDialog::manualAdvanceChanged, m_show.get(), &Show::restate);
    // A hold of Next must not outlive the window's activation: its release may never arrive.
    connect(m_keyHints, &KeyHints::deactivated, m_playlist, &PlaylistRoom::cancelHold);
}

// There is one setup dialog for the life of the window, since other objects hold its controls.
// raise() and activateWindow() matter when it is already open behind another window, where show()
// alone does nothing.
void MainWindow::showSetupDialog() {
    m_setup->show();
    m_setup->raise();
    m_setup->activateWindow();
}

// Built anew for each use and gone when it closes: exec() returns only then, so the dialog can
// live on the stack.
void MainWindow::showClickerDialog() {
    ClickerDialog dialog(m_router, m_settings, this);
    dialog.exec();
}

void MainWindow::showAboutDialog() {
    AboutDialog dialog(this);
    dialog.exec();
}

// Gives buttons and the clock a small text with the key that works them. Each hint receives a
// function instead of a finished text, so the key can be asked for again after it has been
// reassigned.
void MainWindow::buildKeyHints() {
    m_keyHints = new KeyHints(this);
    using Placement = KeyHints::Placement;
    // The inner function outlives this call, so it holds its own copy of the action and not a
    // reference.
    const auto key = [this](Action action) {
        return [this, action] { return m_router->preferredKeyText(action); };
    };
    // With the key text "M" and the caption "+1 min" the hint reads "M +1 min". An action without
    // a key gives an empty text, so that no caption stands there without its key.
    const auto captioned = [this](Action action, const QString &caption) {
        return [this, action, caption] {
            const QString text = m_router->preferredKeyText(action);
            return text.isEmpty() ? text : text + QLatin1Char(' ') + caption;
        };
    };
    TimerPanel *timer = m_presenter->timerPanel();
    m_keyHints->addKeyHint(m_presenter->previousButton(), key(Action::PreviousSlide), Placement::Above);
    m_keyHints->addKeyHint(m_presenter->nextButton(), key(Action::NextSlide), Placement::Above);
    // A hint is attached to a widget and an action is not one, so the button that shows the action
    // in the tool bar is looked up first.
    m_keyHints->addKeyHint(toolBarButton(m_reader->previousPageAction()), key(Action::PreviousSlide),
                           Placement::Above);
    m_keyHints->addKeyHint(toolBarButton(m_reader->nextPageAction()), key(Action::NextSlide),
                           Placement::Above);
    m_keyHints->addKeyHint(m_presenter->blackoutButton(), key(Action::ToggleBlackout), Placement::Above);
    m_keyHints->addKeyHint(m_reader->blackoutButton(), key(Action::ToggleBlackout), Placement::Above);
    m_keyHints->addKeyHint(timer->startButton(), key(Action::ToggleTimer), Placement::Above);
    m_keyHints->addKeyHint(timer->resetButton(), key(Action::ResetTimer), Placement::Above);
    // The button switches the output on and off, but the key shown is the one that ends the
    // presentation.
    m_keyHints->addKeyHint(m_outputHeaderButton, key(Action::ExitPresentation), Placement::Above);
    m_keyHints->addKeyHint(timer->clock()->upButton(), captioned(Action::TimerPlusMinute, tr("+1 min")),
                           Placement::Right);
    // The minus signs are written out: lupdate reads a \u escape followed by digits as a longer one.
    m_keyHints->addKeyHint(timer->clock()->downButton(), captioned(Action::TimerMinusMinute, tr("−1 min")),
                           Placement::Right);
    // The ten-second steps are shown on the clock itself, minus at the left and plus at the right.
    // One widget can carry both hints because their placements differ.
    m_keyHints->addKeyHint(timer->clock(), captioned(Action::TimerMinusTenSeconds, tr("−10 s")),
                           Placement::InsideTopLeft);
    m_keyHints->addKeyHint(timer->clock(), captioned(Action::TimerPlusTenSeconds, tr("+10 s")),
                           Placement::InsideTopRight);
}
