#pragma once

#include "pdf/documentnotes.h"

#include <QSet>
#include <QString>

// Reads the hash of a document's bytes and the texts of its annotations, which the page renderer
// cannot give, with a PDF structure library. It runs beside the renderer, on a thread of its own,
// so a document with thousands of annotations never holds a page up. Whatever a document holds, it
// returns: a malformed annotation is left out and counted, a document the library cannot read at
// all gives its reason in failure.
namespace annotationreader {

// Limits that keep one answer small enough for the notes panel and the socket.
inline constexpr int MaxAnnotationsPerPage = 5000;
inline constexpr int MaxTextChars = 20000;
inline constexpr int MaxPageChars = 200000;
inline constexpr qint64 MaxDocumentChars = 4000000;

// Reads the document open on fd (a duplicate the reader closes), from its start, with password
// for an encrypted one; pages is the renderer's page count, which the result keeps to.
DocumentNotes read(int fd, const QString &password, int pages);

// The pages (0-based, below pages) of the document open on fd (a duplicate the reader closes) that
// read gives notes for. The renderer draws annotations all or none, and on such a page it draws
// the notes themselves: a text box's text, a text note's icon. Nothing when the document cannot be
// read.
QSet<int> pagesWithNotes(int fd, const QString &password, int pages);

} // namespace annotationreader
