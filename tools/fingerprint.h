#pragma once

// The soak test's picture of a frame: the frame averaged down to cols x rows grey levels, written
// as hexadecimal. The screen grabber and the reference renderer both use this, so a frame and its
// reference agree exactly when the pixels do.

#include <cstdio>
#include <string>
#include <vector>

namespace fingerprint {

// pixelAt(x, y) returns 0xRRGGBB.
template <typename PixelAt> std::string make(int width, int height, int cols, int rows, PixelAt pixelAt) {
    std::vector<unsigned long> sums(size_t(cols) * size_t(rows), 0);
    std::vector<unsigned long> counts(sums.size(), 0);
    for (int y = 0; y < height; ++y) {
        const size_t cellRow = size_t(y) * size_t(rows) / size_t(height) * size_t(cols);
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = pixelAt(x, y);
            const unsigned long grey =
                (((pixel >> 16) & 0xff) * 299 + ((pixel >> 8) & 0xff) * 587 + (pixel & 0xff) * 114) / 1000;
            const size_t cell = cellRow + size_t(x) * size_t(cols) / size_t(width);
            sums[cell] += grey;
            ++counts[cell];
        }
    }
    std::string text;
    char digits[3];
    for (size_t i = 0; i < sums.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02lx", counts[i] ? sums[i] / counts[i] : 0UL);
        text += digits;
    }
    return text;
}

} // namespace fingerprint
