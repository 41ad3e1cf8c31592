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

// Where a deck keeps the notes of its slides: beside (Right, Left), below or above (Bottom, Top) the
// slide on one page, as beamer writes them for a second screen, or on pages of their own after all
// the slides (PagesAfter), as an office suite exports notes pages.
enum class NotesSide { Right, Left, Bottom, Top, PagesAfter };

// The colours of writeNotesDeck's slides and notes.
inline constexpr unsigned SlideColour = 0x2060c0;
inline constexpr unsigned NotesColour = 0xffffff;

// Writes count slides of slidePoints with their notes where side says; notes pages after the slides
// are portrait pages of the slide's width. A slide is filled with SlideColour, its notes with
// NotesColour, like notes on paper; each has a black square in its top left corner (a tenth of
// the slide's width) and the text "Slide N" or "Notes N".
bool writeNotesDeck(const QString &path, int count, NotesSide side, QSizeF slidePoints = {400, 300});

// A one-page PDF encrypted with the password "korlami", which QPdfWriter cannot produce.
QString encryptedPdf();

// Confines QStandardPaths and QSettings of this process to fresh folders below a temporary
// directory, so a test never reads or writes the user's preferences or data. Call it first in main
// or initTestCase; the returned path is the temporary root.
QString isolateUserFolders();

} // namespace testpdf
