// makedeck [--report] OUT.pdf [PAGES]: writes the sample presentation (12 slides unless PAGES says
// otherwise), or with --report a long A4 report of PAGES pages (234 by default).
// Run it with QT_QPA_PLATFORM=offscreen where there is no display; the fonts need a GUI application.

#include "tools/deck.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool report = args.size() > 1 && args[1] == QLatin1String("--report");
    if (report)
        args.removeAt(1);
    bool ok = args.size() == 2 || args.size() == 3;
    int pages = report ? 234 : deck::SampleSlides;
    if (ok && args.size() == 3) {
        pages = args[2].toInt(&ok);
        ok = ok && pages >= 1 && pages <= 100000;
    }
    if (!ok) {
        std::fprintf(
            stderr,
            "usage: makedeck [--report] OUT.pdf [PAGES]   (PAGES from 1 to 100000, default %d, or 234 "
            "for the report)\n",
            deck::SampleSlides);
        return 1;
    }
    if (!(report ? deck::writeReport(args[1], pages) : deck::writeSampleDeck(args[1], pages))) {
        std::fprintf(stderr, "makedeck: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
