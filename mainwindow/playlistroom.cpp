/*
 * Joins the playlist to the rest of the presenter window. The panel's signals become dialogs and
 * edits of the playlist document, whose own signals redraw the panel and refresh the window.
 * Opening a file goes through the window's hooks or, between two playlist entries, through the
 * navigator. Around a load, beforeLoad comes first, then documentLoaded or documentFailed;
 * documentClosed leaves the open document alone while a switch runs, since the next file is on its
 * way. Packages are copied by one background job at a time, and the event filter keeps the panel,
 * the PAGES strip and LIVE out of each other's way.
 */
#include "mainwindow/playlistroom.h"

#include "mainwindow/countdowndialog.h"
#include "mainwindow/playlistpanel.h"
#include "mainwindow/presenterpage.h"
#include "pdf/pdfservice.h"
#include "playlist/packagejob.h"
#include "playlist/playlistdocument.h"
#include "playlist/playlistfile.h"
#include "presentation/outputwindow.h"
#include "presentation/show.h"
#include "settings/preferences.h"
#include "timer/countdown.h"
#include "widgets/plaintext.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The name without its folder, for messages and undo labels.
QString fileNameOf(const QString &path) {
    return QFileInfo(path).fileName();
}

} // namespace

// The document and the navigator come first because the connections below need both. The window is
// the QObject parent and so deletes the room; the panel and the hold indicator belong to the work
// area instead.
PlaylistRoom::PlaylistRoom(QMainWindow *window, PdfService *service, Show *show, Countdown *countdown,
                           QSettings *settings, PresenterPage *presenter, QWidget *workArea,
                           OutputWindow *output, WindowHooks hooks)
    : QObject(window)
    , m_window(window)
    , m_service(service)
    , m_show(show)
    , m_countdown(countdown)
    , m_settings(settings)
    , m_presenter(presenter)
    , m_output(output)
    , m_hooks(std::move(hooks))
    , m_document(std::make_unique<PlaylistDocument>(settings))
    , m_navigator(std::make_unique<PlaylistNavigator>(m_document.get(), countdown, settings, this))
    , m_workArea(workArea) {
    // The document has no pointer to the countdown; it asks for the timer's length through this
    // function. The countdown must therefore stay alive as long as the document may ask.
    m_document->setTimerSecondsSource([countdown] { return countdown->durationSeconds(); });
    // The signal comes before the time changes, so the old value can still be recorded.
    // applyUndoStep puts it back for a step of kind PresentationTime.
    connect(countdown, &Countdown::presentationTimeAboutToChange, m_document.get(),
            &PlaylistDocument::recordPresentationTimeChange);

    // The filter on the panel, the strip and the work area feeds eventFilter, which holds the
    // layout rules between them.
    m_panel = new PlaylistPanel(settings, workArea);
    m_panel->installEventFilter(this);
    connectPanel();
    m_pagesPanel = presenter->pagesPanel();
    m_pagesPanel->installEventFilter(this);
    workArea->installEventFilter(this);

    // This frame floats over the work area without a layout there, so placeHoldIndicator has to
    // position it, on showing and again after a resize.
    m_holdIndicator = new QFrame(workArea);
    m_holdIndicator->setObjectName(QStringLiteral("holdIndicator"));
    m_holdIndicator->setFixedSize(420, 62);
    auto *holdLayout = new QVBoxLayout(m_holdIndicator);
    holdLayout->setContentsMargins(14, 8, 14, 10);
    holdLayout->setSpacing(6);
    m_holdText = new QLabel(m_holdIndicator);
    m_holdText->setTextFormat(Qt::PlainText);
    m_holdText->setObjectName(QStringLiteral("holdText"));
    m_holdText->setAlignment(Qt::AlignCenter);
    holdLayout->addWidget(m_holdText);
    m_holdBar = new QProgressBar(m_holdIndicator);
    m_holdBar->setObjectName(QStringLiteral("holdBar"));
    // The range matches the per mille of holdProgress: a value of 250 fills a quarter of the bar.
    m_holdBar->setRange(0, 1000);
    m_holdBar->setTextVisible(false);
    holdLayout->addWidget(m_holdBar);
    m_holdIndicator->hide();
    connect(m_navigator.get(), &PlaylistNavigator::holdProgress, this,
            [this](int perMille, const QString &text) {
                m_holdBar->setValue(perMille);
                m_holdText->setText(text);
                // Progress arrives repeatedly, so the frame is placed when it is about to appear
                // and not at every step.
                if (!m_holdIndicator->isVisible()) {
                    placeHoldIndicator();
                    m_holdIndicator->show();
                }
                // Raised at every step, because a sibling such as the panel may have come to the
                // front since the last one.
                m_holdIndicator->raise();
            });
    connect(m_navigator.get(), &PlaylistNavigator::holdHidden, m_holdIndicator, &QWidget::hide);
    connect(m_navigator.get(), &PlaylistNavigator::statusMessage, this, &PlaylistRoom::showStatus);
    connect(m_navigator.get(), &PlaylistNavigator::fileMissing, this, &PlaylistRoom::warnMissing);
    connect(m_navigator.get(), &PlaylistNavigator::panelWanted, this, &PlaylistRoom::setPanelShown);
    connect(m_navigator.get(), &PlaylistNavigator::rowOffered, m_panel, &PlaylistPanel::selectRow);
    connect(m_navigator.get(), &PlaylistNavigator::changed, this, [this] { m_hooks.refresh(); });

    // The rows are rebuilt before the window refreshes, so that whatever the refresh looks at in
    // the panel already matches the document.
    connect(m_document.get(), &PlaylistDocument::changed, this, [this] {
        m_panel->rebuildRows(*m_document);
        m_hooks.refresh();
    });
    connect(m_document.get(), &PlaylistDocument::identityChanged, this, [this] {
        m_panel->setIdentity(m_document->nameText(), m_document->nameToolTip(), m_document->saveToolTip());
    });
    connect(m_document.get(), &PlaylistDocument::undoStackChanged, this,
            [this] { m_panel->setBack(!m_document->undoStack().isEmpty(), m_document->backToolTip()); });
    connect(m_document.get(), &PlaylistDocument::undone, this,
            [this](const QString &label) { showStatus(tr("Undone: %1").arg(label), 5000); });

    // The document was constructed before these connections existed, so nothing it signalled by
    // then reached the panel. Its present state is pushed once by hand, with the back button
    // disabled to begin with.
    m_panel->rebuildRows(*m_document);
    m_panel->setIdentity(m_document->nameText(), m_document->nameToolTip(), m_document->saveToolTip());
    m_panel->setBack(false, m_document->backToolTip());
    if (!m_document->restoreNotice().isEmpty())
        showStatus(m_document->restoreNotice(), 15000);
    connect(show, &Show::stateChanged, this, &PlaylistRoom::refresh);
}

// Defaulted here, where PlaylistDocument is a complete type: the unique_ptr that owns it needs
// that in order to delete it.
PlaylistRoom::~PlaylistRoom() = default;

// The panel changes nothing itself; its wishes are carried out here. Row numbers that are used to
// index the file list are checked against its length first, because QList::at must not be called
// out of range.
void PlaylistRoom::connectPanel() {
    connect(m_panel, &PlaylistPanel::openRequested, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            m_window, tr("Open playlist"), playlistDialogFolder(), tr("Korlami playlist (*.kplaylist)"));
        if (path.isEmpty())
            return;
        rememberFolder(path);
        openPlaylist(path);
    });
    // Shared by Save as and by Save for a playlist without a file. A dialog object is used because
    // the static getSaveFileName has no way to set a default suffix: with it, "talk" becomes
    // "talk.kplaylist".
    const auto saveAs = [this] {
        QFileDialog dialog(m_window, tr("Save playlist as"), playlistDialogFolder(),
                           tr("Korlami playlist (*.kplaylist)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("kplaylist"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        rememberFolder(dialog.selectedFiles().constFirst());
        saveTo(dialog.selectedFiles().constFirst());
    };
    connect(m_panel, &PlaylistPanel::saveAsRequested, this, saveAs);
    connect(m_panel, &PlaylistPanel::saveRequested, this, [this, saveAs] {
        // An empty path means that the playlist has no file yet, so the user must choose one.
        if (m_document->playlistFile().isEmpty())
            saveAs();
        else
            saveTo(m_document->playlistFile());
    });
    connect(m_panel, &PlaylistPanel::exportRequested, this, [this] {
        QFileDialog dialog(m_window, tr("Export playlist with PDFs"), playlistDialogFolder(),
                           tr("Korlami playlist package (*.kpack)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("kpack"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        rememberFolder(dialog.selectedFiles().constFirst());
        exportPlaylist(dialog.selectedFiles().constFirst());
    });
    connect(m_panel, &PlaylistPanel::importRequested, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(m_window, tr("Import playlist package"), playlistDialogFolder(),
                                         tr("Korlami playlist package (*.kpack)"));
        if (path.isEmpty())
            return;
        rememberFolder(path);
        // A package takes the same way as a playlist file; openPlaylist tells them apart by the
        // path and asks about replacing or appending.
        openPlaylist(path);
    });
    connect(m_panel, &PlaylistPanel::addRequested, this, [this] {
        const QStringList paths = QFileDialog::getOpenFileNames(m_window, tr("Add PDFs to playlist"),
                                                                QString(), tr("PDF documents (*.pdf)"));
        if (!paths.isEmpty())
            addFilesAndOpen(paths);
    });
    connect(m_panel, &PlaylistPanel::backRequested, this, &PlaylistRoom::undo);
    connect(m_panel, &PlaylistPanel::moveRequested, this, [this](int delta) {
        // moveFile returns the row where the file now stands, and the selection follows it there,
        // so that repeated clicks keep moving the same file. A negative result leaves the
        // selection as it is.
        const int moved = m_document->moveFile(m_panel->selectedRow(), delta);
        if (moved >= 0)
            m_panel->selectRow(moved);
    });
    connect(m_panel, &PlaylistPanel::removeRequested, this, [this](int row) {
        if (row < 0 || row >= m_document->count())
            return;
        if (!confirm(tr("Remove file"),
                     tr("Remove \"%1\" from the playlist?").arg(fileNameOf(m_document->files().at(row)))))
            return;
        m_document->removeFile(row);
        // Selects the file that moved up into the gap, or the new last one. With row 4 removed
        // from five files, min(4, 3) gives 3; with the single file removed, min(0, -1) gives -1,
        // which is no row.
        m_panel->selectRow(std::min(row, m_document->count() - 1));
    });
    connect(m_panel, &PlaylistPanel::clearRequested, this, [this] {
        if (m_document->count() == 0 ||
            !confirm(tr("Clear All"),
                     tr("Remove all %1 file(s) from the playlist?").arg(m_document->count())))
            return;
        m_document->clearFiles();
    });
    connect(m_panel, &PlaylistPanel::rowActivated, this, &PlaylistRoom::openFromPanel);
    connect(m_panel, &PlaylistPanel::countdownDialogRequested, this, &PlaylistRoom::showCountdownDialog);
    // The menu offers minutes alone, so -1 is passed as the mode to keep the one the file has.
    connect(m_panel, &PlaylistPanel::countdownChosen, this, [this](int row, int minutes) {
        if (row >= 0 && row < m_document->count())
            setFileCountdown(m_document->files().at(row), minutes, -1);
    });
    // When the document refuses the new order, the rows are rebuilt from it so that the panel
    // shows the real order again. The selection is read before that, because a rebuild replaces
    // the rows, and is restored by row number, not by file.
    connect(m_panel, &PlaylistPanel::reorderRequested, this, [this](const QStringList &paths) {
        const int selected = m_panel->selectedRow();
        if (!m_document->reorder(paths))
            m_panel->rebuildRows(*m_document);
        m_panel->selectRow(selected);
    });
}

// Returns true for Yes alone; No is the default button, so a stray Enter removes nothing. Plain
// text keeps a file name that contains markup from being rendered as such.
bool PlaylistRoom::confirm(const QString &title, const QString &text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_window);
    box.setObjectName(QStringLiteral("playlistConfirm"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // The box needs its final size before the move, since its centre is laid on the panel's
    // centre.
    box.adjustSize();
    box.move(m_panel->mapToGlobal(m_panel->rect().center()) - box.rect().center());
    return box.exec() == QMessageBox::Yes;
}

// One folder is remembered for the open, save, import and export dialogs. Until one has been
// stored, they start in the Documents folder.
QString PlaylistRoom::playlistDialogFolder() const {
    const QString stored = prefs::playlistDir.read(*m_settings);
    return stored.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : stored;
}

void PlaylistRoom::rememberFolder(const QString &path) {
    prefs::playlistDir.write(*m_settings, QFileInfo(path).absolutePath());
}

// Returns the path that the caller still has to open, or an empty string when the files were dealt
// with here. Several PDFs are added to the playlist; if a document was already open,
// addFilesAndOpen returns false and the first path goes back to the caller. A single PDF goes back
// without being added.
QString PlaylistRoom::takeIncoming(const QStringList &paths) {
    if (paths.isEmpty())
        return {};
    // Wherever it stands among the files, a playlist or package is opened as one, never played as a
    // PDF, and the rest is left.
    const auto playlist = std::find_if(paths.cbegin(), paths.cend(), &PlaylistDocument::isPlaylistPath);
    if (playlist != paths.cend()) {
        openPlaylist(*playlist);
        return {};
    }
    if (paths.size() > 1 && addFilesAndOpen(paths))
        return {};
    return paths.constFirst();
}

// An empty playlist is replaced without a question. A package is copied in the background and
// finishes in the handler of importPackage, while a playlist file is loaded before this method
// goes on; both end in openLoadedPlaylist.
void PlaylistRoom::openPlaylist(const QString &path) {
    bool replace = true;
    if (m_document->count() > 0) {
        QMessageBox box(QMessageBox::Question, tr("Playlist"), tr("The playlist already contains files."),
                        QMessageBox::Cancel, m_window);
        QPushButton *replaceButton = box.addButton(tr("Replace"), QMessageBox::AcceptRole);
        QPushButton *appendButton = box.addButton(tr("Append"), QMessageBox::AcceptRole);
        box.exec();
        // Both added buttons have the accept role, so the clicked button is what tells them apart.
        // Cancel, Escape and closing the box match neither and leave the playlist untouched.
        if (box.clickedButton() != replaceButton && box.clickedButton() != appendButton)
            return;
        replace = box.clickedButton() == replaceButton;
    }
    if (PlaylistDocument::isPackagePath(path)) {
        importPackage(path, {}, replace);
        return;
    }
    const QString error = m_document->loadPlaylistFile(path, replace);
    if (!error.isEmpty()) {
        plaintext::message(m_window, QMessageBox::Warning, tr("Playlist"), error);
        return;
    }
    showStatus(tr("Playlist loaded: %1").arg(path), 6000);
    openLoadedPlaylist(replace);
}

// Decides what to open once the list has new entries. Replacing opens the first file, unless a
// document is on a visible output. Appending opens the list's last file when no document is
// loaded, and otherwise leaves the open one alone.
void PlaylistRoom::openLoadedPlaylist(bool replace) {
    if (m_document->count() == 0)
        return;
    if (replace && documentLoaded() && m_output->isVisible()) {
        // The audience keeps the live slide until the operator moves on: the new list follows the
        // document on the output.
        m_navigator->followWithPlaylist(m_document->openDocument());
        m_hooks.refresh();
    } else if (replace) {
        m_hooks.loadDocument(m_document->files().constFirst(), true);
    } else if (!documentLoaded()) {
        m_hooks.loadDocument(m_document->files().constLast(), true);
    }
}

// Returns true when it started loading one of the files. With a document already open, the files
// are just added. Whether one was open is noted at the start, before the list changes.
bool PlaylistRoom::addFilesAndOpen(const QStringList &paths) {
    const bool wasOpen = documentLoaded();
    QString refused;
    // Refused files do not stop the others: the document collects its reasons in one text, which
    // is shown before the method goes on.
    m_document->addFiles(paths, &refused);
    if (!refused.isEmpty())
        plaintext::message(m_window, QMessageBox::Warning, tr("Playlist"), refused);
    if (wasOpen)
        return false;
    for (const QString &path : paths) {
        if (QFileInfo(path).isFile() && !PlaylistDocument::isPlaylistPath(path)) {
            // Recorded before the load, while the previous state still holds. Undoing a step whose
            // document path is empty closes the document again.
            m_document->recordStep(UndoKind::Document, tr("Open %1").arg(fileNameOf(path)));
            m_hooks.loadDocument(path, true);
            return true;
        }
    }
    return false;
}

// Reopens the file that was current in the stored playlist, unless a document is already loaded or
// the file is gone. Its minutes then become the presentation time in seconds, 45 giving 2700,
// through the unrecorded setter, so that resuming adds no undo step.
void PlaylistRoom::resumeCurrentFile() {
    const QString path = m_document->storedCurrentFile();
    if (path.isEmpty() || documentLoaded() || !QFileInfo(path).isFile())
        return;
    m_hooks.loadDocument(path, true);
    // The talk that was on goes on with its own time, not the presentation time of the
    // preferences; it waits, stopped, for the operator to start it.
    if (const int minutes = m_document->minutes(path); minutes > 0)
        m_countdown->setPresentationTimeUnrecorded(qint64(minutes) * 60);
}

// Creates the job and its progress box but does not start copying. The caller connects to finished
// first and then starts the job, so that even an early result finds its handler. A non-null m_job
// means busy, and finishJob must clear it before another job can begin.
bool PlaylistRoom::startJob(const QString &label) {
    if (m_job) {
        showStatus(tr("A playlist package is still being copied."), 6000);
        return false;
    }
    m_job = new PackageJob(this);
    m_progress = new QProgressDialog(label, tr("Cancel"), 0, 1000, m_window);
    m_progress->setWindowTitle(tr("Playlist"));
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    // Modeless: the show goes on (keys, clicker, output) while the bytes are copied.
    m_progress->setWindowModality(Qt::NonModal);
    // A copy that is done quickly shows no box at all.
    m_progress->setMinimumDuration(300);
    connect(m_job, &PackageJob::progress, m_progress, &QProgressDialog::setValue);
    // QProgressDialog also emits canceled when its window is closed, so closing the box stops the
    // copy just as the button does.
    connect(m_progress, &QProgressDialog::canceled, m_job, &PackageJob::cancel);
    return true;
}

// Must be called first in a handler of finished; true means that the result may be used. A
// cancelled job ends without a message, as the user asked for it.
bool PlaylistRoom::finishJob(const QString &error, bool cancelled) {
    // The job is still emitting its signal here, so it may not be deleted at once. The pointer is
    // cleared before the message box below, whose event loop could otherwise meet a finished job
    // that still counts as busy.
    m_job->deleteLater();
    m_job = nullptr;
    if (m_progress)
        m_progress->close();
    if (cancelled)
        return false;
    if (!error.isEmpty()) {
        plaintext::message(m_window, QMessageBox::Warning, tr("Playlist"), error);
        return false;
    }
    return true;
}

// An empty folder selects the default import folder for this package. The playlist stays as it is
// until the copy has succeeded; the entries are applied in the handler.
void PlaylistRoom::importPackage(const QString &path, const QString &folder, bool replace) {
    if (!startJob(tr("Importing %1...").arg(fileNameOf(path))))
        return;
    connect(m_job, &PackageJob::finished, this,
            [this, path, replace](const QString &error, const QList<PlaylistEntry> &entries, int,
                                  bool cancelled) {
                if (!finishJob(error, cancelled))
                    return;
                // The document can still refuse the entries after a good copy. The package is then
                // not adopted and no file is opened.
                if (const QString refused = m_document->applyEntries(entries, replace); !refused.isEmpty()) {
                    plaintext::message(m_window, QMessageBox::Warning, tr("Playlist"), refused);
                    return;
                }
                m_document->adoptPackage(path, replace);
                showStatus(tr("Playlist loaded: %1").arg(path), 6000);
                openLoadedPlaylist(replace);
            });
    // The paths in use are handed to the job along with the target folder, because files of the
    // present playlist may lie there.
    m_job->startImport(path, folder.isEmpty() ? defaultImportFolder(path) : folder, m_document->pathsInUse());
}

// Exports the entries as they stand when the job starts. Missing files do not make the export
// fail: the job counts them, and the status bar reports the number in place of the path.
void PlaylistRoom::exportPlaylist(const QString &path) {
    if (!startJob(tr("Exporting %1...").arg(fileNameOf(path))))
        return;
    connect(m_job, &PackageJob::finished, this,
            [this, path](const QString &error, const QList<PlaylistEntry> &, int missing, bool cancelled) {
                if (!finishJob(error, cancelled))
                    return;
                if (missing > 0)
                    showStatus(tr("%1 missing file(s) were not exported.").arg(missing), 8000);
                else
                    showStatus(tr("Playlist exported: %1").arg(path), 6000);
            });
    m_job->startExport(path, m_document->entries());
}

void PlaylistRoom::saveTo(const QString &path) {
    const QString error = m_document->saveTo(path);
    if (!error.isEmpty())
        plaintext::message(m_window, QMessageBox::Warning, tr("Playlist"), error);
    else
        showStatus(tr("Playlist saved: %1").arg(path), 6000);
}

// Ignored during a switch, when the next file is still loading and a second load would cut across
// it. The document passes the step to applyUndoStep for the parts it cannot restore itself, the
// timer and the open file.
void PlaylistRoom::undo() {
    if (m_navigator->switching())
        return;
    m_document->undo([this](const UndoStep &step) { applyUndoStep(step); });
}

// A time step touches the timer alone. Other steps lead back to their document: an empty path
// closes the open one, the document already open needs nothing, and a file that has vanished gets
// a message.
void PlaylistRoom::applyUndoStep(const UndoStep &step) {
    if (step.kind == UndoKind::PresentationTime) {
        m_countdown->setPresentationTime(step.timerSeconds);
        return;
    }
    if (step.documentPath.isEmpty()) {
        m_hooks.closeDocument();
    } else if (step.documentPath == m_document->openDocument()) {
        return;
    } else if (QFileInfo(step.documentPath).isFile()) {
        const int index = int(m_document->files().indexOf(step.documentPath));
        // The navigator can switch only between two playlist entries. If the open document or the
        // target is outside the list, the file is loaded directly as a new session.
        if (m_document->currentIndex() == -1 || index < 0)
            m_hooks.loadDocument(step.documentPath, true);
        else
            m_navigator->openPlaylistEntry(index, 0);
    } else {
        QMessageBox::warning(m_window, tr("Missing document"),
                             tr("The document no longer exists. Use Open to select another file."));
    }
}

void PlaylistRoom::showCountdownDialog(int row) {
    if (row < 0 || row >= m_document->count()) {
        showStatus(tr("Select a file in the playlist first."), 4000);
        return;
    }
    // The path is kept across the dialog, not the row: events still run while it is open, and the
    // list may change under it.
    const QString path = m_document->files().at(row);
    CountdownDialog dialog(fileNameOf(path), m_document->minutes(path), int(m_document->mode(path)),
                           m_countdown->durationSeconds(), m_window);
    if (dialog.exec() == QDialog::Accepted)
        setFileCountdown(path, dialog.minutes(), dialog.mode());
}

// Shared by the dialog and the context menu. When the document reports no change, nothing is shown
// or refreshed.
void PlaylistRoom::setFileCountdown(const QString &path, int minutes, int mode) {
    const int before = m_document->minutes(path);
    const auto change = m_document->setFileCountdown(path, minutes, mode);
    if (change == PlaylistDocument::CountdownChange::None)
        return;
    // For the open file the navigator learns whether the minutes changed or just the mode: going
    // from 20 to 20 minutes with another mode passes false. For another file it drops what it
    // remembers of that countdown.
    if (path == m_document->openDocument())
        m_navigator->onOpenFileCountdownChanged(m_document->minutes(path) != before);
    else
        m_navigator->forgetCountdown(path);
    if (change == PlaylistDocument::CountdownChange::Removed)
        showStatus(tr("Countdown of %1 removed").arg(fileNameOf(path)), 5000);
    else
        showStatus(tr("Countdown of %1: %2 min").arg(fileNameOf(path)).arg(m_document->minutes(path)), 5000);
    m_hooks.refresh();
}

// Opens a row by the way that fits the present state. With no document, it starts a session; from
// a document outside the playlist, it loads without resetting the session; between two entries,
// the navigator switches. The undo step is recorded before any of these, and not for the file
// already open.
void PlaylistRoom::openFromPanel(int row) {
    if (row < 0 || row >= m_document->count())
        return;
    const QString path = m_document->files().at(row);
    if (path != m_document->openDocument())
        m_document->recordStep(UndoKind::Document, tr("Open %1").arg(fileNameOf(path)));
    if (!documentLoaded()) {
        // Set before the load, because the file's countdown is to be applied when it arrives.
        // documentFailed takes the flag back if the load fails outside a switch.
        m_navigator->setApplyCountdownOnLoad(true);
        m_hooks.loadDocument(path, true);
    } else if (path == m_document->openDocument()) {
        return;
    } else if (m_document->currentIndex() == -1) {
        m_navigator->setApplyCountdownOnLoad(true);
        m_hooks.loadDocument(path, false);
    } else {
        m_navigator->openPlaylistEntry(row, 0);
    }
}

// Must run before the old document is closed. The navigator is reset first, so that a new session
// starts from a clean state; without resetSession the running session goes on.
void PlaylistRoom::beforeLoad(const QString &path, bool resetSession) {
    m_navigator->resetForLoad();
    if (resetSession)
        m_navigator->startSession(path);
    // A switch closes the document it leaves: the presenter page must know before it hears of that.
    m_presenter->setPlaylistPlace(place());
}

// The document learns its open file first, because the navigator works from the playlist document
// when it reacts.
void PlaylistRoom::documentLoaded(const QString &path) {
    m_document->setOpenDocument(path);
    m_navigator->onDocumentLoaded();
}

// During a switch the old file stays recorded as open, so the current index is not lost between
// closing it and loading the next.
void PlaylistRoom::documentClosed() {
    if (!m_navigator->switching())
        m_document->setOpenDocument({});
}

// Whether a switch is running is asked again after the navigator has handled the failure, instead
// of being remembered from before: the open document is forgotten only if no switch is on by then.
void PlaylistRoom::documentFailed() {
    if (!m_navigator->switching())
        m_navigator->setApplyCountdownOnLoad(false);
    m_navigator->onDocumentFailed();
    if (!m_navigator->switching())
        m_document->setOpenDocument({});
}

// Turns the 0-based index into the numbers on the page: with index 2 of 5 files the position is 3,
// and a next file numbered 4 is read from files().at(3). Without a loaded document, position and
// next file are 0, but the count remains the list's length.
PlaylistPlace PlaylistRoom::place() const {
    const bool loaded = documentLoaded();
    const int index = m_document->currentIndex();
    PlaylistPlace place;
    place.position = loaded && index >= 0 ? index + 1 : 0;
    place.count = m_document->count();
    place.nextFile = loaded ? m_navigator->nextFileNumber() : 0;
    if (place.nextFile > 0 && place.nextFile <= m_document->count())
        place.nextFilePath = m_document->files().at(place.nextFile - 1);
    place.switching = m_navigator->switching();
    return place;
}

// The navigator refreshes first, since the place and the button's state are read from it.
void PlaylistRoom::refresh() {
    m_navigator->refresh();
    m_presenter->setPlaylistPlace(place());
    QPushButton *nextFile = m_presenter->nextFileButton();
    nextFile->setVisible(m_navigator->nextFileVisible());
    // A style sheet does not notice a changed dynamic property by itself; unpolish and polish make
    // it apply again. The comparison spares that work on refreshes that change nothing.
    if (nextFile->property("attention").toBool() != m_navigator->nextFileAttention()) {
        nextFile->setProperty("attention", m_navigator->nextFileAttention());
        nextFile->style()->unpolish(nextFile);
        nextFile->style()->polish(nextFile);
    }
}

// Only watches: no event is consumed here, so the widgets still handle their own moves and
// resizes.
bool PlaylistRoom::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (watched == m_pagesPanel && !m_relayoutPending &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)) {
        // The strip moves in steps while its splitter or its animation runs: one relayout after them.
        m_relayoutPending = true;
        // A zero timer fires once the pending events are done, so a burst of moves ends in a
        // single call. The flag is cleared before that call, so that strip events from then on can
        // schedule another.
        QTimer::singleShot(0, this, [this] {
            m_relayoutPending = false;
            avoidPagesStrip();
        });
    }
    if (watched == m_panel &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide))
        keepLiveClear();
    if (watched == m_workArea && type == QEvent::Resize && m_holdIndicator->isVisible())
        placeHoldIndicator();
    return QObject::eventFilter(watched, event);
}

// The collapsed tab keeps clear of the PAGES strip's left part, where its first thumbnails are.
void PlaylistRoom::avoidPagesStrip() {
    // An empty rectangle lifts the restriction while the strip is hidden.
    QWidget *strip = m_presenter->pagesPanel();
    if (!strip->isVisible()) {
        m_panel->setAvoidRect({});
        return;
    }
    // mapTo needs the work area to be an ancestor of the strip. The width is fixed at 150 however
    // wide the strip is, so the rest of it does not push the tab away.
    const QPoint topLeft = strip->mapTo(m_workArea, QPoint(0, 0));
    m_panel->setAvoidRect(QRect(topLeft, QSize(150, strip->height())));
}

// The collapsed tab would lie over LIVE's lower left corner; LIVE leaves the tab's place a strip of
// its own. It keeps that strip while the panel is open (over LIVE, on purpose), so that opening and
// closing the playlist, which a file's end may do by itself, never resizes LIVE.
void PlaylistRoom::keepLiveClear() {
    // Asks for the collapsed rectangle even while the panel is open, which is what keeps LIVE's
    // size steady. A hidden panel passes an empty rectangle and claims no space.
    m_presenter->keepLiveClearOf(m_panel->isVisible() ? m_panel->panelRect(true) : QRect(), m_workArea);
}

void PlaylistRoom::placeHoldIndicator() {
    // Centred, 16 pixels above the bottom edge: in an area of 1200 by 800 the frame of 420 by 62
    // goes to x 390, y 722.
    const QWidget *area = m_holdIndicator->parentWidget();
    m_holdIndicator->move((area->width() - m_holdIndicator->width()) / 2,
                          area->height() - m_holdIndicator->height() - 16);
}

// A document counts as loaded while the service has pages, so this is also false in the short gap
// of a switch between closing one file and loading the next.
bool PlaylistRoom::documentLoaded() const {
    return m_service->pageCount() > 0;
}

int PlaylistRoom::pageCount() const {
    return m_service->pageCount();
}

int PlaylistRoom::livePage() const {
    return m_show->livePage();
}

void PlaylistRoom::goToPage(int page) {
    m_show->goToPage(page);
}

bool PlaylistRoom::presenterMode() const {
    return m_hooks.presenterMode();
}

// A visible output window is taken as the sign that an audience is watching.
bool PlaylistRoom::outputShown() const {
    return m_output->isVisible();
}

bool PlaylistRoom::readerScrolling() const {
    return m_hooks.readerScrolling();
}

// Loads the next file of a switch without resetting the session. A missing file is reported and
// passed to the navigator as a failure, before the current document has been touched.
void PlaylistRoom::loadForSwitch(const QString &path) {
    // The file may vanish between the check of the switch and here: that is a failed switch.
    if (!QFileInfo(path).isFile()) {
        warnMissing(
            tr("The playlist file is missing:\n%1\nThe presentation stays on the current file.").arg(path));
        m_navigator->onDocumentFailed();
        return;
    }
    // Requested before the load, which closes the old document: the output keeps its frame through
    // that close. The direction is handed to the show and then cleared, so that a later load does
    // not inherit it.
    m_show->keepFrameThroughNextClose();
    m_show->setSwitchDirection(m_navigator->switchDirection());
    m_navigator->clearSwitchDirection();
    m_hooks.loadDocument(path, false);
}

void PlaylistRoom::showStatus(const QString &text, int timeoutMs) {
    m_window->statusBar()->showMessage(text, timeoutMs);
}

// Before an audience a box would hold the clicker until someone clicks it away; the show stays on
// the current slide and the status bar says why.
void PlaylistRoom::warnMissing(const QString &text) {
    // The status bar has a single line, so line breaks become spaces.
    if (m_output->isVisible())
        showStatus(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), 15000);
    else
        plaintext::message(m_window, QMessageBox::Warning, tr("Missing document"), text);
}

// Shown means not collapsed; the narrow tab of a collapsed panel is still a visible widget, so
// isVisible would not answer this.
bool PlaylistRoom::panelShown() const {
    return !m_panel->collapsed();
}

void PlaylistRoom::setPanelShown(bool shown) {
    m_panel->setCollapsed(!shown, true);
}
