#include "playlist/playlistfile.h"

#include "files.h"
#include "testpdf.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using testfiles::readBytes;
using testfiles::writeBytes;

namespace {

const QString kNotPlaylist = QStringLiteral("This is not an Korlami playlist file.");
const QString kNotPackage = QStringLiteral("This is not an Korlami playlist package.");

// Stand-in PDFs: the formats carry bytes and never look inside them.
QByteArray pdfBytes(int seed, int size) {
    QByteArray bytes("%PDF-1.4\n");
    while (bytes.size() < size)
        bytes.append(char((seed * 31 + bytes.size() * 7) & 0xff));
    return bytes.left(size);
}

QByteArray packageBytes(const QByteArray &header, const QByteArray &body = {}) {
    uchar length[4];
    qToBigEndian<quint32>(quint32(header.size()), length);
    return QByteArray("KORLAMIPACK1\n") + QByteArray(reinterpret_cast<const char *>(length), 4) + header +
           body;
}

QByteArray headerOf(const QJsonArray &items) {
    return QJsonDocument(QJsonObject{{"version", 1}, {"items", items}}).toJson(QJsonDocument::Compact);
}

// The items as a reader that knows nothing of budgets takes them: every other key as it is.
QJsonArray withoutBudgets(const QJsonArray &items) {
    QJsonArray stripped;
    for (const QJsonValue &item : items) {
        QJsonObject object = item.toObject();
        object.remove(QStringLiteral("budgets"));
        stripped.append(object);
    }
    return stripped;
}

QStringList namesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A file that reports more bytes than it delivers, as a PDF cut short while it is being exported
// would. Kernel attribute files report a full page and deliver a line, for any user.
QString shortReadingFile() {
    QDirIterator it(QStringLiteral("/sys/kernel/mm"), QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString candidate = it.next();
        QFile file(candidate);
        if (QFileInfo(candidate).size() > 0 && file.open(QIODevice::ReadOnly)) {
            const QByteArray delivered = file.read(1 << 16);
            if (!delivered.isEmpty() && delivered.size() < QFileInfo(candidate).size())
                return candidate;
        }
    }
    return {};
}

} // namespace

class TestPlaylistFile final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void writesSortedJsonAndReadsItBack();
    void findsPdfsMovedWithThePlaylist();
    void carriesBudgetsWhereThereAreAny();
    void budgetsChangeNothingElse();
    void keepsMissingPdfsAndSkipsEmptyPaths();
    void clampsCountdownOnRead_data();
    void clampsCountdownOnRead();
    void rejectsOtherDocuments_data();
    void rejectsOtherDocuments();
    void replacesPlaylistOnlyWhenComplete();
    void packageRoundTripLeavesMissingOut();
    void unpackMakesNamesSafe();
    void unpackReplacesLinkInsteadOfFollowingIt();
    void unpackClampsCountdown();
    void unpackRejectsStructuralFaults_data();
    void unpackRejectsStructuralFaults();
    void unpackStopsInsideTruncatedPdf();
    void unpackLeavesFilesInUseAlone();
    void unpackRemovesWhatACrashLeftOfAnEarlierImport();
    void unpackReportsFolderAndOpenFailures();
    void failedExportKeepsExistingPackage();
    void refusesPipesAndFolders_data();
    void refusesPipesAndFolders();
    void refusesMoreItemsThanAnyPlaylist();
    void refusesPlaylistFilesLongerThanAnyPlaylist();
    void readsDocumentsUpToSixteenMebibytes_data();
    void readsDocumentsUpToSixteenMebibytes();
    void importFolderStaysInsideImports_data();
    void importFolderStaysInsideImports();
    void failedWriteNamesTheReason();
    void reportsProgressAndCancels();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QString makePdf(const QString &relative, int seed, int size = 300) {
        const QString file = path(relative);
        if (!writeBytes(file, pdfBytes(seed, size)))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlaylistFile::initTestCase() {
    testpdf::isolateUserFolders();
}

void TestPlaylistFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPlaylistFile::writesSortedJsonAndReadsItBack() {
    const QString a = makePdf("pdfs/a.pdf", 1);
    const QString b = makePdf("pdfs/sub/b.pdf", 2);
    const QString c = makePdf("pdfs/c.pdf", 3);
    const QString list = path("lists/show.kplaylist");
    QDir().mkpath(path("lists"));
    const QList<PlaylistEntry> entries{{a, 0, 2}, {b, 900, 7}, {c, 25, 1}};
    QCOMPARE(writeToPlaylistFile(list, entries), QString());

    const QByteArray text = readBytes(list);
    QVERIFY(text.startsWith("{\n    \"format\": \"KorlamiPlaylist\",\n    \"items\": ["));
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    QCOMPARE(root.value("version").toInt(), 1);
    const QJsonArray items = root.value("items").toArray();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).toObject(), (QJsonObject{{"path", a}, {"relative", "../pdfs/a.pdf"}}));
    QCOMPARE(items.at(1).toObject(),
             (QJsonObject{{"path", b}, {"relative", "../pdfs/sub/b.pdf"}, {"minutes", 600}, {"start", 2}}));
    QCOMPARE(items.at(2).toObject(),
             (QJsonObject{{"path", c}, {"relative", "../pdfs/c.pdf"}, {"minutes", 25}, {"start", 1}}));

    QList<PlaylistEntry> read{{"stale", 1, 1}};
    QCOMPARE(readPlaylistFile(list, &read), QString());
    QCOMPARE(read, (QList<PlaylistEntry>{{a, 0, 0}, {b, 600, 2}, {c, 25, 1}}));
}

// Budgets are an optional key of an item: written only for an entry that has any, so a list
// without them is the file it always was; read where present, and an item whose budgets are
// damaged still loads, without them.
void TestPlaylistFile::carriesBudgetsWhereThereAreAny() {
    const QString a = makePdf("b/a.pdf", 1, 300);
    const QString b = makePdf("b/b.pdf", 2, 400);
    TalkBudgets budgets;
    budgets.pages = {{0, 45}, {3, 120}};
    budgets.sections = {{1, 600}};
    const QList<PlaylistEntry> entries{{a, 10, 0, budgets}, {b, 0, 0, {}}};
    const QJsonObject stored{{"pages", QJsonObject{{"0", 45}, {"3", 120}}},
                             {"sections", QJsonObject{{"1", 600}}}};

    const QString list = path("b/talk.kplaylist");
    QCOMPARE(writeToPlaylistFile(list, entries), QString());
    const QJsonArray items = QJsonDocument::fromJson(readBytes(list)).object().value("items").toArray();
    QCOMPARE(items.at(0).toObject().value("budgets").toObject(), stored);
    QVERIFY(!items.at(1).toObject().contains("budgets"));
    QList<PlaylistEntry> read;
    QCOMPARE(readPlaylistFile(list, &read), QString());
    QCOMPARE(read, entries);

    int missing = -1;
    QCOMPARE(writeToPackage(path("b/talk.kpack"), entries, &missing), QString());
    QList<PlaylistEntry> unpacked;
    QCOMPARE(unpackPackage(path("b/talk.kpack"), path("b/unpacked"), &unpacked), QString());
    QCOMPARE(unpacked.size(), 2);
    QCOMPARE(unpacked.at(0).budgets, budgets);
    QVERIFY(unpacked.at(1).budgets.isEmpty());

    const QJsonObject damaged{{"format", "KorlamiPlaylist"},
                              {"version", 1},
                              {"items", QJsonArray{QJsonObject{{"path", a}, {"budgets", "soon"}},
                                                   QJsonObject{{"path", b}, {"budgets", QJsonArray{1, 2}}}}}};
    QVERIFY(writeBytes(list, QJsonDocument(damaged).toJson()));
    QCOMPARE(readPlaylistFile(list, &read), QString());
    QCOMPARE(read, (QList<PlaylistEntry>{{a, 0, 0}, {b, 0, 0}}));
}

// Budgets are one more key of an item and change nothing else. Without that key a playlist file
// or a package written with budgets is the very file written without them, and a package's PDFs
// start and end at the same bytes: a reader from before budgets, which reads the keys it knows
// and ignores the rest, takes it as it took that file. And what those versions wrote reads here
// as entries without budgets, leaving the documents' own budgets alone.
void TestPlaylistFile::budgetsChangeNothingElse() {
    const QString a = makePdf("c/a.pdf", 5, 300);
    const QString b = makePdf("c/b.pdf", 6, 500);
    TalkBudgets budgets;
    budgets.pages = {{0, 45}};
    budgets.sections = {{0, 90}};
    const QList<PlaylistEntry> without{{a, 10, 1}, {b, 0, 0}};
    QList<PlaylistEntry> with = without;
    with[0].budgets = budgets;
    with[1].budgets = budgets;

    QCOMPARE(writeToPlaylistFile(path("c/with.kplaylist"), with), QString());
    QCOMPARE(writeToPlaylistFile(path("c/without.kplaylist"), without), QString());
    QJsonObject root = QJsonDocument::fromJson(readBytes(path("c/with.kplaylist"))).object();
    QCOMPARE(root.value("items").toArray().at(1).toObject().value("budgets").toObject(), budgets.toJson());
    root.insert("items", withoutBudgets(root.value("items").toArray()));
    QCOMPARE(QJsonDocument(root).toJson(QJsonDocument::Indented), readBytes(path("c/without.kplaylist")));
    QList<PlaylistEntry> read;
    QCOMPARE(readPlaylistFile(path("c/without.kplaylist"), &read), QString());
    QCOMPARE(read, without);

    int missing = -1;
    QCOMPARE(writeToPackage(path("c/with.kpack"), with, &missing), QString());
    QCOMPARE(writeToPackage(path("c/without.kpack"), without, &missing), QString());
    const auto split = [](const QByteArray &package, QJsonObject *header) {
        const quint32 length = qFromBigEndian<quint32>(package.constData() + 13);
        *header = QJsonDocument::fromJson(package.mid(17, length)).object();
        return package.mid(17 + length);
    };
    QJsonObject withHeader;
    QJsonObject withoutHeader;
    const QByteArray withBody = split(readBytes(path("c/with.kpack")), &withHeader);
    const QByteArray withoutBody = split(readBytes(path("c/without.kpack")), &withoutHeader);
    QVERIFY(withHeader.value("items").toArray().at(0).toObject().contains("budgets"));
    withHeader.insert("items", withoutBudgets(withHeader.value("items").toArray()));
    QCOMPARE(withHeader, withoutHeader);
    QCOMPARE(withBody, withoutBody);
    QCOMPARE(withoutBody, readBytes(a) + readBytes(b));
    QList<PlaylistEntry> unpacked;
    QCOMPARE(unpackPackage(path("c/without.kpack"), path("c/u"), &unpacked), QString());
    QCOMPARE(unpacked.size(), 2);
    QVERIFY(unpacked.at(0).budgets.isEmpty() && unpacked.at(1).budgets.isEmpty());
    QCOMPARE(unpacked.at(0).minutes, 10);
}

void TestPlaylistFile::findsPdfsMovedWithThePlaylist() {
    const QString a = makePdf("show/slides/a.pdf", 1);
    const QString b = makePdf("show/b.pdf", 2);
    const QString stays = makePdf("elsewhere/c.pdf", 3);
    QCOMPARE(writeToPlaylistFile(path("show/talk.kplaylist"), {{a, 10, 1}, {b, 0, 0}, {stays, 0, 0}}),
             QString());
    QVERIFY(QDir().rename(path("show"), path("moved")));

    QList<PlaylistEntry> read;
    QCOMPARE(readPlaylistFile(path("moved/talk.kplaylist"), &read), QString());
    QCOMPARE(read, (QList<PlaylistEntry>{
                       {path("moved/slides/a.pdf"), 10, 1}, {path("moved/b.pdf"), 0, 0}, {stays, 0, 0}}));

    // Where the absolute path still exists it wins over the relative one.
    makePdf("show/b.pdf", 4);
    QCOMPARE(readPlaylistFile(path("moved/talk.kplaylist"), &read), QString());
    QCOMPARE(read.at(1).path, b);
}

void TestPlaylistFile::keepsMissingPdfsAndSkipsEmptyPaths() {
    const QString present = makePdf("present.pdf", 1);
    const QJsonArray items{QJsonObject{{"path", path("gone.pdf")}, {"relative", "gone.pdf"}, {"minutes", 5}},
                           QJsonObject{{"path", ""}, {"relative", ""}},
                           QJsonObject{{"relative", "nowhere.pdf"}},
                           QJsonObject{{"path", ""}, {"relative", "present.pdf"}},
                           QJsonObject{{"path", path("folder")}, {"relative", "."}},
                           QJsonObject{{"path", QString::fromUtf8("/tmp/a\0b.pdf", 12)}, {"minutes", 3}},
                           "not an object"};
    QDir().mkpath(path("folder"));
    const QString list = path("list.kplaylist");
    QVERIFY(writeBytes(list,
                       QJsonDocument(QJsonObject{{"format", "KorlamiPlaylist"}, {"items", items}}).toJson()));

    QList<PlaylistEntry> read;
    QCOMPARE(readPlaylistFile(list, &read), QString());
    QCOMPARE(read, (QList<PlaylistEntry>{{path("gone.pdf"), 5, 0}, {present, 0, 0}, {path("folder"), 0, 0}}));

    QVERIFY(writeBytes(list, R"({"format": "KorlamiPlaylist", "items": {"path": "x"}})"));
    QCOMPARE(readPlaylistFile(list, &read), QString());
    QVERIFY(read.isEmpty());
}

void TestPlaylistFile::clampsCountdownOnRead_data() {
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("mode");
    QTest::newRow("in range") << QByteArray(R"("minutes": 45, "start": 1)") << 45 << 1;
    QTest::newRow("too many minutes") << QByteArray(R"("minutes": 900, "start": 2)") << 600 << 2;
    QTest::newRow("huge minutes") << QByteArray(R"("minutes": 1e300)") << 600 << 0;
    QTest::newRow("negative minutes") << QByteArray(R"("minutes": -5, "start": 1)") << 0 << 0;
    QTest::newRow("fractional") << QByteArray(R"("minutes": 12.7, "start": 1.9)") << 12 << 1;
    QTest::newRow("start too large") << QByteArray(R"("minutes": 10, "start": 5)") << 10 << 2;
    QTest::newRow("start negative") << QByteArray(R"("minutes": 10, "start": -3)") << 10 << 0;
    QTest::newRow("start without minutes") << QByteArray(R"("start": 2)") << 0 << 0;
    QTest::newRow("minutes as text") << QByteArray(R"("minutes": "30", "start": 1)") << 0 << 0;
}

void TestPlaylistFile::clampsCountdownOnRead() {
    QFETCH(QByteArray, item);
    QFETCH(int, minutes);
    QFETCH(int, mode);
    const QString pdf = makePdf("a.pdf", 1);
    const QString list = path("list.kplaylist");
    QVERIFY(writeBytes(list, R"({"format": "KorlamiPlaylist", "items": [{"path": ")" + pdf.toUtf8() + "\", " +
                                 item + "}]}"));
    QList<PlaylistEntry> read;
    QCOMPARE(readPlaylistFile(list, &read), QString());
    QCOMPARE(read, (QList<PlaylistEntry>{{pdf, minutes, mode}}));
}

void TestPlaylistFile::rejectsOtherDocuments_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("parse error") << QByteArray(R"({"format": "KorlamiPlaylist", "items": [)");
    QTest::newRow("array") << QByteArray(R"([{"format": "KorlamiPlaylist"}])");
    QTest::newRow("format in other case") << QByteArray(R"({"format": "korlamiplaylist", "items": []})");
    QTest::newRow("no format") << QByteArray(R"({"items": []})");
    QTest::newRow("format not a string") << QByteArray(R"({"format": 1, "items": []})");
    QTest::newRow("empty file") << QByteArray();
}

void TestPlaylistFile::rejectsOtherDocuments() {
    QFETCH(QByteArray, content);
    const QString list = path("list.kplaylist");
    QVERIFY(writeBytes(list, content));
    QList<PlaylistEntry> read{{"stale", 0, 0}};
    QCOMPARE(readPlaylistFile(list, &read), kNotPlaylist);
    QVERIFY(read.isEmpty());

    QVERIFY(readPlaylistFile(path("absent.kplaylist"), &read)
                .startsWith("The playlist file could not be read: "));
    QVERIFY(readPlaylistFile(m_dir->path(), &read).startsWith("The playlist file could not be read: "));
}

void TestPlaylistFile::replacesPlaylistOnlyWhenComplete() {
    const QString list = path("lists/list.kplaylist");
    const QString a = makePdf("a.pdf", 1);
    QDir().mkpath(path("lists"));
    QCOMPARE(writeToPlaylistFile(list, {{a, 1, 0}}), QString());
    QCOMPARE(writeToPlaylistFile(list, {{a, 2, 0}, {a, 3, 0}}), QString());
    QList<PlaylistEntry> read;
    QCOMPARE(readPlaylistFile(list, &read), QString());
    QCOMPARE(read.size(), 2);
    QCOMPARE(namesIn(path("lists")), QStringList{"list.kplaylist"});

    // A folder in the way of the playlist: the write fails and the folder is left as it was.
    QDir().mkpath(path("lists/busy.kplaylist/inner"));
    QVERIFY(writeToPlaylistFile(path("lists/busy.kplaylist"), {{a, 0, 0}})
                .startsWith("The playlist file could not be written: "));
    QCOMPARE(namesIn(path("lists")), (QStringList{"busy.kplaylist", "list.kplaylist"}));
    QVERIFY(writeToPlaylistFile(path("absent/list.kplaylist"), {{a, 0, 0}})
                .startsWith("The playlist file could not be written: "));
}

void TestPlaylistFile::packageRoundTripLeavesMissingOut() {
    const QString a = makePdf("src/Keynote.pdf", 1, 5000);
    const QString empty = makePdf("src/empty.pdf", 2, 0);
    const QString c = makePdf("src/c.pdf", 3, 3 * 1024 * 1024 + 17); // more than one copy chunk
    const QString package = path("out/talk.kpack");
    QDir().mkpath(path("out"));
    int missing = -1;
    QCOMPARE(writeToPackage(
                 package,
                 {{a, 20, 2}, {path("src/gone.pdf"), 5, 0}, {empty, 0, 1}, {path("src"), 0, 0}, {c, 700, 9}},
                 &missing),
             QString());
    QCOMPARE(missing, 2);

    // The layout other programs rely on: magic, big-endian header length, compact header, bytes.
    const QByteArray bytes = readBytes(package);
    QVERIFY(bytes.startsWith("KORLAMIPACK1\n"));
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + 13);
    const QJsonObject header = QJsonDocument::fromJson(bytes.mid(17, length)).object();
    QCOMPARE(header.value("items").toArray().at(0).toObject(),
             (QJsonObject{{"name", "Keynote.pdf"}, {"size", 5000}, {"minutes", 20}, {"start", 2}}));
    QCOMPARE(header.value("items").toArray().at(1).toObject(),
             (QJsonObject{{"name", "empty.pdf"}, {"size", 0}}));
    QVERIFY(!header.contains("format"));
    QCOMPARE(bytes.size(), 17 + qsizetype(length) + 5000 + 0 + 3 * 1024 * 1024 + 17);

    QList<PlaylistEntry> unpacked{{"stale", 0, 0}};
    const QString folder = path("imports/talk");
    QCOMPARE(unpackPackage(package, folder, &unpacked), QString());
    QCOMPARE(unpacked, (QList<PlaylistEntry>{{folder + "/01_Keynote.pdf", 20, 2},
                                             {folder + "/02_empty.pdf", 0, 0},
                                             {folder + "/03_c.pdf", 600, 2}}));
    QCOMPARE(readBytes(unpacked.at(0).path), readBytes(a));
    QVERIFY(QFileInfo(unpacked.at(1).path).isFile());
    QCOMPARE(QFileInfo(unpacked.at(1).path).size(), 0);
    QCOMPARE(readBytes(unpacked.at(2).path), readBytes(c));

    // Importing again replaces the files in place.
    QVERIFY(writeBytes(unpacked.at(0).path, "changed"));
    QCOMPARE(unpackPackage(package, folder, &unpacked), QString());
    QCOMPARE(readBytes(unpacked.at(0).path), readBytes(a));
    QCOMPARE(namesIn(folder), (QStringList{"01_Keynote.pdf", "02_empty.pdf", "03_c.pdf"}));
    QCOMPARE(namesIn(path("imports")), QStringList{"talk"});

    QCOMPARE(writeToPackage(path("none.kpack"), {{path("gone.pdf"), 0, 0}}, &missing),
             QString("There is no existing PDF in the playlist to export."));
    QCOMPARE(missing, 1);
    QVERIFY(!QFile::exists(path("none.kpack")));
    QVERIFY(writeToPackage(path("absent/x.kpack"), {{a, 0, 0}}, &missing)
                .startsWith("The package could not be written: "));
}

void TestPlaylistFile::unpackMakesNamesSafe() {
    const QJsonArray items{QJsonObject{{"name", "../../evil.pdf"}, {"size", 3}},
                           QJsonObject{{"name", ""}, {"size", 1}},
                           QJsonObject{{"name", ".."}, {"size", 1}},
                           QJsonObject{{"name", "C:\\Users\\x\\..\\deck.pdf"}, {"size", 1}},
                           QJsonObject{{"name", "a:b\nc\td.pdf"}, {"size", 1}},
                           QJsonObject{{"name", "/etc/passwd"}, {"size", 1}},
                           QJsonObject{{"name", "dir/"}, {"size", 1}},
                           QJsonObject{{"size", 1}},
                           QJsonObject{{"name", "%1 %2.pdf"}, {"size", 1}},
                           QJsonObject{{"name", "ten.pdf"}, {"size", 1}}};
    QVERIFY(writeBytes(path("p.kpack"), packageBytes(headerOf(items), "abc123456789")));
    const QString folder = path("root/unpack");
    QList<PlaylistEntry> unpacked;
    QCOMPARE(unpackPackage(path("p.kpack"), folder, &unpacked), QString());

    const QStringList expected{"01_evil.pdf",    "02_document.pdf", "03_document.pdf", "04_deck.pdf",
                               "05_a_b_c_d.pdf", "06_passwd",       "07_document.pdf", "08_document.pdf",
                               "09_%1 %2.pdf",   "10_ten.pdf"};
    QCOMPARE(namesIn(folder), expected);
    for (qsizetype i = 0; i < unpacked.size(); ++i)
        QCOMPARE(unpacked.at(i).path, folder + '/' + expected.at(i));
    QCOMPARE(readBytes(folder + "/01_evil.pdf"), QByteArray("abc"));
    QCOMPARE(namesIn(path("root")), QStringList{"unpack"});
    QCOMPARE(namesIn(m_dir->path()), (QStringList{"p.kpack", "root"}));
}

void TestPlaylistFile::unpackReplacesLinkInsteadOfFollowingIt() {
    const QString outside = makePdf("outside.pdf", 1);
    const QByteArray before = readBytes(outside);
    const QString folder = path("unpack");
    QDir().mkpath(folder);
    QVERIFY(QFile::link(outside, folder + "/01_deck.pdf"));
    QVERIFY(writeBytes(path("p.kpack"),
                       packageBytes(headerOf({QJsonObject{{"name", "deck.pdf"}, {"size", 4}}}), "new!")));

    QList<PlaylistEntry> unpacked;
    QCOMPARE(unpackPackage(path("p.kpack"), folder, &unpacked), QString());
    QCOMPARE(readBytes(outside), before);
    QVERIFY(!QFileInfo(folder + "/01_deck.pdf").isSymLink());
    QCOMPARE(readBytes(folder + "/01_deck.pdf"), QByteArray("new!"));
}

void TestPlaylistFile::unpackClampsCountdown() {
    const QJsonArray items{QJsonObject{{"name", "a"}, {"size", 0}, {"minutes", 0.5}, {"start", 2}},
                           QJsonObject{{"name", "b"}, {"size", 0}, {"minutes", 601}, {"start", 3}},
                           QJsonObject{{"name", "c"}, {"size", 0}, {"minutes", 7}, {"start", 0.9}},
                           QJsonObject{{"name", "d"}, {"size", 2.9}, {"minutes", -1}, {"start", 1}}};
    QVERIFY(writeBytes(path("p.kpack"), packageBytes(headerOf(items), "xy")));
    QList<PlaylistEntry> unpacked;
    QCOMPARE(unpackPackage(path("p.kpack"), path("u"), &unpacked), QString());
    QCOMPARE(unpacked, (QList<PlaylistEntry>{{path("u/01_a"), 0, 0},
                                             {path("u/02_b"), 600, 2},
                                             {path("u/03_c"), 7, 0},
                                             {path("u/04_d"), 0, 0}}));
    QCOMPARE(QFileInfo(path("u/04_d")).size(), 2);
}

void TestPlaylistFile::unpackRejectsStructuralFaults_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray good = headerOf({QJsonObject{{"name", "a.pdf"}, {"size", 2}}});
    const QByteArray valid = packageBytes(good, "ab");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("other magic") << QByteArray("KORLAMIPACK2\n") + valid.mid(13);
    QTest::newRow("magic without line feed") << QByteArray("KORLAMIPACK1 ") + valid.mid(13);
    QTest::newRow("short length") << valid.left(15);
    QTest::newRow("length 0") << QByteArray("KORLAMIPACK1\n") + QByteArray(4, '\0') + good + "ab";
    QTest::newRow("length above 16 MiB")
        << QByteArray("KORLAMIPACK1\n") + QByteArray::fromHex("01000001") + good;
    QTest::newRow("length at maximum")
        << QByteArray("KORLAMIPACK1\n") + QByteArray::fromHex("ffffffff") + good;
    QTest::newRow("header cut short") << valid.left(17 + good.size() - 1);
    QTest::newRow("header not JSON") << packageBytes("{\"items\": [", "ab");
    QTest::newRow("header an array") << packageBytes("[{\"name\": \"a\", \"size\": 2}]", "ab");
    QTest::newRow("no items") << packageBytes("{\"version\": 1}", "ab");
    QTest::newRow("empty items") << packageBytes(headerOf({}), "ab");
    QTest::newRow("items an object") << packageBytes(R"({"items": {"name": "a", "size": 2}})", "ab");
    QTest::newRow("negative size") << packageBytes(
        headerOf({QJsonObject{{"name", "a"}, {"size", 2}}, QJsonObject{{"name", "b"}, {"size", -1}}}), "ab");
    QTest::newRow("no size") << packageBytes(headerOf({QJsonObject{{"name", "a"}}}), "ab");
    QTest::newRow("size as text") << packageBytes(headerOf({QJsonObject{{"name", "a"}, {"size", "2"}}}),
                                                  "ab");
    QTest::newRow("size beyond 64 bits") << packageBytes(R"({"items": [{"name": "a", "size": 1e19}]})", "ab");
}

void TestPlaylistFile::unpackRejectsStructuralFaults() {
    QFETCH(QByteArray, content);
    QVERIFY(writeBytes(path("p.kpack"), content));
    QList<PlaylistEntry> unpacked{{"stale", 0, 0}};
    QCOMPARE(unpackPackage(path("p.kpack"), path("u"), &unpacked), kNotPackage);
    QVERIFY(unpacked.isEmpty());
    QVERIFY(!QFileInfo::exists(path("u")));
}

void TestPlaylistFile::unpackStopsInsideTruncatedPdf() {
    const QJsonArray items{QJsonObject{{"name", "a.pdf"}, {"size", 3}},
                           QJsonObject{{"name", "b.pdf"}, {"size", 10}},
                           QJsonObject{{"name", "c.pdf"}, {"size", 1}}};
    QVERIFY(writeBytes(path("p.kpack"), packageBytes(headerOf(items), "aaabbbbb")));
    QVERIFY(writeBytes(path("u/01_a.pdf"), "earlier"));
    QList<PlaylistEntry> unpacked;
    QCOMPARE(unpackPackage(path("p.kpack"), path("u"), &unpacked),
             QString("The package is damaged or incomplete."));
    QVERIFY(unpacked.isEmpty());
    // Not even the first PDF, which was complete, replaces the one of an earlier import.
    QCOMPARE(readBytes(path("u/01_a.pdf")), QByteArray("earlier"));
    QCOMPARE(namesIn(path("u")), QStringList{"01_a.pdf"});
    QCOMPARE(namesIn(m_dir->path()), (QStringList{"p.kpack", "u"}));
}

// An import cut short by a crash leaves its staging folder; the next import of the name removes it
// once it is a day old, and leaves a younger one, which may be another instance's import going on.
void TestPlaylistFile::unpackRemovesWhatACrashLeftOfAnEarlierImport() {
    const QJsonArray items{QJsonObject{{"name", "a.pdf"}, {"size", 3}}};
    QVERIFY(writeBytes(path("p.kpack"), packageBytes(headerOf(items), "aaa")));
    const QStringList left{".Talk.unpacking-Old123", ".Talk.unpacking-New123", ".Other.unpacking-Old123"};
    for (const QString &name : left) {
        QVERIFY(writeBytes(path("imports/" + name + "/01_a.pdf"), "half a deck"));
        if (name.contains("Old")) {
            const struct timespec twoDaysAgo[2] = {{std::time(nullptr) - 2 * 86400, 0},
                                                   {std::time(nullptr) - 2 * 86400, 0}};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path("imports/" + name)).constData(), twoDaysAgo,
                                0) == 0);
        }
    }
    QList<PlaylistEntry> unpacked;
    QCOMPARE(unpackPackage(path("p.kpack"), path("imports/Talk"), &unpacked), QString());
    QCOMPARE(namesIn(path("imports")), (QStringList{left.at(2), left.at(1), "Talk"}));
    QCOMPARE(readBytes(path("imports/Talk/01_a.pdf")), QByteArray("aaa"));
}

// An import whose files would replace ones still shown or listed goes into a folder of its own;
// files nobody uses are replaced as before.
void TestPlaylistFile::unpackLeavesFilesInUseAlone() {
    const auto packageOf = [this](const QString &name, const QByteArray &first, const QByteArray &second) {
        const QJsonArray items{QJsonObject{{"name", "a.pdf"}, {"size", first.size()}, {"minutes", 5}},
                               QJsonObject{{"name", "b.pdf"}, {"size", second.size()}}};
        if (!writeBytes(path(name), packageBytes(headerOf(items), first + second)))
            qFatal("cannot write %s", qPrintable(name));
        return path(name);
    };
    const QString folder = path("imports/Talk");
    QList<PlaylistEntry> first;
    QCOMPARE(unpackPackage(packageOf("one.kpack", "deck one", "1"), folder, &first), QString());
    QCOMPARE(first, (QList<PlaylistEntry>{{folder + "/01_a.pdf", 5, 0}, {folder + "/02_b.pdf", 0, 0}}));

    const QString other = packageOf("two.kpack", "deck two", "2");
    QList<PlaylistEntry> second;
    QCOMPARE(unpackPackage(other, folder, &second, {}, {path("elsewhere.pdf"), folder + "/02_b.pdf"}),
             QString());
    const QString fresh = folder + "-2";
    QCOMPARE(second, (QList<PlaylistEntry>{{fresh + "/01_a.pdf", 5, 0}, {fresh + "/02_b.pdf", 0, 0}}));
    QCOMPARE(readBytes(folder + "/01_a.pdf"), QByteArray("deck one"));
    QCOMPARE(readBytes(folder + "/02_b.pdf"), QByteArray("1"));
    QCOMPARE(readBytes(fresh + "/01_a.pdf"), QByteArray("deck two"));

    // Both folders in use: a third one. Then nothing in use: the first folder takes the files.
    QList<PlaylistEntry> third;
    QCOMPARE(unpackPackage(other, folder, &third, {}, {first.at(0).path, second.at(1).path}), QString());
    QCOMPARE(third.at(0).path, folder + "-3/01_a.pdf");
    QCOMPARE(unpackPackage(other, folder, &third), QString());
    QCOMPARE(third.at(0).path, folder + "/01_a.pdf");
    QCOMPARE(readBytes(folder + "/01_a.pdf"), QByteArray("deck two"));

    // A folder standing where a file should go is passed over like a file in use.
    QVERIFY(QFile::remove(folder + "/01_a.pdf") && QDir().mkpath(folder + "/01_a.pdf"));
    QCOMPARE(
        unpackPackage(packageOf("three.kpack", "deck three", "3"), folder, &third, {}, {fresh + "/02_b.pdf"}),
        QString());
    QCOMPARE(third.at(0).path, folder + "-3/01_a.pdf");
    QCOMPARE(readBytes(folder + "-3/01_a.pdf"), QByteArray("deck three"));
    QCOMPARE(namesIn(path("imports")), (QStringList{"Talk", "Talk-2", "Talk-3"}));
}

void TestPlaylistFile::unpackReportsFolderAndOpenFailures() {
    QVERIFY(writeBytes(path("p.kpack"),
                       packageBytes(headerOf({QJsonObject{{"name", "a.pdf"}, {"size", 1}}}), "a")));
    QList<PlaylistEntry> unpacked;
    QVERIFY(unpackPackage(path("absent.kpack"), path("u"), &unpacked)
                .startsWith("The package could not be read: "));

    QVERIFY(writeBytes(path("file"), "x"));
    QCOMPARE(unpackPackage(path("p.kpack"), path("file/u"), &unpacked),
             QString("The folder for the unpacked PDFs could not be created: %1")
                 .arg(QDir::toNativeSeparators(path("file/u"))));

    QVERIFY(writeBytes(path("Talk"), "x"));
    QCOMPARE(unpackPackage(path("p.kpack"), path("Talk"), &unpacked), QString());
    QCOMPARE(unpacked.constFirst().path, path("Talk-2/01_a.pdf"));
}

void TestPlaylistFile::failedExportKeepsExistingPackage() {
    const QString shortFile = shortReadingFile();
    if (shortFile.isEmpty())
        QSKIP("no file on this system reports more bytes than it delivers");
    const QString a = makePdf("a.pdf", 1);
    const QString package = path("out/talk.kpack");
    QDir().mkpath(path("out"));
    int missing = 0;
    QCOMPARE(writeToPackage(package, {{a, 0, 0}}, &missing), QString());
    const QByteArray before = readBytes(package);

    QCOMPARE(writeToPackage(package, {{a, 0, 0}, {shortFile, 0, 0}}, &missing),
             QString("A PDF could not be read: %1").arg(QDir::toNativeSeparators(shortFile)));
    QCOMPARE(readBytes(package), before);
    QCOMPARE(namesIn(path("out")), QStringList{"talk.kpack"});
}

void TestPlaylistFile::refusesPipesAndFolders_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("folder") << "folder";
}

// Opening a named pipe for reading waits for a writer: it must fail at once instead of hanging.
void TestPlaylistFile::refusesPipesAndFolders() {
    QFETCH(QString, kind);
    const QString special = path("special.kpack");
    if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(special).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(special));

    QList<PlaylistEntry> entries;
    QCOMPARE(readPlaylistFile(special, &entries),
             QString("The playlist file could not be read: not a regular file"));
    QCOMPARE(unpackPackage(special, path("u"), &entries),
             QString("The package could not be read: not a regular file"));
    QVERIFY(!QFileInfo::exists(path("u")));

    int missing = 0;
    const QString a = makePdf("a.pdf", 1);
    QCOMPARE(writeToPackage(path("out.kpack"), {{a, 0, 0}, {special, 0, 0}}, &missing), QString());
    QCOMPARE(missing, 1);
}

void TestPlaylistFile::refusesMoreItemsThanAnyPlaylist() {
    QJsonArray items;
    for (int i = 0; i <= maxPackageItems; ++i)
        items.append(QJsonObject{{"name", "a.pdf"}, {"size", 0}});
    QVERIFY(writeBytes(path("huge.kpack"), packageBytes(headerOf(items))));
    QList<PlaylistEntry> entries;
    QCOMPARE(unpackPackage(path("huge.kpack"), path("u"), &entries), kNotPackage);
    QVERIFY(!QFileInfo::exists(path("u")));

    items.removeLast();
    QVERIFY(writeBytes(path("full.kpack"), packageBytes(headerOf(items))));
    QCOMPARE(unpackPackage(path("full.kpack"), path("u"), &entries), QString());
    QCOMPARE(entries.size(), maxPackageItems);
}

// A playlist file may list as many files as a package may carry. Items that give no entry (an
// empty path) do not count.
void TestPlaylistFile::refusesPlaylistFilesLongerThanAnyPlaylist() {
    QJsonArray items{QJsonObject{{"path", ""}}};
    for (int i = 0; i < maxPlaylistEntries; ++i)
        items.append(QJsonObject{{"path", path(QStringLiteral("d%1.pdf").arg(i))}, {"minutes", 3}});
    const auto write = [&](const QString &name) {
        const QJsonObject root{{"format", "KorlamiPlaylist"}, {"version", 1}, {"items", items}};
        if (!writeBytes(path(name), QJsonDocument(root).toJson()))
            qFatal("cannot write %s", qPrintable(name));
        return path(name);
    };
    QList<PlaylistEntry> entries;
    QCOMPARE(readPlaylistFile(write("full.kplaylist"), &entries), QString());
    QCOMPARE(entries.size(), maxPlaylistEntries);
    QCOMPARE(entries.constLast(),
             (PlaylistEntry{path(QStringLiteral("d%1.pdf").arg(maxPlaylistEntries - 1)), 3, 0}));

    items.append(QJsonObject{{"path", path("one-more.pdf")}});
    QCOMPARE(readPlaylistFile(write("long.kplaylist"), &entries),
             QString("This playlist file lists more than 10000 files. A playlist can hold at most 10000."));
    QVERIFY(entries.isEmpty());
}

// A playlist file and a package's header are read up to 16 MiB, so a huge or endless file never
// fills the memory; a valid one of that size still opens.
void TestPlaylistFile::readsDocumentsUpToSixteenMebibytes_data() {
    QTest::addColumn<bool>("package");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("read");
    constexpr qsizetype limit = 16 * 1024 * 1024;
    QTest::newRow("playlist of 16 MiB") << false << limit << true;
    QTest::newRow("playlist one byte longer") << false << limit + 1 << false;
    QTest::newRow("package header of 16 MiB") << true << limit << true;
    QTest::newRow("package header one byte longer") << true << limit + 1 << false;
}

void TestPlaylistFile::readsDocumentsUpToSixteenMebibytes() {
    QFETCH(bool, package);
    QFETCH(qsizetype, size);
    QFETCH(bool, read);
    // Blanks before the closing brace: a document cut anywhere short of its end does not parse.
    const QByteArray head = package ? QByteArray(R"({"version": 1, "items": [{"name": "a.pdf", "size": 2}])")
                                    : QByteArray(R"({"format": "KorlamiPlaylist", "items": [])");
    QByteArray document = head + QByteArray(size - head.size() - 1, ' ') + '}';
    QCOMPARE(document.size(), size);
    QList<PlaylistEntry> entries;
    if (package) {
        QVERIFY(writeBytes(path("big.kpack"), packageBytes(document, "ab")));
        document.clear();
        QCOMPARE(unpackPackage(path("big.kpack"), path("u"), &entries), read ? QString() : kNotPackage);
        QCOMPARE(entries.size(), read ? 1 : 0);
    } else {
        QVERIFY(writeBytes(path("big.kplaylist"), document));
        document.clear();
        QCOMPARE(readPlaylistFile(path("big.kplaylist"), &entries), read ? QString() : kNotPlaylist);
    }
}

void TestPlaylistFile::importFolderStaysInsideImports_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("folderName");
    QTest::newRow("plain") << "/x/Talk.kpack"
                           << "Talk";
    QTest::newRow("inner dot") << "/x/a.b.kpack"
                               << "a.b";
    QTest::newRow("no base name") << "/x/.kpack"
                                  << "package";
    QTest::newRow("dot") << "/x/..kpack"
                         << "package";
    QTest::newRow("dot dot") << "/x/...kpack"
                             << "package";
    QTest::newRow("dots only") << "/x/.....kpack"
                               << "package";
    QTest::newRow("backslash") << "/x/..\\..\\up.kpack"
                               << ".._.._up";
}

void TestPlaylistFile::importFolderStaysInsideImports() {
    QFETCH(QString, package);
    QFETCH(QString, folderName);
    const QString imports =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/imports");
    const QString folder = defaultImportFolder(package);
    QCOMPARE(folder, imports + "/" + folderName);
    QCOMPARE(QFileInfo(QDir::cleanPath(folder)).absolutePath(), QDir::cleanPath(imports));
}

// A write cut short by the system (here the file size limit, like a full disk) names the reason and
// leaves the earlier file as it was.
void TestPlaylistFile::failedWriteNamesTheReason() {
    const QString playlist = path("talk.kplaylist");
    const QString a = makePdf("a.pdf", 1, 5000);
    QCOMPARE(writeToPlaylistFile(playlist, {{a, 5, 0}}), QString());
    const QByteArray before = readBytes(playlist);
    int missing = 0;
    const QString package = path("talk.kpack");
    QCOMPARE(writeToPackage(package, {{a, 0, 0}}, &missing), QString());
    const QByteArray packageBefore = readBytes(package);
    QList<PlaylistEntry> unpacked;
    QCOMPARE(unpackPackage(package, path("imports/talk"), &unpacked), QString());

    QList<PlaylistEntry> many;
    for (int i = 0; i < 40; ++i)
        many.append({path(QStringLiteral("a-rather-long-name-for-pdf-number-%1.pdf").arg(i)), 0, 0});
    many.append({a, 0, 0});
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString playlistError = writeToPlaylistFile(playlist, many);
    const QString packageError = writeToPackage(package, {{a, 0, 0}}, &missing);
    const QString unpackError = unpackPackage(package, path("imports/talk"), &unpacked);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    QCOMPARE(playlistError, QString("The playlist file could not be written: %1").arg(reason));
    QCOMPARE(packageError, QString("The package could not be written: %1").arg(reason));
    QCOMPARE(unpackError, QString("A PDF could not be unpacked: %1").arg(reason));
    QVERIFY(unpacked.isEmpty());
    QCOMPARE(readBytes(playlist), before);
    QCOMPARE(readBytes(package), packageBefore);
    QCOMPARE(readBytes(path("imports/talk/01_a.pdf")), readBytes(a));
    QCOMPARE(namesIn(m_dir->path()), (QStringList{"a.pdf", "imports", "talk.kpack", "talk.kplaylist"}));
    QCOMPARE(namesIn(path("imports")), QStringList{"talk"});
}

void TestPlaylistFile::reportsProgressAndCancels() {
    const QString a = makePdf("a.pdf", 1, 3 * 1024 * 1024 + 5);
    const QString b = makePdf("b.pdf", 2, 100);
    const QString package = path("talk.kpack");
    int missing = 0;
    QList<qint64> seen;
    qint64 total = 0;
    const auto record = [&](qint64 done, qint64 all) {
        seen.append(done);
        total = all;
        return true;
    };
    QCOMPARE(writeToPackage(package, {{a, 0, 0}, {b, 0, 0}}, &missing, record), QString());
    const qint64 bytes = QFileInfo(a).size() + QFileInfo(b).size();
    QCOMPARE(total, bytes);
    QCOMPARE(seen.constLast(), bytes);
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    const QByteArray before = readBytes(package);

    seen.clear();
    QList<PlaylistEntry> entries;
    QCOMPARE(unpackPackage(package, path("u"), &entries, record), QString());
    QCOMPARE(total, bytes);
    QCOMPARE(seen.constLast(), bytes);

    const auto cancelAfterFirst = [](qint64, qint64) { return false; };
    QCOMPARE(writeToPackage(package, {{b, 0, 0}, {a, 0, 0}}, &missing, cancelAfterFirst),
             packageCancelledText());
    QCOMPARE(readBytes(package), before);
    QCOMPARE(unpackPackage(package, path("v"), &entries, cancelAfterFirst), packageCancelledText());
    QVERIFY(entries.isEmpty());
    QCOMPARE(namesIn(path("v")), QStringList());
}

QTEST_GUILESS_MAIN(TestPlaylistFile)
#include "tst_playlistfile.moc"
