/*
 * Loading a document gives the pace its page count and sections, then hashes the file in the
 * thread pool; the hash comes back as a queued call and brings the stored budgets with it. Until
 * then m_key is empty, so toggleRehearsal and showBudgets ask the book for the key if they need it
 * sooner. A rehearsal runs from toggleRehearsal to endRehearsal, or to onClosed when its document
 * goes first, and its page times are stored under m_key on the way. New budgets are written to the
 * book and to the pace together, so the two agree.
 */
#include "mainwindow/timingroom.h"

#include "pdf/pdfservice.h"
#include "presentation/show.h"
#include "settings/contenthash.h"
#include "settings/preferences.h"
#include "timer/budgetsdialog.h"
#include "timer/countdown.h"
#include "timer/pace.h"

#include <QMessageBox>
#include <QMutexLocker>
#include <QPushButton>
#include <QSettings>
#include <QThreadPool>

#include <memory>

namespace {

// The sections are the outline's top-level entries.
QList<TalkSection> sectionsOf(const QList<OutlineEntry> &outline) {
    // Deeper entries are skipped: levels 0, 1, 1, 0 give two sections. An empty outline gives an
    // empty list.
    QList<TalkSection> sections;
    for (const OutlineEntry &entry : outline)
        if (entry.level == 0)
            sections.append({entry.title, entry.page});
    return sections;
}

} // namespace

TimingRoom::TimingRoom(PdfService *service, Show *show, Countdown *countdown, QSettings *settings,
                       QWidget *window)
    : QObject(window)
    , m_service(service)
    , m_show(show)
    , m_countdown(countdown)
    , m_settings(settings)
    , m_window(window)
    , m_book(settings)
    , m_pace(new Pace(countdown, this))
    , m_link(std::make_shared<Link>()) {
    // Tasks in the pool share the link, so it outlives the room for as long as one of them still
    // runs.
    m_link->room = this;
    // An empty or malformed setting gives an invalid QTime, which stands for no end time.
    m_pace->setEndAt(QTime::fromString(prefs::timingEndAt.read(*m_settings), QStringLiteral("HH:mm")));
    connect(m_service, &PdfService::loaded, this, &TimingRoom::onLoaded);
    connect(m_service, &PdfService::closed, this, &TimingRoom::onClosed);
    connect(m_service, &PdfService::outlineReady, this, &TimingRoom::onOutline);
    connect(m_show, &Show::stateChanged, m_pace,
            [this](const ShowState &state) { m_pace->setPage(state.shown); });
    // A rehearsal's times are written at every page, so a crash loses the page it was on at most.
    connect(m_pace, &Pace::changed, this, [this] {
        if (m_rehearsing)
            storeRehearsal(false);
    });
}

TimingRoom::~TimingRoom() {
    // Waits for a task that is just posting its answer; later tasks find a null room. A call
    // already posted is dropped by Qt together with its receiver.
    const QMutexLocker locker(&m_link->mutex);
    m_link->room = nullptr;
}

void TimingRoom::onLoaded() {
    const QString path = m_service->filePath();
    // The same document read again after a change on disk keeps its talk's times.
    if (m_service->reloading() && path == m_path && m_pace->pageCount() == m_service->pageCount())
        return;
    m_path = path;
    // The former key must go at once, or times of the new document could be stored under the old
    // one while the hash is computed.
    m_key.clear();
    m_pace->setDocument(m_service->pageCount(), sectionsOf(m_service->outline()), {});
    // Hashing a large file takes a while; the show must not wait for it. The answer is posted to
    // the room under the lock its destructor takes, so a room gone meanwhile is never reached.
    QThreadPool::globalInstance()->start([path, link = m_link] {
        // The hash is computed before the lock is taken, so the destructor never waits for a whole
        // file to be read.
        const QString key = contentHash(path);
        const QMutexLocker locker(&link->mutex);
        if (link->room)
            QMetaObject::invokeMethod(
                link->room, [room = link->room, path, key] { room->onKeyKnown(path, key); },
                Qt::QueuedConnection);
    });
}

void TimingRoom::onKeyKnown(const QString &path, const QString &key) {
    // An answer that arrives after another document was opened carries the wrong path and is
    // dropped.
    if (path != m_path || key.isEmpty())
        return;
    m_key = key;
    m_pace->setBudgets(m_book.budgets(m_key));
}

void TimingRoom::onOutline() {
    m_pace->setSections(sectionsOf(m_service->outline()));
}

void TimingRoom::onClosed() {
    // A reload also closes the document; path, key and times are kept so that onLoaded can compare
    // them with what comes back.
    if (m_service->reloading())
        return;
    // No box while the next document loads, a playlist's switch perhaps: the times are kept for
    // the budgets table.
    if (m_rehearsing) {
        // Lowered before the pause, so a change of the pace caused by it no longer stores the
        // rehearsal as unfinished.
        m_rehearsing = false;
        Q_EMIT rehearsingChanged(false);
        m_countdown->pause();
        storeRehearsal(true);
        Q_EMIT statusMessage(tr("The rehearsal ended with its document; its times are in Budgets..."), 8000);
    }
    // Cleared after storeRehearsal, which still needs the key and the page times.
    m_path.clear();
    m_key.clear();
    m_pace->setDocument(0, {}, {});
}

void TimingRoom::storeRehearsal(bool finished) {
    m_book.setRehearsal(m_key, {m_pace->pageTimes(), finished});
}

void TimingRoom::toggleRehearsal() {
    if (m_rehearsing) {
        endRehearsal();
        return;
    }
    if (m_pace->pageCount() <= 0) {
        Q_EMIT statusMessage(tr("Open a document to rehearse its talk."), 5000);
        return;
    }
    // The hash from the pool may still be on its way, but the first record is written a few lines
    // below.
    if (m_key.isEmpty())
        m_key = m_book.keyOf(m_path);
    m_rehearsing = true;
    Q_EMIT rehearsingChanged(true);
    m_countdown->resetTimer();
    m_show->first();
    // The times are cleared after the jump to the first page, so nothing recorded before or during
    // it counts; the countdown starts last.
    m_pace->clearTimes();
    m_countdown->start();
    storeRehearsal(false);
    Q_EMIT statusMessage(
        tr("Rehearsal: the time on each page is recorded. Choose \"Rehearse talk\" again to end it."), 10000);
}

void TimingRoom::endRehearsal() {
    m_rehearsing = false;
    Q_EMIT rehearsingChanged(false);
    m_countdown->pause();
    storeRehearsal(true);
    // Read after the pause. This copy feeds both the box and the budgets, however long the box
    // stays open.
    const QList<qint64> times = m_pace->pageTimes();
    qint64 total = 0;
    int pages = 0;
    for (qint64 ms : times) {
        total += ms;
        // Pages without any time are not counted: 60000, 0 and 30000 ms make 90 seconds on 2
        // pages.
        pages += ms > 0 ? 1 : 0;
    }
    QMessageBox box(
        QMessageBox::Information, tr("Rehearsal"),
        tr("The rehearsal took %1 on %n page(s).", nullptr, pages).arg(Pace::formatDuration(total)),
        QMessageBox::NoButton, m_window);
    box.setObjectName(QStringLiteral("rehearsalDone"));
    box.setInformativeText(tr("Use as budgets: the pages rehearsed now take these times; the others keep "
                              "their budgets."));
    QPushButton *use = box.addButton(tr("Use as budgets"), QMessageBox::AcceptRole);
    use->setObjectName(QStringLiteral("rehearsalUseAsBudgets"));
    box.addButton(QMessageBox::Close);
    box.setDefaultButton(use);
    box.exec();
    // Closing the box leaves the budgets as they were; the rehearsal itself is already stored.
    if (box.clickedButton() != use)
        return;
    const TalkBudgets budgets =
        m_pace->budgets().withRehearsal(times, m_pace->sections(), m_pace->pageCount());
    m_book.setBudgets(m_key, budgets);
    m_pace->setBudgets(budgets);
    Q_EMIT statusMessage(tr("The rehearsed times are the talk's budgets now."), 6000);
}

void TimingRoom::togglePauseForQuestions() {
    // The countdown's own state decides, so no second flag here can drift away from it.
    if (m_countdown->heldForQuestions()) {
        m_countdown->resumeFromQuestions();
        Q_EMIT statusMessage(tr("The talk goes on."), 4000);
    } else {
        m_countdown->holdForQuestions();
        Q_EMIT statusMessage(tr("Paused for questions: the countdown and the pace wait until you resume."),
                             6000);
    }
}

void TimingRoom::showBudgets() {
    if (m_pace->pageCount() <= 0) {
        Q_EMIT statusMessage(tr("Open a document to set its budgets."), 5000);
        return;
    }
    if (m_key.isEmpty())
        m_key = m_book.keyOf(m_path);
    BudgetsDialog dialog(m_pace->pageCount(), m_pace->sections(), m_pace->budgets(),
                         m_book.rehearsal(m_key).pageMs, m_pace->endAt(), m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TalkBudgets budgets = dialog.budgets();
    m_book.setBudgets(m_key, budgets);
    m_pace->setBudgets(budgets);
    const QTime end = dialog.endAt();
    // An invalid time is stored as empty text, which the constructor reads back as invalid again.
    prefs::timingEndAt.write(*m_settings, end.isValid() ? end.toString(QStringLiteral("HH:mm")) : QString());
    m_settings->sync();
    m_pace->setEndAt(end);
}
