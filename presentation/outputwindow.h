#pragma once

#include "presentation/pagecanvas.h"

#include <QPointer>

// The borderless full-screen window the audience sees: a page canvas as a top-level window with
// a hidden mouse pointer. Created once, then only shown and hidden.
class OutputWindow final : public PageCanvas {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputWindow)
public:
    OutputWindow();
    ~OutputWindow() override;

    // Lays widget over the whole window and keeps it there through every resize, for a view that
    // takes the place of the page image on the output. The window becomes its parent, which leaves
    // it hidden: showing and hiding it stays with the caller. Null releases the current one.
    void setOverlay(QWidget *widget);
    QWidget *overlay() const { return m_overlay; }

Q_SIGNALS:
    // Emitted by every close, whichever way it came.
    void dismissed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_overlay;
};
