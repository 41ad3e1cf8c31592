#pragma once

#include "timer/countdown.h"
#include "timer/pace.h"

#include <QWidget>

class PageCanvas;
class QLabel;
class StageClock;

// What the speaker sees on a display of its own, read from a few metres away: the countdown as
// large as the window allows (on red in overtime), the slide the audience sees and the next one,
// and the pace and the notes of the live slide when there are any. A borderless full-screen window
// that never takes the keyboard and hides the mouse pointer; created once, then only shown and
// hidden. Every size follows the window's height, so the type stays readable on any display.
class StageWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StageWindow)
public:
    StageWindow();
    ~StageWindow() override;

    // Shows the audience's frame; the show hands it its frames as to the control window's LIVE.
    PageCanvas *currentSlide() const { return m_current; }
    // The page after the live one, rendered for this canvas's device pixel size.
    PageCanvas *nextSlide() const { return m_next; }

    void setCountdown(const Countdown::Display &display);
    QString clockText() const;
    bool overtime() const;
    // "4 / 12" beside NOW, "5", "END" or "FILE 2" beside NEXT; empty without a document.
    void setPositions(const QString &current, const QString &next);
    // The audience sees black: said over the current slide and in its caption.
    void setBlackout(bool on);
    // How far the talk is ahead or behind ("+1:10 behind"), or "Paused for questions" while
    // paused; empty and not paused hides it. The colour is the control window's for the same
    // state: paused, behind, ahead, on time.
    void setPace(const QString &text, PaceState state, bool paused);
    QColor paceColour() const;
    // This slide's time, against its budget where it has one ("0:40 / 0:30"); over puts it in
    // the colour of "behind", as under the control window's countdown. Empty hides it.
    void setSlideTime(const QString &time, bool over);
    bool slideOver() const { return m_slideOver; }
    // The live slide's notes; empty hides them.
    void setNotes(const QString &text);
    // Where the notes are a part of the page, as beamer writes them: that part, rendered for this
    // canvas's device pixel size, in the notes' place.
    PageCanvas *notesPicture() const { return m_notesPicture; }
    void setNotesPictureShown(bool shown);

Q_SIGNALS:
    // Emitted by every close, whichever way it came.
    void dismissed();
    // The next slide's canvas changed its size: its image is to be rendered again.
    void nextSlideResized();
    // The same for the notes' picture.
    void notesPictureResized();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateCaptions();
    void fitType();
    void alignPaceRow();

    StageClock *m_clock;
    QLabel *m_pace;
    QLabel *m_slide;
    QLabel *m_currentCaption;
    QLabel *m_nextCaption;
    PageCanvas *m_current;
    PageCanvas *m_next;
    QLabel *m_notes;
    PageCanvas *m_notesPicture;
    QString m_currentPosition;
    QString m_nextPosition;
    bool m_blackout = false;
    PaceState m_paceState = PaceState::None;
    bool m_pacePaused = false;
    bool m_slideOver = false;
};
