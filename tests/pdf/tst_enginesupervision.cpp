#include "pdf/enginelimits.h"
#include "pdf/engineprocess.h"
#include "pdf/pdfservice.h"

#include "engineprocesses.h"
#include "rawpdf.h"
#include "testpdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {

double peakResidentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB"))
                                              .match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : -1;
}

QImage renderOnce(const QString &file, const QString &password, int page, const QSize &box) {
    PdfService service;
    QSignalSpy loaded(&service, &PdfService::loaded);
    QSignalSpy rendered(&service, &PdfService::rendered);
    service.load(file, password);
    if (!loaded.wait(10000))
        return {};
    service.render(QStringLiteral("output"), page, box, 0, 100);
    return rendered.wait(10000) ? rendered.first().at(2).value<QImage>() : QImage();
}

} // namespace

// The engine process as the service watches it: a killed or crashed engine is replaced and the
// open document opened again, without the consumers noticing more than the page that was lost.
class TestEngineSupervision : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
    }

    // Mid-show, the engine is killed: the next page asked for is the right one, the document
    // stays open (the password of an encrypted one was kept for that), and nobody is told of a
    // close or a load.
    void killedEngineIsReplaced_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("page");
        const QString plain = m_dir.filePath(QStringLiteral("plain.pdf"));
        QVERIFY(testpdf::writePages(plain, 3, {400, 300}));
        QTest::newRow("plain") << plain << QString() << 2;
        QTest::newRow("encrypted") << testpdf::encryptedPdf() << QStringLiteral("korlami") << 0;
    }
    void killedEngineIsReplaced() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(int, page);
        const QImage expected = renderOnce(file, password, page, QSize(320, 240));
        QVERIFY(!expected.isNull());

        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy closed(&service, &PdfService::closed);
        QSignalSpy failed(&service, &PdfService::failed);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.load(file, password);
        QVERIFY(loaded.wait());
        service.render(QStringLiteral("output"), 0, QSize(200, 150), 0, 100);
        QVERIFY(rendered.wait());
        QCOMPARE(engineProcesses().size(), 1);
        const qint64 engine = engineProcesses().first();

        QTest::ignoreMessage(QtWarningMsg, "PDF engine ended; a new one is started");
        QCOMPARE(::kill(pid_t(engine), SIGKILL), 0);
        QTRY_VERIFY(!engineProcesses().contains(engine) && engineProcesses().size() == 1);
        rendered.clear();
        service.render(QStringLiteral("output"), page, QSize(320, 240), 0, 100);
        QVERIFY(rendered.wait());
        QCOMPARE(rendered.first().at(1).toInt(), page);
        QCOMPARE(rendered.first().at(2).value<QImage>(), expected);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(closed.count(), 1);
        QVERIFY(failed.isEmpty());
        QCOMPARE(service.filePath(), QFileInfo(file).absoluteFilePath());
    }

    // The program starts its first engine before anything else, and the first service takes it
    // over instead of starting one; one that ended before that is replaced, and the first document
    // opens as if nothing had happened. Either is reaped by the service.
    void prestartedEngineIsTakenOver_data() {
        QTest::addColumn<bool>("endsFirst");
        QTest::newRow("running") << false;
        QTest::newRow("ended before it was taken over") << true;
    }
    void prestartedEngineIsTakenOver() {
        QFETCH(bool, endsFirst);
        const QString file = m_dir.filePath(QStringLiteral("prestarted.pdf"));
        QVERIFY(testpdf::writePages(file, 2, {400, 300}));
        const QImage expected = renderOnce(file, {}, 1, QSize(200, 150));
        QVERIFY(!expected.isNull());
        QVERIFY(engineProcesses().isEmpty());

        const qint64 prestarted = EngineProcess::prestart();
        QVERIFY(prestarted > 0);
        QCOMPARE(engineProcesses(), QList<qint64>{prestarted});
        if (endsFirst) {
            QCOMPARE(::kill(pid_t(prestarted), SIGKILL), 0);
            QTRY_VERIFY(engineProcesses().isEmpty());
            QTest::ignoreMessage(QtWarningMsg,
                                 "PDF engine process started ahead had ended; a new one is started");
        }
        {
            PdfService service;
            if (!endsFirst)
                QCOMPARE(engineProcesses(), QList<qint64>{prestarted});
            QSignalSpy loaded(&service, &PdfService::loaded);
            QSignalSpy rendered(&service, &PdfService::rendered);
            service.load(file);
            QVERIFY(loaded.wait());
            service.render(QStringLiteral("output"), 1, QSize(200, 150), 0, 100);
            QVERIFY(rendered.wait());
            QCOMPARE(rendered.first().at(2).value<QImage>(), expected);
            const QList<qint64> engines = engineProcesses();
            QCOMPARE(engines.size(), 1);
            QCOMPARE(engines.first() == prestarted, !endsFirst);
        }
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(prestarted)));
        QVERIFY(engineProcesses().isEmpty());
    }

    // The engine ends while it renders a page. The page may have ended it, or not (here it was
    // killed from outside): it is rendered by the fresh engine, and only when it is on an engine
    // that ends a second time does it fail, then also when asked for again at another size.
    void pageOnAnEngineThatEndsIsTriedOnceMore() {
        const QString file = m_dir.filePath(QStringLiteral("tried.pdf"));
        QVERIFY(testpdf::writePages(file, 3, {400, 300}));
        const QImage expected = renderOnce(file, {}, 2, QSize(320, 240));
        QVERIFY(!expected.isNull());
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy rendered(&service, &PdfService::rendered);
        QSignalSpy renderFailed(&service, &PdfService::renderFailed);
        service.load(file);
        QVERIFY(loaded.wait());
        service.render(QStringLiteral("output"), 0, QSize(200, 150), 0, 100);
        QVERIFY(rendered.wait());
        rendered.clear();
        // The engine is held still with the page on it, then killed.
        const auto endWhileRendering = [&](const QSize &box) {
            const qint64 engine = engineProcesses().value(0);
            QVERIFY(engine > 0);
            QCOMPARE(::kill(pid_t(engine), SIGSTOP), 0);
            service.render(QStringLiteral("output"), 2, box, 0, 100);
            // The service hands the request out from the event loop.
            QCoreApplication::sendPostedEvents(&service);
            QTest::ignoreMessage(QtWarningMsg, "PDF engine ended; a new one is started");
            QCOMPARE(::kill(pid_t(engine), SIGKILL), 0);
            QTRY_VERIFY(!engineProcesses().contains(engine) && engineProcesses().size() == 1);
        };
        endWhileRendering(QSize(320, 240));
        QTRY_COMPARE(rendered.size(), 1);
        QCOMPARE(rendered.first().at(1).toInt(), 2);
        QCOMPARE(rendered.first().at(2).value<QImage>(), expected);
        QVERIFY(renderFailed.isEmpty());

        QTest::ignoreMessage(QtWarningMsg, "PDF render failed on page 3");
        endWhileRendering(QSize(200, 150));
        QTRY_COMPARE(renderFailed.size(), 1);
        QCOMPARE(renderFailed.first().at(1).toInt(), 2);
        QTest::ignoreMessage(QtWarningMsg, "PDF render failed on page 3");
        service.render(QStringLiteral("output"), 2, QSize(100, 75), 0, 100);
        QCOMPARE(renderFailed.size(), 2);
        service.render(QStringLiteral("output"), 1, QSize(100, 75), 0, 100);
        QTRY_COMPARE(rendered.size(), 2);
        QCOMPARE(rendered.last().at(1).toInt(), 1);
    }

    // A page that inflates to far more than its file is the engine's memory, not the program's.
    void decompressionBombLeavesTheProgramsMemory() {
        const QString file = m_dir.filePath(QStringLiteral("bomb.pdf"));
        QVERIFY(rawpdf::writeContents(
            file, {rawpdf::stream(QByteArray(200 << 20, ' '), true), rawpdf::bluePage()}));
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy renderFailed(&service, &PdfService::renderFailed);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.load(file);
        QVERIFY(loaded.wait());
        const double before = peakResidentMiB();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PDF page 1 drew nothing")));
        QTest::ignoreMessage(QtWarningMsg, "PDF render failed on page 1");
        service.render(QStringLiteral("output"), 0, QSize(400, 200), 0, 100);
        QVERIFY(renderFailed.wait(3 * enginelimits::WorkMs));
        QCOMPARE(renderFailed.first().at(2).toString(),
                 QStringLiteral("Could not render page 1. Previous output retained."));
        service.render(QStringLiteral("prepared"), 1, QSize(400, 200), 0, 40);
        QVERIFY(rendered.wait());
        // The 200 MiB of nothing never reached this process.
        QVERIFY2(peakResidentMiB() - before < 50, qPrintable(QString::number(peakResidentMiB() - before)));
    }
};

QTEST_MAIN(TestEngineSupervision)

#include "tst_enginesupervision.moc"
