#pragma once

#include "input/action.h"
#include <QMainWindow>

#include <memory>

class Countdown;
class DisplayManager;
class InputRouter;
class OutputController;
class OutputWindow;
class PdfService;
class Presentation;
class QImage;
class QSettings;
class QTimer;
class ThumbnailModel;

// The control window: owns every long-lived object of the program and wires them together. The
// concerns live in separate files: window skeleton and modes (mainwindow.cpp), widget tree
// (mainwindowui.cpp), documents (documents.cpp), the presenter page (presenterview.cpp) and key
// actions (dispatch.cpp).
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void openFile(const QString &path);
    void loadDocument(const QString &path, bool resetSession);

    void startOutput(bool onOwnScreen);
    void toggleOutput(bool on);
    void dispatchAction(Action action);

    PdfService *pdfService() const { return m_service.get(); }
    Presentation *presentation() const { return m_presentation; }
    OutputWindow *outputWindow() const { return m_output.get(); }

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
    struct Widgets;

    void buildUi();
    void buildToolBar();
    void buildMenus();
    void buildReaderPage();
    void buildPresenterPage();
    void connectSignals();

    bool presenterMode() const;
    void setPresenterMode(bool presenter);
    void layoutRefresh();

    // Documents
    void showOpenDialog();
    void openFiles(const QStringList &paths);
    void closeDocument();
    void onLoaded(int pages);
    void onClosed();
    void onFailed(const QString &message, bool passwordRequired);
    void rebuildRecentMenu();

    // Rendering
    void onRendered(const QString &channel, int page, const QImage &image);
    void onRenderFailed(const QString &channel, int page, const QString &message);
    void renderReader();
    void goToReaderPage(int page, bool centred = true);
    void readerStep(int delta);
    void showReaderPageInThumbnails(bool centred);
    void clearReaderCanvases();
    void onStripClicked(int page);

    // Presenter page
    void refreshLiveStatus();
    void showFrame(const QImage &image);
    void onPresentationError(const QString &message);
    void toggleBlackout();
    void setPagesCollapsed(bool collapsed, bool animate);
    void scrollStripTo(int livePage, int currentPage);

    // Output
    void onOutputStarted();
    void refreshDisplayInfo();

    // Input
    void presenterNext();
    void presenterPrevious();

    static QString makerSite();

    std::unique_ptr<PdfService> m_service;
    Presentation *m_presentation = nullptr;
    InputRouter *m_router = nullptr;
    DisplayManager *m_displays = nullptr;
    QSettings *m_settings = nullptr;
    std::unique_ptr<OutputWindow> m_output;
    ThumbnailModel *m_thumbnails = nullptr;
    OutputController *m_outputControl = nullptr;
    Countdown *m_countdown = nullptr;
    std::unique_ptr<Widgets> w;

    QTimer *m_layoutTimer = nullptr;

    int m_readerPage = 0;
    int m_readerRotation = 0;
    QString m_documentPath;
    bool m_applyCountdownOnLoad = false;
    bool m_switching = false;
    int m_targetPage = -1;

    int m_lastLivePage = -1;
    int m_switchDirection = 0;
    int m_stripLivePage = -2;
    int m_stripCurrentPage = -2;
    // The page last picked on the presenter strip, -1 when none: scrolling to it only makes it
    // visible until it is live.
    int m_stripClickedPage = -1;
    bool m_pagesCollapsed = false;
    QList<int> m_rememberedPresenterSizes;
    QByteArray m_rememberedPresenterState;
};
