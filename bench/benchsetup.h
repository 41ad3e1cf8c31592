#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace bench {

// Before the application object exists: one 1920 x 1080 offscreen screen, where the output opens
// full screen as "FULLSCREEN" does, and preferences and data confined to dir.
inline bool prepareFullHdScreen(const QTemporaryDir &dir) {
    const QString screens = dir.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,)"
               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    QStandardPaths::setTestModeEnabled(true);
    return true;
}

// After it: the benchmark's own identity, so it never reads the program's preferences.
inline void setIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Korlami"));
    QCoreApplication::setApplicationName(QStringLiteral("KorlamiBench"));
}

} // namespace bench
