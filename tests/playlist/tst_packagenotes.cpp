// Speaker notes travel inside playlist packages with their PDFs, after all of them, so that a
// reader that knows nothing of notes still unpacks every PDF, and a package without notes still
// unpacks here.
#include "notes/notesstore.h"
#include "playlist/playlistfile.h"

#include "files.h"
#include "testpdf.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using testfiles::readBytes;
using testfiles::writeBytes;

namespace {

// Notes are tied to a PDF by the hash of its contents, not by its path, so the file must already
// hold its final bytes when this is called.
NotesBook notesFor(const QString &pdf, const QString &text) {
    NotesBook book;
    book.document = notesstore::contentHash(pdf);
    book.name = QFileInfo(pdf).fileName();
    book.setText(QStringLiteral("1"), text);
    return book;
}

// What a reader without knowledge of notes gets: the header's items, the bytes of each PDF, and
// whatever follows the last one.
struct Parsed {
    QJsonArray items;
    QList<QByteArray> pdfs;
    QByteArray rest;
};

// Reads a package as the first version of the format did: the header, then each item's "size"
// bytes; anything after the last PDF it never looks at.
Parsed readAsBefore(const QByteArray &package) {
    Parsed parsed;
    // The package opens with a 13-byte signature line, then the header's length as four big-endian
    // bytes, so the JSON header starts at 13 + 4 = 17.
    const quint32 length = qFromBigEndian<quint32>(package.constData() + 13);
    parsed.items =
        QJsonDocument::fromJson(package.mid(17, length)).object().value(QLatin1String("items")).toArray();
    // Items carry only sizes, no offsets, so each PDF's place follows from the ones before it.
    // With PDFs of 19 and 28 bytes, the second starts 19 bytes after the header and the rest 47
    // bytes after it.
    qsizetype at = 17 + length;
    for (const QJsonValue &item : std::as_const(parsed.items)) {
        const qint64 size = item.toObject().value(QLatin1String("size")).toInteger();
        parsed.pdfs.append(package.mid(at, size));
        at += size;
    }
    parsed.rest = package.mid(at);
    return parsed;
}

} // namespace

class TestPackageNotes : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_first;
    QString m_second;

    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    // Removes the store's whole folder, so initTestCase() has to call isolateUserFolders() before
    // this first runs.
    static void forgetAllNotes() { QDir(NotesStore().folder()).removeRecursively(); }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_first = path("first.pdf");
        m_second = path("second.pdf");
        // The two files differ in content and length, so they have different hashes, and a wrong
        // offset or a swapped order shows up.
        QVERIFY(writeBytes(m_first, "%PDF-first stand-in"));
        QVERIFY(writeBytes(m_second, "%PDF-second stand-in, longer"));
    }

    // Qt Test calls this before each test and each data row, so notes left by one cannot satisfy
    // the next.
    void init() { forgetAllNotes(); }

    void notesFollowTheirPdfs() {
        const NotesStore store;
        // Only the second PDF gets notes. The first item must then have no "notes" key, and the
        // bytes after the PDFs must be exactly this one blob.
        QCOMPARE(store.save(notesFor(m_second, QStringLiteral("the second's notes"))), QString());
        int missing = 0;
        QCOMPARE(writeToPackage(path("talk.kpack"), {{m_first}, {m_second}}, &missing), QString());

        // A reader of the first version finds both PDFs whole.
        const Parsed parsed = readAsBefore(readBytes(path("talk.kpack")));
        QCOMPARE(parsed.pdfs, (QList<QByteArray>{readBytes(m_first), readBytes(m_second)}));
        QVERIFY(!parsed.items.at(0).toObject().contains(QLatin1String("notes")));
        QCOMPARE(parsed.items.at(1).toObject().value(QLatin1String("notes")).toInteger(),
                 qint64(parsed.rest.size()));
        QCOMPARE(parsed.rest, store.packageBlob(notesstore::contentHash(m_second)));

        // Another machine: no notes until the package brings them.
        forgetAllNotes();
        QList<PlaylistEntry> unpacked;
        QCOMPARE(unpackPackage(path("talk.kpack"), path("unpacked"), &unpacked), QString());
        QCOMPARE(unpacked.size(), 2);
        QCOMPARE(readBytes(unpacked.at(1).path), readBytes(m_second));
        // Looked up by the unpacked copy's hash: equal bytes give an equal hash, so the notes are
        // found although the path is new.
        const NotesStore::Opened second = store.open(notesstore::contentHash(unpacked.at(1).path), {});
        QCOMPARE(second.book.text(QStringLiteral("1")), QStringLiteral("the second's notes"));
        QVERIFY(!QFile::exists(store.fileFor(notesstore::contentHash(unpacked.at(0).path))));
    }

    // Notes written here before the import keep their text.
    void importKeepsNotesWrittenHere() {
        const NotesStore store;
        QCOMPARE(store.save(notesFor(m_first, QStringLiteral("from the package"))), QString());
        int missing = 0;
        QCOMPARE(writeToPackage(path("mine.kpack"), {{m_first}}, &missing), QString());
        // Saved after the package was written: the package holds the older text and the store the
        // newer one, and the import must not put the older back.
        QCOMPARE(store.save(notesFor(m_first, QStringLiteral("written here"))), QString());
        QList<PlaylistEntry> unpacked;
        QCOMPARE(unpackPackage(path("mine.kpack"), path("again"), &unpacked), QString());
        QCOMPARE(store.open(notesstore::contentHash(m_first), {}).book.text(QStringLiteral("1")),
                 QStringLiteral("written here"));
    }

    // Notes that cannot be taken cost the notes, never the PDFs.
    void badNotesLeaveThePdfs_data() {
        // The second column is the notes size the header claims; a negative value means the real
        // size.
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<qint64>("announced");
        // The claimed 10 bytes are the text's true length, so reading succeeds and only the
        // parsing can fail.
        QTest::newRow("damaged") << QByteArray("{ not json") << qint64(10);
        // Well-formed notes of the right length, but they name the second PDF's hash while the
        // package holds the first.
        QTest::newRow("another document")
            << notesFor(m_second, QStringLiteral("not mine")).toJson() << qint64(-1);
        // One byte is there where 5000 are announced, so the file ends inside the notes.
        QTest::newRow("cut short") << QByteArray("{") << qint64(5000);
    }

    void badNotesLeaveThePdfs() {
        QFETCH(QByteArray, notes);
        QFETCH(qint64, announced);
        QJsonObject item{{QLatin1String("name"), QLatin1String("first.pdf")},
                         {QLatin1String("size"), qint64(readBytes(m_first).size())},
                         {QLatin1String("notes"), announced < 0 ? qint64(notes.size()) : announced}};
        // The package is put together by hand, since the notes to be refused do not come from
        // writeToPackage().
        const QByteArray header = QJsonDocument(QJsonObject{{QLatin1String("version"), 1},
                                                            {QLatin1String("items"), QJsonArray{item}}})
                                      .toJson(QJsonDocument::Compact);
        uchar length[4];
        qToBigEndian<quint32>(quint32(header.size()), length);
        // The explicit length of 4 is needed: a short header's length begins with zero bytes, at
        // which a QByteArray made from the bare pointer would stop.
        QVERIFY(writeBytes(path("bad.kpack"), "KORLAMIPACK1\n" +
                                                  QByteArray(reinterpret_cast<const char *>(length), 4) +
                                                  header + readBytes(m_first) + notes));
        QList<PlaylistEntry> unpacked;
        // Has to come before the call that warns. It also makes the warning a requirement, as the
        // test fails if the message never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("notes of 01_first.pdf")));
        // Refused notes are no error of the import: the returned text stays empty and the PDF is
        // delivered.
        QCOMPARE(unpackPackage(path("bad.kpack"), path("bad"), &unpacked), QString());
        QCOMPARE(unpacked.size(), 1);
        QCOMPARE(readBytes(unpacked.at(0).path), readBytes(m_first));
        // init() emptied the store and this test saves nothing itself, so a file here could only
        // come from the refused notes.
        QVERIFY(!QFile::exists(NotesStore().fileFor(notesstore::contentHash(m_first))));
    }
};

QTEST_GUILESS_MAIN(TestPackageNotes)
#include "tst_packagenotes.moc"
