#include "mainwindow/readerpage.h"

#include "mainwindow/livestatus.h"
#include "mainwindow/renderroutes.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "reader/thumbnailmodel.h"
#include "reader/thumbnailview.h"
#include "settings/preferences.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

ReaderPage::ReaderPage(PdfService *service, Presentation *presentation, ThumbnailModel *thumbnails,
                       const OutputWindow *output, QSettings *settings, const QPixmap &logo, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_presentation(presentation)
    , m_thumbnails(thumbnails)
    , m_output(output)
    , m_settings(settings) {
    m_stack = new QStackedWidget;
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidgetResizable(true);
    auto *pages = new QWidget(m_scroll);
    auto *pagesLayout = new QHBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new PageCanvas(pages);
    m_canvas->setObjectName(QStringLiteral("readerCanvas"));
    m_canvas2 = new PageCanvas(pages);
    m_canvas2->setObjectName(QStringLiteral("readerCanvas2"));
    m_canvas2->hide();
    pagesLayout->addWidget(m_canvas);
    pagesLayout->addWidget(m_canvas2);
    m_scroll->setWidget(pages);
    m_stack->addWidget(m_scroll);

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
    connect(m_thumbnailView, &ThumbnailView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT stripClicked(index.row()); });
}

namespace {

QPushButton *makeCheckableButton(QWidget *parent, const char *objectName, const QString &text) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setCheckable(true);
    return button;
}

} // namespace

void ReaderPage::addToolBarControls(QToolBar *bar) {
    m_toolBarActions.append(bar->addSeparator());
    m_previousPage = bar->addAction(tr("Previous page"));
    m_previousPage->setToolTip(tr("Previous page"));
    m_nextPage = bar->addAction(tr("Next page"));
    m_nextPage->setToolTip(tr("Next page"));
    m_toolBarActions << m_previousPage << m_nextPage;

    m_pageSpin = new QSpinBox(bar);
    m_pageSpin->setPrefix(tr("Page "));
    m_pageSpin->setRange(1, 1);
    m_toolBarActions.append(bar->addWidget(m_pageSpin));
    m_pageCount = new QLabel(tr("/ 0"), bar);
    m_toolBarActions.append(bar->addWidget(m_pageCount));

    m_toolBarActions.append(bar->addAction(tr("Zoom out")));
    m_toolBarActions.append(bar->addAction(tr("Zoom in")));
    m_fitMode = new QComboBox(bar);
    m_fitMode->addItems({tr("Fit page"), tr("Fit width"), tr("Custom zoom")});
    m_toolBarActions.append(bar->addWidget(m_fitMode));
    m_zoomLabel = new QLabel(tr("100%"), bar);
    m_toolBarActions.append(bar->addWidget(m_zoomLabel));
    QAction *rotate = bar->addAction(tr("Rotate"));
    rotate->setToolTip(tr("Rotate the page"));
    m_toolBarActions.append(rotate);
    m_twoPages = new QCheckBox(tr("Two pages"), bar);
    m_toolBarActions.append(bar->addWidget(m_twoPages));
    m_scrollMode = new QCheckBox(tr("Scroll"), bar);
    m_scrollMode->setToolTip(tr("Scroll through all pages instead of switching them one by one"));
    m_toolBarActions.append(bar->addWidget(m_scrollMode));

    m_blackout = makeCheckableButton(bar, "readerBlackout", tr("Blackout"));
    m_blackout->setToolTip(tr("Blank / restore the full-screen output"));
    m_toolBarActions.append(bar->addWidget(m_blackout));
    m_fullscreen = makeCheckableButton(bar, "fullscreenButton", tr("FULLSCREEN"));
    m_fullscreen->setFocusPolicy(Qt::NoFocus);
    m_fullscreen->setToolTip(
        tr("Show the current slide full screen on the output display; navigate with the keys or a clicker"));
    m_toolBarActions.append(bar->addWidget(m_fullscreen));

    connect(m_previousPage, &QAction::triggered, this, [this] { step(-1); });
    connect(m_nextPage, &QAction::triggered, this, [this] { step(+1); });
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_active)
            goToPage(value - 1);
        else
            Q_EMIT presenterPageChosen(value - 1);
    });
    m_scrollMode->setChecked(prefs::readerScroll.read(*m_settings));
    connect(m_scrollMode, &QCheckBox::toggled, this,
            [this](bool on) { prefs::readerScroll.write(*m_settings, on); });
    connect(m_twoPages, &QCheckBox::toggled, this, [this] {
        render();
        Q_EMIT viewChanged();
    });
}

void ReaderPage::addRenderRoutes(RenderRoutes &routes) {
    routes.add(channels::reader, [this](int, const QImage &image) { m_canvas->setImage(image, false, 1); });
    routes.add(channels::secondReader,
               [this](int, const QImage &image) { m_canvas2->setImage(image, false, 1); });
}

bool ReaderPage::twoPages() const {
    return m_twoPages->isChecked();
}

void ReaderPage::setActive(bool active) {
    m_active = active;
    for (QAction *action : std::as_const(m_toolBarActions))
        action->setVisible(active);
    m_panel->setVisible(active);
    if (!active) {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setValue(qMax(1, m_presentation->currentPage() + 1));
        return;
    }
    const int live = m_presentation->shownPage();
    if (m_output->isVisible() && live >= 0 && live != m_page) {
        clearCanvases();
        m_page = live;
    }
    {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setValue(m_page + 1);
    }
    showPageInThumbnails(true);
    render();
}

void ReaderPage::goToPage(int page, bool centred) {
    const int count = m_service->pageCount();
    if (count == 0)
        return;
    page = qBound(0, page, count - 1);
    // The old page must never show under the new page number.
    if (page != m_page)
        clearCanvases();
    m_page = page;
    // Output opened from the reader shows the page being read.
    if (m_output->isVisible()) {
        const int live =
            m_presentation->pendingPage() != -1 ? m_presentation->pendingPage() : m_presentation->shownPage();
        if (live != m_page)
            m_presentation->goToPage(m_page);
    }
    if (m_active) {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setValue(m_page + 1);
    }
    showPageInThumbnails(centred);
    // The same rule as the live status refresh: the mark follows the reader only while the reader
    // is what the operator looks at.
    if (m_active && !m_output->isVisible())
        m_thumbnails->setLivePage(m_page);
    render();
}

void ReaderPage::step(int delta) {
    if (!m_output->isVisible())
        goToPage(m_page + delta);
    else
        Q_EMIT stepRequested(delta);
}

void ReaderPage::showPageInThumbnails(bool centred) {
    m_thumbnailView->setCurrentIndex(m_thumbnails->index(m_page));
    m_thumbnailView->setCurrentPage(m_page, centred);
}

void ReaderPage::clearCanvases() {
    m_canvas->setImage(QImage(), false, 1);
    m_canvas2->setImage(QImage(), false, 1);
}

// Whole pages fitted into the viewport; the second canvas holds the following page when "Two
// pages" is checked.
void ReaderPage::render() {
    const int count = m_service->pageCount();
    const bool two = m_twoPages->isChecked() && m_page + 1 < count;
    m_canvas2->setVisible(two);
    if (count == 0 || !m_active)
        return;
    const qreal dpr = m_stack->devicePixelRatioF();
    QSize box = m_scroll->viewport()->size();
    if (two)
        box.setWidth(qMax(1, box.width() / 2));
    const QSize pixels(qRound(box.width() * dpr), qRound(box.height() * dpr));
    m_service->render(channels::reader.name, m_page, pixels, m_rotation, channels::reader.priority);
    if (two)
        m_service->render(channels::secondReader.name, m_page + 1, pixels, m_rotation,
                          channels::secondReader.priority);
}

void ReaderPage::refresh(const LiveStatus &status) {
    if (m_active && status.outputVisible && status.loaded()) {
        const int wanted = status.pending >= 0 ? status.pending : status.live;
        if (wanted >= 0 && wanted != m_page)
            goToPage(wanted);
    }
    {
        const QSignalBlocker block(m_fullscreen);
        m_fullscreen->setChecked(status.outputVisible);
        m_fullscreen->setText(status.outputVisible ? tr("EXIT FULLSCREEN") : tr("FULLSCREEN"));
    }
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

void ReaderPage::documentLoaded(int pages) {
    {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setRange(1, pages);
    }
    m_pageCount->setText(tr("/ %1").arg(pages));
    goToPage(0);
}

void ReaderPage::documentClosed() {
    clearCanvases();
    {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setRange(1, 1);
    }
    m_pageCount->setText(tr("/ 0"));
}

bool ReaderPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        m_welcome->setGeometry(m_scroll->viewport()->rect());
        Q_EMIT layoutChanged();
    }
    return QObject::eventFilter(watched, event);
}

QWidget *ReaderPage::page() const {
    return m_stack;
}
