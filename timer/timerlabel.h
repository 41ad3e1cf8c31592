#pragma once

#include "widgets/fitlabel.h"

#include <functional>

class ArrowButton;
class QTimer;

// The countdown clock. Its digits are centred on their own height, not the font's, and double
// as buttons: the upper half of the hours, minutes or seconds adds 1 h, 1 min or 10 s, the lower
// half subtracts, and holding repeats. Two small arrows above and below add or subtract a minute.
class TimerLabel final : public FitLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimerLabel)
public:
    explicit TimerLabel(QWidget *parent = nullptr);
    ~TimerLabel() override;

    // Receives every adjustment in seconds, positive or negative.
    void setAdjustHandler(std::function<void(int)> handler) { m_onAdjustSeconds = std::move(handler); }

    // The step a press at x adjusts by: 3600, 60 or 10 for the hours, minutes or seconds
    // digits, 0 outside a time text. The boundaries lie in the middle of the colons.
    int stepAt(int x) const;

    ArrowButton *upButton() const { return m_upButton; }
    ArrowButton *downButton() const { return m_downButton; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void adjust(int seconds);
    void placeArrows();

    std::function<void(int)> m_onAdjustSeconds;
    QTimer *m_repeatTimer;
    int m_repeatStep = 0;
    ArrowButton *m_upButton;
    ArrowButton *m_downButton;
};
