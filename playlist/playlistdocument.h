#pragma once

#include "playlist/playlistentry.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// When a file's own countdown starts once the file is open.
enum class CountdownStart { AtOnce = 0, Manual = 1, SecondSlide = 2 };

enum class UndoKind { Playlist = 0, PresentationTime = 1, Document = 2 };

// One change the Back button undoes: the state just before it.
struct UndoStep {
    UndoKind kind = UndoKind::Playlist;
    QString label;
    QStringList files;
    QHash<QString, int> times;
    QHash<QString, int> modes;
    int timerSeconds = 0;
    QString documentPath;
    // The playlist's identity then, which Save writes to: undoing a load must not leave the list
    // of one playlist under the name of another.
    QString playlistFile;
    QString playlistSource;
    bool dirty = false;
};

// The playlist: the ordered PDF files with their countdowns, its identity (file, source name,
// unsaved mark) and the undo stack. Every change is in the preferences at once, so a crash at any
// moment and a restart give back the same list.
class BudgetBook;

class PlaylistDocument final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistDocument)

public:
    static constexpr int maxUndoSteps = 30;
    static constexpr int maxMinutes = 600;
    // Quick presentation time changes closer together than this make one undo step.
    static constexpr qint64 coalesceMs = 2000;

    // Reads the playlist of the last run from settings, which must outlive the document.
    explicit PlaylistDocument(QSettings *settings, QObject *parent = nullptr);

    static bool isPlaylistPath(const QString &path);
    static bool isPackagePath(const QString &path);

    // The presentation time every snapshot keeps, in whole seconds.
    void setTimerSecondsSource(std::function<int()> source) { m_timerSeconds = std::move(source); }
    // Replaces the clock of the presentation time coalescing (milliseconds, monotonic).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    const QStringList &files() const { return m_files; }
    int count() const { return int(m_files.size()); }
    bool contains(const QString &path) const { return m_files.contains(path); }
    // 0 when the file has no countdown.
    int minutes(const QString &path) const { return m_times.value(path, 0); }
    CountdownStart mode(const QString &path) const { return CountdownStart(m_modes.value(path, 0)); }
    // With a budget book, each entry carries its document's budgets, and entries applied hand
    // theirs to it.
    QList<PlaylistEntry> entries() const;
    void setBudgetBook(BudgetBook *book) { m_budgetBook = book; }
    // Every file the list, the open document or a step of the undo stack refers to: files an import
    // must leave as they are.
    QStringList pathsInUse() const;

    // The open document; currentIndex is its row, -1 when none is open or it is not in the list.
    void setOpenDocument(const QString &path);
    const QString &openDocument() const { return m_openDocument; }
    int currentIndex() const { return m_currentIndex; }
    bool hasLaterFile() const { return m_currentIndex >= 0 && m_currentIndex + 1 < count(); }
    // The playlist file that was open when the last run ended, empty when none.
    QString storedCurrentFile() const;
    // Says that the stored list was longer than a playlist may be and was cut; empty when not.
    const QString &restoreNotice() const { return m_restoreNotice; }

    // Identity.
    const QString &playlistFile() const { return m_playlistFile; }
    const QString &playlistSource() const { return m_playlistSource; }
    bool dirty() const { return m_dirty; }
    QString nameText() const;
    QString nameToolTip() const;
    QString saveToolTip() const;

    // Undo.
    const QList<UndoStep> &undoStack() const { return m_undoStack; }
    bool restoring() const { return m_restoring; }
    QString backToolTip() const;
    void recordStep(UndoKind kind, const QString &label);
    // A recorded change of the presentation time away from previousSeconds.
    void recordPresentationTimeChange(int previousSeconds);
    // Takes the newest step back. Playlist steps are applied here; the owner applies the others in
    // applyOther, during which no step is recorded. Returns false when there was nothing to undo.
    bool undo(const std::function<void(const UndoStep &)> &applyOther);

    // Editing; each records its step and stores the result. An edit that would take the list past
    // maxPlaylistEntries files changes nothing and says why in refused.
    bool addFiles(const QStringList &paths, QString *refused = nullptr);
    bool removeFile(int row);
    // Swaps row with its neighbour; returns the row it moved to, -1 when nothing moved.
    int moveFile(int row, int delta);
    // Takes the rows' order after a drag; false when it is the order already.
    bool reorder(const QStringList &order);
    bool clearFiles();
    // Returns an error text, empty on success.
    QString applyEntries(const QList<PlaylistEntry> &entries, bool replace);
    enum class CountdownChange { None, Set, Removed };
    // minutes of 0 or less remove the countdown; a mode below 0 keeps the file's mode.
    CountdownChange setFileCountdown(const QString &path, int minutes, int mode);

    // Files; each returns an error text, empty on success.
    QString saveTo(const QString &path);
    QString loadPlaylistFile(const QString &path, bool replace);
    // After a package was imported: when it replaced the list, the list shows the package's name
    // and has no file of its own.
    void adoptPackage(const QString &packagePath, bool replaced);

Q_SIGNALS:
    // Files, countdowns or the current row changed.
    void changed();
    void identityChanged();
    void undoStackChanged();
    void undone(const QString &label);

private:
    static QString tooManyFilesText();
    void persistPlaylist();
    void persistIdentity();
    void updateCurrentIndex();
    void syncSoon();
    void afterChange();
    void setIdentity(const QString &file, const QString &source, bool dirty);

    QSettings *m_settings;
    BudgetBook *m_budgetBook = nullptr;
    QStringList m_files;
    QHash<QString, int> m_times;
    QHash<QString, int> m_modes;
    QString m_openDocument;
    int m_currentIndex = -1;
    QString m_playlistFile;
    QString m_playlistSource;
    bool m_dirty = false;
    QString m_restoreNotice;
    QList<UndoStep> m_undoStack;
    bool m_restoring = false;
    bool m_syncQueued = false;
    std::function<int()> m_timerSeconds;
    std::function<qint64()> m_clock;
    qint64 m_lastTimeChangeAt = 0;
};
