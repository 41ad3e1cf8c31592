/*
 * These tests check how FitLabel picks the largest bold font for its text, first through the
 * static fittedPointSize and then through live labels. The static tests compare its answer with a
 * separate measurement in fits. The widget tests put labels in a shown Host, resize them and read
 * back the last point size, the style sheet and the resolved font. StyleChangeCounter watches one
 * label to show that an unchanged result causes no restyling.
 */
#include "widgets/fitlabel.h"

#include "testpdf.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QtTest>

namespace {

// Whether text at pointSize fits size, measured independently of the label: every digit counts as
// "8", 4 pixels are kept free on each side, margin above and below.
bool fits(const QString &text, double pointSize, QSize size, int margin, bool digitMode) {
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    font.setPointSizeF(pointSize);
    const QFontMetricsF metrics(font);
    QString probe = text;
    // Digits are swapped one for one, so the length and separators stay: "-00:01" is measured as
    // "-88:88".
    for (QChar &c : probe) {
        if (c.isDigit())
            c = QLatin1Char('8');
    }
    // Digit mode measures only the ink of an "8", while otherwise the full line height counts,
    // with ascent and descent. Digit mode therefore allows a larger font in the same height.
    const double height =
        digitMode ? metrics.tightBoundingRect(QStringLiteral("8")).height() : metrics.height();
    // For 600 x 150 with margin 18 the text may be 592 wide and 150 - 36 - 8 = 106 high. The
    // margin does not narrow the width.
    return metrics.horizontalAdvance(probe) <= size.width() - 8 && height <= size.height() - 2 * margin - 8;
}

// A shown host, so that a child label receives its resize events at once.
struct Host {
    // Labels made with new and this parent are deleted with the window. A label on the stack must
    // be declared after the Host, so that it is destroyed first and leaves the parent's child
    // list.
    QWidget window;
    Host() {
        window.resize(1000, 600);
        window.show();
    }
};

// Counts style changes, which is what a re-polish through setStyleSheet causes.
class StyleChangeCounter final : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // Returning false lets the event go on to the label, so counting does not alter its
        // behaviour.
        return false;
    }
};

} // namespace

class TestFitLabel final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }

    void fittedSizeIsTheLargestThatFits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("margin");
        QTest::addColumn<bool>("digitMode");
        // The rows cover both values of digitMode, and text limited by width as well as by height.
        QTest::newRow("clock") << "12:34" << QSize(400, 200) << 0 << false;
        QTest::newRow("hours, digit mode, margin") << "1:00:00" << QSize(600, 150) << 18 << true;
        QTest::newRow("overtime, height bound") << "-00:01" << QSize(900, 120) << 18 << true;
        QTest::newRow("words, width bound") << "Presentation" << QSize(300, 400) << 0 << false;
    }
    void fittedSizeIsTheLargestThatFits() {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QFETCH(int, margin);
        QFETCH(bool, digitMode);
        const double points = FitLabel::fittedPointSize(text, size, margin, digitMode);
        // Fitted sizes are whole points, which keeps the number in the style sheet free of
        // decimals.
        QCOMPARE(points, std::floor(points));
        // A result above the lower bound of 10 shows that the search found a fit and did not just
        // fall back.
        QVERIFY(points > 10);
        QVERIFY(fits(text, points, size, margin, digitMode));
        // The search stops within 1 pt, so two points more must already be too large.
        QVERIFY(!fits(text, points + 2, size, margin, digitMode));
    }

    void everyDigitIsMeasuredAsTheWidest() {
        const QSize size(500, 300);
        const double narrow = FitLabel::fittedPointSize(QStringLiteral("11:11"), size, 0, true);
        QCOMPARE(narrow, FitLabel::fittedPointSize(QStringLiteral("88:88"), size, 0, true));
        QCOMPARE(narrow, FitLabel::fittedPointSize(QStringLiteral("07:45"), size, 0, true));
    }

    void searchBoundsHold() {
        // Too small for anything: the lower bound is never lowered.
        QCOMPARE(FitLabel::fittedPointSize(QStringLiteral("10:00:00"), QSize(80, 30), 0, false), 10.0);
        // Here the usable space is negative, 5 - 8 = -3 wide and 5 - 36 - 8 = -39 high, and the
        // result is still the lower bound.
        QCOMPARE(FitLabel::fittedPointSize(QStringLiteral("00:00"), QSize(5, 5), 18, true), 10.0);
        // Huge space: the upper bound of 600 pt is never passed.
        QCOMPARE(FitLabel::fittedPointSize(QStringLiteral("8"), QSize(20000, 20000), 0, false), 599.0);
    }

    void resizeAppliesTheSizeThroughTheOwnStyleSheet() {
        Host host;
        auto *named = new FitLabel(QStringLiteral("12:34"), &host.window);
        named->setObjectName(QStringLiteral("timer"));
        auto *anonymous = new FitLabel(QStringLiteral("12:34"), &host.window);
        // Zero means that no fit has been applied yet; construction with a text alone does not
        // start one.
        QCOMPARE(named->lastPointSize(), 0.0);
        named->show();
        anonymous->show();

        named->resize(400, 200);
        anonymous->resize(400, 200);
        const double expected = FitLabel::fittedPointSize(QStringLiteral("12:34"), QSize(400, 200), 0, false);
        QCOMPARE(named->lastPointSize(), expected);
        // With an object name the rule is limited to that label by its selector; without one it is
        // a bare declaration.
        QCOMPARE(named->styleSheet(), QStringLiteral("QLabel#timer { font-size:%1pt; }").arg(expected));
        QCOMPARE(anonymous->styleSheet(), QStringLiteral("font-size:%1pt;").arg(expected));

        // Style sheet fonts take effect when the widget is polished, so this is forced before
        // font() is read.
        named->ensurePolished();
        anonymous->ensurePolished();
        QCOMPARE(named->font().pointSizeF(), expected);
        QCOMPARE(anonymous->font().pointSizeF(), expected);
    }

    void unchangedSizeLeavesTheStyleSheetAlone() {
        Host host;
        FitLabel label(QStringLiteral("12:34"), &host.window);
        label.show();
        label.resize(400, 200);
        const double before = label.lastPointSize();
        // A neighbouring size that fits the same font, found the same way the label will.
        QSize same(401, 200);
        while (FitLabel::fittedPointSize(label.text(), same, 0, false) != before)
            same.rwidth() += 1;

        // Installed only after the first fit, so that the style change from that one is not
        // counted.
        StyleChangeCounter counter;
        label.installEventFilter(&counter);
        label.resize(same);
        QCOMPARE(label.lastPointSize(), before);
        QCOMPARE(counter.count, 0);

        // Doubling both sides must give a larger font, which also proves that the counter does see
        // style changes.
        label.resize(800, 400);
        QVERIFY(label.lastPointSize() > before);
        QVERIFY(counter.count > 0);
    }

    void tooSmallEndsAtTenPoints() {
        Host host;
        FitLabel label(QStringLiteral("10:00:00"), &host.window);
        label.show();
        label.resize(300, 200);
        QVERIFY(label.lastPointSize() > 10);
        // The label first had a larger font, so this shows that shrinking brings it down to the
        // lower bound.
        label.resize(label.minimumSize());
        QCOMPARE(label.size(), QSize(80, 30));
        QCOMPARE(label.lastPointSize(), 10.0);
        QCOMPARE(label.styleSheet(), QStringLiteral("font-size:10pt;"));
    }

    void textChangeRefitsOnRequest() {
        Host host;
        FitLabel label(QStringLiteral("00:00"), &host.window);
        label.show();
        label.setFitMargin(18);
        label.setDigitMode(true);
        label.resize(300, 150);
        const double short_ = label.lastPointSize();
        label.setText(QStringLiteral("1:00:00"));
        // setText alone keeps the old size; the caller has to call fitFont when the new text needs
        // another one.
        QCOMPARE(label.lastPointSize(), short_);
        label.fitFont();
        QVERIFY(label.lastPointSize() < short_);
        // The refit must use the margin and digit mode set earlier, not the defaults.
        QCOMPARE(label.lastPointSize(),
                 FitLabel::fittedPointSize(QStringLiteral("1:00:00"), QSize(300, 150), 18, true));
    }

    void sizeRules() {
        FitLabel label;
        QCOMPARE(label.alignment(), Qt::AlignCenter);
        QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(label.minimumSize(), QSize(80, 30));
        QCOMPARE(label.minimumSizeHint(), QSize(80, 30));

        // The hint is for a 150 pt clock of the widest form, far more than a label ever gets.
        const QSize plain = label.sizeHint();
        QVERIFY(plain.width() > 600);
        label.setFitMargin(18);
        // The margin counts above and below: 30 + 2 * 18 = 66, with the width unchanged.
        QCOMPARE(label.minimumSizeHint(), QSize(80, 66));
        QCOMPARE(label.sizeHint(), plain + QSize(0, 36));
        label.setDigitMode(true);
        QCOMPARE(label.sizeHint().width(), plain.width());
        // Digit mode replaces the line height by the lower digit height, so the hint shrinks in
        // height but not in width.
        QVERIFY(label.sizeHint().height() < plain.height() + 36);
    }
};

QTEST_MAIN(TestFitLabel)
#include "tst_fitlabel.moc"
