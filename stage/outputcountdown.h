#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class Countdown;
class QAbstractButton;
class QSettings;
class QTimer;
class Show;

// A small countdown in the bottom right corner of the audience's output, for a speaker who has no
// other clock in sight: an overlay of the show, above everything else on the output, switched on
// and off by the "output/countdown" preference. Blackout means black to the audience, so the
// countdown goes with the slide while the output is blacked out. It never takes the mouse.
class OutputCountdown final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputCountdown)
public:
    // Adds itself to the show's overlays; show, countdown and settings must outlive it.
    OutputCountdown(Show *show, Countdown *countdown, QSettings *settings);
    ~OutputCountdown() override;

    bool isOn() const { return m_on; }
    void setOn(bool on);
    void toggle();
    // A checkable button or box that switches it and shows whether it is on.
    void addSwitch(QAbstractButton *button);
    // Where the clock is drawn, in the overlay's coordinates (which are the output's).
    QRect clockRect() const;
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();
    void refresh();

    Show *m_show;
    Countdown *m_countdown;
    QSettings *m_settings;
    QTimer *m_tick;
    QList<QPointer<QAbstractButton>> m_switches;
    QString m_text;
    bool m_overtime = false;
    bool m_on = false;
};
