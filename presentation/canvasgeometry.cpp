#include "presentation/canvasgeometry.h"

#include "pdf/renderrequest.h"

#include <QString>
#include <QTransform>

#include <algorithm>

namespace canvasgeometry {

QRectF imageRect(const QSizeF &imageSize, const QSizeF &areaSize, bool fitWidth, bool topAligned) {
    QSizeF size = imageSize;
    if (fitWidth)
        size *= areaSize.width() / size.width();
    else
        size.scale(areaSize, Qt::KeepAspectRatio);
    const double x = (areaSize.width() - size.width()) * 0.5;
    const double y = topAligned ? 0.0 : (areaSize.height() - size.height()) * 0.5;
    return {x, y, size.width(), size.height()};
}

QRectF highlightRect(const QRectF &highlight, const QSizeF &pageSize, int quarterTurns,
                     const QRectF &imageRect) {
    const double w = pageSize.width();
    const double h = pageSize.height();
    // Each matrix turns the page clockwise and moves it back to the origin.
    const int turns = reduceQuarterTurns(quarterTurns);
    QTransform turn;
    switch (turns) {
    case 1:
        turn = QTransform(0, 1, -1, 0, h, 0);
        break;
    case 2:
        turn = QTransform(-1, 0, 0, -1, w, h);
        break;
    case 3:
        turn = QTransform(0, -1, 1, 0, 0, w);
        break;
    default:
        break;
    }
    const QRectF mapped = turn.mapRect(highlight);
    const QSizeF shown = turns % 2 != 0 ? pageSize.transposed() : pageSize;
    const double sx = imageRect.width() / shown.width();
    const double sy = imageRect.height() / shown.height();
    return {imageRect.left() + mapped.x() * sx, imageRect.top() + mapped.y() * sy, mapped.width() * sx,
            mapped.height() * sy};
}

int placeholderPixelSize(const QSize &areaSize, const QString &line) {
    const int n = std::max(2, int(line.size()));
    const int byWidth = int(double(areaSize.width() / n) * 1.3);
    const int byHeight = (2 * areaSize.height()) / 5;
    return std::max(16, std::min(byHeight, byWidth));
}

int bannerLargePixelSize(const QSize &areaSize) {
    return std::max(14, std::min({areaSize.width() / 10, areaSize.height() / 5, 90}));
}

int bannerSmallPixelSize(int largePixelSize) {
    return std::max(10, largePixelSize / 3);
}

} // namespace canvasgeometry
