#pragma once

#include "mainwindow/playlistplace.h"
#include "playlist/playlistnavigator.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class Countdown;
class OutputWindow;
class PackageJob;
class PdfService;
class PlaylistDocument;
class PlaylistPanel;
class Show;
class PresenterPage;
class QFrame;
class QLabel;
class QMainWindow;
class QProgressBar;
class QProgressDialog;
class QSettings;
struct UndoStep;

// The playlist's room in the control window: the playlist with its undo stack, the navigation
// across its files, the floating panel, the hold indicator and package import and export. The
// window owns it, tells it about loads and asks its navigator at a file's first and last slide.
class PlaylistRoom final : public QObject, public PlaylistNavigator::Host {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistRoom)

public:
    // What the room asks of the window beyond the services.
    struct WindowHooks {
        std::function<bool()> presenterMode;
        std::function<bool()> readerScrolling;
        std::function<void()> refresh;
        // The ordinary loader; resetSession stops and zeroes the countdown.
        std::function<void(const QString &path, bool resetSession)> loadDocument;
        std::function<void()> closeDocument;
    };

    // workArea is the presenter's area the panel and the hold indicator float over.
    PlaylistRoom(QMainWindow *window, PdfService *service, Show *show, Countdown *countdown,
                 QSettings *settings, PresenterPage *presenter, QWidget *workArea, OutputWindow *output,
                 WindowHooks hooks);
    ~PlaylistRoom() override;

    PlaylistDocument *document() const { return m_document.get(); }
    PlaylistNavigator *navigator() const { return m_navigator.get(); }

    // Documents coming in: a playlist or package opens as a playlist, several PDFs join it.
    // Returns the PDF to open next, empty when nothing is left to do.
    QString takeIncoming(const QStringList &paths);
    void openPlaylist(const QString &path);
    // After a playlist was loaded: opens its first file (replaced) or its last (appended to an
    // empty window).
    void openLoadedPlaylist(bool replace);
    // Returns whether it opened one of the files (only when no document was open).
    bool addFilesAndOpen(const QStringList &paths);
    void resumeCurrentFile();
    void openPlaylistEntry(int index, int startPage) { m_navigator->openPlaylistEntry(index, startPage); }

    // Starts the import or export on its own thread; the result is reported when it ends.
    void importPackage(const QString &path, const QString &folder, bool replace);
    void exportPlaylist(const QString &path);

    // From the window's document handling.
    void beforeLoad(const QString &path, bool resetSession);
    void documentLoaded(const QString &path);
    void documentClosed();
    void documentFailed();
    // Where the open document stands in the playlist.
    PlaylistPlace place() const;
    // Follows the show and the playlist: the navigator's part, the Next file button and the
    // presenter page's playlist place.
    void refresh();
    void cancelHold() { m_navigator->cancelHold(); }

    // PlaylistNavigator::Host
    int pageCount() const override;
    int livePage() const override;
    void goToPage(int page) override;
    void loadForSwitch(const QString &path) override;
    bool presenterMode() const override;
    bool outputShown() const override;
    bool readerScrolling() const override;
    bool panelShown() const override;

    void setPanelShown(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool documentLoaded() const;
    void showStatus(const QString &text, int timeoutMs);
    void warnMissing(const QString &text);
    void connectPanel();
    void avoidPagesStrip();
    void keepLiveClear();
    void undo();
    void applyUndoStep(const UndoStep &step);
    bool confirm(const QString &title, const QString &text);
    QString playlistDialogFolder() const;
    void rememberFolder(const QString &path);
    void showCountdownDialog(int row);
    void setFileCountdown(const QString &path, int minutes, int mode);
    void openFromPanel(int row);
    void saveTo(const QString &path);
    // Starts a package job with its progress dialog; false, with a status message, while one runs.
    bool startJob(const QString &label);
    // Ends the job; true when it succeeded, otherwise its error is shown (a cancel is silent).
    bool finishJob(const QString &error, bool cancelled);
    void placeHoldIndicator();

    QMainWindow *m_window;
    PdfService *m_service;
    Show *m_show;
    Countdown *m_countdown;
    QSettings *m_settings;
    PresenterPage *m_presenter;
    OutputWindow *m_output;
    WindowHooks m_hooks;
    std::unique_ptr<PlaylistDocument> m_document;
    std::unique_ptr<PlaylistNavigator> m_navigator;
    PlaylistPanel *m_panel = nullptr;
    QFrame *m_holdIndicator = nullptr;
    QLabel *m_holdText = nullptr;
    QProgressBar *m_holdBar = nullptr;
    PackageJob *m_job = nullptr;
    QPointer<QProgressDialog> m_progress;
    QWidget *m_workArea;
    // Watched for moves; kept apart from the presenter page, which the window deletes before the
    // widgets whose teardown events still pass the filter.
    QWidget *m_pagesPanel = nullptr;
    bool m_relayoutPending = false;
};
