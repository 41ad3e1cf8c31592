#pragma once

#include <QDataStream>
#include <QList>
#include <QString>

// One entry of a document's outline (its bookmarks), in the outline's order: depth first, a parent
// before its children.
struct OutlineEntry {
    QString title;
    int page = 0;  // 0-based
    int level = 0; // 0 for a top-level entry

    // The most entries read from one outline; a document with more is cut there.
    static constexpr int Limit = 2000;

    friend bool operator==(const OutlineEntry &a, const OutlineEntry &b) {
        return a.title == b.title && a.page == b.page && a.level == b.level;
    }
};

inline QDataStream &operator<<(QDataStream &stream, const OutlineEntry &entry) {
    return stream << entry.title << qint32(entry.page) << qint32(entry.level);
}

inline QDataStream &operator>>(QDataStream &stream, OutlineEntry &entry) {
    qint32 page = 0;
    qint32 level = 0;
    stream >> entry.title >> page >> level;
    entry.page = page;
    entry.level = level;
    return stream;
}
