#pragma once

#include <QString>

// What the audience sees, as the show tells it once per change: the open document, whether the
// output is up, blackout and the pages on their way to the output.
struct ShowState {
    int pages = 0; // of the open document, 0 without one
    QString documentPath;
    bool outputVisible = false;
    bool blackout = false;
    int shown = -1;   // the page on the output, -1 when none
    int current = -1; // the page going live, -1 when none
    int pending = -1; // the page whose frame is being rendered, -1 when none
    int failed = -1;  // the page that could not be rendered while the shown one stands in, -1 when none

    bool loaded() const { return pages > 0; }
    // The page being rendered for the audience, else the page shown; -1 without a page.
    int livePage() const { return pending != -1 ? pending : shown; }
};
