// The live slide's notes: which source is used, the notes file as the operator writes it, and
// what is remembered per document.
#include "notes/notesroom.h"

#include "pdf/documentnotes.h"

#include "testpdf.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kHash(64, QLatin1Char('c'));
const QString kNewHash(64, QLatin1Char('d'));

// Four pages; pages 2 and 3 are two steps of one slide and share its label.
DocumentNotes fourPages(const QString &hash = kHash, QList<QStringList> annotations = {{}, {}, {}, {}}) {
    DocumentNotes notes;
    notes.contentHash = hash;
    notes.labels = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"), QString()};
    notes.annotations = std::move(annotations);
    return notes;
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestNotesRoom : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    int m_case = 0;
    QString m_pdf;

    NotesStore freshStore() { return NotesStore(m_root.filePath(QStringLiteral("notes-%1").arg(++m_case))); }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_root.isValid());
        m_pdf = m_root.filePath(QStringLiteral("talk.pdf"));
    }

    void init() { QSettings().clear(); }

    void writesPerLabelAndSavesSoon() {
        QSettings settings;
        NotesRoom room(nullptr, &settings, freshStore());
        room.documentRead(m_pdf, fourPages());
        QCOMPARE(room.source(), NotesSource::NotesFile);
        QVERIFY(room.banner().contains(QLatin1String("write your own")));
        room.setLivePage(1);
        QVERIFY(room.canWrite());
        QSignalSpy changed(&room, &NotesRoom::liveNotesChanged);
        room.setWrittenText(QStringLiteral("- *second* slide"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(room.liveNotes().text, QStringLiteral("- *second* slide"));
        QVERIFY(room.liveNotes().markdown);
        QCOMPARE(room.liveNotes().plainText(), QStringLiteral("second slide"));
        // The next step of the same slide shows the same notes; a page without a label goes by
        // its number.
        room.setLivePage(2);
        QCOMPARE(room.liveNotes().text, QStringLiteral("- *second* slide"));
        room.setLivePage(3);
        room.setWrittenText(QStringLiteral("last"));
        QCOMPARE(room.book().text(QStringLiteral("4")), QStringLiteral("last"));
        // On disk soon after the last keystroke, without a close.
        const QString file = room.store().fileFor(kHash);
        QTRY_VERIFY(contents(file).contains("last"));
        QVERIFY(contents(file).contains("second"));
    }

    void closingSavesAtOnce() {
        QSettings settings;
        const NotesStore store = freshStore();
        {
            NotesRoom room(nullptr, &settings, store);
            room.documentRead(m_pdf, fourPages());
            room.setLivePage(0);
            room.setWrittenText(QStringLiteral("typed just now"));
            room.documentClosed();
            QVERIFY(contents(store.fileFor(kHash)).contains("typed just now"));
            QCOMPARE(room.liveNotes().page, -1);
            QVERIFY(!room.canWrite());
        }
        NotesRoom again(nullptr, &settings, store);
        again.documentRead(m_pdf, fourPages());
        again.setLivePage(0);
        QCOMPARE(again.liveNotes().text, QStringLiteral("typed just now"));
    }

    // Annotations are used when the operator wrote nothing; a choice is remembered for the
    // document and kept only while the document has that source.
    void sourceChoice() {
        QSettings settings;
        const NotesStore store = freshStore();
        const QList<QStringList> annotated{{QStringLiteral("from the PDF")}, {}, {}, {}};
        {
            NotesRoom room(nullptr, &settings, store);
            room.documentRead(m_pdf, fourPages(kHash, annotated));
            QCOMPARE(room.foundSources(),
                     (QList<NotesSource>{NotesSource::NotesFile, NotesSource::Annotations}));
            QCOMPARE(room.source(), NotesSource::Annotations);
            room.setLivePage(0);
            QCOMPARE(room.liveNotes().text, QStringLiteral("from the PDF"));
            QVERIFY(!room.liveNotes().markdown);
            QVERIFY(room.banner().contains(notessource::name(NotesSource::Annotations)));
            room.chooseSource(NotesSource::SplitPage); // not found: nothing changes
            QCOMPARE(room.source(), NotesSource::Annotations);
            room.chooseSource(NotesSource::NotesFile);
            QCOMPARE(room.liveNotes().text, QString());
            QVERIFY(room.banner().contains(notessource::name(NotesSource::Annotations)));
        }
        NotesRoom room(nullptr, &settings, store);
        room.documentRead(m_pdf, fourPages(kHash, annotated));
        QCOMPARE(room.source(), NotesSource::NotesFile);
        // Another document has its own choice.
        room.documentRead(m_root.filePath(QStringLiteral("other.pdf")), fourPages(kNewHash, annotated));
        QCOMPARE(room.source(), NotesSource::Annotations);
        // Without annotations any more, the stored choice of them gives way.
        room.chooseSource(NotesSource::Annotations);
        room.documentRead(m_pdf, fourPages(kHash));
        QCOMPARE(room.source(), NotesSource::NotesFile);
    }

    void textSizeIsRememberedAndStaysReadable() {
        QSettings settings;
        NotesRoom room(nullptr, &settings, freshStore());
        room.documentRead(m_pdf, fourPages());
        QCOMPARE(room.textSize(), 18);
        room.biggerText();
        QCOMPARE(room.textSize(), 18 + NotesRoom::TextSizeStep);
        for (int i = 0; i < 40; ++i)
            room.smallerText();
        QCOMPARE(room.textSize(), 12);
        room.documentRead(m_root.filePath(QStringLiteral("other.pdf")), fourPages(kNewHash));
        QCOMPARE(room.textSize(), 18);
        room.documentRead(m_pdf, fourPages());
        QCOMPARE(room.textSize(), 12);
    }

    // A PDF made again from its source keeps its notes.
    void newVersionKeepsItsNotes() {
        QSettings settings;
        const NotesStore store = freshStore();
        NotesRoom room(nullptr, &settings, store);
        room.documentRead(m_pdf, fourPages());
        room.setLivePage(1);
        room.setWrittenText(QStringLiteral("survives a recompile"));
        room.documentClosed();
        QSignalSpy messages(&room, &NotesRoom::message);
        room.documentRead(m_pdf, fourPages(kNewHash));
        QCOMPARE(room.liveNotes().text, QStringLiteral("survives a recompile"));
        QCOMPARE(messages.count(), 1);
        QVERIFY(QFile::exists(store.fileFor(kNewHash)));
        QVERIFY(QFile::exists(store.fileFor(kHash)));
    }

    // Slides are what the show counts; labels and annotations belong to the document's pages. A deck
    // with notes pages after its slides finds them as a source and prefers them to annotations; a
    // layout read again without them falls back to the notes file.
    void slidesOfADeckWithNotesPages() {
        QSettings settings;
        DocumentNotes notes;
        notes.contentHash = kHash;
        notes.labels = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("notes A"),
                        QStringLiteral("notes B")};
        notes.annotations = {{QStringLiteral("on A")}, {QStringLiteral("on B")}, {}, {}};
        const QList<QSizeF> sizes{{400, 300}, {400, 300}, {300, 424}, {300, 424}};
        const SlideLayout layout = SlideLayout::detect(sizes, notes.labels);
        QCOMPARE(layout.kind(), SlideLayout::Kind::NotesPages);
        NotesRoom room(nullptr, &settings, freshStore());
        room.documentRead(m_pdf, notes, layout);
        QCOMPARE(room.foundSources(), (QList<NotesSource>{NotesSource::NotesFile, NotesSource::Annotations,
                                                          NotesSource::NotesPages}));
        QCOMPARE(room.source(), NotesSource::NotesPages);
        QVERIFY(room.liveNotes().text.isEmpty());
        room.setLivePage(1);
        room.chooseSource(NotesSource::Annotations);
        QCOMPARE(room.liveNotes().text, QStringLiteral("on B"));
        room.setWrittenText(QStringLiteral("for B"));
        QCOMPARE(room.book().text(QStringLiteral("B")), QStringLiteral("for B"));

        room.chooseSource(NotesSource::NotesPages);
        room.layoutChanged(SlideLayout::wholePages(4));
        QVERIFY(!room.foundSources().contains(NotesSource::NotesPages));
        QCOMPARE(room.source(), NotesSource::NotesFile);
        room.setLivePage(2);
        QCOMPARE(room.liveNotes().text, QString());
        room.setLivePage(1);
        QCOMPARE(room.liveNotes().text, QStringLiteral("for B"));
    }

    // Bad input costs the notes it touches, with a clear message; the rest goes on.
    void badInputIsReported() {
        QSettings settings;
        const NotesStore store = freshStore();
        QDir().mkpath(store.folder());
        QFile damaged(store.fileFor(kHash));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{ not json");
        damaged.close();
        DocumentNotes notes = fourPages(kHash, {{QStringLiteral("still here")}, {}, {}, {}});
        notes.malformed = 2;
        notes.truncated = true;
        NotesRoom room(nullptr, &settings, store);
        QSignalSpy messages(&room, &NotesRoom::message);
        room.documentRead(m_pdf, notes);
        QCOMPARE(messages.count(), 3);
        QVERIFY(room.problem().contains(QLatin1String("cannot be used")));
        QVERIFY(room.problem().contains(QLatin1String("2 annotation(s)")));
        room.setLivePage(0);
        QCOMPARE(room.liveNotes().text, QStringLiteral("still here"));
        QVERIFY(room.canWrite());

        // Without the document's bytes there is no file to write to.
        DocumentNotes unread = fourPages(QString());
        unread.failure = QStringLiteral("library says no");
        room.documentRead(m_pdf, unread);
        QVERIFY(!room.canWrite());
        QVERIFY(room.problem().contains(QLatin1String("library says no")));
    }
};

QTEST_GUILESS_MAIN(TestNotesRoom)
#include "tst_notesroom.moc"
