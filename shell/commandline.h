#pragma once

#include <QString>

class QCommandLineParser;

namespace shell {

// What the command line asks the program to do once it runs.
struct StartOptions {
    QString document; // the first positional argument; empty when none was given
    bool verify = false;
    QString verifyPath;
};

// Description, help, version, the positional "document" and the valued option "verify".
void configureCommandLine(QCommandLineParser &parser);
// Reads a parser that has processed the arguments.
StartOptions readCommandLine(const QCommandLineParser &parser);
// Whether the arguments ask only for the help or the version text, which the program prints and
// exits on; read from argv itself, before the application object exists.
bool onlyPrintsText(int argc, char **argv);
// The verify run opens only its own file; otherwise a file handed over by the operating system
// before the window existed wins over the argument.
QString documentToOpen(const StartOptions &options, const QString &pendingOpenPath);

} // namespace shell
