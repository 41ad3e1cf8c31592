// renderpages IN.pdf WIDTHxHEIGHT COLSxROWS: prints, one line per page of IN.pdf, the fingerprint
// (tools/fingerprint.h) of the frame a full-screen output of that size shows for the page in "Fit
// page" mode: the page fitted and centred on black, white under what the page leaves transparent.
// The soak test compares what the output window shows against these, so they come from the engine
// directly and not through the program. Run it with QT_QPA_PLATFORM=offscreen without a display.

#include "tools/fingerprint.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto sizeAt = [&args](int index) {
        const QStringList parts = args.size() == 4 ? args[index].split(QLatin1Char('x')) : QStringList();
        return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
    };
    const QSize frame = sizeAt(2);
    const QSize grid = sizeAt(3);
    if (frame.isEmpty() || grid.isEmpty() || grid.width() > frame.width() || grid.height() > frame.height()) {
        std::fprintf(stderr, "usage: renderpages IN.pdf WIDTHxHEIGHT COLSxROWS\n");
        return 1;
    }
    QPdfDocument document;
    if (document.load(args[1]) != QPdfDocument::Error::None || document.pageCount() < 1) {
        std::fprintf(stderr, "renderpages: cannot load %s\n", qPrintable(args[1]));
        return 1;
    }
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSize fitted = document.pagePointSize(page).scaled(QSizeF(frame), Qt::KeepAspectRatio).toSize();
        QImage rendered = document.render(page, fitted);
        QImage out(frame, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter painter(&out);
        const QPoint at((frame.width() - fitted.width()) / 2, (frame.height() - fitted.height()) / 2);
        painter.fillRect(QRect(at, fitted), Qt::white);
        painter.drawImage(at, rendered);
        painter.end();
        const std::string picture =
            fingerprint::make(frame.width(), frame.height(), grid.width(), grid.height(),
                              [&out](int x, int y) { return (unsigned long)(out.pixel(x, y) & 0xffffff); });
        std::printf("%s\n", picture.c_str());
    }
    return 0;
}
