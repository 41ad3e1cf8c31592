/*
 * Draws a playlist row in layers: the style paints the item without its text, then come the remove
 * cross of a hovered row, the badge pill and the name, elided to the room left of the pill.
 * paint() and editorEvent() take their rectangles from the same removeBox() and badgeRect(), so
 * clicks land on what is drawn. badgeText() and badgeParts() likewise serve both measuring and
 * painting.
 */
#include "widgets/playlistdelegate.h"

#include "widgets/paintedicons.h"
#include "widgets/playlistroles.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr char16_t kStopwatch = 0x23F1;

// A badge's text as painted: a leading stopwatch becomes a painted icon, the rest stays text.
struct BadgeParts {
    bool stopwatch = false;
    QString text;
};

BadgeParts badgeParts(const QString &shown) {
    // The stopwatch is a single UTF-16 unit, so mid(1) drops just that: a stopwatch followed by "
    // 5:00" gives true and "5:00". badgeContentWidth() adds the trimmed space back as a measured
    // gap.
    if (!shown.startsWith(QChar(kStopwatch)))
        return {false, shown};
    return {true, shown.mid(1).trimmed()};
}

// The icon is as tall as the font's capitals and digits, and a space apart from the text.
int stopwatchSide(const QFontMetrics &metrics) {
    return metrics.ascent();
}

int badgeContentWidth(const QFontMetrics &metrics, const BadgeParts &parts) {
    const int text = metrics.horizontalAdvance(parts.text);
    if (!parts.stopwatch)
        return text;
    return stopwatchSide(metrics) + metrics.horizontalAdvance(QLatin1Char(' ')) + text;
}

} // namespace

PlaylistDelegate::PlaylistDelegate(QObject *parent)
    : QStyledItemDelegate(parent) {}

QRect PlaylistDelegate::removeBox(const QRect &rowRect) {
    // Spans right() - 22 to right() - 3, so 277 to 296 in a row whose right() is 299.
    return {rowRect.right() - 22, rowRect.center().y() - 10, 20, 20};
}

QString PlaylistDelegate::badgeText(const QString &badge) {
    if (!badge.isEmpty())
        return badge;
    // Starts with the character badgeParts() looks for, so the placeholder gets the painted icon
    // too.
    return QString(QChar(0x23F1)) + QLatin1Char(' ') + tr("add timer");
}

QRect PlaylistDelegate::badgeRect(const QRect &rowRect, const QString &badge) {
    // paint() sets this same font for the badge; with another one the content would no longer
    // match the pill measured here.
    const QFontMetrics metrics(QApplication::font());
    const int w = badgeContentWidth(metrics, badgeParts(badgeText(badge)));
    const int h = metrics.height() + 4;
    // The 16 leaves 8 pixels on either side of the content. With w = 60 and right() = 299 the pill
    // spans 198 to 273, three pixels before the remove box at 277.
    return {rowRect.right() - w - 41, rowRect.center().y() - h / 2, w + 16, h};
}

void PlaylistDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Cleared so that the style draws everything but the text, which follows below once the pill's
    // left edge is known.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QRect textArea = opt.rect.adjusted(6, 0, -6, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(QApplication::font());

    if (opt.state & QStyle::State_MouseOver) {
        const QRectF box = QRectF(removeBox(opt.rect)).adjusted(5, 5, -5, -5);
        painter->setPen(QPen(theme::color(theme::remove), 2, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(box.topLeft(), box.bottomRight());
        painter->drawLine(box.topRight(), box.bottomLeft());
    }

    const QString badge = index.data(PlaylistBadgeRole).toString();
    const QRect pill = badgeRect(opt.rect, badge);
    const qreal radius = pill.height() / 2.0;
    const QColor orange = theme::color(theme::accent);
    if (badge.isEmpty()) {
        painter->setPen(QPen(theme::color(theme::border), 1));
        painter->setBrush(theme::color(theme::sunken));
    } else {
        painter->setPen(QPen(orange, 1));
        painter->setBrush(theme::color(theme::accent, 38));
    }
    // Half a pixel in, the one-pixel outline falls on whole pixels and stays inside the pill.
    painter->drawRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const QColor ink = badge.isEmpty() ? theme::color(theme::muted) : orange;
    const QFontMetrics metrics(painter->font());
    const BadgeParts parts = badgeParts(badgeText(badge));
    QRect content(0, pill.top(), badgeContentWidth(metrics, parts), pill.height());
    content.moveLeft(pill.left() + (pill.width() - content.width()) / 2);
    if (parts.stopwatch) {
        const int side = stopwatchSide(metrics);
        paintStopwatch(*painter, QRectF(content.left(), content.center().y() - side / 2.0 + 0.5, side, side),
                       ink);
        // setLeft() keeps the right edge, so just the text's own width remains.
        content.setLeft(content.left() + side + metrics.horizontalAdvance(QLatin1Char(' ')));
    }
    painter->setPen(ink);
    painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter, parts.text);

    textArea.setRight(pill.left() - 8);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // In a narrow row the pill can start left of the text area, which makes the width negative.
    const QString shown = QFontMetrics(opt.font).elidedText(text, Qt::ElideRight, qMax(0, textArea.width()));
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

QSize PlaylistDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // The width of 1 keeps a long name from asking for a wider row; paint() elides it instead.
    return {1, QStyledItemDelegate::sizeHint(option, index).height() + 4};
}

bool PlaylistDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The remove box is tested even when it is not drawn: a row scrolled under a still
            // mouse has not seen a hover event yet but must still react.
            const QPoint pos = mouse->position().toPoint();
            if (removeBox(option.rect).contains(pos)) {
                // A hit is consumed even without a callback, and index is not used after the call,
                // which may change the model.
                if (onRemoveClicked)
                    onRemoveClicked(index.row());
                return true;
            }
            if (badgeRect(option.rect, index.data(PlaylistBadgeRole).toString()).contains(pos)) {
                if (onBadgeClicked)
                    onBadgeClicked(index.row());
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
