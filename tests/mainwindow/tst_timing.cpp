#include "mainwindow/mainwindow.h"
#include "playlist/playlistfile.h"
#include "presentation/presentation.h"
#include "settings/contenthash.h"
#include "timer/budgetbook.h"
#include "timer/budgetsdialog.h"
#include "timer/countdown.h"
#include "timer/pace.h"

#include "rawpdf.h"
#include "windowtesting.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <iostream>
#include <memory>

namespace {

// The child run of the kill test: the real window rehearses the deck from its first page to the
// second, says so, and waits to be killed.
int rehearseAndWait(const QString &configFolder, const QString &deck) {
    QCoreApplication::setOrganizationName(QStringLiteral("Korlami"));
    QCoreApplication::setApplicationName(QStringLiteral("KorlamiPDFpresenter"));
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder);
    MainWindow window;
    window.show();
    QSignalSpy ready(&window, &MainWindow::documentReady);
    window.openFile(deck);
    if (!ready.wait(20000))
        return 3;
    window.dispatchAction(Action::RehearseTalk);
    window.dispatchAction(Action::NextSlide);
    if (!QTest::qWaitFor([&] { return window.presentation()->shownPage() == 1; }, 20000))
        return 4;
    std::cout << "ready" << std::endl;
    // Nothing is saved on the way out: the test kills this process while it waits here.
    for (;;)
        QTest::qWait(1000);
}

} // namespace

// The talk's timing in the real window: a rehearsal whose times become the budgets, kept by the
// document's content; the pace under the countdown; a pause for questions that outlasts slide
// changes.
class TestTiming : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;
    std::unique_ptr<MainWindow> m_window;
    Countdown *m_countdown = nullptr;
    qint64 m_now = 5000000;

    MainWindow *openDeck() {
        m_window.reset();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        // The countdown runs on the test's clock, so the times are exact.
        m_countdown = m_window->findChild<Countdown *>();
        if (!m_countdown)
            return nullptr;
        m_countdown->setClock([this] { return m_now; });
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(m_deck);
        if (!ready.wait(10000))
            return nullptr;
        QApplication::setActiveWindow(m_window.get());
        return m_window.get();
    }

    bool live(int page) {
        return QTest::qWaitFor([&] { return m_window->presentation()->shownPage() == page; }, 10000);
    }

private Q_SLOTS:
    void initTestCase() {
        windowtesting::isolateAsTheProgram();
        // Three pages in two sections: "Intro" on the first, "Main" from the second.
        m_deck = m_dir.filePath(QStringLiteral("talk.pdf"));
        QVERIFY(rawpdf::write(m_deck, {"<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>",
                                       "<< /Type /Pages /Kids [6 0 R 7 0 R 8 0 R] /Count 3 >>",
                                       "<< /Type /Outlines /First 4 0 R /Last 5 0 R /Count 2 >>",
                                       "<< /Title (Intro) /Parent 3 0 R /Next 5 0 R /Dest [6 0 R /Fit] >>",
                                       "<< /Title (Main) /Parent 3 0 R /Prev 4 0 R /Dest [7 0 R /Fit] >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 180] >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 180] >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 180] >>"}));
    }

    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }

    void rehearsalBecomesTheBudgets() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        Pace *pace = window->pace();
        QTRY_COMPARE(pace->sections().size(), 2);
        QCOMPARE(pace->sections().at(1).title, QStringLiteral("Main"));

        // The Presentation menu starts it and, while it runs, ends it.
        auto *rehearse = window->findChild<QAction *>(QStringLiteral("rehearseAction"));
        QVERIFY(rehearse);
        QCOMPARE(rehearse->text(), QStringLiteral("Rehearse talk"));
        rehearse->trigger();
        QVERIFY(m_countdown->running());
        QMenu *menu = nullptr;
        for (QMenu *candidate : window->findChildren<QMenu *>())
            if (candidate->actions().contains(rehearse))
                menu = candidate;
        QVERIFY(menu);
        Q_EMIT menu->aboutToShow();
        QCOMPARE(rehearse->text(), QStringLiteral("End rehearsal"));
        // Under the countdown, so the rehearsal's times are never taken for the talk's.
        auto *rehearsing = windowtesting::child<QLabel>(window, "timerPace");
        QVERIFY(rehearsing);
        QTRY_COMPARE(rehearsing->text(), QStringLiteral("Rehearsal"));
        m_now += 30000;
        window->dispatchAction(Action::NextSlide);
        QVERIFY(live(1));
        m_now += 45000;
        // Each page's time is in the preferences as soon as the talk leaves it.
        BudgetBook stored(new QSettings(window));
        QCOMPARE(stored.rehearsal(contentHash(m_deck)).pageMs, QList<qint64>{30000});

        {
            windowtesting::DialogAnswerer answers({[](QWidget *modal) {
                auto *use = modal->findChild<QAbstractButton *>(QStringLiteral("rehearsalUseAsBudgets"));
                QVERIFY(use);
                use->click();
            }});
            rehearse->trigger();
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Rehearsal")});
            QCOMPARE(answers.texts, QStringList{QStringLiteral("The rehearsal took 1:15 on 2 page(s).")});
        }
        QVERIFY(!m_countdown->running());
        QVERIFY(!rehearsing->text().startsWith(QStringLiteral("Rehearsal")));
        TalkBudgets expected;
        expected.pages = {{0, 30}, {1, 45}};
        expected.sections = {{0, 30}, {1, 45}};
        QCOMPARE(pace->budgets(), expected);
        QCOMPARE(stored.budgets(contentHash(m_deck)), expected);
        const BudgetBook::Rehearsal rehearsal = stored.rehearsal(contentHash(m_deck));
        QCOMPARE(rehearsal.pageMs, (QList<qint64>{30000, 45000}));
        QVERIFY(rehearsal.finished);

        // The talk itself, later: the budgets come back with the document, and the bar says how
        // the talk keeps to them.
        window = openDeck();
        QVERIFY(window);
        QTRY_COMPARE(window->pace()->budgets(), expected);
        auto *slide = windowtesting::child<QLabel>(window, "timerSlide");
        auto *paceLabel = windowtesting::child<QLabel>(window, "timerPace");
        QVERIFY(slide && paceLabel);
        m_countdown->start();
        m_now += 40000;
        QTRY_COMPARE(slide->text(), QStringLiteral("0:40 / 0:30"));
        QCOMPARE(slide->property("over").toString(), QStringLiteral("true"));
        QVERIFY(slide->toolTip().endsWith(QStringLiteral("\nSection \"Intro\": 0:40 of 0:30")));
        QTRY_COMPARE(paceLabel->text(), QStringLiteral("+0:10 behind"));
        QCOMPARE(paceLabel->property("pace").toString(), QStringLiteral("behind"));
        window->dispatchAction(Action::NextSlide);
        QVERIFY(live(1));
        m_now += 5000;
        QTRY_COMPARE(slide->text(), QStringLiteral("0:05 / 0:45"));
        QCOMPARE(paceLabel->text(), QStringLiteral("+0:10 behind"));

        // A second rehearsal of the opening only: its page takes the new time, the page it did not
        // reach keeps the first rehearsal's.
        window->dispatchAction(Action::RehearseTalk);
        QVERIFY(live(0));
        m_now += 10000;
        windowtesting::DialogAnswerer again({[](QWidget *modal) {
            modal->findChild<QAbstractButton *>(QStringLiteral("rehearsalUseAsBudgets"))->click();
        }});
        window->dispatchAction(Action::RehearseTalk);
        QCOMPARE(again.titles, QStringList{QStringLiteral("Rehearsal")});
        expected.pages = {{0, 10}, {1, 45}};
        expected.sections = {{0, 10}, {1, 45}};
        QCOMPARE(window->pace()->budgets(), expected);
        QSettings settings;
        QCOMPARE(BudgetBook(&settings).budgets(contentHash(m_deck)), expected);
    }

    // The budgets table of the Presentation menu sets the document's budgets and the talk's end.
    void budgetsTableSetsTheBudgetsAndTheEnd() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        QTRY_COMPARE(window->pace()->sections().size(), 2);
        auto *budgets = window->findChild<QAction *>(QStringLiteral("budgetsAction"));
        QVERIFY(budgets);
        windowtesting::DialogAnswerer answers({[](QWidget *modal) {
            auto *dialog = qobject_cast<BudgetsDialog *>(modal);
            QVERIFY(dialog);
            auto *pages = dialog->findChild<QTableWidget *>(QStringLiteral("budgetsPages"));
            pages->item(2, 3)->setText(QStringLiteral("2:30"));
            auto *sections = dialog->findChild<QTableWidget *>(QStringLiteral("budgetsSections"));
            sections->item(0, 3)->setText(QStringLiteral("1:00"));
            dialog->findChild<QCheckBox *>(QStringLiteral("budgetsEndAtOn"))->setChecked(true);
            dialog->findChild<QTimeEdit *>(QStringLiteral("budgetsEndAt"))->setTime(QTime(18, 15));
            dialog->accept();
        }});
        budgets->trigger();
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Talk budgets")});
        TalkBudgets expected;
        expected.pages = {{2, 150}};
        expected.sections = {{0, 60}};
        QCOMPARE(window->pace()->budgets(), expected);
        QCOMPARE(window->pace()->endAt(), QTime(18, 15));
        QSettings settings;
        QCOMPARE(BudgetBook(&settings).budgets(contentHash(m_deck)), expected);
        QCOMPARE(settings.value(QStringLiteral("timing/endAt")).toString(), QStringLiteral("18:15"));
    }

    // A playlist's budgets become the document's when the playlist is opened.
    void playlistBringsItsBudgets() {
        const QString list = m_dir.filePath(QStringLiteral("talk.kplaylist"));
        TalkBudgets budgets;
        budgets.pages = {{0, 20}, {1, 40}};
        QCOMPARE(writeToPlaylistFile(list, {{m_deck, 0, 0, budgets}}), QString());
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(list);
        QVERIFY(ready.wait(10000));
        QTRY_COMPARE(m_window->pace()->budgets(), budgets);
        QSettings settings;
        QCOMPARE(BudgetBook(&settings).budgets(contentHash(m_deck)), budgets);
    }

    // Closing the document ends its rehearsal without a box: the times are kept.
    void closingEndsTheRehearsalQuietly() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        window->dispatchAction(Action::RehearseTalk);
        m_now += 12000;
        QAction *close = nullptr;
        for (QAction *action : window->findChildren<QAction *>())
            if (action->text() == QStringLiteral("Close document"))
                close = action;
        QVERIFY(close);
        windowtesting::DialogAnswerer answers;
        close->trigger();
        QTRY_COMPARE(window->pace()->pageCount(), 0);
        QVERIFY(answers.titles.isEmpty());
        QVERIFY(!m_countdown->running());
        QSettings settings;
        const BudgetBook::Rehearsal rehearsal = BudgetBook(&settings).rehearsal(contentHash(m_deck));
        QCOMPARE(rehearsal.pageMs, QList<qint64>{12000});
        QVERIFY(rehearsal.finished);
    }

    // A kill -9 in the middle of a rehearsal keeps the time of every page the talk has left.
    void rehearsalSurvivesAKill() {
        const QString config = QSettings().fileName().section(QLatin1Char('/'), 0, -3);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--rehearse-and-wait"), config, m_deck});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        while (!output.contains("ready") && child.waitForReadyRead(30000))
            output += child.readAllStandardOutput();
        QVERIFY2(output.contains("ready"), output.constData());
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QSettings settings;
        settings.sync();
        const BudgetBook::Rehearsal rehearsal = BudgetBook(&settings).rehearsal(contentHash(m_deck));
        QCOMPARE(rehearsal.pageMs.size(), 1);
        QVERIFY(rehearsal.pageMs.at(0) > 0);
        QVERIFY(!rehearsal.finished);
    }

    // Q pauses for questions: the countdown stands while the speaker moves through the slides, and
    // Q again goes on.
    void pauseForQuestionsOutlastsSlideChanges() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        QTest::keyClick(window, Qt::Key_T);
        QVERIFY(m_countdown->running());
        m_now += 10000;
        QTest::keyClick(window, Qt::Key_Q);
        QVERIFY(m_countdown->heldForQuestions());
        const qint64 remaining = m_countdown->remainingMs();
        auto *paceLabel = windowtesting::child<QLabel>(window, "timerPace");
        QTRY_COMPARE(paceLabel->text(), QStringLiteral("Paused for questions"));
        QCOMPARE(paceLabel->property("pace").toString(), QStringLiteral("paused"));
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(live(1));
        m_now += 120000;
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(live(0));
        QVERIFY(!m_countdown->running());
        QCOMPARE(m_countdown->remainingMs(), remaining);
        QTest::keyClick(window, Qt::Key_Q);
        QVERIFY(m_countdown->running());
        QTRY_COMPARE(paceLabel->text(), QString());
        m_now += 1000;
        QCOMPARE(m_countdown->remainingMs(), remaining - 1000);
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--rehearse-and-wait"))
        return rehearseAndWait(arguments.at(2), arguments.at(3));
    TestTiming test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timing.moc"
