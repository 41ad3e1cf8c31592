#pragma once

#include "benchsetup.h"

#include "mainwindow/mainwindow.h"
#include "presentation/outputwindow.h"

#include <QString>

#include <cstdio>

namespace bench {

// Opens path in window, waits until frames (the caller's count of output frames) has moved, and
// starts the output on the window's own screen: the live show the window benchmarks measure.
inline bool openWithOutput(MainWindow &window, const QString &path, const int &frames) {
    const int before = frames;
    window.openFile(path);
    if (!spinUntil([&] { return frames > before; }))
        return false;
    window.startOutput(true);
    if (!window.outputWindow()->isVisible()) {
        std::fprintf(stderr, "output did not open\n");
        return false;
    }
    return true;
}

} // namespace bench
