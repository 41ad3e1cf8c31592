/*
 * Measures how long the talk has spent on each page and compares that with the budgets to say
 * whether it is ahead or behind. Time comes from the countdown: a visit opens at m_visitStart, and
 * closeVisit() adds its length to m_closedMs when the page changes. Countdown::changed reaches
 * onCountdownChanged(), which spots resets, starts and holds. With an end time set, applyEndAt()
 * pushes a duration into the countdown and stretches the budgets by m_scale. reading() gathers the
 * result for display without changing any state.
 */
#include "timer/pace.h"

#include "timer/countdown.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

Pace::Pace(Countdown *countdown, QObject *parent)
    : QObject(parent)
    , m_countdown(countdown)
    , m_wallClock([] { return QDateTime::currentDateTime(); }) {
    connect(m_countdown, &Countdown::changed, this, &Pace::onCountdownChanged);
    m_lastTalkMs = talkMs();
    m_wasStarted = m_countdown->started();
    m_wasHeld = m_countdown->heldForQuestions();
}

qint64 Pace::talkMs() const {
    // state() includes the running period; elapsedTotalMs() holds only the periods already closed.
    return m_countdown->state().elapsedMs;
}

void Pace::setDocument(int pageCount, const QList<TalkSection> &sections, const TalkBudgets &budgets) {
    m_pageCount = std::max(0, pageCount);
    m_sections = talkSections(sections, m_pageCount);
    m_budgets = budgets;
    // Depends on the sections just normalised, as section budgets are keyed by their index in that
    // list.
    m_budgetsMs = m_budgets.pageBudgetsMs(m_sections, m_pageCount);
    m_closedMs = QList<qint64>(m_pageCount, 0);
    m_page = -1;
    m_visitStart = talkMs();
    applyEndAt();
    Q_EMIT changed();
}

void Pace::setSections(const QList<TalkSection> &sections) {
    m_sections = talkSections(sections, m_pageCount);
    m_budgetsMs = m_budgets.pageBudgetsMs(m_sections, m_pageCount);
    applyEndAt();
    Q_EMIT changed();
}

void Pace::setBudgets(const TalkBudgets &budgets) {
    m_budgets = budgets;
    m_budgetsMs = m_budgets.pageBudgetsMs(m_sections, m_pageCount);
    applyEndAt();
    Q_EMIT changed();
}

void Pace::setPage(int page) {
    if (page < 0 || page >= m_pageCount)
        page = -1;
    if (page == m_page)
        return;
    // Must run while m_page still names the page being left, or its time would go to the new one.
    closeVisit();
    m_page = page;
    m_visitStart = talkMs();
    Q_EMIT changed();
}

void Pace::closeVisit() {
    const qint64 now = talkMs();
    if (m_page >= 0 && m_page < m_closedMs.size())
        m_closedMs[m_page] += std::max<qint64>(0, now - m_visitStart);
    m_visitStart = now;
}

void Pace::setEndAt(const QTime &end) {
    m_endAt = end;
    applyEndAt();
    Q_EMIT changed();
}

QList<qint64> Pace::pageTimes() const {
    QList<qint64> times = m_closedMs;
    // The open visit is added to a copy, so the times can be asked for repeatedly without counting
    // any twice.
    if (m_page >= 0 && m_page < times.size())
        times[m_page] += std::max<qint64>(0, talkMs() - m_visitStart);
    return times;
}

void Pace::clearTimes() {
    m_closedMs.fill(0);
    m_visitStart = talkMs();
    m_lastTalkMs = m_visitStart;
    Q_EMIT changed();
}

void Pace::onCountdownChanged() {
    const qint64 now = talkMs();
    const bool started = m_countdown->started();
    const bool held = m_countdown->heldForQuestions();
    bool jumped = held != m_wasHeld;
    // Time running backwards is a reset (or a countdown put back): the talk's times begin again.
    if (now < m_lastTalkMs || !started) {
        if (std::any_of(m_closedMs.cbegin(), m_closedMs.cend(), [](qint64 ms) { return ms > 0; }) ||
            m_visitStart != now)
            jumped = true;
        m_closedMs.fill(0);
        m_visitStart = now;
    }
    // Time already counted is taken off the wall clock: 30 seconds on the countdown at 10:00:30
    // puts the real start at 10:00:00. It then stays as it is through pauses.
    if (!started)
        m_realStart = {};
    else if (!m_realStart.isValid())
        m_realStart = m_wallClock().addMSecs(-now);
    m_lastTalkMs = now;
    m_wasHeld = held;
    if (started != m_wasStarted) {
        // Updated before applyEndAt(), whose new duration emits Countdown::changed and so enters
        // this method again; the nested call then finds no new start.
        m_wasStarted = started;
        jumped = true;
        if (started)
            applyEndAt();
    }
    if (jumped)
        Q_EMIT changed();
}

void Pace::applyEndAt() {
    m_scale = 1.0;
    if (!m_endAt.isValid() || !m_realStart.isValid())
        return;
    // A start at 23:30 with an end at 00:15 ends on the next day, which leaves 2700 seconds.
    QDateTime end(m_realStart.date(), m_endAt);
    if (end < m_realStart)
        end = end.addDays(1);
    const qint64 seconds = std::clamp<qint64>(m_realStart.secsTo(end), 0, Countdown::maxSeconds);
    // Unrecorded, so a duration worked out for this talk neither overwrites the stored one nor
    // becomes an undo step.
    m_countdown->setPresentationTimeUnrecorded(seconds);
    qint64 planned = 0;
    for (qint64 budget : std::as_const(m_budgetsMs))
        planned += std::max<qint64>(0, budget);
    // Budgets adding up to 40 minutes with 30 available give 0.75; without budgets the scale stays
    // 1.
    if (planned > 0 && seconds > 0)
        m_scale = double(seconds) * 1000.0 / double(planned);
}

Pace::Reading Pace::reading() const {
    Reading r;
    const Countdown::Display display = m_countdown->display();
    r.countdownText = display.text;
    r.overtime = display.overtime;
    r.warning = display.warning;
    r.paused = m_countdown->heldForQuestions();
    if (m_page < 0 || m_page >= m_pageCount)
        return r;
    const auto scaled = [this](qint64 ms) {
        return ms < 0 ? ms : qint64(std::llround(double(ms) * m_scale));
    };
    const QList<qint64> times = pageTimes();
    const qint64 visitMs = std::max<qint64>(0, talkMs() - m_visitStart);
    r.page = m_page;
    r.slideMs = times.at(m_page);
    r.slideBudgetMs = scaled(m_budgetsMs.value(m_page, -1));
    r.slideOver = r.slideBudgetMs >= 0 && r.slideMs > r.slideBudgetMs;

    const int section = sectionOf(m_sections, m_page);
    r.section = m_sections.at(section).title;
    const int first = m_sections.at(section).firstPage;
    const int end = section + 1 < m_sections.size() ? m_sections.at(section + 1).firstPage : m_pageCount;
    for (int page = first; page < end; ++page) {
        r.sectionMs += times.at(page);
        // The section's budget stays -1 until a page with a budget turns up; the max then drops
        // the -1 before adding.
        if (m_budgetsMs.at(page) >= 0)
            r.sectionBudgetMs = std::max<qint64>(0, r.sectionBudgetMs) + scaled(m_budgetsMs.at(page));
    }

    qint64 budgeted = 0;
    qint64 planned = 0;
    for (int page = 0; page < m_pageCount; ++page) {
        const qint64 budget = std::max<qint64>(0, scaled(m_budgetsMs.at(page)));
        budgeted += budget;
        if (page < m_page)
            planned += budget;
    }
    if (budgeted <= 0 || !m_countdown->started())
        return r;
    // With budgets of 60 and 120 seconds, 20 seconds into the second page and 100 into the talk,
    // the plan is 60 + 20 = 80, so behindMs is 20000.
    planned += std::min(visitMs, std::max<qint64>(0, r.slideBudgetMs));
    r.hasPace = true;
    r.behindMs = talkMs() - planned;
    r.state = std::abs(r.behindMs) < onTimeMs ? PaceState::OnTime
              : r.behindMs > 0                ? PaceState::Behind
                                              : PaceState::Ahead;
    r.paceText = paceText(r.behindMs);
    return r;
}

QString Pace::formatDuration(qint64 ms) {
    const qint64 seconds = std::abs(ms) / 1000;
    const qint64 hours = seconds / 3600;
    const QString tail = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(tail);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(tail);
}

QString Pace::formatSlide(const Reading &reading) {
    if (reading.slideBudgetMs < 0)
        return formatDuration(reading.slideMs);
    return QStringLiteral("%1 / %2").arg(formatDuration(reading.slideMs),
                                         formatDuration(reading.slideBudgetMs));
}

QString Pace::paceText(qint64 behindMs) {
    // The same limit as for the state in reading(), so both agree: 4999 ms is on time, 5000 ms
    // reads +0:05 behind.
    if (std::abs(behindMs) < onTimeMs)
        return tr("on time");
    if (behindMs > 0)
        return tr("+%1 behind").arg(formatDuration(behindMs));
    return tr("-%1 ahead").arg(formatDuration(behindMs));
}
