#pragma once

#include <QMetaType>
#include <QSize>
#include <QSizeF>
#include <QString>

// One page image asked for on a render channel.
struct RenderRequest {
    QString channel;
    QString key; // cache key: page/width/height/quarter turns
    int page = -1;
    int quarterTurns = 0;
    int priority = 0;
    QSize size; // exact pixel size of the image to produce
    quint64 sequence = 0;
    qint64 generation = 0;
};

Q_DECLARE_METATYPE(RenderRequest)

// The cache key of a page image: page/width/height/quarter turns.
inline QString renderCacheKey(int page, const QSize &pixels, int quarterTurns) {
    return QStringLiteral("%1/%2/%3/%4").arg(page).arg(pixels.width()).arg(pixels.height()).arg(quarterTurns);
}

// Any number of clockwise quarter turns as the equal turn in 0..3.
constexpr int reduceQuarterTurns(int quarterTurns) {
    return ((quarterTurns % 4) + 4) % 4;
}

// The exact pixel size of the image a render of a page of pagePoints into box produces (rotated by
// quarterTurns clockwise, any integer); invalid when no image can be made. Views that lay out pages
// use it to know the size of the image they will get.
QSize renderPixelSize(const QSizeF &pagePoints, const QSize &box, int quarterTurns);
