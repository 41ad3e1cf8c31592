#pragma once

#include "settings/preference.h"

#include <QByteArray>
#include <QStringList>

// Every preferences key of the program, grouped by the concern that owns it. Readers and writers
// use these declarations, never a key text of their own.
namespace prefs {

// Control window
inline const Preference<QByteArray> windowGeometry{"window/geometry", {}};
inline const Preference<QByteArray> presenterHorizontalSplit{"presenter/hsplit", {}};
inline const Preference<QByteArray> presenterVerticalSplit{"presenter/vsplit", {}};
inline const Preference<QByteArray> presenterRightSplit{"presenter/rsplit", {}};
inline const Preference<bool> pagesCollapsed{"presenter/pagesCollapsed", false};

// Documents
inline const Preference<QStringList> recentFiles{"recent", {}};

// Reader
inline const Preference<bool> readerScroll{"reader/scroll", false};

// Output and transitions
inline const Preference<QString> outputDisplay{"output/display", {}};
inline const Preference<bool> outputFitWidth{"output/fitWidth", false};
inline const Preference<int> transitionEffect{"transition/effect", 1, 0, 5};
inline const Preference<int> transitionMs{"transition/ms", 400, 100, 3000};

// Countdown
inline const Preference<qint64> timerSeconds{"timer/seconds", 600, 0, 36000};
inline const Preference<qint64> timerMinutes{"timer/minutes", 10, 0, 600};
inline const Preference<bool> timerAutoStart{"timer/autoStart", false};

// Input
inline const Preference<bool> inputIgnoreText{"input/ignoreText", true};
inline const Preference<int> inputDebounceMs{"input/debounceMs", 140, 0, 1000};
// The key sequences of one action live under this prefix and the action's number.
inline constexpr char inputKeysPrefix[] = "input/keys/";

} // namespace prefs
