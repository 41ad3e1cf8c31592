#include "pdf/enginelimits.h"
#include "pdf/pdfservice.h"

#include "engineprocesses.h"
#include "rawpdf.h"
#include "testpdf.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <unistd.h>

// A document that keeps the engine busy for minutes, at full speed on one core. The engine
// cannot be interrupted inside it, but it runs in a process of its own: the program, and any other
// service's engine, go on; the engine is ended after its time budget and a fresh one takes over.
class TestStuckEngine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_good;
    QString m_stuck;

    static bool loadAndRender(PdfService &service, const QString &path) {
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.load(path);
        if (!loaded.wait(10000))
            return false;
        service.render(QStringLiteral("reader"), 1, QSize(200, 200), 0, 30);
        return rendered.wait(10000) && rendered.first().at(1).toInt() == 1 &&
               !rendered.first().at(2).value<QImage>().isNull();
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_good = m_dir.filePath(QStringLiteral("good.pdf"));
        m_stuck = m_dir.filePath(QStringLiteral("stuck.pdf"));
        QVERIFY(testpdf::writePages(m_good, 2));
        QVERIFY(rawpdf::writeSelfKid(m_stuck));
    }

    // The load is given up with a message, the engine stuck in it is gone, and the next file
    // loads in a fresh one; meanwhile another service, with an engine of its own, went on.
    void stalledLoadFailsAndTheEngineIsReplaced() {
        PdfService quick;
        PdfService stuck;
        QTRY_COMPARE(engineProcesses().size(), 2);
        const QList<qint64> before = engineProcesses();
        QSignalSpy failed(&stuck, &PdfService::failed);
        QSignalSpy loaded(&stuck, &PdfService::loaded);
        QDeadlineTimer limit(3 * enginelimits::LoadMs);
        stuck.load(m_stuck);
        QVERIFY(loadAndRender(quick, m_good));
        QVERIFY(failed.isEmpty());
        QVERIFY(failed.wait(3 * enginelimits::LoadMs));
        QVERIFY(!limit.hasExpired());
        QVERIFY(loaded.isEmpty());
        QCOMPARE(failed.first().at(0).toString(),
                 QStringLiteral("The PDF takes too long to open; it was given up."));
        QCOMPARE(failed.first().at(1).toBool(), false);
        QCOMPARE(stuck.filePath(), m_stuck);
        QCOMPARE(stuck.pageCount(), 0);
        // No core is left busy with the stuck file.
        const QList<qint64> after = engineProcesses();
        QCOMPARE(after.size(), 2);
        QCOMPARE(
            std::count_if(before.cbegin(), before.cend(), [&](qint64 pid) { return after.contains(pid); }),
            1);
        QVERIFY(loadAndRender(stuck, m_good));
    }

    // Nobody waits for a load that was closed; its engine is ended all the same.
    void closedStalledLoadEndsQuietly() {
        PdfService stuck;
        QTRY_COMPARE(engineProcesses().size(), 1);
        const qint64 first = engineProcesses().first();
        QSignalSpy failed(&stuck, &PdfService::failed);
        stuck.load(m_stuck);
        QTest::qWait(200);
        stuck.close();
        QTRY_VERIFY_WITH_TIMEOUT(!engineProcesses().contains(first), 3 * enginelimits::WorkMs);
        QVERIFY(failed.isEmpty());
        QVERIFY(loadAndRender(stuck, m_good));
    }

    void destructionEndsTheStuckEngine() {
        auto stuck = std::make_unique<PdfService>();
        QSignalSpy failed(stuck.get(), &PdfService::failed);
        stuck->load(m_stuck);
        QTest::qWait(500);
        QCOMPARE(engineProcesses().size(), 1);
        QDeadlineTimer limit(enginelimits::LoadMs);
        stuck.reset();
        // Well within the budget: destruction does not wait for the engine.
        QVERIFY(!limit.hasExpired());
        QVERIFY(engineProcesses().isEmpty());
    }
};

QTEST_MAIN(TestStuckEngine)

#include "tst_stuckengine.moc"
