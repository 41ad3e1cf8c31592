/*
 * Paints icons from simple shapes on a 64 x 64 grid and keeps each finished one for reuse.
 * paintedIcon() looks in the cache first; on a miss buildIcon() prepares a pixmap and paintKind()
 * draws the shapes on it. The shape helpers leave their last pen and brush on the painter, so the
 * order of calls inside a case matters. The cache has no lock and belongs to the GUI thread. The
 * stopwatch bypasses all this and draws straight onto the caller's painter.
 */
#include "widgets/paintedicons.h"

#include "widgets/theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

const QColor white = theme::color(theme::text);
const QColor orange = theme::color(theme::accent);
const QColor darkest = theme::color(theme::deep);

QPen roundPen(const QColor &color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Differs from roundPen() only in the join, which does not show on the single lines and the circle
// drawn with it.
QPen roundCapPen(const QColor &color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
}

// Uses the painter's current pen and brush, so callers set Qt::NoPen first to get a plain fill
// without an outline.
void triangle(QPainter &p, QPointF a, QPointF b, QPointF c) {
    const QPointF points[3] = {a, b, c};
    p.drawPolygon(points, 3);
}

// Leaves the thick white pen set; anything filled afterwards needs Qt::NoPen again, as the resume
// icon does.
void screen(QPainter &p, const QBrush &fill) {
    p.setPen(QPen(white, 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(6, 12, 52, 36), 5, 5);
    p.drawLine(QPointF(22, 56), QPointF(42, 56));
}

// Ends with no pen and an orange brush, and the "save as" badge relies on that missing pen.
void disk(QPainter &p) {
    p.setPen(roundPen(white, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(8, 8, 48, 48), 5, 5);
    p.drawRect(QRectF(20, 36, 24, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawRect(QRectF(20, 8, 20, 14));
}

void tray(QPainter &p, QLineF arrowLine, QPointF a, QPointF b, QPointF c) {
    p.setPen(roundPen(white, 4));
    p.setBrush(Qt::NoBrush);
    // Drawn as a polyline, so the tray stays open at the top where the arrow passes.
    const QPointF outline[4] = {{10, 38}, {10, 56}, {54, 56}, {54, 38}};
    p.drawPolyline(outline, 4);
    p.setPen(roundCapPen(orange, 5));
    p.drawLine(arrowLine);
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    triangle(p, a, b, c);
}

// Expects a 64 x 64 canvas and starts with a white fill and no outline, which the plain triangle
// and bar icons use as it is. An unknown kind draws nothing.
void paintKind(QPainter &p, int kind) {
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    switch (kind) {
    case IconPrevious:
        p.drawRect(QRectF(10, 12, 7, 40));
        triangle(p, {54, 12}, {54, 52}, {20, 32});
        break;
    case IconNext:
        p.drawRect(QRectF(47, 12, 7, 40));
        triangle(p, {10, 12}, {10, 52}, {44, 32});
        break;
    case IconNextFile:
        triangle(p, {6, 12}, {6, 52}, {30, 32});
        triangle(p, {32, 12}, {32, 52}, {56, 32});
        break;
    case IconBlackout:
        screen(p, darkest);
        break;
    case IconResume:
        screen(p, Qt::NoBrush);
        p.setPen(Qt::NoPen);
        p.setBrush(orange);
        triangle(p, {26, 21}, {26, 39}, {41, 30});
        break;
    case IconOpenPlaylist: {
        p.setPen(roundPen(white, 4));
        p.setBrush(Qt::NoBrush);
        const QPointF folder[6] = {{6, 52}, {6, 12}, {24, 12}, {30, 20}, {56, 20}, {56, 52}};
        p.drawPolygon(folder, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(orange);
        const QPointF flap[4] = {{4, 52}, {14, 30}, {62, 30}, {52, 52}};
        p.drawPolygon(flap, 4);
        break;
    }
    case IconSavePlaylist:
        disk(p);
        break;
    case IconSavePlaylistAs:
        disk(p);
        // The dark disc hides the corner of the disk symbol beneath it, so the plus stands out; it
        // has to be painted before the plus.
        p.setBrush(darkest);
        p.drawEllipse(QRectF(36, 36, 28, 28));
        p.setPen(roundCapPen(orange, 5));
        p.drawLine(QPointF(43, 50), QPointF(57, 50));
        p.drawLine(QPointF(50, 43), QPointF(50, 57));
        break;
    case IconExportPackage:
        // The shaft ends at y 12, inside the head that spans 6 to 22, so its round cap does not
        // blunt the tip.
        tray(p, QLineF(32, 44, 32, 12), {18, 22}, {32, 6}, {46, 22});
        break;
    case IconImportPackage:
        tray(p, QLineF(32, 8, 32, 38), {18, 30}, {32, 46}, {46, 30});
        break;
    case IconBack: {
        p.setPen(roundPen(white, 5));
        p.setBrush(Qt::NoBrush);
        QPainterPath path(QPointF(22, 24));
        path.lineTo(40, 24);
        // Angles count anticlockwise from three o'clock: the arc starts at the top of its box,
        // (40, 24), where the line ended, and sweeps clockwise to the bottom at (40, 48).
        path.arcTo(QRectF(28, 24, 24, 24), 90, -180);
        path.lineTo(22, 48);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(orange);
        triangle(p, {6, 24}, {24, 8}, {24, 40});
        break;
    }
    case IconMoveUp:
        triangle(p, {32, 10}, {56, 50}, {8, 50});
        break;
    case IconMoveDown:
        triangle(p, {8, 14}, {56, 14}, {32, 54});
        break;
    case IconRemove:
        p.setPen(roundCapPen(white, 7));
        p.drawLine(QPointF(14, 14), QPointF(50, 50));
        p.drawLine(QPointF(50, 14), QPointF(14, 50));
        break;
    case IconClearAll: {
        p.setPen(roundPen(white, 5));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(8, 18), QPointF(56, 18));
        const QPointF lid[4] = {{24, 18}, {24, 9}, {40, 9}, {40, 18}};
        p.drawPolyline(lid, 4);
        const QPointF body[4] = {{14, 18}, {18, 56}, {46, 56}, {50, 18}};
        p.drawPolyline(body, 4);
        p.setPen(roundCapPen(orange, 5));
        p.drawLine(QPointF(26, 28), QPointF(27, 46));
        p.drawLine(QPointF(38, 28), QPointF(37, 46));
        break;
    }
    default:
        break;
    }
}

QIcon buildIcon(int kind) {
    QPixmap pixmap(128, 128);
    // Set before the painter opens, so that 128 device pixels are addressed as 64 logical units
    // and the drawing coordinates fill the pixmap.
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined content, so it must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintKind(painter, kind);
    // Closes the painter before the icon copies the pixmap, so no copy is taken while painting is
    // active.
    painter.end();
    return QIcon(pixmap);
}

// The blackout button swaps between two icons on every toggle, so icons are kept rather than
// repainted; the cache is emptied with the application object so no pixmap outlives it.
struct IconCache {
    std::array<QIcon, IconKindCount> icons;
    bool cleanupRegistered = false;
};

IconCache &iconCache() {
    static IconCache cache;
    return cache;
}

void clearIconCache() {
    IconCache &cache = iconCache();
    cache.icons.fill(QIcon());
    // A post routine runs once per application object, so clearing the flag lets a later
    // application register it again.
    cache.cleanupRegistered = false;
}

} // namespace

QIcon paintedIcon(IconKind kind) {
    // Keeps the array index below in range; IconKindCount itself is rejected too.
    if (kind < 0 || kind >= IconKindCount)
        return QIcon();
    IconCache &cache = iconCache();
    if (!cache.cleanupRegistered) {
        qAddPostRoutine(clearIconCache);
        cache.cleanupRegistered = true;
    }
    // A reference, so assigning the built icon fills the cache slot. A null icon marks a slot that
    // is still empty.
    QIcon &icon = cache.icons[kind];
    if (icon.isNull())
        icon = buildIcon(kind);
    return icon;
}

void paintStopwatch(QPainter &painter, const QRectF &box, const QColor &colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16 x 16 canvas scaled to the box.
    painter.translate(box.topLeft());
    // The pen scales as well: 1.6 units become 3.2 pixels in a 32-pixel box.
    painter.scale(box.width() / 16.0, box.height() / 16.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundCapPen(colour, 1.6));
    // The circle spans y 3.8 to 15.2, and half the pen width takes it to 16, the canvas edge. The
    // stem starts at its top, 3.8.
    painter.drawEllipse(QPointF(8, 9.5), 5.7, 5.7);
    painter.drawLine(QPointF(8, 3.8), QPointF(8, 1.8));
    painter.drawLine(QPointF(6.2, 1.2), QPointF(9.8, 1.2));
    painter.drawLine(QPointF(12.4, 4.6), QPointF(13.6, 3.4));
    painter.drawLine(QPointF(8, 9.5), QPointF(10.4, 7.1));
    painter.restore();
}
