#include "input/inputrouter.h"

#include "input/inputlog.h"
#include "input/x11repeat.h"
#include "settings/preferences.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSettings>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

QString keysSetting(Action action) {
    return QLatin1String(prefs::inputKeysPrefix) + QString::number(static_cast<int>(action));
}

bool isKeyCaptureField(const QWidget *focus) {
    return focus && (qobject_cast<const QKeySequenceEdit *>(focus) ||
                     qobject_cast<const QKeySequenceEdit *>(focus->parentWidget()));
}

bool isSpinBox(const QWidget *focus) {
    return qobject_cast<const QAbstractSpinBox *>(focus) ||
           (qobject_cast<const QLineEdit *>(focus) &&
            qobject_cast<const QAbstractSpinBox *>(focus->parentWidget()));
}

bool isTextEntry(const QWidget *focus, bool showRunning) {
    if (!focus)
        return false;
    if (isSpinBox(focus))
        return !showRunning;
    if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus) ||
        qobject_cast<const QPlainTextEdit *>(focus))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(focus);
    return combo && combo->isEditable();
}

// A one-line field (a file name, a password) does nothing with the page keys, the buttons most
// clickers send: over a dialog it leaves them to the show.
bool keepsPageKeys(const QWidget *focus) {
    return !qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QComboBox *>(focus->parentWidget());
}

// A text field on the desk that the operator writes in during the show (the speaker notes) leaves
// the page keys to the show, so that a clicker never stops moving the slides while it has focus.
bool passesPageKeys(const QWidget *focus) {
    return focus && focus->property("pageKeysToShow").toBool();
}

bool isPageKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// The steps of the show, which a clicker's buttons send.
bool isSlideStep(Action action) {
    return action == Action::NextSlide || action == Action::PreviousSlide;
}

} // namespace

InputRouter::InputRouter(QObject *parent)
    : QObject(parent)
    , m_lastKey(Qt::Key_unknown)
    , m_holdKey(Qt::Key_unknown)
    , m_releasedKey(Qt::Key_unknown) {
    qRegisterMetaType<Action>("Action");
    m_holdRelease.setSingleShot(true);
    m_holdRelease.setTimerType(Qt::PreciseTimer);
    m_holdRelease.setInterval(releaseRepeatMs);
    connect(&m_holdRelease, &QTimer::timeout, this, &InputRouter::endHold);
    m_actionRelease.setSingleShot(true);
    m_actionRelease.setTimerType(Qt::PreciseTimer);
    m_actionRelease.setInterval(releaseRepeatMs);
    connect(&m_actionRelease, &QTimer::timeout, this, &InputRouter::releasePendingAction);
    requestPressOnlyAutoRepeat();
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    m_clock = [started] { return started->elapsed(); };
    restoreDefaults();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

InputRouter::~InputRouter() {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

const QList<Action> &InputRouter::allActions() {
    static const QList<Action> actions{
        Action::NextSlide,
        Action::PreviousSlide,
        Action::FirstSlide,
        Action::LastSlide,
        Action::NextReaderPage,
        Action::PreviousReaderPage,
        Action::ToggleBlackout,
        Action::ToggleTimer,
        Action::ExitPresentation,
        Action::TimerPlusMinute,
        Action::TimerMinusMinute,
        Action::TimerPlusTenSeconds,
        Action::TimerMinusTenSeconds,
        Action::ResetTimer,
        Action::LaserPointer,
        Action::Spotlight,
        Action::HighlightBox,
        Action::Overview,
        Action::BackToPrevious,
        Action::SetBookmarkOne,
        Action::GoToBookmarkOne,
        Action::SetBookmarkTwo,
        Action::GoToBookmarkTwo,
        Action::ZoomBox,
        Action::Pen,
        Action::Highlighter,
        Action::Eraser,
        Action::UndoInk,
        Action::ClearInk,
        Action::RehearseTalk,
        Action::PauseForQuestions,
        Action::NotesDown,
        Action::NotesUp,
        Action::ToggleOutputCountdown,
    };
    return actions;
}

QString InputRouter::actionLabel(Action action) {
    switch (action) {
    case Action::NextSlide:
        return tr("Next slide");
    case Action::PreviousSlide:
        return tr("Previous slide");
    case Action::FirstSlide:
        return tr("First slide");
    case Action::LastSlide:
        return tr("Last slide");
    case Action::NextReaderPage:
        return tr("Go to next reader page");
    case Action::PreviousReaderPage:
        return tr("Go to previous reader page");
    case Action::ToggleBlackout:
        return tr("Blackout / resume output");
    case Action::ToggleTimer:
        return tr("Start / pause timer");
    case Action::ExitPresentation:
        return tr("Exit presentation");
    case Action::TimerPlusMinute:
        return tr("Timer +1 minute");
    case Action::TimerMinusMinute:
        return tr("Timer -1 minute");
    case Action::TimerPlusTenSeconds:
        return tr("Timer +10 seconds");
    case Action::TimerMinusTenSeconds:
        return tr("Timer -10 seconds");
    case Action::ResetTimer:
        return tr("Reset timer");
    case Action::LaserPointer:
        return tr("Laser pointer");
    case Action::Spotlight:
        return tr("Spotlight");
    case Action::HighlightBox:
        return tr("Highlight box");
    case Action::Overview:
        return tr("Overview of the slides");
    case Action::BackToPrevious:
        return tr("Back to where I was");
    case Action::SetBookmarkOne:
        return tr("Set bookmark 1");
    case Action::GoToBookmarkOne:
        return tr("Go to bookmark 1");
    case Action::SetBookmarkTwo:
        return tr("Set bookmark 2");
    case Action::GoToBookmarkTwo:
        return tr("Go to bookmark 2");
    case Action::ZoomBox:
        return tr("Zoom into the box");
    case Action::Pen:
        return tr("Pen");
    case Action::Highlighter:
        return tr("Highlighter");
    case Action::Eraser:
        return tr("Eraser");
    case Action::UndoInk:
        return tr("Undo ink");
    case Action::ClearInk:
        return tr("Clear the slide's ink");
    case Action::RehearseTalk:
        return tr("Rehearse talk");
    case Action::PauseForQuestions:
        return tr("Pause for questions");
    case Action::NotesDown:
        return tr("Notes down");
    case Action::NotesUp:
        return tr("Notes up");
    case Action::ToggleOutputCountdown:
        return tr("Countdown on the output on / off");
    }
    return QString();
}

KeyBindings InputRouter::defaultBindings() {
    const auto keys = [](std::initializer_list<QKeyCombination> combinations) {
        QList<QKeySequence> list;
        for (QKeyCombination combination : combinations)
            list.append(QKeySequence(combination));
        return list;
    };
    KeyBindings table;
    table.insert(Action::NextSlide, keys({Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space}));
    table.insert(Action::PreviousSlide, keys({Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Up}));
    table.insert(Action::FirstSlide, keys({Qt::Key_Home}));
    table.insert(Action::LastSlide, keys({Qt::Key_End}));
    table.insert(Action::NextReaderPage, keys({Qt::ControlModifier | Qt::Key_Right}));
    table.insert(Action::PreviousReaderPage, keys({Qt::ControlModifier | Qt::Key_Left}));
    // Presentation remotes blank the screen with B or with the full stop.
    table.insert(Action::ToggleBlackout, keys({Qt::Key_B, Qt::Key_Period}));
    table.insert(Action::ToggleTimer, keys({Qt::Key_T}));
    table.insert(Action::ExitPresentation, keys({Qt::Key_Escape}));
    table.insert(Action::TimerPlusMinute, keys({Qt::ShiftModifier | Qt::Key_Up}));
    table.insert(Action::TimerMinusMinute, keys({Qt::ShiftModifier | Qt::Key_Down}));
    table.insert(Action::TimerPlusTenSeconds, keys({Qt::ShiftModifier | Qt::Key_Right}));
    table.insert(Action::TimerMinusTenSeconds, keys({Qt::ShiftModifier | Qt::Key_Left}));
    table.insert(Action::ResetTimer, keys({Qt::Key_R}));
    table.insert(Action::LaserPointer, keys({Qt::Key_L}));
    table.insert(Action::Spotlight, keys({Qt::Key_S}));
    table.insert(Action::HighlightBox, keys({Qt::Key_H}));
    table.insert(Action::Overview, keys({Qt::Key_O}));
    // Digits and Backspace stay with the page field, which takes typed numbers during the show.
    table.insert(Action::BackToPrevious, keys({Qt::AltModifier | Qt::Key_Left}));
    table.insert(Action::SetBookmarkOne, keys({Qt::ControlModifier | Qt::Key_1}));
    table.insert(Action::GoToBookmarkOne, keys({Qt::AltModifier | Qt::Key_1}));
    table.insert(Action::SetBookmarkTwo, keys({Qt::ControlModifier | Qt::Key_2}));
    table.insert(Action::GoToBookmarkTwo, keys({Qt::AltModifier | Qt::Key_2}));
    table.insert(Action::ZoomBox, keys({Qt::Key_Z}));
    table.insert(Action::Pen, keys({Qt::Key_P}));
    table.insert(Action::Highlighter, keys({Qt::Key_M}));
    table.insert(Action::Eraser, keys({Qt::Key_E}));
    table.insert(Action::UndoInk, keys({Qt::ControlModifier | Qt::Key_Z}));
    table.insert(Action::ClearInk, keys({Qt::Key_C}));
    // A rehearsal starts on purpose, from the menu or a key the user binds; listed without keys,
    // the table reads back from the preferences as it was written.
    table.insert(Action::RehearseTalk, {});
    table.insert(Action::PauseForQuestions, keys({Qt::Key_Q}));
    // No key of a keyboard suggests itself for the notes; a clicker's spare buttons are bound to them.
    table.insert(Action::NotesDown, {});
    table.insert(Action::NotesUp, {});
    // The countdown on the output has no key until one is given: every letter a clicker types is
    // spoken for, and the audience would see a stray press at once.
    table.insert(Action::ToggleOutputCountdown, {});
    return table;
}

void InputRouter::restoreDefaults() {
    m_bindings = defaultBindings();
}

void InputRouter::setDebounceMs(int milliseconds) {
    m_debounceMs = prefs::inputDebounceMs.clamp(milliseconds);
}

void InputRouter::setClock(Clock clock) {
    m_clock = std::move(clock);
}

void InputRouter::loadBindings(QSettings &settings) {
    m_ignoreText = prefs::inputIgnoreText.read(settings);
    setDebounceMs(prefs::inputDebounceMs.read(settings));
    for (Action action : allActions()) {
        const QString key = keysSetting(action);
        if (!settings.contains(key))
            continue;
        QList<QKeySequence> sequences;
        for (const QString &text : settings.value(key).toStringList()) {
            const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
            if (!sequence.isEmpty())
                sequences.append(sequence);
        }
        m_bindings.insert(action, sequences);
    }
    if (!validateBindings().isEmpty()) {
        qCWarning(lcInput, "Invalid persisted key mapping; restoring defaults");
        restoreDefaults();
    }
}

void InputRouter::saveBindings(QSettings &settings) const {
    prefs::inputIgnoreText.write(settings, m_ignoreText);
    prefs::inputDebounceMs.write(settings, m_debounceMs);
    for (Action action : allActions()) {
        QStringList texts;
        for (const QKeySequence &sequence : m_bindings.value(action))
            texts.append(sequence.toString(QKeySequence::PortableText));
        settings.setValue(keysSetting(action), texts);
    }
}

QString InputRouter::validateBindings() const {
    QSet<QString> seen;
    for (Action action : allActions()) {
        for (const QKeySequence &sequence : m_bindings.value(action)) {
            const QString text = sequence.toString(QKeySequence::PortableText);
            if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || seen.contains(text))
                return tr("Bindings must be unique, single key combinations: %1").arg(text);
            seen.insert(text);
        }
    }
    return QString();
}

QString InputRouter::preferredKeyText(Action action) const {
    int best = 1000;
    QString chosen;
    for (const QKeySequence &sequence : m_bindings.value(action)) {
        const QString text = sequence.toString(QKeySequence::NativeText);
        int score = int(text.size()) + 1;
        if (sequence.count() == 1 && sequence[0].keyboardModifiers() == Qt::NoModifier) {
            const Qt::Key key = sequence[0].key();
            if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
                score = 0;
        }
        if (score < best) {
            best = score;
            chosen = text;
        }
    }
    return chosen;
}

bool InputRouter::matchAction(const QKeySequence &pressed, Action *action) const {
    for (Action candidate : allActions()) {
        if (m_bindings.value(candidate).contains(pressed)) {
            *action = candidate;
            return true;
        }
    }
    return false;
}

void InputRouter::acceptPress(int combination) {
    m_lastCombination = combination;
    m_lastPressAt = m_clock();
    m_pressClockStarted = true;
}

bool InputRouter::isRepeat(const QKeyEvent *press) const {
    if (press->isAutoRepeat())
        return true;
    // With press-only repeats (see requestPressOnlyAutoRepeat) Qt marks none of them: a press of a
    // key that is still down is one. The same press seen again on its way up the widgets has the
    // time of the press that put the key down.
    const auto down = m_down.constFind(press->key());
    if (down != m_down.cend() && down.value() != press->timestamp())
        return true;
    return followsItsRelease(press);
}

bool InputRouter::followsItsRelease(const QKeyEvent *press) const {
    // Synthetic events carry no time; a window system's always do.
    return press->key() == m_releasedKey && m_releasedAt != 0 && press->timestamp() >= m_releasedAt &&
           press->timestamp() - m_releasedAt <= quint64(repeatPairMs);
}

void InputRouter::releasePendingAction() {
    m_actionRelease.stop();
    const auto found = m_heldActions.find(m_releasingKey);
    m_releasingKey = Qt::Key_unknown;
    if (found == m_heldActions.end())
        return;
    const Action action = *found;
    m_heldActions.erase(found);
    Q_EMIT released(action);
}

void InputRouter::endHold() {
    m_holdKey = Qt::Key_unknown;
    Q_EMIT holdReleased();
}

bool InputRouter::remotePress(Action action) {
    const QString label = actionLabel(action);
    if (label.isEmpty())
        return false;
    const bool showRunning = m_showPredicate && m_showPredicate();
    if (!m_testMode && (QApplication::activeModalWidget() || QApplication::activePopupWidget()) &&
        !(showRunning && isSlideStep(action)))
        return false;
    // Below every key combination, so it is never taken for one.
    const int combined = -1 - static_cast<int>(action);
    if (combined == m_lastCombination && m_pressClockStarted && m_clock() - m_lastPressAt < m_debounceMs)
        return false;
    acceptPress(combined);
    Q_EMIT observed(tr("Remote"), label);
    if (m_testMode)
        return false;
    m_lastKey = Qt::Key_unknown;
    Q_EMIT triggered(action);
    return true;
}

bool InputRouter::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // A key let go in another application's window never comes back released.
    if (type == QEvent::ApplicationDeactivate) {
        m_down.clear();
        releasePendingAction();
        const QHash<int, Action> held = std::exchange(m_heldActions, {});
        for (const Action action : held)
            Q_EMIT released(action);
    }
    // Without a window manager nothing gives the keyboard back when a dialog goes: it would go to
    // whatever window is under the pointer, the audience's perhaps, where the control window's
    // menu shortcuts do not reach. The dialog hands it to the window it was opened from.
    if (type == QEvent::Hide && watched->isWidgetType()) {
        const auto *dialog = qobject_cast<const QDialog *>(watched);
        // The window system has not taken the keyboard from the dialog yet, though the widgets
        // count it as inactive already.
        if (dialog && dialog->isWindow() && dialog->parentWidget() && dialog->windowHandle() &&
            QGuiApplication::focusWindow() == dialog->windowHandle())
            dialog->parentWidget()->window()->activateWindow();
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // A widget window hands each key on to its focus widget; deciding at the widget alone sees
    // every key exactly once.
    if (!watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);

    if (type == QEvent::KeyRelease) {
        if (key->isAutoRepeat())
            return false;
        m_down.remove(key->key());
        m_releasedKey = key->key();
        m_releasedAt = key->timestamp();
        // The same pairs would let go of a held action and take it again at once: its release
        // counts only once no press of the key has followed.
        if (m_heldActions.contains(key->key())) {
            if (m_actionRelease.isActive() && m_releasingKey != key->key())
                releasePendingAction();
            m_releasingKey = key->key();
            m_actionRelease.start();
        }
        // X11 repeats a held key as a release and a press; the press that follows at once keeps
        // the hold going (see below).
        if (m_holdKey != Qt::Key_unknown && key->key() == m_holdKey) {
            event->accept();
            m_holdRelease.start();
            return true;
        }
        return false;
    }
    if (type == QEvent::KeyPress && m_actionRelease.isActive() && key->key() == m_releasingKey) {
        m_actionRelease.stop();
        m_releasingKey = Qt::Key_unknown;
    }
    const bool repeat = type == QEvent::KeyPress && isRepeat(key);
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && !m_down.contains(key->key()))
        m_down.insert(key->key(), key->timestamp());
    if (m_holdRelease.isActive() && key->key() == m_holdKey) {
        if (type == QEvent::KeyPress)
            m_holdRelease.stop();
        event->accept();
        return true;
    }

    QWidget *focus = QApplication::focusWidget();
    if (isKeyCaptureField(focus))
        return false;
    const bool showRunning = m_showPredicate && m_showPredicate();
    // Keys typed into a dialog of the program belong to it: Escape closes it. Only the slide
    // steps reach the show from there, and only while it runs, so that a clicker still moves the
    // slides while the operator has a dialog open; a text field keeps even those.
    const bool inDialog = QApplication::activeModalWidget() ||
                          qobject_cast<const QDialog *>(static_cast<QWidget *>(watched)->window());
    if (!m_testMode) {
        const bool pageKeyToTheShow = showRunning && isPageKey(key->key()) &&
                                      (inDialog ? !keepsPageKeys(focus) : passesPageKeys(focus));
        if ((m_ignoreText || inDialog) && isTextEntry(focus, showRunning) && !pageKeyToTheShow)
            return false;
        if (QApplication::activePopupWidget())
            return false;
    }

    // Keypad keys count as the same keys on the main block.
    const QKeyCombination combination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    const QKeySequence pressed(combination);
    const QString keyText = pressed.toString(QKeySequence::NativeText);
    Action action = Action::NextSlide;
    if (!matchAction(pressed, &action)) {
        // An ignored key climbs from the focus widget to its parents; report it only once.
        const auto *receiver = static_cast<QWidget *>(watched);
        const bool propagated = focus && receiver != focus && receiver->isAncestorOf(focus);
        if (m_testMode && type == QEvent::KeyPress && !propagated)
            Q_EMIT observed(keyText, tr("Unassigned"));
        return false;
    }
    if (!m_testMode && inDialog && !(showRunning && isSlideStep(action)))
        return false;

    // Claiming the override stops menu and widget shortcuts on this key; the key then comes
    // back as an ordinary press.
    event->accept();
    if (type == QEvent::ShortcutOverride)
        return true;

    const int keyCode = key->key();
    const int combined = combination.toCombined();
    const QString label = actionLabel(action);
    if (m_readerArrowStep && isSlideStep(action) && (keyCode == Qt::Key_Up || keyCode == Qt::Key_Down) &&
        combination.keyboardModifiers() == Qt::NoModifier) {
        acceptPress(combined);
        m_lastKey = keyCode;
        Q_EMIT observed(keyText, label);
        if (!m_testMode)
            Q_EMIT triggered(action);
        return true;
    }

    const bool bounce =
        combined == m_lastCombination && m_pressClockStarted && m_clock() - m_lastPressAt < m_debounceMs;
    if (repeat || bounce)
        return true;

    if (action == Action::NextSlide && !m_testMode && m_holdPredicate && m_holdPredicate()) {
        m_holdKey = keyCode;
        acceptPress(combined);
        Q_EMIT observed(keyText, label);
        Q_EMIT holdStarted();
        return true;
    }

    acceptPress(combined);
    Q_EMIT observed(keyText, label);
    m_lastKey = keyCode;
    if (!m_testMode) {
        m_heldActions.insert(keyCode, action);
        Q_EMIT triggered(action);
    }
    return true;
}
