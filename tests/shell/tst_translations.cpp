/*
 * Puts a list of languages through the start-up choice of catalogues and checks one text of the
 * program and one of Qt afterwards. Both must turn German together or both stay as they were in
 * the source, and the returned flag must agree with them. The translators live on the one
 * application object that the rows share, so they are removed after each row.
 */
#include "shell/startup.h"

#include <QApplication>
#include <QTest>
#include <QTranslator>

// The catalogues chosen at start-up from the user's languages, most preferred first.
class TranslationsTest final : public QObject {
    Q_OBJECT

    static QString own() {
        return QCoreApplication::translate("PlaylistFile", "The package is damaged or incomplete.");
    }
    // A text of Qt's own catalogue, as its standard dialogs show it.
    static QString qt() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

private Q_SLOTS:
    // A translator removes itself from the application as it is deleted, so the next row reads its
    // source texts untranslated.
    void cleanup() { qDeleteAll(qApp->findChildren<QTranslator *>()); }

    void chosenFromTheLanguages_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("german");
        QTest::newRow("German") << QStringList{QStringLiteral("de-DE")} << true;
        QTest::newRow("German of another region") << QStringList{QStringLiteral("de-AT")} << true;
        QTest::newRow("no catalogue, then German")
            << QStringList{QStringLiteral("fr-FR"), QStringLiteral("de-DE")} << true;
        QTest::newRow("unknown, then German")
            << QStringList{QStringLiteral("xx"), QStringLiteral("de")} << true;
        // German is available here but comes second: English ends the search, and the source texts
        // stay.
        QTest::newRow("English before German")
            << QStringList{QStringLiteral("en-GB"), QStringLiteral("de-DE")} << false;
        QTest::newRow("no catalogue at all") << QStringList{QStringLiteral("fr-FR")} << false;
        QTest::newRow("no language") << QStringList() << false;
    }

    void chosenFromTheLanguages() {
        QFETCH(QStringList, languages);
        QFETCH(bool, german);
        // Read before anything is installed, as these are the texts that a row without German must
        // still show.
        const QString ownSource = own();
        const QString qtSource = qt();

        QCOMPARE(shell::installTranslations(*qApp, languages), german);
        if (german) {
            QCOMPARE(own(), QStringLiteral("Das Paket ist beschädigt oder unvollständig."));
            QCOMPARE(qt(), QStringLiteral("Abbrechen"));
        } else {
            QCOMPARE(own(), ownSource);
            QCOMPARE(qt(), qtSource);
        }
    }
};

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
