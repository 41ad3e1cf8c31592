/*
 * Turns tool actions and mouse events on the LIVE canvas into a pointer position, a box, a zoom
 * and ink, which two overlays draw, one over the output and one over LIVE. eventFilter converts
 * mouse points to fractions of the slide and passes them to moveTo for laser and spotlight, or
 * through press, drag and release for the dragged tools. A zoom image arrives later by the
 * service's zoom channel and is first checked against the current zoom. onShowChanged ties all
 * this to the shown page: a new one drops box, zoom and unfinished stroke, while finished ink
 * stays in m_ink.
 */
#include "pointer/slidepointer.h"

#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "pointer/annotatedcopy.h"
#include "pointer/pointeroverlay.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "settings/preferences.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QLineF>
#include <QMouseEvent>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

bool onSlide(const QPointF &at) {
    return at.x() >= 0 && at.y() >= 0 && at.x() <= 1 && at.y() <= 1;
}

// A drag that leaves the slide ends at its edge: (1.3, 0.5) becomes (1, 0.5).
QPointF clampToSlide(const QPointF &at) {
    return {std::clamp(at.x(), 0.0, 1.0), std::clamp(at.y(), 0.0, 1.0)};
}

// A box smaller than this in either direction was a click, not a drag.
constexpr double MinimumBox = 0.02;
// Points of a stroke closer than this to the one before add nothing visible.
constexpr double StrokeStep = 0.002;

} // namespace

SlidePointer::SlidePointer(PdfService *service, Show *show, PageCanvas *live, const QSettings *settings,
                           QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_show(show)
    , m_settings(settings)
    , m_live(live)
    , m_outputOverlay(new PointerOverlay(this, true))
    , m_liveOverlay(new PointerOverlay(this, false, live)) {
    show->addOverlay(m_outputOverlay, Show::Layer::Pointer);
    // Without tracking Qt reports moves only while a button is down, and the laser would not
    // follow the mouse.
    live->setMouseTracking(true);
    live->installEventFilter(this);
    m_liveOverlay->setGeometry(live->rect());

    m_laserTimer.setSingleShot(true);
    m_laserTimer.setInterval(LaserIdleMs);
    connect(&m_laserTimer, &QTimer::timeout, this, [this] {
        // The position is kept, so pointerShown hides the laser by this flag alone until the next
        // moveTo clears it; the spotlight ignores it.
        m_laserIdle = true;
        if (m_tool == Tool::Laser)
            repaintAll();
    });
    m_outputOverlay->installEventFilter(this);
    service->subscribe(channels::zoom, this, [this](int page, const QImage &image) {
        // A zoom ended or moved on meanwhile.
        if (!m_zoomed || page != m_page)
            return;
        // A failed render: the box stays on the slide, dimmed around it.
        if (image.isNull()) {
            repaintAll();
            return;
        }
        // An image rendered for an earlier output size can still arrive after requestZoom has
        // asked for a new one.
        if (image.size() != m_zoomSize)
            return;
        m_zoomImage = image;
        // Only the output changes: LIVE has shown the box since the release. The audience's zoom
        // goes up now, before whatever the control window has pending.
        if (m_outputOverlay) {
            m_zoomImage.setDevicePixelRatio(m_outputOverlay->devicePixelRatioF());
            m_outputOverlay->refreshNow();
        }
    });
    connect(show, &Show::frameShown, this, &SlidePointer::onShowChanged);
    connect(show, &Show::stateChanged, this, &SlidePointer::updateVisibility);
}

// The overlays belong to the windows they lie on. A save under way may finish for a moment; one
// that takes longer is ended, leaving no copy, so that the program always closes when asked.
SlidePointer::~SlidePointer() {
    if (!m_saving || m_saving->wait(QDeadlineTimer(SaveGraceOnCloseMs)))
        return;
    // The worker reads this flag through a pointer into this object, and the thread is its child,
    // so the second wait must finish before either goes away.
    m_stopSaving = true;
    m_saving->wait();
}

QWidget *SlidePointer::outputOverlay() const {
    return m_outputOverlay;
}

QWidget *SlidePointer::liveOverlay() const {
    return m_liveOverlay;
}

bool SlidePointer::blackout() const {
    return m_show->blackout();
}

QString SlidePointer::document() const {
    return m_document;
}

bool SlidePointer::pointerShown() const {
    // A position off the slide, such as (-1, -1), means that there is no pointer.
    if (!onSlide(m_position))
        return false;
    return m_tool == Tool::Spotlight || (m_tool == Tool::Laser && !m_laserIdle);
}

QList<InkStroke> SlidePointer::pageInk() const {
    return m_page < 0 ? QList<InkStroke>() : m_ink.strokes(m_document, m_page);
}

void SlidePointer::setTool(Tool tool) {
    if (tool == m_tool)
        return;
    m_tool = tool;
    // A half-drawn stroke is dropped, but box and zoom stay, so a pen can be used while the zoom
    // is up; toggle ends them where needed.
    m_dragging = false;
    m_stroke = {};
    m_position = {-1, -1};
    // A pointer taken up while the mouse already stands over LIVE shows there at once.
    if ((tool == Tool::Laser || tool == Tool::Spotlight) && m_live && m_live->underMouse())
        moveTo(slidePosition(m_live->mapFromGlobal(QCursor::pos())));
    if (m_live)
        m_live->setCursor(tool == Tool::None ? Qt::ArrowCursor : Qt::CrossCursor);
    repaintAll();
    Q_EMIT toolChanged(tool);
}

void SlidePointer::toggle(Tool tool) {
    switch (tool) {
    case Tool::Box:
        // A finished box left on the slide counts as switched on even with another tool in hand,
        // so the same action removes it. During a zoom it ends the zoom and takes up the box tool
        // instead.
        if (m_tool == Tool::Box || (!m_box.isEmpty() && !m_zoomed)) {
            endBoxAndZoom();
            setTool(Tool::None);
        } else {
            endBoxAndZoom();
            setTool(Tool::Box);
        }
        return;
    case Tool::Zoom:
        if (m_zoomed || m_tool == Tool::Zoom) {
            endBoxAndZoom();
            setTool(Tool::None);
        } else if (!m_box.isEmpty()) {
            setTool(Tool::None);
            startZoom();
        } else {
            setTool(Tool::Zoom);
        }
        return;
    default:
        setTool(m_tool == tool ? Tool::None : tool);
    }
}

void SlidePointer::hold(Tool tool, bool down) {
    if (down) {
        // Remembering the tool lets the release tell a held tool from one switched on by a press;
        // a release after another tool was taken up leaves that one in hand.
        m_heldTool = tool;
        if (m_tool != tool)
            toggle(tool);
    } else if (m_heldTool == tool) {
        m_heldTool = Tool::None;
        if (m_tool == tool)
            toggle(tool);
    }
}

namespace {

SlidePointer::Tool toolOf(Action action) {
    switch (action) {
    case Action::LaserPointer:
        return SlidePointer::Tool::Laser;
    case Action::Spotlight:
        return SlidePointer::Tool::Spotlight;
    case Action::HighlightBox:
        return SlidePointer::Tool::Box;
    case Action::ZoomBox:
        return SlidePointer::Tool::Zoom;
    case Action::Pen:
        return SlidePointer::Tool::Pen;
    case Action::Highlighter:
        return SlidePointer::Tool::Highlighter;
    case Action::Eraser:
        return SlidePointer::Tool::Eraser;
    default:
        return SlidePointer::Tool::None;
    }
}

bool heldOnly(SlidePointer::Tool tool) {
    return tool == SlidePointer::Tool::Laser || tool == SlidePointer::Tool::Spotlight;
}

} // namespace

bool SlidePointer::actionPressed(Action action) {
    if (action == Action::UndoInk || action == Action::ClearInk) {
        action == Action::UndoInk ? undoInk() : clearInk();
        return true;
    }
    const Tool tool = toolOf(action);
    // The caller learns from false that the action is none of the pointer's.
    if (tool == Tool::None)
        return false;
    if (heldOnly(tool) && prefs::pointerWhileHeld.read(*m_settings))
        hold(tool, true);
    else
        toggle(tool);
    return true;
}

void SlidePointer::actionReleased(Action action) {
    const Tool tool = toolOf(action);
    if (tool != Tool::None)
        hold(tool, false);
}

void SlidePointer::undoInk() {
    if (m_page >= 0 && m_ink.undo(m_document, m_page)) {
        repaintAll();
        Q_EMIT inkChanged();
    }
}

void SlidePointer::clearInk() {
    if (m_page < 0 || m_ink.strokes(m_document, m_page).isEmpty())
        return;
    m_ink.clear(m_document, m_page);
    repaintAll();
    Q_EMIT inkChanged();
}

bool SlidePointer::savingInk() const {
    return m_saving && m_saving->isRunning();
}

void SlidePointer::saveInkCopy(const QString &target) {
    if (savingInk())
        return;
    const QString source = m_document;
    // Taken as a copy, so drawing can go on while the worker writes.
    const QHash<int, QList<InkStroke>> pages = m_ink.pages(source);
    if (source.isEmpty() || pages.isEmpty()) {
        Q_EMIT inkCopySaved(target, tr("There is no ink on the slides of this file."));
        return;
    }
    // Shared by both lambdas: the worker fills it before the thread finishes, and the finished
    // handler, run in this object's thread, reads it after that.
    auto error = std::make_shared<QString>();
    QThread *thread = QThread::create([source, target, pages, error, stop = &m_stopSaving] {
        annotatedcopy::Writer writer;
        writer.stop = stop;
        *error = annotatedcopy::write(source, target, pages, writer);
    });
    thread->setParent(this);
    m_saving = thread;
    connect(thread, &QThread::finished, this, [this, thread, target, error] {
        thread->deleteLater();
        Q_EMIT inkCopySaved(target, *error);
    });
    thread->start();
}

void SlidePointer::pointAt(const QPointF &slidePosition) {
    moveTo(onSlide(slidePosition) ? slidePosition : QPointF(-1, -1));
}

void SlidePointer::moveTo(const QPointF &at) {
    if (m_tool != Tool::Laser && m_tool != Tool::Spotlight)
        return;
    // Read before the position and the idle flag change, since pointerShown depends on both; an
    // idle laser gives no old spot to repaint.
    const QPointF from = pointerShown() ? m_position : QPointF(-1, -1);
    const bool wasVisible = m_outputOverlay && m_outputOverlay->isVisible();
    m_position = at;
    m_laserIdle = false;
    if (onSlide(at))
        m_laserTimer.start();
    else
        m_laserTimer.stop();
    updateVisibility();
    // Only the spots the pointer left and reached change; a fresh overlay paints all of itself.
    if (wasVisible)
        m_outputOverlay->pointerMoved(from, pointerShown() ? at : QPointF(-1, -1));
    if (m_liveOverlay)
        m_liveOverlay->pointerMoved(from, pointerShown() ? at : QPointF(-1, -1));
}

// The inverse of the overlay's mapping: x = 300 on a page at left 100 and 800 wide gives 0.25.
// Points beside the page fall outside 0..1; callers test for that with onSlide, and drag clamps
// it.
QPointF SlidePointer::slidePosition(const QPointF &livePoint) const {
    const QRectF page = m_liveOverlay ? m_liveOverlay->pageRect() : QRectF();
    if (page.isEmpty())
        return {-1, -1};
    return {(livePoint.x() - page.left()) / page.width(), (livePoint.y() - page.top()) / page.height()};
}

bool SlidePointer::eventFilter(QObject *watched, QEvent *event) {
    // The zoom is rendered for the output's size: a new size wants a new image, never a scaled one.
    if (watched == m_outputOverlay && event->type() == QEvent::Resize && m_zoomed)
        requestZoom();
    if (watched != m_live)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        if (m_liveOverlay)
            m_liveOverlay->setGeometry(m_live->rect());
        break;
    case QEvent::Leave:
        // A drag goes on outside the canvas, since Qt keeps sending it the mouse until the button
        // is up.
        if (!m_dragging)
            moveTo({-1, -1});
        break;
    case QEvent::MouseMove: {
        const QPointF at = slidePosition(static_cast<QMouseEvent *>(event)->position());
        if (m_dragging)
            drag(at);
        else
            moveTo(onSlide(at) ? at : QPointF(-1, -1));
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF at = slidePosition(mouse->position());
        // Presses that are not the pointer's go on to the canvas; the ones taken return true and
        // stop here.
        if (mouse->button() != Qt::LeftButton || !onSlide(at) || m_tool == Tool::None || m_page < 0)
            break;
        press(at);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_dragging)
            break;
        release(slidePosition(mouse->position()));
        return true;
    }
    default:
        break;
    }
    return false;
}

void SlidePointer::press(const QPointF &at) {
    switch (m_tool) {
    case Tool::Box:
    case Tool::Zoom:
        // Clears m_dragging too, so it has to come before that flag is set below.
        endBoxAndZoom();
        m_dragStart = at;
        break;
    case Tool::Pen:
    case Tool::Highlighter:
        // Starting with the pressed point gives drag a last point to measure from, and makes a
        // click without movement a stroke of one point, drawn as a dot.
        m_stroke = {m_tool == Tool::Pen ? InkStroke::Tool::Pen : InkStroke::Tool::Highlighter, {at}};
        break;
    case Tool::Eraser:
        m_ink.beginErase(m_document, m_page);
        break;
    default:
        return;
    }
    m_dragging = true;
    // The eraser thus takes what lies under the press without waiting for a move.
    drag(at);
}

void SlidePointer::drag(const QPointF &position) {
    const QPointF at = clampToSlide(position);
    switch (m_tool) {
    case Tool::Box:
    case Tool::Zoom:
        // Dragging up and left works as well: from (0.6, 0.5) to (0.2, 0.1) the box starts at
        // (0.2, 0.1) and is 0.4 by 0.4.
        m_box = QRectF(m_dragStart, at).normalized();
        break;
    case Tool::Pen:
    case Tool::Highlighter:
        if (QLineF(m_stroke.points.last(), at).length() < StrokeStep)
            return;
        m_stroke.points.append(at);
        break;
    case Tool::Eraser:
        if (!m_ink.erase(m_document, m_page, at, EraserRadius))
            return;
        Q_EMIT inkChanged();
        break;
    default:
        return;
    }
    repaintAll();
}

void SlidePointer::release(const QPointF &at) {
    drag(at);
    m_dragging = false;
    switch (m_tool) {
    case Tool::Box:
    case Tool::Zoom:
        if (m_box.width() < MinimumBox || m_box.height() < MinimumBox)
            m_box = {};
        else if (m_tool == Tool::Zoom)
            startZoom();
        break;
    case Tool::Pen:
    case Tool::Highlighter:
        // Stored and emptied before the repaint below, so the stroke is not painted twice, which
        // would show with a translucent highlighter.
        m_ink.add(m_document, m_page, m_stroke);
        m_stroke = {};
        Q_EMIT inkChanged();
        break;
    case Tool::Eraser:
        m_ink.endErase();
        break;
    default:
        break;
    }
    repaintAll();
}

void SlidePointer::endBoxAndZoom() {
    if (m_zoomed)
        m_service->cancel(channels::zoom.name);
    m_box = {};
    // With this false the image handler drops a render that still comes in.
    m_zoomed = false;
    m_zoomImage = {};
    m_zoomSize = {};
    m_dragging = false;
    // Whatever tool stays in hand: the output must drop the zoom's opaque layer now, or the
    // audience keeps the zoom (or a black frame) after it ended.
    repaintAll();
}

// The output keeps what it shows until the sharp image is there: a frame painted in between
// would only take time from the render and hold up the image's arrival.
void SlidePointer::startZoom() {
    m_zoomed = true;
    // An empty image makes the output's overlay keep the plain page rectangle until the render
    // arrives.
    m_zoomImage = {};
    requestZoom();
    updateVisibility();
    if (m_liveOverlay)
        m_liveOverlay->refresh();
}

// The box is drawn alone from the PDF into the output's pixels, as sharp as the page itself.
void SlidePointer::requestZoom() {
    if (m_page < 0 || m_page >= m_service->pageCount() || m_box.isEmpty() || !m_outputOverlay)
        return;
    const QWidget *output = m_outputOverlay->parentWidget();
    const qreal ratio = output ? output->devicePixelRatioF() : 1.0;
    const QSize box =
        output ? QSize(qRound(output->width() * ratio), qRound(output->height() * ratio)) : QSize();
    if (box.isEmpty())
        return;
    // Set before the request, so that the image handler has the size to compare with however soon
    // the answer comes.
    m_zoomSize = renderPixelSize(m_service->pageSize(m_page), box, 0, m_box);
    m_service->render(channels::zoom.name, m_page, box, 0, channels::zoom.priority, m_box);
}

// A new frame on the output: a new slide ends the box and the zoom and brings up its own ink.
void SlidePointer::onShowChanged() {
    const int page = m_show->presentation()->shownPage();
    const QString document = m_service->filePath();
    // The same slide shown again keeps its box and zoom.
    if (page == m_page && document == m_document) {
        repaintAll();
        return;
    }
    m_page = page;
    m_document = document;
    // Also ends a drag in progress, so the later release is ignored and no stroke lands on the new
    // page.
    endBoxAndZoom();
    m_stroke = {};
    if (m_tool == Tool::Eraser)
        m_ink.endErase();
    repaintAll();
    Q_EMIT inkChanged();
}

void SlidePointer::updateVisibility() {
    const bool marks =
        pointerShown() || !m_box.isEmpty() || m_zoomed || !m_stroke.points.isEmpty() || !pageInk().isEmpty();
    // A blackout hides the marks without dropping them, so they return when it ends.
    const bool shown = marks && !m_show->blackout() && m_page >= 0;
    if (m_outputOverlay)
        m_outputOverlay->setVisible(shown);
    if (m_liveOverlay)
        m_liveOverlay->setVisible(shown);
}

void SlidePointer::repaintAll() {
    // Visibility comes first because a mark may just have appeared or gone; refresh then brings
    // the output's opaque setting up to date.
    updateVisibility();
    if (m_outputOverlay)
        m_outputOverlay->refresh();
    if (m_liveOverlay)
        m_liveOverlay->refresh();
}
