/*
 * Puts a show on a real service, presentation and output window and checks what the audience gets
 * to see. A table drives the main test: each row names a start page, a blackout state and an
 * action, and the test compares what holds right after the action with what holds once the frame
 * has arrived. Pages are told apart by the pixel size of their frames, so output size and page
 * sizes have to be changed together. A second test asks for the state on request, with the output
 * hidden and then shown.
 */
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "presentation/show.h"

#include "testpdf.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The table below writes page indices as plain numbers, such as 5 for the last page, so a change
// here means changing those rows too.
constexpr int Pages = 6;
// Each page must give a different size at this output. Page 0 (400 x 300) is limited by the height
// and becomes 480 x 360, while page 5 (600 x 300) is limited by the width and becomes 640 x 320.
const QSize OutputSize(640, 360);

// Page i is 400 + 40 i points wide and 300 high, so a frame's size tells which page it shows.
QList<testpdf::Page> widthCodedPages() {
    QList<testpdf::Page> pages;
    for (int i = 0; i < Pages; ++i)
        pages.append({QSizeF(400 + 40 * i, 300), QStringLiteral("Slide %1").arg(i + 1)});
    return pages;
}

} // namespace

// What the audience sees after each way of changing it: the show on a real presentation and output
// window, from a given page and blackout state.
class TestShow final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;

    // Order matters: the show holds pointers to the presentation and the output and mirrors to the
    // live canvas, so it is declared last and destroyed first. The presentation likewise goes
    // before its service.
    struct Rig {
        PdfService service;
        Presentation presentation{&service};
        OutputWindow output;
        PageCanvas live;
        Show show{&presentation, &output};
    };

    // The page whose frame the output shows, -1 for none.
    static int pageOnOutput(const Rig &rig) {
        const QImage image = rig.output.image();
        if (image.isNull())
            return -1;
        for (int page = 0; page < Pages; ++page) {
            if (image.size() == renderPixelSize(rig.service.pageSize(page), OutputSize, 0))
                return page;
        }
        // An image that matches no page, for example one rendered for another output size, is kept
        // distinct from an empty output.
        return -2;
    }
    // Returns at once if the page is already up and nothing is pending. The pending check matters
    // when the same page is requested again: its size matches before the new frame has come. The
    // timeout applies to each wait for a frame, not to the whole loop.
    static bool waitForFrameOf(const Rig &rig, int page) {
        QSignalSpy frames(&rig.show, &Show::frameShown);
        while (pageOnOutput(rig) != page || rig.presentation.pendingPage() != -1) {
            if (!frames.wait(20000))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::write(m_deck, widthCodedPages()));
    }

    void changesWhatTheAudienceSees_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("blackout");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("frame");         // the page on the output once the show has settled
        QTest::addColumn<int>("direction");     // the side the frame came in from, 0 when it cut
        QTest::addColumn<int>("liveDirection"); // the same on LIVE
        QTest::addColumn<bool>("blackedOut");
        QTest::addColumn<int>("overlays");
        QTest::addColumn<int>("notices"); // stateChanged() while the action runs

        QTest::newRow("next") << 2 << false << "next" << 3 << 3 << 1 << 1 << false << 0 << 1;
        QTest::newRow("previous") << 2 << false << "previous" << 1 << 1 << -1 << -1 << false << 0 << 1;
        QTest::newRow("first") << 4 << false << "first" << 0 << 0 << -1 << -1 << false << 0 << 1;
        QTest::newRow("last") << 1 << false << "last" << 5 << 5 << 1 << 1 << false << 0 << 1;
        QTest::newRow("a page") << 1 << false << "go to 4" << 4 << 4 << 1 << 1 << false << 0 << 1;
        // 99 is clamped to index 5, which lies after page 1, hence direction 1.
        QTest::newRow("a page beyond the end")
            << 1 << false << "go to 99" << 5 << 5 << 1 << 1 << false << 0 << 1;
        // The page is requested again but stays the same, so the frame cuts in, yet one notice is
        // still sent.
        QTest::newRow("next on the last page") << 5 << false << "next" << 5 << 5 << 0 << 0 << false << 0 << 1;
        QTest::newRow("previous on the first page")
            << 0 << false << "previous" << 0 << 0 << 0 << 0 << false << 0 << 1;
        QTest::newRow("blackout") << 2 << false << "blackout" << 2 << 2 << 0 << 0 << true << 0 << 1;
        QTest::newRow("blackout toggled off")
            << 2 << true << "toggle blackout" << 2 << 2 << 0 << 0 << false << 0 << 1;
        QTest::newRow("blackout stays through a step")
            << 2 << true << "next" << 3 << 3 << 1 << 1 << true << 0 << 1;
        // Page 3 follows page 2 and would come in from side 1; the switch direction overrides that
        // with -1.
        QTest::newRow("a switch of files comes in from its side")
            << 2 << false << "switch back, next" << 3 << 3 << -1 << -1 << false << 0 << 1;
        // The emptied output has nothing to slide away from, while LIVE still holds the old frame
        // and slides.
        QTest::newRow("a cleared output cuts to the next frame")
            << 2 << false << "clear, next" << 3 << 3 << 0 << 1 << false << 0 << 1;
        QTest::newRow("an overlay") << 2 << false << "overlay" << 2 << 2 << 0 << 0 << false << 1 << 0;
    }

    void changesWhatTheAudienceSees() {
        QFETCH(int, start);
        QFETCH(bool, blackout);
        QFETCH(QString, action);
        QFETCH(int, live);
        QFETCH(int, frame);
        QFETCH(int, direction);
        QFETCH(int, liveDirection);
        QFETCH(bool, blackedOut);
        QFETCH(int, overlays);
        QFETCH(int, notices);

        Rig rig;
        rig.output.resize(OutputSize);
        rig.output.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.output));
        // LIVE in the control window mirrors the output.
        rig.live.resize(OutputSize / 2);
        rig.live.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.live));
        rig.show.addMirror(&rig.live);
        // Must precede the load: frames made for the presentation's default size would never match
        // a page in pageOnOutput().
        rig.show.setOutputSize(OutputSize);
        rig.service.load(m_deck);
        QVERIFY(waitForFrameOf(rig, 0));
        rig.show.goToPage(start);
        QVERIFY(waitForFrameOf(rig, start));
        rig.show.setBlackout(blackout);
        QCOMPARE(rig.output.isBlackedOut(), blackout);
        // Set only after the start page has settled, so that the setup leaves no transition
        // running. The duration has to outlast the wait for the new frame, as the checks at the
        // end expect the transition to be still in progress.
        rig.show.setTransition(PageCanvas::Slide, 3000);
        const QImage before = rig.output.image();
        // Created after the setup, whose own notices must not count.
        QSignalSpy stateChanged(&rig.show, &Show::stateChanged);

        if (action == QLatin1String("next")) {
            rig.show.next();
        } else if (action == QLatin1String("previous")) {
            rig.show.previous();
        } else if (action == QLatin1String("first")) {
            rig.show.first();
        } else if (action == QLatin1String("last")) {
            rig.show.last();
        } else if (action.startsWith(QLatin1String("go to "))) {
            // Skips the six characters of "go to ", so "go to 99" gives 99.
            rig.show.goToPage(action.mid(6).toInt());
        } else if (action == QLatin1String("blackout")) {
            rig.show.setBlackout(true);
        } else if (action == QLatin1String("toggle blackout")) {
            rig.show.toggleBlackout();
        } else if (action == QLatin1String("switch back, next")) {
            rig.show.setSwitchDirection(-1);
            rig.show.next();
        } else if (action == QLatin1String("clear, next")) {
            // Clearing sends no notice of its own: the row expects one in total, from the step.
            rig.show.clearOutputFrame();
            QVERIFY(rig.output.image().isNull());
            rig.show.next();
        } else if (action == QLatin1String("overlay")) {
            rig.show.addOverlay(new QWidget, Show::Layer::ReaderMirror);
        } else {
            // Keeps a misspelt action in the table from passing as one that changes nothing.
            QFAIL("unknown action");
        }

        // One notice for the change, however many steps it took; the live page is known at once,
        // the frame follows when it is rendered.
        QCOMPARE(stateChanged.count(), notices);
        QCOMPARE(rig.show.livePage(), live);
        // The notice carries the state as it is once the change is made.
        if (notices > 0) {
            const auto told = stateChanged.constLast().at(0).value<ShowState>();
            QCOMPARE(told.livePage(), live);
            QCOMPARE(told.blackout, blackedOut);
            QCOMPARE(told.pages, Pages);
            QCOMPARE(told.documentPath, QFileInfo(m_deck).absoluteFilePath());
            QVERIFY(told.outputVisible);
        }
        QVERIFY(waitForFrameOf(rig, frame));
        QCOMPARE(rig.show.livePage(), live);
        QCOMPARE(rig.output.isBlackedOut(), blackedOut);
        QCOMPARE(rig.output.overlays().size(), overlays);
        // Equal keys mean LIVE shares the very image of the output instead of having one rendered
        // for itself.
        QCOMPARE(rig.live.image().cacheKey(), rig.output.image().cacheKey());
        // The pair type is spelled out because the two pointers differ in type and the list needs
        // a single one.
        for (const auto &[canvas, side] : {std::pair<const PageCanvas *, int>{&rig.output, direction},
                                           std::pair<const PageCanvas *, int>{&rig.live, liveDirection}}) {
            if (side == 0) {
                QVERIFY(!canvas->inTransition());
            } else {
                QVERIFY(canvas->inTransition());
                // The slide must start from the frame that was up before the action, not from one
                // in between.
                QVERIFY(canvas->previousImage().cacheKey() == before.cacheKey());
                QCOMPARE(canvas->transitionDirection(), side);
            }
        }
    }

    // Told again on request, the state says whether the output is up: the control window asks
    // after the output was shown or hidden, or a start or stop of it was refused.
    void restateTellsTheStateAsItIs() {
        // The output stays hidden at first; frames reach it all the same, so waiting for them
        // works.
        Rig rig;
        rig.show.setOutputSize(OutputSize);
        rig.service.load(m_deck);
        QVERIFY(waitForFrameOf(rig, 0));
        rig.show.goToPage(2);
        QVERIFY(waitForFrameOf(rig, 2));
        QSignalSpy stateChanged(&rig.show, &Show::stateChanged);
        rig.show.restate();
        QCOMPARE(stateChanged.count(), 1);
        auto told = stateChanged.constLast().at(0).value<ShowState>();
        QVERIFY(!told.outputVisible);
        QCOMPARE(told.shown, 2);
        QCOMPARE(told.current, 2);
        QCOMPARE(told.pending, -1);
        rig.output.resize(OutputSize);
        rig.output.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.output));
        // The count going from one to two also shows that making the output visible sent no notice
        // by itself.
        rig.show.restate();
        QCOMPARE(stateChanged.count(), 2);
        told = stateChanged.constLast().at(0).value<ShowState>();
        QVERIFY(told.outputVisible);
        rig.service.close();
        // Polled, so the state may take a few turns of the event loop to follow the close.
        QTRY_VERIFY(!rig.show.state().loaded());
        QVERIFY(rig.show.state().documentPath.isEmpty());
    }
};

// Supplies main() with the application object the widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestShow)
#include "tst_show.moc"
