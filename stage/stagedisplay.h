#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Countdown;
class DisplayManager;
class NotesRoom;
class Pace;
class PdfService;
class QAbstractButton;
class QComboBox;
class QScreen;
class QSettings;
class QTimer;
class QWidget;
class Show;
class StageWindow;

// The stage display, a third display role beside the control window and the audience's output:
// opens the stage window full screen on the display chosen by its identity ("stage/display"),
// never on the control window's display nor on the output's, keeps it there when that display
// changes, closes it when that display goes away and reopens it when the display returns, and
// fills it from the show, the countdown and the PDF service. It owns the stage window; the other
// objects it is given must outlive it.
class StageDisplay final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StageDisplay)
public:
    using ScreenQuery = std::function<QScreen *()>;

    StageDisplay(Show *show, QWidget *output, PdfService *service, Countdown *countdown,
                 QWidget *controlWindow, QSettings *settings, QObject *parent = nullptr);
    ~StageDisplay() override;

    StageWindow *window() const { return m_window.get(); }
    // Where the hidden output would open; the stage display keeps off that display too.
    void setOutputChoice(ScreenQuery query) { m_outputChoice = std::move(query); }
    // The display chooser: one item per screen with the screen identity as data; picking one stores
    // it and moves a visible stage display there.
    void setDisplayChoice(QComboBox *choice);
    // A checkable button that opens and closes the stage display; its check state, text, tool tip
    // and enabled state are kept up to date.
    void addStageButton(QAbstractButton *button);
    // The talk's pace against its budgets, under the clock; pace must outlive the stage display.
    void followPace(Pace *pace);
    // The live slide's speaker notes, as the desk's notes panel has them; room must outlive the
    // stage display.
    void followNotes(NotesRoom *room);
    // The 1-based number of the playlist's file after the open one, 0 when there is none: what
    // NEXT says on a file's last page.
    void setNextFile(int number);

    bool isVisible() const;
    // The chosen display unless it shows the control window or the output; else the first display
    // that shows neither; null when there is none.
    QScreen *chooseStageScreen() const;

public Q_SLOTS:
    // Opens the stage display, or moves a visible one to the display chosen now.
    void start();
    void stop();
    void toggle(bool on);
    // The output has been opened or moved: the stage display leaves its display if it is there.
    void keepClearOfOutput();
    void refreshDisplayChoice();
    // Rewrites the chooser's item texts and the buttons.
    void refreshDisplayInfo();

Q_SIGNALS:
    // A message for the control window's status bar, shown for timeout milliseconds.
    void statusMessage(const QString &text, int timeout);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScreen *controlScreen() const;
    QScreen *outputScreen() const;
    bool isFree(const QScreen *screen) const;
    void showOn(QScreen *screen);
    void chooseDisplay();
    void closeOnDisplayLoss();
    void reopenOnReturn(QScreen *screen);
    void followDisplay(QScreen *screen);
    void refreshSlides();
    void refreshClock();
    void refreshPace();
    void refreshNotes();
    void updateButtons();

    Show *m_show;
    QPointer<QWidget> m_output;
    PdfService *m_service;
    Countdown *m_countdown;
    QPointer<Pace> m_pace;
    QPointer<NotesRoom> m_notes;
    QPointer<QWidget> m_controlWindow;
    QSettings *m_settings;
    std::unique_ptr<StageWindow> m_window;
    DisplayManager *m_displays;
    QTimer *m_tick;
    ScreenQuery m_outputChoice;
    QPointer<QComboBox> m_choice;
    QList<QPointer<QAbstractButton>> m_buttons;
    int m_nextFile = 0;
    // The page asked for on the next slide's canvas, -1 when none.
    int m_nextPage = -1;
    // The slide whose notes' picture is asked for on the stage, -1 when none, and what was asked.
    int m_notesPage = -1;
    QString m_notesKey;
    // Closed because its display went away, and neither reopened nor moved since.
    bool m_reopenOnReturn = false;
};
