/*
 * Shows the pages as cards over the desk and reports the one the operator picks. The rows come
 * from PlaylistPages, where a negative page marks a file's header, so each step of the selection
 * has to pass over such rows. Keys arrive by two ways: handle() moves the selection for actions,
 * and keyPressEvent() picks or closes. Card sizes follow the viewport: updateCards() works them
 * out, gives them to the delegate and tells the thumbnail model how large to render. It does
 * nothing while the grid is hidden, so open() shows the grid first.
 */
#include "overview/overviewgrid.h"

#include "overview/playlistpages.h"
#include "reader/thumbnaildelegate.h"
#include "reader/thumbnailmodel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <limits>

namespace {

// The widest a card gets; the grid fits as many columns as that allows, at least two.
constexpr int CardWidth = 240;
// Holds in a narrow window too: 300 usable pixels give 300 / 240 = 1, raised to 2 columns of 150.
constexpr int MinimumColumns = 2;
// Room around the page image inside its card, for the page number below it.
constexpr int CardMargin = 14;
// Added to the height of the page image to make the height of the card.
constexpr int CardCaption = 36;
constexpr int HeaderHeight = 34;

// The cards of the pages, and a file's name across the grid above its pages.
class OverviewDelegate final : public QStyledItemDelegate {
public:
    OverviewDelegate(ThumbnailDelegate *cards, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_cards(cards) {}
    // Header rows are as wide as this, so that each file's pages start on a line of their own.
    void setHeaderWidth(int width) { m_headerWidth = width; }
    int headerWidth() const { return m_headerWidth; }

    // A header as wide as the usable grid leaves no room beside it, so the wrapping puts the cards
    // that follow on the next line.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        if (index.data(PlaylistPages::HeaderRole).toBool())
            return {m_headerWidth, HeaderHeight};
        return m_cards->sizeHint(option, index);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        if (!index.data(PlaylistPages::HeaderRole).toBool()) {
            m_cards->paint(painter, option, index);
            return;
        }
        // The font and pen set for a header must not carry over to the items painted after it.
        painter->save();
        QFont font = painter->font();
        font.setPixelSize(15);
        font.setWeight(QFont::Bold);
        painter->setFont(font);
        // In the colours of the view, which its style sheet sets.
        painter->setPen(option.palette.color(QPalette::Text));
        // The name is elided to this inset width, in the middle, so that its start and its ending
        // stay readable.
        const QRect text = option.rect.adjusted(8, 0, -8, -4);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                          painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                            Qt::ElideMiddle, text.width()));
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 1));
        painter->drawLine(option.rect.bottomLeft() + QPoint(8, 0), option.rect.bottomRight() - QPoint(8, 0));
        painter->restore();
    }

private:
    ThumbnailDelegate *m_cards;
    int m_headerWidth = 200;
};

} // namespace

OverviewGrid::OverviewGrid(ThumbnailModel *model, QWidget *desk)
    : QListView(desk)
    , m_model(model)
    , m_pages(new PlaylistPages(model, this))
    , m_cards(new ThumbnailDelegate(this))
    , m_delegate(new OverviewDelegate(m_cards, this))
    , m_desk(desk) {
    setObjectName(QStringLiteral("overviewGrid"));
    setModel(m_pages);
    // Lines of cards of one size, broken by a file's header as wide as the grid.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(m_delegate);
    connect(this, &QListView::activated, this, &OverviewGrid::pick);
    // The reset invalidates the current index and may move rows, so the selection is kept as file
    // and page, not as a row.
    connect(m_pages, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_keptFile = selectedFile();
        m_keptPage = selectedPage();
    });
    // Connected after setModel(), so the view has already handled the reset itself and does not
    // clear the selection made here. A kept page that is gone gives row -1, and the first card is
    // selected instead; with no card left the grid closes.
    connect(m_pages, &QAbstractItemModel::modelReset, this, [this] {
        updateCards();
        if (isOpen() && firstCard() < 0) {
            close();
            return;
        }
        if (isOpen())
            selectRow(std::max(m_pages->rowOf(m_keptFile, m_keptPage), firstCard()));
    });
    desk->installEventFilter(this);
    hide();
}

OverviewGrid::~OverviewGrid() {
    // The model is held by a QPointer and may be gone before the grid.
    if (m_model)
        m_model->setViewSize(this, {});
}

// The order matters: the rows must be current before the check for a card, and the model learns
// the thumbnail size before the other files are read. Without any card the grid stays closed.
void OverviewGrid::open(int livePage, const QStringList &files, const QString &openFile) {
    m_pages->setFiles(files, openFile);
    if (!m_model || firstCard() < 0)
        return;
    setGeometry(m_desk->rect());
    show();
    raise();
    updateCards();
    m_pages->setReading(true);
    // A negative livePage counts as page 0. If the page has no row, the first card is selected.
    const int live = m_pages->rowOf(m_pages->openFile(), std::max(livePage, 0));
    selectRow(live >= 0 ? live : firstCard());
    setFocus(Qt::OtherFocusReason);
}

// Stops the reading of the other files and takes back the size asked of the model. What was read
// so far stays in the pages for the next opening.
void OverviewGrid::close() {
    if (!isVisible())
        return;
    hide();
    m_pages->setReading(false);
    if (m_model)
        m_model->setViewSize(this, {});
}

// Also -1 when a header is current, since a header has no page.
int OverviewGrid::selectedPage() const {
    return currentIndex().isValid() ? m_pages->pageOf(currentIndex().row()) : -1;
}

int OverviewGrid::selectedFile() const {
    return currentIndex().isValid() ? m_pages->fileOf(currentIndex().row()) : -1;
}

void OverviewGrid::selectRow(int row) {
    if (row < 0 || row >= m_pages->rowCount())
        return;
    const QModelIndex index = m_pages->index(row);
    setCurrentIndex(index);
    scrollTo(index);
}

// In a playlist row 0 is a header, and a file without known pages is a header alone: for header,
// header, page the result is 2.
int OverviewGrid::firstCard() const {
    for (int row = 0; row < m_pages->rowCount(); ++row) {
        if (m_pages->pageOf(row) >= 0)
            return row;
    }
    return -1;
}

int OverviewGrid::lastCard() const {
    for (int row = m_pages->rowCount() - 1; row >= 0; --row) {
        if (m_pages->pageOf(row) >= 0)
            return row;
    }
    return -1;
}

// At either end the selection stays where it is.
int OverviewGrid::stepped(int by, bool line) const {
    // With nothing selected the step starts from the first card. The result is -1 only when there
    // is no card at all.
    const int from = currentIndex().isValid() ? currentIndex().row() : firstCard();
    if (from < 0)
        return -1;
    if (!line) {
        // Headers are passed over: from row 5 with a header at row 6, a step forward lands on row
        // 7.
        for (int row = from + by; row >= 0 && row < m_pages->rowCount(); row += by) {
            if (m_pages->pageOf(row) >= 0)
                return row;
        }
        return from;
    }
    // The cards of the nearest line above or below, and of them the one nearest across.
    const QRect here = visualRect(m_pages->index(from));
    int best = from;
    int bestLine = 0;
    int bestAcross = std::numeric_limits<int>::max();
    for (int row = from + by; row >= 0 && row < m_pages->rowCount(); row += by) {
        if (m_pages->pageOf(row) < 0)
            continue;
        const QRect card = visualRect(m_pages->index(row));
        const int lineOf = card.center().y();
        // Skips the rest of the selected card's own line. With cards 100 high, one at the top
        // spans 0 to 99: its neighbour starts at 0 and is skipped, a card of the next line starts
        // at 100 and counts.
        if (by > 0 ? card.top() < here.bottom() : card.bottom() > here.top())
            continue;
        // Cards of one line share their vertical centre, so a different one after a first match
        // means the nearest line has been searched completely.
        if (best != from && lineOf != bestLine)
            break;
        // A shorter line gives its closest card: from a centre at 600, cards centred at 120 and
        // 360 are 480 and 240 away, and the second is taken.
        const int across = std::abs(card.center().x() - here.center().x());
        if (across < bestAcross) {
            best = row;
            bestLine = lineOf;
            bestAcross = across;
        }
    }
    // On the first or last line the step goes to the first or last card.
    if (best == from)
        return by > 0 ? lastCard() : firstCard();
    return best;
}

// Headers and an invalid index pick nothing. The grid does not close itself here.
void OverviewGrid::pick(const QModelIndex &index) {
    if (index.isValid() && m_pages->pageOf(index.row()) >= 0)
        Q_EMIT pagePicked(m_pages->fileOf(index.row()), m_pages->pageOf(index.row()));
}

bool OverviewGrid::handle(Action action, int key) {
    if (!isOpen())
        return false;
    // The key only tells line steps from single ones: the same NextSlide moves down a line when it
    // came from the down arrow, and to the next card otherwise.
    const bool line = key == Qt::Key_Up || key == Qt::Key_Down;
    switch (action) {
    case Action::NextSlide:
        selectRow(stepped(+1, line));
        return true;
    case Action::PreviousSlide:
        selectRow(stepped(-1, line));
        return true;
    case Action::FirstSlide:
        selectRow(firstCard());
        return true;
    case Action::LastSlide:
        selectRow(lastCard());
        return true;
    // Taken here even though it is the action for leaving the show, so that the first press closes
    // just the grid.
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
        // Enter is not passed on to QListView, whose activated signal is connected to pick() as
        // well and could pick the page twice.
        pick(currentIndex());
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

// The grid is in no layout of the desk, so it follows the desk's size by hand. While hidden it
// need not, as open() sets the geometry.
bool OverviewGrid::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_desk && event->type() == QEvent::Resize && isVisible())
        setGeometry(m_desk->rect());
    return QListView::eventFilter(watched, event);
}

void OverviewGrid::resizeEvent(QResizeEvent *event) {
    QListView::resizeEvent(event);
    updateCards();
}

// Runs on opening, on each resize and after each reset of the pages. A viewport of 1004 pixels
// gives a width of 1000, 1000 / 240 = 4 columns and cards 250 wide; at 16:9 the image is 236 by
// 132 and the card 250 by 168.
void OverviewGrid::updateCards() {
    if (!m_model || !isVisible() || viewport()->width() <= 0)
        return;
    const int width = viewport()->width() - 4;
    m_columns = std::max(MinimumColumns, width / CardWidth);
    const QSizeF first = m_model->firstPageSize();
    // The first page sets the shape of all cards. An empty size would divide by zero, and the
    // limits keep extreme pages from making cards needlessly tall or flat.
    const double aspect = first.isEmpty() ? 16.0 / 9.0 : std::clamp(first.width() / first.height(), 0.3, 4.0);
    const int cardWidth = std::max(width / m_columns, 60);
    const QSize thumb(cardWidth - CardMargin, std::max(int((cardWidth - CardMargin) / aspect), 24));
    const QSize card(cardWidth, thumb.height() + CardCaption);
    // The header can only name the base class, as OverviewDelegate is local to this file; the
    // constructor sets no other delegate.
    auto *delegate = static_cast<OverviewDelegate *>(m_delegate);
    // Laying out again is left out when neither size has changed.
    if (card != m_cards->cardSize() || width != delegate->headerWidth()) {
        m_cards->setCardSize(card);
        delegate->setHeaderWidth(width);
        scheduleDelayedItemsLayout();
    }
    // The model is asked for device pixels: 236 by 132 at a ratio of 1.5 becomes 354 by 198, which
    // stays sharp on a scaled screen.
    const qreal ratio = devicePixelRatioF();
    m_model->setViewSize(this, QSize(qRound(thumb.width() * ratio), qRound(thumb.height() * ratio)));
}
