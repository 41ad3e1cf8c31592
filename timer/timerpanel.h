#pragma once

#include <QWidget>

class Countdown;
class Pace;
class QLabel;
class QPushButton;
class QTimer;
class TimerLabel;

// The countdown bar: the clock, Start/Pause and Reset, and the preset buttons. It shows the
// countdown's state and turns the countdown's warning and overtime states into the dynamic
// properties "warning" and "overtime" that the style sheet colours by. The mouse wheel anywhere
// on the bar adds or subtracts a minute per notch.
class TimerPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimerPanel)
public:
    static constexpr int refreshIntervalMs = 200;

    // countdown must outlive the panel.
    explicit TimerPanel(Countdown *countdown, QWidget *parent = nullptr);
    ~TimerPanel() override;

    // Shows the talk's pace under the clock: this slide's time against its budget and how far the
    // talk is ahead or behind. pace must outlive the panel.
    void setPace(Pace *pace);
    // A rehearsal runs: said before the pace, so that its times are never taken for the talk's.
    void setRehearsing(bool rehearsing);

    TimerLabel *clock() const { return m_clock; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *resetButton() const { return m_reset; }

    // Brings the clock, the start button and the colour properties in line with the countdown.
    // Runs on every countdown change and every refreshIntervalMs.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void handleWheel(QWheelEvent *event);
    void refreshPace();

    Countdown *m_countdown;
    TimerLabel *m_clock;
    QPushButton *m_start;
    QPushButton *m_reset;
    Pace *m_pace = nullptr;
    QWidget *m_paceRow = nullptr;
    QLabel *m_slide = nullptr;
    QLabel *m_paceLabel = nullptr;
    QTimer *m_refreshTimer;
    int m_wheelRemainder = 0;
    bool m_rehearsing = false;
};
