#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <initializer_list>

// Which engine serves a channel. The first engine is kept for what the audience sees: a page for
// the output does not wait behind one of the operator's, which no engine can stop half drawn,
// unless the side engine has been slow with its own.
enum class RenderRoute {
    // The first engine only.
    Audience,
    // The side engine while it runs; the first one while it does not, or while it has been on one
    // page past PdfService::SideGraceMs (a page that takes long, a stalled engine).
    Operator,
    // The side engine while it runs, however long it is busy; the first one while it does not.
    // For pages only drawn ahead: when they are late, the audience's page is drawn by itself.
    Ahead,
    // The side engine, started for it; the first one only while it cannot run.
    Background,
};

// The one table of render channels: each requester asks under its channel with its channel's
// priority (higher is served first) and is served by its route's engine; consumers take results by
// channel.
struct RenderChannel {
    QLatin1String name;
    int priority;
    RenderRoute route;
};

// A channel per page: the prefix, ':' and the 0-based page, so requests for different pages never
// replace one another. Pages in view are asked with `priority`, the look-ahead around them with
// `lookAheadPriority`.
struct PagedRenderChannel {
    QLatin1String prefix;
    int priority;
    int lookAheadPriority;
    RenderRoute route;

    QString forPage(int page) const { return prefix + QLatin1Char(':') + QString::number(page); }

    // The page of a channel of this family, or -1 when the channel belongs to another.
    int pageOf(QStringView channel) const {
        if (channel.size() <= prefix.size() + 1 || !channel.startsWith(prefix) ||
            channel.at(prefix.size()) != QLatin1Char(':'))
            return -1;
        bool ok = false;
        const int page = channel.mid(prefix.size() + 1).toInt(&ok);
        return ok && page >= 0 ? page : -1;
    }
};

namespace channels {

inline constexpr RenderChannel output{QLatin1String("output"), 100, RenderRoute::Audience};
inline constexpr RenderChannel secondOutput{QLatin1String("output2"), 90, RenderRoute::Audience};
inline constexpr RenderChannel prepared{QLatin1String("prepared"), 40, RenderRoute::Operator};
// NEXT on the devices of the phone remote, small.
inline constexpr RenderChannel remote{QLatin1String("remote"), 35, RenderRoute::Operator};
// The notes a document keeps in its pages, on the devices of the phone remote: after their NEXT.
inline constexpr RenderChannel remoteNotes{QLatin1String("remoteNotes"), 34, RenderRoute::Operator};
// The part of the live page the pointer zooms into, at the output's resolution: right after the
// live page itself, which the zoom lies over.
inline constexpr RenderChannel zoom{QLatin1String("zoom"), 95, RenderRoute::Audience};
// The live slide's notes that the document keeps in its pages, on the desk's notes panel: right
// after NEXT, which the operator reads first.
inline constexpr RenderChannel notes{QLatin1String("notes"), 38, RenderRoute::Operator};
// The next slide on the stage display.
inline constexpr RenderChannel stageNext{QLatin1String("stage"), 35, RenderRoute::Operator};
// The notes a document keeps in its pages, on the stage display: after its NEXT.
inline constexpr RenderChannel stageNotes{QLatin1String("stageNotes"), 33, RenderRoute::Operator};
inline constexpr RenderChannel reader{QLatin1String("reader"), 30, RenderRoute::Operator};
inline constexpr RenderChannel secondReader{QLatin1String("reader2"), 20, RenderRoute::Operator};
// Only fills the cache, so the next "output" request for that page is served from it.
inline constexpr RenderChannel preload{QLatin1String("preload"), -10, RenderRoute::Ahead};

inline constexpr PagedRenderChannel scroll{QLatin1String("scroll"), 30, 10, RenderRoute::Operator};
inline constexpr PagedRenderChannel outputScroll{QLatin1String("out"), 30, 10, RenderRoute::Audience};
inline constexpr PagedRenderChannel thumbnail{QLatin1String("thumb"), -20, -20, RenderRoute::Background};
// The pages of a playlist's other files on the overview, from a service of the overview's own.
inline constexpr PagedRenderChannel overview{QLatin1String("overview"), 0, 0, RenderRoute::Operator};

// The route of a channel of the table; a channel outside it (a benchmark's probe) is the
// audience's, served by the first engine as every channel once was.
inline RenderRoute routeOf(QStringView channel) {
    for (const RenderChannel &entry : {output, secondOutput, prepared, remote, remoteNotes, zoom, notes,
                                       stageNext, stageNotes, reader, secondReader, preload}) {
        if (channel == entry.name)
            return entry.route;
    }
    for (const PagedRenderChannel &family : {scroll, outputScroll, thumbnail, overview}) {
        if (family.pageOf(channel) >= 0)
            return family.route;
    }
    return RenderRoute::Audience;
}

} // namespace channels
