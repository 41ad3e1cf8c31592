/*
 * Turns page sizes into rows of whole-pixel rectangles and converts between scroll offsets and row
 * positions. The layout first stacks the rows from the left edge and centres them in a second
 * pass, once the widest row is known. The lookups rely on the rows being ordered by their top.
 * Within the content, the two fractional row conversions undo each other, which lets a place carry
 * over to a layout of another size.
 */
#include "reader/scrolllayout.h"

#include <algorithm>

namespace {

constexpr QSizeF fallbackPage{595, 842};
constexpr double smoothingSeconds = 0.08;

} // namespace

ScrollLayout layoutPages(const QList<QSizeF> &pagePoints, const QSize &viewport,
                         const ScrollLayoutOptions &options) {
    ScrollLayout layout;
    layout.margin = options.margin;
    layout.perRow = options.twoPage ? 2 : 1;
    const int count = int(pagePoints.size());
    layout.pageRects = QList<QRect>(count);
    layout.pageScales = QList<double>(count, 1.0);
    const int perRow = layout.perRow;
    const int w = viewport.width();
    const int h = viewport.height();
    // The double remainder brings negative turns into 0 to 3: -1 becomes 3, a sideways turn, so
    // width and height swap.
    const bool odd = ((options.quarterTurns % 4) + 4) % 4 % 2 == 1;

    int y = options.margin;
    int widest = 0;
    for (int m = 0; m < count; m += perRow) {
        const int n = std::min(perRow, count - m);
        QList<QSizeF> sizes;
        double tallest = 0;
        double total = 0;
        for (int i = 0; i < n; ++i) {
            QSizeF s = pagePoints.at(m + i);
            if (odd)
                s.transpose();
            if (s.isEmpty())
                s = fallbackPage;
            sizes.append(s);
            tallest = std::max(tallest, s.height());
            total += s.width();
        }
        const double last = sizes.last().width();
        const int available = std::max(w - 2 * options.margin, 80) - options.pageGap * (perRow - 1);
        // A lone page in a two-page row is scaled as if a page of its own width stood beside it,
        // so it does not grow to double size: 800 pixels wide with margin 10 and gap 6, a 595
        // point page gets 774 / 1190 = 0.65. The floors keep the scale positive in a tiny
        // viewport.
        double scale = std::max(available, 40) / (last * (perRow - n) + total);
        if (options.zoomMode == FitPage)
            scale = std::min(scale, std::max(h - 2 * options.margin, 60) / tallest);
        else if (options.zoomMode != FitWidth)
            scale = options.zoom * 96.0 / 72.0;

        int x = 0;
        int rowHeight = 0;
        for (int i = 0; i < n; ++i) {
            const QSize pixels(std::max(20, int(sizes[i].width() * scale)),
                               std::max(20, int(sizes[i].height() * scale)));
            layout.pageRects[m + i] = QRect(QPoint(x, 0), pixels);
            layout.pageScales[m + i] = scale;
            rowHeight = std::max(rowHeight, pixels.height());
            x += pixels.width() + options.pageGap;
        }
        const PageRow row{m, n, y, rowHeight, x - options.pageGap};
        widest = std::max(widest, row.width);
        layout.rows.append(row);
        y += rowHeight + options.rowGap;
    }

    const int contentWidth = std::max(w, widest + 2 * options.margin);
    for (const PageRow &row : std::as_const(layout.rows)) {
        for (int i = row.firstPage; i < row.firstPage + row.pageCount; ++i) {
            QRect &r = layout.pageRects[i];
            r.moveTo(r.left() + (contentWidth - row.width) / 2, row.top + (row.height - r.height()) / 2);
        }
    }
    // y has already passed a gap after the last row, so that gap comes off: one row of 100 pixels
    // with margin 10 and gap 12 leaves y at 122 and the height at 120.
    layout.contentSize = QSize(contentWidth, count > 0 ? options.margin + y - options.rowGap : 0);
    return layout;
}

int ScrollLayout::rowStart(int row) const {
    return std::max(rows.at(row).top - margin, 0);
}

int ScrollLayout::rowEnd(int row) const {
    if (row + 1 < rows.size())
        return rowStart(row + 1);
    const PageRow &last = rows.at(row);
    return last.top + last.height + margin;
}

int ScrollLayout::rowAt(double y) const {
    int low = 0;
    int high = int(rows.size()) - 1;
    int found = 0;
    // Binary search that remembers the last row found to start at or above y.
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (rowStart(mid) <= y) {
            found = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return found;
}

double ScrollLayout::fractionalRow(double y) const {
    if (rows.isEmpty())
        return 0.0;
    const int r = rowAt(y);
    double span = rowEnd(r) - rowStart(r);
    if (span < 2)
        span = 1;
    return r + (y - rowStart(r)) / span;
}

double ScrollLayout::positionOfRow(double fractional) const {
    if (rows.isEmpty())
        return 0.0;
    // The clamp lets a value past the last row, such as 3.0 with three rows, resolve to the end of
    // the last one.
    const int r = std::clamp(int(fractional), 0, int(rows.size()) - 1);
    return rowStart(r) + (fractional - r) * (rowEnd(r) - rowStart(r));
}

void smoothDampStep(double &value, double &velocity, double target, double seconds) {
    const double omega = 2.0 / smoothingSeconds;
    const double x = omega * seconds;
    // Approximates exp(-x) without the call: a step of 8 ms gives x = 0.2 and k = 0.819. The
    // caller keeps velocity between steps, so a moved target bends the motion instead of
    // restarting it.
    const double k = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
    const double c = value - target;
    const double t = (velocity + omega * c) * seconds;
    velocity = (velocity - omega * t) * k;
    value = target + (c + t) * k;
}
