#pragma once

#include <QSize>
#include <QStyledItemDelegate>

// Paints a thumbnail cell as a rounded card with the page image, the page number and, on the
// live page, a "LIVE" badge.
class ThumbnailDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailDelegate)

public:
    explicit ThumbnailDelegate(QObject *parent = nullptr);

    QSize cardSize() const { return m_cardSize; }
    void setCardSize(const QSize &size) { m_cardSize = size; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    QSize m_cardSize{166, 132};
};
