/*
 * Runs the speaker's window, with the clock, the slides and the notes, and picks the display it
 * sits on. Signals from Show, Countdown, Pace and NotesRoom lead to the refresh methods, which
 * push values into the StageWindow. Page images are requested from PdfService and come back
 * through two subscriptions, which compare them with m_nextPage and m_notesPage. Wherever the
 * window is opened or moved to another display, the screen has passed isFree. The chooser, the
 * pace and the notes are attached after construction, and the methods cope with their absence.
 */
#include "stage/stagedisplay.h"

#include "notes/notesroom.h"
#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "presentation/displaymanager.h"
#include "presentation/pagecanvas.h"
#include "presentation/show.h"
#include "presentation/showstate.h"
#include "settings/preferences.h"
#include "stage/stagewindow.h"
#include "timer/countdown.h"
#include "timer/pace.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

// The chooser, the buttons and the messages belong to the control window, so they are translated
// in its context.

StageDisplay::StageDisplay(Show *show, QWidget *output, PdfService *service, Countdown *countdown,
                           QWidget *controlWindow, QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_show(show)
    , m_output(output)
    , m_service(service)
    , m_countdown(countdown)
    , m_controlWindow(controlWindow)
    , m_settings(settings)
    , m_window(std::make_unique<StageWindow>())
    , m_displays(new DisplayManager(this))
    , m_tick(new QTimer(this)) {
    // The slide the audience sees comes as it comes to LIVE, with the same transition.
    show->addMirror(m_window->currentSlide());
    connect(show, &Show::stateChanged, this, &StageDisplay::refreshSlides);
    // An image can arrive after the show has moved on, so one for a page that is no longer the
    // next is dropped.
    service->subscribe(channels::stageNext, this, [this](int page, const QImage &image) {
        if (page == m_nextPage)
            m_window->nextSlide()->setImage(image, false, 1);
    });
    // Images are requested at the canvas's exact pixel size, so a resize calls for a new one.
    connect(m_window.get(), &StageWindow::nextSlideResized, this, &StageDisplay::refreshSlides);
    service->subscribe(channels::stageNotes, this, [this](int slide, const QImage &image) {
        if (slide == m_notesPage)
            m_window->notesPicture()->setImage(image, false, 1);
    });
    connect(m_window.get(), &StageWindow::notesPictureResized, this, &StageDisplay::refreshNotes);
    // Queued so that the refresh sees the window after the close has completed.
    connect(m_window.get(), &StageWindow::dismissed, this, &StageDisplay::refreshDisplayInfo,
            Qt::QueuedConnection);

    // The clock counts on its own only while someone can see it.
    m_tick->setInterval(200);
    connect(m_tick, &QTimer::timeout, this, &StageDisplay::refreshClock);
    connect(countdown, &Countdown::changed, this, &StageDisplay::refreshClock);

    connect(m_displays, &DisplayManager::targetRemoved, this, &StageDisplay::closeOnDisplayLoss);
    connect(m_displays, &DisplayManager::targetReturned, this, &StageDisplay::reopenOnReturn);
    connect(m_displays, &DisplayManager::geometryChanged, this, &StageDisplay::followDisplay);
    connect(m_displays, &DisplayManager::changed, this, &StageDisplay::refreshDisplayChoice);
    // Moving the control window can put it on another display, which changes which are free.
    controlWindow->installEventFilter(this);
    refreshClock();
    refreshSlides();
}

StageDisplay::~StageDisplay() = default;

// Only listens: the event is passed on, so the control window still handles its own moves and
// shows.
bool StageDisplay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_controlWindow && (event->type() == QEvent::Move || event->type() == QEvent::Show))
        refreshDisplayInfo();
    return QObject::eventFilter(watched, event);
}

void StageDisplay::setDisplayChoice(QComboBox *choice) {
    m_choice = choice;
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so filling the
    // chooser from code does not overwrite the stored preference.
    connect(choice, &QComboBox::activated, this, &StageDisplay::chooseDisplay);
    refreshDisplayChoice();
}

void StageDisplay::addStageButton(QAbstractButton *button) {
    m_buttons.append(button);
    button->setCheckable(true);
    // Uses clicked rather than toggled: setChecked in updateButtons emits no clicked, so showing
    // the state cannot switch the display.
    connect(button, &QAbstractButton::clicked, this, &StageDisplay::toggle);
    updateButtons();
}

void StageDisplay::followPace(Pace *pace) {
    m_pace = pace;
    connect(pace, &Pace::changed, this, &StageDisplay::refreshPace);
    refreshPace();
}

void StageDisplay::followNotes(NotesRoom *room) {
    m_notes = room;
    connect(room, &NotesRoom::liveNotesChanged, this, &StageDisplay::refreshNotes);
    refreshNotes();
}

// A number above 0 replaces "END" with "FILE n" as the next position once the last page is
// reached; 0 or less keeps "END".
void StageDisplay::setNextFile(int number) {
    if (number == m_nextFile)
        return;
    m_nextFile = number;
    refreshSlides();
}

bool StageDisplay::isVisible() const {
    return m_window->isVisible();
}

QScreen *StageDisplay::controlScreen() const {
    return DisplayManager::screenOf(m_controlWindow);
}

// A hidden output still claims a display: the one m_outputChoice names, if that function is set.
// The stage display thus stays off the screen the output is due to take.
QScreen *StageDisplay::outputScreen() const {
    if (m_output && m_output->isVisible())
        return m_output->screen();
    return m_outputChoice ? m_outputChoice() : nullptr;
}

// A null screen counts as not free, so callers may pass one without checking.
bool StageDisplay::isFree(const QScreen *screen) const {
    return screen && screen != controlScreen() && screen != outputScreen();
}

// Reads the chooser's index as an index into QGuiApplication::screens(), so its entries must keep
// that order. A choice that is taken gives way to the first free screen: with screens A, B and C,
// the control window on A, the output on B and B chosen, the result is C. Returns null when none
// is free.
QScreen *StageDisplay::chooseStageScreen() const {
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = m_choice ? m_choice->currentIndex() : -1;
    if (index >= 0 && index < screens.size() && isFree(screens.at(index)))
        return screens.at(index);
    const auto free = std::find_if(screens.begin(), screens.end(), [this](QScreen *s) { return isFree(s); });
    return free != screens.end() ? *free : nullptr;
}

void StageDisplay::start() {
    // A start by hand settles the matter, so a display that returns later does not move the window
    // again.
    m_reopenOnReturn = false;
    QScreen *screen = chooseStageScreen();
    if (!screen) {
        // Not a box: the stage display may be asked for in the middle of a talk, and a box would
        // take the clicker's keys from the show.
        Q_EMIT statusMessage(QCoreApplication::translate(
                                 "MainWindow",
                                 "No display is free for the stage display: it never covers this window or "
                                 "the output."),
                             8000);
        // The clicked button has already checked itself; this sets it back to match the window,
        // which stayed closed.
        refreshDisplayInfo();
        return;
    }
    showOn(screen);
    refreshDisplayInfo();
}

void StageDisplay::stop() {
    // Without this, a display that returns would undo a deliberate stop.
    m_reopenOnReturn = false;
    m_window->close();
    refreshDisplayInfo();
}

void StageDisplay::toggle(bool on) {
    if (on && !isVisible())
        start();
    else if (!on && isVisible())
        stop();
    // Also runs when neither branch applied, so that a button's own check mark cannot differ from
    // the window's real state.
    refreshDisplayInfo();
}

// The order matters: refreshClock stops the tick when the window is hidden, and the slide and
// notes refreshes request images just for a visible window, so the window is placed first. Also
// serves to move a window that is already open.
void StageDisplay::showOn(QScreen *screen) {
    m_displays->placeFullScreen(m_window.get(), screen);
    m_tick->start();
    refreshClock();
    refreshSlides();
    refreshNotes();
}

// Acts only when both windows are visible on the same screen.
void StageDisplay::keepClearOfOutput() {
    if (!isVisible() || !m_output || !m_output->isVisible() || m_window->screen() != m_output->screen())
        return;
    // The visible output makes their common screen not free, so the screen returned here is a
    // different one.
    if (QScreen *screen = chooseStageScreen()) {
        showOn(screen);
        Q_EMIT statusMessage(QCoreApplication::translate(
                                 "MainWindow",
                                 "The output opened on the stage display's screen; the stage display moved "
                                 "to %1.")
                                 .arg(DisplayManager::displayName(screen)),
                             10000);
    } else {
        // m_reopenOnReturn is left as it is: no display was lost, so there is no return to wait
        // for.
        m_window->close();
        Q_EMIT statusMessage(
            QCoreApplication::translate(
                "MainWindow", "The output opened on the stage display's screen; the stage display closed."),
            10000);
    }
    refreshDisplayInfo();
}

void StageDisplay::closeOnDisplayLoss() {
    if (!isVisible())
        return;
    m_window->close();
    // Set here alone. start, stop, chooseDisplay and a completed reopening clear it, so the latest
    // wish of the user wins over the automatic return.
    m_reopenOnReturn = true;
    Q_EMIT statusMessage(
        QCoreApplication::translate("MainWindow",
                                    "Stage display disconnected. It reopens when its display returns."),
        20000);
}

// A loose cable: the speaker gets the stage display back without going to the setup, unless the
// display came back as the output's or the control window's.
void StageDisplay::reopenOnReturn(QScreen *screen) {
    // When the returned screen is not free the flag stays set, and a later return can still bring
    // the window back.
    if (!m_reopenOnReturn || isVisible() || !isFree(screen))
        return;
    m_reopenOnReturn = false;
    showOn(screen);
    refreshDisplayInfo();
    Q_EMIT statusMessage(QCoreApplication::translate("MainWindow", "Stage display reconnected."), 10000);
}

// Refits the window when its own display changes resolution or position; changes to other displays
// are ignored.
void StageDisplay::followDisplay(QScreen *screen) {
    if (!isVisible() || screen != m_window->screen())
        return;
    m_window->setGeometry(screen->geometry());
}

void StageDisplay::chooseDisplay() {
    if (!m_choice)
        return;
    m_reopenOnReturn = false;
    // Stored before the check below, so the wish is kept even while that display is taken by
    // another window.
    prefs::stageDisplay.write(*m_settings, m_choice->currentData().toString());
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = m_choice->currentIndex();
    QScreen *chosen = index >= 0 && index < screens.size() ? screens.at(index) : nullptr;
    // A taken display leaves the window where it is. The message names the screen in use or, while
    // hidden, the one start would pick; chooseStageScreen skips the chosen screen here because it
    // is not free.
    if (chosen && !isFree(chosen)) {
        QScreen *used = isVisible() ? m_window->screen() : chooseStageScreen();
        Q_EMIT statusMessage(
            used ? QCoreApplication::translate(
                       "MainWindow", "%1 shows this window or the output; the stage display uses %2.")
                       .arg(DisplayManager::displayName(chosen), DisplayManager::displayName(used))
                 : QCoreApplication::translate(
                       "MainWindow",
                       "%1 shows this window or the output, and no other display is free for the stage "
                       "display.")
                       .arg(DisplayManager::displayName(chosen)),
            10000);
    } else if (isVisible()) {
        // start does not ask whether the window is already open, so it moves the window to the
        // chosen screen.
        start();
    }
    refreshDisplayInfo();
}

void StageDisplay::refreshDisplayChoice() {
    if (m_choice) {
        const QSignalBlocker blocker(m_choice);
        const QString preferred = prefs::stageDisplay.read(*m_settings);
        const QList<QScreen *> screens = QGuiApplication::screens();
        DisplayManager::fillChoice(m_choice);
        // findData gives -1 when the preferred display is not connected. The first free screen is
        // then selected, or entry 0 if there is none. The preference itself is not rewritten, so
        // the display is selected again once it is back in the list.
        int index = m_choice->findData(preferred);
        if (index < 0) {
            const auto free =
                std::find_if(screens.begin(), screens.end(), [this](QScreen *s) { return isFree(s); });
            index = free != screens.end() ? int(free - screens.begin()) : 0;
        }
        m_choice->setCurrentIndex(index);
    }
    refreshDisplayInfo();
}

void StageDisplay::refreshDisplayInfo() {
    updateButtons();
    if (!m_choice)
        return;
    const QSignalBlocker blocker(m_choice);
    // Passes the output's screen only while the output is visible, unlike outputScreen, which also
    // counts a planned one.
    DisplayManager::labelChoice(m_choice, controlScreen(),
                                m_output && m_output->isVisible() ? m_output->screen() : nullptr);
}

void StageDisplay::updateButtons() {
    const bool visible = isVisible();
    // While hidden, this is the screen start would open on; null means that start would fail, and
    // the buttons are disabled.
    QScreen *screen = visible ? m_window->screen() : chooseStageScreen();
    QString text = visible ? QCoreApplication::translate("MainWindow", "Stage display ON")
                           : QCoreApplication::translate("MainWindow", "Stage display OFF");
    // On a 1920 by 1080 display the text becomes "Stage display ON  1920×1080".
    if (visible && screen)
        text += QStringLiteral("  %1\u00D7%2").arg(screen->size().width()).arg(screen->size().height());
    // An open window keeps its buttons enabled even if no screen is free, since it must still be
    // possible to switch it off.
    const bool available = visible || screen;
    const QString tip =
        available
            ? QCoreApplication::translate(
                  "MainWindow", "Show / hide the countdown, the slides and the notes for the speaker "
                                "on a display of their own")
            : QCoreApplication::translate("MainWindow",
                                          "No display is free for the stage display: it never covers this "
                                          "window or the output");
    // The buttons are not owned here; a QPointer turns null when its button is destroyed, and such
    // entries are skipped.
    for (const QPointer<QAbstractButton> &button : std::as_const(m_buttons)) {
        if (!button)
            continue;
        const QSignalBlocker blocker(button);
        button->setChecked(visible);
        button->setText(text);
        button->setEnabled(available);
        button->setToolTip(tip);
    }
}

void StageDisplay::refreshClock() {
    // The tick ends itself at its first run after the window is hidden, however that happened;
    // showOn starts it again. Countdown::changed still leads here in the meantime.
    if (!isVisible())
        m_tick->stop();
    m_window->setCountdown(m_countdown->display());
    // The slide's time and the pace move with the clock, so they are read at its tick.
    refreshPace();
}

// A line under the clock: how far the talk is off its budgets ("paused" while held for
// questions), nothing for a talk without budgets; beside it this slide's time against its own
// budget, once the talk has spent time on it.
void StageDisplay::refreshPace() {
    // Without a Pace a default reading stands in for it.
    const Pace::Reading reading = m_pace ? m_pace->reading() : Pace::Reading{};
    m_window->setPace(reading.hasPace ? reading.paceText : QString(), reading.state, reading.paused);
    // With a pace, the slide's time shows even at zero; without one, it waits until slideMs is
    // above 0. A negative page shows nothing.
    const bool slide = reading.page >= 0 && (reading.hasPace || reading.slideMs > 0);
    m_window->setSlideTime(slide ? Pace::formatSlide(reading) : QString(), reading.slideOver);
}

// Plain text, since the stage shows no markup: the operator's Markdown loses its marks. Notes
// that are a part of the page come as that part, rendered only for a window someone can see.
void StageDisplay::refreshNotes() {
    const LiveNotes live = m_notes ? m_notes->liveNotes() : LiveNotes{};
    m_window->setNotes(live.plainText());
    const bool picture =
        live.page >= 0 && live.source != NotesSource::None && !notessource::isText(live.source);
    m_window->setNotesPictureShown(picture);
    PageCanvas *canvas = m_window->notesPicture();
    const qreal ratio = canvas->devicePixelRatioF();
    // The size is in device pixels: a canvas of 400 by 300 at a ratio of 1.5 asks for 600 by 450.
    const QSize size(qRound(canvas->width() * ratio), qRound(canvas->height() * ratio));
    const bool wanted = picture && isVisible() && !size.isEmpty();
    // Names everything the picture depends on: file, page and pixel size. It is empty when no
    // picture is wanted, so hiding the window also changes the key and showing it again leads to a
    // new request.
    const QString key = wanted ? QStringLiteral("%1#%2 %3x%4")
                                     .arg(m_service->filePath())
                                     .arg(live.page)
                                     .arg(size.width())
                                     .arg(size.height())
                               : QString();
    // Repeated signals with the same file, page and size end here, without cancelling or repeating
    // a render.
    if (key == m_notesKey)
        return;
    m_notesKey = key;
    // Updated before the request, so the subscription accepts the new page and drops a late
    // picture of the old one; -1 stands for no page.
    m_notesPage = wanted ? live.page : -1;
    m_service->cancel(channels::stageNotes.name);
    // The canvas is cleared only when no picture is wanted. Otherwise the previous one stays until
    // the new one arrives, which avoids an empty area in between.
    if (!wanted)
        canvas->setImage(QImage(), false, 1);
    else
        m_service->renderNotes(channels::stageNotes.name, live.page, size, channels::stageNotes.priority);
}

void StageDisplay::refreshSlides() {
    const ShowState state = m_show->state();
    const int pages = state.pages;
    const int live = state.shown;
    // The next slide counts from the current page, or from the shown one when there is no current
    // page. If both are -1, the next slide is page 0, labelled "1".
    const int base = state.current != -1 ? state.current : live;
    m_window->setBlackout(state.blackout);
    PageCanvas *next = m_window->nextSlide();
    QString nextText;
    // Pages count from 0. With 10 pages, a base of 8 leaves page 9 as the next, while a base of 9
    // gives 10 and means the end. No document at all also comes here, but gets empty texts instead
    // of "END".
    if (pages <= 0 || base + 1 >= pages || base + 1 < 0) {
        // No page has this number, so a render that finishes after the cancel is not drawn over
        // the end mark.
        m_nextPage = -1;
        m_service->cancel(channels::stageNext.name);
        next->setImage(QImage(), false, 1);
        next->setPlaceholderText(pages > 0 ? QCoreApplication::translate("StageWindow", "END") : QString());
        if (pages > 0)
            nextText = m_nextFile > 0 ? QCoreApplication::translate("StageWindow", "FILE %1").arg(m_nextFile)
                                      : QCoreApplication::translate("StageWindow", "END");
    } else {
        // The next page is base + 1 counted from 0, so its label, counted from 1, is base + 2.
        nextText = QString::number(base + 2);
        next->setPlaceholderText(QString());
        // Rendered only for a window someone can see; showing it asks again.
        if (isVisible() && !next->size().isEmpty()) {
            const qreal ratio = next->devicePixelRatioF();
            const QSize size(qRound(next->width() * ratio), qRound(next->height() * ratio));
            // Set before the request, so that the image answering it passes the check in the
            // subscription.
            m_nextPage = base + 1;
            m_service->render(channels::stageNext.name, base + 1, size, 0, channels::stageNext.priority);
        }
    }
    // Stays empty while no page is shown; otherwise page 4 of 10 reads "5 / 10".
    const QString current =
        pages > 0 && live >= 0 ? QStringLiteral("%1 / %2").arg(live + 1).arg(pages) : QString();
    m_window->setPositions(current, nextText);
}
