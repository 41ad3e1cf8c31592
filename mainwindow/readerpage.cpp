/*
 * Runs the reader: a document shown as one or two whole pages or as a continuous scroll view, with
 * its tool bar, thumbnails, search and a mirror of the scroll view for the output. m_page is the
 * state that all of these share; goToPage moves it on request and followScrollPage when the user
 * scrolls. Render requests go to the PdfService, and the images come back through the channel
 * subscriptions made in the constructor. With the output visible, page changes in the active
 * reader are passed to the Show, and the Show's state comes back through refresh.
 * addToolBarControls has to run before the show's first state change or a document load, since
 * both use the controls it creates.
 */
#include "mainwindow/readerpage.h"

#include "mainwindow/searchdialog.h"
#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "reader/scrollview.h"
#include "reader/thumbnailmodel.h"
#include "reader/thumbnailview.h"
#include "settings/preferences.h"
#include "widgets/theme.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

ReaderPage::ReaderPage(PdfService *service, Show *show, ThumbnailModel *thumbnails,
                       const OutputWindow *output, QSettings *settings, const QPixmap &logo, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_show(show)
    , m_thumbnails(thumbnails)
    , m_output(output)
    , m_settings(settings) {
    // Made without a parent, like m_panel below; the container that takes such a widget in becomes
    // its owner.
    m_stack = new QStackedWidget;
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_pages = new QWidget(m_scroll);
    auto *pagesLayout = new QHBoxLayout(m_pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(6);
    m_canvas = new PageCanvas(m_pages);
    m_canvas->setObjectName(QStringLiteral("readerCanvas"));
    m_canvas2 = new PageCanvas(m_pages);
    m_canvas2->setObjectName(QStringLiteral("readerCanvas2"));
    m_canvas2->hide();
    pagesLayout->addWidget(m_canvas);
    pagesLayout->addWidget(m_canvas2);
    m_scroll->setWidget(m_pages);
    m_stack->addWidget(m_scroll);

    m_scrollView = new ScrollView(m_service, channels::scroll, m_stack);
    m_scrollView->setObjectName(QStringLiteral("readerScrollView"));
    m_stack->addWidget(m_scrollView);
    connect(m_scrollView, &ScrollView::currentPageChanged, this, &ReaderPage::followScrollPage);
    connect(m_scrollView, &ScrollView::layoutChanged, this, [this] {
        updateZoomLabel();
        updateOutputMirror();
    });
    // Plain scrolling only copies the position to the mirror. The full updateOutputMirror, which
    // sets size, zoom and highlights as well, runs when the layout changes.
    connect(m_scrollView, &ScrollView::positionChanged, this, [this] {
        if (m_mirror && m_mirror->isVisible())
            m_mirror->restorePositionState(m_scrollView->positionState());
    });
    // It lives on the output window once the window takes it as its overlay.
    m_mirror = new ScrollView(m_service, channels::outputScroll, m_stack);
    m_mirror->setObjectName(QStringLiteral("outputMirror"));
    m_mirror->setPassive(true);
    m_mirror->hide();
    // Each view takes the images of its own channel; a page that could not be rendered keeps its
    // placeholder in the scroll views.
    m_service->subscribe(channels::reader, this,
                         [this](int, const QImage &image) { m_canvas->setImage(image, false, 1); });
    m_service->subscribe(channels::secondReader, this,
                         [this](int, const QImage &image) { m_canvas2->setImage(image, false, 1); });
    m_service->subscribe(channels::scroll, this, [this](int page, const QImage &image) {
        if (!image.isNull())
            m_scrollView->imageReady(page, image);
    });
    m_service->subscribe(channels::outputScroll, this, [this](int page, const QImage &image) {
        if (m_mirror && !image.isNull())
            m_mirror->imageReady(page, image);
    });

    // A child of the viewport and in no layout, so eventFilter has to fit it to the viewport on
    // each resize.
    m_welcome = new PageCanvas(m_scroll->viewport());
    m_welcome->setObjectName(QStringLiteral("readerWelcome"));
    m_welcome->setLogo(logo);
    m_scroll->viewport()->installEventFilter(this);

    m_panel = new QWidget;
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(new QLabel(tr("PAGES"), m_panel));
    m_thumbnailView = new ThumbnailView(m_thumbnails, Qt::Vertical, m_panel);
    m_thumbnailView->setObjectName(QStringLiteral("thumbnails"));
    panelLayout->addWidget(m_thumbnailView, 3);
    // The page is not turned here: the row, which is the page number counted from 0, is only
    // reported.
    connect(m_thumbnailView, &ThumbnailView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT stripClicked(index.row()); });

    m_searchDialog = new SearchDialog(m_service, m_stack);
    // Reader mode is asked for first, because goToPage updates the page box and moves the output
    // only while m_active is set.
    connect(m_searchDialog, &SearchDialog::hitChosen, this, [this](int page) {
        Q_EMIT readerModeRequested();
        goToPage(page);
    });
    connect(m_searchDialog, &SearchDialog::hitsChanged, this, &ReaderPage::refreshReader);
    connect(m_searchDialog, &SearchDialog::statusMessage, this, &ReaderPage::statusMessage);
    connect(m_searchDialog, &SearchDialog::statusWithdrawn, this, &ReaderPage::statusWithdrawn);
    connect(show, &Show::stateChanged, this, &ReaderPage::refresh);
}

namespace {

enum class ReaderGlyph { Previous, Next, ZoomOut, ZoomIn, Rotate };

// The reader's tool bar would not fit a window of the default width with every control spelled
// out, so the page, zoom and rotate actions show these small line icons; their texts stay as tool
// tips and for screen readers.
QIcon readerIcon(ReaderGlyph glyph) {
    // 48 pixels at a ratio of 2 give a drawing area of 24 by 24, which the coordinates below
    // assume. The ratio has to be set before the painter starts.
    QPixmap pixmap(QSize(48, 48));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::color(theme::text), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
    case ReaderGlyph::Previous:
        p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
        break;
    case ReaderGlyph::Next:
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
        break;
    case ReaderGlyph::ZoomOut:
    case ReaderGlyph::ZoomIn:
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        if (glyph == ReaderGlyph::ZoomIn)
            p.drawLine(QPointF(10, 7), QPointF(10, 13));
        break;
    case ReaderGlyph::Rotate:
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arc
        // starts at the top (90), runs 270 degrees clockwise and ends on the left; the arrow head
        // sits at its start.
        p.drawArc(QRectF(5, 5, 14, 14), 90 * 16, -270 * 16);
        p.drawPolyline(QPolygonF({QPointF(9, 2.5), QPointF(12.5, 5), QPointF(9, 8)}));
        break;
    }
    // The painter must release the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

void showAsIcon(QToolBar *bar, QAction *action, ReaderGlyph glyph) {
    action->setIcon(readerIcon(glyph));
    // The tool button exists only once the action is on this bar; before that just the icon would
    // be set.
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QPushButton *makeCheckableButton(QWidget *parent, const char *objectName, const QString &text) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setCheckable(true);
    return button;
}

} // namespace

// The output buttons join the window's tool bar; the reader's own controls get a second row below
// it, shown in reader mode only. In one row they need far more than the default window width,
// and the overflow menu would hide the very controls a new reader tries first.
void ReaderPage::addToolBarControls(QMainWindow *window, QToolBar *documentBar) {
    // The actions are collected because a widget on a QToolBar is shown and hidden through its
    // action, not by its own setVisible. setActive uses them for that.
    m_toolBarActions.append(documentBar->addSeparator());
    m_blackout = makeCheckableButton(documentBar, "readerBlackout", tr("Blackout"));
    m_blackout->setToolTip(tr("Blank / restore the full-screen output"));
    m_toolBarActions.append(documentBar->addWidget(m_blackout));
    m_fullscreen = makeCheckableButton(documentBar, "fullscreenButton", tr("FULLSCREEN"));
    // A click on the button leaves the keyboard focus where it was, so the navigation keys go on
    // working and Space does not press the button again.
    m_fullscreen->setFocusPolicy(Qt::NoFocus);
    m_fullscreen->setToolTip(
        tr("Show the current slide full screen on the output display; navigate with the keys or a clicker"));
    m_toolBarActions.append(documentBar->addWidget(m_fullscreen));

    window->addToolBarBreak();
    m_bar = window->addToolBar(tr("Reader"));
    m_bar->setObjectName(QStringLiteral("readerToolBar"));
    m_bar->setMovable(false);
    QToolBar *bar = m_bar;
    m_previousPage = bar->addAction(tr("Previous page"));
    m_previousPage->setToolTip(tr("Previous page"));
    m_nextPage = bar->addAction(tr("Next page"));
    m_nextPage->setToolTip(tr("Next page"));
    showAsIcon(bar, m_previousPage, ReaderGlyph::Previous);
    showAsIcon(bar, m_nextPage, ReaderGlyph::Next);

    m_pageSpin = new QSpinBox(bar);
    m_pageSpin->setPrefix(tr("Page "));
    m_pageSpin->setRange(1, 1);
    bar->addWidget(m_pageSpin);
    m_pageCount = new QLabel(tr("/ 0"), bar);
    bar->addWidget(m_pageCount);

    m_zoomOut = bar->addAction(tr("Zoom out"));
    m_zoomIn = bar->addAction(tr("Zoom in"));
    showAsIcon(bar, m_zoomOut, ReaderGlyph::ZoomOut);
    showAsIcon(bar, m_zoomIn, ReaderGlyph::ZoomIn);
    m_fitMode = new QComboBox(bar);
    // The order is fixed: the index is compared with FitPage and FitWidth, set to Custom by
    // setZoom, and handed to the scroll views as a number.
    m_fitMode->addItems({tr("Fit page"), tr("Fit width"), tr("Custom zoom")});
    bar->addWidget(m_fitMode);
    m_zoomLabel = new QLabel(tr("100%"), bar);
    // Wide enough for any zoom, so the controls after it do not shift while zooming.
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("8888%")));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_zoomLabel);
    m_rotate = bar->addAction(tr("Rotate"));
    m_rotate->setToolTip(tr("Rotate the page"));
    showAsIcon(bar, m_rotate, ReaderGlyph::Rotate);
    m_twoPages = new QCheckBox(tr("Two pages"), bar);
    bar->addWidget(m_twoPages);
    m_scrollMode = new QCheckBox(tr("Scroll"), bar);
    m_scrollMode->setToolTip(tr("Scroll through all pages instead of switching them one by one"));
    bar->addWidget(m_scrollMode);
    bar->addSeparator();
    m_search = bar->addAction(tr("Search"));
    m_search->setToolTip(tr("Search the document"));
    connect(m_search, &QAction::triggered, this, &ReaderPage::openSearch);

    connect(m_previousPage, &QAction::triggered, this, [this] { step(-1); });
    connect(m_nextPage, &QAction::triggered, this, [this] { step(+1); });
    // Typing a page moves the reader while it is active and the show otherwise. Code that only
    // displays a number or changes the range must block this signal, or it would navigate.
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_active)
            goToPage(value - 1);
        else
            m_show->goToPage(value - 1);
    });
    // Each step multiplies or divides m_zoom by 1.25 and stops at 0.1 and 8.0: from 7.0, zooming
    // in gives 8.75, which is cut to 8.0.
    connect(m_zoomOut, &QAction::triggered, this, [this] { setZoom(qMax(m_zoom / 1.25, 0.1)); });
    connect(m_zoomIn, &QAction::triggered, this, [this] { setZoom(qMin(m_zoom * 1.25, 8.0)); });
    connect(m_fitMode, &QComboBox::currentIndexChanged, this, &ReaderPage::refreshReader);
    connect(m_rotate, &QAction::triggered, this, [this] {
        // Counts quarter turns from 0 to 3. An odd value swaps the page's width and height in
        // refreshSinglePage.
        m_rotation = (m_rotation + 1) % 4;
        refreshReader();
    });
    // The stored choice is set before the signal is connected, so restoring it neither writes it
    // back nor switches the view this early.
    m_scrollMode->setChecked(prefs::readerScroll.read(*m_settings));
    connect(m_scrollMode, &QCheckBox::toggled, this, [this](bool on) {
        prefs::readerScroll.write(*m_settings, on);
        applyScrollMode();
        Q_EMIT viewChanged();
    });
    connect(m_twoPages, &QCheckBox::toggled, this, [this] {
        refreshReader();
        Q_EMIT viewChanged();
    });
}

bool ReaderPage::twoPages() const {
    return m_twoPages->isChecked();
}

// False without a document even if the box is checked, so that applyScrollMode brings up the
// scroll area, where the welcome canvas lives.
bool ReaderPage::scrollMode() const {
    return m_scrollMode->isChecked() && m_service->pageCount() > 0;
}

int ReaderPage::livePage() const {
    return m_show->livePage();
}

// m_active is set first because updateOutputMirror and refreshSinglePage read it. Leaving the
// reader hides its controls and the mirror; coming back takes over the page on the output, if it
// is visible.
void ReaderPage::setActive(bool active) {
    m_active = active;
    for (QAction *action : std::as_const(m_toolBarActions))
        action->setVisible(active);
    m_bar->setVisible(active);
    m_panel->setVisible(active);
    if (!active) {
        // The search belongs to the reader; over the presenter view it would hide LIVE or the
        // countdown.
        m_searchDialog->hide();
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setValue(qMax(1, m_show->presentation()->currentPage() + 1));
        updateOutputMirror();
        return;
    }
    // The show is already on this page, so m_page is set directly instead of through goToPage. The
    // canvases are emptied so that the old page does not stand under the new number.
    const int live = m_show->presentation()->shownPage();
    if (m_output->isVisible() && live >= 0 && live != m_page) {
        clearCanvases();
        m_page = live;
    }
    {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setValue(m_page + 1);
    }
    showPageInThumbnails(true);
    // This acts only if the wrong view is on top, so the page still has to be placed or rendered
    // below.
    applyScrollMode();
    if (scrollMode())
        m_scrollView->goToPage(m_page, false);
    else
        refreshReader();
}

// Every deliberate jump of the reader comes through here. The order matters: m_page is settled
// first, then the show, page box and thumbnails follow it, and the view is placed last. Without a
// document nothing happens.
void ReaderPage::goToPage(int page, bool animate, bool centred) {
    const int count = m_service->pageCount();
    if (count == 0)
        return;
    // The old page must never show under the new page number.
    if (page != m_page && !scrollMode())
        clearCanvases();
    // Callers may overshoot: with 10 pages, -1 becomes 0 and 10 becomes 9. step relies on this at
    // both ends of the document.
    m_page = qBound(0, page, count - 1);
    // Output opened from the reader shows the page being read. In presenter mode the presentation
    // leads, and a reader page chosen there (the remembered page of a document just opened) must
    // not move what the audience sees.
    if (m_active && m_output->isVisible() && livePage() != m_page)
        m_show->goToPage(m_page);
    if (m_active) {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setValue(m_page + 1);
    }
    showPageInThumbnails(centred);
    // The same rule as the window's following of the show: the mark follows the reader only while the reader
    // is what the operator looks at.
    if (m_active && !m_output->isVisible())
        m_thumbnails->setLivePage(m_page);
    if (scrollMode())
        m_scrollView->goToPage(m_page, animate);
    else
        refreshReader();
}

// The scroll view moved on to another page by itself (the user scrolled).
void ReaderPage::followScrollPage(int page) {
    updateZoomLabel();
    // A jump made by goToPage reports back here with the page already in m_page and ends at this
    // test. The view itself is not moved below, since it is where the user scrolled it.
    if (page == m_page || !scrollMode())
        return;
    m_page = page;
    {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setValue(page + 1);
    }
    showPageInThumbnails(true);
    m_thumbnails->setLivePage(page);
    if (m_active && m_output->isVisible() && livePage() != page)
        m_show->goToPage(page);
}

// With the output hidden the reader turns its own pages. With it visible, a step is passed on
// through stepRequested or, in scroll mode, through edgeStepRequested once the document's end or
// beginning is reached. Arrow steps scroll by lines and never leave the document.
void ReaderPage::step(int delta, bool arrow) {
    if (scrollMode()) {
        // During an animation the target counts, so quick presses are judged by where the view is
        // heading. Half a pixel of tolerance absorbs rounding: with a maximum of 1000, a target of
        // 999.7 is already the end.
        const double base = m_scrollView->isAnimating() ? m_scrollView->target() : m_scrollView->position();
        const bool atEdge = delta > 0 ? base >= m_scrollView->verticalMaximum() - 0.5 : base <= 0.5;
        if (m_output->isVisible() && !arrow && atEdge) {
            Q_EMIT edgeStepRequested(delta);
            return;
        }
        if (arrow)
            m_scrollView->scrollByLines(delta > 0 ? 1 : -1);
        else
            m_scrollView->scrollByPage(delta > 0 ? 1 : -1);
        return;
    }
    if (!m_output->isVisible())
        goToPage(m_page + delta);
    else
        Q_EMIT stepRequested(delta);
}

// Without a document this asks for page -1, and goToPage returns before using it.
void ReaderPage::goToEdge(bool last) {
    if (scrollMode())
        m_scrollView->scrollToEdge(last, true);
    else
        goToPage(last ? m_service->pageCount() - 1 : 0);
}

void ReaderPage::showPageInThumbnails(bool centred) {
    m_thumbnailView->setCurrentIndex(m_thumbnails->index(m_page));
    m_thumbnailView->setCurrentPage(m_page, centred);
}

void ReaderPage::clearCanvases() {
    m_canvas->setImage(QImage(), false, 1);
    m_canvas2->setImage(QImage(), false, 1);
}

// Does its switching only when the view on top is not the wanted one, so refresh can call it on
// each state change at little cost.
void ReaderPage::applyScrollMode() {
    QWidget *wanted = scrollMode() ? static_cast<QWidget *>(m_scrollView) : m_scroll;
    if (m_stack->currentWidget() != wanted) {
        // The view options go in before the jump, so that the page is located in the final layout.
        if (wanted == m_scrollView) {
            m_stack->setCurrentWidget(m_scrollView);
            refreshReader();
            m_scrollView->goToPage(m_page, false);
        } else {
            // The hidden view gives up its outstanding requests. The stack is switched before
            // goToPage: if that moves the show and its state change leads back here, the right
            // view is already on top and the switch is not repeated.
            m_scrollView->cancelAllRequests();
            m_stack->setCurrentWidget(m_scroll);
            goToPage(m_page);
        }
    }
    updateOutputMirror();
}

void ReaderPage::refreshReader() {
    if (m_service->pageCount() == 0)
        return;
    if (!scrollMode()) {
        refreshSinglePage();
        return;
    }
    // A combo box without a selection reports -1; the bound keeps the mode between 0 and 2.
    m_scrollView->setViewOptions(qBound(0, m_fitMode->currentIndex(), 2), m_zoom, m_rotation, twoPages());
    m_scrollView->setHighlights(m_searchDialog->hits());
    updateOutputMirror();
    updateZoomLabel();
}

// Whole pages at the chosen fit or zoom, centred in the scroll area; the second canvas holds the
// following page when "Two pages" is checked.
void ReaderPage::refreshSinglePage() {
    const int count = m_service->pageCount();
    // The last page has no follower and is shown alone even with the box checked.
    const bool two = twoPages() && m_page + 1 < count;
    m_canvas2->setVisible(two);
    if (!m_active)
        return;
    QSizeF points = m_service->pageSize(m_page);
    if (m_rotation % 2 == 1)
        points.transpose();
    // A width or height of zero would otherwise end up as a divisor below.
    if (points.isEmpty())
        return;
    // Leaves 20 pixels free in each direction. A viewport of 1020 by 620 gives 1000 by 600; for a
    // page of 612 by 792 points, fitting the page takes the smaller of 1.63 and 0.76, so about 463
    // by 600 pixels, and the label says 57%. Fitting the width takes 1.63 and says 123%.
    const QSize area = m_scroll->viewport()->size() - QSize(20, 20);
    const int width = area.width() - (two ? 8 : 0);
    const double share = double(qMax(width, 80)) / (two ? 2 : 1);
    double scale = 1.0;
    switch (m_fitMode->currentIndex()) {
    case FitPage:
        scale = qMin(share / points.width(), qMax(area.height(), 60) / points.height());
        break;
    case FitWidth:
        scale = share / points.width();
        break;
    default:
        // The scale is in pixels per point, and 100% means 96 pixels to 72 points: a page 612
        // points wide becomes 816 pixels. The label below undoes the same factor.
        scale = m_zoom * 96.0 / 72.0;
        break;
    }
    // The lower bounds keep the canvas visible at tiny zooms or in a tiny window.
    const QSize canvas(qMax(80, int(points.width() * scale)), qMax(60, int(points.height() * scale)));
    m_zoomLabel->setText(tr("%1%").arg(qRound(scale * 72.0 / 96.0 * 100.0)));
    m_canvas->setFixedSize(canvas);
    m_canvas2->setFixedSize(canvas);
    // The 6 is the spacing the constructor gave the pages' layout; the two must agree, or the
    // canvases no longer fit side by side.
    m_pages->setFixedSize(two ? 2 * canvas.width() + 6 : canvas.width(), canvas.height());

    const qreal dpr = m_stack->devicePixelRatioF();
    const QSize pixels(qRound(canvas.width() * dpr), qRound(canvas.height() * dpr));
    m_service->render(channels::reader.name, m_page, pixels, m_rotation, channels::reader.priority);
    // Without a second page its channel is cancelled, so that an image requested earlier does not
    // land in the hidden canvas.
    if (two)
        m_service->render(channels::secondReader.name, m_page + 1, pixels, m_rotation,
                          channels::secondReader.priority);
    else
        m_service->cancel(channels::secondReader.name);

    QList<QRectF> first;
    QList<QRectF> second;
    const QList<SearchHit> hits = m_searchDialog->hits();
    for (const SearchHit &hit : hits) {
        if (hit.page == m_page)
            first.append(hit.rectangles);
        else if (two && hit.page == m_page + 1)
            second.append(hit.rectangles);
    }
    // The page size is passed unrotated, with the rotation beside it, unlike the transposed size
    // used for the layout above.
    m_canvas->setHighlights(first, m_service->pageSize(m_page), m_rotation);
    m_canvas2->setHighlights(second, two ? m_service->pageSize(m_page + 1) : QSizeF(), m_rotation);
}

// Only for the scroll view; refreshSinglePage sets the label for whole pages.
void ReaderPage::updateZoomLabel() {
    if (!scrollMode())
        return;
    m_zoomLabel->setText(tr("%1%").arg(qRound(m_scrollView->pageScale(m_page) * 72.0 / 96.0 * 100.0)));
}

// The mode has to become Custom, as the fit modes ignore m_zoom for whole pages. The blocker saves
// a second refresh from the combo box.
void ReaderPage::setZoom(double zoom) {
    m_zoom = zoom;
    {
        const QSignalBlocker block(m_fitMode);
        m_fitMode->setCurrentIndex(Custom);
    }
    refreshReader();
}

void ReaderPage::updateOutputMirror() {
    if (!m_mirror)
        return;
    // The mirror is shown only while the active reader scrolls with the output open and not
    // blacked out. In every other case it is hidden and the paging height goes back to 0.
    const bool active = scrollMode() && m_active && m_output->isVisible() && !m_show->blackout();
    if (!active) {
        m_mirror->hide();
        m_scrollView->setPagingHeight(0);
        return;
    }
    m_mirror->setGeometry(m_output->rect());
    m_mirror->show();
    m_mirror->raise();
    const int readerWidth = m_scrollView->viewport()->width();
    // Everything is enlarged by the ratio of the widths, so that the output shows the same layout.
    // With a reader 960 wide and an output of 1920, a is 2: the spacings become 24 and 12, and the
    // zoom doubles.
    const double a = readerWidth > 0 ? double(m_output->width()) / readerWidth : 1.0;
    m_mirror->setSpacing(0, qMax(2, qRound(12 * a)), qRound(6 * a));
    m_mirror->setViewOptions(qBound(0, m_fitMode->currentIndex(), 2), m_zoom * a, m_rotation, twoPages());
    m_mirror->setHighlights(m_searchDialog->hits());
    // Converts the height of the output into reader pixels. At scales of 1 here and 2 on a mirror
    // 1080 high, that is 540, the part of the reader's view that the audience sees.
    const double mirrorScale = m_mirror->pageScale(m_page);
    if (mirrorScale > 0)
        m_scrollView->setPagingHeight(
            qRound(m_scrollView->pageScale(m_page) * m_mirror->viewport()->height() / mirrorScale));
    // Last, because the new size, spacing and zoom have changed the layout the position refers to.
    m_mirror->restorePositionState(m_scrollView->positionState());
}

void ReaderPage::refresh(const ShowState &status) {
    applyScrollMode();
    // Only whole pages follow the show here. In scroll mode the reader's own position leads, and a
    // jump to the top of a page would disturb it.
    if (m_active && status.outputVisible && status.loaded() && !scrollMode()) {
        const int wanted = status.livePage();
        if (wanted >= 0 && wanted != m_page)
            goToPage(wanted);
    }
    {
        const QSignalBlocker block(m_fullscreen);
        m_fullscreen->setChecked(status.outputVisible);
        m_fullscreen->setText(status.outputVisible ? tr("EXIT FULLSCREEN") : tr("FULLSCREEN"));
    }
    // The welcome canvas shares the viewport with the pages, so it has to be raised above them to
    // be seen.
    m_welcome->setVisible(!status.loaded());
    if (!status.loaded())
        m_welcome->raise();
    {
        const QSignalBlocker block(m_blackout);
        m_blackout->setChecked(status.blackout);
        m_blackout->setText(status.blackout ? tr("Resume") : tr("Blackout"));
    }
    if (!m_active) {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setValue(qMax(1, status.current + 1));
    }
}

// A hash rather than the path itself, because QSettings would read the slashes of a path as
// groups. The key depends on the path alone, so a file that is moved starts without a remembered
// page.
QString ReaderPage::positionKey(const QString &path) {
    return QLatin1String(prefs::readingPositionsPrefix) +
           QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Does nothing without a document, so a second call after documentClosed cannot store a page under
// an empty path.
void ReaderPage::savePosition() {
    if (m_documentPath.isEmpty())
        return;
    // The key is kept in a variable because position is built from a pointer to its bytes, which
    // must stay valid while position is in use.
    const QByteArray key = positionKey(m_documentPath).toLatin1();
    const Preference<int> position(key.constData(), 0, 0, std::numeric_limits<int>::max());
    position.write(*m_settings, m_page);
}

void ReaderPage::documentLoaded(int pages) {
    {
        // A smaller range can pull the value down with it, and the resulting valueChanged would
        // turn the page in the middle of loading.
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setRange(1, pages);
    }
    m_pageCount->setText(tr("/ %1").arg(pages));
    m_documentPath = m_service->filePath();
    m_scrollView->reset();
    if (m_mirror)
        m_mirror->reset();
    m_searchDialog->clearText();
    // The old document's page number must not be used on the new one while applyScrollMode lays
    // out the view; the remembered page follows at the end.
    m_page = 0;
    applyScrollMode();
    const QByteArray key = positionKey(m_documentPath).toLatin1();
    const Preference<int> position(key.constData(), 0, 0, std::numeric_limits<int>::max());
    // The file may have become shorter since: a stored 40 in a document of 25 pages opens page
    // index 24. With nothing stored, reading starts at 0.
    goToPage(qMin(position.read(*m_settings), pages - 1));
}

void ReaderPage::documentClosed() {
    // The position has to be saved first, while m_documentPath and m_page still belong to the
    // document being closed.
    savePosition();
    m_documentPath.clear();
    clearCanvases();
    {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setRange(1, 1);
    }
    m_pageCount->setText(tr("/ 0"));
    m_searchDialog->clearHits();
    m_canvas->setHighlights({}, {}, 0);
    m_canvas2->setHighlights({}, {}, 0);
    m_scrollView->reset();
    if (m_mirror)
        m_mirror->reset();
    // If the service no longer reports pages, scrollMode is false now and the scroll area with the
    // welcome canvas comes back on top.
    applyScrollMode();
}

void ReaderPage::openSearch() {
    m_searchDialog->showForTyping();
}

// Only watches the viewport: the event is passed on through the base class, so the scroll area
// still handles its own resize.
bool ReaderPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        m_welcome->setGeometry(m_scroll->viewport()->rect());
        Q_EMIT layoutChanged();
    }
    return QObject::eventFilter(watched, event);
}

ScrollView *ReaderPage::outputMirror() const {
    return m_mirror;
}

QWidget *ReaderPage::page() const {
    return m_stack;
}
