// The operator's notes files: kept per document hash, never lost to a damaged file, carried over to
// a new version of the document and merged from a package.
#include "notes/notesstore.h"

#include "testpdf.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tests that touch files give a store a folder of its own, drive it through save, open and the
// package calls, then check the answer and the files left on disk. Trouble comes back as text: an
// empty string from save or adoptPackageBlob, or an empty problem from open, means it went well.
// Some cases write bytes straight to the path fileFor names, because the store itself would not
// produce such files. Tests share the temporary root but no store and no notes.
const QString kFirst(64, QLatin1Char('a'));
// As long as a SHA-256 in hex, like kFirst, and different from it, so the two stand for two
// documents or for two versions of one.
const QString kSecond(64, QLatin1Char('b'));

// The name is fixed to talk.pdf, which savesAndOpens also passes to open before it compares whole
// books.
NotesBook book(const QString &document, const QMap<QString, QString> &pages) {
    NotesBook notes;
    notes.document = document;
    notes.name = QStringLiteral("talk.pdf");
    notes.pages = pages;
    return notes;
}

// A file that cannot be opened reads as empty bytes, so a match with non-empty data also shows
// that the file is there.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, since freshFolder only names one and no store has saved there
// yet. A short write counts as failure, so a test never goes on with half its input.
bool put(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one it is named after. Helpers therefore stay in the plain private section.
class TestNotesStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    int m_case = 0;
    // Only builds a path, notes-1, then notes-2 and so on; nothing is created. Each row of a
    // data-driven test gets a new folder too, so files set aside by one row are not counted in the
    // next.
    QString freshFolder() { return m_root.filePath(QStringLiteral("notes-%1").arg(++m_case)); }

private Q_SLOTS:
    // Runs before the other tests, and a failure here stops them from running at all.
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_root.isValid());
    }

    void defaultFolderIsInTheDataFolder() {
        QVERIFY(NotesStore::defaultFolder().endsWith(QLatin1String("/notes")));
        QVERIFY(NotesStore::defaultFolder().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }

    void savesAndOpens() {
        const NotesStore store(freshFolder());
        const NotesBook written = book(kFirst, {{QStringLiteral("1"), QStringLiteral("**Hello**")},
                                                {QStringLiteral("iv"), QStringLiteral("x")}});
        QCOMPARE(store.save(written), QString());
        QVERIFY(QFile::exists(store.fileFor(kFirst)));
        const NotesStore::Opened opened = store.open(kFirst, QStringLiteral("talk.pdf"));
        QCOMPARE(opened.problem, QString());
        QVERIFY(opened.writable);
        QVERIFY(!opened.carriedOver);
        // Compares the whole book, so a page label that is not a number, such as iv, has to
        // survive the round trip as well.
        QCOMPARE(opened.book, written);
        // A document without notes opens empty and writes nothing.
        const NotesStore::Opened none = store.open(kSecond, QStringLiteral("other.pdf"));
        QVERIFY(none.book.isEmpty());
        QCOMPARE(none.problem, QString());
        QVERIFY(!QFile::exists(store.fileFor(kSecond)));
    }

    // A notes file that cannot be used is moved aside whole, the operator is told where, and new
    // notes go to a fresh file.
    void unusableFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged") << QByteArray("{\"format\":\"KorlamiNotes\", \"pages\": {\"1\": \"cut")
                                 << "not a notes file";
        // Well-formed notes, but stored under the file name of kFirst while naming kSecond inside:
        // the content is checked against the hash asked for.
        QTest::newRow("another document")
            << book(kSecond, {{QStringLiteral("1"), QStringLiteral("theirs")}}).toJson()
            << "another document";
        // Format and document are right and only the page value is a number: one bad page makes
        // the whole file unusable.
        QTest::newRow("a page that is not text")
            << QByteArray("{\"format\":\"KorlamiNotes\",\"document\":\"" + kFirst.toLatin1() +
                          "\",\"pages\":{\"1\":7}}")
            << "not a notes file";
        // The length is given because the data starts with a zero byte, where QByteArray would
        // otherwise stop and store nothing. Eleven covers three escaped bytes, seven letters and
        // the literal's closing zero.
        QTest::newRow("binary") << QByteArray("\x00\xff\x10garbage", 11) << "not a notes file";
        // Larger than a notes file can be, however it starts: never read into memory whole.
        QTest::newRow("huge")
            << book(kFirst, {{QStringLiteral("1"), QString(notesbook::MaxFileBytes, 'x')}}).toJson()
            << "larger than a notes file can be";
    }

    void unusableFileIsKeptAside() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, reason);
        const NotesStore store(freshFolder());
        QVERIFY(put(store.fileFor(kFirst), stored));
        const NotesStore::Opened opened = store.open(kFirst, QStringLiteral("talk.pdf"));
        QVERIFY(opened.book.isEmpty());
        QVERIFY(opened.writable);
        QVERIFY2(opened.problem.contains(reason), qPrintable(opened.problem));
        QVERIFY(opened.problem.contains(QDir::toNativeSeparators(store.fileFor(kFirst))));
        // The name ends in a part the test does not know, so it is matched by pattern and then
        // looked up by what was found.
        const QStringList aside =
            QDir(store.folder()).entryList({kFirst + QStringLiteral(".json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(contents(store.folder() + QLatin1Char('/') + aside.first()), stored);
        QVERIFY(opened.problem.contains(aside.first()));
        // The usual path has to be free, or the save below would meet the unusable file again.
        QVERIFY(!QFile::exists(store.fileFor(kFirst)));
        QCOMPARE(store.save(book(kFirst, {{QStringLiteral("1"), QStringLiteral("new")}})), QString());
        QCOMPARE(contents(store.folder() + QLatin1Char('/') + aside.first()), stored);
    }

    // The PDF made again has another hash; its notes come from the version before, which keeps
    // its own file.
    void carriesOverToTheNextVersion() {
        const NotesStore store(freshFolder());
        const NotesBook old = book(kFirst, {{QStringLiteral("3"), QStringLiteral("keep me")}});
        QCOMPARE(store.save(old), QString());
        const QByteArray oldFile = contents(store.fileFor(kFirst));
        const NotesStore::Opened opened = store.open(kSecond, QStringLiteral("talk.pdf"), kFirst);
        QVERIFY(opened.carriedOver);
        QCOMPARE(opened.problem, QString());
        QCOMPARE(opened.book.document, kSecond);
        QCOMPARE(opened.book.text(QStringLiteral("3")), QStringLiteral("keep me"));
        QCOMPARE(contents(store.fileFor(kFirst)), oldFile);
        // Opened without the previous hash this time, so the text can only come from a file of
        // kSecond's own, written by the first open.
        QCOMPARE(store.open(kSecond, QStringLiteral("talk.pdf")).book.text(QStringLiteral("3")),
                 QStringLiteral("keep me"));
        // A version's own notes win over the previous version's.
        QCOMPARE(store.save(book(kSecond, {{QStringLiteral("3"), QStringLiteral("newer")}})), QString());
        QCOMPARE(store.open(kSecond, QStringLiteral("talk.pdf"), kFirst).book.text(QStringLiteral("3")),
                 QStringLiteral("newer"));
    }

    void damagedPreviousVersionIsLeftAlone() {
        const NotesStore store(freshFolder());
        QVERIFY(put(store.fileFor(kFirst), "broken"));
        const NotesStore::Opened opened = store.open(kSecond, QStringLiteral("talk.pdf"), kFirst);
        QVERIFY(!opened.carriedOver);
        QVERIFY(opened.book.isEmpty());
        QVERIFY(!opened.problem.isEmpty());
        // Unlike a damaged file of the document being opened, the previous version's file is not
        // moved aside: it stays under its own name, byte for byte.
        QCOMPARE(contents(store.fileFor(kFirst)), QByteArray("broken"));
    }

    // Notes that come in a package fill the pages the operator has not written here; nothing
    // written here is replaced.
    void adoptsPackageNotes() {
        const NotesStore from(freshFolder());
        QCOMPARE(from.save(book(kFirst, {{QStringLiteral("1"), QStringLiteral("theirs 1")},
                                         {QStringLiteral("2"), QStringLiteral("theirs 2")}})),
                 QString());
        const QByteArray blob = from.packageBlob(kFirst);
        QVERIFY(!blob.isEmpty());
        // A document without notes gives an empty blob, not an empty book in JSON.
        QVERIFY(from.packageBlob(kSecond).isEmpty());

        const NotesStore fresh(freshFolder());
        QCOMPARE(fresh.adoptPackageBlob(blob, kFirst), QString());
        // Only the pages are compared, as both stores are opened here without a document name.
        QCOMPARE(fresh.open(kFirst, {}).book.pages, from.open(kFirst, {}).book.pages);

        const NotesStore here(freshFolder());
        // Page 1 exists on both sides and page 2 only in the package, so one adoption shows both
        // rules of the merge.
        QCOMPARE(here.save(book(kFirst, {{QStringLiteral("1"), QStringLiteral("mine")}})), QString());
        QCOMPARE(here.adoptPackageBlob(blob, kFirst), QString());
        const NotesBook merged = here.open(kFirst, {}).book;
        QCOMPARE(merged.text(QStringLiteral("1")), QStringLiteral("mine"));
        QCOMPARE(merged.text(QStringLiteral("2")), QStringLiteral("theirs 2"));

        // Notes of another document, or damaged ones, are refused and change nothing.
        QVERIFY(!here.adoptPackageBlob(blob, kSecond).isEmpty());
        QVERIFY(!QFile::exists(here.fileFor(kSecond)));
        QVERIFY(!here.adoptPackageBlob("{", kFirst).isEmpty());
        // Compares with the book from before the two refusals, so a partly applied merge would
        // show.
        QCOMPARE(here.open(kFirst, {}).book, merged);
    }
};

QTEST_GUILESS_MAIN(TestNotesStore)
#include "tst_notesstore.moc"
