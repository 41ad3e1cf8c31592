// makedeck OUT.pdf [PAGES]: writes the sample presentation (12 slides unless PAGES says otherwise).
// Run it with QT_QPA_PLATFORM=offscreen where there is no display; the fonts need a GUI application.

#include "tools/deck.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = args.size() == 2 || args.size() == 3;
    int pages = deck::SampleSlides;
    if (ok && args.size() == 3) {
        pages = args[2].toInt(&ok);
        ok = ok && pages >= 1 && pages <= 100000;
    }
    if (!ok) {
        std::fprintf(stderr, "usage: makedeck OUT.pdf [PAGES]   (PAGES from 1 to 100000, default %d)\n",
                     deck::SampleSlides);
        return 1;
    }
    if (!deck::writeSampleDeck(args[1], pages)) {
        std::fprintf(stderr, "makedeck: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
