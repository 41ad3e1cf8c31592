#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class DisplayManager;
class OutputWindow;
class QAbstractButton;
class QComboBox;
class QLabel;
class QScreen;
class QSettings;
class QWidget;

// Decides where and when the output window is shown: opens it full screen on the chosen display,
// stops it on request, keeps it on its display when that display changes or goes away, and keeps
// the display chooser, the output buttons and the display texts of the control window in line
// with the screens. It owns none of the objects it is given; they must outlive it or be destroyed
// with it.
class OutputController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputController)
public:
    OutputController(OutputWindow *output, DisplayManager *displays, QWidget *controlWindow,
                     QSettings *settings, QObject *parent = nullptr);
    ~OutputController() override;

    // The display chooser: one item per screen with the screen identity as data; picking an item
    // stores it as the preferred display and moves a visible output there.
    void setDisplayChoice(QComboBox *choice);
    // A checkable button that starts and stops the output; its check state, text, tool tip and
    // enabled state are kept up to date.
    void addOutputButton(QAbstractButton *button);
    // Status label with a one-line summary of where the control window and the output are.
    void setDisplayInfoLabel(QLabel *label);
    // Rich-text summary of the same, with a warning when the output would cover the control window.
    void setScreenInfoLabel(QLabel *label);

    // Output only starts while a document is loaded.
    void setDocumentLoaded(bool loaded);
    bool isDocumentLoaded() const { return m_documentLoaded; }

    bool isOutputVisible() const;
    // Where the output opens when asked for an external display: the chosen one unless it is the
    // control window's; else any other screen; null when there is none.
    QScreen *chooseOutputScreen() const;
    // Pixel size of the visible output window at its display's device pixel ratio.
    QSize outputPixelSize() const;

public Q_SLOTS:
    // Opens the output full screen, on the control window's display if onOwnScreen, else on
    // chooseOutputScreen(). While the output is visible this moves it.
    void startOutput(bool onOwnScreen);
    // on: start the output on the external display; off: stop it after the operator confirms.
    void toggleOutput(bool on);
    // The "full screen on this display" control: on opens the output on the control window's
    // display, off closes it.
    void toggleFullscreen(bool on);
    void updateOutputSize();
    // Refills the display chooser from the screens and selects the preferred display, or the
    // fallback when it is missing.
    void refreshDisplayChoice();
    // Rewrites the chooser's item texts, the labels and the output buttons.
    void refreshDisplayInfo();

Q_SIGNALS:
    // A message for the control window's status bar, shown for timeout milliseconds.
    void statusMessage(const QString &text, int timeout);
    // Frames are to be rendered at this size from now on.
    void outputSizeChanged(const QSize &pixelSize);
    // The output is about to be placed and shown, on a display that was found: what it is to show
    // is chosen now, before its new size has frames rendered again.
    void outputStarting();
    // The output has just been placed and shown; emitted before refreshRequested().
    void outputStarted();
    // The output was started, stopped or closed, or a start or stop refused: the show is told again.
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseDisplay();
    void closeOnDisplayLoss();
    void reopenOnReturn(QScreen *screen);
    QScreen *controlScreen() const;
    // What to tell the operator when the display chosen for the output is the control window's
    // own; empty otherwise.
    QString ownDisplayNote() const;
    void followControlWindow();
    void showOn(QScreen *screen);
    void followDisplay(QScreen *screen);
    void updateOutputButtons();

    QPointer<OutputWindow> m_output;
    QPointer<DisplayManager> m_displays;
    QPointer<QWidget> m_controlWindow;
    QPointer<QSettings> m_settings;
    QPointer<QComboBox> m_choice;
    QPointer<QLabel> m_displayInfo;
    QPointer<QLabel> m_screenInfo;
    QList<QPointer<QAbstractButton>> m_outputButtons;
    bool m_documentLoaded = false;
    // The output was closed because its display went away, and the operator has neither opened it
    // elsewhere nor chosen another display since.
    bool m_reopenOnReturn = false;
};
