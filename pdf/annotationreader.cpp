#include "pdf/annotationreader.h"

#include <QCryptographicHash>
#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <utility>

#include <unistd.h>

namespace annotationreader {
namespace {

// The annotations whose contents are the author's words about the page: text notes, text boxes and
// the markup annotations, whose contents say why a passage was marked. Links, form fields, pop-ups
// (which only show their parent's text) and media carry none.
bool carriesNotes(const std::string &subtype) {
    static const std::set<std::string> kinds{
        "/Text",     "/FreeText",  "/Line",           "/Square",   "/Circle",    "/Polygon",
        "/PolyLine", "/Highlight", "/Underline",      "/Squiggly", "/StrikeOut", "/Stamp",
        "/Caret",    "/Ink",       "/FileAttachment", "/Sound",    "/Redact"};
    return kinds.count(subtype) > 0;
}

QString hashOf(int fd) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(0))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

DocumentNotes read(int fd, const QString &password, int pages) {
    DocumentNotes notes;
    notes.annotations.resize(qMax(0, pages));
    notes.contentHash = hashOf(fd);
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        notes.failure = QStringLiteral("the file cannot be read");
        return notes;
    }
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        notes.failure = QStringLiteral("the file cannot be read");
        return notes;
    }
    qint64 total = 0;
    try {
        QPDF pdf;
        // A damaged file is read as far as it goes; the library's warnings would only go to the
        // engine's standard error.
        pdf.setSuppressWarnings(true);
        pdf.setAttemptRecovery(true);
        const QByteArray secret = password.toUtf8();
        // The library closes the file from here on, also when it fails.
        std::FILE *owned = std::exchange(file, nullptr);
        pdf.processFile("document", owned, true, secret.isEmpty() ? nullptr : secret.constData());
        std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
        const int count = int(std::min<size_t>(all.size(), size_t(notes.annotations.size())));
        for (int page = 0; page < count; ++page) {
            QStringList &texts = notes.annotations[page];
            qint64 pageChars = 0;
            try {
                QPDFObjectHandle annots = all[size_t(page)].getObjectHandle().getKey("/Annots");
                if (!annots.isArray())
                    continue;
                const int n = annots.getArrayNItems();
                if (n > MaxAnnotationsPerPage)
                    notes.truncated = true;
                for (int i = 0; i < std::min(n, MaxAnnotationsPerPage); ++i) {
                    // One malformed dictionary costs its own text only.
                    try {
                        QPDFObjectHandle annotation = annots.getArrayItem(i);
                        if (!annotation.isDictionary()) {
                            ++notes.malformed;
                            continue;
                        }
                        QPDFObjectHandle subtype = annotation.getKey("/Subtype");
                        if (!subtype.isName()) {
                            ++notes.malformed;
                            continue;
                        }
                        if (!carriesNotes(subtype.getName()))
                            continue;
                        QPDFObjectHandle contents = annotation.getKey("/Contents");
                        if (contents.isNull())
                            continue;
                        if (!contents.isString()) {
                            ++notes.malformed;
                            continue;
                        }
                        QString text = QString::fromStdString(contents.getUTF8Value()).trimmed();
                        // PDF text strings end lines with a carriage return.
                        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                        if (text.isEmpty())
                            continue;
                        if (text.size() > MaxTextChars) {
                            text.truncate(MaxTextChars);
                            text.append(QChar(0x2026));
                            notes.truncated = true;
                        }
                        if (pageChars + text.size() > MaxPageChars ||
                            total + text.size() > MaxDocumentChars) {
                            notes.truncated = true;
                            break;
                        }
                        pageChars += text.size();
                        total += text.size();
                        texts.append(text);
                    } catch (const std::exception &) {
                        ++notes.malformed;
                    }
                }
            } catch (const std::exception &) {
                ++notes.malformed;
            }
        }
    } catch (const std::exception &error) {
        notes.failure = QString::fromLocal8Bit(error.what());
        if (file)
            std::fclose(file);
    }
    return notes;
}

} // namespace annotationreader
