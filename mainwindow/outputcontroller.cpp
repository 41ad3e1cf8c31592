/*
 * Shows the output window on a screen, closes it again and keeps the control window's widgets in
 * step with what really happened. Operator actions enter through toggleOutput(),
 * toggleFullscreen() and chooseDisplay(), display events through the slots connected in the
 * constructor; both ways of opening the output end in showOn(). The texts and button states are
 * worked out afresh from the window's real visibility by refreshDisplayInfo(), so a refused or
 * failed request corrects itself there. m_reopenOnReturn carries a display loss over to the
 * display's return, and an explicit start or choice in between cancels it.
 */
#include "mainwindow/outputcontroller.h"

#include "presentation/displaymanager.h"
#include "presentation/outputwindow.h"
#include "settings/preferences.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QWindow>

// Everything this class says is shown by the control window, so it is translated in that context.

OutputController::OutputController(OutputWindow *output, DisplayManager *displays, QWidget *controlWindow,
                                   QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_output(output)
    , m_displays(displays)
    , m_controlWindow(controlWindow)
    , m_settings(settings) {
    connect(output, &PageCanvas::resized, this, &OutputController::updateOutputSize);
    // Queued so that the refresh sees the window after the close has completed.
    connect(
        output, &OutputWindow::dismissed, this,
        [this] {
            refreshDisplayInfo();
            Q_EMIT refreshRequested();
        },
        Qt::QueuedConnection);
    // The loss has to be handled before changed arrives: refreshDisplayChoice() reads
    // m_reopenOnReturn to hold back its own message, and closeOnDisplayLoss() is what sets it.
    connect(displays, &DisplayManager::targetRemoved, this, &OutputController::closeOnDisplayLoss);
    connect(displays, &DisplayManager::targetReturned, this, &OutputController::reopenOnReturn);
    connect(displays, &DisplayManager::geometryChanged, this, &OutputController::followDisplay);
    connect(displays, &DisplayManager::changed, this, &OutputController::refreshDisplayChoice);
    // Moving the control window can put it on another display, which changes every display text.
    controlWindow->installEventFilter(this);
}

OutputController::~OutputController() = default;

// QComboBox sends activated for picks by the user and not for setCurrentIndex(), so the selection
// made in refreshDisplayChoice() does not count as a choice and does not overwrite the stored
// preference.
void OutputController::setDisplayChoice(QComboBox *choice) {
    m_choice = choice;
    connect(choice, &QComboBox::activated, this, &OutputController::chooseDisplay);
}

// clicked carries the button's new check state, which becomes the argument of toggleOutput(), so
// the button has to be checkable for a start to be asked for. It gets its text and state at once
// instead of waiting for the next refresh.
void OutputController::addOutputButton(QAbstractButton *button) {
    m_outputButtons.append(button);
    connect(button, &QAbstractButton::clicked, this, &OutputController::toggleOutput);
    updateOutputButtons();
}

void OutputController::setDisplayInfoLabel(QLabel *label) {
    m_displayInfo = label;
}

void OutputController::setScreenInfoLabel(QLabel *label) {
    m_screenInfo = label;
    // Set explicitly because refreshDisplayInfo() writes markup into this label; that is also why
    // display names are escaped there.
    label->setTextFormat(Qt::RichText);
}

// Only the flag changes here. A visible output stays open when the document goes; the next start,
// move or reopening is what gets refused.
void OutputController::setDocumentLoaded(bool loaded) {
    m_documentLoaded = loaded;
}

// True implies that m_output is not null, and the callers rely on this when they use
// m_output->screen() without a test of their own.
bool OutputController::isOutputVisible() const {
    return m_output && m_output->isVisible();
}

QScreen *OutputController::chooseOutputScreen() const {
    // The chooser's row serves as a position in the screen list, so both must be in the same
    // order; -1 means no chooser or no selection.
    const int index = m_choice ? m_choice->currentIndex() : -1;
    return DisplayManager::chooseOutputScreen(index, controlScreen());
}

QSize OutputController::outputPixelSize() const {
    if (!m_output)
        return {};
    // Window sizes are in logical pixels. At a ratio of 1.5, a window of 1280 by 720 gives 1920 by
    // 1080, and an odd width such as 1707 gives 2560.5, rounded to 2561.
    const qreal ratio = m_output->devicePixelRatio();
    return {qRound(m_output->width() * ratio), qRound(m_output->height() * ratio)};
}

void OutputController::startOutput(bool onOwnScreen) {
    if (!m_output || !m_displays || !m_controlWindow)
        return;
    // Cleared before the checks, so even a start that is refused below ends the wait for the lost
    // display.
    m_reopenOnReturn = false;
    if (!m_documentLoaded) {
        Q_EMIT statusMessage(QCoreApplication::translate("MainWindow", "Open a PDF before starting output."),
                             5000);
        return;
    }
    QScreen *screen = nullptr;
    if (onOwnScreen) {
        // When the control window's screen cannot be told, the primary screen takes its place, so
        // this branch ends without a screen only if there is no primary one either.
        screen = controlScreen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
    } else {
        screen = chooseOutputScreen();
    }
    if (!screen) {
        QMessageBox::warning(m_controlWindow, QCoreApplication::translate("MainWindow", "Output display"),
                             QCoreApplication::translate("MainWindow", "No external screen is connected."));
        return;
    }

    // Nothing below can refuse the start any more, so each outputStarting() is followed by its
    // outputStarted().
    Q_EMIT outputStarting();
    showOn(screen);
    Q_EMIT outputStarted();
    refreshDisplayInfo();
    Q_EMIT refreshRequested();
}

// Shared by starting and reopening. It sends neither of the two start signals, which is how
// reopenOnReturn() resumes without the effects of a start. The size is reported explicitly because
// a move between screens of equal logical size but different pixel ratio changes the pixel size
// without resizing the window.
void OutputController::showOn(QScreen *screen) {
    m_displays->placeFullScreen(m_output, screen);
    updateOutputSize();
}

// Acts only where the request differs from the real state; asking for what is already so just
// refreshes the widgets.
void OutputController::toggleOutput(bool on) {
    const bool visible = isOutputVisible();
    if (on && !visible) {
        startOutput(false);
    } else if (!on && visible) {
        const auto answer = QMessageBox::question(
            m_controlWindow, QCoreApplication::translate("MainWindow", "Stop presentation"),
            QCoreApplication::translate(
                "MainWindow", "Do you really want to stop the presentation on the full-screen display?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // The question runs its own event loop, during which the output window can be destroyed,
        // so the pointer is tested again.
        if (answer == QMessageBox::Yes && m_output)
            m_output->close();
    }
    // Also after a refused stop: the buttons go back to the real state.
    refreshDisplayInfo();
    Q_EMIT refreshRequested();
}

// Closes without the question that toggleOutput() asks. With the output already visible on another
// display, on moves it here, since startOutput() does not look at visibility. The refresh at the
// end also covers a refused start, which returns before its own refresh.
void OutputController::toggleFullscreen(bool on) {
    if (on)
        startOutput(true);
    else if (m_output)
        m_output->close();
    refreshDisplayInfo();
    Q_EMIT refreshRequested();
}

void OutputController::updateOutputSize() {
    if (!isOutputVisible())
        return;
    Q_EMIT outputSizeChanged(outputPixelSize());
}

void OutputController::closeOnDisplayLoss() {
    if (!isOutputVisible())
        return;
    m_output->close();
    // Reached only if the output was visible: a display that goes away while the output is closed
    // must not open it on return.
    m_reopenOnReturn = true;
    Q_EMIT statusMessage(
        QCoreApplication::translate(
            "MainWindow", "Output display disconnected. Output closed safely; select a display and reopen."),
        20000);
}

// A loose cable: the audience gets the live slide back where it was, without the operator having
// to find the setup. The output resumes rather than starts, so the live page and the countdown
// are left as they are.
void OutputController::reopenOnReturn(QScreen *screen) {
    // Returning here leaves the flag set, so if no document is loaded now, a later return of the
    // display can still reopen the output.
    if (!m_reopenOnReturn || isOutputVisible() || !m_documentLoaded || !m_output)
        return;
    m_reopenOnReturn = false;
    showOn(screen);
    refreshDisplayInfo();
    Q_EMIT refreshRequested();
    Q_EMIT statusMessage(QCoreApplication::translate(
                             "MainWindow", "Output display reconnected. Output reopened on the live slide."),
                         10000);
}

void OutputController::followDisplay(QScreen *screen) {
    // Geometry changes of displays that do not carry the output are ignored.
    if (!isOutputVisible() || screen != m_output->screen())
        return;
    m_output->setGeometry(screen->geometry());
    updateOutputSize();
}

void OutputController::chooseDisplay() {
    if (!m_choice)
        return;
    m_reopenOnReturn = false;
    // Stored before the checks below, so the preference is kept even when the choice is the
    // control window's own display and nothing moves.
    if (m_settings)
        prefs::outputDisplay.write(*m_settings, m_choice->currentData().toString());
    refreshDisplayInfo();
    // The output never opens over the control window by itself: choosing that display would
    // otherwise change nothing and say nothing, or move a live output to some other display.
    if (const QString note = ownDisplayNote(); !note.isEmpty()) {
        Q_EMIT statusMessage(note, 10000);
        return;
    }
    // Moves the live output by starting it again, with the same document check and start signals
    // as a first start.
    if (isOutputVisible())
        startOutput(false);
}

// Empty in three cases: no valid row is chosen, the chosen screen is not the control window's, or
// the output is, or would open, on that very screen.
QString OutputController::ownDisplayNote() const {
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = m_choice ? m_choice->currentIndex() : -1;
    QScreen *gui = controlScreen();
    if (index < 0 || index >= screens.size() || screens.at(index) != gui)
        return {};
    QScreen *out = isOutputVisible() ? m_output->screen() : chooseOutputScreen();
    if (out == gui)
        return {};
    if (!out)
        return QCoreApplication::translate("MainWindow", "%1 shows this window and no other display is "
                                                         "connected. To present on it, use FULLSCREEN.")
            .arg(DisplayManager::displayName(gui));
    const QString note =
        isOutputVisible()
            ? QCoreApplication::translate("MainWindow",
                                          "%1 shows this window; the output stays on %2. To present on %1, "
                                          "use FULLSCREEN.")
            : QCoreApplication::translate("MainWindow",
                                          "%1 shows this window, so the output opens on %2. To present on "
                                          "%1, use FULLSCREEN.");
    // One arg() call replaces both uses of %1 and does not search inserted names for placeholders.
    // For displays A and B and a hidden output this reads: A shows this window, so the output
    // opens on B. To present on A, use FULLSCREEN.
    return note.arg(DisplayManager::displayName(gui), DisplayManager::displayName(out));
}

QScreen *OutputController::controlScreen() const {
    return DisplayManager::screenOf(m_controlWindow);
}

// Makes the native window's screen agree with controlScreen(). There is no window handle before
// the native window exists, and then nothing is done.
void OutputController::followControlWindow() {
    QScreen *at = controlScreen();
    if (at && m_controlWindow->windowHandle() && m_controlWindow->windowHandle()->screen() != at)
        m_controlWindow->windowHandle()->setScreen(at);
}

void OutputController::refreshDisplayChoice() {
    followControlWindow();
    if (m_choice) {
        const QString preferred = m_settings ? prefs::outputDisplay.read(*m_settings) : QString();
        const QList<QScreen *> screens = QGuiApplication::screens();
        bool found = false;
        {
            // Keeps listeners from seeing index changes while the list is being refilled.
            const QSignalBlocker blocker(m_choice);
            DisplayManager::fillChoice(m_choice);
            int index = m_choice->findData(preferred);
            found = index >= 0;
            // The second row is the fallback if there is one; with a single screen only row 0
            // exists.
            if (!found)
                index = screens.size() > 1 ? 1 : 0;
            m_choice->setCurrentIndex(index);
        }
        // The preference stays as it is: the preferred display may come back. When it has just
        // taken the live output with it, the message about the closed output says more and stays.
        if (!found && !preferred.isEmpty() && !m_reopenOnReturn)
            Q_EMIT statusMessage(QCoreApplication::translate("MainWindow",
                                                             "Preferred output display unavailable; choose a "
                                                             "replacement before opening output."),
                                 15000);
    }
    refreshDisplayInfo();
}

void OutputController::refreshDisplayInfo() {
    updateOutputButtons();

    QScreen *gui = controlScreen();
    const bool visible = isOutputVisible();
    QScreen *out = visible ? m_output->screen() : chooseOutputScreen();
    const QList<QScreen *> screens = QGuiApplication::screens();

    if (m_choice) {
        // New item texts can make the combo box report a changed current text, which is no choice
        // by the operator.
        const QSignalBlocker blocker(m_choice);
        DisplayManager::labelChoice(m_choice, gui);
    }

    const QString where = visible ? QCoreApplication::translate("MainWindow", "is on")
                                  : QCoreApplication::translate("MainWindow", "opens on");
    if (m_displayInfo) {
        const QString text =
            QCoreApplication::translate("MainWindow", "GUI: %1  |  Output%2: %3")
                .arg(DisplayManager::displayName(gui),
                     visible ? QCoreApplication::translate("MainWindow", " (live)") : QString(),
                     DisplayManager::displayName(out));
        // Dragging the control window sends a stream of Move events through here, so the label is
        // written only when its text differs.
        if (m_displayInfo->text() != text)
            m_displayInfo->setText(text);
        m_displayInfo->setToolTip(
            QCoreApplication::translate(
                "MainWindow", "GUI (control window): %1\nFullscreen output %2: %3\nChange it in Setup > "
                              "Display.")
                .arg(DisplayManager::displayDescription(gui), where,
                     DisplayManager::displayDescription(out)));
    }

    if (m_screenInfo) {
        QString text =
            QCoreApplication::translate(
                "MainWindow", "This window (control GUI) is on: <b>%1</b><br>Fullscreen output %2: <b>%3</b>")
                .arg(DisplayManager::displayDescription(gui).toHtmlEscaped(), where,
                     DisplayManager::displayDescription(out).toHtmlEscaped());
        // With a single screen there is no other place for the output, so the warning is left out.
        if (screens.size() > 1 && out == gui)
            text += QStringLiteral("<br><span style=\"color:%1;\">%2</span>")
                        .arg(theme::css(theme::accent),
                             QCoreApplication::translate("MainWindow", "The output is on the same display as "
                                                                       "this window and would cover it."));
        else if (const QString note = ownDisplayNote(); !note.isEmpty())
            text += QStringLiteral("<br><span style=\"color:%1;\">%2</span>")
                        .arg(theme::css(theme::accent), note.toHtmlEscaped());
        if (m_screenInfo->text() != text) {
            m_screenInfo->setText(text);
            // The label wraps its lines, and a window does not grow for a wrapped label by itself:
            // a longer text would squeeze the controls below it on top of each other.
            QWidget *dialog = m_screenInfo->window();
            if (dialog != m_screenInfo && dialog->isVisible() && dialog->layout()) {
                const int needed = dialog->layout()->totalHeightForWidth(dialog->width());
                // The dialog only grows: if the layout needs 430 pixels at the present width and
                // the dialog has 400, it becomes 430 high, and a shorter text later does not
                // shrink it.
                if (needed > dialog->height())
                    dialog->resize(dialog->width(), needed);
            }
        }
    }
}

void OutputController::updateOutputButtons() {
    const bool visible = isOutputVisible();
    QScreen *screen = visible ? m_output->screen() : chooseOutputScreen();
    QString text = visible ? QCoreApplication::translate("MainWindow", "External screen ON")
                           : QCoreApplication::translate("MainWindow", "External screen OFF");
    // QScreen::size() is in logical pixels, so a panel of 3840 by 2160 at ratio 2 reads 1920×1080
    // here, unlike outputPixelSize().
    if (visible && screen)
        text += QStringLiteral("  %1\u00D7%2").arg(screen->size().width()).arg(screen->size().height());
    // A visible output keeps the buttons enabled even if no external screen is found, or it could
    // not be stopped from them.
    const bool available = visible || screen;
    const QString tip =
        available ? QCoreApplication::translate("MainWindow",
                                                "Start / stop the presentation on the external screen")
                  : QCoreApplication::translate("MainWindow", "No external screen is connected");
    for (const QPointer<QAbstractButton> &button : std::as_const(m_outputButtons)) {
        if (!button)
            continue;
        // setChecked() emits toggled, which listeners could take for an operator action. The call
        // is needed because a click has already flipped the button, even when the start or stop
        // was then refused.
        const QSignalBlocker blocker(button);
        button->setChecked(visible);
        button->setText(text);
        button->setEnabled(available);
        button->setToolTip(tip);
    }
}

bool OutputController::eventFilter(QObject *watched, QEvent *event) {
    // The window is only watched and still gets its events. Show counts too, as the window can
    // appear on a display without having been moved there.
    if (watched == m_controlWindow && (event->type() == QEvent::Move || event->type() == QEvent::Show))
        refreshDisplayInfo();
    return QObject::eventFilter(watched, event);
}
