#include "pdf/pdfservice.h"
#include "pdf/renderrequest.h"
#include "pointer/annotatedcopy.h"
#include "pointer/slidepointer.h"
#include "presentation/canvasgeometry.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "settings/preferences.h"
#include "widgets/theme.h"

#include "pixels.h"
#include "testpdf.h"

#include <QFile>
#include <QMouseEvent>
#include <QPalette>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QSize OutputSize(640, 360);
const QSize LiveSize(320, 240);
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);

// The pointer on a real show: the output window the audience sees and LIVE mirroring it.
struct Rig {
    explicit Rig(const QString &deck) {
        output.resize(OutputSize);
        output.show();
        live.setTopAligned(true);
        live.resize(LiveSize);
        live.show();
        show.addMirror(&live);
        show.setOutputSize(OutputSize);
        service.load(deck);
    }
    PdfService service;
    Presentation presentation{&service};
    OutputWindow output;
    PageCanvas live;
    Show show{&presentation, &output};
    QSettings settings;
    SlidePointer pointer{&service, &show, &live, &settings};

    bool waitForPage(int page) {
        QSignalSpy frames(&show, &Show::frameShown);
        while (presentation.shownPage() != page || presentation.pendingPage() != -1 ||
               output.image().isNull()) {
            if (!frames.wait(20000))
                return false;
        }
        return true;
    }
    static QRectF pageRect(const PageCanvas &canvas) {
        return canvasgeometry::imageRect(QSizeF(canvas.image().size()), QSizeF(canvas.size()),
                                         canvas.fitWidth(), canvas.isTopAligned());
    }
    static QPointF at(const PageCanvas &canvas, QPointF slide) {
        const QRectF page = pageRect(canvas);
        return {page.left() + slide.x() * page.width(), page.top() + slide.y() * page.height()};
    }
    // The mouse over LIVE at a point of the slide.
    void mouse(QEvent::Type type, QPointF slide, Qt::MouseButtons buttons = Qt::NoButton) {
        const QPointF local = at(live, slide);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, live.mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&live, &event);
    }
    void drag(QPointF from, QPointF to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to);
    }
    // What the audience sees at a point of the slide.
    QImage audience() { return output.grab().toImage(); }
    QColor seen(QPointF slide) { return audience().pixelColor(at(output, slide).toPoint()); }
};

} // namespace

// What the pointer draws on the audience's output, in the output's own coordinates, from the
// mouse over LIVE; and when it must not draw.
class TestSlidePointer final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        // Blank 4:3 pages: the output shows them with bars left and right, LIVE at its top.
        QVERIFY(
            testpdf::write(m_deck, {{QSizeF(400, 300), {}}, {QSizeF(400, 300), {}}, {QSizeF(400, 300), {}}}));
    }

    void laserDotFollowsTheMouseOverLive() {
        Rig rig(m_deck);
        QVERIFY(rig.waitForPage(0));
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
        rig.pointer.toggle(SlidePointer::Tool::Laser);
        rig.mouse(QEvent::MouseMove, {0.25, 0.75});
        QVERIFY(rig.pointer.outputOverlay()->isVisible());
        const QImage seen = rig.audience();
        const QRect dot = pixels::inkBox(seen, QColor(theme::laser), 40);
        QVERIFY2(dot.contains(Rig::at(rig.output, {0.25, 0.75}).toPoint()), "the dot is where LIVE points");
        QVERIFY(dot.width() < 40);
        QVERIFY(pixels::near(seen.pixelColor(Rig::at(rig.output, {0.75, 0.25}).toPoint()), White));

        rig.mouse(QEvent::MouseMove, {0.8, 0.2});
        QVERIFY(pixels::inkBox(rig.audience(), QColor(theme::laser), 40)
                    .contains(Rig::at(rig.output, {0.8, 0.2}).toPoint()));
        QVERIFY(pixels::near(rig.seen({0.25, 0.75}), White));

        // Standing still, the dot goes by itself; moving brings it back.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.pointer.outputOverlay()->isVisible(), SlidePointer::LaserIdleMs + 3000);
        QVERIFY(pixels::near(rig.seen({0.8, 0.2}), White));
        rig.mouse(QEvent::MouseMove, {0.5, 0.5});
        QVERIFY(rig.pointer.outputOverlay()->isVisible());

        // Off the slide or with the laser put down, no dot.
        rig.mouse(QEvent::MouseMove, {1.5, 0.5});
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
        rig.mouse(QEvent::MouseMove, {0.5, 0.5});
        rig.pointer.toggle(SlidePointer::Tool::Laser);
        QCOMPARE(rig.pointer.tool(), SlidePointer::Tool::None);
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
        rig.mouse(QEvent::MouseMove, {0.4, 0.4});
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
    }

    void spotlightDimsTheRest() {
        Rig rig(m_deck);
        QVERIFY(rig.waitForPage(0));
        rig.pointer.toggle(SlidePointer::Tool::Spotlight);
        rig.mouse(QEvent::MouseMove, {0.3, 0.5});
        QVERIFY(pixels::near(rig.seen({0.3, 0.5}), White));
        const QColor far = rig.seen({0.9, 0.1});
        QVERIFY2(far.red() < 120 && far.red() > 30, "the rest of the slide is dimmed, not blacked out");
        // The lit circle travels with the pointer.
        rig.pointer.pointAt({0.9, 0.1});
        QVERIFY(pixels::near(rig.seen({0.9, 0.1}), White));
        QVERIFY(rig.seen({0.3, 0.5}).red() < 120);
    }

    void boxDimsEverythingOutsideIt() {
        Rig rig(m_deck);
        QVERIFY(rig.waitForPage(0));
        rig.pointer.toggle(SlidePointer::Tool::Box);
        rig.drag({0.6, 0.6}, {0.2, 0.2});
        QCOMPARE(rig.pointer.box().topLeft(), QPointF(0.2, 0.2));
        QVERIFY(pixels::near(rig.seen({0.4, 0.4}), White));
        QVERIFY(rig.seen({0.8, 0.8}).red() < 120);
        QVERIFY(rig.seen({0.1, 0.4}).red() < 120);
        // The box stays when the mouse goes elsewhere; putting the box down removes it.
        rig.mouse(QEvent::MouseMove, {0.9, 0.9});
        QVERIFY(rig.seen({0.8, 0.8}).red() < 120);
        rig.pointer.toggle(SlidePointer::Tool::Box);
        QVERIFY(rig.pointer.box().isEmpty());
        QVERIFY(pixels::near(rig.seen({0.8, 0.8}), White));
        // A click is no box.
        rig.pointer.toggle(SlidePointer::Tool::Box);
        rig.drag({0.5, 0.5}, {0.505, 0.505});
        QVERIFY(rig.pointer.box().isEmpty());
    }

    // Blackout hides every mark; a slide change ends the box but the laser stays in hand.
    void blackoutAndSlideChanges() {
        Rig rig(m_deck);
        QVERIFY(rig.waitForPage(0));
        rig.pointer.toggle(SlidePointer::Tool::Box);
        rig.drag({0.2, 0.2}, {0.6, 0.6});
        rig.show.setBlackout(true);
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
        QVERIFY(!rig.pointer.liveOverlay()->isVisible());
        QCOMPARE(pixels::inkCount(rig.audience(), QRect(QPoint(), OutputSize), Black, 0),
                 OutputSize.width() * OutputSize.height());
        rig.show.setBlackout(false);
        QVERIFY(rig.pointer.outputOverlay()->isVisible());

        rig.show.next();
        // Until the next slide is up the audience keeps the box on the old one.
        QVERIFY(!rig.pointer.box().isEmpty());
        QVERIFY(rig.waitForPage(1));
        QVERIFY(rig.pointer.box().isEmpty());
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
        QVERIFY(pixels::near(rig.seen({0.8, 0.8}), White));

        rig.pointer.toggle(SlidePointer::Tool::Laser);
        rig.mouse(QEvent::MouseMove, {0.5, 0.5});
        rig.show.setBlackout(true);
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
        rig.mouse(QEvent::MouseMove, {0.6, 0.6});
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
        rig.show.setBlackout(false);
        rig.show.next();
        QVERIFY(rig.waitForPage(2));
        QCOMPARE(rig.pointer.tool(), SlidePointer::Tool::Laser);
        QVERIFY(rig.pointer.outputOverlay()->isVisible());
    }

    // The zoom shows the box drawn alone from the PDF at the output's resolution, one to one on the
    // output, while LIVE keeps the whole slide with the box marked; a new slide ends it.
    void zoomIsRenderedSharp() {
        Rig rig(m_deck);
        QVERIFY(rig.waitForPage(0));
        rig.pointer.toggle(SlidePointer::Tool::Zoom);
        // A square part of the slide: the output shows it with bars left and right.
        rig.drag({0.1, 0.2}, {0.4, 0.6});
        QVERIFY(rig.pointer.zoomed());
        const QRectF box = rig.pointer.box();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.pointer.zoomImage().isNull(), 20000);
        const QImage zoom = rig.pointer.zoomImage();
        QCOMPARE(zoom.size(), renderPixelSize(rig.service.pageSize(0), OutputSize, 0, box));
        QVERIFY(zoom.width() == OutputSize.width() || zoom.height() == OutputSize.height());

        // The same part rendered on a channel of its own gives the same pixels.
        QSignalSpy rendered(&rig.service, &PdfService::rendered);
        rig.service.render(QStringLiteral("raw"), 0, OutputSize, 0, 0, box);
        QTRY_VERIFY_WITH_TIMEOUT(
            !rendered.isEmpty() && rendered.last().at(0).toString() == QLatin1String("raw"), 20000);
        const QImage raw = rendered.last().at(2).value<QImage>();
        QCOMPARE(raw.convertToFormat(QImage::Format_RGB32), zoom.convertToFormat(QImage::Format_RGB32));

        const QImage seen = rig.audience();
        const QPoint origin((OutputSize.width() - zoom.width()) / 2,
                            (OutputSize.height() - zoom.height()) / 2);
        QCOMPARE(seen.copy(QRect(origin, zoom.size())).convertToFormat(QImage::Format_RGB32),
                 zoom.convertToFormat(QImage::Format_RGB32));
        // Beside the zoom the output is black, not the slide below it.
        QVERIFY(origin.x() > 0);
        const QRect bar(0, 0, origin.x(), OutputSize.height());
        QCOMPARE(pixels::inkCount(seen, bar, Black, 0), bar.width() * bar.height());
        // LIVE still shows the slide, dimmed around the box.
        const QImage live = rig.live.grab().toImage();
        QVERIFY(pixels::near(live.pixelColor(Rig::at(rig.live, {0.3, 0.35}).toPoint()), White));
        QVERIFY(live.pixelColor(Rig::at(rig.live, {0.8, 0.8}).toPoint()).red() < 120);

        // The laser goes on pointing in the slide's coordinates, inside the zoom.
        rig.pointer.toggle(SlidePointer::Tool::Laser);
        QVERIFY(rig.pointer.zoomed());
        rig.pointer.pointAt({0.3, 0.35});
        const QPointF inZoom(origin.x() + (0.3 - box.left()) / box.width() * zoom.width(),
                             origin.y() + (0.35 - box.top()) / box.height() * zoom.height());
        QVERIFY(pixels::inkBox(rig.audience(), QColor(theme::laser), 40).contains(inZoom.toPoint()));

        rig.show.next();
        QVERIFY(rig.waitForPage(1));
        QVERIFY(!rig.pointer.zoomed());
        QVERIFY(rig.pointer.zoomImage().isNull());
        QVERIFY(pixels::near(rig.seen({0.8, 0.8}), White));
    }

    // The audience's zoom is painted the moment its image arrives, not at a later pass of the
    // event loop behind whatever the control window has pending.
    void zoomIsPaintedOnArrival() {
        Rig rig(m_deck);
        QVERIFY(rig.waitForPage(0));
        struct PaintWatch final : QObject {
            bool zoomPainted = false;
            const SlidePointer *pointer = nullptr;
            bool eventFilter(QObject *, QEvent *event) override {
                if (event->type() == QEvent::Paint && !pointer->zoomImage().isNull())
                    zoomPainted = true;
                return false;
            }
        } watch;
        watch.pointer = &rig.pointer;
        rig.pointer.outputOverlay()->installEventFilter(&watch);
        bool paintedOnArrival = false;
        bool arrived = false;
        connect(&rig.service, &PdfService::rendered, this, [&](const QString &channel) {
            if (channel == QLatin1String("zoom") && !arrived) {
                arrived = true;
                paintedOnArrival = watch.zoomPainted;
            }
        });
        rig.pointer.toggle(SlidePointer::Tool::Zoom);
        rig.drag({0.1, 0.2}, {0.4, 0.6});
        QTRY_VERIFY_WITH_TIMEOUT(arrived, 20000);
        QVERIFY(paintedOnArrival);
    }

    // A zoom key with a box up zooms into it; pressed again it ends the zoom and the box.
    void zoomKeyUsesTheBox() {
        Rig rig(m_deck);
        QVERIFY(rig.waitForPage(0));
        rig.pointer.toggle(SlidePointer::Tool::Box);
        rig.drag({0.2, 0.2}, {0.6, 0.7});
        QVERIFY(rig.pointer.actionPressed(Action::ZoomBox));
        QVERIFY(rig.pointer.zoomed());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.pointer.zoomImage().isNull(), 20000);
        QVERIFY(rig.pointer.actionPressed(Action::ZoomBox));
        QVERIFY(!rig.pointer.zoomed());
        QVERIFY(rig.pointer.box().isEmpty());
        QVERIFY(pixels::near(rig.seen({0.8, 0.8}), White));
    }

    // Ink drawn on LIVE shows on the output, stays with its slide for the session, and goes with
    // the eraser, undo and clear.
    void inkStaysWithItsSlide() {
        Rig rig(m_deck);
        QVERIFY(rig.waitForPage(0));
        const QColor pen(theme::inkPen);
        const auto inkAt = [&](QPointF slide) {
            return pixels::inkCount(rig.audience(),
                                    QRect(Rig::at(rig.output, slide).toPoint() - QPoint(3, 3), QSize(7, 7)),
                                    pen, 50) > 0;
        };
        rig.pointer.toggle(SlidePointer::Tool::Pen);
        rig.drag({0.4, 0.6}, {0.8, 0.6});
        QVERIFY(inkAt({0.6, 0.6}));
        QVERIFY(!inkAt({0.6, 0.8}));
        QCOMPARE(rig.pointer.pageInk().size(), 1);

        rig.pointer.toggle(SlidePointer::Tool::Highlighter);
        rig.drag({0.4, 0.8}, {0.8, 0.8});
        const QColor marked = rig.seen({0.6, 0.8});
        QVERIFY2(marked.blue() < 200 && marked.red() > 200, "the highlighter lets the slide show through");

        rig.show.next();
        QVERIFY(rig.waitForPage(1));
        QVERIFY(!inkAt({0.6, 0.6}));
        QVERIFY(rig.pointer.pageInk().isEmpty());
        rig.show.previous();
        QVERIFY(rig.waitForPage(0));
        QVERIFY(inkAt({0.6, 0.6}));
        QCOMPARE(rig.pointer.pageInk().size(), 2);

        rig.pointer.toggle(SlidePointer::Tool::Eraser);
        rig.drag({0.6, 0.55}, {0.6, 0.65});
        QVERIFY(!inkAt({0.6, 0.6}));
        QCOMPARE(rig.pointer.pageInk().size(), 1);
        rig.pointer.undoInk();
        QVERIFY(inkAt({0.6, 0.6}));
        rig.pointer.clearInk();
        QVERIFY(rig.pointer.pageInk().isEmpty());
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
        rig.pointer.undoInk();
        QCOMPARE(rig.pointer.pageInk().size(), 2);

        rig.show.setBlackout(true);
        QVERIFY(!rig.pointer.outputOverlay()->isVisible());
    }

    // The ink saved into a copy of the PDF: the copy opens in the engine and shows it, the
    // original stays as it was.
    void annotatedCopyShowsTheInk() {
        QTemporaryDir dir;
        const QString deck = dir.filePath(QStringLiteral("talk.pdf"));
        QVERIFY(QFile::copy(m_deck, deck));
        const QByteArray original = [&] {
            QFile file(deck);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!original.isEmpty());
        const QString copy = dir.filePath(QStringLiteral("talk-annotated.pdf"));
        QCOMPARE(annotatedcopy::defaultPath(deck), copy);
        {
            Rig rig(deck);
            QVERIFY(rig.waitForPage(0));
            rig.show.next();
            QVERIFY(rig.waitForPage(1));
            rig.pointer.toggle(SlidePointer::Tool::Pen);
            rig.drag({0.4, 0.6}, {0.8, 0.6});
            QSignalSpy saved(&rig.pointer, &SlidePointer::inkCopySaved);
            rig.pointer.saveInkCopy(deck);
            QTRY_COMPARE(saved.size(), 1);
            QVERIFY(!saved.at(0).at(1).toString().isEmpty());
            rig.pointer.saveInkCopy(copy);
            QVERIFY(saved.wait(20000));
            QCOMPARE(saved.at(1).at(1).toString(), QString());
        }
        QFile file(deck);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);

        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        service.load(copy);
        QVERIFY(loaded.wait(20000));
        QCOMPARE(loaded.at(0).at(0).toInt(), 3);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(QStringLiteral("check"), 1, QSize(400, 300), 0, 0);
        QVERIFY(rendered.wait(20000));
        const QImage page = rendered.at(0).at(2).value<QImage>();
        QCOMPARE(page.size(), QSize(400, 300));
        const QColor pen(theme::inkPen);
        // A thin line, drawn smooth: its pixels lie between the ink and the paper.
        QVERIFY(pixels::inkCount(page, QRect(230, 170, 20, 20), pen, 100) > 5);
        QCOMPARE(pixels::inkCount(page, QRect(230, 230, 20, 20), pen, 100), 0);
        rendered.clear();
        service.render(QStringLiteral("check"), 0, QSize(400, 300), 0, 0);
        QVERIFY(rendered.wait(20000));
        QCOMPARE(pixels::inkCount(rendered.at(0).at(2).value<QImage>(), QRect(0, 0, 400, 300), pen, 100), 0);
    }

    // The reader mirror lies over the pointer's marks: while it shows, the audience sees none of
    // them, also of a pointer that comes up or moves after the mirror.
    void readerMirrorCoversThePointer() {
        Rig rig(m_deck);
        QVERIFY(rig.waitForPage(0));
        auto *mirror = new QWidget;
        mirror->setAutoFillBackground(true);
        QPalette grey = mirror->palette();
        grey.setColor(QPalette::Window, QColor(90, 90, 90));
        mirror->setPalette(grey);
        rig.show.addOverlay(mirror, Show::Layer::ReaderMirror);
        const QList<QWidget *> overlays = rig.output.overlays();
        QVERIFY(overlays.indexOf(rig.pointer.outputOverlay()) < overlays.indexOf(mirror));
        mirror->show();

        rig.pointer.toggle(SlidePointer::Tool::Laser);
        rig.mouse(QEvent::MouseMove, {0.3, 0.6});
        QVERIFY(rig.pointer.outputOverlay()->isVisible());
        QCOMPARE(pixels::inkCount(rig.audience(), QRect(QPoint(), OutputSize), QColor(theme::laser), 60), 0);
        rig.pointer.toggle(SlidePointer::Tool::Spotlight);
        rig.mouse(QEvent::MouseMove, {0.6, 0.4});
        QVERIFY(pixels::near(rig.seen({0.6, 0.4}), QColor(90, 90, 90)));
        QVERIFY(pixels::near(rig.seen({0.1, 0.1}), QColor(90, 90, 90)));

        // Once the mirror goes, the marks are there again.
        mirror->hide();
        QVERIFY(pixels::near(rig.seen({0.6, 0.4}), White));
        QVERIFY(rig.seen({0.1, 0.1}).red() < 80);
    }

    void keysTakeThePointerUpAndDown_data() {
        QTest::addColumn<bool>("whileHeld");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("afterPress");
        QTest::addColumn<int>("afterRelease");
        QTest::addColumn<int>("afterSecondPress");
        using T = SlidePointer::Tool;
        QTest::newRow("laser toggles")
            << false << int(Action::LaserPointer) << int(T::Laser) << int(T::Laser) << int(T::None);
        QTest::newRow("laser while held")
            << true << int(Action::LaserPointer) << int(T::Laser) << int(T::None) << int(T::Laser);
        QTest::newRow("spotlight while held")
            << true << int(Action::Spotlight) << int(T::Spotlight) << int(T::None) << int(T::Spotlight);
        QTest::newRow("the box toggles even while held")
            << true << int(Action::HighlightBox) << int(T::Box) << int(T::Box) << int(T::None);
    }

    void keysTakeThePointerUpAndDown() {
        QFETCH(bool, whileHeld);
        QFETCH(int, action);
        QFETCH(int, afterPress);
        QFETCH(int, afterRelease);
        QFETCH(int, afterSecondPress);
        Rig rig(m_deck);
        prefs::pointerWhileHeld.write(rig.settings, whileHeld);
        QVERIFY(rig.pointer.actionPressed(Action(action)));
        QCOMPARE(int(rig.pointer.tool()), afterPress);
        rig.pointer.actionReleased(Action(action));
        QCOMPARE(int(rig.pointer.tool()), afterRelease);
        QVERIFY(rig.pointer.actionPressed(Action(action)));
        QCOMPARE(int(rig.pointer.tool()), afterSecondPress);
        QVERIFY(!rig.pointer.actionPressed(Action::NextSlide));
        prefs::pointerWhileHeld.write(rig.settings, false);
    }
};

QTEST_MAIN(TestSlidePointer)
#include "tst_slidepointer.moc"
