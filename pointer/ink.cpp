/*
 * Holds the session's strokes in one hash, a page's strokes and undo steps together under a text
 * key made of document and page. add, erase and clear pass the page through remember before they
 * change it, which saves its whole stroke list, so that undo simply puts the last saved list back.
 * An eraser drag is bracketed by beginErase and endErase, and in between just its first hit saves
 * a list.
 */
#include "pointer/ink.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// The point is projected on the segment and t is held to 0..1, so past an end the distance is to
// that end: from (2,0) to the segment (0,0)-(1,0), t is 2, becomes 1, and the distance is 1. Two
// equal points take t = 0 instead of a division by zero.
double distanceToSegment(const QPointF &point, const QPointF &a, const QPointF &b) {
    const QPointF ab = b - a;
    const double length = QPointF::dotProduct(ab, ab);
    const double t = length > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / length, 0.0, 1.0) : 0.0;
    return QLineF(point, a + t * ab).length();
}

bool touches(const InkStroke &stroke, const QPointF &point, double radius) {
    const QList<QPointF> &points = stroke.points;
    if (points.size() == 1)
        return QLineF(point, points.first()).length() <= radius;
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (distanceToSegment(point, points.at(i - 1), points.at(i)) <= radius)
            return true;
    }
    return false;
}

} // namespace

QString InkStore::keyOf(const QString &document, int page) {
    return document + QLatin1Char('\n') + QString::number(page);
}

QList<InkStroke> InkStore::strokes(const QString &document, int page) const {
    return m_pages.value(keyOf(document, page)).strokes;
}

QHash<int, QList<InkStroke>> InkStore::pages(const QString &document) const {
    QHash<int, QList<InkStroke>> result;
    const QString prefix = document + QLatin1Char('\n');
    // Pages emptied by erase, clear or undo stay in the hash for their undo steps, so they are
    // skipped here.
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it.key().startsWith(prefix) && !it->strokes.isEmpty())
            result.insert(it.key().mid(prefix.size()).toInt(), it->strokes);
    }
    return result;
}

bool InkStore::hasInk(const QString &document) const {
    return !pages(document).isEmpty();
}

void InkStore::remember(PageInk &ink) {
    ink.undo.append(ink.strokes);
    if (ink.undo.size() > MaxUndo)
        ink.undo.removeFirst();
}

void InkStore::add(const QString &document, int page, const InkStroke &stroke) {
    if (stroke.points.isEmpty())
        return;
    // The first stroke creates the page's entry and saves an empty list, so undo can go back to a
    // bare page.
    PageInk &ink = m_pages[keyOf(document, page)];
    remember(ink);
    ink.strokes.append(stroke);
}

void InkStore::beginErase(const QString &document, int page) {
    m_erasing = keyOf(document, page);
    m_eraseRemembered = false;
}

void InkStore::endErase() {
    m_erasing.clear();
    m_eraseRemembered = false;
}

bool InkStore::erase(const QString &document, int page, const QPointF &point, double radius) {
    const QString key = keyOf(document, page);
    const auto found = m_pages.find(key);
    if (found == m_pages.end())
        return false;
    PageInk &ink = *found;
    const auto hit = [&](const InkStroke &stroke) { return touches(stroke, point, radius); };
    // A miss returns before remember, so it costs no undo step.
    if (std::none_of(ink.strokes.cbegin(), ink.strokes.cend(), hit))
        return false;
    const bool dragging = key == m_erasing;
    if (!dragging || !m_eraseRemembered)
        remember(ink);
    if (dragging)
        m_eraseRemembered = true;
    ink.strokes.erase(std::remove_if(ink.strokes.begin(), ink.strokes.end(), hit), ink.strokes.end());
    return true;
}

void InkStore::clear(const QString &document, int page) {
    const auto found = m_pages.find(keyOf(document, page));
    if (found == m_pages.end() || found->strokes.isEmpty())
        return;
    remember(*found);
    found->strokes.clear();
}

bool InkStore::undo(const QString &document, int page) {
    const auto found = m_pages.find(keyOf(document, page));
    if (found == m_pages.end() || found->undo.isEmpty())
        return false;
    found->strokes = found->undo.takeLast();
    return true;
}
