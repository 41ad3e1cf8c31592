#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"

#include "testpdf.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes pages holding perPage occurrences of "ab" in small print. The engine only keeps lines
// apart that are spaced well beyond their height.
bool writeDense(const QString &path, int pages, int perPage) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(800, 1300), QPageSize::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font = painter.font();
    font.setPointSizeF(4);
    painter.setFont(font);
    constexpr int perLine = 100;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        for (int line = 0; line * perLine < perPage; ++line) {
            const int words = std::min(perLine, perPage - line * perLine);
            painter.drawText(QPointF(10, 20 + line * 16), QStringLiteral("ab ").repeated(words));
        }
    }
    return painter.end();
}

QList<SearchHit> hitsOf(const QSignalSpy &spy, int index) {
    return spy.at(index).at(0).value<QList<SearchHit>>();
}

} // namespace

class TestPdfSearch : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_four;  // four pages "Page 1" .. "Page 4"
    QString m_long;  // 150 pages "Page N"
    QString m_dense; // three pages with 5000 hits each
    QString m_other; // two pages

    static bool loadAndWait(PdfService &service, const QString &file) {
        QSignalSpy loaded(&service, &PdfService::loaded);
        service.load(file);
        return loaded.wait(20000);
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_four = m_dir.filePath(QStringLiteral("four.pdf"));
        m_long = m_dir.filePath(QStringLiteral("long.pdf"));
        m_dense = m_dir.filePath(QStringLiteral("dense.pdf"));
        m_other = m_dir.filePath(QStringLiteral("other.pdf"));
        QVERIFY(testpdf::writePages(m_four, 4));
        QVERIFY(testpdf::writePages(m_long, 150));
        QVERIFY(writeDense(m_dense, 3, 5000));
        QVERIFY(testpdf::write(m_other, {{QSizeF(595, 842), QStringLiteral("nothing here")},
                                         {QSizeF(595, 842), QStringLiteral("Page")}}));
    }

    void findsEveryPageWithRectanglesAndContext() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_four));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("Page"));
        QVERIFY(finished.wait(20000));
        const QList<SearchHit> hits = hitsOf(finished, 0);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(hits.size(), 4);
        for (int i = 0; i < hits.size(); ++i) {
            QCOMPARE(hits[i].page, i);
            QVERIFY2(hits[i].context.contains(QStringLiteral("Page %1").arg(i + 1)),
                     qPrintable(hits[i].context));
            // One word on one line: its characters join into one rectangle, in page points around
            // the page's centre where the text is written.
            QCOMPARE(hits[i].rectangles.size(), 1);
            const QRectF r = hits[i].rectangles.first();
            QVERIFY(r.width() > 20 && r.height() > 10);
            QVERIFY(QRectF(0, 0, 595, 842).contains(r));
            QVERIFY(qAbs(r.center().y() - 421) < 40);
            QVERIFY(r.right() < 297.5 + 40);
        }
    }

    // The engine matches "page" on "Page 2" but cannot split its context there by itself; nor may it
    // warn about each such hit.
    void hitsInAnotherCaseKeepTheirContext() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("search string")));
        PdfService service;
        QVERIFY(loadAndWait(service, m_four));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("pAGE"));
        QVERIFY(finished.wait(20000));
        const QList<SearchHit> hits = hitsOf(finished, 0);
        QCOMPARE(hits.size(), 4);
        QCOMPARE(hits.at(1).context.simplified(), QStringLiteral("pAGE 2"));
    }

    // The word comes back in another case: each hit reads as itself with the words around it,
    // whether or not either spells the word as typed, at the start of the page and further in.
    void eachHitOfARepeatedWordKeepsItsOwnContext_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("contexts");
        const QString start = QStringLiteral("Page one and then PAGE two");
        QTest::newRow("neither as typed")
            << start << QStringLiteral("page")
            << QStringList{"page one and then PAGE two", "Page one and then page two"};
        QTest::newRow("the second as typed")
            << start << QStringLiteral("PAGE")
            << QStringList{"PAGE one and then PAGE two", "Page one and then PAGE two"};
        QTest::newRow("the first as typed")
            << start << QStringLiteral("Page")
            << QStringList{"Page one and then PAGE two", "Page one and then Page two"};
        const QString further =
            QStringLiteral("Page one alpha beta gamma delta epsilon zeta eta theta iota kappa "
                           "lambda mu nu xi page two PAGE three");
        QTest::newRow("further in")
            << further << QStringLiteral("page")
            << QStringList{"page one alpha beta gamma delta epsilon zeta eta theta iota kappa l",
                           "kappa lambda mu nu xi page two PAGE three", "mu nu xi page two page three"};
    }

    void eachHitOfARepeatedWordKeepsItsOwnContext() {
        QFETCH(QString, page);
        QFETCH(QString, typed);
        QFETCH(QStringList, contexts);
        const QString path = m_dir.filePath(QStringLiteral("repeats.pdf"));
        QVERIFY(testpdf::write(path, {{QSizeF(595, 842), page}}));
        PdfService service;
        QVERIFY(loadAndWait(service, path));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(typed);
        QVERIFY(finished.wait(20000));
        QStringList found;
        for (const SearchHit &hit : hitsOf(finished, 0))
            found.append(hit.context.simplified());
        QCOMPARE(found, contexts);
    }

    // A result row shows the hit with a few words around it on one line.
    void contextIsOneShortLineAroundTheHit() {
        const QString path = m_dir.filePath(QStringLiteral("prose.pdf"));
        QVERIFY(testpdf::write(path,
                               {{QSizeF(595, 842), QStringLiteral("alpha beta gamma delta epsilon zeta eta "
                                                                  "theta iota kappa lambda target omega")}}));
        PdfService service;
        QVERIFY(loadAndWait(service, path));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("target"));
        QVERIFY(finished.wait(20000));
        const QList<SearchHit> hits = hitsOf(finished, 0);
        QCOMPARE(hits.size(), 1);
        const QString context = hits.first().context;
        QVERIFY2(!context.contains(QChar(0x23CE)), qPrintable(context));
        const qsizetype at = context.indexOf(QStringLiteral("target"));
        QVERIFY2(at > 0 && at <= 24, qPrintable(context));
        QVERIFY2(context.contains(QStringLiteral("lambda target omega")), qPrintable(context));
        QVERIFY2(!context.startsWith(QStringLiteral("alpha")), qPrintable(context));
    }

    // A render asked for while the search runs does not wait for the whole document: the output's
    // goes to an engine of its own, and a thumbnail, on the engine that searches, is drawn as soon
    // as the page being searched is done, long before the search would leave the engine by itself.
    void renderPostedDuringSearchIsServedBeforeItEnds_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("priority");
        QTest::newRow("output") << QString(channels::output.name) << channels::output.priority;
        QTest::newRow("on the searching engine")
            << channels::thumbnail.forPage(7) << channels::thumbnail.priority;
    }
    void renderPostedDuringSearchIsServedBeforeItEnds() {
        QFETCH(QString, channel);
        QFETCH(int, priority);
        PdfService service;
        QVERIFY(loadAndWait(service, m_long));
        QStringList order;
        connect(&service, &PdfService::rendered, this,
                [&order](const QString &channel) { order.append(channel); });
        connect(&service, &PdfService::searchFinished, this,
                [&order] { order.append(QStringLiteral("search")); });
        service.search(QStringLiteral("Page"));
        service.render(channel, 7, QSize(400, 300), 0, priority);
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 60000);
        QCOMPARE(order, QStringList({channel, QStringLiteral("search")}));
    }

    void newerSearchSilencesTheOlder() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_long));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("Page"));
        service.search(QStringLiteral("zzz"));
        QVERIFY(finished.wait(60000));
        QVERIFY(hitsOf(finished, 0).isEmpty());
        // The older search ran as long as this one would: had it survived, it would report first.
        service.search(QStringLiteral("Page 1"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
        QVERIFY(!hitsOf(finished, 1).isEmpty());
        QVERIFY(hitsOf(finished, 1).size() < 150);
    }

    void closeOrLoadSilencesTheSearch() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_long));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("Page"));
        service.close();
        service.search(QStringLiteral("Page"));
        QCOMPARE(finished.count(), 1); // no document: empty at once
        QVERIFY(loadAndWait(service, m_long));
        service.search(QStringLiteral("Page"));
        service.load(m_other);
        QVERIFY(QSignalSpy(&service, &PdfService::loaded).wait(20000));
        service.search(QStringLiteral("Page"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
        const QList<SearchHit> hits = hitsOf(finished, 1);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().page, 1);
    }

    void stopsAtTheHitLimit() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_dense));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("ab"));
        QVERIFY(finished.wait(60000));
        const QList<SearchHit> hits = hitsOf(finished, 0);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
        QCOMPARE(hits.size(), 10000);
        QCOMPARE(hits.at(4999).page, 0);
        QCOMPARE(hits.at(5000).page, 1);
        QCOMPARE(hits.last().page, 1);
    }

    void justBelowTheLimitIsNotTruncated() {
        const QString path = m_dir.filePath(QStringLiteral("below.pdf"));
        QVERIFY(writeDense(path, 2, 4999));
        PdfService service;
        QVERIFY(loadAndWait(service, path));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("ab"));
        QVERIFY(finished.wait(60000));
        QCOMPARE(hitsOf(finished, 0).size(), 9998);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
    }
};

QTEST_MAIN(TestPdfSearch)
#include "tst_pdfsearch.moc"
