#pragma once

#include "playlist/slideedges.h"
#include "timer/countdown.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class PlaylistDocument;
class QSettings;

// Moves a presentation across the files of the playlist: Next on the last slide opens the next
// file, Previous on the first slide the previous file at its last slide, a failed switch goes back
// once to the file it came from, and holding Next switches files. It also copies a file's own
// countdown into the timer. The window provides the show's place, the loader and the view through
// Host, and hears of the rest through the signals.
class PlaylistNavigator final : public QObject, public SlideEdges {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistNavigator)

public:
    // What the navigator needs from the window that shows the presentation.
    class Host {
    public:
        virtual ~Host() = default;
        // Of the open document, 0 without one.
        virtual int pageCount() const = 0;
        // The page being rendered for the audience, else the page shown; -1 without a page.
        virtual int livePage() const = 0;
        // The page a switch opens the new file at.
        virtual void goToPage(int page) = 0;
        // Loads path for a switch: the countdown carries on and the audience keeps the last frame
        // until the new file's first frame. The answer comes back through onDocumentLoaded or
        // onDocumentFailed.
        virtual void loadForSwitch(const QString &path) = 0;
        virtual bool presenterMode() const = 0;
        virtual bool outputShown() const = 0;
        virtual bool readerScrolling() const = 0;
        virtual bool panelShown() const = 0;
    };

    static constexpr int holdDurationMs = 3000;
    static constexpr int holdIndicatorDelayMs = 250;
    static constexpr int holdTickMs = 30;

    // All four must outlive the navigator.
    PlaylistNavigator(PlaylistDocument *document, Countdown *countdown, QSettings *settings, Host *host,
                      QObject *parent = nullptr);

    // Replaces the clock of the hold gesture (milliseconds, monotonic).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // startPage 0 opens at the first page, -2 at the last.
    void openPlaylistEntry(int index, int startPage);
    void nextFile();

    // SlideEdges
    bool holdsSteps() const override { return m_switching; }
    void nextAtLastSlide() override;
    bool previousAtFirstSlide() override;

    // The playlist part of a finished load (after the window set the document's open file) and
    // of a failed one (after the error was shown or the password prompt cancelled).
    void onDocumentLoaded();
    void onDocumentFailed();
    // Any load: a hold and the end-of-file marks belong to the document left behind.
    void resetForLoad();
    // An ordinary open of path has reset the countdown: a new session begins, in which every file
    // keeps its own countdown from one visit to the next and a file that could not be opened is
    // passed over; the countdown now belongs to path.
    void startSession(const QString &path);
    // The playlist was replaced while path, which is not in it, was on the output: the new list's
    // first file comes after path, as the next file does after a file of the list.
    void followWithPlaylist(const QString &path) { m_followedDocument = path; }
    // The file's countdown was edited: its next visit starts from the new time.
    void forgetCountdown(const QString &path) { m_fileCountdowns.remove(path); }
    // On the way back into a file of this session its countdown carries on where it was left;
    // on the first visit the file's own countdown, if any, is set and started by its mode.
    void applyFileCountdown();
    // The open file's countdown was edited in the playlist.
    void onOpenFileCountdownChanged(bool minutesChanged);
    // The playlist's part of following the show.
    void refresh();

    bool switching() const { return m_switching; }
    bool rollingBack() const { return m_rollingBack; }
    // Direction of the next frame's transition after a switch: -1, +1, or 0 without a switch.
    int switchDirection() const { return m_switchDirection; }
    void clearSwitchDirection() { m_switchDirection = 0; }
    void setApplyCountdownOnLoad(bool apply) { m_applyCountdownOnLoad = apply; }

    // Results of the last refresh.
    bool nextFileVisible() const { return m_nextFileVisible; }
    bool nextFileAttention() const { return m_nextFileAttention; }
    // 1-based number of the file after the open one, 0 when there is none.
    int nextFileNumber() const;

    // Hold Next.
    bool holdAvailable() const;
    void onHoldStarted();
    void onHoldReleased();
    void onNextButtonPressed();
    void onNextButtonReleased();
    void onNextButtonClicked();
    // The window lost activation: nothing is switched.
    void cancelHold();
    bool holdActive() const { return m_holdActive; }
    // One step of the hold; the hold timer runs it every holdTickMs.
    void tickHold();

Q_SIGNALS:
    // The hold indicator: shown with its progress (0 to 1000) and text, or hidden.
    void holdProgress(int perMille, const QString &text);
    void holdHidden();
    // A Next that a released hold or the Next button stands for: the window steps the show.
    void nextRequested();
    // What the operator is to read in the status bar; a missing file, which off the show may be a box.
    void statusMessage(const QString &text, int timeoutMs);
    void fileMissing(const QString &text);
    // The playlist panel opens or closes; row is the file offered next.
    void panelWanted(bool shown);
    void rowOffered(int row);
    // What the window shows of the playlist changed: the file, the switch, the end.
    void changed();

private:
    // The files Next and Previous go to from the open one, passing over those that could not be
    // opened in this session; -1 when there is none.
    int laterFile() const;
    int earlierFile() const;
    bool openDocumentHasLaterFile() const;
    bool atLastSlide() const;
    void stopHold();

    PlaylistDocument *m_document;
    Countdown *m_countdown;
    QSettings *m_settings;
    Host *m_host;
    std::function<qint64()> m_clock;

    bool m_switching = false;
    bool m_rollingBack = false;
    QString m_previousDocument;
    QString m_switchTarget;
    QString m_followedDocument;
    // Files of this session that were missing or could not be opened when the show came to them.
    QSet<QString> m_failedFiles;
    int m_savedPage = 0;
    int m_targetPage = -1;
    int m_switchDirection = 0;
    bool m_applyCountdownOnLoad = false;
    bool m_endReached = false;
    bool m_shownAtEnd = false;
    bool m_nextFileVisible = false;
    bool m_nextFileAttention = false;
    // The file whose talk the countdown is timing now, and the countdowns files left behind.
    QString m_countdownOwner;
    QHash<QString, Countdown::State> m_fileCountdowns;

    bool m_holdActive = false;
    bool m_holdCompleted = false;
    bool m_swallowNextClick = false;
    qint64 m_holdStartedAt = 0;
    QTimer m_holdTimer;
};
