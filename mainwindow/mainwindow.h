#pragma once

#include "input/action.h"

#include <QMainWindow>
#include <QPixmap>

#include <memory>

enum class PathKind;
class Countdown;
class DisplayManager;
class InputRouter;
class KeyHints;
class Menus;
class NotesPanel;
class NotesRoom;
class OutputController;
class OutputCountdown;
class OutputWindow;
class OverviewGrid;
class PageJumps;
class PdfService;
class PlaylistRoom;
class Presentation;
class PresenterPage;
class QImage;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QSplitter;
class QStackedWidget;
class QTimer;
class ReaderPage;
class RemoteRoom;
class SetupDialog;
class Show;
class SlidePointer;
class StageDisplay;
class ThumbnailModel;
class TimingRoom;
class Pace;
class UpdateController;
struct ShowState;

// The control window, a host: it owns the long-lived services of the program (the PDF service,
// the presentation, the input router, the displays, the preferences, the output window, the
// thumbnails and the countdown), builds the rooms that make up the window (the reader page, the
// presenter page, the output controls) and wires them together. The concerns that stay here are
// the ones that span rooms: the mode switch, the window's own part of following the show, document opening
// (documents.cpp) and the key actions (dispatch.cpp).
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    // firstDocument, when given, is the file start-up is about to open: its first frame is rendered ahead
    // while the window is built. Opening it is still up to openFile.
    explicit MainWindow(QWidget *parent = nullptr, const QString &firstDocument = {});
    ~MainWindow() override;

    void openFile(const QString &path);
    // Opens the playlist file that was shown when the last run ended, if there is one: after a
    // crash the show goes on where it was.
    void resumePlaylist();
    void loadDocument(const QString &path, bool resetSession);

    void startOutput(bool onOwnScreen);
    void toggleOutput(bool on);
    void dispatchAction(Action action);

    PdfService *pdfService() const { return m_service.get(); }
    Presentation *presentation() const { return m_presentation.get(); }
    OutputWindow *outputWindow() const { return m_output.get(); }
    UpdateController *updates() const { return m_updates; }
    SlidePointer *slidePointer() const { return m_pointer; }
    // The talk's pace: this slide against its budget, ahead or behind, paused for questions.
    Pace *pace() const;
    RemoteRoom *remote() const { return m_remote; }
    // The live slide's speaker notes, for whatever shows them beside the desk.
    NotesRoom *notesRoom() const { return m_notesRoom; }

Q_SIGNALS:
    void documentReady();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void buildToolBar();
    void buildMenus();
    void connectSignals();
    // The setup dialog, the key hints and the dialogs the menus open (menusanddialogs.cpp).
    void buildDialogs();
    void connectDialogs();
    void buildKeyHints();
    void showSetupDialog();
    void showClickerDialog();
    void showAboutDialog();
    // The button that shows a tool bar action, null when no tool bar shows it.
    QWidget *toolBarButton(QAction *action) const;
    void fitIntoScreen();

    bool presenterMode() const;
    void setPresenterMode(bool presenter);
    void layoutRefresh();

    // Documents
    void showOpenDialog();
    void openFiles(const QStringList &paths);
    static QString documentPathProblem(PathKind kind, const QString &path, const QString &reason);
    void closeDocument();
    void onLoaded(int pages);
    void onClosed();
    void onFailed(const QString &message, bool passwordRequired);
    void onDocumentChanged(const QString &path);
    void onReloadFailed(const QString &path, const QString &message);
    void showLoadMessage(const QString &text);
    void rebuildRecentMenu();

    void onStripClicked(int page);

    void followShow(const ShowState &state);
    void onPresentationError(const QString &message);
    void toggleBlackout();

    void onOutputStarting();
    void onOutputStarted();
    void presenterNext();
    void presenterPrevious();
    void presentFromScrollEdge(int delta);
    void buildPlaylist();
    void buildNotes();

    // Services, in the order they must be torn down in reverse: the presentation and the
    // thumbnail model hold references into the service.
    std::unique_ptr<PdfService> m_service;
    std::unique_ptr<Presentation> m_presentation;
    std::unique_ptr<ThumbnailModel> m_thumbnails;
    InputRouter *m_router = nullptr;
    DisplayManager *m_displays = nullptr;
    QSettings *m_settings = nullptr;
    std::unique_ptr<OutputWindow> m_output;
    // The one way to change what the audience sees.
    std::unique_ptr<Show> m_show;
    Countdown *m_countdown = nullptr;

    // Rooms
    ReaderPage *m_reader = nullptr;
    PresenterPage *m_presenter = nullptr;
    OutputController *m_outputControl = nullptr;
    StageDisplay *m_stage = nullptr;
    // An overlay of the output, owned by the output window.
    OutputCountdown *m_outputCountdown = nullptr;
    PlaylistRoom *m_playlist = nullptr;
    SlidePointer *m_pointer = nullptr;
    TimingRoom *m_timing = nullptr;
    OverviewGrid *m_overview = nullptr;
    PageJumps *m_jumps = nullptr;
    SetupDialog *m_setup = nullptr;
    KeyHints *m_keyHints = nullptr;
    Menus *m_menus = nullptr;
    UpdateController *m_updates = nullptr;
    RemoteRoom *m_remote = nullptr;
    NotesRoom *m_notesRoom = nullptr;
    NotesPanel *m_notesPanel = nullptr;

    // The window's own frame: tool bar, status bar and the central stack of the two pages.
    QPixmap m_logo;
    QPushButton *m_modeReader = nullptr;
    QPushButton *m_modePresenter = nullptr;
    QPushButton *m_outputHeaderButton = nullptr;
    QLabel *m_headerLogo = nullptr;
    QLabel *m_displayInfo = nullptr;
    QSplitter *m_rootSplitter = nullptr;
    QStackedWidget *m_centralStack = nullptr;
    QWidget *m_presenterArea = nullptr;
    QMenu *m_recentMenu = nullptr;
    QTimer *m_layoutTimer = nullptr;

    QString m_documentPath;
    // Set while a key action from an arrow key is dispatched.
    bool m_arrowTriggered = false;
    bool m_fittedWithFrame = false;
};
