/*
 * Drives the timer bar through a real window with synthetic clicks, presses and wheel turns, and
 * checks the countdown behind it, the label's text and font, and the colours from the style sheet.
 * init builds settings, countdown and window afresh for every test, and cleanup takes the window
 * down before the countdown it displays. The countdown's time comes from m_now, but the bar's
 * refresh tick and the repeat of a held button run on real timers. Results that depend on such a
 * timer are therefore awaited with QTRY macros, while the direct effect of a click is compared at
 * once.
 */
#include "testpdf.h"
#include "timer/countdown.h"
#include "timer/timerlabel.h"
#include "timer/timerpanel.h"
#include "widgets/arrowbutton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {

// The colour rules the application style sheet has for the bar.
const char *const barStyle = R"(
QWidget#timerBar { background:#152331; }
QWidget#timerBar[overtime="true"] { background:#C62828; }
QLabel#timer { background:transparent; font-weight:bold; color:#FFFFFF; }
QWidget#timerBar[overtime="true"] QLabel#timer { color:#FFEB3B; }
QWidget#timerBar[warning="90"] QLabel#timer { color:#FFD54F; }
QWidget#timerBar[warning="60"] QLabel#timer { color:#FF9C45; }
QWidget#timerBar[warning="30"] QLabel#timer { color:#FF5252; }
)";

// Sends one wheel turn to the middle of the target. delta is in Qt's angle units, where 120 is a
// usual notch, and the pixel delta is left empty. sendEvent delivers the event before it returns,
// so a test can check the result on the next line.
void sendWheel(QWidget *target, int delta) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

class TimerPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void layoutAndNames();
    void startPauseAndReset();
    void presets();
    void displayFollowsTheClock();
    void warningColours_data();
    void warningColours();
    void fontRefitsWhenTheLengthChanges();
    void digitHalves_data();
    void digitHalves();
    void holdingTheDigitsRepeats();
    void hidingStopsTheRepeat();
    void arrowButtons();
    void wheelAccumulates();

private:
    QPoint digitPoint(double xFraction, bool upper) const;

    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<Countdown> m_countdown;
    // The window owns the panel, which is given a raw pointer to m_countdown. Declared later, it
    // is also destroyed earlier.
    std::unique_ptr<QMainWindow> m_window;
    // This pointer and m_clock belong to the window's widget tree, so they dangle after cleanup
    // until init sets them again.
    TimerPanel *m_panel = nullptr;
    TimerLabel *m_clock = nullptr;
    qint64 m_now = 0;
};

void TimerPanelTest::initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("Korlami"));
    QCoreApplication::setApplicationName(QStringLiteral("KorlamiPDFpresenter"));
    // The colour tests read these rules back through the label's palette; without the sheet the
    // expected colours would not appear.
    qApp->setStyleSheet(QString::fromLatin1(barStyle));
}

void TimerPanelTest::init() {
    m_settings = std::make_unique<QSettings>();
    m_settings->clear();
    m_now = 5000000;
    m_countdown = std::make_unique<Countdown>(m_settings.get());
    m_countdown->setClock([this] { return m_now; });
    m_window = std::make_unique<QMainWindow>();
    m_panel = new TimerPanel(m_countdown.get(), m_window.get());
    m_window->setCentralWidget(m_panel);
    m_window->resize(420, 260);
    m_window->show();
    // Waits until the window is on screen, so that the layout has given the label its real size;
    // digitPoint and the arrow positions are computed from it.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_clock = m_panel->clock();
}

void TimerPanelTest::cleanup() {
    m_window.reset();
    m_countdown.reset();
}

// Gives a point in the label: the fraction across picks the digit group, 0.02 the leftmost and
// 0.98 the seconds, and the quarter heights pick the adding or subtracting half. At 0.5 the upper
// point misses the arrow, 18 pixels high, from a label height of 72 on (72 / 4 = 18), which is
// more than the minimum of 66.
QPoint TimerPanelTest::digitPoint(double xFraction, bool upper) const {
    // Clear of the arrows, which sit at the top and bottom centre.
    return {int(m_clock->width() * xFraction), upper ? m_clock->height() / 4 : m_clock->height() * 3 / 4};
}

void TimerPanelTest::layoutAndNames() {
    // The style sheet and the findChild calls select by these object names, so renaming a widget
    // loses its colours or its test.
    QCOMPARE(m_panel->objectName(), QStringLiteral("timerBar"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    QVERIFY(m_panel->testAttribute(Qt::WA_StyledBackground));
    // Compared as a QVariant, so the property has to exist as a bool from the beginning; an unset
    // one would be invalid and not equal to false.
    QCOMPARE(m_panel->property("overtime"), QVariant(false));
    auto *layout = qobject_cast<QVBoxLayout *>(m_panel->layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(6, 4, 6, 4));
    QCOMPARE(layout->spacing(), 3);
    QCOMPARE(layout->itemAt(0)->widget(), m_clock);
    QCOMPARE(layout->stretch(0), 1);

    QCOMPARE(m_clock->objectName(), QStringLiteral("timer"));
    QCOMPARE(m_clock->text(), QStringLiteral("10:00"));
    QCOMPARE(m_clock->minimumSize(), QSize(110, 66));
    QCOMPARE(m_clock->fitMargin(), 18);
    QVERIFY(m_clock->digitMode());

    auto *buttons = layout->itemAt(1)->layout();
    QCOMPARE(buttons->spacing(), 3);
    QCOMPARE(buttons->itemAt(0)->widget()->objectName(), QStringLiteral("timerStart"));
    QCOMPARE(buttons->itemAt(1)->widget()->objectName(), QStringLiteral("timerReset"));
    QCOMPARE(m_panel->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(m_panel->resetButton()->text(), QStringLiteral("Reset"));

    auto *presets = qobject_cast<QBoxLayout *>(layout->itemAt(2)->layout());
    QCOMPARE(presets->spacing(), 4);
    const QList<int> minutes{5, 10, 15, 20, 30, 40, 60};
    QCOMPARE(presets->count(), minutes.size());
    for (int i = 0; i < minutes.size(); ++i) {
        auto *preset = qobject_cast<QPushButton *>(presets->itemAt(i)->widget());
        QCOMPARE(preset->objectName(), QStringLiteral("timerPreset%1").arg(minutes[i]));
        QCOMPARE(preset->text(), QString::number(minutes[i]));
        QCOMPARE(preset->toolTip(),
                 QStringLiteral("Set the presentation time to %1 minutes").arg(minutes[i]));
        QCOMPARE(preset->focusPolicy(), Qt::NoFocus);
        QCOMPARE(presets->stretch(i), 1);
    }

    const struct {
        ArrowButton *button;
        const char *name;
        const char *toolTip;
        bool up;
    } arrows[] = {{m_clock->upButton(), "timerUp", "Add 1 minute", true},
                  {m_clock->downButton(), "timerDown", "Subtract 1 minute", false}};
    for (const auto &arrow : arrows) {
        QCOMPARE(arrow.button->objectName(), QLatin1String(arrow.name));
        QCOMPARE(m_panel->findChild<ArrowButton *>(QLatin1String(arrow.name)), arrow.button);
        QCOMPARE(arrow.button->toolTip(), QLatin1String(arrow.toolTip));
        QCOMPARE(arrow.button->isUp(), arrow.up);
        QCOMPARE(arrow.button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(arrow.button->size(), QSize(32, 18));
        QVERIFY(arrow.button->autoRepeat());
        QCOMPARE(arrow.button->autoRepeatDelay(), 450);
        QCOMPARE(arrow.button->autoRepeatInterval(), 80);
        QCOMPARE(arrow.button->cursor().shape(), Qt::PointingHandCursor);
    }
    // The arrows sit centred on the label: x is half of what is left beside their 32 pixels, and
    // the lower one ends at the bottom edge. After a resize they have to be placed again, which
    // may come with a later event, hence the wait below.
    const int x = (m_clock->width() - 32) / 2;
    QCOMPARE(m_clock->upButton()->pos(), QPoint(x, 0));
    QCOMPARE(m_clock->downButton()->pos(), QPoint(x, m_clock->height() - 18));
    m_window->resize(520, 330);
    QTRY_COMPARE(m_clock->downButton()->pos(), QPoint((m_clock->width() - 32) / 2, m_clock->height() - 18));
}

void TimerPanelTest::startPauseAndReset() {
    QTest::mouseClick(m_panel->startButton(), Qt::LeftButton);
    QVERIFY(m_countdown->running());
    QCOMPARE(m_panel->startButton()->text(), QStringLiteral("Pause"));
    // 600 - 61 = 539 s, so 08:59. The pausing click updates the label itself, as no wait precedes
    // the comparison.
    m_now += 61000;
    QTest::mouseClick(m_panel->startButton(), Qt::LeftButton);
    QVERIFY(!m_countdown->running());
    QCOMPARE(m_panel->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(m_clock->text(), QStringLiteral("08:59"));

    QTest::mouseClick(m_panel->resetButton(), Qt::LeftButton);
    QCOMPARE(m_countdown->elapsedTotalMs(), 0);
    QCOMPARE(m_clock->text(), QStringLiteral("10:00"));
}

void TimerPanelTest::presets() {
    QTest::mouseClick(m_panel->startButton(), Qt::LeftButton);
    m_now += 3000;
    auto *preset = m_panel->findChild<QPushButton *>(QStringLiteral("timerPreset40"));
    QTest::mouseClick(preset, Qt::LeftButton);
    // A preset stops the running countdown and drops its 3 s, so the full 40:00 shows.
    QVERIFY(!m_countdown->running());
    QCOMPARE(m_countdown->elapsedTotalMs(), 0);
    QCOMPARE(m_countdown->durationMs(), 2400000);
    QCOMPARE(m_clock->text(), QStringLiteral("40:00"));
    QCOMPARE(m_panel->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(m_settings->value(QStringLiteral("timer/seconds")).toInt(), 2400);
}

void TimerPanelTest::displayFollowsTheClock() {
    QTest::mouseClick(m_panel->startButton(), Qt::LeftButton);
    // The refresh tick picks the time up; no event is needed.
    m_now += 800;
    QTRY_COMPARE(m_countdown->remainingMs(), 599200);
    QCOMPARE(m_clock->text(), QStringLiteral("10:00"));
    m_now += 200;
    QTRY_COMPARE(m_clock->text(), QStringLiteral("09:59"));
    QCOMPARE(m_panel->property("overtime"), QVariant(false));

    m_now += 599000;
    QTRY_COMPARE(m_clock->text(), QStringLiteral("00:00"));
    // Text and property change in the same refresh, so this needs no wait of its own.
    QCOMPARE(m_panel->property("overtime"), QVariant(true));
    m_now += 1000;
    QTRY_COMPARE(m_clock->text(), QStringLiteral("-00:01"));

    // Paused in overtime: the bar stays red and the time stands.
    QTest::mouseClick(m_panel->startButton(), Qt::LeftButton);
    m_now += 50000;
    // Called directly, so the check does not depend on a tick coming while paused.
    m_panel->refresh();
    QCOMPARE(m_clock->text(), QStringLiteral("-00:01"));
    QCOMPARE(m_panel->property("overtime"), QVariant(true));
    // A style sheet rule on a property takes effect when the widget is polished again, so this
    // colour shows that changing the property did that.
    QCOMPARE(m_clock->palette().color(m_clock->foregroundRole()), QColor(QStringLiteral("#FFEB3B")));
}

// The limits are exact: 90, 60 and 30 s open their band, and 91 s is still white. At zero the
// warning is empty and the overtime colour applies.
void TimerPanelTest::warningColours_data() {
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("colour");
    QTest::newRow("91 s") << 91 << ""
                          << "#FFFFFF";
    QTest::newRow("90 s") << 90 << "90"
                          << "#FFD54F";
    QTest::newRow("60 s") << 60 << "60"
                          << "#FF9C45";
    QTest::newRow("30 s") << 30 << "30"
                          << "#FF5252";
    QTest::newRow("zero") << 0 << ""
                          << "#FFEB3B";
}

void TimerPanelTest::warningColours() {
    QFETCH(int, remaining);
    QFETCH(QString, warning);
    QFETCH(QString, colour);
    // 200 s lies above the highest band, so the test begins in white and jumps straight to the
    // wanted time left, such as 110 s forward for 90.
    m_countdown->setPresentationTime(200);
    QCOMPARE(m_clock->palette().color(m_clock->foregroundRole()), QColor(QStringLiteral("#FFFFFF")));
    QTest::mouseClick(m_panel->startButton(), Qt::LeftButton);
    m_now += (200 - remaining) * 1000;
    QTRY_COMPARE(m_clock->palette().color(m_clock->foregroundRole()), QColor(colour));
    QCOMPARE(m_panel->property("warning").toString(), warning);
    QCOMPARE(m_panel->property("overtime").toBool(), remaining == 0);

    // A reset takes the colours away again.
    QTest::mouseClick(m_panel->resetButton(), Qt::LeftButton);
    QCOMPARE(m_panel->property("warning").toString(), QString());
    QCOMPARE(m_panel->property("overtime"), QVariant(false));
    QCOMPARE(m_clock->palette().color(m_clock->foregroundRole()), QColor(QStringLiteral("#FFFFFF")));
}

void TimerPanelTest::fontRefitsWhenTheLengthChanges() {
    // A narrow bar, so that the width limits the font.
    m_window->resize(200, 400);
    QTRY_VERIFY(m_clock->lastPointSize() > 0);
    m_countdown->setPresentationTime(3600);
    QCOMPARE(m_clock->text(), QStringLiteral("1:00:00"));
    const double hours = m_clock->lastPointSize();
    // The font follows the length of the text: 1:00:00 has seven characters, 59:59 has five and
    // gets a larger size in the same width. The sign makes -00:01 six characters, so the size
    // drops again.
    m_countdown->setPresentationTime(3599);
    QCOMPARE(m_clock->text(), QStringLiteral("59:59"));
    const double minutes = m_clock->lastPointSize();
    QVERIFY2(minutes > hours, qPrintable(QStringLiteral("%1 vs %2").arg(minutes).arg(hours)));

    m_countdown->setPresentationTime(0);
    QTest::mouseClick(m_panel->startButton(), Qt::LeftButton);
    m_now += 1000;
    QTRY_COMPARE(m_clock->text(), QStringLiteral("-00:01"));
    QVERIFY(m_clock->lastPointSize() < minutes);
}

// A click changes the group under it by one step: an hour, a minute or ten seconds, up in the
// upper half and down in the lower. The group depends on the text shown, so the left edge means
// minutes in 10:00 and hours in 1:00:00. Results stay within 0 and 36000 s.
void TimerPanelTest::digitHalves_data() {
    QTest::addColumn<int>("duration");
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<int>("expected");
    QTest::newRow("upper minutes") << 600 << 0.02 << true << 660;
    QTest::newRow("lower minutes") << 600 << 0.02 << false << 540;
    QTest::newRow("upper seconds") << 600 << 0.98 << true << 610;
    QTest::newRow("lower seconds") << 600 << 0.98 << false << 590;
    QTest::newRow("upper hours") << 3600 << 0.02 << true << 7200;
    QTest::newRow("lower hours") << 3600 << 0.02 << false << 0;
    QTest::newRow("middle of three groups") << 3600 << 0.5 << true << 3660;
    QTest::newRow("seconds of three groups") << 3600 << 0.98 << false << 3590;
    QTest::newRow("clamped at the top") << 36000 << 0.98 << true << 36000;
}

void TimerPanelTest::digitHalves() {
    QFETCH(int, duration);
    QFETCH(double, x);
    QFETCH(bool, upper);
    QFETCH(int, expected);
    m_countdown->setPresentationTime(duration);
    QTest::mouseClick(m_clock, Qt::LeftButton, Qt::NoModifier, digitPoint(x, upper));
    QCOMPARE(m_countdown->durationSeconds(), expected);
    // Only the left button adjusts.
    QTest::mouseClick(m_clock, Qt::RightButton, Qt::NoModifier, digitPoint(x, upper));
    QCOMPARE(m_countdown->durationSeconds(), expected);
}

void TimerPanelTest::holdingTheDigitsRepeats() {
    m_countdown->setPresentationTime(330);
    auto *repeat = m_clock->findChild<QTimer *>(QStringLiteral("repeatTimer"));
    QVERIFY(repeat);
    QTest::mousePress(m_clock, Qt::LeftButton, Qt::NoModifier, digitPoint(0.02, false));
    // The press itself takes off the first minute, 330 - 60, and then the long delay of 450 ms
    // begins.
    QCOMPARE(m_countdown->durationSeconds(), 270);
    QVERIFY(repeat->isActive());
    QCOMPARE(repeat->interval(), 450);
    // The first repeat switches to the short interval.
    QTRY_VERIFY(m_countdown->durationSeconds() <= 210);
    QCOMPARE(repeat->interval(), 80);
    // Keeps going down to zero and stays there.
    QTRY_COMPARE(m_countdown->durationSeconds(), 0);
    // The last step went from 30 s to 0, as 30 - 60 is cut off at zero.
    QTest::mouseRelease(m_clock, Qt::LeftButton, Qt::NoModifier, digitPoint(0.02, false));
    QVERIFY(!repeat->isActive());

    // A second hold starts with the long delay again.
    QTest::mousePress(m_clock, Qt::LeftButton, Qt::NoModifier, digitPoint(0.98, true));
    QCOMPARE(m_countdown->durationSeconds(), 10);
    QCOMPARE(repeat->interval(), 450);
    QTRY_VERIFY(m_countdown->durationSeconds() >= 30);
    QTest::mouseRelease(m_clock, Qt::LeftButton, Qt::NoModifier, digitPoint(0.98, true));
    QVERIFY(!repeat->isActive());
}

void TimerPanelTest::hidingStopsTheRepeat() {
    auto *repeat = m_clock->findChild<QTimer *>(QStringLiteral("repeatTimer"));
    QTest::mousePress(m_clock, Qt::LeftButton, Qt::NoModifier, digitPoint(0.02, true));
    QVERIFY(repeat->isActive());
    // The button is still down when the window disappears, and a hidden label may get no release.
    // Without a stop on hiding, the repeat would go on changing the duration.
    m_window->hide();
    QVERIFY(!repeat->isActive());
}

void TimerPanelTest::arrowButtons() {
    QTest::mouseClick(m_clock->upButton(), Qt::LeftButton);
    QCOMPARE(m_countdown->durationSeconds(), 660);
    // A short click counts as one step, although the arrow repeats when held: 600, 660, 600, 540.
    QTest::mouseClick(m_clock->downButton(), Qt::LeftButton);
    QTest::mouseClick(m_clock->downButton(), Qt::LeftButton);
    QCOMPARE(m_countdown->durationSeconds(), 540);

    // Held, the arrow repeats.
    QTest::mousePress(m_clock->upButton(), Qt::LeftButton);
    QTRY_VERIFY(m_countdown->durationSeconds() >= 540 + 3 * 60);
    QTest::mouseRelease(m_clock->upButton(), Qt::LeftButton);
    // Taken after the release, because the number of repeats varies with timing; the next click is
    // measured against it.
    const int afterRelease = m_countdown->durationSeconds();
    QTest::mouseClick(m_clock->upButton(), Qt::LeftButton);
    QCOMPARE(m_countdown->durationSeconds(), afterRelease + 60);
}

void TimerPanelTest::wheelAccumulates() {
    // Half a notch is kept and changes nothing until a second half completes 120, which is worth
    // one minute.
    sendWheel(m_clock, 60);
    QCOMPARE(m_countdown->durationSeconds(), 600);
    sendWheel(m_clock, 60);
    QCOMPARE(m_countdown->durationSeconds(), 660);

    // Anywhere on the bar: buttons, arrows and the bar itself.
    sendWheel(m_panel->findChild<QPushButton *>(QStringLiteral("timerPreset5")), 240);
    QCOMPARE(m_countdown->durationSeconds(), 780);
    sendWheel(m_clock->downButton(), -120);
    QCOMPARE(m_countdown->durationSeconds(), 720);
    sendWheel(m_panel, -360);
    QCOMPARE(m_countdown->durationSeconds(), 540);

    // A remainder keeps its sign and adds up with later turns either way.
    sendWheel(m_panel->startButton(), -90);
    // -90 and -40 make -130: one step down to 480 s with -10 kept. Then 100 brings the sum to 90,
    // still no step, and 50 brings it to 140, which gives one step up to 540 s. The turns go to
    // different widgets, so the bar keeps one common remainder.
    sendWheel(m_panel->startButton(), -40);
    QCOMPARE(m_countdown->durationSeconds(), 480);
    sendWheel(m_clock, 100);
    QCOMPARE(m_countdown->durationSeconds(), 480);
    sendWheel(m_clock, 50);
    QCOMPARE(m_countdown->durationSeconds(), 540);
    // Wheel turns on the bar do not leak to the window.
    QCOMPARE(m_countdown->elapsedTotalMs(), 0);
}

int main(int argc, char **argv) {
    testpdf::isolateUserFolders();
    // Widgets need a QApplication, and initTestCase sets the style sheet on it through qApp.
    QApplication app(argc, argv);
    TimerPanelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timerpanel.moc"
