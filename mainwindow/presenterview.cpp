/*
 * Builds the presenter view and keeps it, the output window and the shared controls in step with
 * the presentation. buildPresenterPage makes the widgets, so it has to run before a frame, a
 * refresh or a collapse reaches them. After that, showFrame hands each rendered frame to the
 * output and LIVE together, while refreshLiveStatus reads the presentation's state afresh and
 * writes it into canvases, labels, buttons and the PAGES strip. The strip keeps its own state on
 * top of that: the pages it last followed, the page picked on it, and the splitter layout to
 * return to after a collapse.
 */
#include "mainwindow/mainwindow_p.h"

#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "reader/thumbnailmodel.h"
#include "reader/thumbnailview.h"
#include "timer/timerpanel.h"
#include "widgets/controlbuttons.h"
#include "widgets/paintedicons.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Height in pixels that PAGES grows to when no usable earlier height is remembered.
const int kStripExpandedHeight = 200;

// The text goes into the markup unescaped, so it must not hold characters such as < or &. The tag
// makes QLabel treat the whole string as rich text, and since a div is a block, whatever a caller
// appends lands on a line of its own.
QString statusText(const QString &text) {
    return QStringLiteral("<div style='font-size:13px;color:#9FB3C8;'>%1</div>").arg(text);
}

// A caption over a canvas that takes the rest of the height.
QWidget *column(QWidget *parent, const char *captionName, const QString &caption, PageCanvas *canvas) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption, box);
    label->setObjectName(QLatin1String(captionName));
    layout->addWidget(label);
    // The canvases are created without a parent; from here on the box owns this one and deletes it
    // with the column.
    canvas->setParent(box);
    layout->addWidget(canvas, 1);
    return box;
}

} // namespace

void MainWindow::buildPresenterPage() {
    w->presenterSplitter = new QSplitter(Qt::Vertical, w->centralStack);
    w->presenterSplitter->setObjectName(QStringLiteral("presenterSplitter"));
    // A pane cannot be dragged down to nothing. PAGES is folded through setPagesCollapsed instead,
    // which keeps its header and toggle in view.
    w->presenterSplitter->setChildrenCollapsible(false);

    w->liveNextSplitter = new QSplitter(Qt::Horizontal, w->presenterSplitter);
    w->liveNextSplitter->setObjectName(QStringLiteral("liveNextSplitter"));
    w->liveNextSplitter->setChildrenCollapsible(false);

    w->liveCanvas = new PageCanvas;
    w->liveCanvas->setObjectName(QStringLiteral("liveCanvas"));
    w->liveCanvas->setTopAligned(true);
    w->liveNextSplitter->addWidget(column(w->liveNextSplitter, "liveCaption", tr("LIVE"), w->liveCanvas));

    w->nextTimerSplitter = new QSplitter(Qt::Vertical, w->liveNextSplitter);
    w->nextTimerSplitter->setObjectName(QStringLiteral("nextTimerSplitter"));
    w->nextTimerSplitter->setChildrenCollapsible(false);
    w->preparedCanvas = new PageCanvas;
    w->preparedCanvas->setObjectName(QStringLiteral("preparedCanvas"));
    w->preparedCanvas->setTopAligned(true);
    // NEXT's events pass through this window's eventFilter; refreshLiveStatus sizes the preview by
    // this canvas.
    w->preparedCanvas->installEventFilter(this);
    w->nextTimerSplitter->addWidget(
        column(w->nextTimerSplitter, "nextCaption", tr("NEXT"), w->preparedCanvas));

    auto *control = new QWidget(w->nextTimerSplitter);
    control->setObjectName(QStringLiteral("controlPanel"));
    auto *controlLayout = new QVBoxLayout(control);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout->setSpacing(6);
    w->fileLabel = new QLabel(control);
    w->fileLabel->setObjectName(QStringLiteral("fileLabel"));
    w->fileLabel->setAlignment(Qt::AlignCenter);
    controlLayout->addWidget(w->fileLabel);
    auto *statusRow = new QHBoxLayout;
    w->liveLabel = new QLabel(control);
    w->liveLabel->setObjectName(QStringLiteral("liveLabel"));
    w->preparedLabel = new QLabel(control);
    w->preparedLabel->setObjectName(QStringLiteral("preparedLabel"));
    for (QLabel *label : {w->liveLabel, w->preparedLabel}) {
        label->setAlignment(Qt::AlignCenter);
        statusRow->addWidget(label, 1);
    }
    controlLayout->addLayout(statusRow);
    w->timerBar = new TimerPanel(m_countdown, control);
    controlLayout->addWidget(w->timerBar);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    w->previousButton = makeControlButton(buttons, QStringLiteral("previousButton"), tr("Previous"), 0,
                                          tr("Previous slide (or the last slide of the previous file)"));
    w->nextButton = makeControlButton(buttons, QStringLiteral("nextButton"), tr("Next"), 1,
                                      tr("Next slide (or the next file of the playlist)"));
    w->nextFileButton = makeControlButton(buttons, QStringLiteral("nextFileButton"), tr("Next file"), 2,
                                          tr("Switch to the next file of the playlist"));
    w->nextFileButton->hide();
    w->blackoutButton = makeControlButton(buttons, QStringLiteral("blackoutButton"), tr("Blackout"), 3,
                                          tr("Toggle blackout on the output"));
    // A click flips the check mark by itself. refreshLiveStatus sets it again from the
    // presentation's blackout state, which is the one that counts.
    w->blackoutButton->setCheckable(true);
    controlLayout->addLayout(buttons);
    w->nextTimerSplitter->addWidget(control);
    // Extra height goes to NEXT, while the control panel keeps the height it has.
    w->nextTimerSplitter->setStretchFactor(0, 1);
    w->nextTimerSplitter->setStretchFactor(1, 0);
    w->nextTimerSplitter->setSizes({300, 420});

    w->liveNextSplitter->addWidget(w->nextTimerSplitter);
    w->liveNextSplitter->setStretchFactor(0, 3);
    w->liveNextSplitter->setStretchFactor(1, 2);
    w->liveNextSplitter->setSizes({600, 450});

    w->pagesPanel = new QWidget(w->presenterSplitter);
    w->pagesPanel->setObjectName(QStringLiteral("pagesPanel"));
    auto *pagesLayout = new QVBoxLayout(w->pagesPanel);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(2);
    w->pagesHeader = new QWidget(w->pagesPanel);
    auto *header = new QHBoxLayout(w->pagesHeader);
    header->setContentsMargins(0, 0, 0, 0);
    w->pagesToggle = new QToolButton(w->pagesHeader);
    w->pagesToggle->setObjectName(QStringLiteral("pagesToggle"));
    w->pagesToggle->setArrowType(Qt::DownArrow);
    w->pagesToggle->setToolTip(tr("Hide PAGES"));
    header->addWidget(w->pagesToggle);
    header->addWidget(new QLabel(tr("PAGES  |  LIVE"), w->pagesHeader));
    header->addStretch(1);
    pagesLayout->addWidget(w->pagesHeader);
    w->thumbnailStrip = new ThumbnailView(m_thumbnails, Qt::Horizontal, w->pagesPanel);
    w->thumbnailStrip->setObjectName(QStringLiteral("thumbnailStrip"));
    pagesLayout->addWidget(w->thumbnailStrip, 1);

    w->presenterSplitter->addWidget(w->liveNextSplitter);
    w->presenterSplitter->addWidget(w->pagesPanel);
    w->presenterSplitter->setStretchFactor(0, 3);
    w->presenterSplitter->setStretchFactor(1, 1);
    w->presenterSplitter->setSizes({620, 200});

    // The animation moves the panel's maximum height, because the splitter gives a child no more
    // than that. The limit therefore has to be lifted again once the panel is open.
    w->pagesAnimation = new QPropertyAnimation(w->pagesPanel, "maximumHeight", this);
    w->pagesAnimation->setDuration(200);
    w->pagesAnimation->setEasingCurve(QEasingCurve::OutCubic);

    w->centralStack->addWidget(w->presenterSplitter);

    connect(w->previousButton, &QPushButton::clicked, this, &MainWindow::presenterPrevious);
    connect(w->nextButton, &QPushButton::clicked, this, &MainWindow::presenterNext);
    connect(w->blackoutButton, &QPushButton::clicked, this,
            [this] { m_presentation->setBlackout(!m_presentation->blackout()); });
    // A window that is not on screen has nothing to animate, so the change is then applied at
    // once.
    connect(w->pagesToggle, &QToolButton::clicked, this,
            [this] { setPagesCollapsed(!m_pagesCollapsed, isVisible()); });
}

// The check marks are left alone here: refreshLiveStatus derives them from the presentation's
// state.
void MainWindow::toggleBlackout() {
    flashButton(w->blackoutButton);
    flashButton(w->readerBlackout);
    m_presentation->setBlackout(!m_presentation->blackout());
}

// A null image clears both views without animation and sets m_lastLivePage to -1, so the next real
// frame appears at once instead of sliding in from a page that is no longer there.
void MainWindow::showFrame(const QImage &image) {
    const int page = m_presentation->shownPage();
    // From page 4, a frame of page 5 slides with direction 1 and one of page 3 with -1, while page
    // 4 rendered again is simply replaced. A non-zero m_switchDirection overrides the comparison
    // and animates even when the page number stays the same.
    const bool animate =
        !image.isNull() && m_lastLivePage != -1 && (page != m_lastLivePage || m_switchDirection != 0);
    const int direction = m_switchDirection != 0 ? m_switchDirection : (page < m_lastLivePage ? -1 : 1);
    m_output->setImage(image, animate, direction);
    w->liveCanvas->setImage(image, animate, direction);
    m_lastLivePage = image.isNull() ? -1 : page;
    // A null image leaves m_switchDirection set for the frame still to come. documentReady is
    // emitted for each real frame, not just for the first one of a document.
    if (!image.isNull()) {
        m_switchDirection = 0;
        Q_EMIT documentReady();
    }
}

// The message box is modal and runs its own event loop, so this call returns only once the user
// has closed it, and other events are handled meanwhile.
void MainWindow::onPresentationError(const QString &message) {
    QMessageBox::warning(this, tr("Presentation output"), message);
}

// Works from the current state rather than from what changed, so it can be repeated at will. It
// does more than paint, though: it can turn the reader's page, and it requests or cancels the
// preview for NEXT.
void MainWindow::refreshLiveStatus() {
    const int pages = m_service->pageCount();
    const bool loaded = pages > 0;
    const bool outputVisible = m_output->isVisible();
    const bool blackout = m_presentation->blackout();
    const int live = m_presentation->shownPage();
    const int current = m_presentation->currentPage();

    // Set on each refresh, so leaving the reader, closing the output or clearing the check box all
    // turn the double page off again.
    m_presentation->setDualPage(!presenterMode() && outputVisible && w->twoPages->isChecked());

    if (!presenterMode() && outputVisible && loaded) {
        // A pending page counts before the shown one, so the reader goes to where the output is
        // heading rather than back to the page still on show.
        const int wanted = m_presentation->pendingPage() >= 0 ? m_presentation->pendingPage() : live;
        if (wanted >= 0 && wanted != m_readerPage)
            goToReaderPage(wanted);
    }

    {
        // The blocker lasts until the closing brace and keeps setChecked from emitting toggled, as
        // a change by the user would.
        const QSignalBlocker block(w->fullscreenButton);
        w->fullscreenButton->setChecked(outputVisible);
        w->fullscreenButton->setText(outputVisible ? tr("EXIT FULLSCREEN") : tr("FULLSCREEN"));
    }

    // The mark follows the reader's page only when a document is open in the reader and the output
    // is hidden; otherwise it marks the live page.
    m_thumbnails->setLivePage(presenterMode() || outputVisible || !loaded ? live : m_readerPage);
    if (presenterMode())
        scrollStripTo(live, current);

    m_output->setBlackout(blackout);

    w->liveCanvas->setLogo(loaded ? QPixmap() : w->logo);
    w->readerWelcome->setVisible(!loaded);
    if (!loaded)
        w->readerWelcome->raise();

    w->liveCanvas->setBannerText(blackout ? tr("BLACKOUT") + u'\n' + tr("external display is blank")
                                          : QString());
    // Pages count from 0 inside and from 1 on screen; with no live page (-1) this reads "0 / N".
    w->liveLabel->setText(statusText(blackout ? tr("LIVE  -  BLACKOUT") : tr("LIVE")) +
                          tr("%1 / %2").arg(live + 1).arg(pages));

    // NEXT follows the current page, and the live one only when there is no current page. With 10
    // pages and current 3, page index 4 is rendered and the label says 5. With current 9, 10 >= 10
    // leads to END; without a document the label is "-".
    const int base = current != -1 ? current : live;
    QString nextText;
    if (base + 1 >= pages || base + 1 < 0) {
        // Cancelled first, so that a preview requested earlier does not arrive on top of END.
        m_service->cancel(QStringLiteral("prepared"));
        w->preparedCanvas->setImage(QImage(), false, 1);
        w->preparedCanvas->setPlaceholderText(loaded ? tr("END") : QString());
        nextText = loaded ? tr("END") : tr("-");
    } else {
        nextText = QString::number(base + 2);
        w->preparedCanvas->setPlaceholderText(QString());
        const qreal dpr = devicePixelRatioF();
        // The canvas size is in logical pixels and the render size in device pixels: 400 wide at a
        // ratio of 1.5 asks for 600.
        const QSize size(qRound(w->preparedCanvas->width() * dpr), qRound(w->preparedCanvas->height() * dpr));
        m_service->render(QStringLiteral("prepared"), base + 1, size, 0, 40);
    }
    w->preparedLabel->setText(statusText(tr("NEXT")) + nextText);

    w->fileLabel->setText(loaded ? QFileInfo(m_documentPath).fileName() : QString());
    w->fileLabel->setToolTip(loaded ? m_documentPath : QString());

    {
        const QSignalBlocker blockA(w->blackoutButton);
        const QSignalBlocker blockB(w->readerBlackout);
        w->blackoutButton->setChecked(blackout);
        w->blackoutButton->setText(blackout ? tr("Resume") : tr("Blackout"));
        w->blackoutButton->setIcon(paintedIcon(blackout ? 4 : 3));
        w->readerBlackout->setChecked(blackout);
        w->readerBlackout->setText(blackout ? tr("Resume") : tr("Blackout"));
    }
    if (presenterMode()) {
        // In presenter mode the page box shows the current page, never less than 1. Its signals
        // are blocked so that showing a number does not count as choosing one.
        const QSignalBlocker block(w->pageSpin);
        w->pageSpin->setValue(qMax(1, current + 1));
    }
    refreshDisplayInfo();
}

// A change of the live page wins over a change of the current one, and with neither changed the
// strip stays put. Both values are stored even when nothing scrolls.
void MainWindow::scrollStripTo(int livePage, int currentPage) {
    int target = -1;
    if (livePage != m_stripLivePage)
        target = livePage;
    else if (currentPage != m_stripCurrentPage)
        target = currentPage;
    m_stripLivePage = livePage;
    m_stripCurrentPage = currentPage;
    if (target < 0)
        return;
    // A page picked on the strip is under the pointer already: centring it, when it is chosen and
    // again when its frame goes live, would pull the strip away from the operator's hand.
    const bool picked = target == m_stripClickedPage;
    // Say page 7 is picked while 3 is live: the first call targets 7 and keeps the pick, and the
    // call in which 7 goes live uses it once more and then drops it. Any other target drops it at
    // once.
    if (!picked || livePage == m_stripClickedPage)
        m_stripClickedPage = -1;
    w->thumbnailStrip->setCurrentPage(target, !picked);
}

void MainWindow::setPagesCollapsed(bool collapsed, bool animate) {
    if (collapsed == m_pagesCollapsed)
        return;
    // During a running animation the sizes are only halfway values, so the layout remembered
    // earlier is kept.
    if (collapsed && w->pagesAnimation->state() != QAbstractAnimation::Running) {
        // Before the window is first shown the splitter has no geometry, so its sizes mean nothing
        // yet; its state still holds the sizes it was given.
        m_rememberedPresenterState = w->presenterSplitter->saveState();
        m_rememberedPresenterSizes = isVisible() ? w->presenterSplitter->sizes() : QList<int>();
    }
    m_pagesCollapsed = collapsed;
    m_settings->setValue(QStringLiteral("presenter/pagesCollapsed"), collapsed);
    w->pagesToggle->setArrowType(collapsed ? Qt::UpArrow : Qt::DownArrow);
    w->pagesToggle->setToolTip(collapsed ? tr("Show PAGES") : tr("Hide PAGES"));

    const int collapsedHeight = w->pagesHeader->sizeHint().height() + 6;
    int target = collapsedHeight;
    // The target only steers the animation; the final sizes come from restoreState in finish. With
    // {620, 200} remembered the panel grows to 200, and with an empty list to
    // kStripExpandedHeight.
    if (!collapsed) {
        target = kStripExpandedHeight;
        if (m_rememberedPresenterSizes.size() == 2 && m_rememberedPresenterSizes[1] > collapsedHeight)
            target = m_rememberedPresenterSizes[1];
    }
    auto finish = [this, collapsed, collapsedHeight] {
        if (collapsed) {
            w->thumbnailStrip->hide();
            w->pagesPanel->setMaximumHeight(collapsedHeight);
        } else {
            // The limit has to go before restoreState, or the splitter could not give the panel
            // its old height back.
            w->pagesPanel->setMaximumHeight(QWIDGETSIZE_MAX);
            w->thumbnailStrip->show();
            if (!m_rememberedPresenterState.isEmpty())
                w->presenterSplitter->restoreState(m_rememberedPresenterState);
            // No page is numbered -2, so the next scrollStripTo sees a change and scrolls the
            // reopened strip into place.
            m_stripLivePage = m_stripCurrentPage = -2;
        }
    };
    // Stopping an animation before its end does not emit finished, so the finish step of the
    // interrupted run is not carried out.
    w->pagesAnimation->stop();
    if (!animate) {
        finish();
        return;
    }
    // Drops the finish step of an earlier run; left connected, it would apply the opposite state
    // as well.
    w->pagesAnimation->disconnect(this);
    connect(w->pagesAnimation, &QPropertyAnimation::finished, this, finish);
    // Starting from the present height lets a fold reversed halfway go on from where it is.
    w->pagesAnimation->setStartValue(w->pagesPanel->height());
    w->pagesAnimation->setEndValue(target);
    w->pagesAnimation->start();
}
