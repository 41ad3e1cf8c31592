/*
 * Paints the marks that SlidePointer holds on top of a slide: finished ink and the stroke in
 * progress, then the box, then the spotlight or laser. Positions come as fractions of the slide,
 * and pageRect supplies the rectangle they are scaled into, either the canvas's page image or the
 * page as enlarged by the zoom, so that marks stay on the same spot of the slide in both.
 * pointerMoved updates just the two spots concerned, refresh the whole widget.
 */
#include "pointer/pointeroverlay.h"

#include "pointer/slidepointer.h"
#include "presentation/canvasgeometry.h"
#include "presentation/pagecanvas.h"
#include "widgets/theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// With a page at left 100 and 800 wide, x = 0.25 lands at 300.
QPointF onPage(const QRectF &page, const QPointF &at) {
    return {page.left() + at.x() * page.width(), page.top() + at.y() * page.height()};
}

QRectF onPage(const QRectF &page, const QRectF &area) {
    return {onPage(page, area.topLeft()), onPage(page, area.bottomRight())};
}

void paintStroke(QPainter &painter, const QRectF &page, const InkStroke &stroke) {
    if (stroke.points.isEmpty())
        return;
    const bool highlighter = stroke.tool == InkStroke::Tool::Highlighter;
    // The width follows the page height so that ink keeps its proportion to the slide; the lower
    // limits keep it visible in a small view.
    const double width = std::max(highlighter ? 6.0 : 1.5, page.height() * stroke.widthOfSlide());
    QPen pen(highlighter ? theme::color(theme::inkHighlighter, stroke.alpha()) : QColor(theme::inkPen),
             width);
    pen.setCapStyle(highlighter ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A path with one point has no line to draw, so a dot is painted on its own.
    if (stroke.points.size() == 1) {
        painter.drawPoint(onPage(page, stroke.points.first()));
        return;
    }
    // One path for the whole stroke lets a translucent pen blend once where its segments meet;
    // separate lines would darken the joints.
    QPainterPath path(onPage(page, stroke.points.first()));
    for (qsizetype i = 1; i < stroke.points.size(); ++i)
        path.lineTo(onPage(page, stroke.points.at(i)));
    painter.drawPath(path);
}

} // namespace

PointerOverlay::PointerOverlay(const SlidePointer *pointer, bool audience, QWidget *parent)
    : QWidget(parent)
    , m_pointer(pointer)
    , m_audience(audience) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Hidden explicitly, it does not appear along with its parent; SlidePointer shows it once
    // there is a mark.
    hide();
}

QRectF PointerOverlay::canvasPageRect() const {
    const auto *canvas = qobject_cast<const PageCanvas *>(parentWidget());
    if (!canvas || canvas->image().isNull())
        return {};
    return canvasgeometry::imageRect(QSizeF(canvas->image().size()), QSizeF(size()), canvas->fitWidth(),
                                     canvas->isTopAligned());
}

// Centred at its own size: it was rendered for exactly this widget.
QRectF PointerOverlay::zoomRect() const {
    const QImage image = m_pointer->zoomImage();
    if (!m_audience || !m_pointer->zoomed() || image.isNull())
        return {};
    const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
    // At a whole pixel, so that drawing it stays one to one.
    return {
        QPointF(std::floor((width() - logical.width()) / 2), std::floor((height() - logical.height()) / 2)),
        logical};
}

// In the zoom the box fills the zoom image, so the whole slide lies that much larger around it.
QRectF PointerOverlay::pageRect() const {
    const QRectF zoom = zoomRect();
    const QRectF box = m_pointer->box();
    if (zoom.isEmpty() || box.isEmpty())
        return canvasPageRect();
    // An 800 wide zoom at left 0 showing a box at 0.25, 0.5 wide, gives a page 1600 wide at -400,
    // so slide x 0.25 lands at 0 and 0.75 at 800.
    const double width = zoom.width() / box.width();
    const double height = zoom.height() / box.height();
    return {zoom.left() - box.left() * width, zoom.top() - box.top() * height, width, height};
}

double PointerOverlay::laserRadius(const QRectF &page) const {
    return std::max(4.0, page.height() * 0.012);
}

QRect PointerOverlay::markArea(const QPointF &at) const {
    const QRectF page = pageRect();
    if (page.isEmpty() || at.x() < 0 || at.y() < 0)
        return {};
    // The laser's halo reaches 1.8 radii, so 2 cover it, and the margin of 2 pixels takes in the
    // antialiased rim.
    const double radius = m_pointer->tool() == SlidePointer::Tool::Spotlight
                              ? page.height() * SlidePointer::SpotlightRadius
                              : laserRadius(page) * 2;
    const QPointF centre = onPage(page, at);
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius)
        .toAlignedRect()
        .adjusted(-2, -2, 2, 2);
}

void PointerOverlay::pointerMoved(const QPointF &from, const QPointF &to) {
    if (!isVisible())
        return;
    update(QRegion(markArea(from)) | markArea(to));
}

void PointerOverlay::refresh() {
    const bool covering = !zoomRect().isEmpty();
    // With this attribute Qt paints nothing underneath, so paintEvent must then fill the whole
    // widget, which the bars and the zoom image do together.
    if (covering != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, covering);
    update();
}

void PointerOverlay::refreshNow() {
    refresh();
    repaint();
}

void PointerOverlay::paintEvent(QPaintEvent *) {
    const QRectF page = pageRect();
    if (page.isEmpty())
        return;
    QPainter painter(this);
    const QRectF zoom = zoomRect();
    if (!zoom.isEmpty()) {
        // The zoom is drawn one to one: it was rendered at exactly this size. Only the bars beside
        // it are filled, every pixel once.
        const QRect image = zoom.toAlignedRect();
        for (const QRect &bar : QRegion(rect()).subtracted(image))
            painter.fillRect(bar, Qt::black);
        painter.drawImage(image.topLeft(), m_pointer->zoomImage());
        // Ink and pointer follow the enlarged page beyond the image; the clip keeps them off the
        // bars.
        painter.setClipRect(zoom);
    }
    painter.setRenderHint(QPainter::Antialiasing);

    for (const InkStroke &stroke : m_pointer->pageInk())
        paintStroke(painter, page, stroke);
    paintStroke(painter, page, m_pointer->strokeInProgress());

    const QRectF box = m_pointer->box();
    const SlidePointer::Tool tool = m_pointer->tool();
    // The audience's zoom is the box's content, so its frame is left out there; LIVE has no zoom
    // rectangle and goes on showing it.
    if (!box.isEmpty() && zoom.isEmpty()) {
        const QRectF area = onPage(page, box);
        // While a zoom box is being drawn only its outline shows; the dimming is the highlight box's.
        const bool dim = tool != SlidePointer::Tool::Zoom || m_pointer->zoomed();
        // Whole rectangles: an antialiased path around the box costs a frame's worth of blending.
        if (dim) {
            for (const QRect &outside : QRegion(rect()).subtracted(area.toRect()))
                painter.fillRect(outside, QColor(0, 0, 0, 170));
        }
        QPen outline(QColor(theme::accent), 2);
        if (!dim)
            outline.setStyle(Qt::DashLine);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area);
    }

    if (!m_pointer->pointerShown())
        return;
    const QPointF centre = onPage(page, m_pointer->position());
    if (tool == SlidePointer::Tool::Spotlight) {
        const double radius = page.height() * SlidePointer::SpotlightRadius;
        QPainterPath outside;
        // With this rule the ellipse inside the rectangle counts as outside the fill, which leaves
        // the spotlight as a hole in the dimming.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(rect()));
        outside.addEllipse(centre, radius, radius);
        painter.fillPath(outside, QColor(0, 0, 0, 180));
        return;
    }
    const double radius = laserRadius(page);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::color(theme::laser, 90));
    painter.drawEllipse(centre, radius * 1.8, radius * 1.8);
    painter.setBrush(QColor(theme::laser));
    painter.drawEllipse(centre, radius, radius);
}
