#pragma once

#include "input/action.h"
#include "pointer/ink.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QTimer>

#include <atomic>

class PageCanvas;
class PdfService;
class PointerOverlay;
class QSettings;
class QThread;
class Show;

// Pointing at the live slide from the control window: the operator moves the mouse over LIVE (or a
// remote hands in a position) and the audience's output draws, in its own coordinates, a laser
// dot, a spotlight, a highlight box, a sharp zoom into that box, or ink. Everything is kept in
// coordinates of the slide, (0, 0) at its top-left and (1, 1) at its bottom-right corner, so the
// output and LIVE draw the same spot at their own sizes. Blackout hides all of it; a new slide
// ends the box and the zoom and brings up the ink of that slide.
class SlidePointer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlidePointer)
public:
    // What the mouse over LIVE does.
    enum class Tool { None, Laser, Spotlight, Box, Zoom, Pen, Highlighter, Eraser };
    Q_ENUM(Tool)

    // The laser dot goes once the pointer has stood still this long.
    static constexpr int LaserIdleMs = 3000;
    // The lit circle of the spotlight and the eraser's reach, as parts of the slide's height.
    static constexpr double SpotlightRadius = 0.14;
    static constexpr double EraserRadius = 0.025;
    // How long closing waits for a save of the ink copy before it ends the save.
    static constexpr int SaveGraceOnCloseMs = 2000;

    // All four must outlive the pointer.
    SlidePointer(PdfService *service, Show *show, PageCanvas *live, const QSettings *settings,
                 QObject *parent = nullptr);
    ~SlidePointer() override;

    Tool tool() const { return m_tool; }
    // Takes tool in hand, or puts it down when it is in hand already. Putting the box down removes
    // it; putting the zoom down ends it. With a box up, the zoom goes into that box at once.
    void toggle(Tool tool);
    // For a key that acts only while held: down takes tool in hand, up puts it down again.
    void hold(Tool tool, bool down);
    // The key actions of the pointer; false for an action that is not the pointer's. With the
    // preference "pointer/whileHeld" the laser and the spotlight last only while their key is down.
    bool actionPressed(Action action);
    void actionReleased(Action action);
    void undoInk();
    void clearInk();
    // Writes a copy of the open document with its ink as annotations to target, on a thread of its
    // own; inkCopySaved tells how it went. One save at a time.
    void saveInkCopy(const QString &target);
    bool savingInk() const;

    // A position on the live slide, (0, 0) top-left to (1, 1) bottom-right, as the mouse over LIVE
    // gives it; a position outside the slide takes the pointer away.
    void pointAt(const QPointF &slidePosition);

    // What the overlays draw.
    bool pointerShown() const;
    QPointF position() const { return m_position; }
    QRectF box() const { return m_box; }
    bool zoomed() const { return m_zoomed; }
    // The sharp image of the box at the output's resolution; null until it has been rendered.
    QImage zoomImage() const { return m_zoomImage; }
    QList<InkStroke> pageInk() const;
    const InkStroke &strokeInProgress() const { return m_stroke; }
    bool blackout() const;

    InkStore &ink() { return m_ink; }
    const InkStore &ink() const { return m_ink; }
    // The document the live slide belongs to.
    QString document() const;
    int page() const { return m_page; }

    // The overlay the output draws through and the one over LIVE.
    QWidget *outputOverlay() const;
    QWidget *liveOverlay() const;

Q_SIGNALS:
    void toolChanged(SlidePointer::Tool tool);
    // The ink of the live slide changed.
    void inkChanged();
    // error is empty when the copy was written.
    void inkCopySaved(const QString &target, const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTool(Tool tool);
    void onShowChanged();
    void endBoxAndZoom();
    void startZoom();
    void requestZoom();
    void press(const QPointF &at);
    void drag(const QPointF &at);
    void release(const QPointF &at);
    // Where a point of LIVE lies on the slide it shows.
    QPointF slidePosition(const QPointF &livePoint) const;
    void moveTo(const QPointF &slidePosition);
    void updateVisibility();
    void repaintAll();

    PdfService *m_service;
    Show *m_show;
    const QSettings *m_settings;
    QPointer<PageCanvas> m_live;
    QPointer<PointerOverlay> m_outputOverlay;
    QPointer<PointerOverlay> m_liveOverlay;
    InkStore m_ink;
    Tool m_tool = Tool::None;
    // The tool a held key took in hand, None when no key holds one.
    Tool m_heldTool = Tool::None;
    // The pointer on the slide; invalid (negative) while it is off the slide.
    QPointF m_position{-1, -1};
    bool m_laserIdle = false;
    QTimer m_laserTimer;
    // The box in slide coordinates, empty while there is none; where a drag began.
    QRectF m_box;
    QPointF m_dragStart;
    bool m_dragging = false;
    bool m_zoomed = false;
    QImage m_zoomImage;
    // The size the zoom's render will have; a result of another size is for an older request.
    QSize m_zoomSize;
    InkStroke m_stroke;
    int m_page = -1;
    QString m_document;
    QPointer<QThread> m_saving;
    // Read by the save's thread, which the destructor waits for.
    std::atomic<bool> m_stopSaving = false;
};
