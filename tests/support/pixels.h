/*
 * Searches a grabbed image for a colour: near decides whether one pixel matches, and inkBox and
 * inkCount apply it across an image or area to tell where the ink is and how much there is.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

// Pixel checks shared by the tests that look at painted widgets.
namespace pixels {

// Each channel is compared on its own, limit included, and alpha is ignored: with 12, a red of 100
// matches 88 to 112.
inline bool near(QColor actual, QColor expected, int tolerance = 12) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The bounding box of the pixels close to color.
inline QRect inkBox(const QImage &image, QColor color, int tolerance = 60) {
    // Starts null, and uniting a null box with a pixel gives that pixel; without a match it stays
    // null, with height 0.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), color, tolerance))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

inline int inkCount(const QImage &image, const QRect &area, QColor color, int tolerance = 60) {
    int count = 0;
    // Keeps pixelColor inside the image; an area wholly outside it counts 0.
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (near(image.pixelColor(x, y), color, tolerance))
                ++count;
        }
    }
    return count;
}

} // namespace pixels
