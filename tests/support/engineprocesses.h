#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <unistd.h>

// The PDF engine processes this process started that are still there (zombies aside).
inline QList<qint64> engineProcesses() {
    QList<qint64> engines;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ..."; the name is cut to 15 characters.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (line.contains("(korlami-pdf-eng)") && fields.size() > 1 && fields.at(0) != "Z" &&
            fields.at(1).toLongLong() == ::getpid())
            engines.append(entry.toLongLong());
    }
    return engines;
}
