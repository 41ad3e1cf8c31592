#pragma once

#include <QWidget>

// Bold orange text read from bottom to top, for the title of a collapsed side tab. The widget
// takes exactly the size of its text and never lets a layout shrink it below that.
class VerticalText final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VerticalText)
public:
    explicit VerticalText(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Also applies the size rule, so the widget always fits the new text.
    void setText(const QString &text);

    // (font height + 6) wide and (text advance + 6) high.
    QSize wantedSize() const;
    // Fixes the widget at wantedSize(), or only repaints when it is already fixed there.
    void updateSize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
};
