/*
 * Holds the list of presentation files with their countdown times and modes, keeps it in the
 * settings and lets changes be undone. An edit checks its input, calls recordStep to snapshot the
 * old state, changes m_files, m_times or m_modes, and ends in afterChange, which prunes and stores
 * them, finds the current row and signals. That path marks the list dirty, so loading and undoing
 * set the identity (file, source, dirty flag) after it. Playlist steps share one undo stack with
 * steps of other kinds, which undo hands to a function of its caller.
 */
#include "playlist/playlistdocument.h"

#include "playlist/playlistfile.h"
#include "settings/preferences.h"
#include "timer/budgetbook.h"

#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

QString fileNameOf(const QString &path) {
    return QFileInfo(path).fileName();
}

QVariantMap toMap(const QHash<QString, int> &hash) {
    QVariantMap map;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Milliseconds since the first call in this process. The value has no meaning as a time of day;
// recordPresentationTimeChange just takes differences of it.
qint64 steadyNow() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

PlaylistDocument::PlaylistDocument(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_timerSeconds([] { return 0; })
    , m_clock(steadyNow) {
    m_files = prefs::playlistFiles.read(*settings);
    // A hand-edited list may name a file twice; the list never holds a path twice.
    m_files.removeDuplicates();
    m_files.removeAll(QString());
    if (m_files.size() > maxPlaylistEntries) {
        m_files.resize(maxPlaylistEntries);
        m_restoreNotice = tr("The stored playlist had more than %1 files; only the first %1 were kept.")
                              .arg(maxPlaylistEntries);
        qWarning("%s", qUtf8Printable(m_restoreNotice));
    }
    const QVariantMap times = prefs::playlistTimes.read(*settings);
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        // Clamped as 64 bits before narrowing, so that a huge stored number becomes maxMinutes
        // instead of wrapping. Text that is no number reads as 0 and is dropped.
        const int minutes = int(std::clamp<qlonglong>(it.value().toLongLong(), 0, maxMinutes));
        if (minutes > 0)
            m_times.insert(it.key(), minutes);
    }
    const QVariantMap modes = prefs::playlistModes.read(*settings);
    for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
        const int mode = int(std::clamp<qlonglong>(it.value().toLongLong(), 0, 2));
        // A mode without a time is dropped, which is why the times are read first. Mode 0 is the
        // default and is never stored in m_modes.
        if (mode > 0 && m_times.contains(it.key()))
            m_modes.insert(it.key(), mode);
    }
    m_playlistFile = prefs::playlistFile.read(*settings);
    m_playlistSource = prefs::playlistSource.read(*settings);
    m_dirty = prefs::playlistDirty.read(*settings);
}

// Goes by the suffix alone, in any case, without opening the file. Packages count as playlists
// here: "talk.KPACK" satisfies both this and isPackagePath.
bool PlaylistDocument::isPlaylistPath(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("kpack") || suffix == QLatin1String("kplaylist");
}

bool PlaylistDocument::isPackagePath(const QString &path) {
    return QFileInfo(path).suffix().compare(QLatin1String("kpack"), Qt::CaseInsensitive) == 0;
}

QList<PlaylistEntry> PlaylistDocument::entries() const {
    QList<PlaylistEntry> result;
    result.reserve(m_files.size());
    for (const QString &path : m_files)
        result.append({path, minutes(path), m_modes.value(path, 0),
                       m_budgetBook ? m_budgetBook->budgetsOfFile(path) : TalkBudgets{}});
    return result;
}

// Files of the undo steps count as well, because undoing a step can bring them back after they
// have left the list.
QStringList PlaylistDocument::pathsInUse() const {
    QStringList paths = m_files;
    paths.append(m_openDocument);
    for (const UndoStep &step : m_undoStack) {
        paths += step.files;
        paths.append(step.documentPath);
    }
    paths.removeAll(QString());
    paths.removeDuplicates();
    return paths;
}

// Changing between two documents outside the list leaves the index at -1 and emits nothing.
void PlaylistDocument::setOpenDocument(const QString &path) {
    m_openDocument = path;
    const int before = m_currentIndex;
    updateCurrentIndex();
    if (before != m_currentIndex)
        Q_EMIT changed();
}

// Empty when the remembered file is no longer in the list, so a caller never gets a file without a
// row.
QString PlaylistDocument::storedCurrentFile() const {
    const QString current = prefs::playlistCurrent.read(*m_settings);
    return m_files.contains(current) ? current : QString();
}

QString PlaylistDocument::nameText() const {
    const QString name = !m_playlistFile.isEmpty() ? fileNameOf(m_playlistFile) : m_playlistSource;
    if (name.isEmpty())
        return tr("Playlist not saved yet");
    // An empty list shows no asterisk even when dirty; saveTo refuses to write one.
    return m_dirty && !m_files.isEmpty() ? name + QStringLiteral(" *") : name;
}

QString PlaylistDocument::nameToolTip() const {
    return m_playlistFile.isEmpty() ? nameText() : m_playlistFile;
}

QString PlaylistDocument::saveToolTip() const {
    return m_playlistFile.isEmpty() ? tr("Save playlist...")
                                    : tr("Save playlist (%1)").arg(fileNameOf(m_playlistFile));
}

QString PlaylistDocument::backToolTip() const {
    if (m_undoStack.isEmpty())
        return tr("Back (nothing to undo)");
    return tr("Back: undo \"%1\" (%2 steps)").arg(m_undoStack.constLast().label).arg(m_undoStack.size());
}

// Call this before the change, since it copies the state as it is now. While undo restores a step
// it does nothing, otherwise undoing would push new steps. The oldest steps are dropped beyond
// maxUndoSteps.
void PlaylistDocument::recordStep(UndoKind kind, const QString &label) {
    if (m_restoring)
        return;
    m_undoStack.append({kind, label, m_files, m_times, m_modes, m_timerSeconds(), m_openDocument,
                        m_playlistFile, m_playlistSource, m_dirty});
    while (m_undoStack.size() > maxUndoSteps)
        m_undoStack.removeFirst();
    Q_EMIT undoStackChanged();
}

void PlaylistDocument::recordPresentationTimeChange(int previousSeconds) {
    if (m_restoring)
        return;
    const qint64 now = m_clock();
    // Each change restarts the interval, so a run of quick changes becomes one step however long
    // it lasts, and undoing it returns to the time before the first of them. A step of another
    // kind in between ends the run.
    const bool coalesce = !m_undoStack.isEmpty() &&
                          m_undoStack.constLast().kind == UndoKind::PresentationTime &&
                          now - m_lastTimeChangeAt < coalesceMs;
    m_lastTimeChangeAt = now;
    if (coalesce)
        return;
    recordStep(UndoKind::PresentationTime, tr("Presentation time"));
    // recordStep stored what m_timerSeconds returns now; undo needs the time before the change.
    m_undoStack.last().timerSeconds = previousSeconds;
}

bool PlaylistDocument::undo(const std::function<void(const UndoStep &)> &applyOther) {
    if (m_undoStack.isEmpty())
        return false;
    const UndoStep step = m_undoStack.takeLast();
    m_restoring = true;
    if (step.kind == UndoKind::Playlist) {
        m_files = step.files;
        m_times = step.times;
        m_modes = step.modes;
        // This marks the list dirty and stores it, so the step's own identity has to be set
        // afterwards or its dirty flag would be lost.
        afterChange();
        setIdentity(step.playlistFile, step.playlistSource, step.dirty);
    } else if (applyOther) {
        applyOther(step);
    }
    m_restoring = false;
    Q_EMIT undoStackChanged();
    Q_EMIT undone(step.label);
    return true;
}

// All or nothing: when the new files don't fit, none is added and refused gets the reason. It also
// returns false, with refused untouched, when no path is a new, existing file. Paths are made
// absolute before they are compared, so a relative and an absolute spelling of one file count
// once.
bool PlaylistDocument::addFiles(const QStringList &paths, QString *refused) {
    QStringList added;
    QSet<QString> known(m_files.cbegin(), m_files.cend());
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A playlist or package is no PDF of the list: a switch to it could only fail.
        if (path.isEmpty() || !info.isFile() || isPlaylistPath(path))
            continue;
        const QString absolute = info.absoluteFilePath();
        if (!known.contains(absolute)) {
            known.insert(absolute);
            added.append(absolute);
        }
    }
    if (added.isEmpty())
        return false;
    if (m_files.size() + added.size() > maxPlaylistEntries) {
        if (refused)
            *refused = tooManyFilesText();
        return false;
    }
    recordStep(UndoKind::Playlist, added.size() == 1 ? tr("Add %1").arg(fileNameOf(added.constFirst()))
                                                     : tr("Add %1 files").arg(added.size()));
    m_files += added;
    afterChange();
    return true;
}

// The file's time and mode are dropped by persistPlaylist in afterChange; the recorded step still
// has them for undo.
bool PlaylistDocument::removeFile(int row) {
    if (row < 0 || row >= count())
        return false;
    recordStep(UndoKind::Playlist, tr("Remove %1").arg(fileNameOf(m_files.at(row))));
    m_files.removeAt(row);
    afterChange();
    return true;
}

// Swaps two rows and leaves those between in place: A B C with row 0 and delta 2 becomes C B A.
// Returns the file's new row, or -1 when nothing moved.
int PlaylistDocument::moveFile(int row, int delta) {
    const int target = row + delta;
    if (row < 0 || row >= count() || target < 0 || target >= count() || delta == 0)
        return -1;
    recordStep(UndoKind::Playlist, tr("Move %1").arg(fileNameOf(m_files.at(row))));
    m_files.swapItemsAt(row, target);
    afterChange();
    return target;
}

bool PlaylistDocument::reorder(const QStringList &order) {
    if (order == m_files)
        return false;
    // Only a new order of the same files; anything else would add or lose rows.
    QStringList sortedOrder = order;
    QStringList sortedFiles = m_files;
    // Comparing sorted copies also catches a path named twice in place of another, which a plain
    // membership test would let through.
    std::sort(sortedOrder.begin(), sortedOrder.end());
    std::sort(sortedFiles.begin(), sortedFiles.end());
    if (sortedOrder != sortedFiles)
        return false;
    recordStep(UndoKind::Playlist, tr("Reorder playlist"));
    m_files = order;
    afterChange();
    return true;
}

bool PlaylistDocument::clearFiles() {
    if (m_files.isEmpty())
        return false;
    recordStep(UndoKind::Playlist, tr("Clear playlist"));
    m_files.clear();
    afterChange();
    return true;
}

QString PlaylistDocument::tooManyFilesText() {
    return tr("A playlist can hold at most %1 files. Nothing was added.").arg(maxPlaylistEntries);
}

// Returns an empty string on success. The distinct paths are counted before anything is touched,
// so a refusal leaves the list and the undo stack as they were: 3 listed files plus 2 entries, one
// already listed, make 4.
QString PlaylistDocument::applyEntries(const QList<PlaylistEntry> &entries, bool replace) {
    QSet<QString> known;
    if (!replace)
        known = QSet<QString>(m_files.cbegin(), m_files.cend());
    qsizetype total = known.size();
    for (const PlaylistEntry &entry : entries) {
        if (!entry.path.isEmpty() && !known.contains(entry.path)) {
            known.insert(entry.path);
            ++total;
        }
    }
    if (total > maxPlaylistEntries)
        return tooManyFilesText();

    recordStep(UndoKind::Playlist, replace ? tr("Load playlist") : tr("Append playlist"));
    if (replace) {
        m_files.clear();
        m_times.clear();
        m_modes.clear();
    }
    QSet<QString> listed(m_files.cbegin(), m_files.cend());
    for (const PlaylistEntry &entry : entries) {
        if (entry.path.isEmpty())
            continue;
        if (!listed.contains(entry.path)) {
            listed.insert(entry.path);
            m_files.append(entry.path);
        }
        // A file without budgets keeps those it has: a playlist written before budgets existed
        // takes nothing away.
        if (m_budgetBook && !entry.budgets.isEmpty())
            m_budgetBook->setBudgetsOfFile(entry.path, entry.budgets);
        // An entry without a time leaves the time and mode the file already has; one with a time
        // sets both, also for a file that was listed before.
        if (entry.minutes <= 0)
            continue;
        m_times.insert(entry.path, std::min(entry.minutes, maxMinutes));
        if (entry.mode <= 0)
            m_modes.remove(entry.path);
        else
            m_modes.insert(entry.path, std::min(entry.mode, 2));
    }
    afterChange();
    return {};
}

// Zero minutes or fewer remove the countdown along with its mode. A negative mode keeps the
// present one: 20 minutes with mode -1 on a file of mode 2 stays at mode 2. None means the file
// isn't listed or nothing would change.
PlaylistDocument::CountdownChange PlaylistDocument::setFileCountdown(const QString &path, int minutes,
                                                                     int mode) {
    if (!m_files.contains(path))
        return CountdownChange::None;
    minutes = std::clamp(minutes, 0, maxMinutes);
    const bool removing = minutes <= 0;
    if (!removing)
        mode = mode < 0 ? m_modes.value(path, 0) : std::clamp(mode, 0, 2);
    else
        mode = 0;
    // Checked after clamping, so that a call without effect leaves no undo step and doesn't mark
    // the list dirty.
    if (minutes == m_times.value(path, 0) && mode == m_modes.value(path, 0))
        return CountdownChange::None;
    recordStep(UndoKind::Playlist, tr("Time of %1").arg(fileNameOf(path)));
    if (removing) {
        m_times.remove(path);
        m_modes.remove(path);
    } else {
        m_times.insert(path, minutes);
        if (mode > 0)
            m_modes.insert(path, mode);
        else
            m_modes.remove(path);
    }
    afterChange();
    return removing ? CountdownChange::Removed : CountdownChange::Set;
}

QString PlaylistDocument::saveTo(const QString &path) {
    if (m_files.isEmpty())
        return tr("The playlist is empty.");
    const QString error = writeToPlaylistFile(path, entries());
    if (!error.isEmpty())
        return error;
    // The file now holds this list: every earlier state differs from it.
    for (UndoStep &step : m_undoStack)
        step.dirty = true;
    // The list now belongs to this file, so the name of a package it came from is cleared.
    setIdentity(QFileInfo(path).absoluteFilePath(), {}, false);
    return {};
}

// A replaced list takes over the file's name and counts as unchanged, which must follow
// applyEntries because that marks it dirty. An appended one keeps its former name and stays dirty.
QString PlaylistDocument::loadPlaylistFile(const QString &path, bool replace) {
    QList<PlaylistEntry> loaded;
    const QString error = readPlaylistFile(path, &loaded);
    if (!error.isEmpty())
        return error;
    if (loaded.isEmpty())
        return tr("The playlist file contains no files.");
    if (const QString refused = applyEntries(loaded, replace); !refused.isEmpty())
        return refused;
    if (replace)
        setIdentity(QFileInfo(path).absoluteFilePath(), {}, false);
    return {};
}

// Call this after the entries are applied, for the same reason as in loadPlaylistFile. The package
// becomes the source and not the playlist file, so the list has a name to show but no file of its
// own.
void PlaylistDocument::adoptPackage(const QString &packagePath, bool replaced) {
    if (replaced)
        setIdentity({}, fileNameOf(packagePath), false);
}

// changed comes last, when the lists, the settings and the current index agree. identityChanged
// has already gone out by then, before the index was updated.
void PlaylistDocument::afterChange() {
    persistPlaylist();
    updateCurrentIndex();
    Q_EMIT changed();
}

void PlaylistDocument::persistPlaylist() {
    prefs::playlistFiles.write(*m_settings, m_files);
    m_dirty = true;
    const QSet<QString> present(m_files.cbegin(), m_files.cend());
    for (auto it = m_times.begin(); it != m_times.end();)
        it = present.contains(it.key()) ? std::next(it) : m_times.erase(it);
    // Depends on the times being pruned just above: removing a file drops its time there, and its
    // mode goes here because the time is gone.
    for (auto it = m_modes.begin(); it != m_modes.end();)
        it = m_times.contains(it.key()) && it.value() > 0 ? std::next(it) : m_modes.erase(it);
    prefs::playlistTimes.write(*m_settings, toMap(m_times));
    prefs::playlistModes.write(*m_settings, toMap(m_modes));
    // Must come last, since its sync also takes the files, times and modes written above to disk.
    persistIdentity();
}

void PlaylistDocument::setIdentity(const QString &file, const QString &source, bool dirty) {
    m_playlistFile = file;
    m_playlistSource = source;
    m_dirty = dirty;
    persistIdentity();
}

void PlaylistDocument::persistIdentity() {
    prefs::playlistFile.write(*m_settings, m_playlistFile);
    prefs::playlistSource.write(*m_settings, m_playlistSource);
    prefs::playlistDirty.write(*m_settings, m_dirty);
    // Written through at once: a crash or a kill right after a change must not lose it.
    m_settings->sync();
    Q_EMIT identityChanged();
}

// While the open document is outside the list, the remembered file stays as it is, so
// storedCurrentFile can still return it. It is forgotten once it has left the list itself.
void PlaylistDocument::updateCurrentIndex() {
    m_currentIndex = m_openDocument.isEmpty() ? -1 : int(m_files.indexOf(m_openDocument));
    const QString stored = prefs::playlistCurrent.read(*m_settings);
    if (m_currentIndex >= 0 && stored != m_openDocument) {
        prefs::playlistCurrent.write(*m_settings, m_openDocument);
        syncSoon();
    } else if (!stored.isEmpty() && !m_files.contains(stored)) {
        prefs::playlistCurrent.remove(*m_settings);
        syncSoon();
    }
}

// The file a killed program comes back to goes to disk once the event loop turns, not inside the
// load of the next file: the audience's first frame of that file is handed out after the load's
// receivers, and a sync to disk takes several milliseconds.
void PlaylistDocument::syncSoon() {
    // Calls made before the event loop turns share one sync. The flag is cleared before that sync,
    // so a later change queues its own.
    if (std::exchange(m_syncQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_syncQueued = false;
            m_settings->sync();
        },
        Qt::QueuedConnection);
}
