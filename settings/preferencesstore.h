#pragma once

#include <QObject>

class QSettings;

namespace prefs {

// Writes every pending change to the store and tells whether the store now holds them. QSettings
// keeps the first error it met for the object's whole life, so neither a read error of a damaged
// store nor an earlier failed write is taken as a failed save: the store is then asked again
// through a fresh object, which writes what is still pending and reports on that write alone.
bool save(QSettings &settings);

} // namespace prefs

// Saves the preferences after each change instead of QSettings' own silent deferred save, and tells
// when a save fails (a full disk, a folder that cannot be written) and when one succeeds again.
// A failed save loses nothing: the changes stay in memory and the next change writes them all.
class PreferencesSaver final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesSaver)

public:
    // settings must outlive the saver.
    explicit PreferencesSaver(QSettings *settings, QObject *parent = nullptr);

    bool failing() const { return m_failing; }

Q_SIGNALS:
    // After every save that failed.
    void saveFailed();
    // After the first save that succeeded since a failed one.
    void saveRecovered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSettings *m_settings;
    bool m_failing = false;
};
