#pragma once

#include <QWidget>

// The three diagonal strokes in a resizable panel's lower right corner.
class GripWidget final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GripWidget)
public:
    explicit GripWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
