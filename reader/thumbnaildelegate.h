#pragma once

#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QRect>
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
    void setCardSize(const QSize &size);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    // What a card looks like beneath its page image (its face and border) and above it (the
    // image's outline), for a cell of the given size at the origin: drawn once, then copied.
    struct Layer {
        QSize cell;
        int look = 0; // 0 plain, 1 selected, 2 live; -1 the outline of the image at target
        QRect target;
        qreal ratio = 1.0;
        bool operator==(const Layer &other) const {
            return cell == other.cell && look == other.look && target == other.target && ratio == other.ratio;
        }
    };
    friend size_t qHash(const Layer &layer, size_t seed) {
        return qHashMulti(seed, layer.cell.width(), layer.cell.height(), layer.look, layer.target.x(),
                          layer.target.y(), layer.target.width(), layer.target.height(), layer.ratio);
    }
    const QPixmap &layer(const Layer &key) const;
    // The page image as drawn into a box of size: scaled once per image and size.
    QPixmap fitted(const QPixmap &pixmap, const QSize &size, qreal ratio) const;

    QSize m_cardSize{166, 132};
    mutable QHash<Layer, QPixmap> m_layers;
    // By the image's cache key and the box; the cost is in kilobytes.
    mutable QCache<QPair<qint64, QSize>, QPixmap> m_fitted{16 * 1024};
};
