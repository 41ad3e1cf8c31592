#pragma once

#include "timer/talkplan.h"

#include <QDialog>
#include <QList>
#include <QTime>

class QCheckBox;
class QTableWidget;
class QTimeEdit;

// The small table of a talk's budgets: one row per page and one per section, each with the time
// its latest rehearsal took and its budget, which is edited in place ("1:30", "90" for seconds,
// "1:02:00"; empty for none). "Use rehearsal" takes the rehearsed times as budgets. Below it, the
// optional wall-clock time the talk is to end at. Nothing changes until OK.
class BudgetsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BudgetsDialog)
public:
    BudgetsDialog(int pageCount, const QList<TalkSection> &sections, const TalkBudgets &budgets,
                  const QList<qint64> &rehearsedMs, const QTime &endAt, QWidget *parent = nullptr);

    TalkBudgets budgets() const;
    // Invalid when the talk has no end time.
    QTime endAt() const;

    // "1:30" and "90" are 90 seconds, "1:02:00" is 3720; -1 for anything else, 0 for empty.
    static int parseSeconds(const QString &text);

private:
    void useRehearsal();

    QList<TalkSection> m_sections;
    QList<qint64> m_rehearsedMs;
    QTableWidget *m_pages = nullptr;
    QTableWidget *m_sectionTable = nullptr;
    QCheckBox *m_endAtOn = nullptr;
    QTimeEdit *m_endAt = nullptr;
};
