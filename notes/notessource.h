#pragma once

#include <QList>
#include <QString>

// Where the notes of a slide come from. The numbers are stored per document, so they never change.
enum class NotesSource : int {
    None = 0,
    // The notes file the operator writes in the control window.
    NotesFile = 1,
    // The PDF's text annotations.
    Annotations = 2,
    // Each page holds its slide and, in the other half, its notes.
    SplitPage = 3,
    // Notes pages follow the slides.
    NotesPages = 4,
};

namespace notessource {

// Every source, in the order menus list them.
const QList<NotesSource> &all();
// The source with this stored number, None for any other number.
NotesSource fromNumber(int number);
// Whether the source gives text (the others give a picture of a part of a page).
bool isText(NotesSource source);
// The source's name for menus and the banner, translated.
QString name(NotesSource source);

} // namespace notessource
