/*
 * Paints small PDFs with QPdfWriter and redirects the process's settings and standard folders into
 * a temporary directory. Both writers use 72 dots per inch and no margins, so one painter unit is
 * one point and sizes need no conversion. writePages only builds a list for write, while
 * writeNotesDeck computes its own layout and paints it. The result of painter.end() becomes the
 * return value, so a caller should check it before opening the file.
 */
#include "testpdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testpdf {

bool write(const QString &path, const QList<Page> &pages) {
    if (pages.isEmpty())
        return false;
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(pages.first().points, QPageSize::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // A page size applies from the next page on, so it is set before newPage; the first
            // page got its size before the painter began.
            writer.setPageSize(QPageSize(pages[i].points, QPageSize::Point));
            writer.newPage();
        }
        const QSizeF size = pages[i].points;
        painter.fillRect(QRectF(QPointF(0, 0), size * 0.25), Qt::blue);
        QFont font = painter.font();
        // The text grows with the page: 842 points of height give about 28 points, and anything
        // lower than 180 stays at 6.
        font.setPointSizeF(qMax(6.0, size.height() / 30));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap, pages[i].text);
    }
    return painter.end();
}

bool writePages(const QString &path, int count, QSizeF points) {
    QList<Page> pages;
    for (int i = 0; i < count; ++i)
        pages.append({points, QStringLiteral("Page %1").arg(i + 1)});
    return write(path, pages);
}

bool writeNotesDeck(const QString &path, int count, NotesSide side, QSizeF slidePoints) {
    if (count < 1)
        return false;
    const bool beside = side == NotesSide::Right || side == NotesSide::Left;
    const bool pages = side == NotesSide::PagesAfter;
    // Slides of 400 by 300 give pages of 800 by 300 with notes beside, 400 by 600 with notes above
    // or below, and 400 by 300 with pages after.
    const QSizeF pagePoints = pages    ? slidePoints
                              : beside ? QSizeF(slidePoints.width() * 2, slidePoints.height())
                                       : QSizeF(slidePoints.width(), slidePoints.height() * 2);
    const QSizeF notesPagePoints(slidePoints.width(), slidePoints.width() * 1.414);
    // Both corners start at the origin and a case moves only the part that is not top left: with
    // Left and slides 400 wide, the slide starts at x 400.
    QPointF notesAt;
    QPointF slideAt;
    switch (side) {
    case NotesSide::Right:
        notesAt = QPointF(slidePoints.width(), 0);
        break;
    case NotesSide::Left:
        slideAt = QPointF(slidePoints.width(), 0);
        break;
    case NotesSide::Bottom:
        notesAt = QPointF(0, slidePoints.height());
        break;
    case NotesSide::Top:
        slideAt = QPointF(0, slidePoints.height());
        break;
    case NotesSide::PagesAfter:
        break;
    }
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(pagePoints, QPageSize::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const double marker = slidePoints.width() / 10;
    // Marker and font are measured from the slide, not from the box, so slides and notes pages
    // match: 400 by 300 gives a 40-point square and 37.5-point text. The fill comes first, or it
    // would cover the square.
    const auto part = [&](const QRectF &box, unsigned colour, const QString &text) {
        painter.fillRect(box, QColor::fromRgb(colour));
        painter.fillRect(QRectF(box.topLeft(), QSizeF(marker, marker)), Qt::black);
        QFont font = painter.font();
        font.setPointSizeF(slidePoints.height() / 8);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            writer.newPage();
        part(QRectF(slideAt, slidePoints), SlideColour, QStringLiteral("Slide %1").arg(i + 1));
        if (!pages)
            part(QRectF(notesAt, slidePoints), NotesColour, QStringLiteral("Notes %1").arg(i + 1));
    }
    // Runs only for PagesAfter. With three slides, "Notes 1" is on the fourth page.
    for (int i = 0; pages && i < count; ++i) {
        writer.setPageSize(QPageSize(notesPagePoints, QPageSize::Point));
        writer.newPage();
        part(QRectF(QPointF(), notesPagePoints), NotesColour, QStringLiteral("Notes %1").arg(i + 1));
    }
    return painter.end();
}

QString encryptedPdf() {
    return QStringLiteral(KORLAMI_ENCRYPTED_PDF);
}

QString isolateUserFolders() {
    // Static, so the folders last until the process exits and a second call returns the same root.
    static QTemporaryDir root;
    const QString base = root.path();
    for (const char *name : {"config", "data", "cache", "state"})
        QDir().mkpath(base + u'/' + QLatin1String(name));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("/cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(base + QStringLiteral("/state")));
    qputenv("HOME", QFile::encodeName(base));
    QStandardPaths::setTestModeEnabled(true);
    // setPath does not affect QSettings objects that already exist, so this has to run before the
    // first one is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, base + QStringLiteral("/config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, base + QStringLiteral("/config"));
    return base;
}

} // namespace testpdf
