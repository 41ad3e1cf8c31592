#pragma once

// Hand-written PDFs for the shapes QPdfWriter cannot produce: broken page trees, documents whose
// page count lies, and pages with content streams of any kind.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace rawpdf {

// Writes objects 1..n (object 1 is the catalog) with a correct cross-reference table.
inline bool write(const QString &path, const QList<QByteArray> &objects) {
    QByteArray out("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

// One real page of 200 x 100 points at the end of a chain of depth page-tree nodes that all claim
// to hold claimedPages pages. The engine believes the count, and looking up each missing page walks
// the whole chain, so the load takes time proportional to depth x claimedPages; the missing pages
// have no size.
inline bool writeChain(const QString &path, int depth, int claimedPages) {
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int i = 0; i < depth; ++i) {
        const int self = 2 + i;
        QByteArray node = "<< /Type /Pages /Kids [" + QByteArray::number(self + 1) + " 0 R] /Count " +
                          QByteArray::number(claimedPages);
        if (i > 0)
            node += " /Parent " + QByteArray::number(self - 1) + " 0 R";
        objects.append(node + " >>");
    }
    objects.append("<< /Type /Page /Parent " + QByteArray::number(depth + 1) +
                   " 0 R /MediaBox [0 0 200 100] >>");
    return write(path, objects);
}

// A root page-tree node that lists itself among its kids, before its one page. The engine walks the
// cycle until its depth limit at every level, which keeps a load of these few hundred bytes busy for
// minutes at full CPU, holding the engine's process-wide lock.
inline bool writeSelfKid(const QString &path) {
    return write(path,
                 {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 3 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>"});
}

// A stream object holding data, packed with Flate when flate is set.
inline QByteArray stream(const QByteArray &data, bool flate) {
    // qCompress puts the unpacked length in front of the zlib stream that Flate is.
    const QByteArray body = flate ? qCompress(data, 9).mid(4) : data;
    return "<< /Length " + QByteArray::number(body.size()) + (flate ? " /Filter /FlateDecode" : "") +
           " >>\nstream\n" + body + "\nendstream";
}

// A page of 200 x 100 points that fills itself blue.
inline QByteArray bluePage() {
    return stream("0 0 1 rg 0 0 200 100 re f\n", false);
}

// Pages of 200 x 100 points, one for each content stream object given; an empty one makes a page
// without content.
inline bool writeContents(const QString &path, const QList<QByteArray> &contents) {
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray kids;
    for (const QByteArray &content : contents) {
        const int page = int(objects.size()) + 1;
        kids += QByteArray::number(page) + " 0 R ";
        QByteArray dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100]";
        if (!content.isEmpty())
            dict += " /Contents " + QByteArray::number(page + 1) + " 0 R";
        objects.append(dict + " >>");
        if (!content.isEmpty())
            objects.append(content);
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(contents.size()) + " >>";
    return write(path, objects);
}

// Pages of 200 x 100 points that fill themselves blue, one for each list of annotations given; each
// annotation is the body of its dictionary (written inline in the page's /Annots array), and
// labels, when not empty, become the document's page labels as /PageLabels number tree entries
// ("0 << /P (A-) /S /D >>").
inline bool writeAnnotated(const QString &path, const QList<QList<QByteArray>> &annotations,
                           const QByteArray &labels = {}) {
    QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R";
    if (!labels.isEmpty())
        catalog += " /PageLabels << /Nums [" + labels + "] >>";
    QList<QByteArray> objects{catalog + " >>", {}, bluePage()};
    QByteArray kids;
    for (const QList<QByteArray> &page : annotations) {
        kids += QByteArray::number(objects.size() + 1) + " 0 R ";
        QByteArray annots;
        for (const QByteArray &annotation : page)
            annots += "<< " + annotation + " >> ";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 3 0 R /Annots [" +
                       annots + "] >>");
    }
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(annotations.size()) + " >>";
    return write(path, objects);
}

// A text note at the page's top left corner saying text (a PDF string, with its brackets).
inline QByteArray textNote(const QByteArray &text) {
    return "/Type /Annot /Subtype /Text /Rect [10 70 30 90] /Contents " + text;
}

// A document without pages.
inline bool writeEmpty(const QString &path) {
    return write(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

} // namespace rawpdf
