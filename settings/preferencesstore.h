#pragma once

class QSettings;

namespace prefs {

// Writes every pending change to the store and tells whether the store now holds them. A store that
// was damaged when it was read keeps reporting its read error after a successful write, so that
// error alone is not taken as a failed save: the store is read back to decide.
bool save(QSettings &settings);

} // namespace prefs
