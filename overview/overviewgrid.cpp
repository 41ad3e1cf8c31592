#include "overview/overviewgrid.h"

#include "reader/thumbnaildelegate.h"
#include "reader/thumbnailmodel.h"

#include <QEvent>
#include <QKeyEvent>

#include <algorithm>

namespace {

// The widest a card gets; the grid fits as many columns as that allows, at least two.
constexpr int CardWidth = 240;
constexpr int MinimumColumns = 2;
// Room around the page image inside its card, for the page number below it.
constexpr int CardMargin = 14;
constexpr int CardCaption = 36;

} // namespace

OverviewGrid::OverviewGrid(ThumbnailModel *model, QWidget *desk)
    : QListView(desk)
    , m_model(model)
    , m_delegate(new ThumbnailDelegate(this))
    , m_desk(desk) {
    setObjectName(QStringLiteral("overviewGrid"));
    setModel(model);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(m_delegate);
    connect(this, &QListView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT pagePicked(index.row());
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        updateCards();
        if (isOpen() && m_model->rowCount() == 0)
            close();
    });
    desk->installEventFilter(this);
    hide();
}

OverviewGrid::~OverviewGrid() {
    if (m_model)
        m_model->setViewSize(this, {});
}

void OverviewGrid::open(int livePage) {
    if (!m_model || m_model->rowCount() == 0)
        return;
    setGeometry(m_desk->rect());
    show();
    raise();
    updateCards();
    select(std::max(livePage, 0));
    setFocus(Qt::OtherFocusReason);
}

void OverviewGrid::close() {
    if (!isVisible())
        return;
    hide();
    if (m_model)
        m_model->setViewSize(this, {});
}

int OverviewGrid::selectedPage() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void OverviewGrid::select(int page) {
    if (!m_model || m_model->rowCount() == 0)
        return;
    const QModelIndex index = m_model->index(std::clamp(page, 0, m_model->rowCount() - 1));
    setCurrentIndex(index);
    scrollTo(index);
}

bool OverviewGrid::handle(Action action, int key) {
    if (!isOpen())
        return false;
    const int row = (key == Qt::Key_Up || key == Qt::Key_Down) ? m_columns : 1;
    switch (action) {
    case Action::NextSlide:
        select(selectedPage() + row);
        return true;
    case Action::PreviousSlide:
        select(selectedPage() - row);
        return true;
    case Action::FirstSlide:
        select(0);
        return true;
    case Action::LastSlide:
        select(m_model ? m_model->rowCount() - 1 : 0);
        return true;
    case Action::ExitPresentation:
    case Action::Overview:
        close();
        return true;
    default:
        return false;
    }
}

void OverviewGrid::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selectedPage() >= 0)
            Q_EMIT pagePicked(selectedPage());
        event->accept();
        return;
    case Qt::Key_Escape:
        close();
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

bool OverviewGrid::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_desk && event->type() == QEvent::Resize && isVisible())
        setGeometry(m_desk->rect());
    return QListView::eventFilter(watched, event);
}

void OverviewGrid::resizeEvent(QResizeEvent *event) {
    QListView::resizeEvent(event);
    updateCards();
}

void OverviewGrid::updateCards() {
    if (!m_model || !isVisible() || viewport()->width() <= 0)
        return;
    const int width = viewport()->width() - 4;
    m_columns = std::max(MinimumColumns, width / CardWidth);
    const QSizeF first = m_model->firstPageSize();
    const double aspect = first.isEmpty() ? 16.0 / 9.0 : std::clamp(first.width() / first.height(), 0.3, 4.0);
    const int cardWidth = std::max(width / m_columns, 60);
    const QSize thumb(cardWidth - CardMargin, std::max(int((cardWidth - CardMargin) / aspect), 24));
    const QSize card(cardWidth, thumb.height() + CardCaption);
    if (card != m_delegate->cardSize()) {
        m_delegate->setCardSize(card);
        setGridSize(card);
        scheduleDelayedItemsLayout();
    }
    const qreal ratio = devicePixelRatioF();
    m_model->setViewSize(this, QSize(qRound(thumb.width() * ratio), qRound(thumb.height() * ratio)));
}
