#pragma once

#include <QIcon>

class QColor;
class QPainter;
class QRectF;

// The control window's vector icons, painted at run time in the theme's white and orange.
enum IconKind : int {
    IconPrevious = 0,   // bar at the left, triangle pointing left
    IconNext = 1,       // triangle pointing right, bar at the right
    IconNextFile = 2,   // two triangles pointing right
    IconBlackout = 3,   // dark screen
    IconResume = 4,     // screen with a play triangle
    IconOpenPlaylist,   // open folder
    IconSavePlaylist,   // disk
    IconSavePlaylistAs, // disk with a plus badge
    IconExportPackage,  // tray with an arrow out
    IconImportPackage,  // tray with an arrow in
    IconBack,           // U-turn arrow
    IconMoveUp,         // triangle up
    IconMoveDown,       // triangle down
    IconRemove,         // X
    IconClearAll,       // waste bin
    IconKindCount
};

// A 64 x 64 logical pixmap at device pixel ratio 2 wrapped in an icon; built once per kind and
// kept until the application object is destroyed. A kind outside 0 to 14 gives a null icon.
QIcon paintedIcon(IconKind kind);

// The stopwatch of the countdown badges (U+23F1), drawn into the square box in colour: common
// desktop fonts, DejaVu among them, have no glyph for it and would show an empty box.
void paintStopwatch(QPainter &painter, const QRectF &box, const QColor &colour);
