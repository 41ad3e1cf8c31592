#include "presentation/outputwindow.h"

#include <QCloseEvent>
#include <QResizeEvent>

#include <algorithm>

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

void OutputWindow::addOverlay(QWidget *widget, int layer) {
    const auto above = std::find_if(m_overlays.begin(), m_overlays.end(),
                                    [layer](const Overlay &overlay) { return overlay.layer > layer; });
    m_overlays.insert(above, {layer, widget});
    widget->setParent(this);
    widget->setGeometry(rect());
    // Siblings stack in the order they were raised: the list's order, the lowest first.
    for (const Overlay &overlay : std::as_const(m_overlays)) {
        if (overlay.widget)
            overlay.widget->raise();
    }
}

QList<QWidget *> OutputWindow::overlays() const {
    QList<QWidget *> live;
    for (const Overlay &overlay : m_overlays) {
        if (overlay.widget)
            live.append(overlay.widget);
    }
    return live;
}

void OutputWindow::closeEvent(QCloseEvent *event) {
    PageCanvas::closeEvent(event);
    Q_EMIT dismissed();
}

void OutputWindow::resizeEvent(QResizeEvent *event) {
    // The overlays take their new size before resized() goes out, so whoever reacts to it (the
    // output size, the mirrored view) already sees the final layout.
    for (const Overlay &overlay : std::as_const(m_overlays)) {
        if (overlay.widget)
            overlay.widget->setGeometry(QRect(QPoint(0, 0), event->size()));
    }
    PageCanvas::resizeEvent(event);
}
