// The CPU a show costs: a scripted run of page turns by key press (Right) with the default fade,
// the page strip and the NEXT preview on screen and the output full screen, against the CPU of
// rendering the same pages raw at the output's size. CPU of the whole process (all threads, user
// and system), since what the machine spends on a show beside the renders is the figure; user and
// system time are shown apart because the waking of threads shows up as system time.

#include "mainwindow/mainwindow.h"
#include "mainwindow/stylesheet.h"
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
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPropertyAnimation>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QMap>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int Pages = 40;
constexpr int Presses = 30;

struct Cpu {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
    Cpu operator-(const Cpu &other) const { return {user - other.user, system - other.system}; }
};

// Process CPU time in ms, all threads.
Cpu cpuNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3,
            usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3};
}

// CPU time in ms of each of the process's threads by name, user and system: the GUI thread is the
// process's own name, the PDF worker "QThread", the raster engine's helpers "Thread (pooled)".
QMap<QString, double> cpuByThread() {
    QMap<QString, double> byName;
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const qsizetype open = line.indexOf(QLatin1Char('('));
        const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open)
            continue;
        const QStringList fields = line.mid(close + 2).split(QLatin1Char(' '));
        // After the name: state, then utime and stime as fields 12 and 13 of what follows.
        if (fields.size() > 13)
            byName[line.mid(open + 1, close - open - 1)] +=
                (fields.at(11).toDouble() + fields.at(12).toDouble()) * tick;
    }
    return byName;
}

// Lets what is already asked for happen, asleep.
void pause(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    bench::waitUntil([&] { return !timer.isActive(); });
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir dir;
    if (!bench::prepareFullHdScreen(dir))
        return 1;
    QApplication app(argc, argv);
    bench::setIdentity();
    // Dressed as the program is: the style sheet decides how the strip and its scroll bar paint.
    QApplication::setStyle(QStringLiteral("Fusion"));
    app.setStyleSheet(applicationStyleSheet());

    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    if (!deck::writeSampleDeck(path, Pages))
        return 1;
    {
        // The shipped defaults: the effect and duration a new user presents with.
        QSettings settings;
        prefs::transitionEffect.write(settings, prefs::transitionEffect.fallback());
        prefs::transitionMs.write(settings, prefs::transitionMs.fallback());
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
    auto *strip = window.findChild<QWidget *>(QStringLiteral("thumbnailStrip"));
    if (!live || !strip || !strip->isVisible()) {
        std::fprintf(stderr, "LIVE canvas or page strip missing\n");
        return 1;
    }
    const QList<QPropertyAnimation *> scrolls = strip->findChildren<QPropertyAnimation *>();
    auto quiet = [&] {
        for (const QPropertyAnimation *scroll : scrolls)
            if (scroll->state() == QAbstractAnimation::Running)
                return false;
        const int shown = presentation->shownPage();
        return output->transitionAnimation()->state() == QAbstractAnimation::Stopped &&
               live->transitionAnimation()->state() == QAbstractAnimation::Stopped &&
               preloaded == shown + 1 && prepared == shown + 1;
    };
    bench::waitUntil(quiet);
    pause(300);

    const QMap<QString, double> threadsBefore = cpuByThread();
    const Cpu start = cpuNow();
    for (int i = 0; i < Presses; ++i) {
        QTest::keyClick(&window, Qt::Key_Right);
        if (!bench::waitUntil([&] { return presentation->shownPage() == i + 1; }))
            return 1;
        bench::waitUntil(quiet);
        // What an operator's pause between slides leaves to finish: the strip's thumbnails.
        pause(100);
    }
    const Cpu show = cpuNow() - start;
    QMap<QString, double> threads = cpuByThread();
    for (auto it = threadsBefore.cbegin(); it != threadsBefore.cend(); ++it)
        threads[it.key()] -= it.value();

    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return 1;
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const QSize box = presentation->outputSize();
    // The engine's font set-up, paid once per document.
    document.render(0, renderPixelSize(document.pagePointSize(0), box, 0), options);
    const Cpu rawStart = cpuNow();
    for (int page = 1; page <= Presses + 1; ++page)
        document.render(page, renderPixelSize(document.pagePointSize(page), box, 0), options);
    const Cpu raw = cpuNow() - rawStart;

    std::printf(
        "show of %d key presses (default fade %d ms, strip and NEXT, output %dx%d): %.0f ms CPU (user "
        "%.0f, system %.0f), reference (raw render of the same %d pages at the output size): %.0f ms "
        "CPU, ratio %.2f\n",
        Presses, output->transitionDuration(), output->width(), output->height(), show.total(), show.user,
        show.system, Presses + 1, raw.total(), show.total() / raw.total());
    QString split;
    for (auto it = threads.cbegin(); it != threads.cend(); ++it)
        if (it.value() >= 1)
            split += QStringLiteral("%1%2: %3 ms")
                         .arg(split.isEmpty() ? QString() : QStringLiteral(", "), it.key())
                         .arg(it.value(), 0, 'f', 0);
    std::printf("  by thread: %s\n", qPrintable(split));
    QSettings().clear();
    return 0;
}
