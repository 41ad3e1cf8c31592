#include "pdf/annotationreader.h"

#include <QCryptographicHash>
#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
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

// The text of annotation that carries notes, trimmed, with the lines ended as in the panel;
// nothing for any other annotation. Throws for a malformed dictionary.
std::optional<QString> notesText(QPDFObjectHandle annotation) {
    if (!annotation.isDictionary())
        throw std::runtime_error("not a dictionary");
    QPDFObjectHandle subtype = annotation.getKey("/Subtype");
    if (!subtype.isName())
        throw std::runtime_error("no subtype");
    if (!carriesNotes(subtype.getName()))
        return std::nullopt;
    QPDFObjectHandle contents = annotation.getKey("/Contents");
    if (contents.isNull())
        return std::nullopt;
    if (!contents.isString())
        throw std::runtime_error("contents not a string");
    QString text = QString::fromStdString(contents.getUTF8Value()).trimmed();
    // PDF text strings end lines with a carriage return.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Opens the document on fd, which is closed here or by the library in any case; nothing when the
// descriptor cannot be read from its start.
std::FILE *rewound(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

void process(QPDF &pdf, std::FILE *file, const QString &password) {
    // A damaged file is read as far as it goes; the library's warnings would only go to the
    // engine's standard error.
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    const QByteArray secret = password.toUtf8();
    // The library closes the file from here on, also when it fails.
    pdf.processFile("document", file, true, secret.isEmpty() ? nullptr : secret.constData());
}

} // namespace

QSet<int> pagesWithNotes(int fd, const QString &password, int pages) {
    QSet<int> found;
    std::FILE *file = rewound(fd);
    if (!file)
        return found;
    try {
        QPDF pdf;
        process(pdf, file, password);
        std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
        const int count = int(std::min<size_t>(all.size(), size_t(std::max(0, pages))));
        for (int page = 0; page < count; ++page) {
            try {
                QPDFObjectHandle annots = all[size_t(page)].getObjectHandle().getKey("/Annots");
                const int n = annots.isArray() ? std::min(annots.getArrayNItems(), MaxAnnotationsPerPage) : 0;
                for (int i = 0; i < n && !found.contains(page); ++i) {
                    try {
                        if (notesText(annots.getArrayItem(i)))
                            found.insert(page);
                    } catch (const std::exception &) {
                    }
                }
            } catch (const std::exception &) {
            }
        }
    } catch (const std::exception &) {
    }
    return found;
}

DocumentNotes read(int fd, const QString &password, int pages) {
    DocumentNotes notes;
    notes.annotations.resize(qMax(0, pages));
    notes.contentHash = hashOf(fd);
    std::FILE *file = rewound(fd);
    if (!file) {
        notes.failure = QStringLiteral("the file cannot be read");
        return notes;
    }
    qint64 total = 0;
    try {
        QPDF pdf;
        process(pdf, file, password);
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
                        std::optional<QString> found = notesText(annots.getArrayItem(i));
                        if (!found)
                            continue;
                        QString text = *std::move(found);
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
    }
    return notes;
}

} // namespace annotationreader
