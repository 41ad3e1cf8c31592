/*
 * Keeps the budgets and the rehearsal of a talk in QSettings, grouped by the content hash of its
 * file. Callers turn a path into a key with keyOf and hand it to the reading and writing methods.
 * An empty key makes reads return empty values and writes do nothing, so the path versions need no
 * check of their own.
 */
#include "timer/budgetbook.h"

#include "settings/contenthash.h"
#include "settings/preferences.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariantMap>

#include <algorithm>

namespace {

// The slash makes the hash a settings group, in which the budgets and the rehearsal of one
// document lie side by side.
QString keyFor(const QString &hash, const char *what) {
    return QLatin1String(prefs::timingPrefix) + hash + QLatin1Char('/') + QLatin1String(what);
}

} // namespace

bool BudgetBook::Rehearsal::isEmpty() const {
    // An empty list counts as empty, and so does one that holds nothing but zeros.
    return std::none_of(pageMs.cbegin(), pageMs.cend(), [](qint64 ms) { return ms > 0; });
}

BudgetBook::BudgetBook(QSettings *settings)
    : m_settings(settings) {}

QString BudgetBook::keyOf(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QString absolute = info.absoluteFilePath();
    const auto known = m_known.constFind(absolute);
    if (known != m_known.cend() && known->size == info.size() && known->modified == info.lastModified())
        return known->hash;
    // Reached for a new path or a changed file, whose old entry is then replaced. A failed hash is
    // not remembered, so the next call tries again.
    const QString hash = contentHash(absolute);
    if (!hash.isEmpty())
        m_known.insert(absolute, {info.size(), info.lastModified(), hash});
    return hash;
}

TalkBudgets BudgetBook::budgets(const QString &key) const {
    if (key.isEmpty())
        return {};
    return TalkBudgets::fromVariant(m_settings->value(keyFor(key, "budgets")).toMap());
}

void BudgetBook::setBudgets(const QString &key, const TalkBudgets &budgets) {
    if (key.isEmpty())
        return;
    // Empty budgets remove the entry, so cleared talks leave nothing behind in the settings.
    if (budgets.isEmpty())
        m_settings->remove(keyFor(key, "budgets"));
    else
        m_settings->setValue(keyFor(key, "budgets"), budgets.toVariant());
    m_settings->sync();
}

BudgetBook::Rehearsal BudgetBook::rehearsal(const QString &key) const {
    Rehearsal rehearsal;
    if (key.isEmpty())
        return rehearsal;
    const QVariantMap stored = m_settings->value(keyFor(key, "rehearsal")).toMap();
    rehearsal.finished = stored.value(QStringLiteral("finished")).toBool();
    const QVariantMap pages = stored.value(QStringLiteral("pages")).toMap();
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        bool pageOk = false;
        bool msOk = false;
        const int page = it.key().toInt(&pageOk);
        const qint64 ms = it.value().toLongLong(&msOk);
        // A damaged entry is dropped; the page index is bounded so that it cannot make a huge list.
        if (!pageOk || !msOk || page < 0 || page >= 100000 || ms <= 0)
            continue;
        // The map sorts its keys as text, "10" before "2", so the list grows just when a page lies
        // beyond its end. Skipped pages become 0.
        if (rehearsal.pageMs.size() <= page)
            rehearsal.pageMs.resize(page + 1, 0);
        rehearsal.pageMs[page] = std::min<qint64>(ms, qint64(TalkBudgets::maxSeconds) * 1000);
    }
    return rehearsal;
}

void BudgetBook::setRehearsal(const QString &key, const Rehearsal &rehearsal) {
    if (key.isEmpty())
        return;
    QVariantMap pages;
    // Pages without time are left out, so zeros at the end are lost: 5000, 0, 3000, 0 is read back
    // as 5000, 0, 3000.
    for (int page = 0; page < rehearsal.pageMs.size(); ++page)
        if (rehearsal.pageMs.at(page) > 0)
            pages.insert(QString::number(page), rehearsal.pageMs.at(page));
    m_settings->setValue(
        keyFor(key, "rehearsal"),
        QVariantMap{{QStringLiteral("pages"), pages}, {QStringLiteral("finished"), rehearsal.finished}});
    m_settings->sync();
}

TalkBudgets BudgetBook::budgetsOfFile(const QString &path) {
    return budgets(keyOf(path));
}

void BudgetBook::setBudgetsOfFile(const QString &path, const TalkBudgets &budgets) {
    setBudgets(keyOf(path), budgets);
}
