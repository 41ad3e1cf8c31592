#include "settings/preferencesstore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class PreferencesStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveReportsWhetherTheStoreHoldsTheValues_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("folderInTheWay");
        QTest::addColumn<bool>("saved");

        QByteArray noise(4096, Qt::Uninitialized);
        QRandomGenerator generator(14);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        QTest::newRow("fresh") << QByteArray() << false << true;
        QTest::newRow("readable") << QByteArray("[window]\nmode=reader\n") << false << true;
        QTest::newRow("random bytes") << noise << false << true;
        QTest::newRow("unwritable") << QByteArray() << true << false;
    }

    void saveReportsWhetherTheStoreHoldsTheValues() {
        QFETCH(QByteArray, before);
        QFETCH(bool, folderInTheWay);
        QFETCH(bool, saved);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        if (!before.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(before), before.size());
        }
        QSettings settings(path, QSettings::IniFormat);
        // A folder in place of the file cannot be written, also not by root.
        if (folderInTheWay)
            QVERIFY(QDir().mkpath(path));
        settings.setValue(QStringLiteral("window/geometry"), QByteArray("placed"));
        QCOMPARE(prefs::save(settings), saved);
        if (saved) {
            const QSettings reread(path, QSettings::IniFormat);
            QCOMPARE(reread.value(QStringLiteral("window/geometry")).toByteArray(), QByteArray("placed"));
        }
    }
};

QTEST_MAIN(PreferencesStoreTest)

#include "tst_preferencesstore.moc"
