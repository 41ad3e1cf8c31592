#include "settings/preferencesstore.h"

#include <QSettings>

namespace prefs {

bool save(QSettings &settings) {
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        return true;
    case QSettings::AccessError:
        return false;
    case QSettings::FormatError:
        break;
    }
    // Only the first error is kept, so a write that failed after a read error shows no error of
    // its own; a store that can be read cleanly now has been rewritten.
    const QSettings stored(settings.fileName(), settings.format());
    return stored.status() == QSettings::NoError;
}

} // namespace prefs
