#include "pdf/pdfservice.h"
#include "tools/deck.h"

#include "testpdf.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSampleDeck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }

    // The deck must load like any other document: 16:9 pages, text and vector art on paper, and a
    // photograph as an embedded raster image on the title slide.
    void writesARealisticWidescreenDeck() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(!deck::writeSampleDeck(path, 0));
        QVERIFY(deck::writeSampleDeck(path, 3));

        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.load(path);
        QVERIFY(loaded.wait());
        QCOMPARE(service.pageCount(), 3);
        for (int page = 0; page < 3; ++page)
            QCOMPARE(service.pageSize(page), QSizeF(960, 540));

        service.render(QStringLiteral("output"), 0, QSize(1920, 1080), 0, 100);
        QVERIFY(rendered.wait());
        const QImage slide = rendered.first().at(2).value<QImage>();
        QCOMPARE(slide.size(), QSize(1920, 1080));
        // The photograph occupies the right part of the title slide; its grain gives many colours.
        QSet<QRgb> colours;
        for (int y = 200; y < 900; y += 7) {
            for (int x = 1150; x < 1800; x += 7)
                colours.insert(slide.pixel(x, y));
        }
        QVERIFY2(colours.size() > 1000, qPrintable(QString::number(colours.size())));
    }

    // The long-document benchmarks search the report for a word on every page.
    void writesAnA4ReportWithTheWordOnEveryPage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        QVERIFY(!deck::writeReport(path, 0));
        QVERIFY(deck::writeReport(path, 4));

        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        service.load(path);
        QVERIFY(loaded.wait());
        QCOMPARE(service.pageCount(), 4);
        for (int page = 0; page < 4; ++page)
            QCOMPARE(service.pageSize(page).toSize(), QSize(595, 842));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("harbour"));
        QVERIFY(finished.wait());
        QSet<int> pages;
        const QList<SearchHit> hits = finished.first().at(0).value<QList<SearchHit>>();
        for (const SearchHit &hit : hits)
            pages.insert(hit.page);
        QCOMPARE(pages.size(), 4);
    }
};

QTEST_MAIN(TestSampleDeck)
#include "tst_sampledeck.moc"
