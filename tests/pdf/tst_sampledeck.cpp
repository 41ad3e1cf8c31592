/*
 * Writes generated PDFs into a temporary folder and reads them back through PdfService, checking
 * the generator by what a load, a render or a search returns. Each test attaches its signal spies
 * before making the request, then waits in the event loop for the answer. Decks with notes are
 * judged against a plain deck of the same length, pixel by pixel.
 */
#include "pdf/pdfservice.h"
#include "tools/deck.h"

#include "testpdf.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The data columns and QFETCH carry these enums by meta-type; the macro has to stand at global
// scope, outside the class.
Q_DECLARE_METATYPE(deck::DeckNotes)
Q_DECLARE_METATYPE(SlideLayout::Kind)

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
        // wait() counts only signals that arrive while it runs, so the answer must come through
        // the event loop, not from inside load().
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
        // One pixel in seven each way gives 100 rows by 93 columns, 9300 samples; a flat fill or a
        // few shades could not reach the 1000 distinct colours asked for below.
        for (int y = 200; y < 900; y += 7) {
            for (int x = 1150; x < 1800; x += 7)
                colours.insert(slide.pixel(x, y));
        }
        QVERIFY2(colours.size() > 1000, qPrintable(QString::number(colours.size())));
    }

    // The long-document benchmarks search the report for a word on every page.
    // The decks with a speaker's notes open as their slides, of the plain deck's size and look,
    // with the notes where the deck keeps them.
    void writesDecksWithNotes_data() {
        QTest::addColumn<deck::DeckNotes>("notes");
        QTest::addColumn<SlideLayout::Kind>("kind");
        QTest::newRow("right") << deck::DeckNotes::Right << SlideLayout::Kind::NotesRight;
        QTest::newRow("left") << deck::DeckNotes::Left << SlideLayout::Kind::NotesLeft;
        QTest::newRow("bottom") << deck::DeckNotes::Bottom << SlideLayout::Kind::NotesBelow;
        QTest::newRow("pages") << deck::DeckNotes::Pages << SlideLayout::Kind::NotesPages;
    }

    void writesDecksWithNotes() {
        QFETCH(deck::DeckNotes, notes);
        QFETCH(SlideLayout::Kind, kind);
        QTemporaryDir dir;
        const QString plainPath = dir.filePath(QStringLiteral("plain.pdf"));
        const QString path = dir.filePath(QStringLiteral("notes.pdf"));
        QVERIFY(deck::writeSampleDeck(plainPath, 3));
        QVERIFY(deck::writeSampleDeck(path, 3, notes));
        // Returns page index 1, the second slide, at one pixel per point. Failures come back as a
        // null image, because QVERIFY returns without a value and cannot be used in a lambda that
        // returns one.
        const auto firstSlide = [](const QString &file, SlideLayout::Kind expected) {
            PdfService service;
            QSignalSpy loaded(&service, &PdfService::loaded);
            QSignalSpy rendered(&service, &PdfService::rendered);
            service.load(file);
            // The count is of slides, so a deck with separate notes pages must still answer 3, and
            // a split page must report the slide's 960 x 540 rather than the doubled size.
            if (!loaded.wait() || service.slideLayout().kind() != expected || service.pageCount() != 3 ||
                service.pageSize(2) != QSizeF(960, 540))
                return QImage();
            service.render(QStringLiteral("output"), 1, QSize(960, 540), 0, 100);
            return rendered.wait() ? rendered.first().at(2).value<QImage>() : QImage();
        };
        const QImage plain = firstSlide(plainPath, SlideLayout::Kind::WholePages);
        const QImage slide = firstSlide(path, kind);
        QVERIFY(!plain.isNull());
        QVERIFY(!slide.isNull());
        QCOMPARE(slide.size(), plain.size());
        // Sums the grey differences over the image. The limit is 960 * 540 = 518400, so on average
        // a pixel may differ by less than one grey level out of 255.
        qint64 difference = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x)
                difference += qAbs(qGray(plain.pixel(x, y)) - qGray(slide.pixel(x, y)));
        }
        // Only the edges of shapes may be drawn a shade apart.
        QVERIFY2(difference < qint64(plain.width()) * plain.height(),
                 qPrintable(QString::number(difference)));
    }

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
        // A4 is about 595.28 x 841.89 points; toSize() rounds it to whole points before the
        // comparison.
        for (int page = 0; page < 4; ++page)
            QCOMPARE(service.pageSize(page).toSize(), QSize(595, 842));
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("harbour"));
        QVERIFY(finished.wait());
        // Several hits on one page collapse into one entry, so only the number of distinct pages
        // counts.
        QSet<int> pages;
        const QList<SearchHit> hits = finished.first().at(0).value<QList<SearchHit>>();
        for (const SearchHit &hit : hits)
            pages.insert(hit.page);
        QCOMPARE(pages.size(), 4);
    }
};

QTEST_MAIN(TestSampleDeck)
#include "tst_sampledeck.moc"
