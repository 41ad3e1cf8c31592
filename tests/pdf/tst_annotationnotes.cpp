// The engine reads a document's hash, page labels and annotation texts for the speaker notes,
// whatever the annotations hold.
#include "pdf/annotationreader.h"
#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"

#include "tools/deck.h"

#include "rawpdf.h"
#include "testpdf.h"

#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tests hand PDFs, mostly written on the spot from raw objects, to a PdfService and wait for
// its signals, since loading, reading notes and rendering finish later. A spy has to exist before
// the call whose signal it awaits. Once notesRead has come, documentNotes() holds the result, with
// texts listed by page; rendered brings the image as its third argument. The hash is worked out
// here from the file's bytes, independently of the engine, and is empty if the file cannot be
// opened.
QString sha256Of(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// Joins complete dictionaries, brackets included, into one piece of text: many(2) gives two notes
// in a row, the first reading (note 0).
QByteArray many(int count) {
    QByteArray all;
    for (int i = 0; i < count; ++i)
        all += "<< " + rawpdf::textNote("(note " + QByteArray::number(i) + ")") + " >> ";
    return all;
}

} // namespace

// Every test makes its own PdfService, so no loaded document passes from one to the next. They
// share only the folder, where each writes under its own file names.
class TestAnnotationNotes : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Loads path and waits for what the engine read of its notes.
    DocumentNotes readNotes(PdfService &service, const QString &path) {
        // The spy is set up before load so that the signal cannot be missed. On a timeout the
        // result is a default DocumentNotes, which the callers' checks on hash, page count or
        // texts then reject. The notes are returned as a copy and stay valid after the service
        // closes the document.
        QSignalSpy read(&service, &PdfService::notesRead);
        service.load(path);
        if (!read.wait(20000) || !service.documentNotes())
            return {};
        return *service.documentNotes();
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
    }

    void readsTextsLabelsAndHash() {
        const QString path = m_dir.filePath(QStringLiteral("annotated.pdf"));
        // Three pages: one note beside two kinds to be skipped, then no annotations, then three
        // annotations of which the last has an empty text.
        QVERIFY(rawpdf::writeAnnotated(
            path,
            {{rawpdf::textNote("(Greet the room.)"),
              // A link and a pop-up carry no notes of their own.
              "/Type /Annot /Subtype /Link /Rect [0 0 10 10] /Contents (not a note)",
              "/Type /Annot /Subtype /Popup /Rect [0 0 10 10] /Contents (shown by its parent)"},
             {},
             {"/Type /Annot /Subtype /FreeText /Rect [0 0 90 20] /DA (/Helv 9 Tf 0 g) /Contents (Box\\r"
              "second line)",
              "/Type /Annot /Subtype /Highlight /Rect [0 0 90 20] /QuadPoints [0 20 90 20 0 0 90 0] "
              "/Contents <FEFF004B00FC0072007A0065>",
              "/Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents ()"}},
            "0 << /S /D >> 2 << /P (Extra-) /S /r >>"));
        PdfService service;
        const DocumentNotes notes = readNotes(service, path);
        QCOMPARE(notes.failure, QString());
        // The link and the pop-up are passed over as kinds without notes, not counted as
        // malformed.
        QCOMPARE(notes.malformed, 0);
        QVERIFY(!notes.truncated);
        QCOMPARE(notes.contentHash, sha256Of(path));
        // The label ranges start at page indexes 0 and 2. The first counts in decimals, giving 1
        // and 2; the second starts over with its prefix and small roman numerals, giving Extra-i.
        QCOMPARE(notes.labels,
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Extra-i")}));
        QCOMPARE(notes.annotations.size(), 3);
        QCOMPARE(notes.annotations[0], QStringList{QStringLiteral("Greet the room.")});
        // A page without notes keeps an empty entry, so the index in the list is still the page
        // index.
        QCOMPARE(notes.annotations[1], QStringList());
        // The carriage return in the text box arrives as a newline, the hex string is read as
        // UTF-16 after its byte order mark, and the empty text adds no entry.
        QCOMPARE(notes.annotations[2],
                 (QStringList{QStringLiteral("Box\nsecond line"), QString::fromUtf8("K\u00fcrze")}));
    }

    // Whatever the annotations hold, the engine answers, the pages still render, and what can be
    // read is read.
    void badAnnotations_data() {
        // An empty firstPage means that only the number of texts is checked, for rows where
        // listing them would say little.
        QTest::addColumn<QList<QList<QByteArray>>>("pages");
        QTest::addColumn<QStringList>("firstPage");
        QTest::addColumn<int>("firstPageCount");
        QTest::addColumn<int>("malformed");
        QTest::addColumn<bool>("truncated");

        // A megabyte of text keeps its first MaxTextChars characters and gains an ellipsis, so the
        // result is one character longer than the limit.
        QTest::newRow("a huge text is cut short")
            << QList<QList<QByteArray>>{{rawpdf::textNote("(" + QByteArray(1024 * 1024, 'x') + ")")}}
            << QStringList{QString(annotationreader::MaxTextChars, QLatin1Char('x')) + QChar(0x2026)} << 1
            << 0 << true;
        // Eleven texts, each exactly at the limit for one text, so none is cut by itself and only
        // the limit for the page can stop them. Each uses another letter, from a to k.
        QList<QByteArray> longTexts;
        for (int i = 0; i < 11; ++i)
            longTexts.append(
                rawpdf::textNote("(" + QByteArray(annotationreader::MaxTextChars, 'a' + i) + ")"));
        QTest::newRow("long texts fill a page")
            << QList<QList<QByteArray>>{longTexts} << QStringList()
            << annotationreader::MaxPageChars / annotationreader::MaxTextChars << 0 << true;
        // The writer puts brackets around each entry, so the first opening one (3 characters) and
        // the last closing one (4) are taken off. What remains closes and reopens dictionaries
        // inside, and one entry becomes 6000 annotations.
        QTest::newRow("thousands of annotations")
            << QList<QList<QByteArray>>{{many(6000).chopped(4).mid(3)}} << QStringList()
            << annotationreader::MaxAnnotationsPerPage << 0 << true;
        // A number as text, a missing subtype and an array as text make the three malformed ones;
        // the good note between them is still read. Leaving these out does not count as
        // truncation.
        QTest::newRow("malformed dictionaries are left out")
            << QList<QList<QByteArray>>{{"/Type /Annot /Subtype /Text /Contents 42",
                                         "/Type /Annot /Contents (no subtype)", rawpdf::textNote("(kept)"),
                                         "/Type /Annot /Subtype /Text /Contents [(an) (array)]"}}
            << QStringList{QStringLiteral("kept")} << 1 << 3 << false;
    }

    void badAnnotations() {
        QFETCH(QList<QList<QByteArray>>, pages);
        QFETCH(QStringList, firstPage);
        QFETCH(int, firstPageCount);
        QFETCH(int, malformed);
        QFETCH(bool, truncated);
        const QString path = m_dir.filePath(QStringLiteral("bad-%1.pdf").arg(QTest::currentDataTag()));
        QVERIFY(rawpdf::writeAnnotated(path, pages));
        PdfService service;
        const DocumentNotes notes = readNotes(service, path);
        QCOMPARE(notes.annotations.size(), 1);
        QCOMPARE(notes.annotations[0].size(), firstPageCount);
        if (!firstPage.isEmpty())
            QCOMPARE(notes.annotations[0], firstPage);
        QCOMPARE(notes.malformed, malformed);
        QCOMPARE(notes.truncated, truncated);
        QCOMPARE(notes.failure, QString());
        // Rendering comes after the notes were read, on the same service, to show that the engine
        // still works after such a document.
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(channels::output.name, 0, QSize(200, 100), 0, channels::output.priority);
        QVERIFY(rendered.wait(30000));
        QVERIFY(!rendered.first().at(2).value<QImage>().isNull());
    }

    // The engine draws annotations all or none: a page whose annotations are notes is drawn without
    // them, everywhere (a text box draws its text, a text note its icon), and another page with
    // them, also after the file was read again. Each annotation here is a white sheet on the blue.
    void notesAnnotationsAreNeverDrawn() {
        const QByteArray sheet = "1 1 1 rg 0 0 100 50 re f\n";
        // The rectangle is as large as the form, 100 by 50, so the sheet is not scaled. It lies in
        // the middle of the 200 by 100 page and covers the point that centre() samples.
        const QByteArray look = " /Rect [50 25 150 75] /AP << /N 4 0 R >> /F 4 >>";
        // Objects are numbered by their place in the list: the blue content is 3, the sheet 4 and
        // the pages 5 and 6. Adding or moving an entry means changing the references. The second
        // argument goes into the square's dictionary, which has no text of its own without it.
        const auto write = [&](const QString &path, const QByteArray &second) {
            return rawpdf::write(path, {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 >>", rawpdf::bluePage(),
                                        "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length " +
                                            QByteArray::number(sheet.size()) + " >>\nstream\n" + sheet +
                                            "\nendstream",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 3 0 "
                                        "R /Annots [<< /Type /Annot "
                                        "/Subtype /FreeText /DA (/Helv 9 Tf 0 g) /Contents (Say hello)" +
                                            look + "] >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 3 0 "
                                        "R /Annots [<< /Type /Annot "
                                        "/Subtype /Square" +
                                            second + look + "] >>"});
        };
        const QString path = m_dir.filePath(QStringLiteral("drawn.pdf"));
        QVERIFY(write(path, {}));
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy rendered(&service, &PdfService::rendered);
        const auto centre = [&](int page) {
            // Cleared so that first() below is the answer to this call and not to an earlier one.
            // A timeout gives an invalid colour, equal to neither blue nor white.
            rendered.clear();
            service.render(channels::output.name, page, QSize(200, 100), 0, channels::output.priority);
            if (!rendered.wait(20000))
                return QColor();
            return rendered.first().at(2).value<QImage>().pixelColor(100, 50);
        };
        service.load(path);
        QVERIFY(loaded.wait(20000));
        // The text box has contents and counts as a note, so its sheet is missing; the square on
        // the next page has none and is drawn.
        QCOMPARE(centre(0), QColor(Qt::blue));
        QCOMPARE(centre(1), QColor(Qt::white));

        // Read again with notes on the second page too.
        loaded.clear();
        // No load follows: overwriting the file has to be enough for the service to read it again
        // and emit loaded.
        QVERIFY(write(path, " /Contents (Mind the time)"));
        QVERIFY(loaded.wait(20000));
        QCOMPARE(centre(1), QColor(Qt::blue));
    }

    // The sample deck with speaker notes that makedeck writes carries each slide's notes.
    void annotatedSampleDeck() {
        const QString path = m_dir.filePath(QStringLiteral("annotated-deck.pdf"));
        QVERIFY(deck::writeAnnotatedDeck(path, 5));
        PdfService service;
        const DocumentNotes notes = readNotes(service, path);
        QCOMPARE(notes.failure, QString());
        QCOMPARE(notes.annotations.size(), 5);
        for (int slide = 0; slide < 5; ++slide)
            QCOMPARE(notes.annotations[slide], QStringList{deck::speakerNote(slide)});
        // One slide's note runs over more than thirty lines, so the comparison above also covers a
        // long text with its line breaks.
        QVERIFY(notes.annotations[3].first().count(QLatin1Char('\n')) > 30);
    }

    // An encrypted document's annotations are read with the password it was opened with.
    void encryptedDocument() {
        PdfService service;
        QSignalSpy failed(&service, &PdfService::failed);
        // Set up by hand because readNotes passes no password.
        QSignalSpy read(&service, &PdfService::notesRead);
        service.load(testpdf::encryptedPdf(), QStringLiteral("korlami"));
        QVERIFY(read.wait(20000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(service.documentNotes()->failure, QString());
        // The hash is that of the file as stored, still encrypted, not of its decrypted content.
        QCOMPARE(service.documentNotes()->contentHash, sha256Of(testpdf::encryptedPdf()));
    }

    // What was read belongs to the document it was read for: closing drops it, and a document
    // opened next gets its own.
    void closeDropsTheNotes() {
        const QString first = m_dir.filePath(QStringLiteral("first.pdf"));
        const QString second = m_dir.filePath(QStringLiteral("second.pdf"));
        QVERIFY(rawpdf::writeAnnotated(first, {{rawpdf::textNote("(first)")}}));
        QVERIFY(rawpdf::writeAnnotated(second, {{rawpdf::textNote("(second)")}, {}}));
        PdfService service;
        // value(0) gives an empty list when nothing was read, so a timeout fails the comparison
        // instead of reaching past the end.
        QCOMPARE(readNotes(service, first).annotations.value(0), QStringList{QStringLiteral("first")});
        service.close();
        // Checked at once, without waiting for a signal: the notes are gone when close returns.
        QVERIFY(!service.documentNotes());
        // The same service goes on to the second document, so a leftover from the first would show
        // here.
        QCOMPARE(readNotes(service, second).annotations.value(0), QStringList{QStringLiteral("second")});
    }
};

QTEST_MAIN(TestAnnotationNotes)
#include "tst_annotationnotes.moc"
