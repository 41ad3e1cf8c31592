/*
 * Tests that BudgetBook finds budgets by a file's content, replaces old rehearsals, copes with
 * damaged entries and stores each change at once. Each test opens an ini file of its own in the
 * directory made by initTestCase, so none sees another's entries. The program has two roles:
 * survivesAKill starts it again with --record-and-wait, and main then goes to runChild instead of
 * the tests.
 */
#include "files.h"
#include "testpdf.h"
#include "timer/budgetbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <iostream>
#include <memory>

using testfiles::writeBytes;

namespace {

// The child writes this value and the parent compares with it, so both processes must build it the
// same way.
TalkBudgets sampleBudgets() {
    TalkBudgets budgets;
    budgets.pages = {{0, 45}, {2, 90}};
    budgets.sections = {{1, 600}};
    return budgets;
}

// The child run of the kill test: records a rehearsal page by page and budgets for a document,
// in the settings file named on the command line, then waits to be killed.
int runChild(const QString &settingsPath, const QString &document) {
    QSettings settings(settingsPath, QSettings::IniFormat);
    BudgetBook book(&settings);
    const QString key = book.keyOf(document);
    BudgetBook::Rehearsal rehearsal;
    rehearsal.pageMs = {30000};
    book.setRehearsal(key, rehearsal);
    // Each call passes the whole list so far, since a new rehearsal replaces the stored one.
    rehearsal.pageMs.append(42000);
    book.setRehearsal(key, rehearsal);
    book.setBudgets(key, sampleBudgets());
    // endl flushes the pipe. The word comes after the last change, so the parent cannot kill the
    // child before all three calls have returned.
    std::cout << "ready" << std::endl;
    // Nothing is saved on the way out: the test kills this process while it waits here.
    for (;;)
        QThread::sleep(1);
}

} // namespace

class BudgetBookTest final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void followsTheContentNotThePath();
    void keepsTheLatestRehearsal();
    void dropsDamagedEntries();
    void survivesAKill();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void BudgetBookTest::initTestCase() {
    testpdf::isolateUserFolders();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void BudgetBookTest::followsTheContentNotThePath() {
    const QString talk = m_dir->filePath("talk.pdf");
    const QString copy = m_dir->filePath("elsewhere/talk-copy.pdf");
    const QString other = m_dir->filePath("other.pdf");
    // The book never looks inside a PDF; files of their own bytes are enough.
    QVERIFY(writeBytes(talk, "%PDF-1.4\n% talk\n"));
    // QFile::copy does not create folders, so the target's folder must exist first.
    QVERIFY(QDir().mkpath(m_dir->filePath("elsewhere")));
    QVERIFY(QFile::copy(talk, copy));
    QVERIFY(writeBytes(other, "%PDF-1.4\n% other\n"));
    QSettings settings(m_dir->filePath("content.ini"), QSettings::IniFormat);
    BudgetBook book(&settings);
    book.setBudgetsOfFile(talk, sampleBudgets());
    QCOMPARE(book.budgetsOfFile(copy), sampleBudgets());
    QVERIFY(book.budgetsOfFile(other).isEmpty());
    // A file that cannot be read has an empty key, and looking up its budgets gives none.
    QCOMPARE(book.keyOf(m_dir->filePath("missing.pdf")), QString());
    QVERIFY(book.budgetsOfFile(m_dir->filePath("missing.pdf")).isEmpty());

    // A file rewritten with other content is another document, even under the same name.
    QVERIFY(writeBytes(copy, "%PDF-1.4\n% changed\n"));
    QVERIFY(book.budgetsOfFile(copy).isEmpty());

    // Empty budgets remove the entry.
    book.setBudgetsOfFile(talk, {});
    QVERIFY(book.budgetsOfFile(talk).isEmpty());
    // An empty entry left behind would also read as empty, so the stored keys themselves are
    // checked.
    QVERIFY(!settings.allKeys().join(QLatin1Char(' ')).contains(QLatin1String("budgets")));
}

void BudgetBookTest::keepsTheLatestRehearsal() {
    QSettings settings(m_dir->filePath("rehearsal.ini"), QSettings::IniFormat);
    BudgetBook book(&settings);
    const QString key = QStringLiteral("abc");
    QVERIFY(book.rehearsal(key).isEmpty());
    // The first rehearsal is longer and finished, the second shorter and unfinished, so a leftover
    // third page or flag would show.
    book.setRehearsal(key, {{10000, 0, 20000}, true});
    book.setRehearsal(key, {{5000, 7000}, false});
    const BudgetBook::Rehearsal read = book.rehearsal(key);
    QCOMPARE(read.pageMs, (QList<qint64>{5000, 7000}));
    QVERIFY(!read.finished);
}

void BudgetBookTest::dropsDamagedEntries() {
    QSettings settings(m_dir->filePath("damaged.ini"), QSettings::IniFormat);
    settings.setValue(
        "timing/k/rehearsal",
        QVariantMap{
            {"pages",
             QVariantMap{
                 {"0", 1000}, {"x", 5}, {"-1", 7}, {"999999", 3}, {"2", "many"}, {"3", 99999999999LL}}},
            {"finished", true}});
    settings.setValue("timing/k/budgets", QStringLiteral("not a map"));
    BudgetBook book(&settings);
    const BudgetBook::Rehearsal read = book.rehearsal(QStringLiteral("k"));
    // Page 0 keeps its 1000 ms. Page 1 has no entry and page 2 no number, so both read as 0, and
    // page 3 is cut to the maximum. The keys "x", "-1" and "999999" add no page, or the list would
    // be longer.
    QCOMPARE(read.pageMs, (QList<qint64>{1000, 0, 0, qint64(TalkBudgets::maxSeconds) * 1000}));
    QVERIFY(read.finished);
    QVERIFY(book.budgets(QStringLiteral("k")).isEmpty());
}

// A kill -9 gives no chance to save anything: each change must already be in the preferences.
void BudgetBookTest::survivesAKill() {
    const QString document = m_dir->filePath("killed.pdf");
    const QString store = m_dir->filePath("killed.ini");
    QVERIFY(writeBytes(document, "%PDF-1.4\n% killed\n"));
    QProcess child;
    // Only the error channel is forwarded; standard output stays readable here for the "ready"
    // line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--record-and-wait"), store, document});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    // The word may arrive in pieces, so output is gathered until it is complete. The loop also
    // ends when 20 seconds pass without output or the child exits, and the check below then fails
    // with what was read.
    while (!output.contains("ready") && child.waitForReadyRead(20000))
        output += child.readAllStandardOutput();
    QVERIFY2(output.contains("ready"), output.constData());
    child.kill();
    QVERIFY(child.waitForFinished());
    // CrashExit shows that the child died from the kill and did not leave its endless loop in some
    // orderly way.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // Opened only after the child is dead, so everything read here had already reached the file.
    QSettings settings(store, QSettings::IniFormat);
    BudgetBook book(&settings);
    QCOMPARE(book.budgetsOfFile(document), sampleBudgets());
    QCOMPARE(book.rehearsal(book.keyOf(document)).pageMs, (QList<qint64>{30000, 42000}));
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The child has four arguments: program, flag, settings file and document. It branches off
    // before qExec, which would take them for its own options.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--record-and-wait"))
        return runChild(arguments.at(2), arguments.at(3));
    BudgetBookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_budgetbook.moc"
