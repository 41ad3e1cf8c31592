#pragma once

#include <QString>

// What the live status refresh tells each page of the control window: one snapshot, taken once
// per refresh, so both pages see the same state.
struct LiveStatus {
    int pages = 0;
    bool outputVisible = false;
    bool blackout = false;
    bool presenterMode = true;
    int live = -1;    // the page the audience sees, -1 when none
    int current = -1; // the page going live, -1 when none
    int pending = -1; // the page whose frame is being rendered, -1 when none
    int failed = -1;  // the page that could not be rendered while the live one stands in, -1 when none
    QString documentPath;
    // The open document's place in the playlist (1-based) and the playlist's length, 0 when the
    // document is not in it; the number of the file after it, 0 when there is none.
    int playlistPosition = 0;
    int playlistCount = 0;
    int nextFile = 0;
    // A playlist switch is loading the next file: the document is closed only for a moment.
    bool switching = false;

    bool loaded() const { return pages > 0; }
};
