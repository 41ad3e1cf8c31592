/*
 * Turns sizes and times into the numbers PageCanvas paints with: image and highlight rectangles,
 * font sizes and the frame schedule of a transition. The functions keep no state, so they can be
 * called in any order. transitionFrameTimes builds on transitionTime and transitionProgress, which
 * must stay inverses of each other; the canvas feeds each scheduled time back through
 * transitionProgress.
 */
#include "presentation/canvasgeometry.h"

#include "pdf/renderrequest.h"

#include <QString>
#include <QTransform>

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace canvasgeometry {

QRectF imageRect(const QSizeF &imageSize, const QSizeF &areaSize, bool fitWidth, bool topAligned) {
    QSizeF size = imageSize;
    if (fitWidth)
        size *= areaSize.width() / size.width();
    else
        size.scale(areaSize, Qt::KeepAspectRatio);
    const double x = (areaSize.width() - size.width()) * 0.5;
    // Fitted to the width, a tall image gets a negative y: 1000 x 2000 in a 500 x 600 area becomes
    // 500 x 1000 at y = -200, cropped equally at both ends.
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
        // Maps (x, y) to (h - y, x), so the page's top-left corner lands at the top right.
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
    // Odd turns swap the page's sides, so the scale must use the swapped size.
    const QSizeF shown = turns % 2 != 0 ? pageSize.transposed() : pageSize;
    const double sx = imageRect.width() / shown.width();
    const double sy = imageRect.height() / shown.height();
    return {imageRect.left() + mapped.x() * sx, imageRect.top() + mapped.y() * sy, mapped.width() * sx,
            mapped.height() * sy};
}

int placeholderPixelSize(const QSize &areaSize, const QString &line) {
    const int n = std::max(2, int(line.size()));
    // 800 pixels for 10 characters give 80 each, hence a size of 104 unless the height allows
    // less.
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

double transitionProgress(double elapsed, int duration) {
    if (duration <= 0)
        return 1.0;
    return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(std::clamp(elapsed / duration, 0.0, 1.0));
}

// The inverse of the curve: 2 x^2 in its first half, 1 - 2 (1 - x)^2 in its second.
double transitionTime(double progress, int duration) {
    const double p = std::clamp(progress, 0.0, 1.0);
    // For example, progress 0.02 gives x = 0.1, which is 30 ms of 300.
    const double x = p < 0.5 ? std::sqrt(p / 2.0) : 1.0 - std::sqrt((1.0 - p) / 2.0);
    return x * std::max(duration, 0);
}

QList<double> transitionFrameTimes(int duration, double firstVisible, double frameInterval) {
    QList<double> times;
    if (duration <= 0)
        return {0.0};
    // The first whole millisecond at which the curve has got there, not one that rounds below it.
    double t = std::ceil(transitionTime(firstVisible, duration) - 1e-9);
    // Rounding can still leave t just short of firstVisible.
    while (t < duration && transitionProgress(t, duration) < firstVisible)
        ++t;
    // A zero or negative interval would keep the loop below from ending.
    const double step = std::max(frameInterval, 1.0);
    for (; t < duration; t += step)
        times.append(t);
    // The canvas ends its transition on this last entry; 10 ms, then every 40 of 100, gives 10,
    // 50, 90, 100.
    times.append(duration);
    return times;
}

} // namespace canvasgeometry
