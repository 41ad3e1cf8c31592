#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

class SlidePointer;

// Draws the pointer's marks over a page canvas (its parent): the audience's output window or the
// control window's LIVE. It paints nothing of its own where there is no mark, so the slide shows
// through, and lets the mouse pass to the canvas below.
class PointerOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PointerOverlay)
public:
    // The audience's overlay shows the zoom; LIVE keeps showing the slide with the box marked, so
    // the operator keeps pointing in the slide's coordinates.
    PointerOverlay(const SlidePointer *pointer, bool audience, QWidget *parent = nullptr);

    // Where the slide lies in this widget (the page image of the canvas below, or the page as the
    // zoom enlarges it); empty while the canvas shows none.
    QRectF pageRect() const;
    // Repaints what a pointer move from one slide position to another changes.
    void pointerMoved(const QPointF &from, const QPointF &to);
    // Repaints all of the overlay. While the zoom is shown it covers the slide below, which is then
    // not painted first only to be painted over.
    void refresh();
    // The same, painted at once rather than at the next pass of the event loop.
    void refreshNow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The page rectangle of the canvas below, ignoring the zoom.
    QRectF canvasPageRect() const;
    // The zoom image's place in this widget, empty when no zoom is shown.
    QRectF zoomRect() const;
    // What a mark at a slide position covers, in widget pixels.
    QRect markArea(const QPointF &at) const;
    double laserRadius(const QRectF &page) const;

    const SlidePointer *m_pointer;
    bool m_audience;
};
