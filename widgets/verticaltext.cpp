/*
 * Sizes and paints one piece of bold text turned a quarter to the left. Changes of text, font or
 * style lead to updateSize(), which fixes the widget to the measured text, and paintEvent()
 * centres the text in it.
 */
#include "widgets/verticaltext.h"

#include "widgets/theme.h"

#include <QEvent>
#include <QPainter>

VerticalText::VerticalText(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text) {
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    setFont(bold);
    updateSize();
}

void VerticalText::setText(const QString &text) {
    m_text = text;
    updateSize();
}

QSize VerticalText::wantedSize() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.height() + 6, metrics.horizontalAdvance(m_text) + 6};
}

void VerticalText::updateSize() {
    const QSize wanted = wantedSize();
    if (size() != wanted || minimumSize() != wanted)
        setFixedSize(wanted);
    update();
}

void VerticalText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(theme::color(theme::accent));
    // With the origin at the bottom left and the axes turned, x runs up the widget, so the
    // rectangle below swaps height and width.
    painter.translate(0, height());
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, m_text);
}

void VerticalText::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateSize();
}
