/*
 * Builds a StageWindow for each data row, feeds it countdown, pace, slide time and notes through
 * its setters, and judges the result mainly from a grabbed image of the painted window. Labels are
 * found by object name, and their geometry tells the pixel helpers which part of the image to
 * search. The tests cover letter heights, clock colours, and lines that show only when they have
 * something to say. A label's isVisible() is true only once the window itself is shown, so each
 * test shows it and waits for exposure before checking.
 */
#include "mainwindow/stylesheet.h"
#include "stage/stagewindow.h"
#include "widgets/theme.h"

#include "pixels.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

// The stage window as the speaker sees it from the stage, under the program's style sheet, which
// gives every other widget the control window's small type.
class StageWindowTest : public QObject {
    Q_OBJECT
private:
    // The rows of the band that hold pixels close to colour.
    static int inkHeight(const QImage &image, const QRect &band, QColor colour) {
        // The copy has its own coordinates starting at 0, so only the height of the box is of use.
        // A band without a match gives a null box and height 0, which fails the callers' checks.
        return (pixels::inkBox(image.copy(band), colour, 40)).height();
    }

private Q_SLOTS:
    // Runs once before the tests, so the sheet is in force when each window is created and its
    // fonts are measured.
    void initTestCase() { qApp->setStyleSheet(applicationStyleSheet()); }

    void readableFromTheBackOfTheStage_data();
    void readableFromTheBackOfTheStage();
    void clockColoursFollowTheCountdown_data();
    void clockColoursFollowTheCountdown();
    void paceAndNotesOnlyWhenThereAreAny_data();
    void paceAndNotesOnlyWhenThereAreAny();
};

void StageWindowTest::readableFromTheBackOfTheStage_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("4:3 monitor") << QSize(1024, 768);
    QTest::newRow("full HD") << QSize(1920, 1080);
    QTest::newRow("5:4 monitor") << QSize(1280, 1024);
}

// At three metres a letter wants about 15 mm; on a 768-pixel screen some 37 cm high that is some
// 30 pixels, and the clock is meant to be read at a glance from further away.
void StageWindowTest::readableFromTheBackOfTheStage() {
    QFETCH(QSize, size);
    StageWindow window;
    window.resize(size);
    window.setCountdown({QStringLiteral("10:00"), QString(), false});
    window.setPositions(QStringLiteral("3 / 12"), QStringLiteral("4"));
    window.setNotes(QStringLiteral("Thank the survey team"));
    // The widest the pace line gets, short of an hour on one slide.
    window.setPace(QString(), PaceState::Behind, true);
    window.setSlideTime(QStringLiteral("59:59 / 59:59"), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The size may still settle after exposure, and the limits below are fractions of it, so the
    // grab has to wait.
    QTRY_COMPARE(window.size(), size);
    const QImage shot = window.grab().toImage();
    const int h = size.height();

    // The clock is looked for in the top 34 % of the window: 261 rows of 768, where the digits
    // must span at least 768 / 5 = 153.
    const QRect clockBand(0, 0, size.width(), int(h * 0.34));
    const QRect digits = pixels::inkBox(shot.copy(clockBand), QColor(theme::text), 40);
    QVERIFY2(digits.height() >= h / 5, qPrintable(QString::number(digits.height())));
    // A box as wide as the window would mean ink touching both side edges, as digits that are cut
    // off do.
    QVERIFY(digits.width() < size.width());

    auto *caption = window.findChild<QLabel *>(QStringLiteral("stageCurrentCaption"));
    QVERIFY(caption);
    const QRect captionBand = caption->geometry();
    // A thirtieth of the height is 25 rows at 768 and 36 at 1080. This measures painted ink, not
    // the font's nominal size.
    QVERIFY2(inkHeight(shot, captionBand, QColor(theme::accent)) >= h / 30,
             qPrintable(QString::number(inkHeight(shot, captionBand, QColor(theme::accent)))));
    auto *notes = window.findChild<QLabel *>(QStringLiteral("stageNotes"));
    QVERIFY(notes && notes->isVisible());
    const QRect notesBand = notes->geometry();
    QVERIFY2(inkHeight(shot, notesBand, QColor(theme::text)) >= h / 30,
             qPrintable(QString::number(inkHeight(shot, notesBand, QColor(theme::text)))));

    // Both halves of the pace line whole on the display, and as large as a caption or larger.
    for (const char *name : {"stagePace", "stageSlide"}) {
        auto *label = window.findChild<QLabel *>(QLatin1String(name));
        QVERIFY(label && label->isVisible());
        QVERIFY(label->geometry().right() < size.width());
        // Comparing the text's advance with the room inside the label catches a line cut off at
        // the side, which the ink height would not show.
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 name);
    }
    const QRect paceBand = window.findChild<QLabel *>(QStringLiteral("stagePace"))->geometry();
    // The pace text was set empty, so this ink depends on the paused flag, and it has the paused
    // colour although the state is Behind.
    QVERIFY2(inkHeight(shot, paceBand, QColor(theme::pacePaused)) >= h / 30,
             qPrintable(QString::number(inkHeight(shot, paceBand, QColor(theme::pacePaused)))));
}

void StageWindowTest::clockColoursFollowTheCountdown_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("overtime");
    QTest::addColumn<QColor>("digits");
    QTest::addColumn<QColor>("background");
    const QColor black(Qt::black);
    QTest::newRow("plenty of time") << "12:00"
                                    << "" << false << QColor(theme::text) << black;
    // The warning names the step as a string of seconds: 01:30 is 60 + 30 = 90.
    QTest::newRow("90 s") << "01:30"
                          << "90" << false << QColor(theme::warningSoon) << black;
    QTest::newRow("60 s") << "01:00"
                          << "60" << false << QColor(theme::accent) << black;
    QTest::newRow("30 s") << "00:30"
                          << "30" << false << QColor(theme::warningUrgent) << black;
    // Overtime carries no warning step; the flag changes the background as well as the digits.
    QTest::newRow("overtime") << "-01:05"
                              << "" << true << QColor(theme::warningText) << QColor(theme::danger);
}

void StageWindowTest::clockColoursFollowTheCountdown() {
    QFETCH(QString, text);
    QFETCH(QString, warning);
    QFETCH(bool, overtime);
    QFETCH(QColor, digits);
    QFETCH(QColor, background);
    StageWindow window;
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Set after the window is shown, so this also covers changing a clock already on display.
    window.setCountdown({text, warning, overtime});
    QCOMPARE(window.clockText(), text);
    QCOMPARE(window.overtime(), overtime);
    const QImage shot = window.grab().toImage();
    const QRect band(0, 0, 1024, 240);
    // This corner pixel has to lie clear of the digits, as it stands for the background.
    QVERIFY(pixels::near(shot.pixelColor(20, 20), background));
    QVERIFY(pixels::inkCount(shot, band, digits, 20) > 2000);
    // No digit in the colour of another step.
    for (QRgb other : {theme::warningSoon, theme::accent, theme::warningUrgent}) {
        // The row's own step is left out: at 60 s that is accent, and the other two are still
        // checked. Fewer than 200 stray pixels pass, as smoothed digit edges blend into in-between
        // colours.
        if (QColor(other) != digits)
            QVERIFY(pixels::inkCount(shot, band, QColor(other), 12) < 200);
    }
}

void StageWindowTest::paceAndNotesOnlyWhenThereAreAny_data() {
    // Carried as int and cast back with PaceState(state) in the test.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<bool>("slideOver");
    QTest::newRow("behind") << int(PaceState::Behind) << false << theme::paceBehind << false;
    QTest::newRow("ahead, the slide over") << int(PaceState::Ahead) << false << theme::paceAhead << true;
    QTest::newRow("on time") << int(PaceState::OnTime) << false << theme::paceOnTime << true;
    QTest::newRow("paused while behind") << int(PaceState::Behind) << true << theme::pacePaused << false;
}

// The pace line takes the control window's colours for the same state, so the speaker reads the
// stage as the operator reads the desk.
void StageWindowTest::paceAndNotesOnlyWhenThereAreAny() {
    QFETCH(int, state);
    QFETCH(bool, paused);
    QFETCH(QRgb, colour);
    QFETCH(bool, slideOver);
    StageWindow window;
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *pace = window.findChild<QLabel *>(QStringLiteral("stagePace"));
    auto *notes = window.findChild<QLabel *>(QStringLiteral("stageNotes"));
    QVERIFY(pace && notes);
    // No setter has run yet, so both labels must start out hidden.
    QVERIFY(!pace->isVisible());
    QVERIFY(!notes->isVisible());

    window.setPace(QStringLiteral("+1:10 behind"), PaceState(state), paused);
    QTRY_VERIFY(pace->isVisible());
    const QImage shot = window.grab().toImage();
    QVERIFY(pixels::inkCount(shot, pace->geometry(), QColor(colour), 30) > 100);
    for (QRgb other : {theme::paceBehind, theme::paceAhead, theme::paceOnTime, theme::pacePaused})
        if (other != colour)
            QCOMPARE(pixels::inkCount(shot, pace->geometry(), QColor(other), 20), 0);
    // The hiding is checked without a wait, so setPace must take effect before it returns.
    window.setPace(QString(), PaceState::None, false);
    QVERIFY(!pace->isVisible());

    // The slide's own time: past its budget it takes the colour of "behind", whatever the pace.
    auto *slide = window.findChild<QLabel *>(QStringLiteral("stageSlide"));
    QVERIFY(slide);
    // The pace was cleared just above, so the colour checked here has to come from slideOver.
    window.setSlideTime(QStringLiteral("slide 0:40 / 0:30"), slideOver);
    QTRY_VERIFY(slide->isVisible());
    const QImage slideShot = window.grab().toImage();
    QVERIFY(pixels::inkCount(slideShot, slide->geometry(),
                             QColor(slideOver ? theme::paceBehind : theme::paceOnTime), 30) > 100);
    QCOMPARE(pixels::inkCount(slideShot, slide->geometry(),
                              QColor(slideOver ? theme::paceOnTime : theme::paceBehind), 20),
             0);
    window.setSlideTime(QString(), false);
    QVERIFY(!slide->isVisible());

    // Notes of nothing but spaces and line breaks count as none.
    window.setNotes(QStringLiteral("  \n "));
    QVERIFY(!notes->isVisible());
    window.setNotes(QStringLiteral("Ask who took the ferry today"));
    QVERIFY(notes->isVisible());
}

// Creates the QApplication that qApp refers to and runs the test slots; a _data slot fills the
// table for the test of the same name. The moc include is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(StageWindowTest)
#include "tst_stagewindow.moc"
