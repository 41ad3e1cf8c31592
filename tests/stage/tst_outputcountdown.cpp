/*
 * Draws the countdown over a real output window and judges it by the pixels of what that window
 * shows. A rig loads a white deck, shows its first page and drives the countdown from a clock the
 * test sets by hand, so times are exact. The on/off state passes through the settings store, which
 * is emptied before each case. Cases that compare pixels must wait for the first frame, while the
 * order of the overlays is checked without a document.
 */
#include "mainwindow/stylesheet.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "stage/outputcountdown.h"
#include "timer/countdown.h"
#include "widgets/theme.h"

#include "pixels.h"
#include "testpdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QSize OutputSize(960, 540);

// The objects below take pointers to those declared before them, so the order of the members
// matters: they are built from top to bottom and destroyed in reverse.
struct Rig {
    PdfService service;
    Presentation presentation{&service};
    OutputWindow output;
    Show show{&presentation, &output};
    QSettings settings;
    Countdown countdown{&settings};
    // The time the countdown reads, in milliseconds. Changing it notifies nobody, so a test has to
    // wait for the next reading.
    qint64 now = 0;

    Rig() {
        // The clock reads this very rig through the captured pointer, so a rig must stay where it
        // was built.
        countdown.setClock([this] { return now; });
    }
    // The output shows the deck's first page at OutputSize.
    bool present(const QString &deck) {
        output.resize(OutputSize);
        output.show();
        if (!QTest::qWaitForWindowExposed(&output))
            return false;
        presentation.setOutputSize(OutputSize);
        // The spy has to exist before the load, or a frame shown early would go uncounted. Each
        // further frame gets up to 20 s, and the loop ends once the output holds an image.
        QSignalSpy frames(&show, &Show::frameShown);
        service.load(deck);
        while (output.image().isNull())
            if (!frames.wait(20000))
                return false;
        return true;
    }
    QImage shot() { return output.grab().toImage(); }
};

} // namespace

// The small countdown the audience sees in a corner of the output, under the program's style sheet.
class OutputCountdownTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_deck;

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        qApp->setStyleSheet(applicationStyleSheet());
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        // Pages the output fills edge to edge, all white.
        QVERIFY(testpdf::writePages(m_deck, 3, {960, 540}));
    }
    // The rigs open the same default settings, so a switch left on by one case would otherwise
    // start the next one with the countdown on.
    void init() { QSettings().clear(); }

    void offUntilSwitchedOnAndRemembered();
    void cornerShowsTheTimeOverTheSlide();
    void blackoutShowsNothingOfIt();
    void staysAboveEveryOtherOverlay();
};

void OutputCountdownTest::offUntilSwitchedOnAndRemembered() {
    Rig rig;
    QVERIFY(rig.present(m_deck));
    auto *corner = new OutputCountdown(&rig.show, &rig.countdown, &rig.settings);
    QCheckBox box;
    corner->addSwitch(&box);
    QVERIFY(!corner->isVisible());
    QVERIFY(!box.isChecked());

    box.click();
    QVERIFY(corner->isOn());
    QVERIFY(corner->isVisible());
    QCOMPARE(QSettings().value(QStringLiteral("output/countdown")).toBool(), true);
    // The switch follows the action, not only the other way round.
    corner->toggle();
    QVERIFY(!box.isChecked());
    QVERIFY(!corner->isVisible());
    corner->toggle();
    QVERIFY(box.isChecked());

    // The next start finds it on.
    Rig again;
    auto *restored = new OutputCountdown(&again.show, &again.countdown, &again.settings);
    QVERIFY(restored->isOn());
}

void OutputCountdownTest::cornerShowsTheTimeOverTheSlide() {
    Rig rig;
    QVERIFY(rig.present(m_deck));
    // Taken before the countdown exists, as the plain slide to compare with.
    const QImage before = rig.shot();
    // 125 s are 2 minutes and 5 seconds, hence 02:05 below.
    rig.countdown.setPresentationTime(125);
    auto *corner = new OutputCountdown(&rig.show, &rig.countdown, &rig.settings);
    corner->setOn(true);
    QCOMPARE(corner->text(), QStringLiteral("02:05"));
    const QRect clock = corner->clockRect();
    // Bottom right, small beside the slide.
    QVERIFY(OutputSize.width() - clock.right() < 60 && OutputSize.height() - clock.bottom() < 60);
    QVERIFY(clock.height() < OutputSize.height() / 8 && clock.width() < OutputSize.width() / 4);
    const QImage shot = rig.shot();
    // Over a third of the box must be nearly black, while the same area of the white page had no
    // such pixel: the dark box comes from the countdown alone.
    QVERIFY(pixels::inkCount(shot, clock, QColor(Qt::black), 80) > clock.width() * clock.height() / 3);
    QVERIFY(pixels::inkCount(before, clock, QColor(Qt::black), 80) == 0);
    // The rest of the slide is left as it was.
    QImage outside = shot;
    QImage plain = before;
    // Both pictures get the same red patch where the clock is, so the comparison is decided by the
    // pixels around it.
    QPainter(&outside).fillRect(clock, Qt::red);
    QPainter(&plain).fillRect(clock, Qt::red);
    QCOMPARE(outside, plain);

    // Overtime turns its box red, counting up.
    rig.countdown.start();
    // 126 s have passed of 125, which is one second over.
    rig.now = 126000;
    QTRY_COMPARE(corner->text(), QStringLiteral("-00:01"));
    QVERIFY(pixels::inkCount(rig.shot(), clock, QColor(theme::danger), 40) >
            clock.width() * clock.height() / 3);
}

// The audience is to see black during blackout, and nothing else.
void OutputCountdownTest::blackoutShowsNothingOfIt() {
    Rig rig;
    QVERIFY(rig.present(m_deck));
    auto *corner = new OutputCountdown(&rig.show, &rig.countdown, &rig.settings);
    corner->setOn(true);
    rig.show.setBlackout(true);
    QVERIFY(!corner->isVisible());
    const QImage shot = rig.shot();
    // With a tolerance of 0 each pixel must be exactly black, so even a faint edge of the
    // countdown would fail.
    QCOMPARE(pixels::inkCount(shot, shot.rect(), QColor(Qt::black), 0), shot.width() * shot.height());
    rig.show.setBlackout(false);
    QVERIFY(corner->isVisible());
    // Switching it on during blackout waits for the slide too.
    corner->setOn(false);
    rig.show.setBlackout(true);
    corner->setOn(true);
    QVERIFY(!corner->isVisible());
}

void OutputCountdownTest::staysAboveEveryOtherOverlay() {
    Rig rig;
    auto *corner = new OutputCountdown(&rig.show, &rig.countdown, &rig.settings);
    auto *mirror = new QWidget;
    rig.show.addOverlay(mirror, Show::Layer::ReaderMirror);
    // The mirror was added second but is listed first: the layer decides the order, not the time
    // of adding.
    QCOMPARE(rig.output.overlays(), (QList<QWidget *>{mirror, corner}));
    QVERIFY(corner->testAttribute(Qt::WA_TransparentForMouseEvents));
}

QTEST_MAIN(OutputCountdownTest)
#include "tst_outputcountdown.moc"
