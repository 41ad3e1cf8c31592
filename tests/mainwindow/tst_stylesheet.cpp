/*
 * Paints real widgets under the application style sheet and compares single pixels, palettes and
 * fonts with the theme's colours. initTestCase installs the sheet once on qApp and the later
 * methods share it; the one method that swaps it puts it back before its first check. The sheet
 * picks widgets by type, object name and dynamic property, so a test sets names and properties
 * before the first grab or ensurePolished, or repolishes afterwards. Looks that belong to the
 * background are read from a grabbed image, text colour and font from the polished widget.
 */
#include "mainwindow/stylesheet.h"
#include "widgets/theme.h"

#include "pixels.h"
#include "testpdf.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// grab() lays out, polishes and paints the widget into a pixmap even when it was never shown, so
// most tests need no visible window. The position counts image pixels, which match widget
// coordinates at a device pixel ratio of 1.
QColor backgroundAt(QWidget &widget, QPoint pos) {
    return widget.grab().toImage().pixelColor(pos);
}

// Property selectors are resolved when a widget is polished, so a property changed later shows
// only after this. It covers the given widget alone; a rule that reaches children through a
// parent's property needs a call for each child too.
void repolish(QWidget *widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QColor colour(QRgb rgb) {
    return theme::color(rgb);
}

} // namespace

// The widgets are built inside each method and die with it, so the sheet on qApp is the one thing
// a method can leave behind for the next.
class TestStyleSheet final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The folders are isolated before anything else runs. The pattern ignores case and an optional
    // space, so it matches "Could not parse application stylesheet" as well as "style sheet".
    void initTestCase() {
        testpdf::isolateUserFolders();
        // The base style is fixed by name because it paints whatever the sheet leaves open; a
        // platform's own style could give other pixels.
        QApplication::setStyle(QStringLiteral("Fusion"));
        // A sheet that fails to parse is dropped with a warning; treat that warning as a failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("(?i)style ?sheet")));
        qApp->setStyleSheet(applicationStyleSheet());
    }

    // The guard of this whole test: a sheet Qt cannot parse is dropped with a warning, which
    // initTestCase turns into a failure, and the widgets lose every themed colour.
    void brokenSheetIsNoticed() {
        QString broken = applicationStyleSheet();
        // Without its first closing brace the first rule never ends, which is enough for the
        // parser to give up on the sheet.
        broken.remove(broken.indexOf(QLatin1Char('}')), 1);
        // The expectation has to be registered before the call that emits the message. It also
        // fails the test if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "Could not parse application stylesheet");
        qApp->setStyleSheet(broken);
        QPushButton button;
        button.resize(80, 40);
        const QColor unthemed = backgroundAt(button, {40, 20});
        // The good sheet returns before the first QVERIFY, because a failing QVERIFY leaves the
        // method at once and the later tests would then run with the broken sheet.
        qApp->setStyleSheet(applicationStyleSheet());
        QVERIFY(!pixels::near(unthemed, colour(theme::control), 2));
        // This is the same button as before: setting the application's sheet restyles widgets that
        // already exist.
        QVERIFY(pixels::near(backgroundAt(button, {40, 20}), colour(theme::control), 2));
    }

    // State-dependent looks the control window relies on, painted by the real style.
    void themedButtons_data() {
        // kind chooses the button class, name becomes the object name, and property, if not empty,
        // is a dynamic property set to true. fill is expected in the middle of the button and edge
        // in the middle of its top row.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("edge");
        const QColor accent = colour(theme::accent);
        const QColor on = colour(theme::on);
        QTest::newRow("plain") << "push"
                               << ""
                               << "" << false << colour(theme::control) << colour(theme::border);
        QTest::newRow("next file, attention") << "push"
                                              << "nextFileButton"
                                              << "attention" << false << accent << accent;
        QTest::newRow("full screen on") << "push"
                                        << "fullscreenButton"
                                        << "" << true << accent << accent;
        QTest::newRow("output on") << "push"
                                   << "outputToggle"
                                   << "" << true << on << colour(theme::onBorder);
        QTest::newRow("header output on") << "push"
                                          << "outputHeaderButton"
                                          << "" << true << on << colour(theme::onBorder);
        QTest::newRow("blackout on") << "push"
                                     << "blackoutButton"
                                     << "" << true << colour(theme::danger) << colour(theme::dangerBorder);
        // Two checked blackout buttons differ: blackoutButton turns to the danger colours, while
        // readerBlackout has its own fill and an accent edge. A rule written for one must not
        // catch the other.
        QTest::newRow("reader blackout on") << "push"
                                            << "readerBlackout"
                                            << "" << true << colour(theme::blackoutButton) << accent;
        QTest::newRow("playlist toggle") << "tool"
                                         << "playlistToggle"
                                         << "" << false << colour(theme::control) << colour(theme::border);
        QTest::newRow("pages toggle") << "tool"
                                      << "pagesToggle"
                                      << "" << false << colour(theme::control) << colour(theme::border);
    }
    void themedButtons() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, property);
        QFETCH(bool, checked);
        QFETCH(QColor, fill);
        QFETCH(QColor, edge);
        std::unique_ptr<QAbstractButton> button;
        if (kind == QLatin1String("tool"))
            button = std::make_unique<QToolButton>();
        else
            button = std::make_unique<QPushButton>();
        // Name, property and checked state are set before the grab, which is the first time the
        // button is polished. No text is set, so the middle pixel is plain background.
        button->setObjectName(name);
        if (!property.isEmpty())
            button->setProperty(property.toLatin1().constData(), true);
        // A button that is not checkable ignores setChecked(true), so this order matters. Rows
        // with checked false leave the button uncheckable.
        button->setCheckable(checked);
        button->setChecked(checked);
        button->resize(80, 40);
        const QImage image = button->grab().toImage();
        // On an 80 by 40 button, (40, 20) is the centre and (40, 0) the middle of the top border,
        // far from any rounded corner.
        QVERIFY(pixels::near(image.pixelColor(40, 20), fill, 2));
        QVERIFY(pixels::near(image.pixelColor(40, 0), edge, 2));
    }

    void checkedModeButtonIsAnAccentGradient() {
        QPushButton button(QStringLiteral("Reader"));
        button.setObjectName(QStringLiteral("modeReader"));
        button.setCheckable(true);
        button.resize(120, 40);
        const QColor idle = backgroundAt(button, {60, 20});
        button.setChecked(true);
        const QImage image = button.grab().toImage();
        // The wide tolerance of 40 demands a clear difference between idle and checked, not just a
        // slightly different shade.
        QVERIFY(!pixels::near(idle, colour(theme::accent), 40));
        // Rows 1 and 38 of 40 lie close to the two ends of the vertical gradient, and column 8 is
        // left of the centred caption. The tolerance is 8 instead of 2 because the gradient has
        // already moved a little from its end colours there.
        QVERIFY(pixels::near(image.pixelColor(8, 1), colour(theme::accentLight), 8));
        QVERIFY(pixels::near(image.pixelColor(8, 38), colour(theme::accentDark), 8));
    }

    void holdIndicatorAndItsBar() {
        QFrame indicator;
        indicator.setObjectName(QStringLiteral("holdIndicator"));
        auto *layout = new QVBoxLayout(&indicator);
        auto *bar = new QProgressBar(&indicator);
        bar->setObjectName(QStringLiteral("holdBar"));
        bar->setRange(0, 100);
        // A full bar puts the filled part under its middle, and hiding the text keeps a percentage
        // from being painted over that pixel.
        bar->setValue(100);
        bar->setTextVisible(false);
        layout->addWidget(bar);
        indicator.resize(200, 60);
        const QImage image = indicator.grab().toImage();
        // Row 0 is the frame's border. Row 4 is already past it but still above the bar, which the
        // layout keeps away from the edge, so it shows the frame's own background.
        QVERIFY(pixels::near(image.pixelColor(100, 0), colour(theme::accent), 2));
        QVERIFY(pixels::near(image.pixelColor(100, 4), colour(theme::bar), 2));
        QCOMPARE(bar->height(), 8);
        // The geometry is read after the grab, because the grab makes the layout place the bar.
        const QPoint barMiddle = bar->geometry().center();
        QVERIFY(pixels::near(image.pixelColor(barMiddle), colour(theme::accent), 2));
    }

    void plainWidgetsGetTheTheme() {
        QWidget window;
        // With this attribute the style paints the background of a plain QWidget, which is what
        // the pixel check below looks at.
        window.setAttribute(Qt::WA_StyledBackground);
        window.resize(60, 40);
        // The font comes from the sheet, so it is right only after polishing, and nothing has
        // painted the window yet.
        window.ensurePolished();
        QCOMPARE(window.font().pixelSize(), 13);
        QVERIFY(pixels::near(backgroundAt(window, {30, 20}), colour(theme::window), 2));

        QPushButton button;
        button.resize(80, 40);
        QVERIFY(pixels::near(backgroundAt(button, {40, 20}), colour(theme::control), 2));
        QVERIFY(pixels::near(backgroundAt(button, {40, 0}), colour(theme::border), 2));
    }

    // Each row gives an object name and the text colour, size and weight the sheet must give it.
    // The unnamed row is the base: text colour, 13 pixels, not bold.
    void namedLabels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("live") << "liveLabel" << colour(theme::accent) << 46 << true;
        QTest::newRow("prepared") << "preparedLabel" << colour(theme::next) << 46 << true;
        QTest::newRow("file") << "fileLabel" << colour(theme::muted) << 13 << false;
        QTest::newRow("next caption") << "nextCaption" << colour(theme::next) << 13 << true;
        QTest::newRow("live caption") << "liveCaption" << colour(theme::accent) << 13 << true;
        QTest::newRow("playlist title") << "playlistTitle" << colour(theme::accent) << 13 << true;
        QTest::newRow("playlist name") << "playlistName" << colour(theme::muted) << 13 << false;
        QTest::newRow("version") << "versionLabel" << colour(theme::faint) << 13 << false;
        QTest::newRow("hint") << "shortcutHint" << colour(theme::bar) << 12 << true;
        QTest::newRow("unnamed") << "" << colour(theme::text) << 13 << false;
    }
    // Text colour is read from the palette, where polishing puts the sheet's value, because
    // smoothed glyph edges have few pixels in the pure colour. Here colour is the fetched value
    // and hides the helper of that name.
    void namedLabels() {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QLabel label(QStringLiteral("LIVE"));
        label.setObjectName(name);
        label.ensurePolished();
        QCOMPARE(label.palette().color(QPalette::WindowText), colour);
        QCOMPARE(label.font().pixelSize(), pixelSize);
        QCOMPARE(label.font().bold(), bold);
    }

    // The label stays empty so that its centre shows the badge and not a letter; the text colour
    // is checked in namedLabels.
    void shortcutHintIsAnOrangeBadge() {
        QLabel hint;
        hint.setObjectName(QStringLiteral("shortcutHint"));
        hint.resize(40, 24);
        QVERIFY(pixels::near(backgroundAt(hint, {20, 12}), colour(theme::accent), 2));
    }

    void controlButtonsAreLargeAndBold() {
        QPushButton button(QStringLiteral("Next"));
        // The rule matches the property's string value, so role must be exactly "control" and must
        // be set before polishing.
        button.setProperty("role", QStringLiteral("control"));
        button.ensurePolished();
        QCOMPARE(button.font().pixelSize(), 15);
        QVERIFY(button.font().bold());
    }

    // A disabled icon button takes the sunken and frame colours in place of the control and border
    // colours of a plain button.
    void disabledIconOnlyButton() {
        QPushButton button;
        button.setProperty("iconOnly", true);
        button.setEnabled(false);
        button.resize(30, 30);
        QVERIFY(pixels::near(backgroundAt(button, {15, 15}), colour(theme::sunken), 2));
        QVERIFY(pixels::near(backgroundAt(button, {15, 0}), colour(theme::frame), 2));
    }

    // The brightest pixel of each half of the button column: the arrows, if they are drawn.
    void spinBoxButtonsShowTheirArrows() {
        QSpinBox spin;
        spin.setRange(0, 10);
        spin.resize(120, 34);
        // Scans the rightmost 20 columns, 100 to 119 of 120, and keeps the highest lightness for
        // each half. With a height of 34, rows 0 to 16 count for the up arrow and rows 17 to 33
        // for the down arrow; the comparison with half the height serves as the index, 0 or 1.
        const auto arrows = [&spin] {
            const QImage image = spin.grab().toImage();
            int brightest[2] = {0, 0};
            for (int y = 0; y < image.height(); ++y) {
                for (int x = image.width() - 20; x < image.width(); ++x)
                    brightest[y >= image.height() / 2] =
                        std::max(brightest[y >= image.height() / 2], image.pixelColor(x, y).lightness());
            }
            return std::pair(brightest[0], brightest[1]);
        };
        // The border colour is the yardstick: an arrow must be more than 60 lightness steps
        // brighter, so a pixel in the border colour is not taken for one.
        const int field = colour(theme::border).lightness();
        // 5 lies inside the range of 0 to 10, so both directions are possible and both arrows must
        // be bright.
        spin.setValue(5);
        const auto [up, down] = arrows();
        QVERIFY2(up > field + 60 && down > field + 60, qPrintable(QStringLiteral("%1 %2").arg(up).arg(down)));
        // At the lower limit the down arrow shows that it cannot step further.
        spin.setValue(0);
        const auto [upAtMinimum, downAtMinimum] = arrows();
        QVERIFY(upAtMinimum > downAtMinimum + 20);
    }

    void listViewsAreDarker() {
        // The list has no items, so its centre shows the background of the view.
        QListWidget list;
        list.resize(100, 60);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(pixels::near(backgroundAt(list, {50, 30}), colour(theme::bar), 2));
    }

    void barsHandlesAndScrollBars() {
        QStatusBar status;
        status.resize(200, 30);
        QVERIFY(pixels::near(backgroundAt(status, {100, 15}), colour(theme::bar), 2));

        QWidget modeSwitch;
        modeSwitch.setObjectName(QStringLiteral("modeSwitch"));
        modeSwitch.setAttribute(Qt::WA_StyledBackground);
        modeSwitch.resize(200, 40);
        QVERIFY(pixels::near(backgroundAt(modeSwitch, {100, 20}), colour(theme::deep), 2));
        QVERIFY(pixels::near(backgroundAt(modeSwitch, {100, 0}), colour(theme::frame), 2));

        QSplitter splitter(Qt::Horizontal);
        // The splitter takes ownership of both widgets. It needs two, because handle(1) is the one
        // between the first and the second.
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(200, 100);
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        // The handle is grabbed by itself, so the position counts from its own corner: 3 pixels in
        // and halfway down its height of 100.
        QVERIFY(pixels::near(backgroundAt(*splitter.handle(1), {3, 50}), colour(theme::deep), 2));

        QScrollBar scroll(Qt::Vertical);
        // With the value at 0 the handle sits at the top. A page step of 10 on a range of 100
        // gives it 10/110 of the groove, about 27 of 300 pixels unless the sheet sets a larger
        // minimum, so y = 10 hits the handle and y = 290 the empty groove.
        scroll.setRange(0, 100);
        scroll.setPageStep(10);
        scroll.resize(scroll.sizeHint().width(), 300);
        QCOMPARE(scroll.sizeHint().width(), 12);
        const QImage image = scroll.grab().toImage();
        QVERIFY(pixels::near(image.pixelColor(6, 290), colour(theme::deep), 2));
        QVERIFY(pixels::near(image.pixelColor(6, 10), colour(theme::border), 2));
    }

    void playlistPanelHasAnOrangeBorder() {
        QWidget panel;
        panel.setObjectName(QStringLiteral("playlistPanel"));
        panel.setAttribute(Qt::WA_StyledBackground);
        panel.resize(100, 80);
        const QImage image = panel.grab().toImage();
        QVERIFY(pixels::near(image.pixelColor(0, 40), colour(theme::accent), 2));
        QVERIFY(pixels::near(image.pixelColor(50, 40), colour(theme::window), 2));
    }

    void dynamicPropertiesTakeEffectOnRepolish() {
        QPushButton button;
        button.setObjectName(QStringLiteral("nextFileButton"));
        button.resize(80, 40);
        QVERIFY(pixels::near(backgroundAt(button, {40, 20}), colour(theme::control), 2));
        button.setProperty("attention", true);
        // Still the old colour: setting the property and painting again changes nothing. Code that
        // switches attention therefore has to repolish the button.
        QVERIFY(pixels::near(backgroundAt(button, {40, 20}), colour(theme::control), 2));
        repolish(&button);
        QVERIFY(pixels::near(backgroundAt(button, {40, 20}), colour(theme::accent), 2));
    }

    // The look of the label and the button depends on properties of their parent, so this test
    // covers rules that reach from the bar down to its children.
    void timerBarStates() {
        QWidget bar;
        bar.setObjectName(QStringLiteral("timerBar"));
        bar.setAttribute(Qt::WA_StyledBackground);
        bar.setProperty("overtime", false);
        auto *layout = new QVBoxLayout(&bar);
        auto *timer = new QLabel(QStringLiteral("10:00"), &bar);
        timer->setObjectName(QStringLiteral("timer"));
        layout->addWidget(timer);
        auto *start = new QPushButton(QStringLiteral("Start"), &bar);
        layout->addWidget(start);
        bar.resize(200, 120);
        bar.ensurePolished();
        timer->ensurePolished();
        QVERIFY(pixels::near(backgroundAt(bar, {3, 60}), colour(theme::bar), 2));
        QCOMPARE(timer->palette().color(QPalette::WindowText), colour(theme::text));
        QVERIFY(timer->font().bold());

        const auto setState = [&](bool overtime, const QString &warning) {
            bar.setProperty("overtime", overtime);
            bar.setProperty("warning", warning);
            // The children do not hold the properties themselves, but their rules depend on the
            // bar's, so they are repolished along with it.
            for (QWidget *child : bar.findChildren<QWidget *>())
                repolish(child);
            repolish(&bar);
        };
        const QList<std::pair<QString, QColor>> warnings = {
            {QStringLiteral("90"), colour(theme::warningSoon)},
            {QStringLiteral("60"), colour(theme::accent)},
            {QStringLiteral("30"), colour(theme::warningUrgent)},
        };
        // Within the loop colour is the table's value, not the helper function.
        for (const auto &[warning, colour] : warnings) {
            setState(false, warning);
            QCOMPARE(timer->palette().color(QPalette::WindowText), colour);
        }

        // Overtime is set with the warning emptied, so the colours that follow come from overtime
        // alone.
        setState(true, QString());
        QCOMPARE(timer->palette().color(QPalette::WindowText), colour(theme::warningText));
        QVERIFY(pixels::near(backgroundAt(bar, {3, 60}), colour(theme::danger), 2));
        // A fixed size replaces the one from the layout, which makes (60, 20) the button's centre,
        // beside or between letters at worst within the tolerance of the fill.
        start->resize(120, 40);
        QVERIFY(pixels::near(backgroundAt(*start, {60, 20}), colour(theme::dangerControl), 2));
    }
};

QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
