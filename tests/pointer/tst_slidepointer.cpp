#include "pdf/pdfservice.h"
#include "pointer/slidepointer.h"
#include "presentation/canvasgeometry.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "settings/preferences.h"
#include "widgets/theme.h"

#include "pixels.h"
#include "testpdf.h"

#include <QMouseEvent>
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

    // The reader mirror lies over the pointer's marks.
    void readerMirrorCoversThePointer() {
        Rig rig(m_deck);
        auto *mirror = new QWidget;
        rig.show.addOverlay(mirror, Show::Layer::ReaderMirror);
        const QList<QWidget *> overlays = rig.output.overlays();
        QVERIFY(overlays.indexOf(rig.pointer.outputOverlay()) < overlays.indexOf(mirror));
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
