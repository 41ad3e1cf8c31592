#pragma once

#include "pdf/renderchannels.h"

#include <QMetaType>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

// One page image asked for on a render channel.
struct RenderRequest {
    QString channel;
    QString key;    // cache key: page/width/height/quarter turns
    int page = -1;  // the document's page
    int slide = -1; // the page as the consumer numbers it: a slide of the document's SlideLayout
    int quarterTurns = 0;
    int priority = 0;
    QSize size; // exact pixel size of the image to produce
    quint64 sequence = 0;
    qint64 generation = 0;
    // The part of the page drawn, in fractions of the unturned page from its top left corner (see
    // pageClip); null for the whole page.
    QRectF clip;
    // The engines that may serve it; the service's own, not sent to the engine.
    RenderRoute route = RenderRoute::Audience;
};

Q_DECLARE_METATYPE(RenderRequest)

// A part of a page to draw, as the service keeps it: clip (fractions of the unturned page, 0..1 from
// its top left corner) cut to the page, or a null rectangle for the whole page (also when clip
// covers it). Empty but not null when clip lies outside the page: there is nothing to draw.
QRectF pageClip(const QRectF &clip);

// How the engine draws clip of a page into an image of pixels (as delivered, turned by
// quarterTurns): the whole unturned page is scaled to scaledSize and scaledClip is cut from it.
// Only the clip is drawn, at the image's own resolution.
struct ClipGeometry {
    QSize scaledSize;
    QRect scaledClip;
};
ClipGeometry renderClipGeometry(const QSize &pixels, int quarterTurns, const QRectF &clip);

// The cache key of a page image: page/width/height/quarter turns, and for a part of the page the
// whole page's scaled size and the part's place in it, so that two parts of a page never share an
// entry, while the whole page keeps the key it has without a clip.
QString renderCacheKey(int page, const QSize &pixels, int quarterTurns, const QRectF &clip = {});

// Any number of clockwise quarter turns as the equal turn in 0..3.
constexpr int reduceQuarterTurns(int quarterTurns) {
    return ((quarterTurns % 4) + 4) % 4;
}

// The exact pixel size of the image a render of a page of pagePoints into box produces (rotated by
// quarterTurns clockwise, any integer), of the part clip of the page (see pageClip) or of all of
// it; invalid when no image can be made. Views that lay out pages use it to know the size of the
// image they will get.
QSize renderPixelSize(const QSizeF &pagePoints, const QSize &box, int quarterTurns, const QRectF &clip = {});
