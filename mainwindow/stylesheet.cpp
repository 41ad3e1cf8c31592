/*
 * Produces the style sheet text for the whole application from one long literal in which colours
 * are written as names after an at sign. The literal passes through a scan that replaces each name
 * with the CSS text of its theme colour, found in a fixed table, so a colour changed in the theme
 * reaches all rules that name it. The result is put together anew on each call, while the table
 * and the search pattern are kept. Many rules select widgets by object name or by a dynamic
 * property, so those strings must match what the widgets set; a mismatch gives no error, the rule
 * just does not apply.
 */
#include "mainwindow/stylesheet.h"

#include "widgets/theme.h"

#include <QRegularExpression>

#include <utility>

namespace {

// The names the sheet below uses for the theme colours, written "@name".
QRgb namedColour(QStringView name) {
    // A new colour name in the sheet needs a row here. Keys are compared as a whole, so accent and
    // accentLight, or on and onBorder, do not get in each other's way and the order of the rows is
    // free. A key may hold only letters, digits and underscores, because the search pattern ends a
    // name at any other character.
    static const std::pair<const char *, QRgb> colours[] = {
        {"accent", theme::accent},
        {"accentLight", theme::accentLight},
        {"accentDark", theme::accentDark},
        {"next", theme::next},
        {"window", theme::window},
        {"bar", theme::bar},
        {"deep", theme::deep},
        {"control", theme::control},
        {"border", theme::border},
        {"muted", theme::muted},
        {"pressed", theme::pressed},
        {"selection", theme::selection},
        {"danger", theme::danger},
        {"dangerBorder", theme::dangerBorder},
        {"dangerControl", theme::dangerControl},
        {"warningText", theme::warningText},
        {"warningSoon", theme::warningSoon},
        {"paceAhead", theme::paceAhead},
        {"paceOnTime", theme::paceOnTime},
        {"paceBehind", theme::paceBehind},
        {"pacePaused", theme::pacePaused},
        {"warningUrgent", theme::warningUrgent},
        {"text", theme::text},
        {"raised", theme::raised},
        {"frame", theme::frame},
        {"sunken", theme::sunken},
        {"faint", theme::faint},
        {"blackoutButton", theme::blackoutButton},
        {"on", theme::on},
        {"onBorder", theme::onBorder},
    };
    // The search stops at the first equal key, so a second row with the same key would have no
    // effect.
    for (const auto &[key, rgb] : colours) {
        // The comparison is case-sensitive: "Accent" does not find "accent".
        if (name == QLatin1String(key))
            return rgb;
    }
    // A misspelt name stops a debug build here, as soon as the sheet is built. Where assertions
    // are compiled out, execution goes on to the return below.
    Q_ASSERT_X(false, "applicationStyleSheet", "unknown colour name");
    // The ordinary text colour stands in for an unknown name, so the sheet remains valid and Qt
    // can still parse its other rules. A misspelt background would then show in the text colour.
    return theme::text;
}

// Copies the sheet piece by piece into a new string and never changes the sheet itself, so the
// positions of the matches stay right although a colour's text may be longer or shorter than its
// name.
QString withThemeColours(const QString &sheet) {
    // The name runs as far as word characters go: in "stop:0 @accentLight,stop:1" the comma ends
    // it and accentLight is captured. An at sign before a word is therefore reserved for colours
    // throughout the sheet, and a name must not be followed directly by another letter or digit.
    static const QRegularExpression placeholder(QStringLiteral("@(\\w+)"));
    QString out;
    // Position in the sheet up to which everything has been copied or replaced.
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(sheet)) {
        // Copies the plain text between the previous placeholder and this one. In "color:@bar; }"
        // the match starts at 6 and ends at 10, so the six characters "color:" are copied, the
        // colour follows, and the next piece begins at the semicolon.
        out += QStringView(sheet).mid(last, match.capturedStart() - last);
        // Group 1 is the name without the at sign. The sign belongs to the whole match, so it is
        // left out of the result together with the name.
        out += theme::css(namedColour(match.capturedView(1)));
        last = match.capturedEnd();
    }
    // The rest after the last placeholder, without which the closing rules would be cut off. If
    // there was no placeholder, last is still 0 and the whole sheet is copied unchanged.
    out += QStringView(sheet).mid(last);
    return out;
}

} // namespace

// A more specific selector wins wherever it stands; order decides only between equals. The hover
// and checked rules of the mode buttons are equals, so a checked button under the mouse keeps its
// gradient because that rule comes later. In overtime, timerSlide takes the warning text colour
// even with over set, since the rule through timerBar is more specific. For the timer label, the
// overtime and warning rules weigh the same, so a warning value wins if both are set. After
// changing such a property at run time, the widget must be polished again before the new rule
// shows.
QString applicationStyleSheet() {
    // Later rules refine the general ones above them, so the order matters.
    return withThemeColours(QStringLiteral(
        "QWidget { background:@window; color:@text; font-size:13px; }\n"
        // The colour above would otherwise hide which controls and items are unavailable.
        "QWidget:disabled, QMenu::item:disabled { color:@faint; }\n"
        "QToolBar,QMenuBar,QStatusBar { background:@bar; spacing:5px; padding:4px; }\n"
        "QPushButton,QComboBox,QLineEdit,QKeySequenceEdit { background:@control;"
        " border:1px solid @border; border-radius:4px; padding:6px; }\n"
        // A drawn border would hand the spin box's buttons to the sheet, which has no arrows to
        // paint; with the style's own frame the buttons keep their arrows and grey out at a limit.
        "QSpinBox { background:@control; padding:5px; }\n"
        "QPushButton:hover { border-color:@accent; }\n"
        // Fusion's own check box square is dark on the dark window; this one shows where to click.
        "QCheckBox::indicator { width:13px; height:13px; border:1px solid @muted; border-radius:3px;"
        " background:@control; }\n"
        "QCheckBox::indicator:checked { background:@accent; border-color:@accent; }\n"
        "QCheckBox::indicator:disabled { border-color:@frame; }\n"
        "QPushButton:pressed,QToolButton:pressed { background:@pressed; border-color:@accent; }\n"
        "QLabel#shortcutHint { background:@accent; color:@bar; border:1px solid @bar;"
        " border-radius:5px; padding:1px 6px; font-weight:bold; font-size:12px; }\n"
        "QPushButton#modeReader,QPushButton#modePresenter { background:transparent; border:0;"
        " border-radius:15px; padding:6px 20px; color:@muted; font-weight:bold; }\n"
        "QPushButton#modeReader:hover,QPushButton#modePresenter:hover { background:@raised;"
        " color:@text; }\n"
        "QPushButton#modeReader:checked,QPushButton#modePresenter:checked {"
        " background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 @accentLight,stop:1 @accentDark); "
        "color:@bar; }\n"
        "QWidget#modeSwitch { background:@deep; border:1px solid @frame; border-radius:19px; }\n"
        "QLabel#headerLogo { background:transparent; }\n"
        "QLabel#versionLabel { color:@faint; padding-right:6px; }\n"
        "QPushButton#readerBlackout:checked { background:@blackoutButton; border-color:@accent; color:@text; "
        "}\n"
        "QPushButton#outputToggle:checked,QPushButton#outputHeaderButton:checked { background:@on;"
        " border-color:@onBorder; font-weight:bold; }\n"
        "QPushButton#fullscreenButton { font-weight:bold; padding:6px 14px; }\n"
        "QPushButton#fullscreenButton:checked { background:@accent; color:@bar;"
        " border-color:@accent; }\n"
        "QToolButton#playlistToggle { background:@control; border:1px solid @border; border-radius:4px;"
        " padding:2px; }\n"
        "QToolButton#playlistToggle:hover { border-color:@accent; }\n"
        "QLabel#playlistTitle { color:@accent; font-weight:bold; }\n"
        "QLabel#playlistName { color:@muted; }\n"
        "QGroupBox#playlistSettings { border:1px solid @border; border-radius:6px; margin-top:14px;"
        " padding:10px 8px 6px 8px; }\n"
        "QGroupBox#playlistSettings::title { subcontrol-origin:margin; subcontrol-position:top left;"
        " left:10px; padding:0 6px; color:@accent; font-weight:bold; }\n"
        "QFrame#holdIndicator { background:@bar; border:1px solid @accent; border-radius:8px; }\n"
        "QFrame#holdIndicator QLabel { background:transparent; color:@text; font-weight:bold; }\n"
        "QProgressBar#holdBar { background:@sunken; border:0; border-radius:4px; max-height:8px;"
        " min-height:8px; }\n"
        "QProgressBar#holdBar::chunk { background:@accent; border-radius:4px; }\n"
        "QWidget#playlistPanel { background:@window; border:1px solid @accent; border-radius:8px; }\n"
        "QWidget#playlistPanel QWidget#playlistBody { border:0; }\n"
        "QPushButton#nextFileButton[attention=\"true\"] { background:@accent; border-color:@accent;"
        " color:@bar; }\n"
        // Beside ten icon buttons the add button has about 90 pixels at the panel's narrowest.
        "QPushButton#playlistAdd { padding:6px 2px; }\n"
        "QPushButton[iconOnly=\"true\"] { padding:4px; }\n"
        "QPushButton[iconOnly=\"true\"]:disabled { background:@sunken; border-color:@frame; }\n"
        "QWidget#timerBar { background:@bar; border:1px solid @border; border-radius:6px; }\n"
        "QWidget#timerBar[overtime=\"true\"] { background:@danger; border-color:@dangerBorder; }\n"
        "QWidget#timerBar[overtime=\"true\"] QPushButton { background:@dangerControl; "
        "border-color:@dangerBorder; }\n"
        "QWidget#timerBar[overtime=\"true\"] QPushButton:pressed { background:@pressed;"
        " border-color:@accent; }\n"
        "QLabel#timer { background:transparent; font-weight:bold; }\n"
        "QWidget#timerBar[overtime=\"true\"] QLabel#timer { color:@warningText; }\n"
        "QWidget#timerBar[warning=\"90\"] QLabel#timer { color:@warningSoon; }\n"
        "QWidget#timerBar[warning=\"60\"] QLabel#timer { color:@accent; }\n"
        "QWidget#timerBar[warning=\"30\"] QLabel#timer { color:@warningUrgent; }\n"
        "QLabel#timerSlide, QLabel#timerPace { background:transparent; font-weight:bold; color:@paceOnTime; "
        "}\n"
        "QLabel#timerSlide[over=\"true\"], QLabel#timerPace[pace=\"behind\"] { color:@paceBehind; }\n"
        "QLabel#timerPace[pace=\"ahead\"] { color:@paceAhead; }\n"
        "QLabel#timerPace[pace=\"paused\"] { color:@pacePaused; }\n"
        "QWidget#timerBar[overtime=\"true\"] QLabel#timerSlide, "
        "QWidget#timerBar[overtime=\"true\"] QLabel#timerPace { color:@warningText; }\n"
        "QLabel#liveLabel { color:@accent; font-weight:bold; font-size:46px; }\n"
        "QLabel#preparedLabel { color:@next; font-weight:bold; font-size:46px; }\n"
        "QLabel#fileLabel { color:@muted; font-size:13px; }\n"
        "QLabel#liveCaption { color:@accent; font-weight:bold; font-size:13px; }\n"
        "QLabel#nextCaption { color:@next; font-weight:bold; font-size:13px; }\n"
        "QPushButton[role=\"control\"] { padding:8px 18px; font-size:15px; font-weight:bold; }\n"
        "QPushButton#blackoutButton:checked { background:@danger; border-color:@dangerBorder; color:@text; "
        "}\n"
        "QListView { background:@bar; border:0; }\n"
        "QListView::item:selected { background:@selection; }\n"
        "QToolButton#pagesToggle { background:@control; border:1px solid @border; border-radius:4px;"
        " padding:2px; }\n"
        "QToolButton#pagesToggle:hover { border-color:@accent; }\n"
        "QSplitter::handle { background:@deep; }\n"
        "QSplitter::handle:horizontal { width:7px; }\n"
        "QSplitter::handle:vertical { height:7px; }\n"
        "QSplitter::handle:hover { background:@accent; }\n"
        "QScrollBar:horizontal { background:@deep; height:12px; margin:0; }\n"
        "QScrollBar:vertical { background:@deep; width:12px; margin:0; }\n"
        "QScrollBar::handle { background:@border; border-radius:5px; min-width:30px; min-height:30px; }\n"
        "QScrollBar::handle:hover { background:@accent; }\n"
        "QScrollBar::add-line,QScrollBar::sub-line { width:0; height:0; }\n"
        "QScrollBar::add-page,QScrollBar::sub-page { background:transparent; }\n"));
}
