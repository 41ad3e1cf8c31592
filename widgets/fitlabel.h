#pragma once

#include <QLabel>

// A label whose bold font grows and shrinks with the space it is given. The size is set through
// the label's own style sheet so that it wins over the application style sheet's font sizes.
class FitLabel : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FitLabel)
public:
    explicit FitLabel(QWidget *parent = nullptr);
    explicit FitLabel(const QString &text, QWidget *parent = nullptr);

    // Pixels kept free above and below the text (not QLabel's margin, which pads all four sides).
    int fitMargin() const { return m_fitMargin; }
    void setFitMargin(int pixels);

    // Measures the height of a digit instead of the full font height, for all-digit texts.
    bool digitMode() const { return m_digitMode; }
    void setDigitMode(bool on);

    // The point size last applied; 0 until the first fitting.
    double lastPointSize() const { return m_lastPointSize; }

    // Fits the font to the current size and text; runs on every resize. Call it after a text
    // change that alters the text's length, since that can change the size that fits.
    void fitFont();

    // The largest point size between 10 and 600 (searched to within 1 pt) at which text, with
    // every digit counted as the widest one, fits into size. Never below 10.
    static double fittedPointSize(const QString &text, QSize size, int margin, bool digitMode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_fitMargin = 0;
    bool m_digitMode = false;
    double m_lastPointSize = 0;
};
