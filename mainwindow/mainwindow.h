#pragma once

#include <QMainWindow>

// The control window: owns every long-lived object of the program and wires them together.
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void openFile(const QString &path);

Q_SIGNALS:
    void documentReady();
};
