#pragma once

#include <QAbstractButton>

// A flat triangle button used for the small up/down steppers on the countdown clock.
class ArrowButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArrowButton)
public:
    explicit ArrowButton(bool up, QWidget *parent = nullptr);

    bool isUp() const { return m_up; }
    void setUp(bool up);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_up;
};
