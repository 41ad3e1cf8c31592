/*
 * Lets a push button shrink below the width of its text by painting a shortened copy. The full
 * string stays in text(), so widening the button brings it back.
 */
#include "widgets/elidedbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ElidedButton::ElidedButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent) {}

QSize ElidedButton::minimumSizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    const QSize ellipsis(metrics.horizontalAdvance(QChar(0x2026)), metrics.height());
    // The style adds its frame and padding around the ellipsis, which keeps at least that one
    // character visible at the minimum width.
    const QSize frame = style()->sizeFromContents(QStyle::CT_PushButton, &option, ellipsis, this);
    return {frame.width(), QPushButton::minimumSizeHint().height()};
}

QString ElidedButton::shownText() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style sheet's padding is part of this rectangle, so the text is fitted to what is left.
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, contents.width()));
}

void ElidedButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only this local option gets the short text.
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}
