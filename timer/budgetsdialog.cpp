/*
 * Lets the user edit the budgets of sections and pages as typed times, together with an optional
 * end time. The constructor fills two tables, and from then on the cells' text is the only copy of
 * the budgets: budgets() parses it on request and useRehearsal() overwrites it. A table row is the
 * index of its page or section, so rows must stay in order. OK and Cancel just close the dialog;
 * the caller reads budgets() and endAt().
 */
#include "timer/budgetsdialog.h"

#include "timer/pace.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tables start editing on any trigger, so cells that are for reading only must lose their
// editable flag. The budget column uses ordinary items instead.
QTableWidgetItem *fixedItem(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// No budget is shown as an empty cell, which parseSeconds reads as 0 again, so an untouched cell
// stays without a budget.
QString secondsText(int seconds) {
    return seconds > 0 ? Pace::formatDuration(qint64(seconds) * 1000) : QString();
}

QTableWidget *makeTable(const QString &name, const QStringList &headers, int rows, QWidget *parent) {
    auto *table = new QTableWidget(rows, int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    return table;
}

// Cells that do not read as a time are marked and count as no budget.
void checkCell(QTableWidgetItem *item) {
    if (!item)
        return;
    const bool bad = BudgetsDialog::parseSeconds(item->text()) < 0;
    // Both setters can emit itemChanged and so call this function again. The nesting ends because
    // the repeated call sets values that are already there, which the item does not report as a
    // change.
    item->setToolTip(bad ? BudgetsDialog::tr("Not a time: write 1:30 or 90 (seconds)") : QString());
    item->setData(Qt::UserRole, bad);
}

// The result maps a row to its seconds. Missing, empty and unreadable cells are left out, since
// they give 0 or -1.
QMap<int, int> budgetsOf(const QTableWidget *table, int column) {
    QMap<int, int> budgets;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, column);
        const int seconds = item ? BudgetsDialog::parseSeconds(item->text()) : 0;
        if (seconds > 0)
            budgets.insert(row, std::min(seconds, TalkBudgets::maxSeconds));
    }
    return budgets;
}

} // namespace

BudgetsDialog::BudgetsDialog(int pageCount, const QList<TalkSection> &sections, const TalkBudgets &budgets,
                             const QList<qint64> &rehearsedMs, const QTime &endAt, QWidget *parent)
    : QDialog(parent)
    , m_sections(talkSections(sections, pageCount))
    , m_rehearsedMs(rehearsedMs) {
    setObjectName(QStringLiteral("budgetsDialog"));
    setWindowTitle(tr("Talk budgets"));
    // One entry per page, padded with 0 or cut to length, so the at(page) calls below stay in
    // range even when the rehearsal covered fewer pages.
    m_rehearsedMs.resize(std::max(0, pageCount), 0);
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(tr("Sections"), this));
    m_sectionTable =
        makeTable(QStringLiteral("budgetsSections"),
                  {tr("Section"), tr("Pages"), tr("Rehearsed"), tr("Budget")}, int(m_sections.size()), this);
    for (int s = 0; s < m_sections.size(); ++s) {
        const int first = m_sections.at(s).firstPage;
        // The end is exclusive: the first page of the next section, or the page count for the last
        // one. In a talk of 12 pages with sections starting at 0 and 5, the ends are 5 and 12.
        const int end = s + 1 < m_sections.size() ? m_sections.at(s + 1).firstPage : pageCount;
        qint64 rehearsed = 0;
        for (int page = first; page < end; ++page)
            rehearsed += m_rehearsedMs.at(page);
        const QString title = m_sections.at(s).title.isEmpty() ? tr("Whole talk") : m_sections.at(s).title;
        m_sectionTable->setItem(s, 0, fixedItem(title));
        // Counting from 1 turns the first page into first + 1, while the exclusive end already is
        // the number of the last page: the sections above read 1–5 and 6–12.
        m_sectionTable->setItem(s, 1, fixedItem(QStringLiteral("%1–%2").arg(first + 1).arg(end)));
        m_sectionTable->setItem(s, 2, fixedItem(rehearsed > 0 ? Pace::formatDuration(rehearsed) : QString()));
        m_sectionTable->setItem(s, 3, new QTableWidgetItem(secondsText(budgets.sections.value(s))));
    }
    layout->addWidget(m_sectionTable, 1);

    layout->addWidget(new QLabel(tr("Pages"), this));
    m_pages = makeTable(QStringLiteral("budgetsPages"),
                        {tr("Page"), tr("Section"), tr("Rehearsed"), tr("Budget")}, pageCount, this);
    for (int page = 0; page < pageCount; ++page) {
        const TalkSection &section = m_sections.at(sectionOf(m_sections, page));
        m_pages->setItem(page, 0, fixedItem(QString::number(page + 1)));
        // The title appears on the first page of its section alone, so the column reads like
        // headings.
        m_pages->setItem(page, 1, fixedItem(section.firstPage == page ? section.title : QString()));
        const qint64 rehearsed = m_rehearsedMs.at(page);
        m_pages->setItem(page, 2, fixedItem(rehearsed > 0 ? Pace::formatDuration(rehearsed) : QString()));
        m_pages->setItem(page, 3, new QTableWidgetItem(secondsText(budgets.pages.value(page))));
    }
    layout->addWidget(m_pages, 3);
    // Connected after both tables are filled, so that setting up the cells does not run the check
    // for each of them.
    for (QTableWidget *table : {m_pages, m_sectionTable})
        connect(table, &QTableWidget::itemChanged, this, [](QTableWidgetItem *item) { checkCell(item); });

    auto *endRow = new QHBoxLayout;
    m_endAtOn = new QCheckBox(tr("End the talk at"), this);
    m_endAtOn->setObjectName(QStringLiteral("budgetsEndAtOn"));
    m_endAt = new QTimeEdit(this);
    m_endAt->setObjectName(QStringLiteral("budgetsEndAt"));
    m_endAt->setDisplayFormat(QStringLiteral("HH:mm"));
    const QTime inAnHour = QTime::currentTime().addSecs(3600);
    // Without a given end the proposal is the full hour within the next hour: at 14:40 an hour
    // later is 15:40, which becomes 15:00. Past 23:00 it wraps to 00:00.
    m_endAt->setTime(endAt.isValid() ? endAt : QTime(inAnHour.hour(), 0));
    m_endAtOn->setChecked(endAt.isValid());
    // The box got its state before the connection below exists, so the time field must be set to
    // match by hand.
    m_endAt->setEnabled(endAt.isValid());
    connect(m_endAtOn, &QCheckBox::toggled, m_endAt, &QWidget::setEnabled);
    endRow->addWidget(m_endAtOn);
    endRow->addWidget(m_endAt);
    endRow->addStretch(1);
    layout->addLayout(endRow);
    auto *note = new QLabel(tr("The countdown then takes the time from the real start of the talk to this "
                               "time, and the budgets stretch or shrink to it."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with ActionRole neither accepts nor rejects, so the dialog stays open and the
    // filled-in times can still be edited.
    QPushButton *rehearsal = box->addButton(tr("Use rehearsal"), QDialogButtonBox::ActionRole);
    rehearsal->setObjectName(QStringLiteral("budgetsUseRehearsal"));
    rehearsal->setEnabled(
        std::any_of(m_rehearsedMs.cbegin(), m_rehearsedMs.cend(), [](qint64 ms) { return ms > 0; }));
    connect(rehearsal, &QPushButton::clicked, this, &BudgetsDialog::useRehearsal);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    resize(520, 560);
}

// As "Use as budgets" at the end of a rehearsal: the rehearsed pages take their times, with the
// budgets in the table for the rest.
void BudgetsDialog::useRehearsal() {
    // The new budgets are worked out in full before a cell is written, because budgets() reads the
    // same cells. Each setText that changes a cell also runs checkCell, which clears the mark of a
    // cell that was unreadable.
    const TalkBudgets rehearsed = budgets().withRehearsal(m_rehearsedMs, m_sections, m_pages->rowCount());
    for (int page = 0; page < m_pages->rowCount(); ++page)
        m_pages->item(page, 3)->setText(secondsText(rehearsed.pages.value(page)));
    for (int s = 0; s < m_sectionTable->rowCount(); ++s)
        m_sectionTable->item(s, 3)->setText(secondsText(rehearsed.sections.value(s)));
}

TalkBudgets BudgetsDialog::budgets() const {
    TalkBudgets budgets;
    budgets.pages = budgetsOf(m_pages, 3);
    budgets.sections = budgetsOf(m_sectionTable, 3);
    return budgets;
}

QTime BudgetsDialog::endAt() const {
    // An invalid time means that no end is set, the same meaning the constructor gives to its
    // endAt argument.
    return m_endAtOn->isChecked() ? m_endAt->time() : QTime();
}

// Returns 0 for blank text, -1 for text that is no time, and otherwise the seconds, at most
// TalkBudgets::maxSeconds.
int BudgetsDialog::parseSeconds(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    // Three parts are hours, minutes and seconds, two are minutes and seconds, and one is seconds.
    if (parts.size() > 3)
        return -1;
    qint64 seconds = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok);
        // Only the first part may be large: "90" and "1:90" differ, the second is a typing slip.
        if (!ok || value < 0 || (i > 0 && (value > 59 || parts.at(i).size() != 2)))
            return -1;
        // Each further part moves the sum up by a factor of 60: "1:30" gives 1 * 60 + 30 = 90, and
        // "1:02:03" gives 62 * 60 + 3 = 3723.
        seconds = seconds * 60 + value;
        // The cap is applied inside the loop and the sum is 64 bits wide, so a huge first number
        // cannot overflow before it is cut.
        if (seconds > TalkBudgets::maxSeconds)
            return TalkBudgets::maxSeconds;
    }
    return int(seconds);
}
