/*
 * Checks saving of preferences against real files. The first test calls prefs::save on a fresh,
 * readable, garbled or blocked path and compares its answer; the second lets a PreferencesSaver
 * save in the background, makes writing fail, and follows its signals until a later change brings
 * every value to disk. The second depends on its order: one good save, the obstacle, two failed
 * changes, the obstacle's removal, then a fourth change.
 */
#include "settings/preferencesstore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// A file that cannot be opened reads as empty, so a polling check simply tries again while it does
// not exist yet.
QByteArray onDisk(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PreferencesStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveReportsWhetherTheStoreHoldsTheValues_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("folderInTheWay");
        QTest::addColumn<bool>("saved");

        QByteArray noise(4096, Qt::Uninitialized);
        // The fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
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

    // Two ways a save fails without root being able to write anyway: a file where the preferences
    // folder should be, and a file size limit below the file's size, which fails the write itself
    // as a full disk does (with EFBIG in place of ENOSPC).
    void saverTellsFailuresAndWritesEverythingOnceItCan_data() {
        QTest::addColumn<bool>("sizeLimit");
        QTest::newRow("file in place of the folder") << false;
        QTest::newRow("file size limit, as a full disk") << true;
    }

    void saverTellsFailuresAndWritesEverythingOnceItCan() {
        QFETCH(bool, sizeLimit);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Korlami"));
        const QString path = folder + QStringLiteral("/prefs.conf");
        QVERIFY(QDir().mkpath(folder));
        QSettings settings(path, QSettings::IniFormat);
        PreferencesSaver saver(&settings);
        QSignalSpy failed(&saver, &PreferencesSaver::saveFailed);
        QSignalSpy recovered(&saver, &PreferencesSaver::saveRecovered);
        settings.setValue(QStringLiteral("a/first"), 1);
        // Lets the event loop run until the first value is on disk, so the later failures hit a
        // store that has worked and a file that exists.
        QTRY_VERIFY(onDisk(path).contains("first=1"));

        std::function<void()> unblock;
        rlimit saved{};
        // The default action of SIGXFSZ ends the process; with the signal ignored, the write
        // returns an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (sizeLimit) {
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit small = saved;
            // Only the soft limit drops, so it can be raised again without privileges. The 100
            // characters of a/second alone exceed 64 bytes.
            small.rlim_cur = 64;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            unblock = [&] { setrlimit(RLIMIT_FSIZE, &saved); };
        } else {
            QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            unblock = [&] {
                // The rename needs the name free, so the blocking file goes first.
                QFile::remove(folder) && QDir().rename(folder + QStringLiteral(".away"), folder);
            };
        }
        settings.setValue(QStringLiteral("a/second"), QString(100, QLatin1Char('x')));
        // Results are kept in variables while the obstacle stands: a failing QVERIFY would return
        // at once and leave the size limit or the ignored signal in force for the whole process.
        const bool saidOnce = QTest::qWaitFor([&] { return failed.size() == 1; });
        settings.setValue(QStringLiteral("a/third"), 3);
        const bool saidAgain = QTest::qWaitFor([&] { return failed.size() == 2; });
        const bool savedWhileBlocked = prefs::save(settings);
        unblock();
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(saidOnce);
        QVERIFY(saidAgain);
        QVERIFY(!savedWhileBlocked);
        QVERIFY(saver.failing());
        QVERIFY(recovered.isEmpty());
        // No events are processed between unblock and this check, so no later attempt can have
        // saved a/third yet.
        QVERIFY(!onDisk(path).contains("third"));

        // The new change prompts the next attempt, which must also carry the two values that
        // failed before.
        settings.setValue(QStringLiteral("a/fourth"), 4);
        QTRY_COMPARE(recovered.size(), 1);
        QVERIFY(!saver.failing());
        const QByteArray written = onDisk(path);
        for (const char *line : {"first=1", "second=xxx", "third=3", "fourth=4"})
            QVERIFY2(written.contains(line), line);
        // The failure QSettings keeps reporting is over: the store holds everything.
        QCOMPARE(settings.status(), QSettings::AccessError);
        QVERIFY(prefs::save(settings));
        QCOMPARE(failed.size(), 2);
    }
};

QTEST_MAIN(PreferencesStoreTest)

#include "tst_preferencesstore.moc"
