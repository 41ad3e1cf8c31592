#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

class MainWindow;

// The application object. The operating system can deliver a file to open before the main window
// exists (a double-click that starts the program), so such a path is kept until start-up asks for it.
class Application final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)
public:
    Application(int &argc, char **argv);
    ~Application() override;

    // Not owned; from now on file-open events go straight to this window.
    void setMainWindow(MainWindow *window);
    MainWindow *mainWindow() const;

    // The path of the last file-open event that arrived without a main window; empty when none.
    QString pendingOpenPath() const;
    // Returns the pending path and forgets it: start-up reads it once.
    QString takePendingOpenPath();

    // While ignored, file-open events are consumed and forgotten: the verify run opens only its own
    // file.
    void setFileOpenIgnored(bool ignored);

protected:
    bool event(QEvent *event) override;

private:
    QPointer<MainWindow> m_mainWindow;
    QString m_pendingOpenPath;
    bool m_fileOpenIgnored = false;
};
