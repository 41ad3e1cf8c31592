#pragma once

#include "input/action.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QKeyEvent;
class QSettings;

// Turns key presses anywhere in the application (control window, output window) into actions.
// Keyboards and presentation clickers are the same to it: a clicker types ordinary keys. It
// blocks auto-repeat and key bounces, stays out of text and key-capture fields, can report keys
// without acting on them (test mode), and turns a Next press into a hold when asked to. Keys
// pressed in the program's own dialogs act on the dialog, except the slide steps while the
// audience is watching.
class InputRouter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InputRouter)
public:
    // A monotonic clock in milliseconds.
    using Clock = std::function<qint64()>;

    // Installs itself as an event filter on the application object.
    explicit InputRouter(QObject *parent = nullptr);
    ~InputRouter() override;

    // Every assigned action, in the order used for lookups, dialogs, storage and validation.
    static const QList<Action> &allActions();
    // The translated label of an action; empty for a number that is not an action.
    static QString actionLabel(Action action);
    static KeyBindings defaultBindings();

    // Replaces every binding with the factory table; leaves the two flags alone.
    void restoreDefaults();
    // Reads the "input/" preferences. Unparsable entries are dropped; a table that fails
    // validation falls back to the defaults with a logged warning.
    void loadBindings(QSettings &settings);
    // Writes both flags and the keys of every action, empty lists included.
    void saveBindings(QSettings &settings) const;
    // Empty when every binding is one key combination bound once; else the message for the
    // first offending binding.
    QString validateBindings() const;
    // The binding a key hint shows for action: a bare arrow key if there is one, else the
    // shortest text; empty for an action without keys.
    QString preferredKeyText(Action action) const;

    const KeyBindings &bindings() const { return m_bindings; }
    void setBindings(const KeyBindings &bindings) { m_bindings = bindings; }

    bool ignoreText() const { return m_ignoreText; }
    void setIgnoreText(bool on) { m_ignoreText = on; }
    int debounceMs() const { return m_debounceMs; }
    // Clamped to 0..1000.
    void setDebounceMs(int milliseconds);
    bool testMode() const { return m_testMode; }
    void setTestMode(bool on) { m_testMode = on; }

    // While set, bare Up and Down bound to the slide steps pass auto-repeat and debouncing, so
    // holding the key scrolls the reader continuously.
    bool readerArrowStep() const { return m_readerArrowStep; }
    void setReaderArrowStep(bool on) { m_readerArrowStep = on; }
    // Asked on every accepted Next press; when it answers true the press starts a hold instead
    // of triggering NextSlide.
    void setHoldPredicate(std::function<bool()> predicate) { m_holdPredicate = std::move(predicate); }
    // Asked on every bound press: while it answers true the audience is watching, and a spin box
    // that happens to hold the focus (after setting a page, say) must not turn the clicker's Page
    // Down into "ten back". Only fields that take typed text keep their keys then.
    void setShowPredicate(std::function<bool()> predicate) { m_showPredicate = std::move(predicate); }

    // X11 without press-only repeats sends a held key's repeat as a release and a press with the
    // same time; a press this close to the release of its key, by the window system's clock, is
    // taken for such a repeat.
    static constexpr int repeatPairMs = 5;
    // The release of a held Next counts only once this time has passed without a press of the key:
    // the press of a repeat pair may arrive a few ms after its release.
    static constexpr int releaseRepeatMs = 30;

    // A press of a button on another device (a phone as the remote): the same action a key would
    // trigger, under the same rules. It is debounced like a key of its own, so two devices tapping
    // Next at the same moment move one slide; over a dialog only the slide steps reach the show,
    // and only while it runs; in test mode it is only reported. No hold: a tap is a short press.
    // True when the action was triggered.
    bool remotePress(Action action);

    // The key code of the press that last triggered an action; Qt::Key_unknown before any.
    int lastKey() const { return m_lastKey; }

    // Replaces the clock that times the debounce interval.
    void setClock(Clock clock);

Q_SIGNALS:
    void triggered(Action action);
    void observed(const QString &key, const QString &action);
    void holdStarted();
    void holdReleased();
    // The key whose press triggered action was let go (or the program lost the keyboard), for
    // actions that last only while their key is held.
    void released(Action action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool matchAction(const QKeySequence &pressed, Action *action) const;
    void acceptPress(int combination);
    // True for a press that repeats a held key, marked as a repeat or not.
    bool isRepeat(const QKeyEvent *press) const;
    // True for a press of the key released last, within repeatPairMs of that release.
    bool followsItsRelease(const QKeyEvent *press) const;
    void endHold();
    void releasePendingAction();

    KeyBindings m_bindings;
    bool m_ignoreText = true;
    bool m_testMode = false;
    int m_debounceMs = 140;
    bool m_readerArrowStep = false;
    int m_lastKey;
    std::function<bool()> m_holdPredicate;
    std::function<bool()> m_showPredicate;
    Clock m_clock;
    bool m_pressClockStarted = false;
    qint64 m_lastPressAt = 0;
    int m_lastCombination = 0;
    int m_holdKey;
    // The keys that are down, each with the window system's time of the press that put it down.
    QHash<int, quint64> m_down;
    // The last real release: its key and the window system's time of it.
    int m_releasedKey;
    quint64 m_releasedAt = 0;
    // Runs from the release of the held key until that release counts.
    QTimer m_holdRelease;
    // The keys down whose press triggered an action; the one let go last, until its release counts.
    QHash<int, Action> m_heldActions;
    int m_releasingKey = Qt::Key_unknown;
    QTimer m_actionRelease;
};
