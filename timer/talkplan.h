#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

// A part of a talk: the pages from firstPage up to the next section's first page.
struct TalkSection {
    QString title;
    int firstPage = 0;

    friend bool operator==(const TalkSection &a, const TalkSection &b) {
        return a.title == b.title && a.firstPage == b.firstPage;
    }
};

// The sections of a document of pageCount pages from its outline's top-level entries (title and
// first page each, in any order): sorted by page, those outside the document dropped, a page named
// twice kept for its first title. The pages before the first entry belong to the first section, so
// the sections always start at page 0; without any entry the whole document is one untitled section.
QList<TalkSection> talkSections(const QList<TalkSection> &entries, int pageCount);

// The index of the section that holds page.
int sectionOf(const QList<TalkSection> &sections, int page);

// The time a talk plans for its pages and sections, in whole seconds. A page without a budget of
// its own gets an equal share of what its section's budget leaves after the pages that have one.
struct TalkBudgets {
    static constexpr int maxSeconds = 36000;

    QMap<int, int> pages;    // page (0-based) -> seconds, 1 to maxSeconds
    QMap<int, int> sections; // section index -> seconds, 1 to maxSeconds

    bool isEmpty() const { return pages.isEmpty() && sections.isEmpty(); }

    // The budget of every page in milliseconds, -1 for a page that has none.
    QList<qint64> pageBudgetsMs(const QList<TalkSection> &sections, int pageCount) const;

    // These budgets with a rehearsal's times in place, for a document of pageCount pages: each page
    // the rehearsal spent time on takes that time, rounded to whole seconds (at least one), and
    // each section it reached the sum of its pages, where a page it did not reach keeps what it
    // had. Sections it did not reach stay as they are. The latest rehearsal of a page wins, so a
    // speaker who rehearses again after changing part of a talk gets that part's new times
    // without losing the rest.
    TalkBudgets withRehearsal(const QList<qint64> &pageMs, const QList<TalkSection> &sections,
                              int pageCount) const;

    // The stored form, used in the preferences and in playlist files and packages alike:
    // {"pages": {"<page>": seconds, ...}, "sections": {"<index>": seconds, ...}}, either part left
    // out when empty. Reading takes what it can: keys that are not whole numbers of 0 or more,
    // values that are not numbers and seconds of 0 or less are dropped, seconds above maxSeconds
    // become maxSeconds; anything that is not an object reads as no budgets.
    QJsonObject toJson() const;
    static TalkBudgets fromJson(const QJsonObject &object);
    QVariantMap toVariant() const;
    static TalkBudgets fromVariant(const QVariantMap &map);

    friend bool operator==(const TalkBudgets &a, const TalkBudgets &b) {
        return a.pages == b.pages && a.sections == b.sections;
    }
    friend bool operator!=(const TalkBudgets &a, const TalkBudgets &b) { return !(a == b); }
};
