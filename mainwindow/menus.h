#pragma once

#include "input/action.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QMainWindow;
class QMenu;

// The menu bar of the control window. Most items do nothing of their own: they click the window's
// button of the same name, trigger the reader's tool bar action or run the same key action as a
// key or a clicker, so that a button and its menu item can never behave differently. The items
// follow the window's state: the mode items and the reader items with the mode switch, the
// Presentation menu's texts and checks when it opens, Two pages and Scroll mode with their check
// boxes.
class Menus final : public QObject {
    // The menus belong to the control window, so their texts are translated in its context.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    Q_DISABLE_COPY_MOVE(Menus)
public:
    // What the items run beyond the window's buttons. An item whose operation is empty stays
    // disabled.
    struct Operations {
        std::function<void()> openDocument;
        std::function<void()> closeDocument;
        std::function<void()> search;
        std::function<void()> togglePlaylist;
        // What the FULLSCREEN button does; the item runs it itself, because the button is a reader
        // control and cannot be clicked in presenter mode.
        std::function<void()> toggleFullscreen;
        std::function<void()> showSetup;
        std::function<void()> showClicker;
        std::function<void()> showRemote;
        std::function<void()> showAbout;
        std::function<void()> checkForUpdates;
        std::function<void(Action)> dispatch;
        // Save the slides' ink into a copy of the PDF: beside it, or under a name the user picks.
        std::function<void()> saveInk;
        std::function<void()> saveInkAs;
        std::function<bool()> blackout;
        std::function<bool()> timerRunning;
        std::function<void()> showBudgets;
        std::function<bool()> rehearsing;
        std::function<bool()> pausedForQuestions;
    };
    // The reader's tool bar controls that the View menu drives.
    struct ReaderControls {
        QAction *zoomIn = nullptr;
        QAction *zoomOut = nullptr;
        QAction *rotate = nullptr;
        QComboBox *fitMode = nullptr;
        QCheckBox *twoPages = nullptr;
        QCheckBox *scroll = nullptr;
    };

    // Fills the window's menu bar. The window's buttons are found by object name when an item is
    // triggered, so buttons built later are reached too.
    Menus(QMainWindow *window, Operations operations, const ReaderControls &reader);
    ~Menus() override;

    // Filled by the window from the remembered documents.
    QMenu *recentMenu() const { return m_recent; }
    // Puts a room's own submenu into the View menu, beside the panels it shows and hides.
    void addToView(QMenu *menu);

private:
    void buildFile();
    void buildEdit();
    void buildView(const ReaderControls &reader);
    void buildPlaylist();
    void buildPresentation();
    void buildSettings();
    void buildHelp();
    // An item that runs operation; disabled while there is none.
    QAction *addItem(QMenu *menu, const QString &text, const std::function<void()> &operation);
    // An item that clicks the window's button with that object name.
    QAction *addClick(QMenu *menu, const QString &text, const char *buttonName);
    QAction *addDispatch(QMenu *menu, const QString &text, Action action);
    void followMode(bool presenter);

    QMainWindow *m_window;
    Operations m_operations;
    QMenu *m_recent = nullptr;
    QMenu *m_view = nullptr;
    QAction *m_pagesItem = nullptr;
    QAction *m_readerMode = nullptr;
    QAction *m_presenterMode = nullptr;
    QList<QAction *> m_readerItems;
};
