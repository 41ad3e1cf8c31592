#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>

// How a row of pages is scaled: to fit the viewport, to fit its width, or by a zoom factor where
// 1.0 shows 96 / 72 pixels per point. Any value other than the first two means Custom.
enum ZoomMode : int { FitPage = 0, FitWidth = 1, Custom = 2 };

// One row of the continuous view: one page, or two side by side.
struct PageRow {
    int firstPage = 0;
    int pageCount = 1;
    int top = 0;    // content pixels
    int height = 0; // of the row's tallest page
    int width = 0;  // pages plus the gap between them
};

// A view position that survives zoom and window size: which row is at the top and how far it is
// scrolled past, so a view of another size can show the same place.
struct PositionState {
    double fractionalRow = 0.0;
    double verticalFraction = 0.0;
    double horizontalFraction = 0.5;
    bool exact = false; // the source view was animating
};

struct ScrollLayoutOptions {
    int zoomMode = FitWidth;
    double zoom = 1.0;
    int quarterTurns = 0;
    bool twoPage = false;
    int margin = 10;
    int rowGap = 12;
    int pageGap = 6;
};

// The pages of a document placed one row below the other, in content pixels.
struct ScrollLayout {
    QList<PageRow> rows;
    QList<QRect> pageRects;
    QList<double> pageScales; // pixels per point
    QSize contentSize;
    int margin = 10;
    int perRow = 1;

    // The last row that starts at or above y; 0 without rows.
    int rowAt(double y) const;
    // A row's span runs from its top less the margin (at least 0) to the next row's start, or for
    // the last row to its bottom plus the margin.
    int rowStart(int row) const;
    int rowEnd(int row) const;
    double fractionalRow(double y) const;
    double positionOfRow(double fractionalRow) const;
};

// pagePoints are the unrotated page sizes; an empty one is laid out as an A4 page.
ScrollLayout layoutPages(const QList<QSizeF> &pagePoints, const QSize &viewport,
                         const ScrollLayoutOptions &options);

// One step of a critically damped spring pulling value towards target, smoothing time 0.08 s.
void smoothDampStep(double &value, double &velocity, double target, double seconds);
