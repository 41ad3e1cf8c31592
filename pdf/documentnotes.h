#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What the engine reads of the open document for its speaker notes, beside the pages: the hash of
// its bytes (the name of its notes file), its page labels and the texts of its annotations.
struct DocumentNotes {
    // The SHA-256 of the bytes the engine opened, in lower-case hexadecimal; empty when they could
    // not be read.
    QString contentHash;
    // One label per page, empty where the document gives the page none.
    QStringList labels;
    // Per page, the texts of its text annotations and of the contents of its markup annotations,
    // in the order the page lists them.
    QList<QStringList> annotations;
    // Why the annotations could not be read at all (the library's own words), empty when they were.
    QString failure;
    // Annotations left out because their dictionary is malformed.
    int malformed = 0;
    // Texts cut short, or annotations left out, to stay within what the notes panel shows.
    bool truncated = false;
};

Q_DECLARE_METATYPE(DocumentNotes)
