#include "mainwindow/mainwindow.h"

#include "mainwindow/presenterpage.h"
#include "mainwindow/readerpage.h"
#include "settings/preferences.h"

#include "mainwindow/outputcontroller.h"
#include "pdf/pdfservice.h"
#include "presentation/presentation.h"
#include "timer/countdown.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QUrl>

namespace {

const int kRecentLimit = 12;

QStringList localFiles(const QMimeData *data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

} // namespace

void MainWindow::showOpenDialog() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Open PDF"), QString(),
        tr("PDF documents (*.pdf);;Korlami playlist (*.kplaylist *.kpack);;All files (*)"));
    openFiles(files);
}

// The playlist takes over a playlist file or several PDFs once it exists; until then the first
// document is the one opened.
void MainWindow::openFiles(const QStringList &paths) {
    if (paths.isEmpty())
        return;
    openFile(paths.first());
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
    const QMimeData *data = event->mimeData();
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event) {
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    openFiles(files);
}

void MainWindow::openFile(const QString &path) {
    m_applyCountdownOnLoad = false;
    loadDocument(path, true);
}

void MainWindow::loadDocument(const QString &path, bool resetSession) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        m_applyCountdownOnLoad = false;
        QMessageBox::warning(this, tr("Missing document"),
                             tr("The document no longer exists. Use Open to select another file."));
        return;
    }
    m_documentPath = info.absoluteFilePath();
    m_reader->resetRotation();
    if (resetSession)
        m_countdown->stopAndZero();
    m_service->load(m_documentPath);
    statusBar()->showMessage(tr("Loading PDF..."));
}

void MainWindow::closeDocument() {
    if (m_service->pageCount() > 0)
        m_service->close();
}

void MainWindow::onClosed() {
    m_outputControl->setDocumentLoaded(false);
    m_reader->documentClosed();
    m_presenter->documentClosed(m_switching);
    setWindowTitle(tr("KorlamiPDFpresenter"));
    refreshLiveStatus();
}

void MainWindow::onLoaded(int pages) {
    m_outputControl->setDocumentLoaded(true);
    m_reader->documentLoaded(pages);

    QStringList recent = prefs::recentFiles.read(*m_settings);
    recent.removeAll(m_documentPath);
    recent.prepend(m_documentPath);
    while (recent.size() > kRecentLimit)
        recent.removeLast();
    prefs::recentFiles.write(*m_settings, recent);
    rebuildRecentMenu();

    setWindowTitle(tr("%1 - KorlamiPDFpresenter").arg(QFileInfo(m_documentPath).fileName()));
    statusBar()->showMessage(
        tr("Document loaded. Clicker input works while either application window is active."));
    if (m_targetPage != -1) {
        m_presentation->goToPage(m_targetPage == -2 ? pages - 1 : m_targetPage);
        m_targetPage = -1;
    }
    m_switching = false;
    refreshLiveStatus();
}

void MainWindow::onFailed(const QString &message, bool passwordRequired) {
    if (passwordRequired) {
        bool ok = false;
        const QString password =
            QInputDialog::getText(this, tr("Encrypted PDF"), message, QLineEdit::Password, QString(), &ok);
        if (ok)
            m_service->load(m_documentPath, password);
        return;
    }
    m_applyCountdownOnLoad = false;
    QMessageBox::critical(this, tr("Cannot open PDF"), message);
}

void MainWindow::rebuildRecentMenu() {
    m_recentMenu->clear();
    const QStringList recent = prefs::recentFiles.read(*m_settings);
    for (const QString &path : recent) {
        QAction *action = m_recentMenu->addAction(QFileInfo(path).fileName());
        connect(action, &QAction::triggered, this, [this, path] { openFile(path); });
    }
    m_recentMenu->setEnabled(!recent.isEmpty());
}
