#pragma once

#include "benchsetup.h"

#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QString>

#include <cstdio>

namespace bench {

// Counts the output's frames in frames and keeps the page that the preload and the prepared
// channel rendered last, for as long as window lives.
inline void watchShow(MainWindow &window, int &frames, int &preloaded, int &prepared) {
    QObject::connect(window.presentation(), &Presentation::frameReady, &window,
                     [&frames](const QImage &image) { frames += image.isNull() ? 0 : 1; });
    QObject::connect(window.pdfService(), &PdfService::rendered, &window,
                     [&preloaded, &prepared](const QString &channel, int page) {
                         if (channel == QLatin1String("preload"))
                             preloaded = page;
                         else if (channel == QLatin1String("prepared"))
                             prepared = page;
                     });
}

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

// Notes the moment the output window first paints each new image: what the audience sees, not
// when the program is next idle. The paint event is handed on from inside the filter, so the time
// taken is the one after the paint.
class PaintProbe final : public QObject {
public:
    explicit PaintProbe(OutputWindow *window)
        : m_window(window) {
        window->installEventFilter(this);
        clock.start();
    }
    qint64 paintedKey = 0;
    qint64 paintedAt = 0;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_window || event->type() != QEvent::Paint || m_inside)
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        if (m_window->image().cacheKey() != paintedKey) {
            paintedKey = m_window->image().cacheKey();
            paintedAt = clock.nsecsElapsed();
        }
        return true;
    }

private:
    OutputWindow *m_window;
    bool m_inside = false;
};

} // namespace bench
