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

QSize renderPixelSize(const QSizeF &pagePoints, const QSize &box, int quarterTurns) {
    QSizeF page = pagePoints;
    if (reduceQuarterTurns(quarterTurns) % 2 == 1)
        page.transpose();
    if (!qIsFinite(page.width()) || !qIsFinite(page.height()) || page.isEmpty() || box.isEmpty())
        return {};
    const QSizeF fit = page.scaled(QSizeF(box), Qt::KeepAspectRatio);
    const double factor = std::min({1.0, MaxImageSide / fit.width(), MaxImageSide / fit.height(),
                                    std::sqrt(MaxImagePixels / (fit.width() * fit.height()))});
    return {std::max(1, int(fit.width() * factor)), std::max(1, int(fit.height() * factor))};
}
