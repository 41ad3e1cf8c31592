#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QScreen;
class QWidget;

// Watches the application's screens, names each by an identity that survives restarts and
// reordering, and reports when the screen the output last opened on goes away and when a screen of
// that identity comes back. Two monitors of the same model can share an identity, so the screen
// the output opened on is followed as that very screen while it is connected.
class DisplayManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DisplayManager)
public:
    explicit DisplayManager(QObject *parent = nullptr);
    ~DisplayManager() override;

    // name|manufacturer|model|serial number; empty parts stay empty.
    static QString screenId(const QScreen *screen);
    // "Display N" with the 1-based position in the application's screen list, "none" for null.
    static QString displayName(const QScreen *screen);
    // "Display N: name (W x H)", "none" for null.
    static QString displayDescription(const QScreen *screen);
    // "name (W x H, Rx)" with the device pixel ratio R, as offered in the display chooser.
    static QString choiceText(const QScreen *screen);
    // The screen at choiceIndex of the application's screen list, unless that index is outside the
    // list or names ownScreen; then the first other screen. Null when there is no other screen.
    static QScreen *chooseOutputScreen(int choiceIndex, const QScreen *ownScreen);
    // The screen a window is on, by where it is; null for null.
    static QScreen *screenOf(const QWidget *window);
    // Fills a display chooser anew: one item per screen of the application, with the screen
    // identity as data.
    static void fillChoice(QComboBox *choice);
    // Rewrites the item texts of such a chooser as "Display N: " and the choice text, marked where
    // the screen is ownScreen (the control window's) or outputScreen (the live output's).
    static void labelChoice(QComboBox *choice, const QScreen *ownScreen,
                            const QScreen *outputScreen = nullptr);

    // Puts a window full screen on screen, which becomes the target. A visible window moves there.
    // Shown without activation, so that it never takes the keyboard.
    void placeFullScreen(QWidget *window, QScreen *screen);

    // Identity of the screen the output was last opened on; kept after the output closes.
    QString targetId() const { return m_targetId; }
    void setTarget(const QScreen *screen);
    // Identities of the connected screens in the order they were first seen, without duplicates.
    QStringList knownScreens() const;

Q_SIGNALS:
    void changed();
    void geometryChanged(QScreen *screen);
    void targetRemoved();
    // A screen with the identity of the removed target was connected (emitted after changed()).
    void targetReturned(QScreen *screen);

private:
    void track(QScreen *screen);
    void forget(QScreen *screen);

    QString m_targetId;
    QPointer<QScreen> m_targetScreen;
    bool m_targetLost = false;
    QList<QScreen *> m_screens;
};
