#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Paints a playlist row with its countdown badge (or an "add timer" placeholder) at the right and
// a remove mark while hovered, and turns left clicks on these into the two callbacks. The view
// needs mouse tracking so that the hover state reaches the painting.
class PlaylistDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistDelegate)
public:
    explicit PlaylistDelegate(QObject *parent = nullptr);

    // Called with the row number; either may be left empty.
    std::function<void(int)> onBadgeClicked;
    std::function<void(int)> onRemoveClicked;

    // The 20 x 20 remove box near the right edge of rowRect, vertically centred.
    static QRect removeBox(const QRect &rowRect);
    // The badge pill for the given badge text, left of the remove box; an empty badge gets the
    // placeholder's size.
    static QRect badgeRect(const QRect &rowRect, const QString &badge);
    // The text a badge pill shows: the badge, or the placeholder when it is empty.
    static QString badgeText(const QString &badge);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
