/*
 * Tests BudgetsDialog without showing it: first its time parser on a table of texts, then the
 * whole dialog. The dialog tests pass in pages, sections, budgets and rehearsal times, find the
 * widgets by object name, edit or click them, and compare what budgets() and endAt() return. Pages
 * and sections are counted from 0 in the data, while rehearsal times are in milliseconds and
 * budgets in seconds.
 */
#include "testpdf.h"
#include "timer/budgetsdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

class BudgetsDialogTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }
    void parsesTimes_data();
    void parsesTimes();
    void tableShowsAndEditsTheBudgets();
    void rehearsalFillsTheBudgets();
};

void BudgetsDialogTest::parsesTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    // Empty text is valid and means no budget, 0, which differs from the -1 for text that is no
    // time.
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("spaces") << QStringLiteral("  ") << 0;
    QTest::newRow("seconds") << QStringLiteral("90") << 90;
    QTest::newRow("minutes and seconds") << QStringLiteral("1:30") << 90;
    // One hour and two minutes: 3600 + 120 + 0 = 3720.
    QTest::newRow("hours") << QStringLiteral("1:02:00") << 3720;
    QTest::newRow("trimmed") << QStringLiteral(" 2:05 ") << 125;
    // A part after a colon needs two digits and at most 59, but a lone number may be larger, as
    // the 90 above shows.
    QTest::newRow("seconds past 59") << QStringLiteral("1:90") << -1;
    QTest::newRow("one digit seconds") << QStringLiteral("1:5") << -1;
    QTest::newRow("words") << QStringLiteral("soon") << -1;
    QTest::newRow("negative") << QStringLiteral("-5") << -1;
    QTest::newRow("too many parts") << QStringLiteral("1:00:00:00") << -1;
    // A time that is too long is cut to the maximum, not refused.
    QTest::newRow("more than ten hours") << QStringLiteral("11:00:00") << TalkBudgets::maxSeconds;
}

void BudgetsDialogTest::parsesTimes() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(BudgetsDialog::parseSeconds(text), seconds);
}

void BudgetsDialogTest::tableShowsAndEditsTheBudgets() {
    TalkBudgets budgets;
    budgets.pages = {{0, 45}};
    budgets.sections = {{1, 600}};
    // Sections are given by title and first page: Intro covers pages 0 and 1, Main pages 2 and 3.
    // The rehearsal has three entries for four pages, so the last page has no time.
    BudgetsDialog dialog(4, {{QStringLiteral("Intro"), 0}, {QStringLiteral("Main"), 2}}, budgets,
                         {30000, 0, 61000}, QTime(10, 45));
    auto *pages = dialog.findChild<QTableWidget *>(QStringLiteral("budgetsPages"));
    auto *sections = dialog.findChild<QTableWidget *>(QStringLiteral("budgetsSections"));
    QVERIFY(pages && sections);
    QCOMPARE(pages->rowCount(), 4);
    QCOMPARE(pages->item(0, 1)->text(), QStringLiteral("Intro"));
    QCOMPARE(pages->item(2, 1)->text(), QStringLiteral("Main"));
    QCOMPARE(pages->item(2, 2)->text(), QStringLiteral("1:01"));
    QCOMPARE(pages->item(0, 3)->text(), QStringLiteral("0:45"));
    // Shown counted from 1, so pages 2 and 3 read as "3–4".
    QCOMPARE(sections->item(1, 1)->text(), QStringLiteral("3–4"));
    // The section's rehearsed time is the sum of its pages: 30000 + 0 ms is 0:30.
    QCOMPARE(sections->item(0, 2)->text(), QStringLiteral("0:30"));
    QCOMPARE(sections->item(1, 3)->text(), QStringLiteral("10:00"));
    QVERIFY(!(pages->item(0, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(pages->item(0, 3)->flags() & Qt::ItemIsEditable);
    QCOMPARE(dialog.budgets(), budgets);
    QCOMPARE(dialog.endAt(), QTime(10, 45));

    // An edit that is no time is marked and counts as none; clearing a cell removes its budget.
    pages->item(1, 3)->setText(QStringLiteral("2:00"));
    pages->item(3, 3)->setText(QStringLiteral("later"));
    // The user role of the cell holds the mark for text that is no time, and the tooltip goes with
    // it.
    QVERIFY(pages->item(3, 3)->data(Qt::UserRole).toBool());
    QVERIFY(!pages->item(3, 3)->toolTip().isEmpty());
    sections->item(1, 3)->setText(QString());
    dialog.findChild<QCheckBox *>(QStringLiteral("budgetsEndAtOn"))->setChecked(false);
    TalkBudgets edited;
    // Page 0 is untouched, "2:00" gives page 1 its 120 seconds, "later" adds nothing, and the
    // cleared cell leaves no section budget.
    edited.pages = {{0, 45}, {1, 120}};
    QCOMPARE(dialog.budgets(), edited);
    QVERIFY(!dialog.endAt().isValid());
}

void BudgetsDialogTest::rehearsalFillsTheBudgets() {
    // With no rehearsal there is nothing to copy, so the button is disabled; an invalid end time
    // disables the time field.
    BudgetsDialog none(2, {}, {}, {}, {});
    QVERIFY(!none.findChild<QPushButton *>(QStringLiteral("budgetsUseRehearsal"))->isEnabled());
    QVERIFY(!none.findChild<QTimeEdit *>(QStringLiteral("budgetsEndAt"))->isEnabled());

    // The page the rehearsal did not reach keeps the budget the table gives it.
    TalkBudgets before;
    before.pages = {{1, 30}, {2, 50}};
    BudgetsDialog dialog(3, {}, before, {20400, 0, 95000}, {});
    auto *use = dialog.findChild<QPushButton *>(QStringLiteral("budgetsUseRehearsal"));
    QVERIFY(use->isEnabled());
    use->click();
    TalkBudgets expected;
    // 20400 ms becomes 20 seconds and 95000 becomes 95. Page 1 has 0 ms and keeps its 30, so the
    // single section gets 20 + 30 + 95 = 145.
    expected.pages = {{0, 20}, {1, 30}, {2, 95}};
    expected.sections = {{0, 145}};
    QCOMPARE(dialog.budgets(), expected);
    auto *sections = dialog.findChild<QTableWidget *>(QStringLiteral("budgetsSections"));
    // Without sections the table still has one row, which stands for all pages.
    QCOMPARE(sections->item(0, 0)->text(), QStringLiteral("Whole talk"));
    QCOMPARE(sections->item(0, 3)->text(), QStringLiteral("2:25"));
}

int main(int argc, char **argv) {
    // Widgets need a QApplication, so it is made before the test runs and outlives the dialogs.
    QApplication app(argc, argv);
    BudgetsDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_budgetsdialog.moc"
