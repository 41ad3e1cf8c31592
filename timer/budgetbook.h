#pragma once

#include "timer/talkplan.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class QSettings;

// The budgets and the latest rehearsal of each document, kept in the preferences under the
// document's content hash, so they follow the file wherever it is copied, moved or unpacked.
// Every change is written through at once: a crash or a kill right after it loses nothing.
class BudgetBook final {
public:
    // The time on each page of one rehearsal; finished is false while it still runs (or when the
    // program ended during it).
    struct Rehearsal {
        QList<qint64> pageMs;
        bool finished = false;
        bool isEmpty() const;
    };

    // settings must outlive the book.
    explicit BudgetBook(QSettings *settings);

    // The key of the file at path (its content hash), empty when it cannot be read. A file's hash
    // is kept for as long as its size and its modification time stay, so a playlist of large
    // files is read once, not at every save.
    QString keyOf(const QString &path);

    TalkBudgets budgets(const QString &key) const;
    void setBudgets(const QString &key, const TalkBudgets &budgets);
    Rehearsal rehearsal(const QString &key) const;
    void setRehearsal(const QString &key, const Rehearsal &rehearsal);

    // The same by file, for the playlist's entries; a file that cannot be read has no budgets.
    TalkBudgets budgetsOfFile(const QString &path);
    void setBudgetsOfFile(const QString &path, const TalkBudgets &budgets);

private:
    struct Known {
        qint64 size = -1;
        QDateTime modified;
        QString hash;
    };
    QSettings *m_settings;
    QHash<QString, Known> m_known;
};
