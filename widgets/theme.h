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

inline constexpr QRgb raised = 0x243A50;         // mode button under the pointer, top of the logo tile
inline constexpr QRgb frame = 0x2F4256;          // quiet borders: the mode switch, disabled buttons
inline constexpr QRgb sunken = 0x1F3144;         // grooves: the hold bar, disabled buttons, empty badges
inline constexpr QRgb faint = 0x6F869C;          // the version label
inline constexpr QRgb blackoutButton = 0x111111; // the reader's blackout button while on
inline constexpr QRgb on = 0x2E7D32;             // output buttons while the output shows
inline constexpr QRgb onBorder = 0x66BB6A;
inline constexpr QRgb dangerControl = 0x8E1B1B;   // buttons on the overtime bar
inline constexpr QRgb warningSoon = 0xFFD54F;     // countdown at 90 s (60 s is the accent)
inline constexpr QRgb warningUrgent = 0xFF5252;   // countdown at 30 s
inline constexpr QRgb remove = 0xFF5A5A;          // the remove cross of a playlist row
inline constexpr QRgb missing = 0xFF6B6B;         // a playlist row whose file is gone
inline constexpr QRgb liveCard = 0x4A3320;        // thumbnail card of the live page
inline constexpr QRgb cardBorder = 0x2E4358;      // thumbnail card neither live nor selected
inline constexpr QRgb placeholderBody = 0xC9D6E2; // lines below a canvas placeholder's title
inline constexpr QRgb searchHit = 0xFFB41E;       // fill of a search hit, painted translucent
inline constexpr QRgb banner = 0x780A0A;          // box of a canvas warning, painted translucent
inline constexpr QRgb laser = 0xFF1744;           // the laser dot on the slide
inline constexpr QRgb inkPen = 0xE53935;          // pen ink on the slide
inline constexpr QRgb inkHighlighter = 0xFFEB3B;  // highlighter ink, painted translucent
inline constexpr QRgb paceAhead = 0x81C784;       // the talk is ahead of its budgets
inline constexpr QRgb paceOnTime = 0xC9D6E2;      // the talk keeps to its budgets
inline constexpr QRgb paceBehind = 0xFF8A65;      // the talk is behind, or this slide past its budget
inline constexpr QRgb pacePaused = 0x64B5F6;      // paused for questions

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
