#include "presentation/outputwindow.h"

#include <QCloseEvent>
#include <QResizeEvent>

OutputWindow::OutputWindow()
    : PageCanvas(nullptr) {
    setWindowTitle(tr("Korlami - Presentation Output"));
    setWindowFlag(Qt::Window);
    // The keyboard stays with the control window, neither showing the output nor a click on it
    // takes it: the control window's menu shortcuts keep working, and the clicker's keys reach
    // the application-wide key handling there as well.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setCursor(Qt::BlankCursor);
}

OutputWindow::~OutputWindow() = default;

void OutputWindow::setOverlay(QWidget *widget) {
    m_overlay = widget;
    if (!widget)
        return;
    widget->setParent(this);
    widget->setGeometry(rect());
}

void OutputWindow::closeEvent(QCloseEvent *event) {
    PageCanvas::closeEvent(event);
    Q_EMIT dismissed();
}

void OutputWindow::resizeEvent(QResizeEvent *event) {
    // The overlay takes its new size before resized() goes out, so whoever reacts to it (the
    // output size, the mirrored view) already sees the final layout.
    if (m_overlay)
        m_overlay->setGeometry(QRect(QPoint(0, 0), event->size()));
    PageCanvas::resizeEvent(event);
}
