/*
 * Carries a presentation from one playlist file to another as a small state machine around loads
 * that are answered later. openPlaylistEntry records where the show came from and which page to
 * open, then asks the host to load. onDocumentLoaded or onDocumentFailed finishes the switch or
 * starts the single rollback. m_switching spans that time and blocks another switch. Countdown
 * states are kept per file under m_countdownOwner, and refresh derives the end-of-file marks from
 * the live page. The hold gesture is timed separately and ends in the same nextFile.
 */
#include "playlist/playlistnavigator.h"

#include "playlist/playlistdocument.h"
#include "settings/preferences.h"
#include "timer/countdown.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>

namespace {

// Counts from its own first call, so a single value means nothing; the hold uses the difference of
// two.
qint64 steadyNow() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

PlaylistNavigator::PlaylistNavigator(PlaylistDocument *document, Countdown *countdown, QSettings *settings,
                                     Host *host, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_countdown(countdown)
    , m_settings(settings)
    , m_host(host)
    , m_clock(steadyNow) {
    m_holdTimer.setInterval(holdTickMs);
    connect(&m_holdTimer, &QTimer::timeout, this, &PlaylistNavigator::tickHold);
}

// A followed document is not in the list, so its index is -1 and the search starts at -1 + 1 = 0,
// the first file. Any other document outside the list has no later file.
int PlaylistNavigator::laterFile() const {
    const bool followed = m_document->currentIndex() < 0 && !m_followedDocument.isEmpty() &&
                          m_document->openDocument() == m_followedDocument;
    if (m_document->currentIndex() < 0 && !followed)
        return -1;
    for (int index = m_document->currentIndex() + 1; index < m_document->count(); ++index)
        if (!m_failedFiles.contains(m_document->files().at(index)))
            return index;
    return -1;
}

// From the first file, or from a document outside the list, the loop starts below 0 and the result
// is -1.
int PlaylistNavigator::earlierFile() const {
    for (int index = m_document->currentIndex() - 1; index >= 0; --index)
        if (!m_failedFiles.contains(m_document->files().at(index)))
            return index;
    return -1;
}

bool PlaylistNavigator::openDocumentHasLaterFile() const {
    return laterFile() >= 0;
}

// Without the check for pages, no document would count as its last slide: livePage is -1 and
// pageCount - 1 is -1 too.
bool PlaylistNavigator::atLastSlide() const {
    const int pages = m_host->pageCount();
    return pages > 0 && m_host->livePage() == pages - 1;
}

int PlaylistNavigator::nextFileNumber() const {
    return laterFile() + 1;
}

void PlaylistNavigator::openPlaylistEntry(int index, int startPage) {
    if (index < 0 || index >= m_document->count() || m_switching)
        return;
    const QString path = m_document->files().at(index);
    // A missing file is caught before any switch state changes, so the show stays where it is.
    // Being marked as failed, it is passed over by the next search.
    if (!QFileInfo(path).isFile()) {
        m_failedFiles.insert(path);
        Q_EMIT fileMissing(
            tr("The playlist file is missing:\n%1\nThe presentation stays on the current file.").arg(path));
        Q_EMIT changed();
        return;
    }
    // All that the load's answer reads is set before loadForSwitch, so it is ready however early
    // the answer comes.
    m_previousDocument = m_document->openDocument();
    m_switchTarget = path;
    // Kept at 0 or above because -1 in m_targetPage means that no page is wanted.
    m_savedPage = std::max(0, m_host->livePage());
    m_targetPage = startPage;
    m_applyCountdownOnLoad = true;
    m_switchDirection = index < m_document->currentIndex() ? -1 : 1;
    m_switching = true;
    // Saved under the owner, not the open file. If A has 10 minutes and B none, B runs on A's
    // countdown, and leaving B stores it for A.
    if (!m_countdownOwner.isEmpty())
        m_fileCountdowns.insert(m_countdownOwner, m_countdown->state());
    m_host->loadForSwitch(path);
}

void PlaylistNavigator::nextAtLastSlide() {
    if (openDocumentHasLaterFile()) {
        if (!prefs::playlistManualAdvance.read(*m_settings))
            openPlaylistEntry(laterFile(), 0);
        else
            Q_EMIT statusMessage(tr("Last slide of the file. Use \"Next file\" to continue."), 6000);
        return;
    }
    // Further presses of Next at the end neither pause nor announce again; a load or a refresh off
    // the last slide clears the mark.
    if (m_endReached)
        return;
    m_endReached = true;
    m_countdown->pause();
    Q_EMIT statusMessage(tr("End of presentation. Press Previous to go back."), 15000);
    Q_EMIT changed();
}

bool PlaylistNavigator::previousAtFirstSlide() {
    if (earlierFile() < 0)
        return false;
    // True is returned even if that file turns out to be missing: the step is used up by the
    // message, and the following Previous looks further back.
    openPlaylistEntry(earlierFile(), -2);
    return true;
}

void PlaylistNavigator::nextFile() {
    if (!m_switching && m_host->pageCount() > 0 && openDocumentHasLaterFile())
        openPlaylistEntry(laterFile(), 0);
}

void PlaylistNavigator::onDocumentLoaded() {
    m_failedFiles.remove(m_document->openDocument());
    m_rollingBack = false;
    m_switching = false;
    m_endReached = false;
    // Resolves -2 and pages past the end to the last page: in a file of 12 pages, both -2 and a
    // saved page 20 give 11. With -1 the page is left alone.
    if (m_targetPage != -1) {
        const int pages = m_host->pageCount();
        m_host->goToPage(m_targetPage == -2 || m_targetPage >= pages ? pages - 1 : m_targetPage);
        m_targetPage = -1;
    }
    if (prefs::playlistHideOnStart.read(*m_settings) && m_document->currentIndex() >= 0 &&
        m_host->panelShown())
        Q_EMIT panelWanted(false);
    // Comes after goToPage, since the second-slide mode looks at the live page to decide between
    // waiting and starting.
    if (m_applyCountdownOnLoad) {
        m_applyCountdownOnLoad = false;
        applyFileCountdown();
    }
    Q_EMIT changed();
}

void PlaylistNavigator::onDocumentFailed() {
    if (!m_switching)
        return;
    // The show must not come back to it with every Next: it is passed over from now on.
    if (!m_rollingBack)
        m_failedFiles.insert(m_switchTarget);
    // The countdown is not applied on the way back, so it carries on as it was when the switch
    // began.
    m_switching = false;
    m_applyCountdownOnLoad = false;
    m_targetPage = -1;
    m_switchDirection = 0;
    // One attempt only: a rollback that fails as well ends without document.
    if (!m_previousDocument.isEmpty() && !m_rollingBack && QFileInfo(m_previousDocument).isFile()) {
        // Set again so that the answer to the rollback is handled too; m_rollingBack then stops a
        // second failure from starting another.
        m_switching = true;
        m_rollingBack = true;
        m_targetPage = m_savedPage;
        m_host->loadForSwitch(m_previousDocument);
    } else {
        m_rollingBack = false;
    }
}

void PlaylistNavigator::resetForLoad() {
    // A completed hold stays known: its release, after the switch it started, must do nothing.
    if (m_holdActive)
        stopHold();
    m_endReached = false;
    m_shownAtEnd = false;
}

// Clears the followed document as well, so followWithPlaylist has to be called after this to have
// an effect.
void PlaylistNavigator::startSession(const QString &path) {
    m_fileCountdowns.clear();
    m_failedFiles.clear();
    m_followedDocument.clear();
    m_countdownOwner = path;
}

void PlaylistNavigator::applyFileCountdown() {
    const QString path = m_document->openDocument();
    // A stored state wins over the file's minutes, so edited minutes count on the next visit only
    // after forgetCountdown.
    const auto left = m_fileCountdowns.constFind(path);
    if (left != m_fileCountdowns.cend()) {
        m_countdown->restore(*left);
        m_countdownOwner = path;
        return;
    }
    m_countdown->setWaitingForSecondSlide(false);
    const int minutes = m_document->minutes(path);
    // A file without its own countdown goes on with the talk's one, which stays its owner's.
    if (minutes <= 0)
        return;
    m_countdownOwner = path;
    m_countdown->stopAndZero();
    m_countdown->setPresentationTimeUnrecorded(qint64(minutes) * 60);
    // Entered backwards at its last slide, a file of several pages in second-slide mode is already
    // past the first, so its countdown starts at once.
    switch (m_document->mode(m_document->openDocument())) {
    case CountdownStart::Manual:
        break;
    case CountdownStart::SecondSlide:
        // A file of one page has no second slide: its talk starts with its only one.
        if (m_host->livePage() <= 0 && m_host->pageCount() > 1)
            m_countdown->setWaitingForSecondSlide(true);
        else
            m_countdown->start();
        break;
    case CountdownStart::AtOnce:
        m_countdown->start();
        break;
    }
}

void PlaylistNavigator::onOpenFileCountdownChanged(bool minutesChanged) {
    if (m_switching)
        return;
    const QString path = m_document->openDocument();
    const int minutes = m_document->minutes(path);
    if (minutes <= 0) {
        m_countdown->setWaitingForSecondSlide(false);
        return;
    }
    // New minutes start the time over, running only if it ran before. A change of mode alone
    // leaves a running countdown untouched.
    if (minutesChanged) {
        m_countdownOwner = path;
        const bool wasRunning = m_countdown->running();
        m_countdown->setPresentationTimeUnrecorded(qint64(minutes) * 60);
        m_countdown->stopAndZero();
        if (wasRunning)
            m_countdown->start();
    }
    m_countdown->setWaitingForSecondSlide(m_document->mode(path) == CountdownStart::SecondSlide &&
                                          !m_countdown->running() && m_host->livePage() <= 0 &&
                                          m_host->pageCount() > 1);
}

void PlaylistNavigator::refresh() {
    const int live = m_host->livePage();
    if (m_countdown->waitingForSecondSlide() && live > 0 && !m_switching)
        m_countdown->start();
    const bool atLast = atLastSlide();
    m_nextFileVisible = openDocumentHasLaterFile();
    m_nextFileAttention = atLast && prefs::playlistManualAdvance.read(*m_settings);
    // The panel is offered once per stay on the last slide, so an operator who closes it does not
    // get it back at the next refresh.
    if (!atLast || m_switching) {
        m_shownAtEnd = false;
    } else if (!m_shownAtEnd && openDocumentHasLaterFile() &&
               (m_host->presenterMode() || m_host->outputShown()) &&
               prefs::playlistOpenAtEnd.read(*m_settings)) {
        m_shownAtEnd = true;
        Q_EMIT panelWanted(true);
        Q_EMIT rowOffered(laterFile());
    }
    if (!atLast)
        m_endReached = false;
}

bool PlaylistNavigator::holdAvailable() const {
    return prefs::playlistHoldNext.read(*m_settings) && openDocumentHasLaterFile() && !m_switching &&
           m_host->pageCount() > 0 &&
           (m_host->presenterMode() || (m_host->outputShown() && !m_host->readerScrolling()));
}

void PlaylistNavigator::onHoldStarted() {
    m_holdActive = true;
    m_holdCompleted = false;
    m_holdStartedAt = m_clock();
    m_holdTimer.start();
}

void PlaylistNavigator::tickHold() {
    if (!m_holdActive)
        return;
    // Measured by the clock rather than by counting ticks, so late ticks do not lengthen the hold.
    // At 1500 ms the progress is 500 and the text shows 1.5 s; below 250 ms nothing is shown,
    // which keeps a short press quiet.
    const qint64 held = m_clock() - m_holdStartedAt;
    if (held < holdDurationMs) {
        if (held >= holdIndicatorDelayMs) {
            const QString seconds = QString::number(double(holdDurationMs - held) / 1000.0, 'f', 1);
            Q_EMIT holdProgress(
                int(held * 1000 / holdDurationMs),
                tr("Hold Next: switching to file %1 (%2 s)").arg(nextFileNumber()).arg(seconds));
        }
        return;
    }
    // The hold is ended and marked completed before the switch, so the release that comes later
    // finds the mark and does not step again. The later file is looked up anew because the list
    // may have changed during the hold.
    stopHold();
    m_holdCompleted = true;
    if (openDocumentHasLaterFile()) {
        Q_EMIT statusMessage(tr("Switched to the next file by holding Next."), 5000);
        nextFile();
    }
}

void PlaylistNavigator::stopHold() {
    m_holdTimer.stop();
    m_holdActive = false;
    Q_EMIT holdHidden();
}

// A release before the full time counts as an ordinary Next; after a completed hold it just clears
// the mark.
void PlaylistNavigator::onHoldReleased() {
    if (m_holdCompleted) {
        m_holdCompleted = false;
        return;
    }
    if (!m_holdActive)
        return;
    stopHold();
    Q_EMIT nextRequested();
}

void PlaylistNavigator::onNextButtonPressed() {
    if (holdAvailable())
        onHoldStarted();
}

// Unlike onHoldReleased, a short press requests no step here, because the button's click does so
// and the show would move twice. After a completed hold that click is swallowed instead.
void PlaylistNavigator::onNextButtonReleased() {
    if (m_holdCompleted) {
        m_holdCompleted = false;
        m_swallowNextClick = true;
    } else if (m_holdActive) {
        stopHold();
    }
}

void PlaylistNavigator::onNextButtonClicked() {
    if (m_swallowNextClick)
        m_swallowNextClick = false;
    else
        Q_EMIT nextRequested();
}

// Clears the completed mark too, so a release arriving afterwards finds no hold and requests
// nothing.
void PlaylistNavigator::cancelHold() {
    const bool wasActive = m_holdActive;
    m_holdTimer.stop();
    m_holdActive = false;
    m_holdCompleted = false;
    if (wasActive)
        Q_EMIT holdHidden();
}
