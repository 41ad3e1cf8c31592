#include "pdf/pdfservice.h"
#include "presentation/presentation.h"

#include "pdf/renderchannels.h"

#include "rawpdf.h"
#include "testpdf.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

const QString OutputChannel = channels::output.name;
const QString PreloadChannel = channels::preload.name;

// Page i of the test decks is 400 + 40 i points wide, so every page fits the output at its own
// width and a frame tells which page it shows.
QList<testpdf::Page> widthCodedPages(int count, double height) {
    QList<testpdf::Page> pages;
    for (int i = 0; i < count; ++i)
        pages.append({QSizeF(400 + 40 * i, height), QStringLiteral("Slide %1").arg(i + 1)});
    return pages;
}

} // namespace

class TestPresentation : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;       // six width-coded pages, 300 points high
    QString m_fourThree;  // three pages of 800 x 600 points
    QString m_lying;      // claims two pages, the second of which cannot be sized
    QString m_lyingThree; // claims three pages, of which only the first can be sized

    // A service and a presentation on it with the given document loaded and its first frame shown.
    struct Fixture {
        PdfService service;
        Presentation presentation{&service};
    };
    static bool start(Fixture &f, const QString &file) {
        f.service.load(file);
        // Created after the load, which has already emptied the output through its close.
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        return frames.wait(20000) && f.presentation.shownPage() == 0;
    }
    static QSize frameSizeOf(const PdfService &service, int page, const QSize &output) {
        return renderPixelSize(service.pageSize(page), output, 0);
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        m_fourThree = m_dir.filePath(QStringLiteral("fourthree.pdf"));
        m_lying = m_dir.filePath(QStringLiteral("lying.pdf"));
        QVERIFY(testpdf::write(m_deck, widthCodedPages(6, 300)));
        QVERIFY(testpdf::writePages(m_fourThree, 3, QSizeF(800, 600)));
        QVERIFY(rawpdf::writeChain(m_lying, 1, 2));
        m_lyingThree = m_dir.filePath(QStringLiteral("lyingthree.pdf"));
        QVERIFY(rawpdf::writeChain(m_lyingThree, 1, 3));
    }

    void loadShowsTheFirstPage() {
        Fixture f;
        QCOMPARE(f.presentation.currentPage(), -1);
        QCOMPARE(f.presentation.shownPage(), -1);
        QVERIFY(f.presentation.currentFrame().isNull());
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        f.service.load(m_deck);
        // The close that starts every load empties the output first.
        QCOMPARE(frames.count(), 1);
        QVERIFY(frames.first().first().value<QImage>().isNull());
        frames.clear();
        QVERIFY(frames.wait());
        QCOMPARE(f.presentation.currentPage(), 0);
        QCOMPARE(f.presentation.shownPage(), 0);
        QCOMPARE(f.presentation.pendingPage(), -1);
        const QImage frame = frames.first().first().value<QImage>();
        QCOMPARE(frame.size(), frameSizeOf(f.service, 0, QSize(1920, 1080)));
        QCOMPARE(f.presentation.currentFrame(), frame);
    }

    void quickNextsAddUpBeforeAnyFrame() {
        Fixture f;
        QSignalSpy loaded(&f.service, &PdfService::loaded);
        QSignalSpy preloads(&f.service, &PdfService::rendered);
        f.service.load(m_deck);
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        QVERIFY(loaded.wait());
        QCOMPARE(f.presentation.pendingPage(), 0);
        f.presentation.next();
        f.presentation.next();
        f.presentation.next();
        QCOMPARE(f.presentation.currentPage(), 3);
        QCOMPARE(f.presentation.pendingPage(), 3);
        QCOMPARE(f.presentation.shownPage(), -1);
        QVERIFY(frames.wait());
        // Wait for the look-ahead of page 5: by then any frame for pages 1 to 3 would have come.
        QTRY_VERIFY(std::any_of(preloads.cbegin(), preloads.cend(), [](const QList<QVariant> &args) {
            return args.at(0).toString() == PreloadChannel && args.at(1).toInt() == 4;
        }));
        QCOMPARE(frames.count(), 1);
        QCOMPARE(f.presentation.shownPage(), 3);
        QCOMPARE(frames.first().first().value<QImage>().size(), frameSizeOf(f.service, 3, QSize(1920, 1080)));
    }

    void navigationIsClampedToTheDocument() {
        Fixture f;
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        f.presentation.next(); // nothing loaded: nothing happens
        QCOMPARE(f.presentation.currentPage(), -1);
        QCOMPARE(f.presentation.pendingPage(), -1);
        QVERIFY(start(f, m_deck));

        f.presentation.previous();
        QCOMPARE(f.presentation.currentPage(), 0);
        f.presentation.goToPage(42);
        QCOMPARE(f.presentation.currentPage(), 5);
        QTRY_COMPARE(f.presentation.shownPage(), 5);
        frames.clear();
        f.presentation.next(); // on the last page the same page is shown again
        QCOMPARE(f.presentation.currentPage(), 5);
        QCOMPARE(f.presentation.pendingPage(), 5);
        QVERIFY(frames.wait());
        QCOMPARE(f.presentation.shownPage(), 5);
        f.presentation.goToPage(-7);
        QCOMPARE(f.presentation.currentPage(), 0);
        QTRY_COMPARE(f.presentation.shownPage(), 0);
    }

    // After a single-page frame the next page is rendered ahead at the output size, so stepping
    // forward is served from the cache: the frame is the very image the look-ahead produced.
    void stepForwardIsServedFromTheLookAhead() {
        Fixture f;
        QSignalSpy rendered(&f.service, &PdfService::rendered);
        QVERIFY(start(f, m_deck));
        QTRY_VERIFY(std::any_of(rendered.cbegin(), rendered.cend(), [](const QList<QVariant> &args) {
            return args.at(0).toString() == PreloadChannel && args.at(1).toInt() == 1;
        }));
        qint64 preloaded = 0;
        for (const QList<QVariant> &args : std::as_const(rendered)) {
            if (args.at(0).toString() == PreloadChannel)
                preloaded = args.at(2).value<QImage>().cacheKey();
        }
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        f.presentation.next();
        QVERIFY(frames.wait());
        QCOMPARE(f.presentation.shownPage(), 1);
        QCOMPARE(frames.first().first().value<QImage>().cacheKey(), preloaded);
    }

    void twoPageFrameIsComposedAroundTheCentre() {
        Fixture f;
        QVERIFY(start(f, m_fourThree));
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        f.presentation.setDualPage(true);
        QCOMPARE(f.presentation.pendingPage(), 0);
        QVERIFY(frames.wait());
        QImage frame = frames.first().first().value<QImage>();
        QCOMPARE(frame.size(), QSize(1920, 1080));
        QCOMPARE(f.presentation.shownPage(), 0);
        // Each 800 x 600 page fits 960 x 720 in its half, vertically centred at y = 180, and paints
        // a blue rectangle over its top-left quarter.
        QCOMPARE(frame.pixel(10, 10), qRgb(0, 0, 0));
        QCOMPARE(frame.pixel(10, 185), qRgb(0, 0, 255));
        QCOMPARE(frame.pixel(960 + 10, 185), qRgb(0, 0, 255));
        QCOMPARE(frame.pixel(959, 185), qRgb(255, 255, 255));
        QCOMPARE(frame.pixel(10, 1079 - 185), qRgb(255, 255, 255));
        QCOMPARE(frame.pixel(10, 1079 - 175), qRgb(0, 0, 0));

        // On the last page there is no partner: the page alone, at the full output size.
        frames.clear();
        f.presentation.goToPage(2);
        QVERIFY(frames.wait());
        frame = frames.first().first().value<QImage>();
        QCOMPARE(frame.size(), QSize(1440, 1080));
        QCOMPARE(frame.format(), QImage::Format_RGB32);

        frames.clear();
        f.presentation.setDualPage(false);
        QVERIFY(frames.wait());
        QCOMPARE(f.presentation.shownPage(), 2);
    }

    // The output window shows fit-width frames at its width: a 4:3 page on a 16:9 output is as wide
    // as the output and taller than it, and must arrive at that size rather than be enlarged there.
    void fitWidthRendersAtTheShownWidth() {
        Fixture f;
        QSignalSpy rendered(&f.service, &PdfService::rendered);
        QVERIFY(start(f, m_fourThree));
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        f.presentation.setFitWidth(true);
        QVERIFY(frames.wait());
        QCOMPARE(frames.last().first().value<QImage>().size(), QSize(1920, 1440));
        // The look-ahead is made for the same size, so the next step comes from the cache.
        QTRY_VERIFY(std::any_of(rendered.cbegin(), rendered.cend(), [](const QList<QVariant> &args) {
            return args.at(0).toString() == PreloadChannel && args.at(1).toInt() == 1 &&
                   args.at(2).value<QImage>().size() == QSize(1920, 1440);
        }));

        // Two pages share the width and the frame is as tall as they are.
        frames.clear();
        f.presentation.setDualPage(true);
        QVERIFY(frames.wait());
        const QImage frame = frames.last().first().value<QImage>();
        QCOMPARE(frame.size(), QSize(1920, 720));
        QCOMPARE(frame.pixel(10, 5), qRgb(0, 0, 255));
        QCOMPARE(frame.pixel(960 + 10, 5), qRgb(0, 0, 255));

        frames.clear();
        f.presentation.setFitWidth(false);
        QVERIFY(frames.wait());
        QCOMPARE(frames.last().first().value<QImage>().size(), QSize(1920, 1080));
    }

    void missingRightPageLeavesTheLeftAlone() {
        Fixture f;
        QVERIFY(start(f, m_lying));
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        QSignalSpy errors(&f.presentation, &Presentation::error);
        f.presentation.setDualPage(true);
        QVERIFY(frames.wait());
        QCOMPARE(frames.first().first().value<QImage>().size(), QSize(960, 480));
        QCOMPARE(errors.count(), 0);
    }

    void failedPageKeepsThePreviousFrame() {
        Fixture f;
        QVERIFY(start(f, m_lying));
        const QImage before = f.presentation.currentFrame();
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        QSignalSpy errors(&f.presentation, &Presentation::error);
        f.presentation.next();
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Invalid render dimensions."));
        QCOMPARE(f.presentation.pendingPage(), -1);
        QCOMPARE(f.presentation.currentPage(), 1);
        QCOMPARE(f.presentation.shownPage(), 0);
        QCOMPARE(f.presentation.currentFrame().cacheKey(), before.cacheKey());
        // Going back works as usual.
        f.presentation.previous();
        QVERIFY(frames.wait());
        QCOMPARE(f.presentation.shownPage(), 0);
    }

    // Counting from the last good page would retry the broken one on every press.
    void stepsMovePastAFailedPage() {
        Fixture f;
        QVERIFY(start(f, m_lyingThree));
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        f.presentation.next();
        QCOMPARE(f.presentation.failedPage(), 1);
        f.presentation.next();
        QCOMPARE(f.presentation.currentPage(), 2);
        QCOMPARE(f.presentation.failedPage(), 2);
        f.presentation.previous();
        QCOMPARE(f.presentation.failedPage(), 1);
        QCOMPARE(f.presentation.shownPage(), 0);
        f.presentation.previous();
        QCOMPARE(f.presentation.failedPage(), -1);
        QVERIFY(frames.wait());
        QCOMPARE(f.presentation.shownPage(), 0);
        QCOMPARE(frames.count(), 1);
    }

    // Switching files with the flag set: the load's own close keeps the last slide and the
    // blackout up until the next file's first frame replaces it.
    void closeClearsOrKeepsTheFrame() {
        Fixture f;
        QVERIFY(start(f, m_deck));
        f.presentation.setBlackout(true);
        const QImage kept = f.presentation.currentFrame();
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        QSignalSpy loaded(&f.service, &PdfService::loaded);

        f.presentation.setKeepFrameOnClose(true);
        f.service.load(m_fourThree);
        QCOMPARE(frames.count(), 0);
        QCOMPARE(f.presentation.currentFrame().cacheKey(), kept.cacheKey());
        QVERIFY(f.presentation.blackout());
        QVERIFY(!f.presentation.keepFrameOnClose());
        QCOMPARE(f.presentation.shownPage(), -1);
        QCOMPARE(f.presentation.currentPage(), -1);
        QVERIFY(loaded.wait());
        QCOMPARE(frames.count(), 0);
        QCOMPARE(f.presentation.currentFrame().cacheKey(), kept.cacheKey());
        QVERIFY(frames.wait());
        QCOMPARE(frames.count(), 1);
        QCOMPARE(frames.first().first().value<QImage>().size(), QSize(1440, 1080));
        QCOMPARE(f.presentation.shownPage(), 0);

        // The flag was one-shot: a plain close empties the output and lifts the blackout.
        f.service.close();
        QCOMPARE(frames.count(), 2);
        QVERIFY(frames.last().first().value<QImage>().isNull());
        QVERIFY(f.presentation.currentFrame().isNull());
        QVERIFY(!f.presentation.blackout());
        QCOMPARE(f.presentation.shownPage(), -1);
    }

    void blackoutAlwaysReportsAChange() {
        Fixture f;
        QSignalSpy changed(&f.presentation, &Presentation::changed);
        f.presentation.setBlackout(true);
        f.presentation.setBlackout(true);
        QCOMPARE(changed.count(), 2);
        QVERIFY(f.presentation.blackout());
        f.presentation.setBlackout(false);
        QVERIFY(!f.presentation.blackout());
    }

    void outputSizeChangeIgnoresResultsForTheOldSize() {
        Fixture f;
        QVERIFY(start(f, m_deck));
        QSignalSpy frames(&f.presentation, &Presentation::frameReady);
        f.presentation.next();
        QCOMPARE(f.presentation.pendingPage(), 1);
        f.presentation.setOutputSize(QSize(1280, 720));
        QCOMPARE(f.presentation.outputSize(), QSize(1280, 720));
        QCOMPARE(f.presentation.pendingPage(), 1);
        // A result for the old size arriving late does not make a frame.
        QImage late(frameSizeOf(f.service, 1, QSize(1920, 1080)), QImage::Format_RGB32);
        late.fill(Qt::red);
        Q_EMIT f.service.rendered(OutputChannel, 1, late);
        QCOMPARE(frames.count(), 0);
        QVERIFY(frames.wait());
        QCOMPARE(frames.count(), 1);
        QCOMPARE(frames.first().first().value<QImage>().size(), frameSizeOf(f.service, 1, QSize(1280, 720)));

        // Empty and unchanged sizes are ignored.
        f.presentation.setOutputSize(QSize());
        f.presentation.setOutputSize(QSize(1280, 720));
        QCOMPARE(f.presentation.pendingPage(), -1);
        QCOMPARE(f.presentation.outputSize(), QSize(1280, 720));
    }
};

QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
