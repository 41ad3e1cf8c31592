#pragma once

#include "mainwindow/mainwindow.h"

#include <QList>
#include <QPixmap>

class PageCanvas;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QToolButton;
class ThumbnailView;
class TimerPanel;

// The widgets of the control window that its handlers reach; everything else is found by object
// name. Owned by the widget tree, so plain pointers.
struct MainWindow::Widgets {
    // ":/logo.png", loaded once for the header, the welcome canvas and LIVE without a document.
    QPixmap logo;

    // Tool bar
    QPushButton *modeReader = nullptr;
    QPushButton *modePresenter = nullptr;
    QPushButton *outputHeaderButton = nullptr;
    QList<QAction *> readerOnly;
    QAction *previousPage = nullptr;
    QAction *nextPage = nullptr;
    QSpinBox *pageSpin = nullptr;
    QLabel *pageCount = nullptr;
    QComboBox *fitMode = nullptr;
    QLabel *zoomLabel = nullptr;
    QCheckBox *twoPages = nullptr;
    QCheckBox *scroll = nullptr;
    QPushButton *readerBlackout = nullptr;
    QPushButton *fullscreenButton = nullptr;
    QLabel *headerLogo = nullptr;

    // Status bar
    QLabel *displayInfo = nullptr;

    // Central area
    QWidget *workArea = nullptr;
    QSplitter *rootSplitter = nullptr;
    QWidget *pagePanel = nullptr;
    ThumbnailView *thumbnails = nullptr;
    QStackedWidget *centralStack = nullptr;
    QStackedWidget *readerStack = nullptr;
    QScrollArea *readerScroll = nullptr;
    PageCanvas *readerCanvas = nullptr;
    PageCanvas *readerCanvas2 = nullptr;
    PageCanvas *readerWelcome = nullptr;

    // Presenter page
    QSplitter *presenterSplitter = nullptr;
    QSplitter *liveNextSplitter = nullptr;
    QSplitter *nextTimerSplitter = nullptr;
    PageCanvas *liveCanvas = nullptr;
    PageCanvas *preparedCanvas = nullptr;
    QLabel *fileLabel = nullptr;
    QLabel *liveLabel = nullptr;
    QLabel *preparedLabel = nullptr;
    TimerPanel *timerBar = nullptr;
    QPushButton *previousButton = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *nextFileButton = nullptr;
    QPushButton *blackoutButton = nullptr;
    QWidget *pagesPanel = nullptr;
    QWidget *pagesHeader = nullptr;
    QToolButton *pagesToggle = nullptr;
    ThumbnailView *thumbnailStrip = nullptr;
    QPropertyAnimation *pagesAnimation = nullptr;

    // Menus
    QMenu *recentMenu = nullptr;
};
