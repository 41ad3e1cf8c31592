/*
 * Finds the largest bold font that fits the label by bisection and applies it through the label's
 * own style sheet. A resize runs the fitting, whereas the setters only announce new size hints, so
 * the font follows at the next resize or fitFont() call.
 */
#include "widgets/fitlabel.h"

#include <QApplication>
#include <QFontMetricsF>

#include <cmath>

namespace {

QFont boldApplicationFont(double pointSize) {
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    font.setPointSizeF(pointSize);
    return font;
}

// Digits have no descenders, so measuring the tight box of an "8" lets them grow into space the
// full font height would reserve.
double textHeight(const QFontMetricsF &metrics, bool digitMode) {
    return digitMode ? metrics.tightBoundingRect(QStringLiteral("8")).height() : metrics.height();
}

} // namespace

FitLabel::FitLabel(QWidget *parent)
    : FitLabel(QString(), parent) {}

FitLabel::FitLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(80, 30);
}

void FitLabel::setFitMargin(int pixels) {
    if (m_fitMargin == pixels)
        return;
    m_fitMargin = pixels;
    updateGeometry();
}

void FitLabel::setDigitMode(bool on) {
    if (m_digitMode == on)
        return;
    m_digitMode = on;
    updateGeometry();
}

double FitLabel::fittedPointSize(const QString &text, QSize size, int margin, bool digitMode) {
    // Every digit is measured as "8" so that a ticking clock keeps one size.
    QString probe = text;
    for (QChar &c : probe) {
        if (c.isDigit())
            c = QLatin1Char('8');
    }
    // A 200 x 100 label with margin 10 leaves 192 x 72 for the text.
    const double maxWidth = size.width() - 8;
    const double maxHeight = size.height() - 2 * margin - 8;

    double lo = 10;
    double hi = 600;
    // Ten halvings shrink the range of 590 to about 0.58. If no size fits, lo stays at 10, which
    // is returned although it was never measured.
    while (hi - lo > 1) {
        const double mid = (lo + hi) / 2;
        const QFontMetricsF metrics(boldApplicationFont(mid));
        if (metrics.horizontalAdvance(probe) <= maxWidth && textHeight(metrics, digitMode) <= maxHeight)
            lo = mid;
        else
            hi = mid;
    }
    return std::floor(lo);
}

void FitLabel::fitFont() {
    const double size = fittedPointSize(text(), this->size(), m_fitMargin, m_digitMode);
    // Setting a style sheet re-polishes the widget, so leave it alone while the size holds.
    if (size == m_lastPointSize)
        return;
    m_lastPointSize = size;
    const QString points = QString::number(size);
    // The ID selector limits the rule to this label; either form replaces a style sheet set on it
    // earlier.
    if (objectName().isEmpty())
        setStyleSheet(QStringLiteral("font-size:%1pt;").arg(points));
    else
        setStyleSheet(QStringLiteral("QLabel#%1 { font-size:%2pt; }").arg(objectName(), points));
}

QSize FitLabel::sizeHint() const {
    // Measured at a fixed 150 pt and not at the fitted size, so fitting cannot feed back into the
    // layout.
    const QFontMetricsF metrics(boldApplicationFont(150));
    const double width = metrics.horizontalAdvance(QStringLiteral("88:88:88")) + 8;
    const double height = textHeight(metrics, m_digitMode) + 2 * m_fitMargin + 8;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize FitLabel::minimumSizeHint() const {
    return {80, 2 * m_fitMargin + 30};
}

void FitLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    fitFont();
}
