// Paints the program's artwork (window icon, logo, and the desktop's icon theme sizes of the program
// and of its two file types) at build time, so the repository carries the drawing rather than opaque
// image files.

#include "widgets/theme.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <cstdio>

namespace {

const QColor navyDark = theme::color(theme::bar);
const QColor navy = theme::color(theme::raised);
const QColor accent = theme::color(theme::accent);
const QColor accentDeep = theme::color(theme::accentDark);
const QColor paper(0xF4, 0xF7, 0xFA); // the projection screen, only in the artwork
const QColor steel = theme::color(theme::muted);

// The mark: a projection screen on a stand with a play triangle, inside a rounded tile, drawn in a
// square of the given side whose top left corner is origin.
void paintMark(QPainter &p, QPointF origin, qreal side) {
    p.save();
    p.translate(origin);
    p.scale(side / 256.0, side / 256.0);

    const QRectF tile(8, 8, 240, 240);
    QLinearGradient tileFill(tile.topLeft(), tile.bottomLeft());
    tileFill.setColorAt(0, navy);
    tileFill.setColorAt(1, navyDark);
    p.setPen(QPen(theme::color(theme::border), 4));
    p.setBrush(tileFill);
    p.drawRoundedRect(tile, 52, 52);

    // Stand first, so the screen covers its top end.
    p.setPen(QPen(steel, 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(128, 150), QPointF(128, 206));
    p.drawLine(QPointF(128, 176), QPointF(92, 214));
    p.drawLine(QPointF(128, 176), QPointF(164, 214));

    const QRectF screen(44, 52, 168, 106);
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawRoundedRect(screen, 10, 10);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(36, 44, 184, 14), 7, 7);

    QPainterPath play;
    play.moveTo(112, 80);
    play.lineTo(112, 136);
    play.lineTo(156, 108);
    play.closeSubpath();
    QLinearGradient playFill(QPointF(0, 80), QPointF(0, 136));
    playFill.setColorAt(0, accent);
    playFill.setColorAt(1, accentDeep);
    p.setPen(QPen(accentDeep, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(playFill);
    p.drawPath(play);
    p.restore();
}

// A sheet of paper with a folded corner, the shape file managers give documents, in the 256 square.
void paintSheet(QPainter &p, QRectF sheet) {
    const qreal fold = sheet.width() * 0.3;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(steel, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paper);
    p.drawPath(outline);
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    p.setBrush(steel.lighter(150));
    p.drawPath(corner);
}

void paintPlay(QPainter &p, QPointF tip, qreal height) {
    QPainterPath play;
    play.moveTo(tip.x() - height * 0.8, tip.y() - height / 2);
    play.lineTo(tip);
    play.lineTo(tip.x() - height * 0.8, tip.y() + height / 2);
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(play);
}

// The playlist: a sheet listing three files, each row led by a play mark.
void paintPlaylist(QPainter &p) {
    paintSheet(p, QRectF(44, 16, 168, 224));
    for (int row = 0; row < 3; ++row) {
        const qreal y = 112 + row * 44;
        paintPlay(p, QPointF(92, y), 26);
        p.setPen(QPen(navy, 12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(108, y), QPointF(row == 2 ? 152 : 180, y));
    }
}

// The package: the files of a playlist stacked and held by a band that carries the program's colours.
void paintPackage(QPainter &p) {
    paintSheet(p, QRectF(72, 8, 156, 204));
    paintSheet(p, QRectF(52, 24, 156, 208));
    paintSheet(p, QRectF(32, 40, 156, 208));
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawRect(QRectF(29, 118, 162, 56));
    p.setBrush(accent);
    p.drawRect(QRectF(29, 118, 162, 8));
    p.drawRect(QRectF(29, 166, 162, 8));
    paintPlay(p, QPointF(124, 146), 30);
}

QImage paintIcon(int side, void (*paint)(QPainter &)) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 256.0, side / 256.0);
    paint(p);
    return image;
}

void paintProgram(QPainter &p) {
    paintMark(p, QPointF(0, 0), 256);
}

// Mark and word mark on a transparent ground, as wide as its content so that centring it centres the
// drawing; the program shows it on its dark surfaces.
QImage paintLogo() {
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(132);
    name.setBold(true);
    QFont tagline(QStringLiteral("DejaVu Sans"));
    tagline.setPixelSize(58);
    tagline.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    const QString nameText = QStringLiteral("Korlami");
    const QString taglineText = QStringLiteral("PDF presenter");
    const int textLeft = 320;
    const int textWidth = qMax(QFontMetrics(name).horizontalAdvance(nameText),
                               QFontMetrics(tagline).horizontalAdvance(taglineText) + 6);

    QImage image(QSize(textLeft + textWidth + 20, 300), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintMark(p, QPointF(20, 20), 260);

    p.setFont(name);
    p.setPen(paper);
    p.drawText(QRectF(textLeft, 10, textWidth, 170), Qt::AlignLeft | Qt::AlignBottom, nameText);
    p.setFont(tagline);
    p.setPen(accent);
    p.drawText(QRectF(textLeft + 6, 190, textWidth, 80), Qt::AlignLeft | Qt::AlignVCenter, taglineText);
    return image;
}

// One copy of each icon per size for the desktop's hicolor theme: the program's under the name the
// desktop entry asks for, the file types' under the names their type descriptions give.
bool writeThemeIcons(const QDir &out, const QString &iconName, const QStringList &sizes) {
    const struct {
        const char *context;
        QString name;
        void (*paint)(QPainter &);
    } icons[] = {{"apps", iconName, paintProgram},
                 {"mimetypes", QStringLiteral("application-x-korlami-playlist"), paintPlaylist},
                 {"mimetypes", QStringLiteral("application-x-korlami-package"), paintPackage}};
    for (const QString &size : sizes) {
        const int side = size.toInt();
        if (side <= 0)
            return false;
        for (const auto &icon : icons) {
            const QString folder = QStringLiteral("hicolor/%1x%1/").arg(side) + QLatin1String(icon.context);
            if (!out.mkpath(folder) ||
                !paintIcon(side, icon.paint)
                     .save(out.filePath(folder + QLatin1Char('/') + icon.name + QStringLiteral(".png"))))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: artgen OUTPUT_FOLDER ICON_NAME [ICON_SIZE...]\n", stderr);
        return 2;
    }
    const QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fputs("artgen: cannot create the output folder\n", stderr);
        return 1;
    }
    const bool ok = paintIcon(256, paintProgram).save(out.filePath(QStringLiteral("app-icon.png"))) &&
                    paintLogo().save(out.filePath(QStringLiteral("logo.png"))) &&
                    writeThemeIcons(out, args.at(2), args.mid(3));
    if (!ok) {
        std::fputs("artgen: cannot write the images\n", stderr);
        return 1;
    }
    return 0;
}
