/*
 * Checks a countdown's arithmetic, its start and pause states and the settings it stores, without
 * waiting for real time. Before a test function or data row runs, Qt Test calls init, which drops
 * the old countdown and empties the settings; the test then stores whatever preferences it needs
 * and calls makeCountdown. From there it moves m_now forward by hand, calls the countdown and
 * compares the numbers, the display text and the signals counted by a QSignalSpy. The clock
 * callback reads m_now at the moment of asking, so a jump in time costs one addition.
 */
#include "testpdf.h"
#include "timer/countdown.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

class CountdownTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void display_data();
    void display();
    void runningAndPausing();
    void resetAndPresets();
    void durationIsClamped_data();
    void durationIsClamped();
    void durationChangesWhileRunning();
    void recordedAndUnrecordedChanges();
    void durationFromPreferences_data();
    void durationFromPreferences();
    void autoStartWhenOutputOpens();
    void waitingForSecondSlide();

private:
    Countdown *makeCountdown();

    // Declared ahead of m_countdown, which is handed a raw pointer to it: members are destroyed in
    // reverse order, so the countdown goes first.
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<Countdown> m_countdown;
    qint64 m_now = 0;
};

void CountdownTest::initTestCase() {
    // A QSettings built without arguments takes its location from these two names, so they have to
    // be set before init builds the first one.
    QCoreApplication::setOrganizationName(QStringLiteral("Korlami"));
    QCoreApplication::setApplicationName(QStringLiteral("KorlamiPDFpresenter"));
}

void CountdownTest::init() {
    m_countdown.reset();
    m_settings = std::make_unique<QSettings>();
    m_settings->clear();
    m_now = 1000000;
}

// The fixture keeps ownership; the returned pointer is valid until the next makeCountdown or init.
// Preferences that the countdown should begin with have to be in m_settings before this call.
Countdown *CountdownTest::makeCountdown() {
    m_countdown = std::make_unique<Countdown>(m_settings.get());
    m_countdown->setClock([this] { return m_now; });
    return m_countdown.get();
}

// The text counts seconds rounded up, so a second is shown until it has wholly passed: 599200 ms
// gives 600 s, hence 10:00, and 599000 ms gives 09:59. Rounding up below zero moves towards zero,
// so -999 ms is still 00:00 and -1000 ms is the first -00:01.
void CountdownTest::display_data() {
    QTest::addColumn<qint64>("remainingMs");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("overtime");

    QTest::newRow("fresh ten minutes") << qint64(600000) << false << "10:00"
                                       << "" << false;
    QTest::newRow("9:59.2 left") << qint64(599200) << true << "10:00"
                                 << "" << false;
    QTest::newRow("one millisecond gone") << qint64(599999) << true << "10:00"
                                          << "" << false;
    QTest::newRow("a whole second gone") << qint64(599000) << true << "09:59"
                                         << "" << false;
    // Overtime begins at zero itself, before the text turns negative, but it needs a start: the
    // idle row with the same zero has none.
    QTest::newRow("exactly zero") << qint64(0) << true << "00:00"
                                  << "" << true;
    QTest::newRow("under a second over") << qint64(-999) << true << "00:00"
                                         << "" << true;
    QTest::newRow("one second over") << qint64(-1000) << true << "-00:01"
                                     << "" << true;
    QTest::newRow("an hour over") << qint64(-3600000) << true << "-1:00:00"
                                  << "" << true;
    QTest::newRow("idle without duration") << qint64(0) << false << "00:00"
                                           << "" << false;
    QTest::newRow("just above 90 s") << qint64(90001) << true << "01:31"
                                     << "" << false;
    // A warning band includes its upper end: 90000 ms is already in the 90 band, 90001 ms has no
    // warning. The band lasts until 60000 ms, where the next takes over.
    QTest::newRow("90 s") << qint64(90000) << true << "01:30"
                          << "90" << false;
    QTest::newRow("61 s") << qint64(61000) << true << "01:01"
                          << "90" << false;
    QTest::newRow("60 s") << qint64(60000) << true << "01:00"
                          << "60" << false;
    QTest::newRow("31 s") << qint64(30001) << true << "00:31"
                          << "60" << false;
    QTest::newRow("30 s") << qint64(30000) << true << "00:30"
                          << "30" << false;
    QTest::newRow("last millisecond") << qint64(1) << true << "00:01"
                                      << "30" << false;
    QTest::newRow("idle at 30 s has no colour") << qint64(30000) << false << "00:30"
                                                << "" << false;
    // From 3600 s on, an hours part appears without a leading zero; below that the minutes are
    // padded to two digits. 3725 s is 1 h, 2 min and 5 s, so 1:02:05.
    QTest::newRow("one hour") << qint64(3600000) << false << "1:00:00"
                              << "" << false;
    QTest::newRow("just under an hour") << qint64(3599000) << true << "59:59"
                                        << "" << false;
    QTest::newRow("ten hours") << qint64(36000000) << false << "10:00:00"
                               << "" << false;
    QTest::newRow("hours with padding") << qint64(3725000) << false << "1:02:05"
                                        << "" << false;
}

void CountdownTest::display() {
    QFETCH(qint64, remainingMs);
    QFETCH(bool, started);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    QFETCH(bool, overtime);
    const Countdown::Display display = Countdown::displayFor(remainingMs, started);
    QCOMPARE(display.text, text);
    QCOMPARE(display.warning, warning);
    QCOMPARE(display.overtime, overtime);
}

void CountdownTest::runningAndPausing() {
    Countdown *countdown = makeCountdown();
    QSignalSpy changed(countdown, &Countdown::changed);
    QCOMPARE(countdown->durationMs(), 600000);
    QVERIFY(!countdown->started());

    countdown->toggleTimer();
    QVERIFY(countdown->running());
    m_now += 800;
    QCOMPARE(countdown->remainingMs(), 599200);
    QCOMPARE(countdown->display().text, QStringLiteral("10:00"));

    m_now += 1200;
    countdown->toggleTimer();
    QVERIFY(!countdown->running());
    // A paused countdown is stopped but still counts as started, which keeps overtime on the
    // display further down.
    QVERIFY(countdown->started());
    QCOMPARE(countdown->elapsedTotalMs(), 2000);
    // Time that passes during a pause is not counted: 600000 - 2000 stays 598000.
    m_now += 60000;
    QCOMPARE(countdown->remainingMs(), 598000);

    countdown->toggleTimer();
    m_now += 598000;
    QCOMPARE(countdown->display().text, QStringLiteral("00:00"));
    QVERIFY(countdown->display().overtime);
    m_now += 1000;
    QCOMPARE(countdown->display().text, QStringLiteral("-00:01"));

    // Pausing in overtime keeps the overtime and the frozen time.
    m_now += 4000;
    countdown->pause();
    m_now += 100000;
    QCOMPARE(countdown->display().text, QStringLiteral("-00:05"));
    QVERIFY(countdown->display().overtime);
    // One signal for each start, pause, resume and final pause. The clock jumps and the display
    // queries in between add none.
    QCOMPARE(changed.size(), 4);
}

void CountdownTest::resetAndPresets() {
    Countdown *countdown = makeCountdown();
    countdown->start();
    m_now += 5000;
    countdown->resetTimer();
    QVERIFY(!countdown->running());
    QCOMPARE(countdown->elapsedTotalMs(), 0);
    QCOMPARE(countdown->display().text, QStringLiteral("10:00"));

    countdown->start();
    m_now += 7000;
    QSignalSpy aboutToChange(countdown, &Countdown::presentationTimeAboutToChange);
    // A preset is given in minutes but stored in seconds: 5 becomes 300 s, or 300000 ms.
    countdown->applyPreset(5);
    QVERIFY(!countdown->running());
    QCOMPARE(countdown->elapsedTotalMs(), 0);
    QCOMPARE(countdown->durationMs(), 300000);
    QCOMPARE(m_settings->value(QStringLiteral("timer/seconds")).toInt(), 300);
    QCOMPARE(aboutToChange.size(), 1);

    // The preset of the current length still stops and zeroes, and records nothing.
    countdown->start();
    m_now += 7000;
    countdown->applyPreset(5);
    QCOMPARE(countdown->elapsedTotalMs(), 0);
    QVERIFY(!countdown->running());
    QCOMPARE(aboutToChange.size(), 1);

    // With no duration, starting goes straight into overtime.
    countdown->applyPreset(0);
    QVERIFY(!countdown->display().overtime);
    countdown->start();
    QVERIFY(countdown->display().overtime);
    QCOMPARE(countdown->display().text, QStringLiteral("00:00"));
}

// The allowed range is 0 to 36000 s. The two extreme rows need the limit applied before the
// seconds are turned into milliseconds, since multiplying them by 1000 would overflow a qint64.
void CountdownTest::durationIsClamped_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("above ten hours") << qint64(36001) << qint64(36000);
    QTest::newRow("negative") << qint64(-5) << qint64(0);
    QTest::newRow("largest number") << std::numeric_limits<qint64>::max() << qint64(36000);
    QTest::newRow("smallest number") << std::numeric_limits<qint64>::min() << qint64(0);
    QTest::newRow("inside") << qint64(4321) << qint64(4321);
}

void CountdownTest::durationIsClamped() {
    QFETCH(qint64, seconds);
    QFETCH(qint64, stored);
    Countdown *countdown = makeCountdown();
    countdown->setPresentationTime(seconds);
    QCOMPARE(countdown->durationMs(), stored * 1000);
    QCOMPARE(m_settings->value(QStringLiteral("timer/seconds")).toLongLong(), stored);
}

// A change of duration keeps the elapsed time, so the time left moves by the same amount: after 30
// s, cutting 120 s to 60 s leaves 30 s.
void CountdownTest::durationChangesWhileRunning() {
    Countdown *countdown = makeCountdown();
    countdown->setPresentationTime(120);
    countdown->start();
    m_now += 30000;
    countdown->adjustPresentationTime(-60);
    QVERIFY(countdown->running());
    QCOMPARE(countdown->durationMs(), 60000);
    QCOMPARE(countdown->remainingMs(), 30000);
    QCOMPARE(countdown->display().warning, QStringLiteral("30"));

    // Taking time away can move a running countdown into overtime at once, and back out.
    countdown->adjustPresentationTime(-60);
    QCOMPARE(countdown->display().text, QStringLiteral("-00:30"));
    QVERIFY(countdown->display().overtime);
    // The duration goes from 0 to 10 s with 30 s elapsed, so 20 s of overtime remain; another 60 s
    // makes 70 - 30 = 40 s left.
    countdown->adjustPresentationTime(10);
    QCOMPARE(countdown->display().text, QStringLiteral("-00:20"));
    countdown->adjustPresentationTime(60);
    QCOMPARE(countdown->display().text, QStringLiteral("00:40"));
    QVERIFY(!countdown->display().overtime);
    countdown->adjustPresentationTime(-100000);
    QCOMPARE(countdown->durationMs(), 0);
}

void CountdownTest::recordedAndUnrecordedChanges() {
    Countdown *countdown = makeCountdown();
    QList<QPair<int, qint64>> seen;
    // The slot runs inside the setter, before the new duration is in place: it gets the previous
    // length in seconds, and durationMs still returns the old value. A handler that saves the old
    // state depends on that order.
    connect(countdown, &Countdown::presentationTimeAboutToChange, this, [&](int previous) {
        seen.append({previous, countdown->durationMs()});
    });
    QSignalSpy changed(countdown, &Countdown::changed);

    // 600 s is already the default, so setting it is no change: no signal is sent and no
    // preference is written.
    countdown->setPresentationTime(600);
    QVERIFY(seen.isEmpty());
    QCOMPARE(changed.size(), 0);
    QVERIFY(!m_settings->contains(QStringLiteral("timer/seconds")));

    countdown->setPresentationTime(660);
    QCOMPARE(seen, (QList<QPair<int, qint64>>{{600, 600000}}));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_settings->value(QStringLiteral("timer/seconds")).toInt(), 660);

    // The unrecorded setter changes the duration and sends changed, but it skips the advance
    // signal and leaves the stored 660 s alone.
    countdown->setPresentationTimeUnrecorded(1800);
    QCOMPARE(countdown->durationMs(), 1800000);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(m_settings->value(QStringLiteral("timer/seconds")).toInt(), 660);
}

// Seconds take precedence over minutes, and 600 s applies when neither is stored. An invalid
// QVariant stands for a missing key. The limit of 36000 s holds here too, and a minute count has
// to be limited before the multiplication by 60, which the largest and smallest qint64 would
// overflow.
void CountdownTest::durationFromPreferences_data() {
    QTest::addColumn<QVariant>("seconds");
    QTest::addColumn<QVariant>("minutes");
    QTest::addColumn<qint64>("durationMs");
    QTest::newRow("nothing stored") << QVariant() << QVariant() << qint64(600000);
    QTest::newRow("minutes only") << QVariant() << QVariant(25) << qint64(1500000);
    QTest::newRow("seconds win") << QVariant(90) << QVariant(25) << qint64(90000);
    QTest::newRow("seconds clamped") << QVariant(50000) << QVariant() << qint64(36000000);
    QTest::newRow("negative seconds") << QVariant(-4) << QVariant() << qint64(0);
    QTest::newRow("minutes beyond any clock") << QVariant() << QVariant(100000000) << qint64(36000000);
    // Hand-edited counts too large to turn into seconds at all.
    QTest::newRow("largest minute count")
        << QVariant() << QVariant(std::numeric_limits<qint64>::max()) << qint64(36000000);
    QTest::newRow("smallest minute count")
        << QVariant() << QVariant(std::numeric_limits<qint64>::min()) << qint64(0);
    // Settings kept as text, as in an INI file, hand numbers back as strings, so a string has to
    // be parsed with the full qint64 range.
    QTest::newRow("minute count as text")
        << QVariant() << QVariant(QStringLiteral("9223372036854775807")) << qint64(36000000);
}

void CountdownTest::durationFromPreferences() {
    QFETCH(QVariant, seconds);
    QFETCH(QVariant, minutes);
    QFETCH(qint64, durationMs);
    if (seconds.isValid())
        m_settings->setValue(QStringLiteral("timer/seconds"), seconds);
    if (minutes.isValid())
        m_settings->setValue(QStringLiteral("timer/minutes"), minutes);
    Countdown *countdown = makeCountdown();
    QCOMPARE(countdown->durationMs(), durationMs);
    QVERIFY(!countdown->started());
}

void CountdownTest::autoStartWhenOutputOpens() {
    Countdown *countdown = makeCountdown();
    QVERIFY(!countdown->autoStart());
    countdown->startIfAutoStart();
    QVERIFY(!countdown->running());

    countdown->setAutoStart(true);
    QCOMPARE(m_settings->value(QStringLiteral("timer/autoStart")).toBool(), true);
    countdown->startIfAutoStart();
    QVERIFY(countdown->running());
    m_now += 3000;
    // Opening the output again does not restart a running countdown.
    countdown->startIfAutoStart();
    // The 3 s already run still count: 600000 - 3000.
    QCOMPARE(countdown->remainingMs(), 597000);

    countdown->setAutoStart(false);
    QCOMPARE(m_settings->value(QStringLiteral("timer/autoStart")).toBool(), false);
}

void CountdownTest::waitingForSecondSlide() {
    Countdown *countdown = makeCountdown();
    const QList<std::function<void()>> clearing{
        [&] { countdown->toggleTimer(); }, [&] { countdown->resetTimer(); },
        [&] { countdown->applyPreset(20); }, [&] { countdown->start(); }};
    for (const auto &operation : clearing) {
        // Stops what the previous operation may have started. It comes before the flag is set
        // because a reset clears the flag itself.
        countdown->resetTimer();
        countdown->setWaitingForSecondSlide(true);
        operation();
        QVERIFY(!countdown->waitingForSecondSlide());
    }
    // A duration change or an Open leaves the wait to its owner.
    countdown->resetTimer();
    countdown->setWaitingForSecondSlide(true);
    countdown->setPresentationTimeUnrecorded(120);
    // stopAndZero differs from resetTimer in this point: it leaves the flag set.
    countdown->stopAndZero();
    QVERIFY(countdown->waitingForSecondSlide());
}

int main(int argc, char **argv) {
    testpdf::isolateUserFolders();
    QCoreApplication app(argc, argv);
    CountdownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_countdown.moc"
