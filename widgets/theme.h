#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

// The program's colours, named once for the style sheet and for everything painted by hand.
namespace theme {

inline constexpr QRgb accent = 0xFF9C45;      // orange: LIVE, focus, hover, attention
inline constexpr QRgb accentLight = 0xFFB36B; // top of the checked mode button
inline constexpr QRgb accentDark = 0xFF8A24;  // bottom of the checked mode button
inline constexpr QRgb next = 0x56D6C9;        // teal: NEXT
inline constexpr QRgb window = 0x1B2C3D;      // page background
inline constexpr QRgb bar = 0x152331;         // tool bar, status bar, lists
inline constexpr QRgb deep = 0x0E1924;        // splitter handles, scroll bar grooves
inline constexpr QRgb control = 0x293F54;     // buttons and fields
inline constexpr QRgb border = 0x486075;
inline constexpr QRgb muted = 0x9FB3C8; // secondary text
inline constexpr QRgb pressed = 0x3E6A94;
inline constexpr QRgb selection = 0x365269;
inline constexpr QRgb danger = 0xC62828; // overtime, blackout
inline constexpr QRgb dangerBorder = 0xFF8A80;
inline constexpr QRgb warningText = 0xFFEB3B;
inline constexpr QRgb text = 0xFFFFFF;

inline QColor color(QRgb rgb, int alpha = 255) {
    QColor c(rgb);
    c.setAlpha(alpha);
    return c;
}

// "#RRGGBB" for style sheets and rich text.
inline QString css(QRgb rgb) {
    return QColor(rgb).name(QColor::HexRgb).toUpper();
}

} // namespace theme
