// When the audience sees a page turn with the default fade: a real key press (Right) on the control
// window until the output window first paints a step that changes a pixel, and until it paints the
// new page whole, against the same key press with a cut until the output has painted the new page,
// measured alternately in one window. The curve itself first changes a pixel some way into the
// fade; that time is printed beside the figures, and the first visible step should come within one
// display frame of it after the cut's time.

#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "settings/preferences.h"
#include "tools/deck.h"

#include "benchsetup.h"
#include "benchwindow.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Pages = 64;
constexpr int Turns = 20; // of each kind, alternating

// The smallest painter opacity that moves an 8-bit channel of white over black: below it a fade
// step paints the old page unchanged.
double smallestVisibleOpacity() {
    QImage black(1, 1, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage white(1, 1, QImage::Format_RGB32);
    white.fill(Qt::white);
    double low = 0.0;
    double high = 0.1;
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2;
        QImage probe = black.copy();
        QPainter painter(&probe);
        painter.setOpacity(mid);
        painter.drawImage(0, 0, white);
        painter.end();
        (probe.pixel(0, 0) == black.pixel(0, 0) ? low : high) = mid;
    }
    return high;
}

// Notes, after each paint of the output window, when it happened and which step it painted.
class PaintLog final : public QObject {
public:
    explicit PaintLog(OutputWindow *window)
        : m_window(window) {
        window->installEventFilter(this);
        clock.start();
    }
    struct Paint {
        qint64 at;
        double progress;
        bool inTransition;
        qint64 image;
    };
    QList<Paint> paints;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_window || event->type() != QEvent::Paint || m_inside)
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        paints.append({clock.nsecsElapsed(), m_window->progress(), m_window->inTransition(),
                       m_window->image().cacheKey()});
        return true;
    }

private:
    OutputWindow *m_window;
    bool m_inside = false;
};

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir dir;
    if (!bench::prepareFullHdScreen(dir))
        return 1;
    QApplication app(argc, argv);
    bench::setIdentity();

    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    if (!deck::writeSampleDeck(path, Pages))
        return 1;
    const int duration = prefs::transitionMs.fallback();
    {
        QSettings settings;
        prefs::transitionEffect.write(settings, PageCanvas::Fade);
        prefs::transitionMs.write(settings, duration);
    }
    MainWindow window;
    window.show();
    Presentation *presentation = window.presentation();
    int frames = 0;
    int preloaded = -1;
    int prepared = -1;
    bench::watchShow(window, frames, preloaded, prepared);
    if (!bench::openWithOutput(window, path, frames))
        return 1;
    OutputWindow *output = window.outputWindow();
    auto *live = window.findChild<PageCanvas *>(QStringLiteral("liveCanvas"));
    if (!live)
        return 1;

    const double opacity = smallestVisibleOpacity();
    // InOutQuad is 2 x^2 in its first half.
    const double curveFirst = duration * std::sqrt(opacity / 2.0);

    PaintLog log(output);
    auto settle = [&] {
        bench::spinUntil([&] {
            return output->transitionAnimation()->state() == QAbstractAnimation::Stopped &&
                   live->transitionAnimation()->state() == QAbstractAnimation::Stopped;
        });
        const int shown = presentation->shownPage();
        bench::spinUntil([&] { return preloaded == shown + 1 && prepared == shown + 1; });
        QTest::qWait(160);
    };
    struct Turn {
        double first;
        double last;
        int steps;
    };
    auto turn = [&](PageCanvas::Transition effect) {
        output->setTransition(effect, duration);
        live->setTransition(effect, duration);
        settle();
        const qint64 old = output->image().cacheKey();
        log.paints.clear();
        const qint64 start = log.clock.nsecsElapsed();
        QTest::keyClick(&window, Qt::Key_Right);
        bench::spinUntil([&] {
            return !log.paints.isEmpty() && log.paints.last().image != old && !log.paints.last().inTransition;
        });
        Turn result{-1, -1, 0};
        for (const PaintLog::Paint &paint : std::as_const(log.paints)) {
            if (paint.image == old)
                continue;
            const bool visible = !paint.inTransition || paint.progress >= opacity;
            if (visible && result.first < 0)
                result.first = (paint.at - start) / 1e6;
            result.steps += visible ? 1 : 0;
            result.last = (paint.at - start) / 1e6;
        }
        return result;
    };

    QList<double> firsts, lasts, steps, cuts;
    for (int i = 0; i < Turns; ++i) {
        const Turn fade = turn(PageCanvas::Fade);
        firsts.append(fade.first);
        lasts.append(fade.last);
        steps.append(fade.steps);
        cuts.append(turn(PageCanvas::None).first);
    }
    if (presentation->shownPage() != 2 * Turns) {
        std::fprintf(stderr, "expected page %d, at %d\n", 2 * Turns, presentation->shownPage());
        return 1;
    }
    const double first = bench::median(firsts);
    const double cut = bench::median(cuts);
    std::printf(
        "key press Right to the first visible step of the default fade (%d ms) on the output: %.1f ms, "
        "to its last step %.1f ms, %.0f visible steps; reference (the same key press with a cut "
        "until painted): %.1f ms; the curve first changes a pixel %.1f ms into the fade; first "
        "visible step against cut plus that: ratio %.2f, %.1f ms later (target within one display frame, "
        "16.7 ms)\n",
        duration, first, bench::median(lasts), bench::median(steps), cut, curveFirst,
        first / (cut + curveFirst), first - cut - curveFirst);
    QSettings().clear();
    return 0;
}
