#pragma once

#include "inkwriter/inkstroke.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

// The ink of every page drawn on in this session, by document and page, each page with its own
// undo steps. Nothing here is written anywhere: saving is a separate, explicit step.
class InkStore final {
public:
    // Undo steps kept per page.
    static constexpr int MaxUndo = 50;

    QList<InkStroke> strokes(const QString &document, int page) const;
    // The pages of document that carry ink, with their strokes.
    QHash<int, QList<InkStroke>> pages(const QString &document) const;
    bool hasInk(const QString &document) const;

    void add(const QString &document, int page, const InkStroke &stroke);
    // Removes every stroke that passes within radius of point; true when one went. Each call is an
    // undo step of its own unless it continues an erase begun with beginErase.
    bool erase(const QString &document, int page, const QPointF &point, double radius);
    // A drag of the eraser is one undo step, however many strokes it takes.
    void beginErase(const QString &document, int page);
    void endErase();
    void clear(const QString &document, int page);
    // Takes back the last step on that page; false when there is none.
    bool undo(const QString &document, int page);

private:
    struct PageInk {
        QList<InkStroke> strokes;
        QList<QList<InkStroke>> undo;
    };
    static QString keyOf(const QString &document, int page);
    void remember(PageInk &ink);

    QHash<QString, PageInk> m_pages;
    // The page an eraser drag runs on, and whether it has saved its undo step yet.
    QString m_erasing;
    bool m_eraseRemembered = false;
};
