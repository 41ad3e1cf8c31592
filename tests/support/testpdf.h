#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace testpdf {

// One page of a generated PDF: its size in points and the text written on it.
struct Page {
    QSizeF points{595, 842};
    QString text;
};

// Writes a PDF with the given pages to path; returns false when the file cannot be written.
bool write(const QString &path, const QList<Page> &pages);

// Writes a PDF of count pages of the given size, each showing "Page N".
bool writePages(const QString &path, int count, QSizeF points = {595, 842});

// A one-page PDF encrypted with the password "korlami", which QPdfWriter cannot produce.
QString encryptedPdf();

// Confines QStandardPaths and QSettings of this process to fresh folders below a temporary
// directory, so a test never reads or writes the user's preferences or data. Call it first in main
// or initTestCase; the returned path is the temporary root.
QString isolateUserFolders();

} // namespace testpdf
