#pragma once

#include <QList>
#include <QPointF>

// One line drawn on a slide, in coordinates of the slide: (0, 0) its top-left corner, (1, 1) its
// bottom-right one, so that it lands on the same spot whatever size the slide is shown at.
struct InkStroke {
    enum class Tool { Pen, Highlighter };
    Tool tool = Tool::Pen;
    QList<QPointF> points;

    // How wide it is drawn, as a part of the shown slide's height, and how opaque (0 to 255): the
    // same on the output and in a saved copy.
    double widthOfSlide() const { return tool == Tool::Highlighter ? 0.03 : 0.005; }
    int alpha() const { return tool == Tool::Highlighter ? 110 : 255; }
};
