#pragma once

// The real X server of the end-to-end tests: Xorg with the dummy driver and a monitor for each size
// asked for, started by the x-two-monitors tool in KORLAMI_SHARED_TOOLS, with no window manager;
// xdotool presses the keys and moves the mouse through it.

#include <QString>
#include <QStringList>

#include <functional>

namespace xserver {

// Runs test on an X server of its own, with monitors of these sizes ("1280x800") from left to
// right, and stops the server after: test makes the application and returns its exit status.
// Returns 77, which CTest counts as skipped, where the tool or one of programs is missing or the
// server does not start.
int run(const QStringList &sizes, const QStringList &programs, const std::function<int()> &test);

// Presses keys and the mouse through the server, as a keyboard, a clicker or a mouse does.
void xdotool(const QStringList &arguments);

// Switches the monitor of that index off (the application sees the screen go), and on again with
// that size at that x position.
void unplug(int monitor);
void plug(int monitor, const QString &size, int x);

} // namespace xserver
