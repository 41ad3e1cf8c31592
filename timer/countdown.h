#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSettings;

// The presentation countdown: a duration of whole seconds (0 to 10 hours) counted down across
// running periods, with overtime once it passes zero. It keeps the "timer/" preferences and works
// out what the clock shows; the widgets only display it.
class Countdown final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Countdown)
public:
    // A monotonic clock in milliseconds.
    using Clock = std::function<qint64()>;

    static constexpr int maxSeconds = 36000;

    // What the clock shows at one moment.
    struct Display {
        QString text;
        // "90", "60", "30" as the end nears, else empty; never in overtime.
        QString warning;
        bool overtime = false;
    };

    // Everything the countdown holds for one talk, taken at one moment: what a file leaves behind
    // when the show moves to another file and finds again when it comes back.
    struct State {
        qint64 durationMs = 0;
        qint64 elapsedMs = 0;
        bool running = false;
        bool waitingForSecondSlide = false;
    };

    // Reads the duration from settings ("timer/seconds", else "timer/minutes" × 60, clamped);
    // settings must outlive the countdown. Starts stopped with nothing elapsed.
    explicit Countdown(QSettings *settings, QObject *parent = nullptr);

    qint64 durationMs() const { return m_durationMs; }
    int durationSeconds() const { return int(m_durationMs / 1000); }
    bool running() const { return m_running; }
    qint64 elapsedTotalMs() const { return m_elapsedTotalMs; }
    // Running, or paused with time counted.
    bool started() const { return m_running || m_elapsedTotalMs > 0; }
    qint64 remainingMs() const;
    // A file countdown waits for its second slide before it starts.
    bool waitingForSecondSlide() const { return m_waitingForSecondSlide; }
    void setWaitingForSecondSlide(bool waiting) { m_waitingForSecondSlide = waiting; }

    // Sets the duration, clamped to 0..maxSeconds. A real change first emits
    // presentationTimeAboutToChange and is stored as "timer/seconds".
    void setPresentationTime(qint64 seconds);
    // The same change without the undo signal and without storing it: for a playlist file's own
    // countdown and for an undo that puts an earlier value back.
    void setPresentationTimeUnrecorded(qint64 seconds);
    // setPresentationTime(current seconds + delta).
    void adjustPresentationTime(int deltaSeconds);

    void toggleTimer();
    void resetTimer();
    void applyPreset(int minutes);
    // Runs the countdown if it is not running; ends any wait for the second slide.
    void start();
    // Stops the countdown and keeps the time counted so far.
    void pause();
    State state() const;
    // Puts a state back without recording or storing its duration; a running one counts on from
    // now, so the time it spent put aside is not counted.
    void restore(const State &state);
    // Back to the full duration, stopped.
    void stopAndZero();

    // "Pause for questions": the countdown stands still until resumeFromQuestions, whatever would
    // start it meanwhile (a slide change, a file's own countdown); such a start, like a running
    // countdown put back, only makes it run again once resumed. Start and Reset end the pause.
    void holdForQuestions();
    void resumeFromQuestions();
    bool heldForQuestions() const { return m_held; }

    // "timer/autoStart": start the countdown when the output window opens.
    bool autoStart() const;
    void setAutoStart(bool on);
    // To be called when the output window has opened on a screen.
    void startIfAutoStart();

    Display display() const;
    static Display displayFor(qint64 remainingMs, bool started);
    // H:MM:SS from one hour on, else MM:SS.
    static QString formatSeconds(qint64 seconds);

    // Replaces the clock that times the running periods; a running countdown keeps its count.
    void setClock(Clock clock);

Q_SIGNALS:
    // Before a recorded duration change; the owner records its undo step here.
    void presentationTimeAboutToChange(int previousSeconds);
    // After any change of duration, running state or elapsed time.
    void changed();

private:
    void applyDuration(qint64 seconds, bool recorded);
    qint64 runReading() const { return m_clock() - m_runStartedAt; }

    QSettings *m_settings;
    Clock m_clock;
    qint64 m_durationMs = 600000;
    bool m_running = false;
    qint64 m_elapsedTotalMs = 0;
    qint64 m_runStartedAt = 0;
    bool m_waitingForSecondSlide = false;
    bool m_held = false;
    bool m_runAfterHold = false;
};
