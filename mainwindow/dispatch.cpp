/*
 * Carries out the actions that key presses stand for, by calling the show, the reader, the timer,
 * the pointer and the other parts of the window. dispatchAction() offers an action to the overview
 * first and then picks the call, with presenter mode deciding between the show and the reader. In
 * that mode the slide steps go through presenterNext() and presenterPrevious(), which bring in the
 * playlist at the ends of a file. Page steps and jumps to the first or last slide go to the show
 * directly.
 */
#include "mainwindow/mainwindow.h"

#include "input/inputrouter.h"
#include "mainwindow/playlistroom.h"
#include "mainwindow/presenterpage.h"
#include "mainwindow/readerpage.h"
#include "mainwindow/timingroom.h"
#include "notesdesk/notespanel.h"

#include "overview/overviewgrid.h"
#include "overview/pagejumps.h"
#include "pdf/pdfservice.h"
#include "playlist/playlistdocument.h"
#include "pointer/slidepointer.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "stage/outputcountdown.h"
#include "timer/countdown.h"
#include "timer/timerlabel.h"
#include "timer/timerpanel.h"
#include "widgets/arrowbutton.h"
#include "widgets/controlbuttons.h"

#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

// The tool bar shows actions through tool buttons; flashing the button shows the key's effect.
QWidget *MainWindow::toolBarButton(QAction *action) const {
    // The search covers nested children too, and the first bar that shows the action wins. The
    // result is null when no bar does.
    const QList<QToolBar *> bars = findChildren<QToolBar *>();
    for (QToolBar *bar : bars)
        if (QWidget *button = bar->widgetForAction(action))
            return button;
    return nullptr;
}

// Within the file the show steps by itself; at its first and last slide the playlist decides.
void MainWindow::presenterNext() {
    const ShowState state = m_show->state();
    SlideEdges *edges = m_playlist->navigator();
    // While the navigator holds steps, a press is dropped even in the middle of a file.
    if (!state.loaded() || edges->holdsSteps())
        return;
    // Pages count from 0: of 10 pages, live page 8 still steps within the file (9 < 10), while
    // page 9 hands over to the navigator.
    if (state.livePage() + 1 < state.pages)
        m_show->next();
    else
        edges->nextAtLastSlide();
}

void MainWindow::presenterPrevious() {
    const ShowState state = m_show->state();
    SlideEdges *edges = m_playlist->navigator();
    if (!state.loaded() || edges->holdsSteps())
        return;
    // The navigator is asked only on page 0, because || stops at a true left side. If it answers
    // true the step ends here; if false, the show still gets the call, unlike in presenterNext(),
    // where the last slide is left to the navigator alone.
    if (state.livePage() > 0 || !edges->previousAtFirstSlide())
        m_show->previous();
}

void MainWindow::dispatchAction(Action action) {
    const bool presenter = presenterMode();
    // The open overview takes the slide steps for its selection; the audience sees nothing of it.
    if (m_overview->handle(action, m_router->lastKey()))
        return;
    // Reached only when the overview did not take the action, so a step it takes flashes no
    // button. Without a default label, a compiler that checks enum switches can point out an
    // action that has no case.
    switch (action) {
    case Action::NextSlide:
        // The buttons of both views flash in either mode; the mode matters only for the step
        // itself.
        flashButton(m_presenter->nextButton());
        flashButton(toolBarButton(m_reader->nextPageAction()));
        if (presenter)
            presenterNext();
        else
            m_reader->step(+1, m_arrowTriggered);
        break;
    case Action::PreviousSlide:
        flashButton(m_presenter->previousButton());
        flashButton(toolBarButton(m_reader->previousPageAction()));
        if (presenter)
            presenterPrevious();
        else
            m_reader->step(-1, m_arrowTriggered);
        break;
    case Action::FirstSlide:
    case Action::LastSlide: {
        // The jump stays within the open file, since the navigator is not consulted. For the
        // reader, true means the last page and false the first.
        if (presenter)
            action == Action::FirstSlide ? m_show->first() : m_show->last();
        else
            m_reader->goToEdge(action == Action::LastSlide);
        break;
    }
    // In presenter mode the reader's page is out of sight and may be far from the live one; a page
    // step there means the show's next page, within the file.
    case Action::NextReaderPage:
        // The direct call to the show bypasses presenterNext(), and with it the holdsSteps()
        // check. In the reader, the range is left to goToPage(), which on the last page is handed
        // a number one past the end.
        flashButton(toolBarButton(m_reader->nextPageAction()));
        if (presenter)
            m_show->next();
        else
            m_reader->goToPage(m_reader->currentPage() + 1, true);
        break;
    case Action::PreviousReaderPage:
        flashButton(toolBarButton(m_reader->previousPageAction()));
        if (presenter)
            m_show->previous();
        else
            m_reader->goToPage(m_reader->currentPage() - 1, true);
        break;
    case Action::ToggleBlackout:
        toggleBlackout();
        break;
    case Action::ToggleTimer:
        flashButton(m_presenter->timerPanel()->startButton());
        m_countdown->toggleTimer();
        break;
    case Action::ExitPresentation:
        flashButton(m_outputHeaderButton);
        m_output->close();
        break;
    case Action::TimerPlusMinute:
        flashButton(m_presenter->timerPanel()->clock()->upButton());
        // The amount is in seconds and is added to the presentation time; the ten-second steps
        // below have no button to flash.
        m_countdown->adjustPresentationTime(60);
        break;
    case Action::TimerMinusMinute:
        flashButton(m_presenter->timerPanel()->clock()->downButton());
        m_countdown->adjustPresentationTime(-60);
        break;
    case Action::TimerPlusTenSeconds:
        m_countdown->adjustPresentationTime(10);
        break;
    case Action::TimerMinusTenSeconds:
        m_countdown->adjustPresentationTime(-10);
        break;
    case Action::ResetTimer:
        flashButton(m_presenter->timerPanel()->resetButton());
        m_countdown->resetTimer();
        break;
    case Action::LaserPointer:
    case Action::Spotlight:
    case Action::HighlightBox:
    case Action::ZoomBox:
    case Action::Pen:
    case Action::Highlighter:
    case Action::Eraser:
    case Action::UndoInk:
    case Action::ClearInk:
        // The action is passed on as it is, so the pointer tells these nine apart itself.
        m_pointer->actionPressed(action);
        break;
    case Action::NotesDown:
    case Action::NotesUp:
        m_notesPanel->scrollNotes(action == Action::NotesDown ? +1 : -1);
        break;
    case Action::RehearseTalk:
        m_timing->toggleRehearsal();
        break;
    case Action::PauseForQuestions:
        m_timing->togglePauseForQuestions();
        break;
    case Action::Overview:
        // Outside presenter mode the key does nothing. The overview gets the live page, the
        // playlist's files and the path of the open document, all read at the moment of the press.
        if (presenter)
            m_overview->open(m_show->livePage(), m_playlist->document()->files(), m_service->filePath());
        break;
    case Action::BackToPrevious:
        m_jumps->back();
        break;
    case Action::SetBookmarkOne:
    case Action::SetBookmarkTwo:
        // The two case labels let only these actions in, so whatever is not the first bookmark is
        // the second; the same holds for the jump below.
        m_jumps->setBookmark(action == Action::SetBookmarkOne ? 1 : 2);
        break;
    case Action::GoToBookmarkOne:
    case Action::GoToBookmarkTwo:
        m_jumps->goToBookmark(action == Action::GoToBookmarkOne ? 1 : 2);
        break;
    case Action::ToggleOutputCountdown:
        m_outputCountdown->toggle();
        break;
    }
}
