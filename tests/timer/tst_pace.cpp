/*
 * Checks how a talk's time is compared with its plan, from the outline and the budgets to the text
 * shown. An outline becomes sections, section and page budgets become one budget per page, and
 * Pace credits the countdown's elapsed time to the page on show and reads off the lead or delay.
 * Countdown, Pace and wall clock all run on m_now, so they move together when a test advances it.
 * A typical test on Pace sets a document with its budgets, a page and the countdown going, lets
 * time pass and takes a reading.
 */
#include "testpdf.h"
#include "timer/countdown.h"
#include "timer/pace.h"
#include "timer/talkplan.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(PaceState)

namespace {

// One step of a talk: time passes on the live page, then the talk goes to page (or stays, -1).
struct Step {
    qint64 ms = 0;
    int page = -1;
};

} // namespace

// Lets the data tables hold a list of steps in a QVariant. The macro specialises a Qt template, so
// it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Step>)

class PaceTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void sectionsFromTheOutline_data();
    void sectionsFromTheOutline();
    void pageBudgetsShareTheSection();
    void budgetsInStoredForm();
    void paceAgainstThePlan_data();
    void paceAgainstThePlan();
    void slideAndSectionAgainstTheirBudgets();
    void noPaceWithoutBudgetsOrBeforeTheStart();
    void pauseForQuestionsHoldsAcrossSlideChanges();
    void resetStartsTheTimesAfresh();
    void endAtCountsFromTheRealStart();
    void rehearsedTimesBecomeBudgets_data();
    void rehearsedTimesBecomeBudgets();

private:
    void advance(qint64 ms) { m_now += ms; }
    void run(const QList<Step> &steps);

    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<Countdown> m_countdown;
    std::unique_ptr<Pace> m_pace;
    qint64 m_now = 0;
    // The wall time at which m_now was 5000000; five minutes later on the fake clock it is 10:05.
    QDateTime m_wall;
};

void PaceTest::initTestCase() {
    testpdf::isolateUserFolders();
}

void PaceTest::init() {
    // Pace points at the countdown and the countdown at the settings, so they are released in that
    // order before new ones are built.
    m_pace.reset();
    m_countdown.reset();
    m_settings = std::make_unique<QSettings>();
    m_settings->clear();
    m_now = 5000000;
    m_wall = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    m_countdown = std::make_unique<Countdown>(m_settings.get());
    m_countdown->setClock([this] { return m_now; });
    m_pace = std::make_unique<Pace>(m_countdown.get());
    // The wall clock moves with the countdown's clock.
    m_pace->setWallClock([this] { return m_wall.addMSecs(m_now - 5000000); });
}

// Time passes before the page changes, so step.ms belongs to the page being left: {70000, 1},
// {30000, -1} puts 70 s on the page shown first and 30 s on page 1.
void PaceTest::run(const QList<Step> &steps) {
    for (const Step &step : steps) {
        advance(step.ms);
        if (step.page >= 0)
            m_pace->setPage(step.page);
    }
}

// The rules for a document of 10 pages: entries are sorted by page, those outside 0 to 9 are
// dropped, and the first entry of a page wins. The first section is then pulled back to page 0, as
// Method moves from 2 to 0, so that no page lacks a section. With no usable entry, one default
// section covers the talk.
void PaceTest::sectionsFromTheOutline_data() {
    QTest::addColumn<QList<TalkSection>>("entries");
    QTest::addColumn<QList<TalkSection>>("sections");
    const auto s = [](const char *title, int page) { return TalkSection{QString::fromLatin1(title), page}; };
    QTest::newRow("no outline") << QList<TalkSection>{} << QList<TalkSection>{TalkSection{}};
    QTest::newRow("sorted, title page joins the first")
        << QList<TalkSection>{s("Results", 6), s("Method", 2)}
        << QList<TalkSection>{s("Method", 0), s("Results", 6)};
    QTest::newRow("outside the document and twice on a page")
        << QList<TalkSection>{s("A", 0), s("B", 3), s("B again", 3), s("Gone", 10), s("Before", -1)}
        << QList<TalkSection>{s("A", 0), s("B", 3)};
    QTest::newRow("only entries outside")
        << QList<TalkSection>{s("Gone", 12)} << QList<TalkSection>{TalkSection{}};
}

void PaceTest::sectionsFromTheOutline() {
    QFETCH(QList<TalkSection>, entries);
    QFETCH(QList<TalkSection>, sections);
    QCOMPARE(talkSections(entries, 10), sections);
}

void PaceTest::pageBudgetsShareTheSection() {
    const QList<TalkSection> sections{{QStringLiteral("Intro"), 0}, {QStringLiteral("Main"), 2}};
    TalkBudgets budgets;
    // The keys are indexes, of a section in the list and of a page in the document; the values are
    // seconds. The results are milliseconds, and the share of 40000 / 3 is cut to 13333.
    budgets.sections = {{0, 100}, {1, 90}};
    budgets.pages = {{0, 40}, {4, 50}};
    // Intro: page 0 has 40 s of its 100, page 1 the 60 left; Main: page 4 has 50 of 90, pages 2
    // and 3 share the 40 left; page 5 lies in Main as well.
    QCOMPARE(budgets.pageBudgetsMs(sections, 6), (QList<qint64>{40000, 60000, 13333, 13333, 50000, 13333}));
    // Pages that already take more than their section leave nothing to share.
    budgets.sections = {{0, 30}};
    // Zero and -1 differ: page 1 gets 0 because page 0 took 40 s of a 30 s section, while pages 2,
    // 3 and 5 get -1 because Main has no budget to share. Page 4 keeps its own 50 s.
    QCOMPARE(budgets.pageBudgetsMs(sections, 6), (QList<qint64>{40000, 0, -1, -1, 50000, -1}));
    QCOMPARE(TalkBudgets{}.pageBudgetsMs(sections, 3), (QList<qint64>{-1, -1, -1}));
}

void PaceTest::budgetsInStoredForm() {
    TalkBudgets budgets;
    budgets.pages = {{0, 60}, {7, 45}};
    budgets.sections = {{1, 300}};
    QCOMPARE(TalkBudgets::fromJson(budgets.toJson()), budgets);
    QCOMPARE(TalkBudgets::fromVariant(budgets.toVariant()), budgets);
    QVERIFY(TalkBudgets{}.toJson().isEmpty());

    // A damaged entry loses itself only.
    const QJsonObject damaged =
        QJsonDocument::fromJson(
            R"({"pages": {"0": 30, "x": 5, "-2": 5, "3": "7", "4": 0, "5": 99999, "6": 12.7},
                                   "sections": [1, 2]})")
            .object();
    const TalkBudgets read = TalkBudgets::fromJson(damaged);
    // 99999 is cut to the maximum and 12.7 to 12. A key that is no page number, a value given as
    // text and a budget of 0 are dropped, and sections written as an array count as none.
    QCOMPARE(read.pages, (QMap<int, int>{{0, 30}, {5, TalkBudgets::maxSeconds}, {6, 12}}));
    QVERIFY(read.sections.isEmpty());
}

// The delay is the elapsed time minus the planned time. The plan is the sum of the earlier pages'
// budgets plus the time of the present visit, up to this page's budget. Staying within a budget
// therefore adds no delay, and one brought along from earlier pages remains.
void PaceTest::paceAgainstThePlan_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<qint64>("behindMs");
    QTest::addColumn<PaceState>("state");
    QTest::addColumn<QString>("text");
    // Budgets of 60 s on each of four pages; the talk starts on page 0.
    QTest::newRow("at the start") << QList<Step>{} << qint64(0) << PaceState::OnTime
                                  << QStringLiteral("on time");
    QTest::newRow("within the first page's budget")
        << QList<Step>{{45000, -1}} << qint64(0) << PaceState::OnTime << QStringLiteral("on time");
    QTest::newRow("past the first page's budget")
        << QList<Step>{{70000, -1}} << qint64(10000) << PaceState::Behind << QStringLiteral("+0:10 behind");
    QTest::newRow("arrived late, within the next budget")
        << QList<Step>{{70000, 1}, {30000, -1}} << qint64(10000) << PaceState::Behind
        << QStringLiteral("+0:10 behind");
    // 150 s have elapsed; the plan allows 60 s for page 0 and at most 60 of the 80 s on page 1, so
    // 150 - 120 = 30.
    QTest::newRow("arrived late and stayed too long") << QList<Step>{{70000, 1}, {80000, -1}} << qint64(30000)
                                                      << PaceState::Behind << QStringLiteral("+0:30 behind");
    QTest::newRow("left early") << QList<Step>{{40000, 1}, {10000, -1}} << qint64(-20000) << PaceState::Ahead
                                << QStringLiteral("-0:20 ahead");
    // A difference of 4 s falls within the tolerance, so the state and text say on time although
    // behindMs keeps the exact value.
    QTest::newRow("a little off is on time")
        << QList<Step>{{64000, 1}} << qint64(4000) << PaceState::OnTime << QStringLiteral("on time");
    // Page 0 has 70 s in total, but just the 10 s of the new visit count towards the plan: 140 -
    // 10 = 130. With the total, capped at 60 s, the result would be 80.
    QTest::newRow("jumped back to an earlier page")
        << QList<Step>{{60000, 1}, {60000, 2}, {10000, 0}, {10000, -1}} << qint64(140000 - 10000)
        << PaceState::Behind << QStringLiteral("+2:10 behind");
    QTest::newRow("far behind") << QList<Step>{{3723000, -1}} << qint64(3663000) << PaceState::Behind
                                << QStringLiteral("+1:01:03 behind");
}

void PaceTest::paceAgainstThePlan() {
    QFETCH(QList<Step>, steps);
    QFETCH(qint64, behindMs);
    QFETCH(PaceState, state);
    QFETCH(QString, text);
    TalkBudgets budgets;
    budgets.pages = {{0, 60}, {1, 60}, {2, 60}, {3, 60}};
    m_pace->setDocument(4, {}, budgets);
    m_pace->setPage(0);
    m_countdown->start();
    run(steps);
    const Pace::Reading reading = m_pace->reading();
    QVERIFY(reading.hasPace);
    QCOMPARE(reading.behindMs, behindMs);
    QCOMPARE(reading.state, state);
    QCOMPARE(reading.paceText, text);
}

void PaceTest::slideAndSectionAgainstTheirBudgets() {
    TalkBudgets budgets;
    budgets.pages = {{0, 30}};
    budgets.sections = {{1, 120}};
    m_pace->setDocument(4, {{QStringLiteral("Intro"), 0}, {QStringLiteral("Main"), 1}}, budgets);
    m_countdown->start();
    m_pace->setPage(0);
    // Slide times, unlike the plan, add up over visits: page 1 has 50 + 25 = 75 s. Main has 50 +
    // 10 + 25 = 85 s of its 120 s, which pages 1 to 3 share at 40 s apiece.
    run({{20000, 1}, {50000, 2}, {10000, 1}, {25000, -1}});
    // Page 1 was visited twice: 50 s and 25 s of its 40 s share of Main.
    Pace::Reading reading = m_pace->reading();
    QCOMPARE(reading.page, 1);
    QCOMPARE(reading.slideMs, 75000);
    QCOMPARE(reading.slideBudgetMs, 40000);
    QVERIFY(reading.slideOver);
    QCOMPARE(reading.section, QStringLiteral("Main"));
    QCOMPARE(reading.sectionMs, 85000);
    QCOMPARE(reading.sectionBudgetMs, 120000);
    QCOMPARE(Pace::formatSlide(reading), QStringLiteral("1:15 / 0:40"));
    QCOMPARE(m_pace->pageTimes(), (QList<qint64>{20000, 75000, 10000, 0}));

    m_pace->setPage(0);
    reading = m_pace->reading();
    QCOMPARE(reading.slideMs, 20000);
    QVERIFY(!reading.slideOver);
    QCOMPARE(reading.section, QStringLiteral("Intro"));
    // 105 s have run in all, so 600 - 105 = 495 s are left.
    QCOMPARE(reading.countdownText, QStringLiteral("08:15"));
}

void PaceTest::noPaceWithoutBudgetsOrBeforeTheStart() {
    m_pace->setDocument(3, {}, {});
    m_pace->setPage(1);
    m_countdown->start();
    advance(30000);
    Pace::Reading reading = m_pace->reading();
    QVERIFY(!reading.hasPace);
    QCOMPARE(reading.state, PaceState::None);
    QCOMPARE(reading.paceText, QString());
    QCOMPARE(reading.slideMs, 30000);
    // -1 stands for no budget, which also makes formatSlide leave out the part after the slash.
    QCOMPARE(reading.slideBudgetMs, -1);
    QCOMPARE(Pace::formatSlide(reading), QStringLiteral("0:30"));

    // Budgets but no talk yet: browsing to a later page is no lead.
    m_countdown->resetTimer();
    TalkBudgets budgets;
    budgets.pages = {{0, 60}, {1, 60}};
    m_pace->setBudgets(budgets);
    // With the talk not started, page 1 would otherwise read as 60 s ahead at once.
    QVERIFY(!m_pace->reading().hasPace);
    QCOMPARE(m_pace->reading().slideMs, 0);
}

void PaceTest::pauseForQuestionsHoldsAcrossSlideChanges() {
    TalkBudgets budgets;
    budgets.pages = {{0, 60}, {1, 60}, {2, 60}};
    m_pace->setDocument(3, {}, budgets);
    m_pace->setPage(0);
    m_countdown->start();
    advance(50000);
    QSignalSpy changes(m_pace.get(), &Pace::changed);
    m_countdown->holdForQuestions();
    QVERIFY(!changes.isEmpty());
    QVERIFY(m_pace->reading().paused);
    const qint64 remaining = m_countdown->remainingMs();

    // Questions take five minutes while the speaker shows other slides; a file's own countdown
    // that would start meanwhile waits too.
    run({{60000, 1}, {120000, 2}, {120000, 1}});
    m_countdown->start();
    advance(1000);
    QVERIFY(!m_countdown->running());
    QCOMPARE(m_countdown->remainingMs(), remaining);
    Pace::Reading reading = m_pace->reading();
    // 50 s have elapsed and page 1 begins at 60 s in the plan, so changing slides during the hold
    // shows a 10 s lead.
    QCOMPARE(reading.behindMs, -10000);
    QCOMPARE(m_pace->pageTimes(), (QList<qint64>{50000, 0, 0}));

    m_countdown->resumeFromQuestions();
    QVERIFY(m_countdown->running());
    QVERIFY(!m_pace->reading().paused);
    advance(20000);
    reading = m_pace->reading();
    QCOMPARE(reading.slideMs, 20000);
    QCOMPARE(m_countdown->remainingMs(), remaining - 20000);

    // Start on the bar ends a pause too; a countdown paused before the questions stays paused.
    m_countdown->holdForQuestions();
    m_countdown->toggleTimer();
    QVERIFY(m_countdown->running());
    QVERIFY(!m_countdown->heldForQuestions());
    m_countdown->pause();
    m_countdown->holdForQuestions();
    // The hold remembers whether the countdown was running, and a resume restores just that.
    m_countdown->resumeFromQuestions();
    QVERIFY(!m_countdown->running());
}

void PaceTest::resetStartsTheTimesAfresh() {
    m_pace->setDocument(2, {}, {});
    m_pace->setPage(0);
    m_countdown->start();
    run({{30000, 1}, {10000, -1}});
    m_countdown->resetTimer();
    QCOMPARE(m_pace->pageTimes(), (QList<qint64>{0, 0}));
    m_countdown->start();
    advance(5000);
    // The reset clears the times but keeps page 1 as the current page, so the new 5 s go there.
    QCOMPARE(m_pace->pageTimes(), (QList<qint64>{0, 5000}));
    // A new document starts afresh as well.
    m_pace->setDocument(3, {}, {});
    QCOMPARE(m_pace->pageTimes(), (QList<qint64>{0, 0, 0}));
}

void PaceTest::endAtCountsFromTheRealStart() {
    TalkBudgets budgets;
    budgets.pages = {{0, 600}, {1, 600}};
    m_pace->setDocument(2, {}, budgets);
    m_pace->setPage(0);
    m_pace->setEndAt(QTime(10, 40));
    // The talk really starts five minutes late: 35 minutes are left, and the plan of 20 minutes
    // stretches to them.
    advance(5 * 60000);
    m_countdown->start();
    QCOMPARE(m_countdown->durationSeconds(), 35 * 60);
    // 2100 s against 1200 s planned is a factor of 1.75, so a page of 600 s gets 1050 s, or 17 min
    // 30 s. After 18 minutes on it the talk is 30 s behind.
    QCOMPARE(m_pace->reading().slideBudgetMs, 17 * 60000 + 30000);
    advance(18 * 60000);
    QCOMPARE(m_pace->reading().behindMs, 30000);

    // Set while the talk runs, the end is counted from the real start too.
    m_pace->setEndAt(QTime(10, 30));
    // From 10:05 to 10:30 are 25 minutes, of which 18 have run.
    QCOMPARE(m_countdown->durationSeconds(), 25 * 60);
    QCOMPARE(m_countdown->remainingMs(), 7 * 60000);

    // An end before the start is the next day's; none leaves the countdown as it is.
    m_countdown->resetTimer();
    m_pace->setEndAt(QTime(1, 0));
    m_countdown->start();
    // From 10:23 to 1:00 are more than 14 hours, which is cut to the longest duration.
    QCOMPARE(m_countdown->durationSeconds(), Countdown::maxSeconds);
    m_countdown->resetTimer();
    m_pace->setEndAt({});
    m_countdown->start();
    QCOMPARE(m_countdown->durationSeconds(), Countdown::maxSeconds);
    QCOMPARE(m_pace->reading().slideBudgetMs, 600000);
}

// Milliseconds are rounded to seconds, with at least 1 for a page that was shown: 61400 gives 61
// and 200 gives 1, while 0 means not rehearsed. A section with a rehearsed page then gets the sum
// of its pages, so A becomes 61 + 1 = 62. The list may be shorter than the document: the first row
// covers four of five pages.
void PaceTest::rehearsedTimesBecomeBudgets_data() {
    using Pages = QMap<int, int>;
    QTest::addColumn<Pages>("pages");
    QTest::addColumn<Pages>("sections");
    QTest::addColumn<QList<qint64>>("rehearsed");
    QTest::addColumn<Pages>("newPages");
    QTest::addColumn<Pages>("newSections");
    // Sections A (pages 0 and 1), B (2 and 3) and C (4).
    QTest::newRow("first rehearsal, seconds rounded, at least one")
        << Pages{} << Pages{} << QList<qint64>{61400, 200, 0, 90600} << Pages{{0, 61}, {1, 1}, {3, 91}}
        << Pages{{0, 62}, {1, 91}};
    QTest::newRow("again: the latest time of a page wins, the others keep theirs")
        << Pages{{0, 61}, {1, 1}, {3, 91}} << Pages{{0, 62}, {1, 91}} << QList<qint64>{30000, 0, 0, 0, 0}
        << Pages{{0, 30}, {1, 1}, {3, 91}} << Pages{{0, 31}, {1, 91}};
    // B's 120 s gave pages 2 and 3 a share of 60 s. Page 2 now has its own 45 s, page 3 keeps 60 s
    // as its own, and B becomes 105. C has no rehearsed page, so its 40 s stay with the section.
    QTest::newRow("a section's shares become its pages' own")
        << Pages{} << Pages{{1, 120}, {2, 40}} << QList<qint64>{0, 0, 45000} << Pages{{2, 45}, {3, 60}}
        << Pages{{1, 105}, {2, 40}};
    QTest::newRow("nothing rehearsed, nothing changed")
        << Pages{{4, 10}} << Pages{{0, 100}} << QList<qint64>{0, 0, 0, 0, 0} << Pages{{4, 10}}
        << Pages{{0, 100}};
}

void PaceTest::rehearsedTimesBecomeBudgets() {
    using Pages = QMap<int, int>;
    // The alias keeps the comma of the map type out of the macro, which would take it as a further
    // argument.
    QFETCH(Pages, pages);
    QFETCH(Pages, sections);
    QFETCH(QList<qint64>, rehearsed);
    QFETCH(Pages, newPages);
    QFETCH(Pages, newSections);
    const QList<TalkSection> outline =
        talkSections({{QStringLiteral("A"), 0}, {QStringLiteral("B"), 2}, {QStringLiteral("C"), 4}}, 5);
    TalkBudgets budgets;
    budgets.pages = pages;
    budgets.sections = sections;
    const TalkBudgets result = budgets.withRehearsal(rehearsed, outline, 5);
    QCOMPARE(result.pages, newPages);
    QCOMPARE(result.sections, newSections);
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    PaceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pace.moc"
