#pragma once

#include "notes/notesbook.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class QIODevice;

// The operator's notes files in the user's data folder, one per document under the SHA-256 of the
// document's bytes. They are never written into the PDF. Every write replaces the file only once
// the new one is complete, so a crash leaves the last saved notes; a file that cannot be read is
// moved aside, never written over.
class NotesStore final {
    Q_DECLARE_TR_FUNCTIONS(NotesStore)

public:
    // "notes" in the application's data folder.
    static QString defaultFolder();
    explicit NotesStore(QString folder = defaultFolder());

    QString folder() const { return m_folder; }
    QString fileFor(const QString &document) const;

    struct Opened {
        NotesBook book;
        // Why the stored notes could not be used (translated, context "Notes"), empty when they
        // could; what was there is kept aside and named in it.
        QString problem;
        // The notes came from the previous version of the document.
        bool carriedOver = false;
        // False when a file that could not be read could not be moved aside either: saving would
        // write over it.
        bool writable = true;
    };
    // The notes of the document with this hash, named name. When there are none and previous
    // (the hash of the file that last had the document's path) has notes, they are carried over:
    // a PDF made again from its source keeps its notes, and the old file stays as it was.
    Opened open(const QString &document, const QString &name, const QString &previous = {}) const;
    // Writes book to its document's file; returns an empty text, else why not (translated).
    QString save(const NotesBook &book) const;

    // The notes file of document as it is stored, for a playlist package; empty when there is none.
    QByteArray packageBlob(const QString &document) const;
    // Takes notes that came in a package with the document whose hash is document. Pages that
    // the stored notes already have keep their text: nothing the operator wrote here is lost.
    // Returns an empty text, else why the notes were not taken (translated).
    QString adoptPackageBlob(const QByteArray &blob, const QString &document) const;

private:
    QString setAside(const QString &path) const;

    QString m_folder;
};

namespace notesstore {

// The SHA-256 of what device gives from its current position to its end, in lower-case hexadecimal;
// empty when it cannot be read.
QString contentHash(QIODevice *device);
QString contentHash(const QString &path);

} // namespace notesstore
