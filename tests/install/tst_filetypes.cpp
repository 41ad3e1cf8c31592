#include "playlist/playlistfile.h"
#include "testpdf.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

// The desktop recognises the program's files through the installed shared-mime-info description,
// by name and, for a file that lost its suffix, by its first bytes as this program writes them.
class TestFileTypes final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        const QString base = testpdf::isolateUserFolders();
        // Only the program's own description: what the test finds comes from it alone.
        const QString mimeDir = base + QStringLiteral("/share/mime/packages");
        QVERIFY(QDir().mkpath(mimeDir));
        QVERIFY(QFile::copy(QStringLiteral(KORLAMI_MIME_XML), mimeDir + QStringLiteral("/korlami.xml")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(base + QStringLiteral("/share")));
        qputenv("QT_NO_MIME_CACHE", "1");

        QVERIFY(m_dir.isValid());
        // The package only carries the bytes; what they are does not matter here.
        const QString pdf = path(QStringLiteral("talk.pdf"));
        QFile pdfFile(pdf);
        QVERIFY(pdfFile.open(QIODevice::WriteOnly));
        pdfFile.write("%PDF-1.4\n%%EOF\n");
        pdfFile.close();
        const QList<PlaylistEntry> entries{{pdf, 10, 1}};
        QCOMPARE(writeToPlaylistFile(path(QStringLiteral("saved.kplaylist")), entries), QString());
        int missing = -1;
        QCOMPARE(writeToPackage(path(QStringLiteral("saved.kpack")), entries, &missing), QString());
        QVERIFY(QFile::copy(path(QStringLiteral("saved.kplaylist")), path(QStringLiteral("playlist.dat"))));
        QVERIFY(QFile::copy(path(QStringLiteral("saved.kpack")), path(QStringLiteral("package.dat"))));
        for (const auto &[name, content] :
             {std::pair{"compact.dat", R"({"format":"KorlamiPlaylist","items":[]})"},
              std::pair{"other.json", R"({"format": "KorlamiPlaylists", "items": []})"},
              std::pair{"other.dat", "KORLAMIPACK2\n...."}, std::pair{"empty.kpack", ""},
              std::pair{"empty.kplaylist", ""}}) {
            QFile file(path(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
    }

    void recognised_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        const QString playlist = QStringLiteral("application/x-korlami-playlist");
        const QString package = QStringLiteral("application/x-korlami-package");
        QTest::newRow("saved playlist") << "saved.kplaylist" << playlist;
        QTest::newRow("saved package") << "saved.kpack" << package;
        QTest::newRow("playlist by name alone") << "empty.kplaylist" << playlist;
        QTest::newRow("package by name alone") << "empty.kpack" << package;
        QTest::newRow("playlist by content") << "playlist.dat" << playlist;
        QTest::newRow("package by content") << "package.dat" << package;
        QTest::newRow("compact playlist by content") << "compact.dat" << playlist;
        // An empty type: anything but one of the program's own.
        QTest::newRow("other JSON") << "other.json" << QString();
        QTest::newRow("other magic") << "other.dat" << QString();
    }

    void recognised() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        const QString found = QMimeDatabase().mimeTypeForFile(path(name)).name();
        if (type.isEmpty())
            QVERIFY2(!found.startsWith(QLatin1String("application/x-korlami")), qPrintable(found));
        else
            QCOMPARE(found, type);
    }

    void describedForTheFileManager_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("playlist") << "application/x-korlami-playlist";
        QTest::newRow("package") << "application/x-korlami-package";
    }

    // Each type has an icon of its own, which the installed icon theme carries under that name.
    void describedForTheFileManager() {
        QFETCH(QString, type);
        const QMimeType found = QMimeDatabase().mimeTypeForName(type);
        QVERIFY(found.isValid());
        QCOMPARE(found.inherits(QStringLiteral("application/json")),
                 type.endsWith(QLatin1String("playlist")));
        QVERIFY(!found.comment().isEmpty());
        QCOMPARE(found.iconName(), QString(type).replace(QLatin1Char('/'), QLatin1Char('-')));
    }
};

QTEST_GUILESS_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
