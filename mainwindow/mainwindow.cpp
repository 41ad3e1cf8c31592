#include "mainwindow/mainwindow.h"

#include "input/inputrouter.h"
#include "mainwindow/aboutdialog.h"
#include "mainwindow/outputcontroller.h"
#include "mainwindow/playlistroom.h"
#include "mainwindow/presenterpage.h"
#include "mainwindow/readerpage.h"
#include "mainwindow/remoteroom.h"
#include "mainwindow/setupdialog.h"
#include "mainwindow/timingroom.h"
#include "mainwindow/updatecontroller.h"
#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "playlist/playlistdocument.h"
#include "pointer/slidepointer.h"
#include "presentation/displaymanager.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "reader/thumbnailmodel.h"
#include "settings/preferences.h"
#include "settings/preferencesstore.h"
#include "stage/outputcountdown.h"
#include "stage/stagedisplay.h"
#include "timer/countdown.h"
#include "timer/timerpanel.h"
#include "widgets/controlbuttons.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>

MainWindow::MainWindow(QWidget *parent, const QString &firstDocument)
    : QMainWindow(parent)
    , m_service(std::make_unique<PdfService>()) {
    m_presentation = std::make_unique<Presentation>(m_service.get());
    m_thumbnails = std::make_unique<ThumbnailModel>(m_service.get());
    m_router = new InputRouter(this);
    m_displays = new DisplayManager(this);
    m_settings = new QSettings(this);
    // A preference that cannot be written is said at once, not only when the window closes (and
    // never, after a crash); the next change writes everything still pending.
    auto *saver = new PreferencesSaver(m_settings, this);
    connect(saver, &PreferencesSaver::saveFailed, this, [this] {
        statusBar()->showMessage(
            tr("The preferences could not be saved; the disk may be full. The next change tries again."),
            15000);
    });
    connect(saver, &PreferencesSaver::saveRecovered, this,
            [this] { statusBar()->showMessage(tr("The preferences are saved again."), 6000); });
    m_output = std::make_unique<OutputWindow>();
    m_show = std::make_unique<Show>(m_presentation.get(), m_output.get());
    m_countdown = new Countdown(m_settings, this);
    m_timing = new TimingRoom(m_service.get(), m_show.get(), m_countdown, m_settings, this);
    m_outputControl = new OutputController(m_output.get(), m_displays, this, m_settings, this);
    m_stage =
        new StageDisplay(m_show.get(), m_output.get(), m_service.get(), m_countdown, this, m_settings, this);
    m_stage->setOutputChoice([this] { return m_outputControl->chooseOutputScreen(); });
    m_outputCountdown = new OutputCountdown(m_show.get(), m_countdown, m_settings);
    // Before the rest of the window, which takes a while to build: the first frame is rendered
    // meanwhile, at the size the stored preferences give it.
    m_show->setFitWidth(prefs::outputFitWidth.read(*m_settings));
    if (!firstDocument.isEmpty() && !PlaylistDocument::isPlaylistPath(firstDocument))
        m_show->renderFirstFrameAhead(firstDocument);

    setWindowTitle(tr("KorlamiPDFpresenter"));
    resize(1280, 850);
    setAcceptDrops(true);

    m_router->loadBindings(*m_settings);

    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setSingleShot(true);
    m_layoutTimer->setInterval(120);
    connect(m_layoutTimer, &QTimer::timeout, this, &MainWindow::layoutRefresh);

    buildUi();
    buildPlaylist();
    m_presenter->timerPanel()->setPace(m_timing->pace());
    connect(m_timing, &TimingRoom::rehearsingChanged, m_presenter->timerPanel(), &TimerPanel::setRehearsing);
    m_stage->followPace(m_timing->pace());
    m_stage->followNotes(m_notesRoom);
    m_playlist->document()->setBudgetBook(m_timing->book());
    connect(m_timing, &TimingRoom::statusMessage, statusBar(), &QStatusBar::showMessage);
    m_updates = new UpdateController(this, m_settings, m_outputHeaderButton);
    m_updates->setAudienceScreen(m_output.get());
    restoreGeometry(prefs::windowGeometry.read(*m_settings));
    fitIntoScreen();
    connectSignals();

    m_outputControl->refreshDisplayChoice();
    rebuildRecentMenu();
    // The LIVE canvas and the output start with the stored effect.
    m_setup->applyTransition();
    m_presenter->restoreLayout();

    // The mode switch runs from the button's toggled signal, wired above.
    m_modePresenter->setChecked(true);
    m_show->restate();
}

// The first size and a stored geometry come from a larger screen than this one may be; a window
// taller than the screen hides its status bar and the bottom of the page strip.
void MainWindow::fitIntoScreen() {
    QScreen *at = QGuiApplication::screenAt(geometry().center());
    if (!at)
        at = screen();
    if (!at)
        return;
    const QRect area = at->availableGeometry();
    // Without a native frame yet, the frame's margins are unknown; they are small beside the area.
    QRect frame = frameGeometry();
    frame.setSize(frame.size().boundedTo(area.size()).expandedTo(minimumSizeHint()));
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(
        std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    const QMargins margins(
        geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
        frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    setGeometry(frame.marginsRemoved(margins));
}

// The presentation and the thumbnail model hold references into the service; the members go in
// reverse order, so they are gone before it.
MainWindow::~MainWindow() = default;

void MainWindow::connectSignals() {
    connect(m_service.get(), &PdfService::loaded, this, &MainWindow::onLoaded);
    connect(m_service.get(), &PdfService::closed, this, &MainWindow::onClosed);
    connect(m_service.get(), &PdfService::failed, this, &MainWindow::onFailed);
    // Each room takes its own failed renders as null images; the operator reads why here. The
    // audience's frame is the presentation's to report, in the status bar or a box.
    connect(m_service.get(), &PdfService::renderFailed, this,
            [this](const QString &channel, int, const QString &message) {
                if (channel != channels::output.name)
                    statusBar()->showMessage(message, 15000);
            });
    connect(m_service.get(), &PdfService::documentChanged, this, &MainWindow::onDocumentChanged);
    connect(m_service.get(), &PdfService::reloadFailed, this, &MainWindow::onReloadFailed);

    // After the rooms, which follow the show by themselves.
    connect(m_show.get(), &Show::stateChanged, this, &MainWindow::followShow);
    connect(m_show.get(), &Show::frameShown, this, [this](const QImage &image) {
        if (!image.isNull())
            Q_EMIT documentReady();
    });
    connect(m_presentation.get(), &Presentation::error, this, &MainWindow::onPresentationError);

    m_router->setShowPredicate([this] { return m_output->isVisible(); });
    // The arrow keys scroll the scroll reader by lines where other keys page.
    connect(m_router, &InputRouter::triggered, this, [this](Action action) {
        m_arrowTriggered = m_router->lastKey() == Qt::Key_Up || m_router->lastKey() == Qt::Key_Down;
        dispatchAction(action);
        m_arrowTriggered = false;
    });
    connect(m_router, &InputRouter::released, m_pointer, &SlidePointer::actionReleased);

    m_outputControl->addOutputButton(m_outputHeaderButton);
    m_outputControl->setDisplayInfoLabel(m_displayInfo);
    connect(m_outputControl, &OutputController::statusMessage, statusBar(), &QStatusBar::showMessage);
    connect(m_outputControl, &OutputController::outputSizeChanged, m_show.get(), &Show::setOutputSize);
    connect(m_outputControl, &OutputController::outputStarting, this, &MainWindow::onOutputStarting);
    connect(m_outputControl, &OutputController::outputStarted, this, &MainWindow::onOutputStarted);
    connect(m_outputControl, &OutputController::outputSizeChanged, m_reader, &ReaderPage::updateOutputMirror);
    // Also after the output window's dismissed(), queued by the controller so that the refresh sees
    // the window closed.
    connect(m_outputControl, &OutputController::refreshRequested, m_show.get(), &Show::restate);
    connect(m_outputControl, &OutputController::refreshRequested, m_stage, &StageDisplay::keepClearOfOutput);
    connect(m_stage, &StageDisplay::statusMessage, statusBar(), &QStatusBar::showMessage);

    connect(m_modePresenter, &QPushButton::toggled, this, &MainWindow::setPresenterMode);

    connect(m_reader->fullscreenButton(), &QPushButton::clicked, m_outputControl,
            &OutputController::toggleFullscreen);
    connect(m_reader->blackoutButton(), &QPushButton::clicked, this, &MainWindow::toggleBlackout);
    connect(m_reader, &ReaderPage::stepRequested, this,
            [this](int delta) { delta > 0 ? presenterNext() : presenterPrevious(); });
    connect(m_reader, &ReaderPage::stripClicked, this, &MainWindow::onStripClicked);
    connect(m_reader, &ReaderPage::layoutChanged, m_layoutTimer, qOverload<>(&QTimer::start));
    connect(m_reader, &ReaderPage::viewChanged, m_show.get(), &Show::restate);
    connect(m_reader, &ReaderPage::edgeStepRequested, this, &MainWindow::presentFromScrollEdge);
    connect(m_reader, &ReaderPage::readerModeRequested, m_modeReader,
            [this] { m_modeReader->setChecked(true); });
    connect(m_reader, &ReaderPage::statusMessage, statusBar(), &QStatusBar::showMessage);
    connect(m_reader, &ReaderPage::statusWithdrawn, statusBar(), [this](const QString &text) {
        if (statusBar()->currentMessage() == text)
            statusBar()->clearMessage();
    });

    connect(m_presenter->previousButton(), &QPushButton::clicked, this, &MainWindow::presenterPrevious);
    PlaylistNavigator *navigator = m_playlist->navigator();
    connect(m_presenter->nextButton(), &QPushButton::pressed, navigator,
            &PlaylistNavigator::onNextButtonPressed);
    connect(m_presenter->nextButton(), &QPushButton::released, navigator,
            &PlaylistNavigator::onNextButtonReleased);
    connect(m_presenter->nextButton(), &QPushButton::clicked, navigator,
            &PlaylistNavigator::onNextButtonClicked);
    connect(m_presenter->nextFileButton(), &QPushButton::clicked, navigator, &PlaylistNavigator::nextFile);
    connect(navigator, &PlaylistNavigator::nextRequested, this, &MainWindow::presenterNext);
    m_router->setHoldPredicate([navigator] { return navigator->holdAvailable(); });
    connect(m_router, &InputRouter::holdStarted, navigator, &PlaylistNavigator::onHoldStarted);
    connect(m_router, &InputRouter::holdReleased, navigator, &PlaylistNavigator::onHoldReleased);
    // A hold ends with the activation: a release the window no longer sees must not switch files.
    connect(qApp, &QGuiApplication::applicationStateChanged, m_playlist, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            m_playlist->cancelHold();
    });
    connect(m_presenter->blackoutButton(), &QPushButton::clicked, m_show.get(), &Show::toggleBlackout);
    connect(m_presenter, &PresenterPage::stripPageClicked, this, &MainWindow::onStripClicked);
    connect(m_presenter, &PresenterPage::layoutChanged, m_layoutTimer, qOverload<>(&QTimer::start));
    connectDialogs();
}

bool MainWindow::presenterMode() const {
    return m_modePresenter->isChecked();
}

void MainWindow::setPresenterMode(bool presenter) {
    m_centralStack->setCurrentIndex(presenter ? 1 : 0);
    m_reader->setActive(!presenter);
    m_presenter->setActive(presenter);
    m_layoutTimer->start();
}

void MainWindow::layoutRefresh() {
    m_reader->refreshReader();
    m_show->restate();
}

void MainWindow::onStripClicked(int page) {
    if (presenterMode()) {
        m_presenter->stripClicked(page);
        m_show->goToPage(page);
    } else {
        m_reader->goToPage(page, false, false);
    }
}

Pace *MainWindow::pace() const {
    return m_timing->pace();
}

// The window's own part of following the show; the presentation's two-page output follows the
// reader's view.
void MainWindow::followShow(const ShowState &state) {
    const bool presenter = presenterMode();
    m_show->setDualPage(!presenter && state.outputVisible && m_reader->twoPages());
    m_router->setReaderArrowStep(m_reader->scrollMode() && !presenter);
    m_thumbnails->setLivePage(presenter || state.outputVisible || !state.loaded() ? state.shown
                                                                                  : m_reader->currentPage());
    m_stage->setNextFile(m_playlist->place().nextFile);
    m_remote->setPlaylistPlace(m_playlist->place());
    m_outputControl->refreshDisplayInfo();
}

// In front of an audience a modal box would block the clicker until someone clicks it away; the
// message goes to the status bar and the LIVE caption instead (the service has logged it).
void MainWindow::onPresentationError(const QString &message) {
    if (m_output->isVisible())
        statusBar()->showMessage(message, 15000);
    else
        QMessageBox::warning(this, tr("Presentation output"), message);
}

void MainWindow::toggleBlackout() {
    flashButton(m_presenter->blackoutButton());
    flashButton(m_reader->blackoutButton());
    m_show->toggleBlackout();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_headerLogo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QDesktopServices::openUrl(QUrl(publisher::site()));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::startOutput(bool onOwnScreen) {
    m_outputControl->startOutput(onOwnScreen);
}

void MainWindow::toggleOutput(bool on) {
    m_outputControl->toggleOutput(on);
}

// Output started from the reader shows the page being read. It goes live before the output is
// shown: the output's new size then renders that page, not the old live one, and the refresh that
// follows the size change finds the reader already on the live page instead of moving it back. The
// old live frame is not what the audience is to see, so the output opens on black until the page
// being read arrives.
void MainWindow::onOutputStarting() {
    if (presenterMode())
        return;
    const int page = m_reader->currentPage();
    if (page != m_presentation->shownPage())
        m_show->clearOutputFrame();
    m_show->goToPage(page);
}

// The countdown may start with the output.
void MainWindow::onOutputStarted() {
    m_countdown->startIfAutoStart();
}

// The scroll reader at the end of the document (or its top) with the output shown: Next (or
// Previous) carries on with the presentation, from the last page (or the first).
void MainWindow::presentFromScrollEdge(int delta) {
    const int edge = delta > 0 ? m_service->pageCount() - 1 : 0;
    if (m_show->livePage() != edge)
        m_show->goToPage(edge);
    if (delta > 0)
        presenterNext();
    else
        presenterPrevious();
}

void MainWindow::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    m_outputControl->refreshDisplayInfo();
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Now the window frame is known, which the first fit could only guess.
    if (!event->spontaneous() && !m_fittedWithFrame) {
        m_fittedWithFrame = true;
        fitIntoScreen();
    }
    m_outputControl->refreshDisplayInfo();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    prefs::windowGeometry.write(*m_settings, saveGeometry());
    m_presenter->saveLayout();
    m_reader->savePosition();
    m_router->saveBindings(*m_settings);
    if (!prefs::save(*m_settings))
        QMessageBox::warning(this, tr("Settings"),
                             tr("Preferences could not be saved. Check filesystem permissions."));
    m_output->close();
    m_stage->stop();
    event->accept();
}
