#include "mainwindow/mainwindow_p.h"

#include "input/inputrouter.h"
#include "pdf/pdfservice.h"
#include "presentation/displaymanager.h"
#include "presentation/outputcontroller.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "reader/thumbnailmodel.h"
#include "reader/thumbnailview.h"
#include "timer/countdown.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_service(std::make_unique<PdfService>())
    , w(std::make_unique<Widgets>()) {
    m_presentation = new Presentation(m_service.get(), this);
    m_router = new InputRouter(this);
    m_displays = new DisplayManager(this);
    m_settings = new QSettings(this);
    m_output = std::make_unique<OutputWindow>();
    m_thumbnails = new ThumbnailModel(m_service.get(), this);
    m_countdown = new Countdown(m_settings, this);
    m_outputControl = new OutputController(m_output.get(), m_displays, this, m_settings, this);

    setWindowTitle(tr("KorlamiPDFpresenter"));
    resize(1280, 850);
    setAcceptDrops(true);

    m_router->loadBindings(*m_settings);

    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setSingleShot(true);
    m_layoutTimer->setInterval(120);
    connect(m_layoutTimer, &QTimer::timeout, this, &MainWindow::layoutRefresh);

    buildUi();
    restoreGeometry(m_settings->value(QStringLiteral("window/geometry")).toByteArray());
    connectSignals();

    m_outputControl->refreshDisplayChoice();
    rebuildRecentMenu();
    m_output->setFitWidth(m_settings->value(QStringLiteral("output/fitWidth"), false).toBool());
    // The setup dialog applies the stored transition when it is built; until it exists the window
    // applies the same clamped values itself.
    const int effect = qBound(0, m_settings->value(QStringLiteral("transition/effect"), 1).toInt(), 5);
    const int duration = qBound(100, m_settings->value(QStringLiteral("transition/ms"), 400).toInt(), 3000);
    m_output->setTransition(effect, duration);
    w->liveCanvas->setTransition(effect, duration);

    w->liveNextSplitter->restoreState(m_settings->value(QStringLiteral("presenter/hsplit")).toByteArray());
    w->presenterSplitter->restoreState(m_settings->value(QStringLiteral("presenter/vsplit")).toByteArray());
    w->nextTimerSplitter->restoreState(m_settings->value(QStringLiteral("presenter/rsplit")).toByteArray());
    if (m_settings->value(QStringLiteral("presenter/pagesCollapsed"), false).toBool())
        setPagesCollapsed(true, false);

    // The mode switch runs from the button's toggled signal, wired above.
    w->modePresenter->setChecked(true);
    refreshLiveStatus();
}

MainWindow::~MainWindow() {
    // The output window and the views hold no references into the service, but the presentation
    // and the thumbnail model do: drop them (children of this window) before the service goes.
    delete m_presentation;
    delete m_thumbnails;
}

void MainWindow::connectSignals() {
    connect(m_service.get(), &PdfService::loaded, this, &MainWindow::onLoaded);
    connect(m_service.get(), &PdfService::closed, this, &MainWindow::onClosed);
    connect(m_service.get(), &PdfService::failed, this, &MainWindow::onFailed);
    connect(m_service.get(), &PdfService::rendered, this, &MainWindow::onRendered);
    connect(m_service.get(), &PdfService::renderFailed, this, &MainWindow::onRenderFailed);

    connect(m_presentation, &Presentation::changed, this, &MainWindow::refreshLiveStatus);
    connect(m_presentation, &Presentation::frameReady, this, &MainWindow::showFrame);
    connect(m_presentation, &Presentation::error, this, &MainWindow::onPresentationError);

    connect(m_router, &InputRouter::triggered, this, &MainWindow::dispatchAction);

    m_outputControl->addOutputButton(w->outputHeaderButton);
    m_outputControl->setDisplayInfoLabel(w->displayInfo);
    connect(m_outputControl, &OutputController::statusMessage, statusBar(), &QStatusBar::showMessage);
    connect(m_outputControl, &OutputController::outputSizeChanged, m_presentation,
            &Presentation::setOutputSize);
    connect(m_outputControl, &OutputController::outputStarted, this, &MainWindow::onOutputStarted);
    // Also after the output window's dismissed(), queued by the controller so that the refresh sees
    // the window closed.
    connect(m_outputControl, &OutputController::refreshRequested, this, &MainWindow::refreshLiveStatus);

    connect(w->modePresenter, &QPushButton::toggled, this, &MainWindow::setPresenterMode);
    connect(w->fullscreenButton, &QPushButton::clicked, m_outputControl, &OutputController::toggleFullscreen);
    connect(w->readerBlackout, &QPushButton::clicked, this, &MainWindow::toggleBlackout);
    connect(w->previousPage, &QAction::triggered, this, [this] { readerStep(-1); });
    connect(w->nextPage, &QAction::triggered, this, [this] { readerStep(+1); });
    connect(w->pageSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (presenterMode())
            m_presentation->goToPage(value - 1);
        else
            goToReaderPage(value - 1);
    });
    w->scroll->setChecked(m_settings->value(QStringLiteral("reader/scroll"), false).toBool());
    connect(w->scroll, &QCheckBox::toggled, this,
            [this](bool on) { m_settings->setValue(QStringLiteral("reader/scroll"), on); });
    connect(w->twoPages, &QCheckBox::toggled, this, [this] {
        renderReader();
        refreshLiveStatus();
    });
    for (ThumbnailView *strip : {w->thumbnails, w->thumbnailStrip})
        connect(strip, &ThumbnailView::clicked, this,
                [this](const QModelIndex &index) { onStripClicked(index.row()); });
}

bool MainWindow::presenterMode() const {
    return w->modePresenter->isChecked();
}

void MainWindow::setPresenterMode(bool presenter) {
    w->centralStack->setCurrentIndex(presenter ? 1 : 0);
    for (QAction *action : std::as_const(w->readerOnly))
        action->setVisible(!presenter);
    w->pagePanel->setVisible(!presenter);

    // The reader opens on the page the audience sees.
    const int live = m_presentation->shownPage();
    if (!presenter && m_output->isVisible() && live >= 0 && live != m_readerPage) {
        clearReaderCanvases();
        m_readerPage = live;
    }
    {
        const QSignalBlocker block(w->pageSpin);
        w->pageSpin->setValue(presenter ? qMax(1, m_presentation->currentPage() + 1) : m_readerPage + 1);
    }
    if (presenter) {
        m_stripLivePage = m_stripCurrentPage = -2;
        scrollStripTo(live, m_presentation->currentPage());
    } else {
        showReaderPageInThumbnails(true);
        renderReader();
    }
    m_layoutTimer->start();
}

void MainWindow::layoutRefresh() {
    renderReader();
    refreshLiveStatus();
}

void MainWindow::onStripClicked(int page) {
    if (presenterMode()) {
        m_stripClickedPage = page;
        m_presentation->goToPage(page);
    } else {
        goToReaderPage(page, false);
    }
}

void MainWindow::goToReaderPage(int page, bool centred) {
    const int count = m_service->pageCount();
    if (count == 0)
        return;
    page = qBound(0, page, count - 1);
    // The old page must never show under the new page number.
    if (page != m_readerPage)
        clearReaderCanvases();
    m_readerPage = page;
    // Output opened from the reader shows the page being read.
    if (m_output->isVisible()) {
        const int live =
            m_presentation->pendingPage() != -1 ? m_presentation->pendingPage() : m_presentation->shownPage();
        if (live != m_readerPage)
            m_presentation->goToPage(m_readerPage);
    }
    if (!presenterMode()) {
        const QSignalBlocker block(w->pageSpin);
        w->pageSpin->setValue(m_readerPage + 1);
    }
    showReaderPageInThumbnails(centred);
    // The same rule as the live status refresh: the mark follows the reader only while the reader
    // is what the operator looks at.
    if (!presenterMode() && !m_output->isVisible())
        m_thumbnails->setLivePage(m_readerPage);
    renderReader();
}

// Reader navigation: with the output open the presentation takes the step and the live status
// refresh brings the reader after it.
void MainWindow::readerStep(int delta) {
    if (!m_output->isVisible())
        goToReaderPage(m_readerPage + delta);
    else if (delta > 0)
        presenterNext();
    else
        presenterPrevious();
}

void MainWindow::showReaderPageInThumbnails(bool centred) {
    w->thumbnails->setCurrentIndex(m_thumbnails->index(m_readerPage));
    w->thumbnails->setCurrentPage(m_readerPage, centred);
}

void MainWindow::clearReaderCanvases() {
    w->readerCanvas->setImage(QImage(), false, 1);
    w->readerCanvas2->setImage(QImage(), false, 1);
}

// The reader shows whole pages fitted into the viewport; the second canvas holds the following page
// when "Two pages" is checked.
void MainWindow::renderReader() {
    const int count = m_service->pageCount();
    const bool two = w->twoPages->isChecked() && m_readerPage + 1 < count;
    w->readerCanvas2->setVisible(two);
    if (count == 0 || presenterMode())
        return;
    const qreal dpr = devicePixelRatioF();
    QSize box = w->readerScroll->viewport()->size();
    if (two)
        box.setWidth(qMax(1, box.width() / 2));
    const QSize pixels(qRound(box.width() * dpr), qRound(box.height() * dpr));
    m_service->render(QStringLiteral("reader"), m_readerPage, pixels, m_readerRotation, 30);
    if (two)
        m_service->render(QStringLiteral("reader2"), m_readerPage + 1, pixels, m_readerRotation, 20);
}

void MainWindow::onRendered(const QString &channel, int, const QImage &image) {
    if (channel == QLatin1String("reader"))
        w->readerCanvas->setImage(image, false, 1);
    else if (channel == QLatin1String("reader2"))
        w->readerCanvas2->setImage(image, false, 1);
    else if (channel == QLatin1String("prepared"))
        w->preparedCanvas->setImage(image, false, 1);
}

void MainWindow::onRenderFailed(const QString &channel, int, const QString &message) {
    statusBar()->showMessage(message, 15000);
    if (channel == QLatin1String("reader"))
        w->readerCanvas->setImage(QImage(), false, 1);
    else if (channel == QLatin1String("reader2"))
        w->readerCanvas2->setImage(QImage(), false, 1);
    else if (channel == QLatin1String("prepared"))
        w->preparedCanvas->setImage(QImage(), false, 1);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == w->headerLogo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QDesktopServices::openUrl(QUrl(makerSite()));
        return true;
    }
    if (w->readerScroll && watched == w->readerScroll->viewport() && event->type() == QEvent::Resize) {
        w->readerWelcome->setGeometry(w->readerScroll->viewport()->rect());
        m_layoutTimer->start();
    }
    if (w->preparedCanvas && watched == w->preparedCanvas && event->type() == QEvent::Resize)
        m_layoutTimer->start();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::startOutput(bool onOwnScreen) {
    m_outputControl->startOutput(onOwnScreen);
}

void MainWindow::toggleOutput(bool on) {
    m_outputControl->toggleOutput(on);
}

// Output started from the reader shows the page being read; the countdown may start with it.
void MainWindow::onOutputStarted() {
    if (!presenterMode())
        m_presentation->goToPage(m_readerPage);
    m_countdown->startIfAutoStart();
}

void MainWindow::refreshDisplayInfo() {
    m_outputControl->refreshDisplayInfo();
}

void MainWindow::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    refreshDisplayInfo();
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    refreshDisplayInfo();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    m_settings->setValue(QStringLiteral("window/geometry"), saveGeometry());
    m_settings->setValue(QStringLiteral("presenter/hsplit"), w->liveNextSplitter->saveState());
    if (!m_pagesCollapsed)
        m_settings->setValue(QStringLiteral("presenter/vsplit"), w->presenterSplitter->saveState());
    m_settings->setValue(QStringLiteral("presenter/rsplit"), w->nextTimerSplitter->saveState());
    m_router->saveBindings(*m_settings);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        QMessageBox::warning(this, tr("Settings"),
                             tr("Preferences could not be saved. Check filesystem permissions."));
    m_output->close();
    event->accept();
}
