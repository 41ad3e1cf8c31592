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

    bool operator==(const RemoteStatus &other) const {
        return live == other.live && pages == other.pages && blackout == other.blackout &&
               next == other.next && countdown == other.countdown && warning == other.warning &&
               overtime == other.overtime && running == other.running;
    }
    bool operator!=(const RemoteStatus &other) const { return !(*this == other); }
};
