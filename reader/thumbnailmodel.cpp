/*
 * Serves page numbers, the live mark and page pixmaps to the strips, and turns the painting of a
 * cell without a current pixmap into a render request. data() notes the page in m_requested and
 * m_queue and defers sendRequest(); onRendered() later caches the image and emits dataChanged, so
 * the views paint again. The sizes the views report are merged after a delay into one render size,
 * and a change of it cancels what is outstanding. Loading or closing a document clears the render
 * state inside a model reset.
 */
#include "reader/thumbnailmodel.h"

#include "pdf/renderchannels.h"

#include "pdf/pdfservice.h"

#include <QImage>

#include <algorithm>

namespace {

constexpr int SizeDelayMs = 200;
constexpr int SizeStep = 64;
constexpr int MinSize = 64;
constexpr int MaxSize = 1024;

// Rounds up to a multiple of SizeStep, so a small resize often keeps the same render size: 200
// becomes 263 / 64 * 64 = 256, and 0 ends at MinSize.
int quantised(int pixels) {
    const int stepped = (std::max(pixels, 0) + SizeStep - 1) / SizeStep * SizeStep;
    return std::clamp(stepped, MinSize, MaxSize);
}

} // namespace

ThumbnailModel::ThumbnailModel(PdfService *service, QObject *parent)
    : QAbstractListModel(parent)
    , m_service(service) {
    m_cache.setMaxCost(CacheLimit);
    m_sizeTimer.setSingleShot(true);
    m_sizeTimer.setInterval(SizeDelayMs);
    connect(&m_sizeTimer, &QTimer::timeout, this, &ThumbnailModel::updateThumbnailSize);
    connect(m_service, &PdfService::closed, this, &ThumbnailModel::onClosed);
    connect(m_service, &PdfService::loaded, this, &ThumbnailModel::onLoaded);
    connect(m_service, &PdfService::rendered, this, &ThumbnailModel::onRendered);
    connect(m_service, &PdfService::renderFailed, this,
            [this](const QString &channel, int page, const QString &) { onRenderFailed(channel, page); });
}

QString ThumbnailModel::channelFor(int page) {
    return channels::thumbnail.forPage(page);
}

int ThumbnailModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_pageCount;
}

QVariant ThumbnailModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_pageCount)
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        const QString number = QString::number(row + 1);
        return row == m_liveRow ? QString(number + QStringLiteral("  LIVE")) : number;
    }
    case LiveRole:
        return row == m_liveRow;
    case PageRole:
        return row;
    case Qt::DecorationRole:
        break;
    default:
        return {};
    }

    // A page evicted from the cache is rendered again, although its recorded size still matches.
    const bool current = m_renderedSizes.value(row) == m_thumbnailSize && m_cache.contains(row);
    if (!m_requested.contains(row) && !current) {
        m_requested.insert(row);
        m_queue.append(row);
        // The queue runs oldest first, so a 49th request pushes out the first. Taking that page
        // out of m_requested lets a later paint ask for it again, and turns its sendRequest() into
        // a no-op if that has not run yet.
        while (m_queue.size() > MaxOutstanding) {
            const int oldest = m_queue.takeFirst();
            m_requested.remove(oldest);
            m_inFlightSizes.remove(oldest);
            m_service->cancel(channelFor(oldest));
        }
        // Deferred so that painting never waits on the service.
        QTimer::singleShot(0, this, [this, row] { sendRequest(row); });
    }
    if (const QPixmap *pixmap = m_cache.object(row))
        return *pixmap;
    return {};
}

// Runs from the event loop, by when the page may have left the queue or the document may have
// changed. The size used is the one in force now, not the one at the time of painting.
void ThumbnailModel::sendRequest(int page) const {
    if (page >= m_pageCount || !m_requested.contains(page))
        return;
    // Recorded before the call: an invalid request is answered from inside render().
    m_inFlightSizes.insert(page, m_thumbnailSize);
    m_service->render(channelFor(page), page, m_thumbnailSize, 0, channels::thumbnail.priority);
}

void ThumbnailModel::setLivePage(int page) {
    const int previous = m_liveRow;
    m_liveRow = page;
    if (previous != page && previous >= 0 && previous < m_pageCount)
        Q_EMIT dataChanged(index(previous), index(previous));
    if (page >= 0 && page < m_pageCount)
        Q_EMIT dataChanged(index(page), index(page));
}

void ThumbnailModel::setViewSize(const QObject *view, const QSize &size) {
    if (size.isEmpty())
        m_viewSizes.remove(view);
    else
        m_viewSizes.insert(view, size);
    // Starting a running timer begins the delay again, so a burst of resizes leads to one update,
    // 200 ms after the last.
    m_sizeTimer.start();
}

QSizeF ThumbnailModel::firstPageSize() const {
    if (m_pageCount <= 0 || m_service->pageCount() <= 0)
        return {};
    return m_service->pageSize(0);
}

// Width and height are maximised separately: views wanting 300x200 and 150x400 give 300x400,
// quantised to 320x448. With no view left the size falls to 64x64.
void ThumbnailModel::updateThumbnailSize() {
    int width = 0;
    int height = 0;
    for (const QSize &size : std::as_const(m_viewSizes)) {
        width = std::max(width, size.width());
        height = std::max(height, size.height());
    }
    const QSize wanted(quantised(width), quantised(height));
    if (wanted == m_thumbnailSize)
        return;
    m_thumbnailSize = wanted;
    for (const int page : std::as_const(m_queue)) {
        m_inFlightSizes.remove(page);
        m_service->cancel(channelFor(page));
    }
    m_requested.clear();
    m_queue.clear();
    // The views ask again and draw the old pixmaps scaled until the new ones arrive.
    if (m_pageCount > 0)
        Q_EMIT dataChanged(index(0), index(m_pageCount - 1), {Qt::DecorationRole});
}

void ThumbnailModel::clearRenderState() {
    m_cache.clear();
    m_renderedSizes.clear();
    m_inFlightSizes.clear();
    m_requested.clear();
    m_queue.clear();
}

void ThumbnailModel::onLoaded(int pages) {
    beginResetModel();
    m_pageCount = std::max(pages, 0);
    clearRenderState();
    endResetModel();
}

void ThumbnailModel::onClosed() {
    beginResetModel();
    m_pageCount = 0;
    m_liveRow = -1;
    clearRenderState();
    endResetModel();
}

void ThumbnailModel::onRendered(const QString &channel, int page, const QImage &image) {
    if (page < 0 || page >= m_pageCount || channel != channelFor(page))
        return;
    // The cache owns the pixmap and deletes entries to stay within CacheLimit, counting the
    // image's bytes as the cost.
    m_cache.insert(page, new QPixmap(QPixmap::fromImage(image)), image.sizeInBytes());
    // Without an entry, as after a cancel, take() gives an invalid size, which never equals
    // m_thumbnailSize, so the next paint asks for the page again.
    m_renderedSizes.insert(page, m_inFlightSizes.take(page));
    m_requested.remove(page);
    m_queue.removeAll(page);
    Q_EMIT dataChanged(index(page), index(page), {Qt::DecorationRole});
}

// A failed page is not asked for again until a size change or a model reset clears m_requested.
void ThumbnailModel::onRenderFailed(const QString &channel, int page) {
    if (page < 0 || page >= m_pageCount || channel != channelFor(page))
        return;
    m_inFlightSizes.remove(page);
    // Parked in requested, but out of the queue: it is no longer outstanding, and pushing it out
    // of the queue later would ask for it again.
    m_requested.insert(page);
    m_queue.removeAll(page);
}
