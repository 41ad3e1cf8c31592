#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QTimer>

class PdfService;
class QImage;

// Page thumbnails for every strip that shows the document. Thumbnails are rendered lazily, only
// when a view paints a cell (asks for Qt::DecorationRole), at one pixel size shared by all views,
// and kept in a byte-bounded cache.
class ThumbnailModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailModel)

public:
    // PageRole: the 0-based page a row shows, for views that show pages of more than one file.
    enum Role { LiveRole = Qt::UserRole + 1, PageRole };

    // Thumbnail requests in the service's queue or on its worker at any one time; older ones are
    // cancelled when fast scrolling asks for more.
    static constexpr int MaxOutstanding = 48;
    static constexpr qsizetype CacheLimit = 67108864;

    explicit ThumbnailModel(PdfService *service, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The page carrying the LIVE mark, -1 for none.
    void setLivePage(int page);
    int livePage() const { return m_liveRow; }

    // A view reports the pixel size it wants its thumbnails in; an empty size withdraws the view.
    void setViewSize(const QObject *view, const QSize &size);
    QSize thumbnailSize() const { return m_thumbnailSize; }

    // Size in points of the document's first page; empty without pages. Views derive their cell
    // shape from it.
    QSizeF firstPageSize() const;

    // Requests handed to the service that have neither been answered nor cancelled.
    int outstandingRequests() const { return int(m_inFlightSizes.size()); }

    static QString channelFor(int page);

private:
    void sendRequest(int page) const;
    void updateThumbnailSize();
    void onLoaded(int pages);
    void onClosed();
    void onRendered(const QString &channel, int page, const QImage &image);
    void onRenderFailed(const QString &channel, int page);
    void clearRenderState();

    PdfService *m_service;
    int m_pageCount = 0;
    int m_liveRow = -1;
    QSize m_thumbnailSize{192, 128};
    QTimer m_sizeTimer;
    QHash<const QObject *, QSize> m_viewSizes;

    // Painting drives the rendering, and painting only reads the model: the render bookkeeping
    // below therefore changes inside the const data().
    mutable QCache<int, QPixmap> m_cache;
    QHash<int, QSize> m_renderedSizes;
    mutable QHash<int, QSize> m_inFlightSizes;
    mutable QSet<int> m_requested;
    mutable QList<int> m_queue;
};
