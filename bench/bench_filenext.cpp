// Next on the last slide of file A until the output window has painted the first frame of file B,
// against a bare process's own load of B and render of its first page at the same size, timed inside
// that process. Once NEXT shows B's first slide, rendered ahead while A is still shown, the switch
// needs neither the load nor the render before that frame: what is left is what the playlist and the
// window add. The change is a cut, so the paint is the moment the audience sees B.

#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "playlist/playlistfile.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "settings/preferences.h"
#include "tools/deck.h"

#include "benchsetup.h"
#include "benchwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Pages = 12;
constexpr int Switches = 9;
const QSize OutputSize(1920, 1080);

// The reference process: load the PDF and render its first page as the output would, and print the
// milliseconds that took.
int runReference(const QString &path) {
    QElapsedTimer timer;
    timer.start();
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return 1;
    const QSize size = document.pagePointSize(0).scaled(QSizeF(OutputSize), Qt::KeepAspectRatio).toSize();
    // With the options the program's own renders use.
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const QImage image = document.render(0, size, options);
    if (image.isNull())
        return 1;
    std::printf("%.3f\n", timer.nsecsElapsed() / 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && qstrcmp(argv[1], "--reference") == 0) {
        QGuiApplication app(argc, argv);
        return runReference(QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir dir;
    if (!bench::prepareFullHdScreen(dir))
        return 1;
    QApplication app(argc, argv);
    bench::setIdentity();

    const QString a = dir.filePath(QStringLiteral("a.pdf"));
    const QString b = dir.filePath(QStringLiteral("b.pdf"));
    const QString playlist = dir.filePath(QStringLiteral("talk.kplaylist"));
    if (!deck::writeSampleDeck(a, Pages) || !deck::writeSampleDeck(b, Pages) ||
        !writeToPlaylistFile(playlist, {{a, 0, 0}, {b, 0, 0}}).isEmpty())
        return 1;

    {
        // A cut: the figure is about when B's first slide is up, not about an animation into it.
        QSettings settings;
        prefs::transitionEffect.write(settings, PageCanvas::None);
    }
    MainWindow window;
    window.show();
    PdfService *service = window.pdfService();
    Presentation *presentation = window.presentation();
    int frames = 0;
    QObject::connect(presentation, &Presentation::frameReady, &window,
                     [&](const QImage &image) { frames += image.isNull() ? 0 : 1; });
    if (!bench::openWithOutput(window, playlist, frames))
        return 1;

    bench::PaintProbe probe(window.outputWindow());
    // Back on A's last slide, with nothing left on the queues and the key debounce passed, and B's
    // first slide rendered ahead for NEXT, as it is while the operator talks over the last slide.
    QString aheadOf;
    QObject::connect(service, &PdfService::renderedAhead, &window,
                     [&aheadOf](const QString &path, int, const QImage &image) {
                         if (!image.isNull())
                             aheadOf = path;
                     });
    auto toEndOfA = [&]() -> bool {
        if (service->filePath() != a) {
            const int before = frames;
            QTest::keyClick(&window, Qt::Key_Left);
            bench::spinUntil([&] { return service->filePath() == a && frames > before; });
        }
        aheadOf.clear();
        presentation->goToPage(Pages - 1);
        bench::spinUntil(
            [&] { return presentation->shownPage() == Pages - 1 && presentation->pendingPage() == -1; });
        QTest::qWait(300);
        return bench::spinUntil([&] { return aheadOf == b; });
    };

    // Alternating with the reference, so both meet the same load on a shared machine.
    QList<double> switches, reference;
    for (int i = 0; i < Switches; ++i) {
        QProcess bare;
        bare.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reference"), b});
        if (!bare.waitForFinished(30000) || bare.exitCode() != 0)
            return 1;
        reference.append(bare.readAllStandardOutput().trimmed().toDouble());

        if (!toEndOfA()) {
            std::fprintf(stderr, "B's first slide was not rendered ahead\n");
            return 1;
        }
        const int before = frames;
        const qint64 key = window.outputWindow()->image().cacheKey();
        const qint64 start = probe.clock.nsecsElapsed();
        QTest::keyClick(&window, Qt::Key_Right);
        if (!bench::spinUntil([&] {
                return service->filePath() == b && frames > before && probe.paintedAt > start &&
                       probe.paintedKey != key;
            })) {
            std::fprintf(stderr, "the switch to B did not reach the output\n");
            return 1;
        }
        switches.append((probe.paintedAt - start) / 1e6);
    }

    const double s = bench::median(switches);
    const double r = bench::median(reference);
    std::printf("cross-file Next until the output painted B's first frame, B's first slide rendered ahead: "
                "%.3f ms, reference "
                "(bare process: load B + render page 1 at 1920x1080): %.3f ms, ratio %.3f (target <= 0.1)\n",
                s, r, s / r);
    QSettings().clear();
    return 0;
}
