#include "pdf/pdfservice.h"

#include "rawpdf.h"
#include "testpdf.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {

// The engine processes this process started that are still there (zombies aside).
int engineProcesses() {
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ..."; the name is cut to 15 characters.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.contains("(korlami-pdf-eng)") && fields.size() > 1 && fields.at(0) != "Z" &&
            fields.at(1).toLongLong() == ::getpid())
            ++count;
    }
    return count;
}

} // namespace

// A document that keeps the engine busy for minutes, at full speed on one core. The engine
// cannot be interrupted inside it, but it runs in a process of its own: the program, and any other
// service's engine, go on, and the process is ended with its service.
class TestStuckEngine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PdfService> m_quick;
    std::unique_ptr<PdfService> m_stuck;

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        QVERIFY(testpdf::writePages(m_dir.filePath(QStringLiteral("good.pdf")), 2));
        QVERIFY(rawpdf::writeSelfKid(m_dir.filePath(QStringLiteral("stuck.pdf"))));
    }

    void slowLoadIsReportedOnlyWhileItRuns() {
        m_quick = std::make_unique<PdfService>();
        QSignalSpy quickLoaded(m_quick.get(), &PdfService::loaded);
        QSignalSpy quickSlow(m_quick.get(), &PdfService::loadTakingLong);
        m_quick->load(m_dir.filePath(QStringLiteral("good.pdf")));
        QVERIFY(quickLoaded.wait());

        m_stuck = std::make_unique<PdfService>();
        QSignalSpy stuckSlow(m_stuck.get(), &PdfService::loadTakingLong);
        QSignalSpy stuckEnded(m_stuck.get(), &PdfService::loaded);
        const QString path = m_dir.filePath(QStringLiteral("stuck.pdf"));
        m_stuck->load(path);
        QVERIFY(stuckSlow.wait(3 * PdfService::SlowLoadMs));
        QCOMPARE(stuckSlow.first().first().toString(), path);
        QVERIFY(stuckEnded.isEmpty());
        // The finished load armed its report too and was started first: it would have come by now.
        QVERIFY(quickSlow.isEmpty());
    }

    // The engine's lock is its process's: a stuck document holds up no other service.
    void anotherServiceGoesOn() {
        QSignalSpy loaded(m_quick.get(), &PdfService::loaded);
        QSignalSpy rendered(m_quick.get(), &PdfService::rendered);
        QSignalSpy slow(m_quick.get(), &PdfService::loadTakingLong);
        m_quick->load(m_dir.filePath(QStringLiteral("good.pdf")));
        QVERIFY(loaded.wait());
        m_quick->render(QStringLiteral("reader"), 1, QSize(200, 200), 0, 30);
        QVERIFY(rendered.wait());
        QCOMPARE(rendered.first().at(1).toInt(), 1);
        QVERIFY(!rendered.first().at(2).value<QImage>().isNull());
        QVERIFY(slow.isEmpty());
    }

    void closingStopsTheReport() {
        QSignalSpy slow(m_stuck.get(), &PdfService::loadTakingLong);
        // Queued behind the stuck load in its engine: this load cannot end either.
        m_stuck->load(m_dir.filePath(QStringLiteral("good.pdf")));
        m_stuck->close();
        QVERIFY(!slow.wait(PdfService::SlowLoadMs + 1000));
    }

    void destructionEndsTheStuckEngine() {
        QCOMPARE(engineProcesses(), 2);
        QDeadlineTimer limit(30000);
        m_stuck.reset();
        // Far below the minutes the load runs: destruction did not wait for the engine.
        QVERIFY(!limit.hasExpired());
        // And no core is left busy with it.
        QCOMPARE(engineProcesses(), 1);
        m_quick.reset();
        QCOMPARE(engineProcesses(), 0);
    }
};

QTEST_MAIN(TestStuckEngine)

#include "tst_stuckengine.moc"
