#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The notes the operator wrote for one document: plain text with light Markdown, one text per page
// label. A label, not a page number, names the page, so that notes stay with their slide when the
// PDF is made again with slides added before it; the overlay steps of one slide share a label and
// so share their notes.
struct NotesBook {
    // The SHA-256 of the document's bytes, in lower-case hexadecimal.
    QString document;
    // The document's file name when the notes were last written, for the operator who finds the
    // file in the data folder.
    QString name;
    QMap<QString, QString> pages;

    QString text(const QString &label) const { return pages.value(label); }
    // Sets the text of label; an empty text removes the page.
    void setText(const QString &label, const QString &text);
    bool isEmpty() const { return pages.isEmpty(); }

    QByteArray toJson() const;
    // Reads what toJson wrote; returns an empty text on success, else what is wrong with data
    // (translated, context "Notes"), and then book is left empty.
    static QString fromJson(const QByteArray &data, NotesBook *book);

    friend bool operator==(const NotesBook &a, const NotesBook &b) {
        return a.document == b.document && a.name == b.name && a.pages == b.pages;
    }
    friend bool operator!=(const NotesBook &a, const NotesBook &b) { return !(a == b); }
};

namespace notesbook {

// The most bytes a notes file may hold; a larger one is not read (and not lost: it stays aside).
inline constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

// Whether text is a document hash as NotesBook::document holds it.
bool isDocumentHash(const QString &text);

} // namespace notesbook
