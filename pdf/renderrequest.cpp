/*
 * Works out the pixel geometry of a page render: how large the image is, which part of the scaled
 * page it covers and the key it is cached under. Clips are fractions of the unturned page, and a
 * null clip means the whole page. The clip geometry divides by the clip's width and height, so a
 * clip that is not null must not be empty there.
 */
#include "pdf/renderrequest.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// The largest image the engine is asked for: a side and a pixel count that a page image of any
// sensible screen stays below.
constexpr double MaxImageSide = 8192.0;
constexpr double MaxImagePixels = 16000000.0;

} // namespace

QRectF pageClip(const QRectF &clip) {
    const QRectF whole(0, 0, 1, 1);
    if (clip.isNull())
        return {};
    // Width 0 with height 1 is empty but not null, so a clip that leaves nothing is not mistaken
    // for the whole page; renderPixelSize returns an invalid size for it.
    if (!qIsFinite(clip.x()) || !qIsFinite(clip.y()) || !qIsFinite(clip.width()) || !qIsFinite(clip.height()))
        return QRectF(0, 0, 0, 1);
    const QRectF cut = clip.normalized() & whole;
    if (cut.isEmpty())
        return QRectF(0, 0, 0, 1);
    return cut == whole ? QRectF() : cut;
}

ClipGeometry renderClipGeometry(const QSize &pixels, int quarterTurns, const QRectF &clip) {
    const QSize unturned = reduceQuarterTurns(quarterTurns) % 2 == 1 ? pixels.transposed() : pixels;
    // For 800x600 pixels and a clip at (0.5, 0.25) sized 0.5x0.5, the page scales to 1600x1200 and
    // the cut starts at (800, 300). The max keeps the upper bounds of the clamps below from going
    // negative.
    const QSize scaled(std::max(unturned.width(), qRound(unturned.width() / clip.width())),
                       std::max(unturned.height(), qRound(unturned.height() / clip.height())));
    const int x =
        std::clamp(qRound(clip.x() / clip.width() * unturned.width()), 0, scaled.width() - unturned.width());
    const int y = std::clamp(qRound(clip.y() / clip.height() * unturned.height()), 0,
                             scaled.height() - unturned.height());
    return {scaled, QRect(QPoint(x, y), unturned)};
}

QString renderCacheKey(int page, const QSize &pixels, int quarterTurns, const QRectF &clip) {
    const QString key =
        QStringLiteral("%1/%2/%3/%4").arg(page).arg(pixels.width()).arg(pixels.height()).arg(quarterTurns);
    if (clip.isNull())
        return key;
    // Keyed by rounded pixels, so clips that land on the same pixels share an entry.
    const ClipGeometry geometry = renderClipGeometry(pixels, quarterTurns, clip);
    return key + QStringLiteral("/%1x%2+%3+%4")
                     .arg(geometry.scaledSize.width())
                     .arg(geometry.scaledSize.height())
                     .arg(geometry.scaledClip.x())
                     .arg(geometry.scaledClip.y());
}

QSize renderPixelSize(const QSizeF &pagePoints, const QSize &box, int quarterTurns, const QRectF &clip) {
    QSizeF page = pagePoints;
    // Cut before turning, since the clip lies on the unturned page.
    if (const QRectF cut = pageClip(clip); !cut.isNull())
        page = QSizeF(page.width() * cut.width(), page.height() * cut.height());
    if (reduceQuarterTurns(quarterTurns) % 2 == 1)
        page.transpose();
    if (!qIsFinite(page.width()) || !qIsFinite(page.height()) || page.isEmpty() || box.isEmpty())
        return {};
    const QSizeF fit = page.scaled(QSizeF(box), Qt::KeepAspectRatio);
    // An 8000x4000 fit has 32 million pixels, so the factor is about 0.707 and the result
    // 5656x2828.
    const double factor = std::min({1.0, MaxImageSide / fit.width(), MaxImageSide / fit.height(),
                                    std::sqrt(MaxImagePixels / (fit.width() * fit.height()))});
    return {std::max(1, int(fit.width() * factor)), std::max(1, int(fit.height() * factor))};
}
