#pragma once

#include <QString>

// The dark theme of the control window, set once on the application on top of the "Fusion" style.
// Widgets are addressed by class, object name and the dynamic properties "attention", "overtime",
// "warning", "role" and "iconOnly"; an owner that changes one of these properties must unpolish
// and polish the widget again, since rules are matched only at polish time.
QString applicationStyleSheet();
