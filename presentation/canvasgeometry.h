#pragma once

#include <QList>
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

// The transitions' curve (ease in and out over the duration): progress after elapsed milliseconds,
// and the first time at which it reaches progress.
double transitionProgress(double elapsed, int duration);
double transitionTime(double progress, int duration);

// The times, in milliseconds from its start, of the frames a transition paints: the first where the
// curve reaches firstVisible (a step before it would paint the old page unchanged), then one every
// frameInterval, the last at the end of the duration.
QList<double> transitionFrameTimes(int duration, double firstVisible, double frameInterval);

} // namespace canvasgeometry
