#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

class QString;

// Geometry shared by every page canvas, kept free of painting so the rules can be checked on their own.
namespace canvasgeometry {

// Where an image of imageSize pixels lands inside an area of areaSize logical pixels.
QRectF imageRect(const QSizeF &imageSize, const QSizeF &areaSize, bool fitWidth, bool topAligned);

// Where a highlight given in points of the unrotated page lands on the page image drawn into
// imageRect, the image showing the page turned clockwise by quarterTurns (any integer).
QRectF highlightRect(const QRectF &highlight, const QSizeF &pageSize, int quarterTurns,
                     const QRectF &imageRect);

// Pixel size of a one-line placeholder: as large as the area allows, never below 16.
int placeholderPixelSize(const QSize &areaSize, const QString &line);

// Pixel sizes of the banner's first and second lines.
int bannerLargePixelSize(const QSize &areaSize);
int bannerSmallPixelSize(int largePixelSize);

} // namespace canvasgeometry
