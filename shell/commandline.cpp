/*
 * Turns the program's arguments into the path to open. configureCommandLine declares the options,
 * the caller lets the parser process the arguments, and after that readCommandLine copies the
 * results into a StartOptions, from which documentToOpen picks a path. onlyPrintsText stands
 * apart: it scans the raw argv, so it needs neither a parser nor an application object.
 */
#include "shell/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <string_view>

namespace shell {

namespace {

// Shared by the declaration and the lookups, which must agree on the name. onlyPrintsText spells
// it out with its dashes and has to change along with it.
QString verifyOptionName() {
    return QStringLiteral("verify");
}

} // namespace

void configureCommandLine(QCommandLineParser &parser) {
    parser.setApplicationDescription(
        QCoreApplication::translate("Application", "Korlami PDF reader and presentation system"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("document"),
                                 QCoreApplication::translate("Application", "PDF document to open."),
                                 QStringLiteral("[document]"));
    parser.addOption(QCommandLineOption(
        verifyOptionName(),
        QCoreApplication::translate("Application",
                                    "Open PDF, render the first live frame and exit (diagnostic check)."),
        QStringLiteral("pdf")));
}

bool onlyPrintsText(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // Past this, every argument is a document.
        if (argument == "--")
            return false;
        if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v" ||
            argument == "--version")
            return true;
        // Its value may look like an option.
        if (argument == "--verify")
            ++i;
    }
    return false;
}

StartOptions readCommandLine(const QCommandLineParser &parser) {
    StartOptions options;
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty())
        options.document = positional.first();
    options.verify = parser.isSet(verifyOptionName());
    if (options.verify)
        options.verifyPath = parser.value(verifyOptionName());
    return options;
}

QString documentToOpen(const StartOptions &options, const QString &pendingOpenPath) {
    // An empty verify path is returned as it is, so this run does not fall back to the pending
    // path or the argument.
    if (options.verify)
        return options.verifyPath;
    if (!pendingOpenPath.isEmpty())
        return pendingOpenPath;
    return options.document;
}

} // namespace shell
