#pragma once

#include <QList>
#include <QPointF>

// One line drawn on a slide, in coordinates of the slide: (0, 0) its top-left corner, (1, 1) its
// bottom-right one, so that it lands on the same spot whatever size the slide is shown at.
struct InkStroke {
    enum class Tool { Pen, Highlighter };
    Tool tool = Tool::Pen;
    QList<QPointF> points;
};
