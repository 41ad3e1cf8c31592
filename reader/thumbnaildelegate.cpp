#include "reader/thumbnaildelegate.h"

#include "reader/thumbnailmodel.h"

#include "widgets/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

ThumbnailDelegate::ThumbnailDelegate(QObject *parent)
    : QStyledItemDelegate(parent) {}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    return m_cardSize;
}

void ThumbnailDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    const bool live = index.data(ThumbnailModel::LiveRole).toBool();
    const bool selected = option.state.testFlag(QStyle::State_Selected);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QRect card = option.rect.adjusted(3, 3, -3, -3);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme::color(live ? theme::liveCard : selected ? theme::selection : theme::bar));
    painter->drawRoundedRect(card, 6, 6);

    painter->setBrush(Qt::NoBrush);
    if (live) {
        painter->setPen(QPen(theme::color(theme::accent, 90), 8));
        painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), 6, 6);
        painter->setPen(QPen(theme::color(theme::accent), 4));
    } else if (selected) {
        painter->setPen(QPen(theme::color(theme::text), 2));
    } else {
        painter->setPen(QPen(theme::color(theme::cardBorder), 1));
    }
    painter->drawRoundedRect(card.adjusted(2, 2, -2, -2), 5, 5);

    const QRect area(card.left() + 6, card.top() + 6, card.width() - 12, card.height() - 30);
    QRect target = area;
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!pixmap.isNull()) {
        target.setSize(pixmap.size().scaled(area.size(), Qt::KeepAspectRatio));
        target.moveCenter(area.center());
        painter->drawPixmap(target, pixmap);
        painter->setPen(QPen(theme::color(theme::text, 45), 1));
        painter->drawRect(target);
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

    QFont numberFont = painter->font();
    numberFont.setPixelSize(13);
    numberFont.setWeight(live || selected ? QFont::Bold : QFont::Normal);
    painter->setFont(numberFont);
    painter->setPen(theme::color(live ? theme::accent : theme::text));
    painter->drawText(QRect(card.left(), card.bottom() - 24, card.width(), 22), Qt::AlignCenter,
                      QString::number(index.row() + 1));

    painter->restore();
}
