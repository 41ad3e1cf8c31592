/*
 * Draws two kinds of sample PDF with a QPainter on a QPdfWriter: a slide deck, with or without
 * speaker's notes, and an A4 report. writeSampleDeck lays out the pages and calls drawSlide, which
 * picks one slide function by page number; writeReport fills its pages with paragraph and
 * reportFigure. Both work at 72 dpi, so one painter unit is one PDF point. Texts, charts and
 * photographs follow from page numbers and fixed seeds, so repeated runs draw the same content.
 * The small helpers change the painter's font, pen and brush, and code that draws after them has
 * to set its own.
 */
#include "tools/deck.h"

#include <QFont>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace deck {
namespace {

// The slide functions use fixed coordinates within these 960 by 540 units, so another size would
// need their numbers changed too.
constexpr double PageWidth = 960;
constexpr double PageHeight = 540;
constexpr int PhotoCount = 6;

const QColor Ink(0x1d, 0x27, 0x33);
const QColor Muted(0x5b, 0x67, 0x75);
const QColor Accent(0x0f, 0x7c, 0x8c);
const QColor Warm(0xe0, 0x7a, 0x2f);
const QColor Paper(0xf7, 0xf5, 0xf0);
// slidePie and slideFlow index this directly with their five entries, and slideTable takes entries
// 3 and 4 for its status colours. The agenda and the report's bars wrap around instead.
const std::array<QColor, 5> Palette{QColor(0x0f, 0x7c, 0x8c), QColor(0xe0, 0x7a, 0x2f),
                                    QColor(0x5a, 0x4f, 0xa0), QColor(0x7c, 0xa5, 0x3a),
                                    QColor(0xc2, 0x3b, 0x4e)};

const QString DeckTitle = QStringLiteral("Harbour Line Extension");

// Smooth one-dimensional noise: random heights at integer steps, eased in between.
class Ridge {
public:
    // steps intervals need steps + 1 heights, hence the <=. steps must be at least 1, because at()
    // reads two neighbouring heights.
    Ridge(quint32 seed, int steps) {
        QRandomGenerator random(seed);
        for (int i = 0; i <= steps; ++i)
            m_heights.append(random.generateDouble());
    }
    double at(double t) const // t in 0..1
    {
        const double x = std::clamp(t, 0.0, 1.0) * (m_heights.size() - 1);
        // t = 1 would land on the last height, which has no right neighbour. With 10 heights, x =
        // 9 gives i = 8 and f = 1, which yields the last height without reading past the end.
        const int i = std::min(int(x), int(m_heights.size()) - 2);
        const double f = x - i;
        // The easing curve is flat at both ends, so the slopes join without a kink: f = 0.25
        // becomes 0.15625 and f = 0.5 stays 0.5.
        const double eased = f * f * (3 - 2 * f);
        return m_heights[i] * (1 - eased) + m_heights[i + 1] * eased;
    }

private:
    QList<double> m_heights;
};

// t = 0 gives a and t = 1 gives b; a channel going from 100 to 200 at t = 0.25 becomes 125. t is
// not clamped, so callers keep it within 0 to 1.
QRgb mix(QRgb a, QRgb b, double t) {
    const auto channel = [t](int x, int y) { return int(x + (y - x) * t); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

// A landscape photograph made up from gradients, layered ridges and grain, so the deck carries the
// kind of raster image real slides do.
QImage makePhoto(int index) {
    const int width = 1600;
    const int height = 900;
    // The formulas suit indexes from 0 to PhotoCount - 1. Index 5 gives a top colour of (140, 140,
    // 120) and puts the sun at 0.8 of the width; from index 7 on, the sun's centre would lie
    // outside the picture.
    const QRgb skyTop = qRgb(40 + 20 * index, 90 + 10 * index, 170 - 10 * index);
    const QRgb skyLow = qRgb(240, 200 - 8 * index, 150 + 10 * index);
    const std::array<QRgb, 3> ridges{qRgb(110, 120, 150), qRgb(60, 90, 90), qRgb(35, 60, 45)};
    // The seeds do not overlap between photographs: index 0 uses 1, 2 and 3, index 1 uses 8, 9 and
    // 10. The nearer ridges have more steps and so look rougher.
    const std::array<Ridge, 3> shapes{Ridge(quint32(index * 7 + 1), 9), Ridge(quint32(index * 7 + 2), 14),
                                      Ridge(quint32(index * 7 + 3), 22)};
    const double sunX = width * (0.2 + 0.12 * index);
    const double sunY = height * 0.3;
    const double sunRadius = height * 0.12;

    // The ridge lines depend on the column only.
    std::array<QList<double>, 3> tops;
    // Rows count downwards, so a height is subtracted. The farthest ridge line lies between rows
    // 207 and 405, the middle one between 324 and 522, the nearest between 441 and 639.
    for (int r = 0; r < 3; ++r) {
        tops[r].resize(width);
        for (int x = 0; x < width; ++x)
            tops[r][x] = height * (0.45 + 0.13 * r) - shapes[r].at(double(x) / width) * height * 0.22;
    }
    // A xorshift state of 0 would stay 0 and give no grain. The odd factor times 1 to 6 cannot
    // become 0 in 32 bits.
    quint32 grainState = quint32(0x9e3779b9u * (index + 1));
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, which is what allows this cast.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The sky reaches its lower colour at row 630, 70 % of the way down, and keeps it below
        // that.
        const QRgb sky = mix(skyTop, skyLow, std::min(1.0, double(y) / (height * 0.7)));
        for (int x = 0; x < width; ++x) {
            QRgb colour = sky;
            // A cheap box test first, so that hypot runs just for the pixels near the sun, within
            // 324 columns and rows of its centre.
            if (std::abs(x - sunX) < 3 * sunRadius && std::abs(y - sunY) < 3 * sunRadius) {
                // Distance from the sun's centre in radii. The weight falls from 1 at the centre
                // to 2/3 at the rim, drops to 1/3 just outside it and fades to 0 at three radii,
                // which gives a disc with a halo.
                const double sun = std::hypot(x - sunX, y - sunY) / sunRadius;
                if (sun < 3)
                    colour = mix(colour, qRgb(255, 244, 214), (1 - sun / 3) * (sun < 1 ? 1 : 0.5));
            }
            // Runs from the farthest ridge to the nearest, so a nearer one covers those behind it.
            // Below its ridge line a slope darkens: 225 rows down the weight is 0.5 * 0.6 = 0.3,
            // and from 450 rows on it stays at 0.6.
            for (int r = 0; r < 3; ++r) {
                if (y > tops[r][x])
                    colour = mix(ridges[r], qRgb(10, 20, 15),
                                 std::min(1.0, (y - tops[r][x]) / (height * 0.5)) * 0.6);
            }
            // Film grain from a xorshift generator: cheap, and the same photograph every run.
            grainState ^= grainState << 13;
            grainState ^= grainState >> 17;
            grainState ^= grainState << 5;
            // Gives -12 to 12. The same amount goes into the three channels, so the grain changes
            // brightness rather than hue, and the clamps stop a channel from running below 0 or
            // above 255.
            const int grain = int(grainState % 25) - 12;
            line[x] =
                qRgb(std::clamp(qRed(colour) + grain, 0, 255), std::clamp(qGreen(colour) + grain, 0, 255),
                     std::clamp(qBlue(colour) + grain, 0, 255));
        }
    }
    return image;
}

// Where DejaVu Sans is not installed, Qt substitutes another font, and line breaks may fall
// differently.
QFont font(double points, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The default flags wrap long text. A caller that passes flags of its own replaces them and has to
// add Qt::TextWordWrap again if it wants wrapping.
void drawText(QPainter &p, const QRectF &box, const QString &text, double points, const QColor &colour,
              int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, bool bold = false) {
    p.setFont(font(points, bold));
    p.setPen(colour);
    p.drawText(box, flags, text);
}

// Paints the whole slide with the paper colour, so it has to come before anything else on the
// slide.
void drawTitle(QPainter &p, const QString &title) {
    p.fillRect(QRectF(0, 0, PageWidth, PageHeight), Paper);
    p.fillRect(QRectF(48, 40, 6, 44), Accent);
    drawText(p, QRectF(68, 34, PageWidth - 120, 56), title, 28, Ink, Qt::AlignLeft | Qt::AlignVCenter, true);
}

// Stacks the items by their measured height, so wrapped items push the later ones down. At 17
// points an item measured 20 high moves the next one down by 20 + 11.9 = 31.9.
void drawBullets(QPainter &p, const QRectF &box, const QStringList &items, double points = 17) {
    double y = box.top();
    p.setFont(font(points));
    for (const QString &item : items) {
        // The dot needs a brush and no outline, the text needs a pen, so the pen is switched twice
        // per item.
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(QPointF(box.left() + 6, y + points * 0.75), 4, 4);
        const QRectF line(box.left() + 22, y, box.width() - 22, box.bottom() - y);
        p.setPen(Ink);
        QRectF used;
        p.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item, &used);
        y += used.height() + points * 0.7;
    }
}

// number is 1-based. The rule sits at y = 504, and slide content has to end above it.
void drawFooter(QPainter &p, int number, int total) {
    p.setPen(QPen(QColor(0xd5, 0xd0, 0xc4), 1));
    p.drawLine(QPointF(48, PageHeight - 36), QPointF(PageWidth - 48, PageHeight - 36));
    drawText(p, QRectF(48, PageHeight - 32, 400, 20), DeckTitle, 10, Muted, Qt::AlignLeft | Qt::AlignVCenter);
    drawText(p, QRectF(PageWidth - 248, PageHeight - 32, 200, 20),
             QStringLiteral("%1 / %2").arg(number).arg(total), 10, Muted, Qt::AlignRight | Qt::AlignVCenter);
}

// The caption takes the strip from 6 to 28 units below the box, so a caller that passes one has to
// leave that room.
void drawPhoto(QPainter &p, const QRectF &box, const QImage &photo, const QString &caption = {}) {
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(box, 10, 10);
    p.setClipPath(clip);
    // Crop the photo to the box's aspect ratio instead of stretching it.
    const QSizeF shown = box.size().scaled(photo.size(), Qt::KeepAspectRatio);
    // Takes the largest centred part of the photo with the box's proportions. A box of 480 by 330
    // and a photo of 1600 by 900 give about 1309 by 900, starting at x = 145.
    const QRectF source(QPointF((photo.width() - shown.width()) / 2, (photo.height() - shown.height()) / 2),
                        shown);
    p.drawImage(box, photo, source);
    // Ends the rounded clip before the caption, which lies outside the box and would be cut away.
    p.restore();
    if (!caption.isEmpty())
        drawText(p, QRectF(box.left(), box.bottom() + 6, box.width(), 22), caption, 11, Muted,
                 Qt::AlignLeft | Qt::AlignTop);
}

// Paints its own background over the whole slide instead of calling drawTitle. part is empty in
// the first round and a suffix such as ", part 2" later.
void slideTitle(QPainter &p, const QImage &photo, const QString &part) {
    QLinearGradient background(0, 0, PageWidth, PageHeight);
    background.setColorAt(0, QColor(0x10, 0x2a, 0x43));
    background.setColorAt(1, QColor(0x0f, 0x7c, 0x8c));
    p.fillRect(QRectF(0, 0, PageWidth, PageHeight), background);
    drawPhoto(p, QRectF(540, 60, 370, 420), photo);
    // Aligned to the bottom, so a title that wraps grows upwards and keeps its distance from the
    // subtitle.
    drawText(p, QRectF(60, 150, 460, 120), DeckTitle + part, 40, Qt::white,
             Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, true);
    drawText(p, QRectF(60, 285, 460, 60), QStringLiteral("Project review for the steering board"), 20,
             QColor(0xd8, 0xec, 0xef));
    p.fillRect(QRectF(60, 360, 80, 4), Warm);
    drawText(p, QRectF(60, 380, 460, 60), QStringLiteral("Transit Planning Office\nSpring planning session"),
             14, QColor(0xd8, 0xec, 0xef));
}

void slideAgenda(QPainter &p) {
    drawTitle(p, QStringLiteral("Agenda"));
    const QStringList items{
        QStringLiteral("Where the project stands"), QStringLiteral("Ridership and travel times"),
        QStringLiteral("Budget and funding"),       QStringLiteral("Delivery phases and milestones"),
        QStringLiteral("Station design concepts"),  QStringLiteral("Decisions we need today")};
    for (int i = 0; i < items.size(); ++i) {
        // The last of the six rows starts at 120 + 5 * 58 = 410 and its disc ends at 450, clear of
        // the footer.
        const double y = 120 + i * 58;
        p.setPen(Qt::NoPen);
        p.setBrush(Palette[size_t(i) % Palette.size()]);
        p.drawEllipse(QRectF(80, y, 40, 40));
        drawText(p, QRectF(80, y, 40, 40), QString::number(i + 1), 18, Qt::white, Qt::AlignCenter, true);
        drawText(p, QRectF(140, y, 700, 40), items[i], 20, Ink, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void slideSurvey(QPainter &p, const QImage &photo) {
    drawTitle(p, QStringLiteral("Site survey along the waterfront"));
    drawPhoto(p, QRectF(48, 110, 480, 330), photo,
              QStringLiteral("View from the old ferry pier towards the ridge"));
    drawBullets(p, QRectF(560, 120, 350, 340),
                {QStringLiteral("Ground conditions are better than the 2019 borings suggested"),
                 QStringLiteral("Two historic retaining walls stay in place"),
                 QStringLiteral("Flood defences raise the track bed by 1.2 m"),
                 QStringLiteral("Noise barriers only needed on the eastern 800 m")});
}

void slideBars(QPainter &p) {
    drawTitle(p, QStringLiteral("Ridership by quarter (thousand trips per weekday)"));
    const QRectF chart(100, 110, 760, 320);
    const std::array<double, 8> planned{42, 45, 47, 51, 54, 56, 59, 63};
    const std::array<double, 8> actual{40, 46, 49, 50, 57, 60, 61, 66};
    // The axis and quarter labels rely on this font. The loops below draw them with p.drawText
    // directly, as the drawText helper would replace it.
    p.setFont(font(10));
    for (int g = 0; g <= 7; ++g) {
        // The grid and the bars share a scale of 0 to 70: seven lines of 10 here and the division
        // by 70 in bar. Both have to change together if a value exceeds 70.
        const double y = chart.bottom() - chart.height() * g / 7.0;
        p.setPen(QPen(QColor(0xdd, 0xd8, 0xcc), 0.8));
        p.drawLine(QPointF(chart.left(), y), QPointF(chart.right(), y));
        p.setPen(Muted);
        p.drawText(QRectF(chart.left() - 50, y - 8, 40, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(g * 10));
    }
    // A slot is 760 / 8 = 95 wide: 17.1 of space, two bars of 28.5 side by side, and 20.9 of space
    // after them.
    const double slot = chart.width() / planned.size();
    for (size_t i = 0; i < planned.size(); ++i) {
        const double x = chart.left() + slot * i + slot * 0.18;
        const double w = slot * 0.3;
        const auto bar = [&](double value, double offset, const QColor &colour) {
            // A value of 42 gives 320 * 42 / 70 = 192 units. The bar is drawn upwards from the
            // chart's bottom, and its gradient spans just that height.
            const double h = chart.height() * value / 70.0;
            QLinearGradient fill(0, chart.bottom() - h, 0, chart.bottom());
            fill.setColorAt(0, colour.lighter(125));
            fill.setColorAt(1, colour);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRect(QRectF(x + offset, chart.bottom() - h, w, h));
        };
        bar(planned[i], 0, QColor(0x9f, 0xb8, 0xc0));
        bar(actual[i], w, Accent);
        p.setPen(Muted);
        // The quarter and year follow from the index: i = 5 gives 5 % 4 + 1 = 2 and 2022 + 1, so
        // "Q2 2023".
        p.drawText(QRectF(chart.left() + slot * i, chart.bottom() + 6, slot, 16), Qt::AlignCenter,
                   QStringLiteral("Q%1 %2").arg(i % 4 + 1).arg(2022 + int(i) / 4));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9f, 0xb8, 0xc0));
    p.drawRect(QRectF(620, 92, 12, 12));
    p.setBrush(Accent);
    p.drawRect(QRectF(720, 92, 12, 12));
    drawText(p, QRectF(638, 88, 80, 20), QStringLiteral("Planned"), 11, Ink,
             Qt::AlignLeft | Qt::AlignVCenter);
    drawText(p, QRectF(738, 88, 80, 20), QStringLiteral("Actual"), 11, Ink, Qt::AlignLeft | Qt::AlignVCenter);
}

void slideLines(QPainter &p) {
    drawTitle(p, QStringLiteral("Travel time along the corridor"));
    const QRectF chart(100, 110, 560, 320);
    p.setPen(QPen(Muted, 1));
    p.drawLine(chart.bottomLeft(), chart.bottomRight());
    p.drawLine(chart.bottomLeft(), chart.topLeft());
    const std::array<double, 10> bus{0, 6, 11, 17, 24, 29, 35, 42, 47, 53};
    const std::array<double, 10> rail{0, 3, 5, 8, 11, 13, 16, 19, 21, 24};
    const QStringList stops{QStringLiteral("Pier"),   QStringLiteral("Market"), QStringLiteral("Mill"),
                            QStringLiteral("Quay"),   QStringLiteral("Park"),   QStringLiteral("Forge"),
                            QStringLiteral("School"), QStringLiteral("Depot"),  QStringLiteral("Ridge"),
                            QStringLiteral("Summit")};
    // Ten stops make nine intervals, and the height stands for 60 minutes. Stop 4 at 24 minutes
    // lies at x = 100 + 560 * 4 / 9, about 349, and y = 430 - 128 = 302.
    const auto point = [&](size_t i, double minutes) {
        return QPointF(chart.left() + chart.width() * i / 9.0,
                       chart.bottom() - chart.height() * minutes / 60.0);
    };
    const auto series = [&](const std::array<double, 10> &values, const QColor &colour) {
        QPainterPath path(point(0, values[0]));
        for (size_t i = 1; i < values.size(); ++i)
            path.lineTo(point(i, values[i]));
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // The dots are filled with the paper colour and drawn after the path, so they cover the
        // line and look like open rings.
        p.setBrush(Paper);
        for (size_t i = 0; i < values.size(); ++i)
            p.drawEllipse(point(i, values[i]), 4, 4);
    };
    series(bus, Warm);
    series(rail, Accent);
    p.fillRect(QRectF(120, 112, 24, 4), Warm);
    p.fillRect(QRectF(120, 134, 24, 4), Accent);
    drawText(p, QRectF(152, 104, 200, 20), QStringLiteral("Bus today"), 11, Ink,
             Qt::AlignLeft | Qt::AlignVCenter);
    drawText(p, QRectF(152, 126, 200, 20), QStringLiteral("Harbour Line"), 11, Ink,
             Qt::AlignLeft | Qt::AlignVCenter);
    p.setFont(font(9));
    p.setPen(Muted);
    for (int i = 0; i < stops.size(); ++i) {
        // Moves the origin to the stop's foot and turns it, so the name runs down to the right.
        // Without save and restore the shifts and turns would add up from stop to stop.
        p.save();
        p.translate(point(size_t(i), 0) + QPointF(4, 10));
        p.rotate(40);
        p.drawText(QPointF(0, 0), stops[i]);
        p.restore();
    }
    drawBullets(p, QRectF(700, 130, 220, 300),
                {QStringLiteral("Today's bus: 53 minutes end to end"),
                 QStringLiteral("New line: 24 minutes, every 6 minutes at peak"),
                 QStringLiteral("Largest gain between Park and Depot")},
                15);
}

void slidePie(QPainter &p) {
    drawTitle(p, QStringLiteral("Budget allocation"));
    const std::array<int, 5> shares{38, 24, 17, 13, 8};
    const QStringList labels{QStringLiteral("Civil works"), QStringLiteral("Systems and signalling"),
                             QStringLiteral("Rolling stock"), QStringLiteral("Stations"),
                             QStringLiteral("Contingency")};
    const QRectF pie(110, 110, 320, 320);
    // drawPie counts sixteenths of a degree anticlockwise from three o'clock. The start of 90
    // degrees is twelve o'clock, and negative spans run clockwise.
    int start = 90 * 16;
    for (size_t i = 0; i < shares.size(); ++i) {
        // Integer division drops fractions: 38 % gives -2188 instead of -2188.8. The shares add up
        // to 100 and their spans to 5757 of 5760, so the ring misses closing by less than a fifth
        // of a degree.
        const int span = -shares[i] * 360 * 16 / 100;
        p.setPen(QPen(Paper, 2));
        p.setBrush(Palette[i]);
        p.drawPie(pie, start, span);
        start += span;
        const double y = 150 + 56 * double(i);
        p.setPen(Qt::NoPen);
        // Still uses the slice's brush, which ties the legend square to its slice.
        p.drawRoundedRect(QRectF(500, y, 22, 22), 4, 4);
        drawText(p, QRectF(536, y - 4, 300, 30), labels[int(i)], 17, Ink, Qt::AlignLeft | Qt::AlignVCenter);
        drawText(p, QRectF(800, y - 4, 80, 30), QStringLiteral("%1 %").arg(shares[i]), 17, Muted,
                 Qt::AlignRight | Qt::AlignVCenter, true);
    }
    // A disc in the paper colour turns the pie into a ring and makes room for the total, so it has
    // to follow the slices.
    p.setBrush(Paper);
    p.setPen(Qt::NoPen);
    p.drawEllipse(pie.center(), 70, 70);
    drawText(p, QRectF(pie.center() - QPointF(70, 30), QSizeF(140, 60)), QStringLiteral("412 M\ntotal"), 16,
             Ink, Qt::AlignCenter, true);
}

void slideFlow(QPainter &p) {
    drawTitle(p, QStringLiteral("Delivery phases"));
    const QStringList phases{QStringLiteral("Design"), QStringLiteral("Permits"),
                             QStringLiteral("Civil works"), QStringLiteral("Systems"),
                             QStringLiteral("Opening")};
    const QStringList dates{QStringLiteral("2024"), QStringLiteral("2024–25"), QStringLiteral("2025–27"),
                            QStringLiteral("2027–28"), QStringLiteral("2028")};
    for (int i = 0; i < phases.size(); ++i) {
        // Boxes 140 wide at steps of 176 leave gaps of 36. The arrow takes 8 to 34 of a gap, and
        // the last box ends at 904.
        const QRectF box(60 + i * 176, 200, 140, 100);
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, Palette[size_t(i)].lighter(130));
        fill.setColorAt(1, Palette[size_t(i)]);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 14, 14);
        drawText(p, box.adjusted(8, 16, -8, -40), phases[i], 17, Qt::white, Qt::AlignCenter, true);
        drawText(p, box.adjusted(8, 54, -8, -8), dates[i], 13, Qt::white, Qt::AlignCenter);
        // The last phase has nothing to point to. The arrow is centred on y = 250, the middle of
        // the boxes.
        if (i + 1 < phases.size()) {
            QPainterPath arrow(QPointF(box.right() + 8, 242));
            arrow.lineTo(box.right() + 24, 242);
            arrow.lineTo(box.right() + 24, 234);
            arrow.lineTo(box.right() + 34, 250);
            arrow.lineTo(box.right() + 24, 266);
            arrow.lineTo(box.right() + 24, 258);
            arrow.lineTo(box.right() + 8, 258);
            arrow.closeSubpath();
            p.setBrush(QColor(0xb9, 0xb2, 0xa3));
            p.drawPath(arrow);
        }
    }
    drawText(p, QRectF(60, 340, 840, 100),
             QStringLiteral(
                 "Each phase ends with a gate review. Civil works can start on the western section while "
                 "the permits for the harbour crossing are still being decided."),
             16, Muted);
}

void slideTable(QPainter &p) {
    drawTitle(p, QStringLiteral("Milestones"));
    const QList<QStringList> rows{{QStringLiteral("Milestone"), QStringLiteral("Planned"),
                                   QStringLiteral("Forecast"), QStringLiteral("Status")},
                                  {QStringLiteral("Preliminary design approved"), QStringLiteral("Mar 2024"),
                                   QStringLiteral("Mar 2024"), QStringLiteral("Done")},
                                  {QStringLiteral("Environmental permit"), QStringLiteral("Nov 2024"),
                                   QStringLiteral("Jan 2025"), QStringLiteral("Late")},
                                  {QStringLiteral("Main civil contract awarded"), QStringLiteral("Feb 2025"),
                                   QStringLiteral("Apr 2025"), QStringLiteral("At risk")},
                                  {QStringLiteral("Harbour crossing complete"), QStringLiteral("Jun 2026"),
                                   QStringLiteral("Sep 2026"), QStringLiteral("At risk")},
                                  {QStringLiteral("Test running begins"), QStringLiteral("Mar 2028"),
                                   QStringLiteral("Mar 2028"), QStringLiteral("On track")},
                                  {QStringLiteral("Opening to passengers"), QStringLiteral("Sep 2028"),
                                   QStringLiteral("Sep 2028"), QStringLiteral("On track")}};
    // One width per column, so a row must not have more than four cells. The columns start at 60,
    // 460, 610 and 760, and 12 units of each width stay free as a gap.
    const std::array<double, 4> widths{400, 150, 150, 160};
    double y = 110;
    for (int r = 0; r < rows.size(); ++r) {
        // Row 0 is the header; after it, odd rows get the darker band and even rows the paper
        // colour.
        const QColor band = r == 0 ? Accent : (r % 2 ? QColor(0xee, 0xea, 0xe0) : Paper);
        p.fillRect(QRectF(48, y, 864, 44), band);
        double x = 60;
        for (int c = 0; c < rows[r].size(); ++c) {
            QColor colour = r == 0 ? QColor(Qt::white) : Ink;
            // The status colour is chosen by comparing the cell's text, so a reworded "Late" or
            // "At risk" has to be changed here too; other texts get the colour of a good state.
            if (r > 0 && c == 3)
                colour = rows[r][c] == QLatin1String("Late")      ? Palette[4]
                         : rows[r][c] == QLatin1String("At risk") ? Warm
                                                                  : Palette[3];
            drawText(p, QRectF(x, y, widths[size_t(c)] - 12, 44), rows[r][c], 15, colour,
                     Qt::AlignLeft | Qt::AlignVCenter, r == 0 || c == 3);
            x += widths[size_t(c)];
        }
        y += 44;
    }
}

void slideQuote(QPainter &p) {
    drawTitle(p, QStringLiteral("What we heard in the public consultation"));
    p.fillRect(QRectF(48, 110, 400, 330), QColor(0xe6, 0xf1, 0xf2));
    drawText(p, QRectF(70, 100, 60, 80), QStringLiteral("“"), 72, Accent, Qt::AlignLeft | Qt::AlignTop, true);
    drawText(p, QRectF(80, 170, 340, 200),
             QStringLiteral(
                 "If the trains come every few minutes, I will leave the car at home. Do not make us wait "
                 "another ten years for it."),
             19, Ink);
    drawText(p, QRectF(80, 390, 340, 30), QStringLiteral("— Resident, Mill district"), 13, Muted);
    // Starts 42 units to the right of the quote's panel, which ends at 448.
    drawBullets(p, QRectF(490, 120, 420, 330),
                {QStringLiteral("2,340 written responses, 71 % in favour"),
                 QStringLiteral("Main worries: construction noise, parking near stations"),
                 QStringLiteral("Strong demand for step-free access and secure bike parking"),
                 QStringLiteral("Businesses at the market ask for night-time deliveries to continue")});
}

// The photographs, each made the first time a slide needs it.
class Photos {
public:
    // Indexes wrap around, so 7 returns photo 1; a negative index is not allowed. A null image
    // marks a photo not made yet. The reference stays valid as long as this object lives, because
    // the array does not move its images.
    const QImage &at(int index) {
        QImage &photo = m_photos[size_t(index % PhotoCount)];
        if (photo.isNull())
            photo = makePhoto(index % PhotoCount);
        return photo;
    }

private:
    std::array<QImage, PhotoCount> m_photos;
};

// first is the photo in the left box, and the next two follow it. The boxes are 272 wide at steps
// of 296, so the last ends at x = 912.
void slideGallery(QPainter &p, Photos &photos, int first) {
    drawTitle(p, QStringLiteral("Station design concepts"));
    const QStringList captions{QStringLiteral("Pier: glass canopy over the platforms"),
                               QStringLiteral("Park: entrance inside the landscaped slope"),
                               QStringLiteral("Summit: viewing deck above the terminus")};
    for (int i = 0; i < 3; ++i)
        drawPhoto(p, QRectF(48 + i * 296, 120, 272, 260), photos.at(first + i), captions[i]);
}

void slideMap(QPainter &p) {
    drawTitle(p, QStringLiteral("Network after the extension"));
    QPainterPath water;
    water.moveTo(0, 400);
    water.cubicTo(200, 340, 420, 470, 620, 400);
    water.cubicTo(760, 350, 860, 420, PageWidth, 380);
    // The water ends at y = 500, just above the footer's rule.
    water.lineTo(PageWidth, PageHeight - 40);
    water.lineTo(0, PageHeight - 40);
    water.closeSubpath();
    QLinearGradient sea(0, 340, 0, PageHeight);
    sea.setColorAt(0, QColor(0xbf, 0xdd, 0xe6));
    sea.setColorAt(1, QColor(0x8c, 0xc0, 0xd0));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawPath(water);
    // points must not be empty, because the path starts at the first one. The stops are drawn
    // after the path, so they sit on top of the line.
    const auto line = [&](const QList<QPointF> &points, const QColor &colour, bool dashed) {
        QPainterPath path(points.first());
        for (int i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        p.setPen(QPen(colour, 9, dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        for (const QPointF &stop : points) {
            p.setPen(QPen(Ink, 2.5));
            p.setBrush(Qt::white);
            p.drawEllipse(stop, 7, 7);
        }
    };
    // Lines meet where they list the same point: the two existing ones at (340, 260), the new one
    // and the first at (600, 330). Moving such a stop means changing both lists.
    line({{90, 160}, {220, 200}, {340, 260}, {470, 300}, {600, 330}}, Palette[2], false);
    line({{180, 420}, {300, 330}, {340, 260}, {380, 150}}, Palette[3], false);
    line({{600, 330}, {690, 290}, {770, 250}, {840, 190}, {880, 130}}, Accent, true);
    drawText(p, QRectF(700, 120, 220, 40), QStringLiteral("Harbour Line (new)"), 14, Accent,
             Qt::AlignLeft | Qt::AlignVCenter, true);
    drawText(p, QRectF(70, 110, 200, 40), QStringLiteral("Existing lines"), 14, Palette[2],
             Qt::AlignLeft | Qt::AlignVCenter, true);
}

void slideClose(QPainter &p, const QImage &photo) {
    // The photo is drawn without cropping; 1600 by 900 and 960 by 540 have the same proportions,
    // so it is not distorted.
    p.drawImage(QRectF(0, 0, PageWidth, PageHeight), photo);
    // Constant-alpha panels: the PDF engine draws gradients with varying alpha opaque.
    p.fillRect(QRectF(0, 0, 700, PageHeight), QColor(0x10, 0x2a, 0x43, 210));
    p.fillRect(QRectF(700, 0, 40, PageHeight), QColor(0x10, 0x2a, 0x43, 120));
    drawText(p, QRectF(70, 90, 600, 60), QStringLiteral("Decisions we need today"), 32, Qt::white,
             Qt::AlignLeft | Qt::AlignVCenter, true);
    p.setFont(font(19));
    const QStringList asks{QStringLiteral("Approve the revised schedule for the harbour crossing"),
                           QStringLiteral("Release the contingency for the flood defences"),
                           QStringLiteral("Confirm step-free access at all twelve stations")};
    for (int i = 0; i < asks.size(); ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(Warm);
        // The marker starts 2 units below its text box and is 34 high against the box's 40, which
        // centres it roughly on the line.
        p.drawRoundedRect(QRectF(70, 182 + i * 62, 8, 34), 3, 3);
        drawText(p, QRectF(96, 180 + i * 62, 600, 40), asks[i], 19, Qt::white,
                 Qt::AlignLeft | Qt::AlignVCenter);
    }
    drawText(p, QRectF(70, 420, 600, 50), QStringLiteral("Questions?"), 26, QColor(0xd8, 0xec, 0xef),
             Qt::AlignLeft | Qt::AlignVCenter, true);
}

// One slide of the sample deck, drawn at the painter's origin.
void drawSlide(QPainter &p, Photos &photos, int page, int pages) {
    // The slides repeat after SampleSlides pages: slide says which one to draw, round how often
    // the set has been completed.
    const int slide = page % SampleSlides;
    const int round = page / SampleSlides;
    // Later rounds pick other photos, so a long deck is not one image repeated.
    const int photo = slide + round;
    // The second round, with round = 1, reads ", part 2".
    const QString part = round > 0 ? QStringLiteral(", part %1").arg(round + 1) : QString();
    switch (slide) {
    case 0:
        // photo may exceed the number of photographs, as Photos::at wraps it around. Slide 2 uses
        // photo 2 in the first round and photo 3 in the second.
        slideTitle(p, photos.at(photo), part);
        break;
    case 1:
        slideAgenda(p);
        break;
    case 2:
        slideSurvey(p, photos.at(photo));
        break;
    case 3:
        slideBars(p);
        break;
    case 4:
        slideLines(p);
        break;
    case 5:
        slidePie(p);
        break;
    case 6:
        slideFlow(p);
        break;
    case 7:
        slideTable(p);
        break;
    case 8:
        slideQuote(p);
        break;
    case 9:
        // Starts at the round's number, so the three pictures also move on by one from round to
        // round.
        slideGallery(p, photos, round);
        break;
    case 10:
        slideMap(p);
        break;
    default:
        slideClose(p, photos.at(photo));
        break;
    }
    // The first and the last slide of a round go without a footer. The number counts through the
    // whole deck, not within the round.
    if (slide != 0 && slide != SampleSlides - 1)
        drawFooter(p, page + 1, pages);
}

// A speaker's notes for a slide in box, as beamer sets them beside a slide: dark text on paper
// under a pale band with the talk's title and the slide's number.
void drawNotes(QPainter &p, const QRectF &box, int page) {
    p.fillRect(box, Qt::white);
    // The layout follows from box alone, so the same notes fit beside, below or on a page of their
    // own. In a box 540 high the band takes 135, the bullets start at 155 and their area ends at
    // 533.
    const QRectF band(box.left(), box.top(), box.width(), box.height() / 4);
    p.fillRect(band, QColor(0xe6, 0xe6, 0xe6));
    drawText(p, band.adjusted(24, 16, -24, -16), DeckTitle + QStringLiteral(": slide %1").arg(page + 1), 16,
             Ink, Qt::AlignLeft | Qt::AlignTop, true);
    const QStringList points{
        QStringLiteral("Open with the commuter numbers of the last year before the figures."),
        QStringLiteral("Mention that the harbour crossing stays open during the night works."),
        QStringLiteral("Leave a pause for questions on the budget before the next slide."),
        QStringLiteral("Keep this slide to about %1 minutes.").arg(page % 3 + 1)};
    drawBullets(p, QRectF(box.left() + 24, band.bottom() + 20, box.width() - 48, box.height() * 0.7), points,
                17);
}

} // namespace

bool writeSampleDeck(const QString &path, int pages, DeckNotes notes) {
    // Returns before the writer exists, so a wrong count does not touch the file at path.
    if (pages < 1)
        return false;
    Photos photos;

    const QSizeF slide(PageWidth, PageHeight);
    const bool beside = notes == DeckNotes::Right || notes == DeckNotes::Left;
    // Notes beside or below the slide double the page in one direction: 1920 by 540 or 960 by
    // 1080. For DeckNotes::Pages these first pages hold the slide alone.
    const QSizeF pagePoints = beside                       ? QSizeF(PageWidth * 2, PageHeight)
                              : notes == DeckNotes::Bottom ? QSizeF(PageWidth, PageHeight * 2)
                                                           : slide;
    const QPointF slideAt(notes == DeckNotes::Left ? PageWidth : 0, 0);
    // With notes on the left the slide moves right by one slide width and the notes take the
    // origin. The last value matters for notes at the bottom; the other modes do not use it.
    const QPointF notesAt = notes == DeckNotes::Right  ? QPointF(PageWidth, 0)
                            : notes == DeckNotes::Left ? QPointF()
                                                       : QPointF(0, PageHeight);
    QPdfWriter writer(path);
    writer.setResolution(72);
    // ExactMatch keeps Qt from replacing the size with a standard one that is merely close. The
    // page size and margins are set before begin(), which opens the first page with them.
    writer.setPageSize(QPageSize(pagePoints, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(DeckTitle);
    writer.setCreator(QStringLiteral("makedeck"));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    p.setRenderHint(QPainter::Antialiasing);
    for (int page = 0; page < pages; ++page) {
        // begin() has already opened the first page, so a new one is needed from the second on.
        if (page > 0 && !writer.newPage())
            return false;
        p.save();
        p.translate(slideAt);
        // Keeps a slide's drawing out of the notes area next to it. The restore below lifts both
        // the shift and the clip before the notes are drawn in page coordinates.
        p.setClipRect(QRectF(QPointF(), slide));
        drawSlide(p, photos, page, pages);
        p.restore();
        if (notes != DeckNotes::None && notes != DeckNotes::Pages)
            drawNotes(p, QRectF(notesAt, slide), page);
    }
    // An office suite's notes pages: the slide small at the top, the notes under it.
    const QSizeF notesPage(PageHeight, PageHeight * 1.414);
    // These pages follow after all slides, so the document has twice as many pages as slides. In
    // the other modes the condition fails at once.
    for (int page = 0; notes == DeckNotes::Pages && page < pages; ++page) {
        // A new page size takes effect with the next newPage(), hence this order. The first pass
        // needs newPage() as well, because the last slide's page is still open.
        writer.setPageSize(QPageSize(notesPage, QPageSize::Point, QString(), QPageSize::ExactMatch));
        if (!writer.newPage())
            return false;
        p.fillRect(QRectF(QPointF(), notesPage), Qt::white);
        // Leaves 40 units on either side: (540 - 80) / 960 is about 0.479, so the slide becomes
        // 460 by 258.75.
        const double scale = (notesPage.width() - 80) / PageWidth;
        p.save();
        p.translate(40, 40);
        p.scale(scale, scale);
        p.setClipRect(QRectF(QPointF(), slide));
        drawSlide(p, photos, page, pages);
        p.restore();
        // The slide ends at 40 + 258.75 = 298.75, and the notes start 20 units below it at 318.75
        // and fill the rest of the page.
        drawNotes(p,
                  QRectF(0, 60 + PageHeight * scale, notesPage.width(),
                         notesPage.height() - 60 - PageHeight * scale),
                  page);
    }
    // end() finishes the document, so its result belongs to the return value.
    return p.end();
}

namespace {

// A4 in whole points, for the layout below; the writer gets its page size from QPageSize::A4.
constexpr double A4Width = 595;
constexpr double A4Height = 842;

// Sentences are strung together from these phrases by a fixed rule, so every run writes the same
// document and every page reads differently.
const std::array<const char *, 16> Phrases{"the harbour line carries commuters from the pier to the summit",
                                           "each station keeps its platforms clear of the tidal flood level",
                                           "ridership grew faster than planned in the second year",
                                           "the signalling upgrade shortens the interval between trains",
                                           "bus feeders meet every train at the park interchange",
                                           "noise barriers protect the houses along the cutting",
                                           "the viaduct reuses the piers of the old freight bridge",
                                           "night works keep the existing service running by day",
                                           "a survey of riders asked for shelter and clear timetables",
                                           "the depot stores twelve trains and services four at once",
                                           "fares are integrated with the ferries across the bay",
                                           "solar canopies cover a third of the energy of the stations",
                                           "the tunnel portal sits inside the landscaped slope",
                                           "step-free access reaches every platform by lift or ramp",
                                           "the timetable adds late trains on concert evenings",
                                           "maintenance windows are planned a year in advance"};

// seed must not be negative, or the remainders could become negative indexes. Seed 2 and i = 1
// give a = 19 % 16 = 3 and b = 21 % 16 = 5, which joins the signalling and the noise barrier
// phrases.
QString paragraph(int seed, int sentences) {
    QStringList out;
    for (int i = 0; i < sentences; ++i) {
        const int a = (seed * 7 + i * 5) % int(Phrases.size());
        const int b = (seed * 3 + i * 11 + 4) % int(Phrases.size());
        QString sentence = QLatin1String(Phrases[size_t(a)]) + QStringLiteral(", while ") +
                           QLatin1String(Phrases[size_t(b)]) + QLatin1Char('.');
        // The phrases are stored in lower case so that they also fit after "while"; the one that
        // opens the sentence gets its capital here.
        sentence[0] = sentence[0].toUpper();
        out.append(sentence);
    }
    return out.join(QLatin1Char(' '));
}

void reportFigure(QPainter &p, const QRectF &box, int page, Photos &photos) {
    // Every fifth page shows a photograph instead of a chart: page 4 takes photo 0 and page 9
    // photo 1. Page 4 is captioned as figure 5 near station 5.
    if (page % 5 == 4) {
        drawPhoto(p, box, photos.at(page / 5),
                  QStringLiteral("Figure %1: the line near station %2").arg(page + 1).arg(page % 9 + 1));
        return;
    }
    p.setPen(QPen(QColor(0xdd, 0xd8, 0xcc), 0.8));
    for (int g = 0; g <= 4; ++g) {
        const double y = box.bottom() - box.height() * g / 4.0;
        p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
    // page % 5 is 0 to 3 here, as 4 has returned above, so there are 6 to 9 bars.
    const int bars = 6 + page % 5;
    const double slot = box.width() / bars;
    for (int i = 0; i < bars; ++i) {
        // Lies between 0.25 and 0.943, so a bar never leaves the box. Page 2 and i = 3 give (26 +
        // 87) % 100 = 13 and 0.25 + 0.091 = 0.341, about 68 units in a box 200 high.
        const double value = 0.25 + 0.7 * ((page * 13 + i * 29) % 100) / 100.0;
        p.setPen(Qt::NoPen);
        p.setBrush(Palette[size_t((i + page) % int(Palette.size()))]);
        p.drawRect(QRectF(box.left() + slot * i + slot * 0.15, box.bottom() - box.height() * value,
                          slot * 0.7, box.height() * value));
    }
    drawText(p, QRectF(box.left(), box.bottom() + 4, box.width(), 16),
             QStringLiteral("Figure %1: trips per weekday by station").arg(page + 1), 9, Muted,
             Qt::AlignLeft | Qt::AlignTop);
}

} // namespace

bool writeReport(const QString &path, int pages) {
    if (pages < 1)
        return false;
    Photos photos;
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(DeckTitle + QStringLiteral(": report"));
    writer.setCreator(QStringLiteral("makedeck"));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    p.setRenderHint(QPainter::Antialiasing);
    const double left = 64;
    const double width = A4Width - 2 * left;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !writer.newPage())
            return false;
        drawText(p, QRectF(left, 30, width, 14), DeckTitle, 8, Muted, Qt::AlignLeft | Qt::AlignVCenter);
        p.setPen(QPen(QColor(0xd5, 0xd0, 0xc4), 0.8));
        p.drawLine(QPointF(left, 48), QPointF(A4Width - left, 48));
        double y = 66;
        // A section starts on every fourth page. Page 4 is headed "2. Section 2": arg() replaces
        // both places marked %1.
        if (page % 4 == 0) {
            drawText(p, QRectF(left, y, width, 30), QStringLiteral("%1. Section %1").arg(page / 4 + 1), 18,
                     Ink, Qt::AlignLeft | Qt::AlignVCenter, true);
            y += 40;
        }
        // Odd pages put the figure above the text, even ones after the first paragraph, so a page
        // gets exactly one.
        const bool figureFirst = page % 2 == 1;
        const auto figure = [&] {
            reportFigure(p, QRectF(left, y, width, 200), page, photos);
            // y is captured by reference, so the text after the figure moves down: 200 units for
            // the figure and 36 for its caption and the space below it.
            y += 236;
        };
        if (figureFirst)
            figure();
        for (int k = 0; k < 3; ++k) {
            // Set again for each paragraph, because a figure drawn in between leaves another font
            // and pen behind.
            p.setFont(font(10));
            p.setPen(Ink);
            QRectF used;
            p.drawText(QRectF(left, y, width, A4Height - 70 - y), Qt::AlignJustify | Qt::TextWordWrap,
                       paragraph(page * 3 + k, 4), &used);
            // Uses the measured height, so the next paragraph follows 10 units below the last line
            // however the text wrapped.
            y += used.height() + 10;
            if (k == 0 && !figureFirst)
                figure();
        }
        drawText(p, QRectF(left, A4Height - 40, width, 14), QString::number(page + 1), 9, Muted,
                 Qt::AlignCenter);
    }
    return p.end();
}

} // namespace deck
