#pragma once

#include <QString>

// What a paired device shows of the show besides the two pictures. Only paired devices are told.
struct RemoteStatus {
    // 0-based page the audience sees, -1 when none; the document's page count.
    int live = -1;
    int pages = 0;
    bool blackout = false;
    // The NEXT caption: the next page's number, "END", "FILE 3" or "-".
    QString next;
    // The countdown as the control window shows it: its text, "90", "60", "30" or empty as the end
    // nears, overtime, and whether it runs.
    QString countdown;
    QString warning;
    bool overtime = false;
    bool running = false;
    // The talk's pace, when it has budgets: this slide's time against its budget ("1:05 / 2:00"),
    // past it, how far ahead or behind ("+1:10 behind"), and which of "ahead", "onTime", "behind"
    // or "paused" colours it; all empty without budgets.
    QString slideTime;
    bool slideOver = false;
    QString pace;
    QString paceState;
    // The laser is in hand: a drag on LIVE points on the output.
    bool laser = false;

    bool operator==(const RemoteStatus &other) const {
        return live == other.live && pages == other.pages && blackout == other.blackout &&
               next == other.next && countdown == other.countdown && warning == other.warning &&
               overtime == other.overtime && running == other.running && slideTime == other.slideTime &&
               slideOver == other.slideOver && pace == other.pace && paceState == other.paceState &&
               laser == other.laser;
    }
    bool operator!=(const RemoteStatus &other) const { return !(*this == other); }
};
