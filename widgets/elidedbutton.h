#pragma once

#include <QPushButton>

// A text-only push button that elides its text at the right when it is narrower than the text. A plain
// QPushButton centres a text that does not fit and so cuts it at both ends.
class ElidedButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedButton)
public:
    explicit ElidedButton(const QString &text, QWidget *parent = nullptr);

    // Only the frame around an ellipsis, so the button never forces its row wider.
    QSize minimumSizeHint() const override;
    // The text as it is painted at the current size.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
