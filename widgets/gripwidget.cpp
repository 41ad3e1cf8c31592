/*
 * Draws parallel diagonal strokes measured from the right and bottom edges, so they keep to the
 * corner at any widget size.
 */
#include "widgets/gripwidget.h"

#include "widgets/theme.h"

#include <QPainter>

GripWidget::GripWidget(QWidget *parent)
    : QWidget(parent) {}

void GripWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::color(theme::accent), 1.5));
    const qreal w = width();
    const qreal h = height();
    // Each n sets one stroke's length.
    for (const qreal n : {-7.0, -11.0, -15.0})
        painter.drawLine(QPointF(w + n, h - 3), QPointF(w - 3, h + n));
}
