#include "reader/thumbnaildelegate.h"

#include "reader/thumbnailmodel.h"

#include "widgets/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

ThumbnailDelegate::ThumbnailDelegate(QObject *parent)
    : QStyledItemDelegate(parent) {}

void ThumbnailDelegate::setCardSize(const QSize &size) {
    if (size != m_cardSize)
        m_layers.clear();
    m_cardSize = size;
}

// Antialiased strokes as tall as a card make the raster engine share each one out among threads
// and wait for them, on every paint of every card while the strip scrolls; a copied layer is a
// plain blend of its pixels.
const QPixmap &ThumbnailDelegate::layer(const Layer &key) const {
    auto found = m_layers.constFind(key);
    if (found != m_layers.cend())
        return *found;
    QPixmap pixmap(key.cell * key.ratio);
    pixmap.setDevicePixelRatio(key.ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (key.look < 0) {
        painter.setPen(QPen(theme::color(theme::text, 45), 1));
        painter.drawRect(key.target);
    } else {
        const bool live = key.look == 2;
        const QRect card = QRect(QPoint(0, 0), key.cell).adjusted(3, 3, -3, -3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::color(live            ? theme::liveCard
                                      : key.look == 1 ? theme::selection
                                                      : theme::bar));
        painter.drawRoundedRect(card, 6, 6);
        painter.setBrush(Qt::NoBrush);
        if (live) {
            painter.setPen(QPen(theme::color(theme::accent, 90), 8));
            painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 6, 6);
            painter.setPen(QPen(theme::color(theme::accent), 4));
        } else if (key.look == 1) {
            painter.setPen(QPen(theme::color(theme::text), 2));
        } else {
            painter.setPen(QPen(theme::color(theme::cardBorder), 1));
        }
        painter.drawRoundedRect(card.adjusted(2, 2, -2, -2), 5, 5);
    }
    painter.end();
    // Outlines differ with the shape of each page's image: a document of many shapes must not
    // keep a card's worth of pixels for each of them for good.
    if (m_layers.size() >= 64)
        m_layers.clear();
    return *m_layers.insert(key, pixmap);
}

// A smoothly scaled draw is shared out among threads like a tall stroke; the scaled copy is drawn
// the same way, once, into a box of its own, and after that only copied.
QPixmap ThumbnailDelegate::fitted(const QPixmap &pixmap, const QSize &size, qreal ratio) const {
    const QPair<qint64, QSize> key(pixmap.cacheKey(), size * ratio);
    if (const QPixmap *found = m_fitted.object(key))
        return *found;
    QPixmap copy(size * ratio);
    copy.setDevicePixelRatio(ratio);
    copy.fill(Qt::transparent);
    QPainter painter(&copy);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint(0, 0), size), pixmap);
    painter.end();
    m_fitted.insert(key, new QPixmap(copy),
                    int(std::max<qint64>(1, qint64(copy.width()) * copy.height() * 4 / 1024)));
    return copy;
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    return m_cardSize;
}

void ThumbnailDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    const bool live = index.data(ThumbnailModel::LiveRole).toBool();
    const bool selected = option.state.testFlag(QStyle::State_Selected);

    painter->save();
    // The copies below are drawn one to one, where smoothing changes nothing; without it the engine
    // blends them on its fast path instead of sharing each one out among threads.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);

    const QRect cell = option.rect;
    const qreal ratio = painter->device()->devicePixelRatioF();
    painter->drawPixmap(cell.topLeft(), layer({cell.size(), live ? 2 : selected ? 1 : 0, {}, ratio}));

    const QRect card = cell.adjusted(3, 3, -3, -3);
    const QRect area(card.left() + 6, card.top() + 6, card.width() - 12, card.height() - 30);
    QRect target = area;
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!pixmap.isNull()) {
        target.setSize(pixmap.size().scaled(area.size(), Qt::KeepAspectRatio));
        target.moveCenter(area.center());
        painter->drawPixmap(target.topLeft(), fitted(pixmap, target.size(), ratio));
        painter->drawPixmap(cell.topLeft(),
                            layer({cell.size(), -1, target.translated(-cell.topLeft()), ratio}));
    }

    if (live) {
        QFont badgeFont = painter->font();
        badgeFont.setWeight(QFont::Bold);
        badgeFont.setPixelSize(11);
        painter->setFont(badgeFont);
        const QString badge = QStringLiteral("LIVE");
        const QRect badgeRect(target.left() + 4, target.top() + 4,
                              QFontMetrics(badgeFont).horizontalAdvance(badge) + 12, 16);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::color(theme::accent));
        painter->drawRoundedRect(badgeRect, 3, 3);
        painter->setPen(theme::color(theme::bar));
        painter->drawText(badgeRect, Qt::AlignCenter, badge);
    }

    // A model of one document's pages may leave the page to its row.
    const QVariant page = index.data(ThumbnailModel::PageRole);
    QFont numberFont = painter->font();
    numberFont.setPixelSize(13);
    numberFont.setWeight(live || selected ? QFont::Bold : QFont::Normal);
    painter->setFont(numberFont);
    painter->setPen(theme::color(live ? theme::accent : theme::text));
    painter->drawText(QRect(card.left(), card.bottom() - 24, card.width(), 22), Qt::AlignCenter,
                      QString::number(page.isValid() ? page.toInt() + 1 : index.row() + 1));

    painter->restore();
}
