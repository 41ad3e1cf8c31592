/*
 * Drives a real ScrollView against a real PdfService on small generated documents. A test loads a
 * file, builds a view on a render channel, scrolls or changes options, and checks positions, the
 * current page, and which pages are requested or held as images. Rendered images come back through
 * the service's signal, so a test must let the event loop run before it can expect them. Checks
 * made straight after a call therefore see the state before any new image arrives.
 */
#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "reader/scrollview.h"
#include "testpdf.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// White paper has a blue value of 255 and fails the last condition, so plain page and highlight
// cannot be confused.
bool isHighlighted(QRgb pixel) {
    // The orange highlight over white paper.
    return qRed(pixel) > 200 && qGreen(pixel) > 150 && qGreen(pixel) < 235 && qBlue(pixel) < 190;
}

// Negative notches scroll down, as in Qt's angle delta, where one notch is 120 units. The event is
// delivered before this returns.
void wheel(QWidget *viewport, int notches) {
    QWheelEvent event(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

class TestScrollView : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_three;  // three pages of 612 x 792 points
    QString m_twenty; // twenty of them
    QString m_short;  // three of them and a short last page
    // The view holds a raw pointer to the service, so it must go first. Members are destroyed in
    // reverse order of declaration, and cleanup() resets them in that same order.
    std::unique_ptr<PdfService> m_service;
    std::unique_ptr<ScrollView> m_view;

    bool load(const QString &file) {
        // The spy is connected before the load starts. A timeout after 20 seconds gives false,
        // which the callers' QVERIFY turns into a failure.
        QSignalSpy loaded(m_service.get(), &PdfService::loaded);
        m_service->load(file);
        return loaded.wait(20000);
    }
    // A reader view whose viewport is exactly size, its images routed from the service.
    ScrollView *makeView(const PagedRenderChannel &channel, QSize size = {800, 600}) {
        // This replaces, and so destroys, the view of an earlier call; the pointer returned stays
        // owned by the fixture and is valid until cleanup().
        m_view = std::make_unique<ScrollView>(m_service.get(), channel);
        m_view->setFrameShape(QFrame::NoFrame);
        // The view is the context object, so the connection ends with it and the captured pointer
        // is not used after its death.
        connect(m_service.get(), &PdfService::rendered, m_view.get(),
                [view = m_view.get()](const QString &name, int page, const QImage &image) {
                    // The service announces the images of every channel through one signal. A name
                    // that does not belong to this view's channel gives a negative page and is
                    // skipped.
                    if (view->channel().pageOf(name) >= 0)
                        view->imageReady(page, image);
                });
        // The vertical scroll bar takes its width from the view, so that width is added up front.
        // Without it the viewport would be narrower than 800, and the pixel values expected below
        // would be wrong.
        m_view->resize(size + QSize(m_view->verticalScrollBar()->sizeHint().width(), 0));
        m_view->show();
        return m_view.get();
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_three = m_dir.filePath(QStringLiteral("three.pdf"));
        m_twenty = m_dir.filePath(QStringLiteral("twenty.pdf"));
        m_short = m_dir.filePath(QStringLiteral("short.pdf"));
        QVERIFY(testpdf::writePages(m_three, 3, QSizeF(612, 792)));
        QVERIFY(testpdf::writePages(m_twenty, 20, QSizeF(612, 792)));
        // At fit width the last page is only 200 * 780 / 612 = 254 pixels high, less than the
        // viewport, so it can never be scrolled to the top.
        QList<testpdf::Page> pages(3, {QSizeF(612, 792), QStringLiteral("tall")});
        pages.append({QSizeF(612, 200), QStringLiteral("short")});
        QVERIFY(testpdf::write(m_short, pages));
    }

    void init() { m_service = std::make_unique<PdfService>(); }
    void cleanup() {
        m_view.reset();
        m_service.reset();
    }

    void laysOutTheDocumentAndSetsTheScrollRange() {
        QVERIFY(load(m_three));
        ScrollView *view = makeView(channels::scroll);
        QCOMPARE(view->viewport()->size(), QSize(800, 600));
        QCOMPARE(view->layout().pageRects.at(2), QRect(10, 2052, 780, 1009));
        QCOMPARE(view->verticalMaximum(), 3071 - 600);
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        view->setViewOptions(Custom, 1.0, 0, false);
        QCOMPARE(view->layout().pageRects.at(0).size(), QSize(816, 1056));
        QCOMPARE(view->horizontalScrollBar()->maximum() > 0, true);
        QCOMPARE(view->pageScale(0), 96.0 / 72.0);
        // The document has pages 0 to 2; an index past the end gives a scale of 1.0.
        QCOMPARE(view->pageScale(3), 1.0);
    }

    // Only the rows in view and one row either side are asked for; images more than three rows away
    // are dropped.
    void requestsNearbyPagesAndDropsFarImages() {
        QVERIFY(load(m_twenty));
        QSignalSpy rendered(m_service.get(), &PdfService::rendered);
        ScrollView *view = makeView(channels::scroll);
        QList<int> first = view->requestedPages();
        std::sort(first.begin(), first.end());
        // The viewport shows 0 to 600, all within row 0, which ends at 1021. With no row before
        // it, only row 1 is added.
        QCOMPARE(first, QList<int>({0, 1}));
        QTRY_COMPARE(rendered.count(), 2);
        QCOMPARE(rendered.at(0).at(0).toString(), channels::scroll.forPage(0));
        QCOMPARE(rendered.at(0).at(2).value<QImage>().size(),
                 renderPixelSize(QSizeF(612, 792), QSize(780, 1009), 0));
        QCOMPARE(view->imagePages().size(), 2);

        view->goToPage(10, false);
        QCOMPARE(view->currentPage(), 10);
        QList<int> requested = view->requestedPages();
        std::sort(requested.begin(), requested.end());
        QCOMPARE(requested, QList<int>({9, 10, 11}));
        // Pages 0 and 1 are dropped during the jump, and the new images need the event loop, so
        // nothing is held at this moment. Waiting before this check would break it.
        QVERIFY(view->imagePages().isEmpty());
        QTRY_COMPARE(view->imagePages().size(), 3);
        QCOMPARE(rendered.count(), 5);

        // Back by two rows: pages 11 and 9 stay near enough to keep.
        view->goToPage(8, false);
        QList<int> kept = view->imagePages();
        std::sort(kept.begin(), kept.end());
        QCOMPARE(kept, QList<int>({9, 10, 11}));
        // Rows 7, 8 and 9 are now wanted. Page 9 is still held, so only 7 and 8 are rendered,
        // making five with 10 and 11.
        QTRY_COMPARE(view->imagePages().size(), 5);

        // On by four rows: 7 and 8 fall more than three rows behind, their images and their
        // requests go; 9 to 11 stay.
        view->goToPage(12, false);
        kept = view->imagePages();
        std::sort(kept.begin(), kept.end());
        QCOMPARE(kept, QList<int>({9, 10, 11}));
        requested = view->requestedPages();
        std::sort(requested.begin(), requested.end());
        // A page stays in this list after its image has arrived. The jump adds 12 and 13, while 9
        // to 11 remain from before.
        QCOMPARE(requested, QList<int>({9, 10, 11, 12, 13}));
    }

    void wheelNotchesAccumulateIntoOneSmoothMove() {
        QVERIFY(load(m_twenty));
        ScrollView *view = makeView(channels::scroll);
        QSignalSpy pageChanged(view, &ScrollView::currentPageChanged);
        for (int i = 0; i < 4; ++i)
            wheel(view->viewport(), -1);
        QVERIFY(view->isAnimating());
        // Each notch moves the target by 100 pixels from the previous target, not from the current
        // position; otherwise four quick notches would fall short of 400.
        QCOMPARE(view->target(), 400.0);
        QTRY_VERIFY(!view->isAnimating());
        QCOMPARE(view->position(), 400.0);
        QCOMPARE(view->verticalScrollBar()->value(), 400);
        wheel(view->viewport(), -5);
        QTRY_VERIFY(!view->isAnimating());
        QCOMPARE(view->position(), 900.0);
        // At 900 the viewport reaches to 1500. Page 0, ending at 1019, covers 119 pixels of it and
        // page 1, starting at 1031, covers 469. The earlier stop at 400 showed page 0 alone, hence
        // a single change.
        QCOMPARE(view->currentPage(), 1);
        QCOMPARE(pageChanged.count(), 1);
    }

    void goToTheShortLastPageKeepsItCurrent() {
        QVERIFY(load(m_short));
        ScrollView *view = makeView(channels::scroll);
        QSignalSpy pageChanged(view, &ScrollView::currentPageChanged);
        view->goToPage(3, true);
        QTRY_VERIFY(!view->isAnimating());
        // Page 3 starts at 3073 and the content ends at 3337, so the scroll stops at 3337 - 600 =
        // 2737. Page 2 still covers 324 pixels there against 254 for page 3, yet the page asked
        // for stays current.
        QCOMPARE(view->position(), double(view->verticalMaximum()));
        QCOMPARE(view->currentPage(), 3);
        QCOMPARE(pageChanged.last().at(0).toInt(), 3);
        // A scroll by the user gives the page back to what covers the viewport most.
        view->verticalScrollBar()->setValue(view->verticalMaximum() - 1);
        QCOMPARE(view->currentPage(), 2);
    }

    void pagingStopsAtPageStartsWithinOneScreen() {
        QVERIFY(load(m_three));
        ScrollView *view = makeView(channels::scroll);
        view->scrollByPage(1);
        // One page step is nine tenths of the viewport height: 600 * 0.9 = 540.
        QCOMPARE(view->target(), 540.0);
        QTRY_VERIFY(!view->isAnimating());
        view->scrollByPage(1);
        // A full step would reach 1080 and pass the start of row 1 at 1021, so it stops there. The
        // next start, 2042, is beyond the following step, which goes the full 540 to 1561.
        QCOMPARE(view->target(), 1021.0);
        view->scrollByPage(1); // from the target of a running scroll
        QCOMPARE(view->target(), 1561.0);
        QTRY_VERIFY(!view->isAnimating());
        view->scrollByPage(-1);
        QCOMPARE(view->target(), 1021.0);
        QTRY_VERIFY(!view->isAnimating());
        // A shorter paging height, as the mirrored output shows it.
        view->setPagingHeight(300);
        view->scrollByPage(1);
        // The step is now 300 * 0.9 = 270, counted from 1021. The line step of 60 is then added to
        // this target while the scroll is still running.
        QCOMPARE(view->target(), 1291.0);
        view->scrollByLines(1);
        QCOMPARE(view->target(), 1291.0 + 60);
        view->setPagingHeight(0);
        view->scrollToEdge(true, false);
        QCOMPARE(view->position(), double(view->verticalMaximum()));
        QVERIFY(!view->isAnimating());
    }

    void relayoutDuringAScrollKeepsTheFractionalRow() {
        QVERIFY(load(m_twenty));
        ScrollView *view = makeView(channels::scroll);
        view->smoothScrollTo(5000, false);
        // The options must change in mid-scroll, so this waits only until the view is well on its
        // way to 5000.
        QTRY_VERIFY(view->position() > 1500);
        const double row = view->positionState().fractionalRow;
        view->setViewOptions(Custom, 0.5, 0, false);
        QVERIFY(!view->isAnimating());
        // The pixel position has to change for the row to stay the same. At half zoom a row is 528
        // + 12 = 540 pixels long instead of 1021, so row 1.5 moves from 1531.5 to 810. The
        // tolerance of 0.001 rows is about half a pixel.
        QVERIFY(qAbs(view->positionState().fractionalRow - row) < 1e-3);
    }

    void twoPageRowsKeepTheCurrentPage() {
        QVERIFY(load(m_twenty));
        ScrollView *view = makeView(channels::scroll);
        view->goToPage(7, false);
        view->setViewOptions(FitWidth, 1.0, 0, true);
        QCOMPARE(view->layout().rows.size(), 10);
        // Page 7 is the second page of row 3, which holds pages 6 and 7. The view shows that row
        // from its margin of 10 above the pages.
        QCOMPARE(view->position(), double(view->layout().rows.at(3).top - 10));
        // The second page of a row stays current while that row is the one in view.
        view->verticalScrollBar()->setValue(int(view->position()) + 1);
        QCOMPARE(view->currentPage(), 7);
        view->verticalScrollBar()->setValue(view->layout().rows.at(4).top - 10);
        QCOMPARE(view->currentPage(), 8);
    }

    // The mirror: a passive view of another size shows the same place.
    void passiveMirrorFollowsAtItsOwnSize() {
        QVERIFY(load(m_twenty));
        ScrollView *reader = makeView(channels::scroll);
        ScrollView mirror(m_service.get(), channels::outputScroll);
        mirror.setPassive(true);
        mirror.setSpacing(0, 24, 12);
        mirror.resize(1600, 900);
        // The zoom of 2.0 has no effect in a fit mode: the page is still exactly 1600 wide, with
        // no side margin because the first spacing is 0.
        mirror.setViewOptions(FitWidth, 2.0, 0, false);
        int mirrorImages = 0;
        connect(m_service.get(), &PdfService::rendered, &mirror, [&mirrorImages](const QString &name) {
            if (channels::outputScroll.pageOf(name) >= 0)
                ++mirrorImages;
        });

        reader->verticalScrollBar()->setValue(2500);
        mirror.restorePositionState(reader->positionState()); // hidden: kept for the show
        mirror.show();
        QVERIFY(qAbs(mirror.positionState().fractionalRow - reader->positionState().fractionalRow) < 1e-3);
        QCOMPARE(mirror.layout().pageRects.at(0).size(), QSize(1600, int(792 * 1600.0 / 612)));
        QTRY_VERIFY(mirrorImages > 0);

        reader->scrollToEdge(true, false);
        mirror.restorePositionState(reader->positionState());
        // The fractional row alone would not do here. The reader's 600 pixels show more than half
        // of a 1021 pixel row, the mirror's 900 less than half of one over 2070 high, so the same
        // row would leave the mirror short of its end.
        QCOMPARE(mirror.position(), double(mirror.verticalMaximum()));

        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mirror.viewport(), &event);
        // Qt events start out accepted, so this shows that the mirror explicitly ignored the
        // wheel.
        QVERIFY(!event.isAccepted());
        QCOMPARE(mirror.focusPolicy(), Qt::NoFocus);
        QVERIFY(mirror.testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(mirror.currentPage(), 0); // a mirror follows, it does not track
    }

    void highlightsFollowTheRotation_data() {
        QTest::addColumn<int>("turns");
        QTest::addColumn<QPointF>("corner"); // where the page's top-left corner ends up, as fractions
        QTest::newRow("upright") << 0 << QPointF(0, 0);
        QTest::newRow("quarter") << 1 << QPointF(1, 0);
        QTest::newRow("half") << 2 << QPointF(1, 1);
        QTest::newRow("three quarters") << 3 << QPointF(0, 1);
    }

    void highlightsFollowTheRotation() {
        QFETCH(int, turns);
        QFETCH(QPointF, corner);
        QVERIFY(load(m_three));
        ScrollView *view = makeView(channels::scroll);
        // Fitting the whole page keeps its four corners inside the viewport, where the grab below
        // can sample them.
        view->setViewOptions(FitPage, 1.0, turns, false);
        SearchHit hit;
        hit.page = 0;
        // The square lies at the unrotated page's top-left corner, in points. A sample 5 % in, at
        // about (31, 40) of 612 x 792, falls inside its 150 points; one at 95 % falls outside.
        hit.rectangles = {QRectF(0, 0, 150, 150)};
        view->setHighlights({hit});
        const QRect page = view->layout().pageRects.at(0);
        QImage paper(page.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        // A blank page is handed in directly, so the colours do not depend on a render having
        // finished or on the text of the document.
        view->imageReady(0, paper);
        const QImage shot = view->viewport()->grab().toImage();
        for (const QPointF &c : {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)}) {
            const QPoint at(page.left() + int((c.x() == 0 ? 0.05 : 0.95) * page.width()),
                            page.top() + int((c.y() == 0 ? 0.05 : 0.95) * page.height()));
            QCOMPARE(isHighlighted(shot.pixel(at)), c == corner);
        }
    }

    void resetForgetsTheDocument() {
        QVERIFY(load(m_three));
        ScrollView *view = makeView(channels::scroll);
        // An image and a page other than 0 are needed first, or the checks after the reset would
        // pass on a view that had forgotten nothing.
        QTRY_VERIFY(!view->imagePages().isEmpty());
        view->goToPage(2, false);
        m_service->close();
        view->reset();
        QVERIFY(view->layout().rows.isEmpty());
        QVERIFY(view->imagePages().isEmpty());
        QVERIFY(view->requestedPages().isEmpty());
        QCOMPARE(view->currentPage(), 0);
        QCOMPARE(view->position(), 0.0);
        QCOMPARE(view->verticalMaximum(), 0);
    }

    void hiddenViewGoesToThePageWhenShown() {
        QVERIFY(load(m_twenty));
        ScrollView *view = makeView(channels::scroll);
        view->hide();
        QVERIFY(view->requestedPages().isEmpty());
        view->goToPage(12, true);
        // While hidden, the view takes the new current page at once but leaves its position alone.
        // Showing it applies the jump immediately, without an animation although one was asked
        // for, and requests the page.
        QCOMPARE(view->currentPage(), 12);
        QCOMPARE(view->position(), 0.0);
        view->show();
        QCOMPARE(view->position(), double(view->layout().rows.at(12).top - 10));
        QVERIFY(view->requestedPages().contains(12));
    }
};

QTEST_MAIN(TestScrollView)
#include "tst_scrollview.moc"
