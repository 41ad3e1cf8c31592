/*
 * Notes are kept as one text for each page label and are written as an indented JSON object
 * together with the hash and name of their document. fromJson reads what toJson writes, but checks
 * it first; it returns an empty string on success and a translated reason otherwise. Both build on
 * the rule in setText that a page without text has no entry.
 */
#include "notes/notesbook.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QLatin1String kFormat("KorlamiNotes");

} // namespace

void NotesBook::setText(const QString &label, const QString &text) {
    if (text.isEmpty())
        pages.remove(label);
    else
        pages.insert(label, text);
}

QByteArray NotesBook::toJson() const {
    QJsonObject texts;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it)
        texts.insert(it.key(), it.value());
    QJsonObject root;
    root.insert(QLatin1String("format"), kFormat);
    root.insert(QLatin1String("version"), 1);
    root.insert(QLatin1String("document"), document);
    root.insert(QLatin1String("name"), name);
    root.insert(QLatin1String("pages"), texts);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The caller's book is emptied first and filled only at the very end, so after an error it is
// empty, never half read. book must not be null.
QString NotesBook::fromJson(const QByteArray &data, NotesBook *book) {
    *book = NotesBook();
    const auto damaged = [] { return QCoreApplication::translate("Notes", "it is not a notes file"); };
    // Checked before parsing, so an oversized file costs no parsing time or memory.
    if (data.size() > notesbook::MaxFileBytes)
        return QCoreApplication::translate("Notes", "it is larger than a notes file can be");
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return damaged();
    const QJsonObject root = json.object();
    // A missing or non-string value reads as an empty string and so fails here too.
    if (root.value(QLatin1String("format")).toString() != kFormat)
        return damaged();
    const QString document = root.value(QLatin1String("document")).toString();
    if (!notesbook::isDocumentHash(document))
        return damaged();
    const QJsonValue pages = root.value(QLatin1String("pages"));
    // A file without "pages" is a valid book with no notes; null, a list or a text in its place is
    // damage.
    if (!pages.isObject() && !pages.isUndefined())
        return damaged();
    NotesBook read;
    read.document = document;
    read.name = root.value(QLatin1String("name")).toString();
    const QJsonObject texts = pages.toObject();
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        // A text that is not a string is damage, not an empty page: the whole file stays aside
        // rather than lose that page at the next save.
        if (!it.value().isString())
            return damaged();
        read.setText(it.key(), it.value().toString());
    }
    *book = read;
    return QString();
}

namespace notesbook {

bool isDocumentHash(const QString &text) {
    // Upper-case digits are refused. The pattern is compiled once and reused.
    static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{64}$"));
    return hash.match(text).hasMatch();
}

} // namespace notesbook
