#include "pdf/pdfservice.h"

#include "rawpdf.h"
#include "testpdf.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

// A document that keeps the engine busy for minutes. Once it is loading, the engine's lock is
// taken for the rest of this process, so these cases live in a program of their own.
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

    void closingStopsTheReport() {
        QSignalSpy slow(m_quick.get(), &PdfService::loadTakingLong);
        // Queued behind the stuck load on the engine's lock: this load cannot end either.
        m_quick->load(m_dir.filePath(QStringLiteral("good.pdf")));
        m_quick->close();
        QVERIFY(!slow.wait(PdfService::SlowLoadMs + 1000));
    }

    void destructionDoesNotWaitForTheEngine() {
        QVERIFY(!PdfService::workerAbandoned());
        QDeadlineTimer limit(30000);
        m_stuck.reset();
        // Far below the minutes the load runs: destruction gave up on the worker.
        QVERIFY(!limit.hasExpired());
        QVERIFY(PdfService::workerAbandoned());
    }
};

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    TestStuckEngine test;
    const int status = QTest::qExec(&test, argc, argv);
    // The program ends the same way: the stuck worker thread must not meet static destructors.
    if (PdfService::workerAbandoned()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

#include "tst_stuckengine.moc"
