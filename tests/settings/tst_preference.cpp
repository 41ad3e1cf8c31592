/*
 * Checks that integer preferences stay within their range both when read and when written, and
 * that missing keys give a default. Each test opens its own INI file in a temporary folder the
 * tests share, so no test sees values stored by another.
 */
#include "settings/preferences.h"

#include <QTemporaryDir>
#include <QTest>

class PreferenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void integersAreClampedWhenRead_data();
    void integersAreClampedWhenRead();
    void writesAreClamped();
    void otherTypesFallBackWhenMissing();

private:
    QTemporaryDir m_dir;
};

void PreferenceTest::integersAreClampedWhenRead_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QVariant() << 140;
    QTest::newRow("in range") << QVariant(300) << 300;
    QTest::newRow("above") << QVariant(5000) << 1000;
    QTest::newRow("below") << QVariant(-3) << 0;
    // The number does not fit a 64-bit integer, so a plain integer conversion fails; the result
    // must still be the upper bound 1000, not the default 140 that "fast" gives.
    QTest::newRow("huge text") << QVariant(QStringLiteral("99999999999999999999")) << 1000;
    QTest::newRow("huge negative") << QVariant(QStringLiteral("-99999999999999999999")) << 0;
    QTest::newRow("not a number") << QVariant(QStringLiteral("fast")) << 140;
    QTest::newRow("fraction") << QVariant(QStringLiteral("12.7")) << 12;
}

void PreferenceTest::integersAreClampedWhenRead() {
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QSettings settings(m_dir.filePath(QStringLiteral("read.ini")), QSettings::IniFormat);
    // The rows share read.ini, so the value of the row before has to go; "missing" relies on the
    // key being absent.
    settings.clear();
    if (stored.isValid())
        settings.setValue(prefs::inputDebounceMs.key(), stored);
    QCOMPARE(prefs::inputDebounceMs.read(settings), expected);
}

void PreferenceTest::writesAreClamped() {
    QSettings settings(m_dir.filePath(QStringLiteral("write.ini")), QSettings::IniFormat);
    prefs::transitionMs.write(settings, 50);
    // Read by raw key, past the preference's own clamping, so 100 proves that 50 was raised before
    // it was stored.
    QCOMPARE(settings.value(QStringLiteral("transition/ms")).toInt(), 100);
    prefs::transitionEffect.write(settings, 9);
    QCOMPARE(prefs::transitionEffect.read(settings), 5);
    prefs::timerAutoStart.write(settings, true);
    QVERIFY(prefs::timerAutoStart.read(settings));
}

void PreferenceTest::otherTypesFallBackWhenMissing() {
    QSettings settings(m_dir.filePath(QStringLiteral("missing.ini")), QSettings::IniFormat);
    QVERIFY(prefs::inputIgnoreText.read(settings));
    QVERIFY(prefs::recentFiles.read(settings).isEmpty());
    prefs::recentFiles.write(settings, {QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")});
    QCOMPARE(prefs::recentFiles.read(settings).size(), 2);
}

QTEST_GUILESS_MAIN(PreferenceTest)
#include "tst_preference.moc"
