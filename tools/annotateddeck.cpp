/*
 * Writes a sample deck whose pages carry speaker notes as PDF text annotations. The plain deck
 * goes to a temporary file beside the target, qpdf adds a note from speakerNote to each page, and
 * the result is written to the target path.
 */
#include "tools/deck.h"

#include <QFile>
#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace deck {

// slide is 0-based, while the text counts from 1.
QString speakerNote(int slide) {
    QString note = QStringLiteral("Slide %1: greet the room, name the point of this slide, then hand "
                                  "over to the figure.\nMention the numbers only if asked.")
                       .arg(slide + 1);
    // The fourth slide talks long, so its notes scroll.
    if (slide % SampleSlides == 3) {
        for (int line = 1; line <= 40; ++line)
            note +=
                QStringLiteral("\nPoint %1 of the long explanation (\u00fcber alle Stationen).").arg(line);
    }
    return note;
}

bool writeAnnotatedDeck(const QString &path, int pages) {
    const QString plain = path + QStringLiteral(".plain");
    if (!writeSampleDeck(plain, pages))
        return false;
    bool written = false;
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(plain).constData());
        std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
        for (size_t i = 0; i < all.size(); ++i) {
            QPDFObjectHandle note = QPDFObjectHandle::parse(
                "<< /Type /Annot /Subtype /Text /Rect [8 510 26 528] /Name /Comment /T (Speaker) >>");
            // toStdString gives UTF-8, which newUnicodeString expects, so the "ü" in the long note
            // survives.
            note.replaceKey("/Contents",
                            QPDFObjectHandle::newUnicodeString(speakerNote(int(i)).toStdString()));
            QPDFObjectHandle page = all[i].getObjectHandle();
            // A page that already has annotations keeps them; the note is appended.
            if (!page.getKey("/Annots").isArray())
                page.replaceKey("/Annots", QPDFObjectHandle::newArray());
            page.getKey("/Annots").appendItem(pdf.makeIndirectObject(note));
        }
        // The writer keeps the name's pointer until write() opens the file.
        const QByteArray outputName = QFile::encodeName(path);
        QPDFWriter writer(pdf, outputName.constData());
        writer.write();
        written = true;
    } catch (const std::exception &) {
        written = false;
    }
    // qpdf reads the plain file lazily, so it must stay until write() is done. By this line the
    // QPDF object has gone out of scope, and the file is removed after a failure as well.
    QFile::remove(plain);
    return written;
}

} // namespace deck
