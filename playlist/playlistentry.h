#pragma once

#include "timer/talkplan.h"

#include <QString>

// One row of a playlist as it travels between the playlist and its files.
struct PlaylistEntry {
    QString path;          // absolute path of the PDF
    int minutes = 0;       // countdown in minutes, 0 = none, at most 600
    int mode = 0;          // countdown start: 0 at once, 1 manual, 2 at the second slide
    TalkBudgets budgets{}; // the talk's time per page and section; none when empty

    friend bool operator==(const PlaylistEntry &a, const PlaylistEntry &b) {
        return a.path == b.path && a.minutes == b.minutes && a.mode == b.mode && a.budgets == b.budgets;
    }
    friend bool operator!=(const PlaylistEntry &a, const PlaylistEntry &b) { return !(a == b); }
};
