#pragma once

#include "presentation/pagecanvas.h"
#include "presentation/showstate.h"

#include <QList>
#include <QObject>
#include <QPointer>

class OutputWindow;
class Presentation;
class QImage;
class QSize;
class QString;

// The one way to change what the audience sees: the page (a page, the next, the previous, the
// first, the last), blackout, the transition, fit width, the output's frame and the side it comes
// in from, and the overlays drawn above the frame on the output. The presentation behind it keeps
// the page and renders the frames; the control window's LIVE canvas mirrors the output.
class Show final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Show)

public:
    // What lies above the frame on the output, from the lowest up. The reader's mirror covers the
    // pointer's marks: they belong to the slide, which the mirror hides. The corner countdown stays
    // the last: nothing drawn on the slide may cover the speaker's clock.
    enum class Layer { Pointer, ReaderMirror, OutputCountdown };

    // Both must outlive the show.
    Show(Presentation *presentation, OutputWindow *output, QObject *parent = nullptr);

    // For reading the page state; changes go through the show.
    const Presentation *presentation() const { return m_presentation; }
    ShowState state() const;
    // The page being rendered for the audience, else the page shown; -1 without a page.
    int livePage() const;
    bool blackout() const;

    void goToPage(int page);
    void next();
    void previous();
    void first();
    void last();
    void setBlackout(bool on);
    void toggleBlackout();
    void setTransition(PageCanvas::Transition effect, int milliseconds);
    void setFitWidth(bool on);
    // The output's pixel size, and whether it shows a page with the one after it.
    void setOutputSize(const QSize &size);
    void setDualPage(bool dualPage);
    // One-shot: the next document close keeps the audience's frame and blackout up.
    void keepFrameThroughNextClose();
    // The first frame of path, about to be opened, is rendered meanwhile.
    void renderFirstFrameAhead(const QString &path);
    // The first frame of path, the file after this one, is rendered beside it.
    void renderFileAhead(const QString &path) const;
    // The next frame comes in from this side (-1 back, +1 on) whatever its page: a switch of files.
    void setSwitchDirection(int direction) { m_switchDirection = direction; }
    // The output shows black until the next frame, which then comes in without a transition.
    void clearOutputFrame();
    void addOverlay(QWidget *widget, Layer layer);
    // A canvas of the control window that shows the audience's frame, with its transitions.
    void addMirror(PageCanvas *canvas);
    // Tells the state again, unchanged or not: for the control window after its own changes (its
    // mode, its layout, the playlist) and after the output window was shown or hidden or a start
    // or stop of it was refused, so that every control showing the state goes back to what is true.
    void restate();

Q_SIGNALS:
    // The page, the pages in preparation or the blackout changed: once per change made through
    // the show, however many steps the presentation took for it, and once for each change that
    // comes by itself (a frame arrived, a document loaded or closed).
    void stateChanged(const ShowState &state);
    // A frame of the presentation went up on the output and the mirrors; a null one when the
    // document closed.
    void frameShown(const QImage &image);

private:
    // Runs change with the presentation's own notices gathered into one stateChanged().
    template <typename Change> void change(Change change);
    void showFrame(const QImage &image);

    Presentation *m_presentation;
    OutputWindow *m_output;
    QList<QPointer<PageCanvas>> m_mirrors;
    int m_lastFramePage = -1;
    int m_switchDirection = 0;
    int m_changing = 0;
    bool m_changed = false;
};
