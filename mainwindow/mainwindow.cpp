#include "mainwindow/mainwindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("KorlamiPDFpresenter"));
    resize(1280, 850);
}

MainWindow::~MainWindow() = default;

void MainWindow::openFile(const QString &) {}
