/*
 * Reads and writes one JSON notes file per document, named after the document's hash. Opening
 * looks for the document's own file, then for that of the previous version, and checks that the
 * contents name the expected document before the pages are used. What cannot be used is reported
 * as text beside an empty book rather than as a failure. Saving, carrying over and taking notes
 * from a package all end in the same save(), which replaces a file in one step.
 */
#include "notes/notesstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString NotesStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/notes");
}

NotesStore::NotesStore(QString folder)
    : m_folder(std::move(folder)) {}

QString NotesStore::fileFor(const QString &document) const {
    return m_folder + QLatin1Char('/') + document + QLatin1String(".json");
}

// Moves a notes file that cannot be used out of the way, under a name of its own; returns that name,
// empty when it could not be moved.
QString NotesStore::setAside(const QString &path) const {
    // The time in UTC makes the name; when it is taken, "-2", "-3" and so on are added until a
    // free one is found. QFile::rename does not replace an existing file, so an earlier one set
    // aside is kept.
    const QString stem = path + QLatin1String(".unreadable-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmss"));
    QString target = stem;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

NotesStore::Opened NotesStore::open(const QString &document, const QString &name,
                                    const QString &previous) const {
    Opened opened;
    opened.book.document = document;
    opened.book.name = name;
    const QString path = fileFor(document);
    QString from = path;
    // The previous version is looked at only when this document has no file of its own. Its hash
    // must have the right form, since it becomes part of a file name.
    if (!QFileInfo::exists(path)) {
        if (previous.isEmpty() || previous == document || !notesbook::isDocumentHash(previous) ||
            !QFileInfo::exists(fileFor(previous)))
            return opened;
        from = fileFor(previous);
        opened.carriedOver = true;
    }
    QFile file(from);
    QString problem;
    NotesBook book;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else if (file.size() > notesbook::MaxFileBytes) {
        problem = tr("it is larger than a notes file can be");
    } else {
        problem = NotesBook::fromJson(file.readAll(), &book);
        const QString expected = opened.carriedOver ? previous : document;
        // A file carried over must name the old hash, one of its own the new hash; a file copied
        // under another document's name is refused.
        if (problem.isEmpty() && book.document != expected)
            problem = tr("it belongs to another document");
    }
    // Closed before it may be renamed below, as Windows does not rename a file that is open here.
    file.close();
    if (problem.isEmpty()) {
        // Only the pages are taken: the hash and name stay those of the document being opened, so
        // a later save goes to its own file.
        opened.book.pages = book.pages;
        if (opened.carriedOver) {
            // The new version gets a file of its own at once; the old one stays for the old PDF.
            const QString error = save(opened.book);
            if (!error.isEmpty())
                opened.problem = error;
        }
        return opened;
    }
    opened.carriedOver = false;
    if (from != path) {
        // The old version's notes stay where they are; the new version starts without notes.
        opened.problem = tr("The notes of the earlier version of this PDF (%1) cannot be used: %2.")
                             .arg(QDir::toNativeSeparators(from), problem);
        return opened;
    }
    const QString aside = setAside(path);
    if (aside.isEmpty()) {
        // The unusable file still holds the name that save() would replace, so the caller must not
        // save.
        opened.writable = false;
        opened.problem = tr("The notes file %1 cannot be used: %2. It is left as it is, and notes "
                            "written now are not saved.")
                             .arg(QDir::toNativeSeparators(path), problem);
    } else {
        opened.problem = tr("The notes file %1 cannot be used: %2. It is kept as %3, and notes written "
                            "now go to a new file.")
                             .arg(QDir::toNativeSeparators(path), problem, QDir::toNativeSeparators(aside));
    }
    return opened;
}

QString NotesStore::save(const NotesBook &book) const {
    // The hash becomes the file name, so a book without a proper one is refused before the disk is
    // touched.
    if (!notesbook::isDocumentHash(book.document))
        return tr("The notes could not be saved: the document is not known.");
    if (!QDir().mkpath(m_folder))
        return tr("The notes could not be saved: the folder %1 cannot be made.")
            .arg(QDir::toNativeSeparators(m_folder));
    QSaveFile file(fileFor(book.document));
    const QByteArray data = book.toJson();
    // QSaveFile writes to a temporary file that takes the real name only in commit(). When opening
    // or writing fails, commit() is not reached and the previous notes remain.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return tr("The notes could not be saved: %1").arg(file.errorString());
    return QString();
}

QByteArray NotesStore::packageBlob(const QString &document) const {
    if (!notesbook::isDocumentHash(document))
        return {};
    QFile file(fileFor(document));
    if (!file.open(QIODevice::ReadOnly) || file.size() > notesbook::MaxFileBytes)
        return {};
    const QByteArray data = file.readAll();
    // Only notes that would be read back go into a package.
    NotesBook book;
    if (!NotesBook::fromJson(data, &book).isEmpty() || book.document != document || book.isEmpty())
        return {};
    return data;
}

QString NotesStore::adoptPackageBlob(const QByteArray &blob, const QString &document) const {
    NotesBook incoming;
    QString problem = NotesBook::fromJson(blob, &incoming);
    if (problem.isEmpty() && incoming.document != document)
        problem = tr("they belong to another document");
    if (!problem.isEmpty())
        return tr("The notes in the package were not taken: %1.").arg(problem);
    // Opened without a previous hash, so nothing is carried over from another version here. A
    // damaged local file is moved aside on the way.
    const Opened here = open(document, incoming.name);
    if (!here.writable)
        return here.problem;
    NotesBook merged = here.book;
    // Asked after open(), which may have moved the file away; a missing file is written even if
    // the package adds no page.
    bool changed = !QFileInfo::exists(fileFor(document));
    for (auto it = incoming.pages.cbegin(); it != incoming.pages.cend(); ++it) {
        // With pages "1" and "2" stored and "2" and "3" in the package, the result has the stored
        // "1" and "2" and the package's "3".
        if (merged.pages.contains(it.key()))
            continue;
        merged.setText(it.key(), it.value());
        changed = true;
    }
    if (merged.name.isEmpty())
        merged.name = incoming.name;
    const QString error = changed ? save(merged) : QString();
    return here.problem.isEmpty() ? error : here.problem;
}

namespace notesstore {

QString contentHash(QIODevice *device) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData() reads from the device's current position, so a device already read in part gives
    // the hash of the rest only.
    if (!device || !hash.addData(device))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString contentHash(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return contentHash(&file);
}

} // namespace notesstore
