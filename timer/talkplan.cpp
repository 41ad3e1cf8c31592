/*
 * Turns section entries and budgets into one budget per page, takes rehearsed times over as new
 * budgets, and converts budgets to and from JSON. talkSections() gives the sorted list, beginning
 * at page 0, that the other functions work on, and the keys of the sections map are indexes into
 * such a list. pageBudgetsMs() fills pages without a budget from their section's, and
 * withRehearsal() builds on its result.
 */
#include "timer/talkplan.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

QList<TalkSection> talkSections(const QList<TalkSection> &entries, int pageCount) {
    QList<TalkSection> sorted;
    for (const TalkSection &entry : entries)
        if (entry.firstPage >= 0 && entry.firstPage < pageCount)
            sorted.append(entry);
    // Stable, so of several entries for one page the first given survives the loop below.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TalkSection &a, const TalkSection &b) { return a.firstPage < b.firstPage; });
    QList<TalkSection> sections;
    for (const TalkSection &entry : std::as_const(sorted))
        if (sections.isEmpty() || sections.constLast().firstPage != entry.firstPage)
            sections.append(entry);
    if (sections.isEmpty())
        sections.append(TalkSection{});
    // Pages before the first entry belong to it: entries at 2 and 4 become sections from 0 and 4.
    sections.first().firstPage = 0;
    return sections;
}

int sectionOf(const QList<TalkSection> &sections, int page) {
    int index = 0;
    // Relies on the list being sorted: the last section starting at or before the page wins, so
    // with starts 0, 4 and 9 page 6 gives 1.
    for (int i = 0; i < sections.size(); ++i)
        if (sections.at(i).firstPage <= page)
            index = i;
    return index;
}

QList<qint64> TalkBudgets::pageBudgetsMs(const QList<TalkSection> &sectionList, int pageCount) const {
    QList<qint64> budgets(std::max(0, pageCount), -1);
    for (auto it = pages.cbegin(); it != pages.cend(); ++it)
        if (it.key() >= 0 && it.key() < pageCount)
            budgets[it.key()] = qint64(it.value()) * 1000;
    for (int s = 0; s < sectionList.size(); ++s) {
        const auto section = sections.constFind(s);
        if (section == sections.cend())
            continue;
        const int first = sectionList.at(s).firstPage;
        const int end = s + 1 < sectionList.size() ? sectionList.at(s + 1).firstPage : pageCount;
        // A section of 300 seconds with four pages, one of them budgeted at 60, has 240 left and
        // gives the other three 80 each.
        qint64 left = qint64(section.value()) * 1000;
        int open = 0;
        for (int page = first; page < end && page < pageCount; ++page) {
            if (budgets.at(page) >= 0)
                left -= budgets.at(page);
            else
                ++open;
        }
        if (open == 0)
            continue;
        // Page budgets above the section's leave a share of 0, which is a budget of no time,
        // unlike -1 for none.
        const qint64 share = std::max<qint64>(0, left) / open;
        for (int page = first; page < end && page < pageCount; ++page)
            if (budgets.at(page) < 0)
                budgets[page] = share;
    }
    return budgets;
}

TalkBudgets TalkBudgets::withRehearsal(const QList<qint64> &pageMs, const QList<TalkSection> &sectionList,
                                       int pageCount) const {
    // Rounds to the nearest second but not below 1: 1500 ms gives 2, and 400 ms gives 1, so a page
    // seen briefly still has a budget.
    const auto seconds = [](qint64 ms) { return int(std::clamp<qint64>((ms + 500) / 1000, 1, maxSeconds)); };
    // Kept for pages the rehearsal skipped. With 120 seconds over two pages and only the first
    // rehearsed, at 45, the second keeps its share of 60 and the section becomes 105.
    const QList<qint64> had = pageBudgetsMs(sectionList, pageCount);
    TalkBudgets result = *this;
    for (int s = 0; s < sectionList.size(); ++s) {
        const int first = sectionList.at(s).firstPage;
        const int end = s + 1 < sectionList.size() ? sectionList.at(s + 1).firstPage : pageCount;
        bool reached = false;
        for (int page = first; page < end; ++page)
            reached = reached || pageMs.value(page) > 0;
        if (!reached)
            continue;
        // Every page of a section it reached gets a budget of its own, so that the new section
        // budget no longer hands out shares to pages that had theirs from the old one.
        int sum = 0;
        for (int page = first; page < end; ++page) {
            const qint64 ms = pageMs.value(page) > 0 ? pageMs.value(page) : had.value(page, -1);
            if (ms > 0) {
                result.pages.insert(page, seconds(ms));
                sum = std::min(maxSeconds, sum + seconds(ms));
            } else {
                result.pages.remove(page);
            }
        }
        result.sections.insert(s, sum);
    }
    return result;
}

namespace {

QJsonObject mapToJson(const QMap<int, int> &map) {
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(QString::number(it.key()), it.value());
    return object;
}

// Keys and values are checked one by one: a damaged entry loses itself, not its neighbours.
QMap<int, int> mapFromJson(const QJsonObject &object) {
    QMap<int, int> map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        bool ok = false;
        const int key = it.key().toInt(&ok);
        if (!ok || key < 0 || !it.value().isDouble())
            continue;
        const double seconds = it.value().toDouble();
        if (!std::isfinite(seconds) || seconds < 1)
            continue;
        // Limited while still a double, since converting one too large for an int is undefined.
        // Any fraction is dropped.
        map.insert(key, int(std::min<double>(seconds, TalkBudgets::maxSeconds)));
    }
    return map;
}

} // namespace

QJsonObject TalkBudgets::toJson() const {
    QJsonObject object;
    // Empty maps are left out, so no budgets give an empty object; fromJson() reads a missing key
    // as an empty map.
    if (!pages.isEmpty())
        object.insert(QStringLiteral("pages"), mapToJson(pages));
    if (!sections.isEmpty())
        object.insert(QStringLiteral("sections"), mapToJson(sections));
    return object;
}

TalkBudgets TalkBudgets::fromJson(const QJsonObject &object) {
    TalkBudgets budgets;
    budgets.pages = mapFromJson(object.value(QStringLiteral("pages")).toObject());
    budgets.sections = mapFromJson(object.value(QStringLiteral("sections")).toObject());
    return budgets;
}

QVariantMap TalkBudgets::toVariant() const {
    return toJson().toVariantMap();
}

TalkBudgets TalkBudgets::fromVariant(const QVariantMap &map) {
    return fromJson(QJsonObject::fromVariantMap(map));
}
