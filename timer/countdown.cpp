/*
 * Counts a talk's time down from a set duration and turns what is left into the clock's text.
 * Elapsed time is the sum banked in m_elapsedTotalMs plus, while running, the reading since
 * m_runStartedAt, so stopping means banking that reading first. A hold for questions banks it too
 * and notes in m_runAfterHold whether to go on; while m_held is set, m_running stays false.
 * changed() is emitted after the fields are set, so a listener can read the new state at once.
 */
#include "timer/countdown.h"

#include "settings/preferences.h"

#include <QElapsedTimer>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace {

qint64 clampSeconds(qint64 seconds) {
    return std::clamp<qint64>(seconds, 0, Countdown::maxSeconds);
}

} // namespace

Countdown::Countdown(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    m_clock = [started] { return started->elapsed(); };
    // The minute count is clamped when read, before it becomes seconds, so a hand-edited value
    // cannot overflow.
    const qint64 seconds = prefs::timerSeconds.isSet(*m_settings)
                               ? prefs::timerSeconds.read(*m_settings)
                               : prefs::timerMinutes.read(*m_settings) * 60;
    m_durationMs = clampSeconds(seconds) * 1000;
}

qint64 Countdown::remainingMs() const {
    return m_durationMs - m_elapsedTotalMs - (m_running ? runReading() : 0);
}

void Countdown::setPresentationTime(qint64 seconds) {
    applyDuration(seconds, true);
}

void Countdown::setPresentationTimeUnrecorded(qint64 seconds) {
    applyDuration(seconds, false);
}

void Countdown::adjustPresentationTime(int deltaSeconds) {
    setPresentationTime(m_durationMs / 1000 + deltaSeconds);
}

void Countdown::applyDuration(qint64 seconds, bool recorded) {
    const qint64 clamped = clampSeconds(seconds);
    // Compared after clamping, so a step past the limit, such as 36000 plus 60, is no change and
    // leaves no undo step.
    if (clamped * 1000 == m_durationMs)
        return;
    if (recorded)
        Q_EMIT presentationTimeAboutToChange(durationSeconds());
    m_durationMs = clamped * 1000;
    if (recorded)
        prefs::timerSeconds.write(*m_settings, clamped);
    Q_EMIT changed();
}

void Countdown::toggleTimer() {
    m_waitingForSecondSlide = false;
    if (m_held) {
        // The hold must be lifted before start(), which would otherwise only note the wish to run
        // and return.
        m_held = false;
        m_runAfterHold = false;
        start();
    } else if (m_running)
        pause();
    else
        start();
}

void Countdown::start() {
    m_waitingForSecondSlide = false;
    if (m_held) {
        m_runAfterHold = true;
        Q_EMIT changed();
        return;
    }
    if (m_running)
        return;
    m_runStartedAt = m_clock();
    m_running = true;
    Q_EMIT changed();
}

void Countdown::pause() {
    m_runAfterHold = false;
    if (!m_running)
        return;
    m_elapsedTotalMs += runReading();
    m_running = false;
    Q_EMIT changed();
}

Countdown::State Countdown::state() const {
    // Held for questions, it is still a running talk that waits: put back later, it runs on.
    return {m_durationMs, m_elapsedTotalMs + (m_running ? runReading() : 0), m_running || m_runAfterHold,
            m_waitingForSecondSlide};
}

void Countdown::restore(const State &state) {
    m_durationMs = clampSeconds(state.durationMs / 1000) * 1000;
    m_elapsedTotalMs = std::max<qint64>(0, state.elapsedMs);
    // A hold outlives the switch of state: the restored countdown stands still and its running
    // flag waits in m_runAfterHold.
    m_running = state.running && !m_held;
    if (m_held)
        m_runAfterHold = state.running;
    m_runStartedAt = m_clock();
    m_waitingForSecondSlide = state.waitingForSecondSlide && !state.running;
    Q_EMIT changed();
}

void Countdown::holdForQuestions() {
    if (m_held)
        return;
    m_runAfterHold = m_running;
    m_held = true;
    if (m_running) {
        m_elapsedTotalMs += runReading();
        m_running = false;
    }
    Q_EMIT changed();
}

void Countdown::resumeFromQuestions() {
    if (!m_held)
        return;
    m_held = false;
    // Copied and cleared before start(), which emits changed() itself when it sets the countdown
    // going; the other branch emits it for a talk that stays paused.
    const bool run = m_runAfterHold;
    m_runAfterHold = false;
    if (run)
        start();
    else
        Q_EMIT changed();
}

void Countdown::resetTimer() {
    m_waitingForSecondSlide = false;
    stopAndZero();
}

void Countdown::stopAndZero() {
    m_held = false;
    m_runAfterHold = false;
    m_running = false;
    m_elapsedTotalMs = 0;
    Q_EMIT changed();
}

void Countdown::applyPreset(int minutes) {
    // The reset comes first, so the preset begins stopped at full length even when its duration
    // equals the present one and setPresentationTime() does nothing.
    resetTimer();
    setPresentationTime(qint64(minutes) * 60);
}

bool Countdown::autoStart() const {
    return prefs::timerAutoStart.read(*m_settings);
}

void Countdown::setAutoStart(bool on) {
    prefs::timerAutoStart.write(*m_settings, on);
}

void Countdown::startIfAutoStart() {
    if (autoStart() && !m_running)
        start();
}

Countdown::Display Countdown::display() const {
    return displayFor(remainingMs(), started());
}

Countdown::Display Countdown::displayFor(qint64 remainingMs, bool started) {
    Display display;
    qint64 seconds = 0;
    // Overtime drops the part second: -1500 ms shows as -00:01, while -500 ms gives 00:00 without
    // a sign although overtime is already set.
    if (started && remainingMs <= 0) {
        display.overtime = true;
        seconds = -remainingMs / 1000;
    } else if (remainingMs > 0) {
        // Rounded up, so a fresh countdown shows its full length until a whole second is gone.
        seconds = (remainingMs + 999) / 1000;
    }
    display.text = formatSeconds(seconds);
    if (remainingMs <= 0 && seconds > 0)
        display.text.prepend(QLatin1Char('-'));
    if (started && !display.overtime) {
        // Compared with the rounded-up seconds that the text shows: 90000 ms gives 90 and the
        // first warning, 90001 ms gives 91 and none.
        if (seconds <= 30)
            display.warning = QStringLiteral("30");
        else if (seconds <= 60)
            display.warning = QStringLiteral("60");
        else if (seconds <= 90)
            display.warning = QStringLiteral("90");
    }
    return display;
}

QString Countdown::formatSeconds(qint64 seconds) {
    // 3725 seconds gives 1:02:05 and 3599 gives 59:59. Expects zero or more; displayFor() adds the
    // sign itself.
    const qint64 hours = seconds / 3600;
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (hours > 0)
        return QString::number(hours) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':') +
               twoDigits(seconds % 60);
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

void Countdown::setClock(Clock clock) {
    if (m_running) {
        // The old clock must give its last reading before it is replaced, since two clocks may
        // count from different zeros; the new one then marks the start.
        m_elapsedTotalMs += runReading();
        m_clock = std::move(clock);
        m_runStartedAt = m_clock();
    } else {
        m_clock = std::move(clock);
    }
}
