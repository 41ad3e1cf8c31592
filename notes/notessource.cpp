/*
 * Turns note sources into stored numbers' meanings, menu entries and translated names, all from
 * the fixed set of enum values.
 */
#include "notes/notessource.h"

#include <QCoreApplication>

namespace notessource {

// The list is built on the first call and lives until the program ends, so the reference may be
// kept.
const QList<NotesSource> &all() {
    static const QList<NotesSource> sources{NotesSource::None, NotesSource::NotesFile,
                                            NotesSource::Annotations, NotesSource::SplitPage,
                                            NotesSource::NotesPages};
    return sources;
}

// Searches the known sources instead of casting, so a number such as 7 in the settings gives None
// and not a value outside the enum.
NotesSource fromNumber(int number) {
    for (NotesSource source : all())
        if (int(source) == number)
            return source;
    return NotesSource::None;
}

bool isText(NotesSource source) {
    return source == NotesSource::NotesFile || source == NotesSource::Annotations;
}

QString name(NotesSource source) {
    switch (source) {
    case NotesSource::None:
        return QCoreApplication::translate("Notes", "No notes");
    case NotesSource::NotesFile:
        return QCoreApplication::translate("Notes", "My notes file");
    case NotesSource::Annotations:
        return QCoreApplication::translate("Notes", "PDF annotations");
    case NotesSource::SplitPage:
        return QCoreApplication::translate("Notes", "Notes beside the slides");
    case NotesSource::NotesPages:
        return QCoreApplication::translate("Notes", "Notes pages");
    }
    return QString();
}

} // namespace notessource
