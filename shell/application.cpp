/*
 * Passes the platform's file-open events to the main window, or holds the path while no window is
 * set.
 */
#include "shell/application.h"

#include "mainwindow/mainwindow.h"

#include <QFileOpenEvent>

#include <utility>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv) {}

Application::~Application() = default;

// Does not open a path held earlier; takePendingOpenPath hands that over, once.
void Application::setMainWindow(MainWindow *window) {
    m_mainWindow = window;
}

MainWindow *Application::mainWindow() const {
    return m_mainWindow;
}

QString Application::pendingOpenPath() const {
    return m_pendingOpenPath;
}

QString Application::takePendingOpenPath() {
    return std::exchange(m_pendingOpenPath, QString());
}

void Application::setFileOpenIgnored(bool ignored) {
    m_fileOpenIgnored = ignored;
}

bool Application::event(QEvent *event) {
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);
    // Swallowed as handled: the path is dropped, not held for later.
    if (m_fileOpenIgnored)
        return true;
    const QString path = static_cast<QFileOpenEvent *>(event)->file();
    // Without a window, a second event replaces the path held from the first.
    if (m_mainWindow)
        m_mainWindow->openFile(path);
    else
        m_pendingOpenPath = path;
    return true;
}
