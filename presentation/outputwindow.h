#pragma once

#include "presentation/pagecanvas.h"

#include <QList>
#include <QPointer>

// The borderless full-screen window the audience sees: a page canvas as a top-level window with
// a hidden mouse pointer. Created once, then only shown and hidden.
class OutputWindow final : public PageCanvas {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputWindow)
public:
    OutputWindow();
    ~OutputWindow() override;

    // Lays widget over the whole window and keeps it there through every resize, above the page
    // image and above every overlay of a lower layer (of an equal layer, above those added
    // earlier). The window becomes its parent, which leaves it hidden: showing and hiding it stays
    // with the caller. A deleted overlay leaves the list by itself.
    void addOverlay(QWidget *widget, int layer);
    // The live overlays from the lowest to the highest.
    QList<QWidget *> overlays() const;

Q_SIGNALS:
    // Emitted by every close, whichever way it came.
    void dismissed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Overlay {
        int layer;
        QPointer<QWidget> widget;
    };
    QList<Overlay> m_overlays;
};
