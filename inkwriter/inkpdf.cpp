/*
 * Copies a PDF and adds each stroke to its page as an ink annotation. For every page with ink, the
 * crop box and rotation are read first, because strokes are stored relative to the slide as shown
 * while annotations need the coordinates of the unrotated page. Each stroke is then mapped, drawn
 * into an appearance stream and appended to the page's annotations, after those already there. The
 * copy is written only when all pages are done, and the source has to stay open until then, since
 * qpdf reads objects from it on demand. Exceptions end in write(), which returns their text.
 */
#include "inkwriter/inkpdf.h"

#include "widgets/theme.h"

#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// The visible page in PDF space and how it is turned on screen.
struct PageFrame {
    // The lower left corner and the size in PDF units, before any rotation. The size is never
    // negative.
    double left = 0, bottom = 0, width = 0, height = 0;
    // Clockwise turns of 90 degrees, from 0 to 3.
    int quarterTurns = 0;

    // A point of the slide as shown (0..1 from its top left corner) in PDF space.
    QPointF map(const QPointF &shown) const {
        // u runs from the left and v from the top of the unrotated page. With one turn on a page
        // of 612 x 792 at the origin, the shown point (0.25, 0) gives u = 0 and v = 0.75, which is
        // (0, 198) in PDF space: the shown top edge is the page's left edge. Points outside 0..1
        // are not clamped and land outside the page.
        double u = shown.x();
        double v = shown.y();
        switch (quarterTurns) {
        case 1:
            u = shown.y();
            v = 1 - shown.x();
            break;
        case 2:
            u = 1 - shown.x();
            v = 1 - shown.y();
            break;
        case 3:
            u = 1 - shown.y();
            v = shown.x();
            break;
        default:
            break;
        }
        // PDF counts y upwards from the bottom, the slide downwards from the top.
        return {left + u * width, bottom + (1 - v) * height};
    }
};

PageFrame frameOf(QPDFPageObjectHelper &page) {
    const QPDFObjectHandle::Rectangle box = page.getCropBox().getArrayAsRectangle();
    PageFrame frame;
    // A PDF rectangle may name its two corners in either order, hence the minimum and the absolute
    // differences.
    frame.left = std::min(box.llx, box.urx);
    frame.bottom = std::min(box.lly, box.ury);
    frame.width = std::abs(box.urx - box.llx);
    frame.height = std::abs(box.ury - box.lly);
    // Looked up through getAttribute because a page can inherit its rotation from the page tree.
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    // The remainder is lifted above zero for negative angles: -90 gives -1, then 3, the same as
    // 270. 450 gives 1. Without a whole number the page counts as unrotated.
    if (rotate.isInteger())
        frame.quarterTurns = int(((rotate.getIntValue() / 90) % 4 + 4) % 4);
    return frame;
}

// Always a decimal point and never an exponent, whatever the locale, as PDF content accepts
// neither a comma nor 1e-05.
std::string number(double value) {
    return QString::number(value, 'f', 2).toStdString();
}

// One stroke as an ink annotation with its own appearance, so that viewers draw it as it was drawn.
QPDFObjectHandle inkAnnotation(QPDF &pdf, const PageFrame &frame, const InkStroke &stroke) {
    const bool highlighter = stroke.tool == InkStroke::Tool::Highlighter;
    // A quarter turn swaps the sides, so the shown height is then the page's width.
    const double shownHeight = frame.quarterTurns % 2 ? frame.width : frame.height;
    // On a slide shown 540 units high the pen is 2.7 wide and the highlighter 16.2. The lower
    // limits keep lines visible on very small pages.
    const double width = std::max(highlighter ? 2.0 : 0.5, shownHeight * stroke.widthOfSlide());
    // The colour's channels from 0 to 1, as the program's colours give them.
    const QRgb rgb = highlighter ? theme::inkHighlighter : theme::inkPen;
    const double red = qRed(rgb) / 255.0, green = qGreen(rgb) / 255.0, blue = qBlue(rgb) / 255.0;
    const double opacity = stroke.alpha() / 255.0;

    std::vector<QPointF> points;
    for (const QPointF &point : stroke.points)
        points.push_back(frame.map(point));
    // A dot needs a second point: a line without length has no direction, and with the
    // highlighter's flat ends nothing would be painted. 0.01 is the smallest step that two
    // decimals keep.
    if (points.size() == 1)
        points.push_back(points.front() + QPointF(0.01, 0));
    // The first point exists because write() skips strokes without points.
    double left = points.front().x(), right = left, bottom = points.front().y(), top = bottom;
    for (const QPointF &point : points) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        bottom = std::min(bottom, point.y());
        top = std::max(top, point.y());
    }
    // A line reaches half its width beyond its points, so a full width on each side is enough to
    // keep it from being clipped. The rectangle's top is its smaller y, which is the lower edge in
    // PDF space.
    const QRectF bounds(QPointF(left - width, bottom - width), QPointF(right + width, top + width));

    QPDFObjectHandle inkList = QPDFObjectHandle::newArray();
    // Sets the colour, the width, flat ends for the highlighter or round ones for the pen, round
    // joins and the opacity state. The name GS0 has to match the key in the resources below.
    std::string path = "q " + number(red) + " " + number(green) + " " + number(blue) + " RG " +
                       number(width) + " w " + (highlighter ? "0" : "1") + " J 1 j /GS0 gs ";
    // The annotation's point list and the drawn path come from the same points, so a viewer that
    // redraws the ink gets the same line.
    for (size_t i = 0; i < points.size(); ++i) {
        inkList.appendItem(QPDFObjectHandle::newReal(points[i].x(), 2));
        inkList.appendItem(QPDFObjectHandle::newReal(points[i].y(), 2));
        path += number(points[i].x()) + " " + number(points[i].y()) + (i == 0 ? " m " : " l ");
    }
    // The whole line is stroked in one go, so a translucent stroke does not get darker where it
    // crosses itself.
    path += "S Q";

    const QPDFObjectHandle::Rectangle rect(bounds.left(), bounds.top(), bounds.right(), bounds.bottom());
    QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
    state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    state.replaceKey("/CA", QPDFObjectHandle::newReal(opacity, 3));
    QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
    states.replaceKey("/GS0", state);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/ExtGState", states);
    QPDFObjectHandle appearance = QPDFObjectHandle::newStream(&pdf, path);
    // The handle shares the stream's dictionary, so the keys set here reach the stream.
    QPDFObjectHandle appearanceDict = appearance.getDict();
    appearanceDict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    appearanceDict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    // The same rectangle as the annotation's, so viewers place the appearance without shifting or
    // scaling it.
    appearanceDict.replaceKey("/BBox", QPDFObjectHandle::newFromRectangle(rect));
    appearanceDict.replaceKey("/Resources", resources);
    QPDFObjectHandle appearances = QPDFObjectHandle::newDictionary();
    appearances.replaceKey("/N", appearance);

    QPDFObjectHandle colorArray = QPDFObjectHandle::newArray();
    for (const double channel : {red, green, blue})
        colorArray.appendItem(QPDFObjectHandle::newReal(channel, 3));
    QPDFObjectHandle border = QPDFObjectHandle::newDictionary();
    border.replaceKey("/W", QPDFObjectHandle::newReal(width, 2));
    QPDFObjectHandle inkLists = QPDFObjectHandle::newArray();
    inkLists.appendItem(inkList);

    QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
    annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annotation.replaceKey("/Subtype", QPDFObjectHandle::newName("/Ink"));
    annotation.replaceKey("/Rect", QPDFObjectHandle::newFromRectangle(rect));
    annotation.replaceKey("/InkList", inkLists);
    // Colour, opacity and width are repeated here for viewers that draw from the point list
    // instead of the appearance.
    annotation.replaceKey("/C", colorArray);
    annotation.replaceKey("/CA", QPDFObjectHandle::newReal(opacity, 3));
    annotation.replaceKey("/BS", border);
    // Printable.
    annotation.replaceKey("/F", QPDFObjectHandle::newInteger(4));
    annotation.replaceKey("/AP", appearances);
    return pdf.makeIndirectObject(annotation);
}

} // namespace

namespace inkpdf {

std::string write(std::FILE *source, const std::string &name, std::FILE *output,
                  const QHash<int, QList<InkStroke>> &pages) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(name.c_str(), source, false);
        std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
        for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
            // Ink for a page that the document does not have is left out without an error.
            if (it.key() < 0 || size_t(it.key()) >= all.size())
                continue;
            QPDFPageObjectHelper &page = all[size_t(it.key())];
            const PageFrame frame = frameOf(page);
            QPDFObjectHandle pageObject = page.getObjectHandle();
            QPDFObjectHandle annotations = pageObject.getKey("/Annots");
            if (!annotations.isArray()) {
                annotations = QPDFObjectHandle::newArray();
                // The array can be attached while still empty, because the handle keeps referring
                // to it and later additions reach the page.
                pageObject.replaceKey("/Annots", annotations);
            }
            for (const InkStroke &stroke : it.value()) {
                if (!stroke.points.isEmpty())
                    annotations.appendItem(inkAnnotation(pdf, frame, stroke));
            }
        }
        QPDFWriter writer(pdf);
        writer.setOutputFile("the copy", output, false);
        writer.write();
    } catch (const std::exception &problem) {
        return problem.what();
    }
    // Written data may still sit in the buffer, so a full disk can show only at the flush. The
    // error flag also catches an earlier failed write.
    if (std::fflush(output) != 0 || std::ferror(output))
        return "the copy could not be written";
    return {};
}

} // namespace inkpdf
