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

// Where the notes of a slide sit on a page that carries both, as beamer writes them for a second
// screen.
enum class NotesSide { Right, Left, Bottom, Top };

// The colours of the halves of writeSplitDeck's pages.
inline constexpr unsigned SlideColour = 0x2060c0;
inline constexpr unsigned NotesColour = 0xffd000;

// Writes count pages, each a slide of slidePoints and its notes beside (Right, Left) or below or
// above it (Bottom, Top) on one page twice as wide or twice as high. The slide half is filled with
// SlideColour, the notes half with NotesColour; each half has a black square in its top left
// corner (a tenth of the slide's width) and the text "Slide N" or "Notes N".
bool writeSplitDeck(const QString &path, int count, NotesSide side, QSizeF slidePoints = {400, 300});

// A one-page PDF encrypted with the password "korlami", which QPdfWriter cannot produce.
QString encryptedPdf();

// Confines QStandardPaths and QSettings of this process to fresh folders below a temporary
// directory, so a test never reads or writes the user's preferences or data. Call it first in main
// or initTestCase; the returned path is the temporary root.
QString isolateUserFolders();

} // namespace testpdf
