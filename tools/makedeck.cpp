// makedeck [--report | --annotated | --notes right|left|bottom|pages] OUT.pdf [PAGES]: writes the
// sample presentation (12 slides unless PAGES says otherwise), with --annotated the same with each
// slide's speaker notes in a text annotation, with --notes with the notes beside or below each
// slide on its page or on notes pages after the slides, or with --report a long A4 report of PAGES
// pages (234 by default).
// Run it with QT_QPA_PLATFORM=offscreen where there is no display; the fonts need a GUI application.

#include "tools/deck.h"

#include <QGuiApplication>
#include <QHash>
#include <QStringList>

#include <cstdio>

namespace {

void printUsage(std::FILE *to) {
    std::fprintf(to,
                 "usage: makedeck [--report | --annotated | --notes right|left|bottom|pages] [--] OUT.pdf "
                 "[PAGES]   (PAGES from 1 to 100000, default %d, or 234 for the report)\n",
                 deck::SampleSlides);
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList all = QCoreApplication::arguments().mid(1);
    bool report = false;
    bool annotated = false;
    deck::DeckNotes notes = deck::DeckNotes::None;
    const QHash<QString, deck::DeckNotes> placements{{QStringLiteral("right"), deck::DeckNotes::Right},
                                                     {QStringLiteral("left"), deck::DeckNotes::Left},
                                                     {QStringLiteral("bottom"), deck::DeckNotes::Bottom},
                                                     {QStringLiteral("pages"), deck::DeckNotes::Pages}};
    QStringList args;
    // Anything that looks like an option is read as one, so a mistyped option never becomes the
    // name of the PDF written; "--" lets a file name start with a dash.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString &arg = all.at(i);
        if (arg == QLatin1String("--")) {
            args += all.mid(i + 1);
            break;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            printUsage(stdout);
            return 0;
        }
        const bool plain = args.isEmpty() && !report && !annotated && notes == deck::DeckNotes::None;
        if (arg == QLatin1String("--report") && plain) {
            report = true;
        } else if (arg == QLatin1String("--annotated") && plain) {
            annotated = true;
        } else if (arg == QLatin1String("--notes") && plain && i + 1 < all.size() &&
                   placements.contains(all.at(i + 1))) {
            notes = placements.value(all.at(++i));
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            std::fprintf(stderr, "makedeck: unknown option %s\n", qPrintable(arg));
            printUsage(stderr);
            return 1;
        } else {
            args.append(arg);
        }
    }
    bool ok = args.size() == 1 || args.size() == 2;
    int pages = report ? 234 : deck::SampleSlides;
    if (ok && args.size() == 2) {
        pages = args[1].toInt(&ok);
        ok = ok && pages >= 1 && pages <= 100000;
    }
    if (!ok) {
        printUsage(stderr);
        return 1;
    }
    const bool written = report      ? deck::writeReport(args[0], pages)
                         : annotated ? deck::writeAnnotatedDeck(args[0], pages)
                                     : deck::writeSampleDeck(args[0], pages, notes);
    if (!written) {
        std::fprintf(stderr, "makedeck: cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}
