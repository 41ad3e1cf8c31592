#pragma once

#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>

// One occurrence of the search text in the document.
struct SearchHit {
    int page = -1;            // 0-based
    QList<QRectF> rectangles; // in page points, unrotated, as the search engine reports them
    QString context;          // text before the hit, the search text as typed, text after it
};

Q_DECLARE_METATYPE(SearchHit)
