/*
 * Paints a bare triangle whose direction follows a flag and whose colour follows the mouse,
 * leaving clicks and the pressed state to QAbstractButton.
 */
#include "widgets/arrowbutton.h"

#include "widgets/theme.h"

#include <QPainter>

ArrowButton::ArrowButton(bool up, QWidget *parent)
    : QAbstractButton(parent)
    , m_up(up) {}

void ArrowButton::setUp(bool up) {
    if (m_up == up)
        return;
    m_up = up;
    update();
}

void ArrowButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown()       ? theme::color(theme::text)
                     : underMouse() ? theme::color(theme::accent)
                                    : theme::color(theme::text, 190));

    const QPointF c = QRectF(rect()).center();
    // Y grows downwards, so -4.5 puts the base 4.5 below the centre and the tip 4.5 above it.
    const qreal tip = m_up ? -4.5 : 4.5;
    const QPointF triangle[3] = {{c.x() - 8, c.y() - tip}, {c.x() + 8, c.y() - tip}, {c.x(), c.y() + tip}};
    painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
}
