/*
 * Runs a test against an X server of its own, which a shell tool starts and stops. run picks a
 * free display number and exports it in DISPLAY; plug and unplug read it from there and xdotool
 * inherits it, so those three belong inside the test function. A missing program or a server that
 * does not start skips the test, while a command failing later ends the process through qFatal.
 */
#include "xserver.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {

QString tool() {
    return QFile::decodeName(qgetenv("KORLAMI_SHARED_TOOLS")) + QStringLiteral("/x-two-monitors");
}

void monitors(const QStringList &arguments) {
    if (QProcess::execute(QStringLiteral("bash"), QStringList{tool()} + arguments) != 0)
        qFatal("x-two-monitors %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
}

} // namespace

namespace xserver {

int run(const QStringList &sizes, const QStringList &programs, const std::function<int()> &test) {
    bool found = QFile::exists(tool());
    for (const QString &program : programs)
        found = found && !QStandardPaths::findExecutable(program).isEmpty();
    if (!found) {
        const QString needs =
            (QStringList{QStringLiteral("the x-two-monitors tool")} + programs).join(QStringLiteral(" and "));
        std::printf("SKIP: needs %s\n", qPrintable(needs));
        return 77;
    }
    // Starts somewhere from 100 to 499, so tests running side by side seldom try the same number,
    // then counts up past each number with a lock file or socket.
    int number = 100 + int(QRandomGenerator::global()->bounded(400));
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    // What the tool says is not the test's output.
    const QByteArray script = QFile::encodeName(tool());
    // For display 142 and two monitors the arguments are "start 142 1280x800 1920x1080"; stop
    // takes the number with a colon, ":142".
    const QByteArray start = "bash '" + script + "' start " + QByteArray::number(number) + ' ' +
                             sizes.join(QLatin1Char(' ')).toLatin1() + " >/dev/null 2>&1";
    if (std::system(start.constData()) != 0) {
        std::printf("SKIP: cannot start Xorg with the monitors %s\n",
                    qPrintable(sizes.join(QLatin1Char(' '))));
        return 77;
    }
    // Qt reads both variables when the application object is made, so they are set before test()
    // makes it.
    qputenv("DISPLAY", ":" + QByteArray::number(number));
    qputenv("QT_QPA_PLATFORM", "xcb");
    const int status = test();
    const QByteArray stop = "bash '" + script + "' stop :" + QByteArray::number(number) + " >/dev/null 2>&1";
    // A failed stop is only reported, so the status stays that of the test.
    if (std::system(stop.constData()) != 0)
        std::puts("could not stop the X server");
    return status;
}

void xdotool(const QStringList &arguments) {
    if (QProcess::execute(QStringLiteral("xdotool"), arguments) != 0)
        qFatal("xdotool %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
}

void unplug(int monitor) {
    monitors({QStringLiteral("unplug"), QFile::decodeName(qgetenv("DISPLAY")), QString::number(monitor)});
}

void plug(int monitor, const QString &size, int x) {
    monitors({QStringLiteral("plug"), QFile::decodeName(qgetenv("DISPLAY")), QString::number(monitor), size,
              QString::number(x)});
}

} // namespace xserver
