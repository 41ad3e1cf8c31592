/*
 * Exercises the delegate in three ways: through its static geometry functions, through mouse
 * events, and through pixels read back from rows painted into images. The click and paint tests
 * take their positions from badgeRect and removeBox, which geometry() pins to numbers, so a
 * failure there can explain failures elsewhere. Playlist supplies a two-row list and records the
 * callbacks, while rowOption and paintRow call the delegate directly, with no view between.
 */
#include "widgets/playlistdelegate.h"
#include "widgets/playlistroles.h"

#include "pixels.h"
#include "testpdf.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QtTest>

namespace {

// Two colours unlike the orange, red and grey-blue of the badge and the cross, so the ink of the
// row text can be told apart. They differ from each other so that a selected row can prove which
// palette role it used.
const QColor textColour(Qt::green);
const QColor selectedTextColour(Qt::cyan);

// A list like the playlist panel's: row 0 has a countdown badge, row 1 has none.
struct Playlist {
    // The list is declared first because members are initialised in this order and the delegate's
    // initialiser takes its address.
    QListWidget list;
    PlaylistDelegate *delegate = new PlaylistDelegate(&list);
    QList<int> badgeClicks;
    QList<int> removeClicks;

    Playlist() {
        list.setMouseTracking(true);
        list.setItemDelegate(delegate);
        auto *first = new QListWidgetItem(QStringLiteral("1. Opening.pdf"), &list);
        first->setData(PlaylistPathRole, QStringLiteral("/talks/Opening.pdf"));
        // The stopwatch and the space after it are the two characters that mid(2) drops in the
        // stopwatch test. The second item never gets this role, so badge(1) is an empty string and
        // leads to the placeholder.
        first->setData(PlaylistBadgeRole, QStringLiteral("\u23F1 10 min"));
        auto *second = new QListWidgetItem(QStringLiteral("2. Closing.pdf"), &list);
        second->setData(PlaylistPathRole, QStringLiteral("/talks/Closing.pdf"));
        // The rows are appended, not just stored, so a callback that fires twice or in the wrong
        // order fails the comparison with the expected list.
        delegate->onBadgeClicked = [this](int row) { badgeClicks.append(row); };
        delegate->onRemoveClicked = [this](int row) { removeClicks.append(row); };
        list.resize(420, 200);
        list.show();
    }

    // visualRect answers in viewport coordinates, which is why click() sends its events to the
    // viewport and not to the list itself.
    QRect rowRect(int row) const { return list.visualRect(list.model()->index(row, 0)); }
    QString badge(int row) const { return list.model()->index(row, 0).data(PlaylistBadgeRole).toString(); }
    void click(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(list.viewport(), button, Qt::NoModifier, pos);
    }
};

// Base and Window are black like the image in paintRow, so a background filled from either role
// leaves no ink to be counted. The extra states are added to an enabled, active row:
// State_MouseOver stands for hovering without a cursor.
QStyleOptionViewItem rowOption(const QRect &rect, QStyle::State extra) {
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Active | extra;
    option.font = QApplication::font();
    option.palette.setColor(QPalette::Text, textColour);
    option.palette.setColor(QPalette::HighlightedText, selectedTextColour);
    option.palette.setColor(QPalette::Base, Qt::black);
    option.palette.setColor(QPalette::Window, Qt::black);
    return option;
}

// The row is painted at the origin, so a pixel's position in the image is also its position in the
// row, and badgeRect or removeBox of that row can be used on the image as they are.
QImage paintRow(const PlaylistDelegate &delegate, const QModelIndex &index, QStyle::State extra,
                QSize size = {420, 32}) {
    QImage image(size, QImage::Format_RGB32);
    // A QImage made from a size and a format starts with undefined pixels; without the fill,
    // leftovers could count as ink.
    image.fill(Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, rowOption(QRect(QPoint(0, 0), size), extra), index);
    painter.end();
    return image;
}

} // namespace

// QTest runs the private slots one by one, with initTestCase before the others. The tests share no
// members, so a single one can be run by its name.
class TestPlaylistDelegate final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }

    void geometry() {
        // The row starts at y 40 so that a function ignoring the row's vertical offset fails here.
        const QRect row(0, 40, 420, 30);
        const QRect box = PlaylistDelegate::removeBox(row);
        QCOMPARE(box.size(), QSize(20, 20));
        // With this row the left edge is 0 + 420 - 1 - 22 = 397, so the box covers x 397 to 416
        // and three pixels stay free on its right.
        QCOMPARE(box.left(), row.x() + row.width() - 1 - 22);
        // QRectF gives the exact centre where QRect::center() rounds. One pixel of slack covers
        // heights that cannot be centred evenly.
        QVERIFY(std::abs(QRectF(box).center().y() - QRectF(row).center().y()) <= 1);

        const QFontMetrics metrics(QApplication::font());
        // The empty string stands for a row without a badge: its pill is measured from the
        // placeholder text and not from nothing.
        for (const QString &badge : {QString(), QStringLiteral("\u23F1 10 min \u2461")}) {
            const QRect pill = PlaylistDelegate::badgeRect(row, badge);
            const QString shown = PlaylistDelegate::badgeText(badge);
            // The stopwatch is painted as tall as the font's ascent in place of its glyph.
            QCOMPARE(pill.width(), metrics.ascent() + metrics.horizontalAdvance(shown.mid(1)) + 16);
            QCOMPARE(pill.height(), metrics.height() + 4);
            // Ends 26 pixels before the row's right edge, left of the remove box.
            QCOMPARE(pill.x() + pill.width(), row.x() + row.width() - 26);
            // The pill ends at 420 - 26 = 394, so its last pixel is x 393 and pixels 394 to 396
            // separate it from the box.
            QVERIFY(pill.right() < box.left());
            QVERIFY(std::abs(QRectF(pill).center().y() - QRectF(row).center().y()) <= 1);
        }
        QCOMPARE(PlaylistDelegate::badgeText(QString()), QStringLiteral("\u23F1 add timer"));
        QCOMPARE(PlaylistDelegate::badgeText(QStringLiteral("\u23F1 5 min")), QStringLiteral("\u23F1 5 min"));
    }

    void sizeHintAddsFourPixels() {
        Playlist playlist;
        const QModelIndex index = playlist.list.model()->index(0, 0);
        const QStyleOptionViewItem option = rowOption(QRect(0, 0, 420, 20), {});
        // An unmodified delegate gives the base height for the same option, so the expected value
        // follows the font and style of the machine. The width of 1 holds however long the text
        // is.
        const QStyledItemDelegate plain;
        const QSize hint = playlist.delegate->sizeHint(option, index);
        QCOMPARE(hint, QSize(1, plain.sizeHint(option, index).height() + 4));
    }

    void clicks() {
        Playlist playlist;
        // The row rectangles are read after the window is exposed, when the list has its final
        // size and layout.
        QVERIFY(QTest::qWaitForWindowExposed(&playlist.list));
        const QRect first = playlist.rowRect(0);
        const QRect second = playlist.rowRect(1);

        // The mouse never hovered these rows: the remove box is hit all the same.
        playlist.click(PlaylistDelegate::removeBox(second).center());
        QCOMPARE(playlist.removeClicks, QList<int>{1});

        playlist.click(PlaylistDelegate::badgeRect(first, playlist.badge(0)).center());
        // The empty badge's placeholder pill is clickable like a real badge.
        playlist.click(PlaylistDelegate::badgeRect(second, QString()).topLeft() + QPoint(2, 2));
        // Row 1 comes from the click on the placeholder. The earlier click on the remove box has
        // left no entry here.
        QCOMPARE(playlist.badgeClicks, (QList<int>{0, 1}));

        // The text, a right click and the gap between pill and box do nothing.
        playlist.click(first.topLeft() + QPoint(20, first.height() / 2));
        playlist.click(PlaylistDelegate::removeBox(first).center(), Qt::RightButton);
        const QRect pill = PlaylistDelegate::badgeRect(first, playlist.badge(0));
        // Two pixels past the pill's last pixel is inside the three-pixel gap before the remove
        // box.
        playlist.click(QPoint(pill.right() + 2, first.center().y()));
        // The lists are not cleared before the three clicks, so equal contents prove that none of
        // them was reported.
        QCOMPARE(playlist.badgeClicks, (QList<int>{0, 1}));
        QCOMPARE(playlist.removeClicks, QList<int>{1});
    }

    void handledReleaseIsConsumed() {
        Playlist playlist;
        // Without a callback a hit must still count as handled, and the empty callback must not be
        // called.
        playlist.delegate->onRemoveClicked = nullptr;
        // editorEvent is public in QAbstractItemDelegate but protected in QStyledItemDelegate, so
        // the call goes through the base class. Calling it directly also shows the return value,
        // which clicks on the list would hide.
        QAbstractItemDelegate *delegate = playlist.delegate;
        const QModelIndex index = playlist.list.model()->index(0, 0);
        const QStyleOptionViewItem option = rowOption(QRect(0, 0, 420, 30), {});
        // Despite its name, this sends whichever event type it is given; a press goes through it
        // too.
        const auto release = [&](QPointF pos, Qt::MouseButton button, QEvent::Type type) {
            QMouseEvent event(type, pos, playlist.list.viewport()->mapToGlobal(pos), button, button,
                              Qt::NoModifier);
            return delegate->editorEvent(&event, playlist.list.model(), option, index);
        };
        const QPointF boxCentre = QRectF(PlaylistDelegate::removeBox(option.rect)).center();
        // Fractional positions are rounded to the pixel before the test.
        QVERIFY(release(boxCentre + QPointF(0.4, -0.3), Qt::LeftButton, QEvent::MouseButtonRelease));
        // Outside a left-button release on the box or the pill the event must be reported as not
        // handled: here a press, then the middle button, then a point on the text.
        QVERIFY(!release(boxCentre, Qt::LeftButton, QEvent::MouseButtonPress));
        QVERIFY(!release(boxCentre, Qt::MiddleButton, QEvent::MouseButtonRelease));
        QVERIFY(!release(QPointF(30, 15), Qt::LeftButton, QEvent::MouseButtonRelease));
        QVERIFY(playlist.badgeClicks.isEmpty());
    }

    void paintsBadgeTextAndRemoveMark() {
        Playlist playlist;
        const QModelIndex badged = playlist.list.model()->index(0, 0);
        const QModelIndex empty = playlist.list.model()->index(1, 0);
        const QRect row(0, 0, 420, 32);
        const QRect box = PlaylistDelegate::removeBox(row);
        const QColor removeRed(0xFF, 0x5A, 0x5A);

        const QImage idle = paintRow(*playlist.delegate, badged, {});
        // The two images differ in the hover state alone, so red that appears in the second one
        // comes from hovering.
        const QImage hovered = paintRow(*playlist.delegate, badged, QStyle::State_MouseOver);
        QCOMPARE(pixels::inkCount(idle, box, removeRed, 40), 0);
        QVERIFY(pixels::inkCount(hovered, box, removeRed, 40) > 10);
        // The cross's diagonals meet in the box's centre.
        QVERIFY(pixels::near(hovered.pixelColor(box.center()), removeRed, 40));

        // Pill outline and fill: orange on a real badge, grey-blue on the placeholder.
        const QRect pill = PlaylistDelegate::badgeRect(row, playlist.badge(0));
        const QColor orange(0xFF, 0x9C, 0x45);
        // The outline is sampled in the middle of the top edge, away from the pill's ends.
        QVERIFY(pixels::near(idle.pixelColor(pill.center().x(), pill.top()), orange, 10));
        // Four pixels in is past the outline and before the text. The expected fill equals the
        // orange at about 15 percent over black: 255, 156 and 69 become 38, 23 and 10.
        QVERIFY(pixels::near(idle.pixelColor(pill.left() + 4, pill.center().y()), QColor(38, 23, 10), 6));
        QVERIFY(pixels::inkCount(idle, pill, orange, 40) > 60);

        const QImage placeholder = paintRow(*playlist.delegate, empty, {});
        const QRect emptyPill = PlaylistDelegate::badgeRect(row, QString());
        QVERIFY(pixels::near(placeholder.pixelColor(emptyPill.center().x(), emptyPill.top()),
                             QColor(0x48, 0x60, 0x75), 6));
        QVERIFY(pixels::near(placeholder.pixelColor(emptyPill.left() + 4, emptyPill.center().y()),
                             QColor(0x1F, 0x31, 0x44), 6));
        QVERIFY(pixels::inkCount(placeholder, emptyPill, QColor(0x9F, 0xB3, 0xC8), 40) > 20);

        // The row text in the option's Text colour, starting 6 pixels in.
        const QRect text = pixels::inkBox(idle, textColour, 90);
        QVERIFY(text.isValid());
        // The three pixels of slack allow for the empty space a font may leave before its first
        // glyph.
        QVERIFY(text.left() >= 6 && text.left() <= 9);
        QVERIFY(text.right() < pill.left() - 8);
    }

    // No installed font has U+23F1: the badge and the placeholder paint a stopwatch before their
    // text, in the text's colour, instead of a box or nothing.
    void badgesShowAPaintedStopwatch() {
        Playlist playlist;
        const QRect row(0, 0, 420, 32);
        const QFontMetrics metrics(QApplication::font());
        const QColor orange(0xFF, 0x9C, 0x45);
        const QColor muted(0x9F, 0xB3, 0xC8);
        for (int r : {0, 1}) {
            const QImage image = paintRow(*playlist.delegate, playlist.list.model()->index(r, 0), {});
            const QString badge = playlist.badge(r);
            const QColor ink = badge.isEmpty() ? muted : orange;
            // The margins cut off the outline, which on a real badge has the same orange as the
            // text and would otherwise stretch the ink box to the whole pill.
            const QRect inside = PlaylistDelegate::badgeRect(row, badge).adjusted(3, 2, -3, -2);
            QImage pill = image.copy(inside);
            const QRect drawn = pixels::inkBox(pill, ink, 70);
            // What remains is "10 min" for row 0 and "add timer" for row 1. Ink as wide as this
            // text plus the ascent means that something is drawn beside the text.
            const QString text = PlaylistDelegate::badgeText(badge).mid(2);
            QVERIFY2(drawn.width() >= metrics.horizontalAdvance(text) + metrics.ascent(), qPrintable(text));
            // The icon's square, left of the text, holds a ring of ink with its centre free.
            const int side = metrics.ascent();
            const QRect icon(drawn.left(), pill.height() / 2 - side / 2, side, side);
            // For an ascent of 12 this asks for more than 24 inked pixels, too many for a single
            // thin line across the square.
            QVERIFY(pixels::inkCount(pill, icon, ink, 70) > side * 2);
            QVERIFY(!pixels::near(pill.pixelColor(icon.center() + QPoint(-1, 2)), ink, 70));
        }
    }

    void longTextIsElidedBeforeTheBadge() {
        QListWidget list;
        PlaylistDelegate delegate;
        auto *item = new QListWidgetItem(
            QStringLiteral("1. ") + QString(60, QLatin1Char('W')) + QStringLiteral(".pdf"), &list);
        item->setData(PlaylistBadgeRole, QStringLiteral("\u23F1 45 min"));
        const QModelIndex index = list.model()->index(0, 0);
        const QRect pill = PlaylistDelegate::badgeRect(QRect(0, 0, 420, 32), QStringLiteral("\u23F1 45 min"));

        const QImage plain = paintRow(delegate, index, {});
        const QRect text = pixels::inkBox(plain, textColour, 90);
        QVERIFY(text.right() <= pill.left() - 8);
        // The lower bound makes sure that the text uses the room it has: it may stop between 8 and
        // 40 pixels before the pill, but not much earlier.
        QVERIFY(text.right() > pill.left() - 40);

        const QImage selected = paintRow(delegate, index, QStyle::State_Selected);
        const QRect selectedText = pixels::inkBox(selected, selectedTextColour, 90);
        QVERIFY(selectedText.isValid());
        QVERIFY(selectedText.right() <= pill.left() - 8);
        // The tolerance is tighter than the 90 used for finding text, so that the cyan of the
        // selected text is not taken for green.
        QVERIFY(!pixels::inkBox(selected, textColour, 40).isValid());

        // A row too narrow for any text still paints without a negative width.
        const QImage narrow = paintRow(delegate, index, {}, QSize(90, 32));
        // In a row 90 pixels wide the pill ends at x 64, which leaves the name no room, so no
        // green may appear.
        QVERIFY(!pixels::inkBox(narrow, textColour, 40).isValid());
    }
};

QTEST_MAIN(TestPlaylistDelegate)
#include "tst_playlistdelegate.moc"
