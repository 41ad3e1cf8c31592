/*
 * Turns the ink request into bytes and back. The layout is a magic number, a version, the name
 * with its length, and then pages, strokes and points, each group preceded by its count. encode()
 * and decode() share the stream settings and must change together, along with the version.
 * decode() treats its input as possibly damaged: it compares each count with the bytes that are
 * left before it relies on it, and gives nothing at all rather than a partial request.
 */
#include "inkwriter/inkrequest.h"

#include <QDataStream>
#include <QIODevice>

#include <cmath>

namespace inkrequest {

namespace {

constexpr quint32 Magic = 0x4b494e4b; // "KINK"
constexpr quint32 Version = 1;
// encode() cuts the name to this length and decode() refuses a longer one.
constexpr quint32 MaxNameBytes = 4096;
// The smallest stroke: its tool, its count and one point.
constexpr qint64 MinStrokeBytes = 1 + 4 + 16;
// Two coordinates of 8 bytes each, which holds only with the double precision set in prepare().
constexpr qint64 PointBytes = 16;
// Strokes stay near their slide; far outside it a point is no slide's.
constexpr double MaxCoordinate = 16;

// Both directions need the same settings, or numbers would be read with another size or byte
// order.
void prepare(QDataStream &stream) {
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

} // namespace

QByteArray encode(const Request &request) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    prepare(stream);
    const QByteArray name = request.name.toUtf8().left(MaxNameBytes);
    stream << Magic << Version << quint32(name.size());
    // Raw data carries no length of its own, so the size is written before it.
    stream.writeRawData(name.constData(), int(name.size()));
    stream << quint32(request.pages.size());
    for (auto it = request.pages.cbegin(); it != request.pages.cend(); ++it) {
        QList<InkStroke> strokes = it.value();
        // Strokes without points are dropped before they are counted, because decode() refuses
        // them. This works on a copy, and a page left with no strokes is still written, with a
        // count of 0.
        strokes.removeIf([](const InkStroke &stroke) { return stroke.points.isEmpty(); });
        stream << qint32(it.key()) << quint32(strokes.size());
        for (const InkStroke &stroke : strokes) {
            stream << quint8(stroke.tool == InkStroke::Tool::Highlighter ? 1 : 0)
                   << quint32(stroke.points.size());
            for (const QPointF &point : stroke.points)
                stream << point.x() << point.y();
        }
    }
    return bytes;
}

std::optional<Request> decode(const QByteArray &bytes) {
    if (bytes.size() > MaxRequestBytes)
        return std::nullopt;
    QDataStream stream(bytes);
    prepare(stream);
    // The bytes not read yet, asked anew at each check.
    const auto left = [&] { return stream.device()->bytesAvailable(); };
    quint32 magic = 0, version = 0, nameBytes = 0, pageCount = 0;
    stream >> magic >> version >> nameBytes;
    if (stream.status() != QDataStream::Ok || magic != Magic || version != Version ||
        nameBytes > MaxNameBytes || nameBytes > left())
        return std::nullopt;
    Request request;
    QByteArray name(qsizetype(nameBytes), Qt::Uninitialized);
    stream.readRawData(name.data(), int(nameBytes));
    request.name = QString::fromUtf8(name);
    stream >> pageCount;
    // A page takes its number and its count of strokes.
    if (pageCount > left() / 8)
        return std::nullopt;
    for (quint32 p = 0; p < pageCount && stream.status() == QDataStream::Ok; ++p) {
        qint32 page = -1;
        quint32 strokeCount = 0;
        stream >> page >> strokeCount;
        // A page may come only once, so the list taken below is always a new one. With 42 bytes
        // left, at most 42 / 21 = 2 strokes can follow.
        if (page < 0 || request.pages.contains(page) || strokeCount > left() / MinStrokeBytes)
            return std::nullopt;
        QList<InkStroke> &strokes = request.pages[page];
        for (quint32 s = 0; s < strokeCount && stream.status() == QDataStream::Ok; ++s) {
            quint8 tool = 0;
            quint32 pointCount = 0;
            stream >> tool >> pointCount;
            // Checked before memory is reserved, so a false count cannot ask for more points than
            // the request has bytes for.
            if (tool > 1 || pointCount == 0 || pointCount > left() / PointBytes)
                return std::nullopt;
            InkStroke stroke;
            stroke.tool = tool ? InkStroke::Tool::Highlighter : InkStroke::Tool::Pen;
            stroke.points.reserve(pointCount);
            for (quint32 i = 0; i < pointCount; ++i) {
                double x = 0, y = 0;
                stream >> x >> y;
                // Written as a negation so that NaN is refused as well, since every comparison
                // with it is false. 16 passes, 16.5 does not.
                if (!(std::abs(x) <= MaxCoordinate && std::abs(y) <= MaxCoordinate))
                    return std::nullopt;
                stroke.points.append({x, y});
            }
            strokes.append(stroke);
        }
    }
    // Bytes after the last page make the request invalid too.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return request;
}

} // namespace inkrequest
