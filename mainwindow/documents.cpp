#include "mainwindow/mainwindow.h"

#include "mainwindow/playlistroom.h"
#include "mainwindow/presenterpage.h"
#include "mainwindow/readerpage.h"
#include "overview/overviewgrid.h"
#include "playlist/playlistdocument.h"
#include "playlist/playlistnavigator.h"
#include "settings/preferences.h"

#include "mainwindow/outputcontroller.h"
#include "pdf/documentfile.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "timer/countdown.h"
#include "widgets/plaintext.h"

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

// A playlist file or package anywhere in the list opens as the playlist and the rest is left;
// several PDFs all join the playlist and the first is shown.
void MainWindow::openFiles(const QStringList &paths) {
    const QString first = m_playlist->takeIncoming(paths);
    if (!first.isEmpty())
        openFile(first);
}

void MainWindow::buildPlaylist() {
    PlaylistRoom::WindowHooks hooks;
    hooks.presenterMode = [this] { return presenterMode(); };
    hooks.readerScrolling = [this] { return m_reader->scrollMode(); };
    hooks.refresh = [this] { m_show->restate(); };
    hooks.loadDocument = [this](const QString &path, bool resetSession) { loadDocument(path, resetSession); };
    hooks.closeDocument = [this] { m_service->close(); };
    m_playlist = new PlaylistRoom(this, m_service.get(), m_show.get(), m_countdown, m_settings, m_presenter,
                                  m_presenterArea, m_output.get(), std::move(hooks));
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

void MainWindow::resumePlaylist() {
    m_playlist->resumeCurrentFile();
}

void MainWindow::openFile(const QString &path) {
    if (PlaylistDocument::isPlaylistPath(path)) {
        m_playlist->openPlaylist(path);
        return;
    }
    // The service's path is set as soon as a load starts: a document still loading is not opened
    // a second time in the undo history.
    if (QFileInfo(path).absoluteFilePath() != m_service->filePath())
        m_playlist->document()->recordStep(UndoKind::Document, tr("Open %1").arg(QFileInfo(path).fileName()));
    m_playlist->navigator()->setApplyCountdownOnLoad(false);
    loadDocument(path, true);
}

// Why path cannot become the document, empty when it can. Only a vanished file is missing: a
// folder, a device or a named pipe is there but is no document, and a name Qt could not decode
// cannot be opened at all, though the file may well be there.
QString MainWindow::documentPathProblem(PathKind kind, const QString &path, const QString &reason) {
    const QString name = QFileInfo(path).fileName();
    switch (kind) {
    case PathKind::RegularFile:
        return {};
    case PathKind::Missing:
        return tr("The document no longer exists. Use Open to select another file.");
    case PathKind::UnreadableName:
        return tr("The name of %1 contains bytes that are not valid UTF-8, so the file cannot be opened "
                  "under that name. Rename the file and open it again.")
            .arg(name);
    case PathKind::Folder:
        return tr("%1 is a folder, not a PDF file.").arg(name);
    case PathKind::NamedPipe:
        return tr("%1 is a named pipe, not a PDF file. Only regular files can be opened.").arg(name);
    case PathKind::Device:
        return tr("%1 is a device, not a PDF file. Only regular files can be opened.").arg(name);
    case PathKind::Unreachable:
        return tr("%1 cannot be reached (%2).").arg(name, reason);
    case PathKind::Other:
        break;
    }
    return tr("%1 is not a regular file. Only regular files can be opened.").arg(name);
}

void MainWindow::loadDocument(const QString &path, bool resetSession) {
    const QFileInfo info(path);
    QString reason;
    if (const PathKind kind = pathKind(path, &reason); kind != PathKind::RegularFile) {
        m_playlist->navigator()->setApplyCountdownOnLoad(false);
        plaintext::message(this, QMessageBox::Warning,
                           kind == PathKind::Missing ? tr("Missing document") : tr("Cannot open PDF"),
                           documentPathProblem(kind, path, reason));
        return;
    }
    m_documentPath = info.absoluteFilePath();
    m_reader->resetRotation();
    if (resetSession)
        m_countdown->stopAndZero();
    m_playlist->beforeLoad(m_documentPath, resetSession);
    // Its pages are laid out for the file that goes.
    m_overview->close();
    m_service->load(m_documentPath);
    showLoadMessage(tr("Loading PDF..."));
}

// A switch between playlist files takes a moment and is no news: what the status bar says about
// the show (a switch by holding Next, a file that could not be opened) stays readable through it.
// The switch's own "Loading PDF..." is not such a message: left there, it would claim for the rest
// of the file that a load is still running.
void MainWindow::showLoadMessage(const QString &text) {
    const QString current = statusBar()->currentMessage();
    if (m_playlist->navigator()->switching() && !current.isEmpty() && current != tr("Loading PDF..."))
        return;
    statusBar()->showMessage(text);
}

void MainWindow::closeDocument() {
    if (m_service->pageCount() > 0) {
        m_playlist->document()->recordStep(UndoKind::Document,
                                           tr("Close %1").arg(QFileInfo(m_documentPath).fileName()));
        m_service->close();
    }
}

// A document read again after its file changed on disk is closed and loaded in one go, and stays
// the open document: LIVE and NEXT keep their pages until the new ones arrive, the playlist keeps
// its file, and the window is not refreshed for the moment without pages in between.
void MainWindow::onClosed() {
    m_outputControl->setDocumentLoaded(false);
    m_reader->documentClosed();
    if (m_service->reloading())
        return;
    m_presenter->documentClosed(m_playlist->navigator()->switching());
    m_playlist->documentClosed();
    setWindowTitle(tr("KorlamiPDFpresenter"));
    m_show->restate();
}

void MainWindow::onLoaded(int pages) {
    m_outputControl->setDocumentLoaded(true);
    m_reader->documentLoaded(pages);
    if (m_service->reloading()) {
        statusBar()->showMessage(tr("%1 changed on disk and was read again; the show goes on at page %2.")
                                     .arg(QFileInfo(m_documentPath).fileName())
                                     .arg(m_presentation->currentPage() + 1),
                                 10000);
        m_show->restate();
        return;
    }

    QStringList recent = prefs::recentFiles.read(*m_settings);
    recent.removeAll(m_documentPath);
    recent.prepend(m_documentPath);
    while (recent.size() > kRecentLimit)
        recent.removeLast();
    prefs::recentFiles.write(*m_settings, recent);
    rebuildRecentMenu();

    setWindowTitle(tr("%1 - KorlamiPDFpresenter").arg(QFileInfo(m_documentPath).fileName()));
    showLoadMessage(tr("Document loaded. Clicker input works while either application window is active."));
    m_playlist->documentLoaded(m_documentPath);
}

void MainWindow::onFailed(const QString &message, bool passwordRequired) {
    const QString name = QFileInfo(m_documentPath).fileName();
    if (passwordRequired) {
        bool ok = false;
        const QString password =
            QInputDialog::getText(this, tr("Encrypted PDF"), message, QLineEdit::Password, QString(), &ok);
        if (ok) {
            // The first load of a switch used up the presentation's one-shot keep; the retry closes
            // the document again, and the audience must still keep its slide and its blackout.
            if (m_playlist->navigator()->switching())
                m_show->keepFrameThroughNextClose();
            m_service->load(m_documentPath, password);
            return;
        }
        statusBar()->showMessage(tr("%1 was not opened: no password given.").arg(name), 10000);
        m_playlist->documentFailed();
        return;
    }
    // Set before the box, which waits for the operator, so that "Loading PDF..." is gone behind it.
    statusBar()->showMessage(tr("Cannot open %1: %2").arg(name, message), 15000);
    // Before an audience the show goes back to its slide at once, and the next Next passes over the
    // file; a box would hold the clicker until someone clicks it away.
    if (!(m_playlist->navigator()->switching() && m_output->isVisible()))
        plaintext::message(this, QMessageBox::Critical, tr("Cannot open PDF"), message);
    m_playlist->documentFailed();
}

// Until the changed file can be read, the engine is not asked for its pages: what the audience
// sees stays up, and the operator learns why nothing new comes.
void MainWindow::onDocumentChanged(const QString &path) {
    statusBar()->showMessage(tr("%1 changed on disk. The output keeps its slide until the new version "
                                "has been read.")
                                 .arg(QFileInfo(path).fileName()));
}

void MainWindow::onReloadFailed(const QString &path, const QString &message) {
    statusBar()->showMessage(tr("%1 changed on disk and cannot be read yet: %2 The output keeps its slide.")
                                 .arg(QFileInfo(path).fileName(), message));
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
