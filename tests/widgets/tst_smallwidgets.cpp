/*
 * Tests the small widgets and helper functions on their own. Painted results are read back as
 * pixels through grabOnBlack, sizes are compared with those of a plain QLabel or of QFontMetrics,
 * and effects that come later are caught with an event filter, a signal spy or a timed wait.
 * Sample positions are fixed numbers, so they hold just for the size a test gives its widget.
 */
#include "widgets/arrowbutton.h"
#include "widgets/controlbuttons.h"
#include "widgets/elidedlabel.h"
#include "widgets/gripwidget.h"
#include "widgets/paintedicons.h"
#include "widgets/plaintext.h"
#include "widgets/verticaltext.h"

#include "pixels.h"
#include "testpdf.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

namespace {

// Expected for the hovered arrow, the grip's strokes and the vertical text.
const QColor orange(0xFF, 0x9C, 0x45);

// Paints widget onto a black window background so that painted colours can be read back.
QImage grabOnBlack(QWidget &widget) {
    // Starting from the widget's own palette keeps colours set before the call, such as the green
    // WindowText of the label test. Both roles are blackened because buttons take their background
    // from Button and other widgets from Window. The change stays on the widget afterwards.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::Button, Qt::black);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
    return widget.grab().toImage();
}

// Counts the events of one type that reach the object it is installed on as a filter.
class EventCounter final : public QObject {
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type) {}
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == m_type)
            ++count;
        // Returning false passes the event on, so the watched widget still handles it and behaves
        // as it would without the counter.
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace

class TestSmallWidgets final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }

    // Each row added here is one run of arrowButtonColourAndDirection, which fetches the columns
    // by these names; a renamed column must be renamed in its QFETCH as well.
    void arrowButtonColourAndDirection_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("fill");
        const QColor dimmed(190, 190, 190); // white at alpha 190 over black
        QTest::newRow("up, idle") << true << "idle" << dimmed;
        QTest::newRow("down, idle") << false << "idle" << dimmed;
        QTest::newRow("up, hovered") << true << "hover" << orange;
        // The pressed state also sets the hover attribute, so this row proves that white wins over
        // the hover orange.
        QTest::newRow("up, pressed while hovered") << true << "pressed" << QColor(Qt::white);
        QTest::newRow("down, pressed") << false << "pressed" << QColor(Qt::white);
    }
    void arrowButtonColourAndDirection() {
        QFETCH(bool, up);
        QFETCH(QString, state);
        QFETCH(QColor, fill);
        ArrowButton button(up);
        // This size puts the centre at (16, 9); the coordinates below depend on it.
        button.resize(32, 18);
        // WA_UnderMouse is what underMouse() reads, so hovering can be shown without moving a real
        // cursor.
        if (state != QLatin1String("idle"))
            button.setAttribute(Qt::WA_UnderMouse);
        if (state == QLatin1String("pressed"))
            button.setDown(true);
        const QImage image = grabOnBlack(button);

        // The triangle spans 16 x 9 around the centre (16, 9): wide at its base, narrow near its tip.
        const int baseY = up ? 12 : 5;
        // The rows for up and down mirror each other: 12 and 5, 7 and 10. Near the tip the
        // triangle covers about x 13 to 19, so x 15 is filled and x 10 is not, while at the base x
        // 10 is filled too. A triangle pointing the wrong way fails at x 10.
        const int narrowY = up ? 7 : 10;
        QVERIFY(pixels::near(image.pixelColor(16, baseY), fill, 3));
        QVERIFY(pixels::near(image.pixelColor(10, baseY), fill, 3));
        QVERIFY(pixels::near(image.pixelColor(15, narrowY), fill, 3));
        QVERIFY(pixels::near(image.pixelColor(10, narrowY), Qt::black, 3));
        QVERIFY(pixels::near(image.pixelColor(2, 9), Qt::black, 3));
        // The box bounds the whole shape: 8 pixels to either side of x 16, and about 4.5 above and
        // below y 9.
        const QRect ink = pixels::inkBox(image, fill, 30);
        QVERIFY(ink.left() >= 8);
        QVERIFY(ink.right() <= 24);
        QVERIFY(ink.top() >= 4);
        QVERIFY(ink.bottom() <= 13);
    }

    void elidedLabelNeverWidensItsRow() {
        const QString text = QStringLiteral("A very long playlist name that cannot fit anywhere.kplaylist");
        ElidedLabel label(text);
        const QLabel plain(text);
        // A width of 1 lets a layout squeeze the label to almost nothing, while the height stays
        // that of an ordinary label with the same text.
        QCOMPARE(label.sizeHint(), QSize(1, plain.sizeHint().height()));
        QCOMPARE(label.minimumSizeHint(), QSize(1, plain.minimumSizeHint().height()));

        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        layout->addWidget(new ElidedLabel(text, &row));
        // The limit of 40 leaves room for the layout's own margins; the full text would need far
        // more.
        QVERIFY(row.minimumSizeHint().width() < 40);
    }

    // A name from outside that starts with a tag is still a name: a rich-text layout of this one
    // would be 2500 px tall, and a tool tip would show a broken image instead of the path.
    void namesAreShownAsTheyAre() {
        const QString name = QStringLiteral("<img width=2500 height=2500>Talk.pdf");
        const ElidedLabel label(name);
        QVERIFY(label.sizeHint().height() < 100);

        // The first text has tags, a line break, a bare ampersand and a ready-made entity, which
        // must come back unchanged. The second looks like plain text, so an ampersand escaped
        // without making the tip rich text would show up as "&amp;".
        for (const QString &text : QStringList{name + QStringLiteral("\n<b>not bold</b> & &amp; kept"),
                                               QStringLiteral("/home/me/Talk & more.pdf")}) {
            const QString tip = plaintext::toolTip(text);
            QTextDocument shown;
            // A tool tip makes the same choice between rich and plain text, so the document ends
            // up with what a user would read.
            if (Qt::mightBeRichText(tip))
                shown.setHtml(tip);
            else
                shown.setPlainText(tip);
            QCOMPARE(shown.toPlainText(), text);
        }
    }

    void elidedLabelDrawsInWindowTextAtTheLeft() {
        ElidedLabel label(QStringLiteral("Talk.pdf and a long tail that must be cut off at the right"));
        label.resize(120, 40);
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, Qt::green);
        label.setPalette(palette);
        const QImage image = grabOnBlack(label);
        const QRect ink = pixels::inkBox(image, Qt::green, 80);
        QVERIFY(ink.isValid());
        QVERIFY(ink.left() <= 3);
        QVERIFY(ink.right() < 120);
        QVERIFY(ink.right() > 80); // the elided text fills the width instead of wrapping
        // The label is 40 pixels high, so a single centred line has its middle near y 20; wrapped
        // text would fill more of the height.
        QVERIFY(std::abs(ink.center().y() - 20) <= 3);

        // Confirms that the text really is too long for this width; otherwise the pixel checks
        // above would say nothing about eliding.
        const QString cut =
            label.fontMetrics().elidedText(label.text(), Qt::ElideRight, label.contentsRect().width());
        QVERIFY(cut.endsWith(QChar(0x2026)));
    }

    void gripStrokesSitInTheLowerRightCorner() {
        GripWidget grip;
        grip.resize(18, 18);
        const QImage image = grabOnBlack(grip);
        const QRect ink = pixels::inkBox(image, orange, 90);
        QVERIFY(ink.isValid());
        QVERIFY(ink.left() >= 2);
        QVERIFY(ink.top() >= 2);
        QVERIFY(ink.right() >= 14);
        QVERIFY(ink.bottom() >= 14);
        // Each stroke runs from (w + n, h - 3) to (w - 3, h + n); the corner beyond them is empty.
        QVERIFY(pixels::near(image.pixelColor(12, 13), orange, 20));
        // Row 13 crosses the three strokes at x 12, 8 and 4, so a stroke that is missing or
        // wrongly spaced leaves one of these samples black.
        QVERIFY(pixels::near(image.pixelColor(8, 13), orange, 20));
        QVERIFY(pixels::near(image.pixelColor(4, 13), orange, 20));
        QVERIFY(pixels::near(image.pixelColor(14, 14), Qt::black, 3));
        QVERIFY(pixels::near(image.pixelColor(17, 17), Qt::black, 20));
        // This point lies above and to the left of the longest stroke, on the side away from the
        // corner.
        QVERIFY(pixels::near(image.pixelColor(5, 5), Qt::black, 3));
    }

    void verticalTextTakesTheSizeOfItsText() {
        VerticalText title(QStringLiteral("PLAYLIST"));
        QVERIFY(title.font().bold());
        const QFontMetrics metrics = title.fontMetrics();
        // The text is turned by a quarter, so the font's height gives the width and the length of
        // the text gives the height, each with 6 pixels added.
        const QSize wanted(metrics.height() + 6, metrics.horizontalAdvance(QStringLiteral("PLAYLIST")) + 6);
        QCOMPARE(title.size(), wanted);
        // Equal minimum and maximum sizes make the size fixed, so a layout can neither stretch nor
        // squeeze the title.
        QCOMPARE(title.minimumSize(), wanted);
        QCOMPARE(title.maximumSize(), wanted);

        title.setText(QStringLiteral("PLAYLIST AND MORE"));
        QVERIFY(title.height() > wanted.height());
        QCOMPARE(title.width(), wanted.width());
        // The fixed size must also follow a shorter text down, not just grow.
        title.setText(QStringLiteral("P"));
        QCOMPARE(title.height(), metrics.horizontalAdvance(QStringLiteral("P")) + 6);

        // A larger font is picked up at once through the font change.
        QFont big = title.font();
        big.setPointSize(big.pointSize() * 3);
        title.setFont(big);
        // The text is still "P", so the expected size comes from the new font alone.
        QCOMPARE(title.size(), QSize(QFontMetrics(big).height() + 6,
                                     QFontMetrics(big).horizontalAdvance(QStringLiteral("P")) + 6));
    }

    void verticalTextNeverShrinksBelowItsText() {
        QWidget panel;
        auto *layout = new QHBoxLayout(&panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *title = new VerticalText(QStringLiteral("PLAYLIST"), &panel);
        layout->addWidget(title);
        const QSize wanted = title->size();
        // The panel is asked to be far smaller than the title. The size is checked once the window
        // is exposed, when the layout has been applied.
        panel.resize(4, 4);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(title->size(), wanted);
    }

    void verticalTextWithMatchingSizeOnlyRepaints() {
        QWidget panel;
        auto *title = new VerticalText(QStringLiteral("PLAYLIST"), &panel);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        EventCounter resizes(QEvent::Resize);
        EventCounter paints(QEvent::Paint);
        // The filters go on after the window is exposed, so the resize and paint events of the
        // first showing are not counted.
        title->installEventFilter(&resizes);
        title->installEventFilter(&paints);
        title->updateSize();
        title->setText(title->text());
        // A repaint is delivered later by the event loop, hence the wait. A visible widget gets
        // its resize event at once, so one would have been counted by now.
        QTRY_VERIFY(paints.count > 0);
        QCOMPARE(resizes.count, 0);
    }

    void verticalTextReadsFromBottomToTop() {
        // Heavy letters first, light dots last: reading upwards puts the heavy end at the bottom.
        VerticalText title(QStringLiteral("MMMM........"));
        const QImage image = grabOnBlack(title);
        const QRect ink = pixels::inkBox(image, orange, 90);
        QVERIFY(ink.isValid());
        // Text that was not turned would be wider than it is high and fail here.
        QVERIFY(ink.height() > 2 * ink.width());
        const int quarter = image.height() / 4;
        const int top = pixels::inkCount(image, QRect(0, 0, image.width(), quarter), orange, 90);
        const int bottom =
            pixels::inkCount(image, QRect(0, image.height() - quarter, image.width(), quarter), orange, 90);
        // Text turned the other way would put the heavy letters in the top quarter and reverse the
        // two counts. The factor of two leaves room for different fonts.
        QVERIFY2(bottom > 2 * top, qPrintable(QStringLiteral("top %1, bottom %2").arg(top).arg(bottom)));
    }

    void controlButton() {
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        // The label takes index 0, so the checks below can tell that the button was added at the
        // end with a stretch of its own.
        layout->addWidget(new QLabel(QStringLiteral("before"), &row));
        QPushButton *button = makeControlButton(layout, QStringLiteral("nextButton"), QStringLiteral("Next"),
                                                IconNext, QStringLiteral("Next slide"));
        // The function is given the layout and no parent; a widget added to a layout becomes a
        // child of the widget that owns the layout.
        QCOMPARE(button->parentWidget(), &row);
        QCOMPARE(button->objectName(), QStringLiteral("nextButton"));
        QCOMPARE(button->text(), QStringLiteral("Next"));
        QCOMPARE(button->property("role").toString(), QStringLiteral("control"));
        QCOMPARE(button->iconSize(), QSize(26, 26));
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->toolTip(), QStringLiteral("Next slide"));
        // Without focus, a click on the button leaves the keyboard where it was.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(layout->indexOf(button), 1);
        QCOMPARE(layout->stretch(1), 1);
    }

    void iconOnlyButton() {
        QWidget panel;
        QPushButton *button = makeIconOnlyButton(IconRemove, QStringLiteral("playlistRemove"),
                                                 QStringLiteral("Remove the selected file (Delete)"), &panel);
        QCOMPARE(button->parentWidget(), &panel);
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->objectName(), QStringLiteral("playlistRemove"));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->iconSize(), QSize(18, 18));
        // Minimum and maximum are equal, so the width is fixed at 30 pixels.
        QCOMPARE(button->minimumWidth(), 30);
        QCOMPARE(button->maximumWidth(), 30);
        QCOMPARE(button->property("iconOnly").toBool(), true);
        QCOMPARE(button->toolTip(), QStringLiteral("Remove the selected file (Delete)"));
        // With no text on the button, a screen reader depends on this name, which repeats the tool
        // tip.
        QCOMPARE(button->accessibleName(), QStringLiteral("Remove the selected file (Delete)"));
    }

    void flashShowsAPressWithoutClicking() {
        QPushButton button(QStringLiteral("Next"));
        QSignalSpy clicks(&button, &QPushButton::clicked);
        flashButton(&button);
        QVERIFY(button.isDown());
        QTRY_VERIFY_WITH_TIMEOUT(!button.isDown(), 2000);
        // Checked after the button has come up again, because a real click is emitted on release.
        QCOMPARE(clicks.count(), 0);
    }

    void flashIgnoresNonButtonsAndSurvivesTheButton() {
        QLabel label(QStringLiteral("not a button"));
        // Neither call has a result to check: a widget that is no button and a null pointer just
        // have to be ignored.
        flashButton(&label);
        flashButton(nullptr);

        // A button deleted during its flash must not be touched by the pending release.
        auto *button = new QPushButton;
        QPointer<QPushButton> watch(button);
        flashButton(button);
        delete button;
        QPushButton other;
        // This flash starts after the first one, so once it has ended, the release of the deleted
        // button has had its turn too.
        flashButton(&other);
        QTRY_VERIFY_WITH_TIMEOUT(!other.isDown(), 2000);
        QVERIFY(watch.isNull());
    }
};

QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
