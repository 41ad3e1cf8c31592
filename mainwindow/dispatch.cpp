#include "mainwindow/mainwindow_p.h"

#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "timer/countdown.h"
#include "timer/timerlabel.h"
#include "timer/timerpanel.h"
#include "widgets/arrowbutton.h"
#include "widgets/controlbuttons.h"

#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

// The tool bar shows actions through tool buttons; flashing the button shows the key's effect.
QWidget *toolBarButton(QMainWindow *window, QAction *action) {
    const QList<QToolBar *> bars = window->findChildren<QToolBar *>();
    for (QToolBar *bar : bars)
        if (QWidget *button = bar->widgetForAction(action))
            return button;
    return nullptr;
}

} // namespace

void MainWindow::presenterNext() {
    m_presentation->next();
}

void MainWindow::presenterPrevious() {
    m_presentation->previous();
}

void MainWindow::dispatchAction(Action action) {
    const bool presenter = presenterMode();
    switch (action) {
    case Action::NextSlide:
        flashButton(w->nextButton);
        flashButton(toolBarButton(this, w->nextPage));
        if (presenter)
            presenterNext();
        else
            readerStep(+1);
        break;
    case Action::PreviousSlide:
        flashButton(w->previousButton);
        flashButton(toolBarButton(this, w->previousPage));
        if (presenter)
            presenterPrevious();
        else
            readerStep(-1);
        break;
    case Action::FirstSlide:
    case Action::LastSlide: {
        const int target = action == Action::FirstSlide ? 0 : m_service->pageCount() - 1;
        if (presenter)
            m_presentation->goToPage(target);
        else
            goToReaderPage(target);
        break;
    }
    case Action::NextReaderPage:
        flashButton(toolBarButton(this, w->nextPage));
        goToReaderPage(m_readerPage + 1);
        break;
    case Action::PreviousReaderPage:
        flashButton(toolBarButton(this, w->previousPage));
        goToReaderPage(m_readerPage - 1);
        break;
    case Action::ToggleBlackout:
        toggleBlackout();
        break;
    case Action::ToggleTimer:
        flashButton(w->timerBar->startButton());
        m_countdown->toggleTimer();
        break;
    case Action::ExitPresentation:
        flashButton(w->outputHeaderButton);
        m_output->close();
        break;
    case Action::TimerPlusMinute:
        flashButton(w->timerBar->clock()->upButton());
        m_countdown->adjustPresentationTime(60);
        break;
    case Action::TimerMinusMinute:
        flashButton(w->timerBar->clock()->downButton());
        m_countdown->adjustPresentationTime(-60);
        break;
    case Action::TimerPlusTenSeconds:
        m_countdown->adjustPresentationTime(10);
        break;
    case Action::TimerMinusTenSeconds:
        m_countdown->adjustPresentationTime(-10);
        break;
    case Action::ResetTimer:
        flashButton(w->timerBar->resetButton());
        m_countdown->resetTimer();
        break;
    }
}
