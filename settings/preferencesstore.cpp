#include "settings/preferencesstore.h"

#include <QDir>
#include <QEvent>
#include <QSettings>

namespace prefs {

bool save(QSettings &settings) {
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // Objects on the same file share its contents and pending changes, so the fresh one writes
    // what the failed sync left, or finds nothing left when the sync did write.
    const QSettings stored(settings.fileName(), settings.format());
    return stored.status() == QSettings::NoError;
}

} // namespace prefs

PreferencesSaver::PreferencesSaver(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {
    settings->installEventFilter(this);
}

// QSettings posts itself an update request on the first change after each sync and saves when it
// arrives, without a word on failure. The saver takes that request over: the same sync, with the
// outcome told.
bool PreferencesSaver::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_settings || event->type() != QEvent::UpdateRequest)
        return false;
    const bool saved = prefs::save(*m_settings);
    if (!saved) {
        if (!m_failing)
            qWarning("Preferences could not be saved to %s",
                     qUtf8Printable(QDir::toNativeSeparators(m_settings->fileName())));
        m_failing = true;
        Q_EMIT saveFailed();
    } else if (m_failing) {
        m_failing = false;
        qWarning("Preferences are saved again");
        Q_EMIT saveRecovered();
    }
    return true;
}
