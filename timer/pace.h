#pragma once

#include "timer/talkplan.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>

class Countdown;

enum class PaceState { None, OnTime, Ahead, Behind };

// Where the speaker should be now: the time on each page of the talk against the budgets, and how
// far the talk is ahead of them or behind. Its clock is the countdown's: while the countdown stands
// (stopped, paused, held for questions) the pages' times and the pace stand too, and a reset starts
// the talk's times afresh.
//
// The plan at a moment is the budgets of the pages before the live one, plus the live page's time
// up to its budget: arriving late on a page puts the talk behind by that much, staying past its
// budget adds the time beyond it, and leaving a page early puts the talk ahead. With an end time
// the plan is stretched or squeezed to the time there was at the real start.
class Pace final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Pace)
public:
    using WallClock = std::function<QDateTime()>;

    // Less than this off the plan counts as on time.
    static constexpr qint64 onTimeMs = 5000;

    struct Reading {
        QString countdownText;
        bool overtime = false;
        QString warning;
        int page = -1;
        qint64 slideMs = 0;
        qint64 slideBudgetMs = -1;
        bool slideOver = false;
        QString section;
        qint64 sectionMs = 0;
        qint64 sectionBudgetMs = -1;
        bool hasPace = false;
        qint64 behindMs = 0;
        PaceState state = PaceState::None;
        QString paceText;
        bool paused = false;
    };

    // countdown must outlive the pace.
    explicit Pace(Countdown *countdown, QObject *parent = nullptr);

    // A document of pageCount pages opened (0: none); its times start afresh.
    void setDocument(int pageCount, const QList<TalkSection> &sections, const TalkBudgets &budgets);
    void setSections(const QList<TalkSection> &sections);
    void setBudgets(const TalkBudgets &budgets);
    const TalkBudgets &budgets() const { return m_budgets; }
    const QList<TalkSection> &sections() const { return m_sections; }
    int pageCount() const { return m_pageCount; }
    // The page the audience sees now, -1 for none.
    void setPage(int page);

    // The end of the talk on the wall clock; an invalid time for none. Once set, the countdown's
    // next start from zero takes the time from then to the end as its duration (an end earlier
    // in the day than the start is taken as the next day's); one set while the talk runs applies
    // at once, counted from when the talk really started.
    void setEndAt(const QTime &end);
    QTime endAt() const { return m_endAt; }

    // The time on each page so far, in milliseconds.
    QList<qint64> pageTimes() const;
    // Starts the talk's times afresh without touching the countdown.
    void clearTimes();

    Reading reading() const;

    static QString formatDuration(qint64 ms);
    // "1:05 / 2:00", or "1:05" without a budget.
    static QString formatSlide(const Reading &reading);
    static QString paceText(qint64 behindMs);

    void setWallClock(WallClock clock) { m_wallClock = std::move(clock); }

Q_SIGNALS:
    // A jump: the page, the budgets, the sections, pause or resume, the end time.
    void changed();

private:
    qint64 talkMs() const;
    void onCountdownChanged();
    void applyEndAt();
    // Closes the open visit at now and credits it to its page.
    void closeVisit();

    Countdown *m_countdown;
    WallClock m_wallClock;
    int m_pageCount = 0;
    QList<TalkSection> m_sections{TalkSection{}};
    TalkBudgets m_budgets;
    QList<qint64> m_budgetsMs;
    QList<qint64> m_closedMs;
    int m_page = -1;
    // The talk's time when the live page's visit began.
    qint64 m_visitStart = 0;
    qint64 m_lastTalkMs = 0;
    bool m_wasStarted = false;
    bool m_wasHeld = false;
    QTime m_endAt;
    // When the talk really started, on the wall clock; invalid before it has.
    QDateTime m_realStart;
    // The plan's stretch with an end time: the time there was at the start over the budgets' sum.
    double m_scale = 1.0;
};
