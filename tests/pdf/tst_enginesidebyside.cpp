#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"

#include "engineprocesses.h"
#include "rawpdf.h"
#include "testpdf.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The engine started for thumbnails and search, or the other one.
qint64 engine(bool background) {
    const QList<qint64> engines = engineProcesses();
    for (const qint64 pid : engines) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--background") == background)
            return pid;
    }
    return -1;
}

// Holds an engine process still, as a page that takes long would, for as long as it lives.
struct Stopped {
    explicit Stopped(qint64 pid)
        : pid(pid) {
        if (pid > 0)
            ::kill(pid_t(pid), SIGSTOP);
    }
    ~Stopped() {
        if (pid > 0)
            ::kill(pid_t(pid), SIGCONT);
    }
    Stopped(const Stopped &) = delete;
    Stopped &operator=(const Stopped &) = delete;
    qint64 pid;
};

// A page of 200 x 100 points that takes the engine long to draw: 400 000 tiny squares.
QByteArray slowPage() {
    QByteArray content = "0 0 0.5 rg\n";
    for (int i = 0; i < 400000; ++i)
        content += QByteArray::number(i % 199) + ' ' + QByteArray::number((i / 199) % 99) + " 0.7 0.7 re f\n";
    return rawpdf::stream(content, true);
}

bool deliveredOn(const QSignalSpy &spy, const QString &channel, int page) {
    for (const QList<QVariant> &delivery : spy) {
        if (delivery.at(0).toString() == channel && delivery.at(1).toInt() == page &&
            !delivery.at(2).value<QImage>().isNull())
            return true;
    }
    return false;
}

} // namespace

// Two engine processes side by side: one for what the audience and the operator's LIVE and NEXT
// need, one for the page strip, search and the next file's first page. Neither waits for the other.
class TestEngineSideBySide : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_deck;
    QString m_slowDeck; // its second page takes the engine long

    bool loadAndWait(PdfService &service, const QString &file) {
        QSignalSpy loaded(&service, &PdfService::loaded);
        service.load(file);
        return loaded.wait(10000);
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 6, {400, 300}));
        m_slowDeck = m_dir.filePath(QStringLiteral("slow.pdf"));
        QVERIFY(rawpdf::writeContents(m_slowDeck, {rawpdf::bluePage(), slowPage(), rawpdf::bluePage()}));
    }

    // The audience's engine is held still, as by a page that takes seconds: the strip and search
    // still get their answers. The other way round, the output does not wait for the strip's engine.
    void neitherEngineWaitsForTheOther() {
        PdfService service;
        QSignalSpy rendered(&service, &PdfService::rendered);
        QSignalSpy searched(&service, &PdfService::searchFinished);
        QVERIFY(loadAndWait(service, m_deck));
        service.render(channels::thumbnail.forPage(0), 0, {80, 60}, 0, channels::thumbnail.priority);
        QTRY_VERIFY(deliveredOn(rendered, channels::thumbnail.forPage(0), 0));
        QVERIFY(engine(false) > 0);
        QVERIFY(engine(true) > 0);
        QVERIFY(engine(true) != engine(false));
        {
            const Stopped audience(engine(false));
            service.render(channels::output.name, 1, {400, 300}, 0, channels::output.priority);
            service.render(channels::thumbnail.forPage(3), 3, {80, 60}, 0, channels::thumbnail.priority);
            service.search(QStringLiteral("Page 5"));
            QTRY_VERIFY(deliveredOn(rendered, channels::thumbnail.forPage(3), 3));
            QTRY_COMPARE(searched.size(), 1);
            QCOMPARE(searched.first().at(0).value<QList<SearchHit>>().size(), 1);
            QVERIFY(!deliveredOn(rendered, channels::output.name, 1));
        }
        QTRY_VERIFY(deliveredOn(rendered, channels::output.name, 1));
        {
            // Stalled on a thumbnail: the operator's NEXT goes to the audience's engine after a
            // moment.
            const Stopped strip(engine(true));
            service.render(channels::thumbnail.forPage(4), 4, {80, 60}, 0, channels::thumbnail.priority);
            QCoreApplication::processEvents();
            service.render(channels::output.name, 2, {400, 300}, 0, channels::output.priority);
            service.render(channels::prepared.name, 3, {200, 150}, 0, channels::prepared.priority);
            QTRY_VERIFY(deliveredOn(rendered, channels::output.name, 2));
            QTRY_VERIFY(deliveredOn(rendered, channels::prepared.name, 3));
            QVERIFY(!deliveredOn(rendered, channels::thumbnail.forPage(4), 4));
        }
        QTRY_VERIFY(deliveredOn(rendered, channels::thumbnail.forPage(4), 4));
    }

    // A page of the operator's that takes long (NEXT, the one drawn ahead of the next turn, the
    // reader's) is drawn beside the audience's engine: a page for the output asked for meanwhile is
    // not queued behind it.
    void outputIsNotQueuedBehindTheOperatorsPage_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("priority");
        QTest::newRow("NEXT") << QString(channels::prepared.name) << channels::prepared.priority;
        QTest::newRow("drawn ahead") << QString(channels::preload.name) << channels::preload.priority;
        QTest::newRow("reader") << QString(channels::reader.name) << channels::reader.priority;
    }
    void outputIsNotQueuedBehindTheOperatorsPage() {
        QFETCH(QString, channel);
        QFETCH(int, priority);
        PdfService service;
        QSignalSpy rendered(&service, &PdfService::rendered);
        QVERIFY(loadAndWait(service, m_slowDeck));
        // The strip starts the side engine.
        service.render(channels::thumbnail.forPage(0), 0, {80, 40}, 0, channels::thumbnail.priority);
        QTRY_VERIFY(deliveredOn(rendered, channels::thumbnail.forPage(0), 0));
        service.render(channel, 1, {400, 200}, 0, priority);
        // Handed to an engine before the output asks.
        QCoreApplication::processEvents();
        service.render(channels::output.name, 2, {400, 200}, 0, channels::output.priority);
        QTRY_VERIFY(deliveredOn(rendered, channels::output.name, 2));
        QVERIFY(!deliveredOn(rendered, channel, 1));
        QTRY_VERIFY_WITH_TIMEOUT(deliveredOn(rendered, channel, 1), 60000);
    }

    // A search through the whole document while the output asks for one slide after another: the
    // search finds every hit and each slide arrives, neither waiting for the other to end.
    void searchDuringOutputRenders() {
        const QString deck = m_dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY(testpdf::writePages(deck, 40, {400, 300}));
        PdfService service;
        QSignalSpy rendered(&service, &PdfService::rendered);
        QSignalSpy searched(&service, &PdfService::searchFinished);
        QVERIFY(loadAndWait(service, deck));
        service.search(QStringLiteral("Page"));
        for (int page = 0; page < 12; ++page) {
            service.render(channels::output.name, page, {400, 300}, 0, channels::output.priority);
            QTRY_VERIFY(deliveredOn(rendered, channels::output.name, page));
        }
        QTRY_COMPARE(searched.size(), 1);
        QCOMPARE(searched.first().at(0).value<QList<SearchHit>>().size(), 40);
        QCOMPARE(searched.first().at(1).toBool(), false);
    }

    // The strip's engine killed mid-show: the next thumbnails still come (from a fresh engine),
    // and nobody hears of a close or a failed load.
    void killedSideEngineIsReplaced() {
        PdfService service;
        QSignalSpy rendered(&service, &PdfService::rendered);
        QSignalSpy closed(&service, &PdfService::closed);
        QSignalSpy failed(&service, &PdfService::failed);
        QVERIFY(loadAndWait(service, m_deck));
        closed.clear();
        service.render(channels::thumbnail.forPage(0), 0, {80, 60}, 0, channels::thumbnail.priority);
        QTRY_VERIFY(deliveredOn(rendered, channels::thumbnail.forPage(0), 0));
        const qint64 side = engine(true);
        QVERIFY(side > 0);
        QCOMPARE(::kill(pid_t(side), SIGKILL), 0);
        // A thumbnail asked for before the service noticed may be lost with the engine; the
        // ones after it are not.
        QSignalSpy failedRender(&service, &PdfService::renderFailed);
        service.render(channels::thumbnail.forPage(1), 1, {80, 60}, 0, channels::thumbnail.priority);
        QTRY_VERIFY(deliveredOn(rendered, channels::thumbnail.forPage(1), 1) || failedRender.size() == 1);
        service.render(channels::thumbnail.forPage(5), 5, {80, 60}, 0, channels::thumbnail.priority);
        service.render(channels::output.name, 5, {400, 300}, 0, channels::output.priority);
        QTRY_VERIFY(deliveredOn(rendered, channels::thumbnail.forPage(5), 5));
        QTRY_VERIFY(deliveredOn(rendered, channels::output.name, 5));
        QCOMPARE(closed.size(), 0);
        QCOMPARE(failed.size(), 0);
    }

    // The next file's first page is rendered ahead beside the open document; the load of that file
    // then needs no engine before its first page is there: the audience's engine is held still
    // while the load is told and the page comes from the cache. A file changed since starts afresh.
    void nextFileStartsWithThePageRenderedAhead_data() {
        QTest::addColumn<bool>("changedSince");
        QTest::newRow("unchanged") << false;
        QTest::newRow("changed since") << true;
    }
    void nextFileStartsWithThePageRenderedAhead() {
        QFETCH(bool, changedSince);
        const QString next = m_dir.filePath(QStringLiteral("next-%1.pdf").arg(changedSince));
        QVERIFY(testpdf::writePages(next, 3, {400, 300}));
        PdfService service;
        QSignalSpy ahead(&service, &PdfService::renderedAhead);
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy rendered(&service, &PdfService::rendered);
        QVERIFY(loadAndWait(service, m_deck));
        const QSize box(800, 600);
        service.renderAhead(next, 0, box);
        QTRY_COMPARE(ahead.size(), 1);
        QCOMPARE(ahead.first().at(0).toString(), next);
        QCOMPARE(ahead.first().at(1).toInt(), 0);
        const QImage first = ahead.first().at(2).value<QImage>();
        QCOMPARE(first.size(), box);
        QCOMPARE(first.format(), QImage::Format_RGB32);
        if (changedSince) {
            QTest::qWait(20); // a new modification time on file systems that count in ticks
            QVERIFY(testpdf::writePages(next, 4, {400, 300}));
        }
        loaded.clear();
        const Stopped audience(changedSince ? -1 : engine(false));
        // What the program had queued before the switch waits for the page rendered ahead.
        int loadsBeforeQueued = -1;
        QMetaObject::invokeMethod(
            &service, [&] { loadsBeforeQueued = int(loaded.size()); }, Qt::QueuedConnection);
        service.load(next);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(loadsBeforeQueued, changedSince ? 0 : 1);
        QCOMPARE(loaded.first().at(0).toInt(), changedSince ? 4 : 3);
        service.render(channels::output.name, 0, box, 0, channels::output.priority);
        QTRY_VERIFY(deliveredOn(rendered, channels::output.name, 0));
        if (!changedSince)
            QCOMPARE(rendered.last().at(2).value<QImage>(), first);
    }
};

QTEST_MAIN(TestEngineSideBySide)

#include "tst_enginesidebyside.moc"
