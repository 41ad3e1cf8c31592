#pragma once

#include "settings/preference.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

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
// The page last read in each document, under this prefix and the SHA-256 of the document's
// absolute path in lower-case hexadecimal.
inline constexpr char readingPositionsPrefix[] = "positions/";

// Output and transitions
inline const Preference<QString> outputDisplay{"output/display", {}};
inline const Preference<bool> outputFitWidth{"output/fitWidth", false};
inline const Preference<int> transitionEffect{"transition/effect", 1, 0, 5};
inline const Preference<int> transitionMs{"transition/ms", 400, 100, 3000};
// A small countdown in a corner of the output.
inline const Preference<bool> outputCountdown{"output/countdown", false};

// Stage display: the speaker's full-screen countdown, slides and notes on a display of its own
inline const Preference<QString> stageDisplay{"stage/display", {}};

// Countdown
inline const Preference<qint64> timerSeconds{"timer/seconds", 600, 0, 36000};
inline const Preference<qint64> timerMinutes{"timer/minutes", 10, 0, 600};
inline const Preference<bool> timerAutoStart{"timer/autoStart", false};

// Talk timing. What is kept for one document lies under this prefix and the document's content
// hash (settings/contenthash.h): "/budgets", its budgets in their stored form (timer/talkplan.h),
// and "/rehearsal", the time on each page of its latest rehearsal.
inline constexpr char timingPrefix[] = "timing/";
// "HH:mm", or empty for none: the wall-clock time the talk is to end at.
inline const Preference<QString> timingEndAt{"timing/endAt", {}};

// Input
inline const Preference<bool> inputIgnoreText{"input/ignoreText", true};
inline const Preference<int> inputDebounceMs{"input/debounceMs", 140, 0, 1000};
// The key sequences of one action live under this prefix and the action's number.
inline constexpr char inputKeysPrefix[] = "input/keys/";

// Pointer
// The laser and spotlight keys show them only while held, for remotes with a held laser button.
inline const Preference<bool> pointerWhileHeld{"pointer/whileHeld", false};

// Playlist
inline const Preference<QStringList> playlistFiles{"playlist/files", {}};
inline const Preference<QVariantMap> playlistTimes{"playlist/times", {}};
inline const Preference<QVariantMap> playlistModes{"playlist/modes", {}};
inline const Preference<QString> playlistFile{"playlist/file", {}};
inline const Preference<QString> playlistSource{"playlist/source", {}};
inline const Preference<bool> playlistDirty{"playlist/dirty", false};
// The playlist file shown last, so that a restart after a crash continues with it.
inline const Preference<QString> playlistCurrent{"playlist/current", {}};
inline const Preference<bool> playlistManualAdvance{"playlist/manualAdvance", false};
inline const Preference<bool> playlistOpenAtEnd{"playlist/openAtEnd", false};
inline const Preference<bool> playlistHoldNext{"playlist/holdNext", false};
inline const Preference<bool> playlistHideOnStart{"playlist/hideOnStart", false};
inline const Preference<QVariantList> playlistRect{"playlist/rect", {}};
inline const Preference<QString> playlistRectVersion{"playlist/rectVersion", {}};
// Empty means the user's documents folder.
inline const Preference<QString> playlistDir{"playlist/dir", {}};

// Phone remote: the address of the network it listens on and its port. It never starts by itself.
inline const Preference<QString> remoteAddress{"remote/address", {}};
inline const Preference<int> remotePort{"remote/port", 8765, 1024, 65535};

// Speaker notes
// Where the notes panel stands on the desk: 0 beside NEXT, 1 under LIVE. Beside NEXT by default:
// LIVE keeps all of its size.
inline const Preference<int> notesPlacement{"notes/placement", 0, 0, 1};
inline const Preference<QByteArray> notesBesideNextSplit{"notes/nextSplit", {}};
inline const Preference<QByteArray> notesUnderLiveSplit{"notes/liveSplit", {}};
// Per document, under these prefixes and the SHA-256 of the document's absolute path in lower-case
// hexadecimal (as the reading position): the notes source chosen, the size of the notes text, and
// the hash of the document's bytes when it was last opened, whose notes a new version takes over.
inline constexpr char notesSourcePrefix[] = "notes/source/";
inline constexpr char notesTextSizePrefix[] = "notes/textSize/";
inline constexpr char notesVersionPrefix[] = "notes/version/";
// Also per document: its pages look like slides with notes but are shown whole (the operator said
// they hold no notes).
inline constexpr char notesWholePagesPrefix[] = "notes/wholePages/";
// The notes text size in points under notesTextSizePrefix: never below what still reads from the
// lectern.
inline Preference<int> notesTextSize(const QString &key) {
    return {key.toLatin1().constData(), 18, 12, 72};
}
inline Preference<int> notesSource(const QString &key) {
    return {key.toLatin1().constData(), -1, -1, 4};
}
inline Preference<QString> notesVersion(const QString &key) {
    return {key.toLatin1().constData(), {}};
}
inline Preference<bool> notesWholePages(const QString &key) {
    return {key.toLatin1().constData(), false};
}

// Updates
// The version whose update failed last; the automatic check does not offer it again.
inline const Preference<QString> updateFailedVersion{"update/failedVersion", {}};

} // namespace prefs
