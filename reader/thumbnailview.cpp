/*
 * Lays out the page cards as a single row or column and scrolls it smoothly to a requested page.
 * Resizing, showing and a model reset lead to updateItemSize(), which gives the delegate its card
 * size and the model the pixel size to render at; hiding or destroying the view withdraws that
 * size. setCurrentPage() records the request and calls bringIntoView() three times, and a call
 * that no longer matches the recorded request does nothing.
 */
#include "reader/thumbnailview.h"

#include "reader/thumbnaildelegate.h"
#include "reader/thumbnailmodel.h"

#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ScrollDurationMs = 300;
// A second attempt catches item layouts that were still pending at the first ones.
constexpr int LateScrollDelayMs = 120;

} // namespace

ThumbnailView::ThumbnailView(ThumbnailModel *model, Qt::Orientation orientation, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new ThumbnailDelegate(this))
    , m_orientation(orientation)
    , m_scrollAnimation(new QPropertyAnimation(this)) {
    setModel(model);
    setViewMode(QListView::ListMode);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(m_delegate);
    setWrapping(false);

    if (orientation == Qt::Horizontal) {
        setFlow(QListView::LeftToRight);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    } else {
        setFlow(QListView::TopToBottom);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    }

    // The animation drives the scroll bar's value property directly, so it moves pixels only
    // because scrolling is per pixel along this axis.
    m_scrollAnimation->setTargetObject(orientation == Qt::Horizontal ? horizontalScrollBar()
                                                                     : verticalScrollBar());
    m_scrollAnimation->setPropertyName("value");
    m_scrollAnimation->setDuration(ScrollDurationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);

    connect(model, &QAbstractItemModel::modelReset, this, &ThumbnailView::updateItemSize);
}

// The model keys its sizes by this view's address, so the entry must go before the address becomes
// invalid.
ThumbnailView::~ThumbnailView() {
    if (m_model)
        m_model->setViewSize(this, {});
}

void ThumbnailView::updateItemSize() {
    if (!m_model || viewport()->size().isEmpty() || !isVisible())
        return;

    // Used while there is no first page to measure. The clamp below keeps a very long or very wide
    // page from producing extreme cards.
    double aspect = 16.0 / 9.0;
    const QSizeF first = m_model->firstPageSize();
    if (!first.isEmpty())
        aspect = std::clamp(first.width() / first.height(), 0.3, 4.0);

    const QSize port = viewport()->size();
    QSize thumb;
    QSize card;
    if (m_orientation == Qt::Horizontal) {
        // The 36 pixels match the delegate: 6 for the margins around the card and 30 for its
        // padding and page number. A port 136 high with 16:9 pages gives a thumbnail of 177x100
        // and a card of 191x136.
        const int height = std::max(port.height() - 36, 30);
        thumb = QSize(std::max(int(height * aspect), 30), height);
        card = QSize(thumb.width() + 14, port.height());
    } else {
        // With the width fixed, the height follows from the shape: a port 174 wide and an aspect
        // of 0.5 give a thumbnail of 160x320 and a card of 174x356.
        const int width = std::max(port.width() - 14, 40);
        thumb = QSize(width, std::max(int(width / aspect), 24));
        card = QSize(port.width(), thumb.height() + 36);
    }

    if (card != m_delegate->cardSize()) {
        m_delegate->setCardSize(card);
        setGridSize(card);
        scheduleDelayedItemsLayout();
    }

    const qreal ratio = devicePixelRatioF();
    // Reported even when the card is unchanged, because hiding the view withdrew its size. The
    // model works in device pixels: 177x100 at a ratio of 1.5 becomes 266x150.
    m_model->setViewSize(this, QSize(qRound(thumb.width() * ratio), qRound(thumb.height() * ratio)));
}

void ThumbnailView::setCurrentPage(int page, bool centred) {
    if (page < 0 || !m_model || page >= m_model->rowCount())
        return;
    m_requestedPage = page;
    m_requestedCentred = centred;
    bringIntoView(page, centred);
    QTimer::singleShot(0, this, [this, page, centred] { bringIntoView(page, centred); });
    QTimer::singleShot(LateScrollDelayMs, this, [this, page, centred] { bringIntoView(page, centred); });
}

void ThumbnailView::bringIntoView(int page, bool centred) {
    if (page != m_requestedPage || centred != m_requestedCentred || !m_model || page >= m_model->rowCount())
        return;
    // Pending layout must be done first, or scrollTo() would work from old item positions.
    executeDelayedItemsLayout();

    QScrollBar *bar = m_orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    const int from = bar->value();
    // scrollTo() jumps at once, so it serves only to find the target value; the bar is then put
    // back and the animation covers the distance.
    scrollTo(m_model->index(page),
             centred ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    const int to = bar->value();
    bar->setValue(from);
    if (from == to)
        return;

    if (isVisible() && bar->maximum() > 0) {
        // Without this check the repeated calls would restart an animation already heading for the
        // same place, stretching it out.
        if (m_scrollAnimation->state() == QAbstractAnimation::Running &&
            m_scrollAnimation->endValue().toInt() == to)
            return;
        m_scrollAnimation->stop();
        m_scrollAnimation->setStartValue(from);
        m_scrollAnimation->setEndValue(to);
        m_scrollAnimation->start();
    } else {
        bar->setValue(to);
    }
}

void ThumbnailView::resizeEvent(QResizeEvent *event) {
    QListView::resizeEvent(event);
    updateItemSize();
}

void ThumbnailView::showEvent(QShowEvent *event) {
    QListView::showEvent(event);
    QTimer::singleShot(0, this, &ThumbnailView::updateItemSize);
}

void ThumbnailView::hideEvent(QHideEvent *event) {
    QListView::hideEvent(event);
    if (m_model)
        m_model->setViewSize(this, {});
}

void ThumbnailView::wheelEvent(QWheelEvent *event) {
    // A running animation would overwrite the position the wheel sets.
    m_scrollAnimation->stop();
    const QPoint delta = event->angleDelta();
    if (m_orientation == Qt::Horizontal && delta.x() == 0 && delta.y() != 0) {
        // A plain vertical wheel moves the row sideways: a delta of -120 adds 120 pixels to the
        // bar's value.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.y());
        event->accept();
        return;
    }
    QListView::wheelEvent(event);
}
