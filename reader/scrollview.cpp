/*
 * Shows a document as a scrolling column of page images that are rendered on demand around the
 * visible rows. The exact offset is kept in m_position as a double; the vertical bar holds only
 * its rounded copy, and m_barGuard tells the view's own writes to the bar from the user's. Changes
 * of options, spacing or size go through relayout(), which rebuilds the rows and then restores the
 * place. Scrolling by code or animation ends in setPosition(), which requests pages, repaints and
 * reports the move. An animation only sets a target, which the timer approaches step by step.
 * While the view is hidden, a requested page or position is stored and applied by showEvent().
 */
#include "reader/scrollview.h"

#include "pdf/pdfservice.h"
#include "presentation/pagecanvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int scrollBarStep = 48;
constexpr int notchPixels = 100;

} // namespace

ScrollView::ScrollView(PdfService *service, const PagedRenderChannel &channel, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_service(service)
    , m_channel(channel) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(scrollBarStep);
    horizontalScrollBar()->setSingleStep(scrollBarStep);
    m_smoothTimer.setInterval(8);
    m_smoothTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_smoothTimer, &QTimer::timeout, this, &ScrollView::smoothStep);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollView::onVerticalBar);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        viewport()->update();
        Q_EMIT positionChanged();
    });
}

ScrollView::~ScrollView() = default;

void ScrollView::setViewOptions(int zoomMode, double zoom, int quarterTurns, bool twoPage) {
    if (zoomMode == m_options.zoomMode && zoom == m_options.zoom && quarterTurns == m_options.quarterTurns &&
        twoPage == m_options.twoPage)
        return;
    // Switching between one and two pages per row renumbers the rows, so a fractional row would
    // point elsewhere: page 6 is in row 6 with single pages but in row 3 with pairs. The current
    // page is kept instead.
    const bool keepPage = twoPage != m_options.twoPage;
    m_options.zoomMode = zoomMode;
    m_options.zoom = zoom;
    m_options.quarterTurns = quarterTurns;
    m_options.twoPage = twoPage;
    relayout(keepPage);
}

void ScrollView::setSpacing(int margin, int rowGap, int pageGap) {
    if (margin == m_options.margin && rowGap == m_options.rowGap && pageGap == m_options.pageGap)
        return;
    m_options.margin = margin;
    m_options.rowGap = rowGap;
    m_options.pageGap = pageGap;
    relayout(false);
}

void ScrollView::setPassive(bool on) {
    if (on == m_passive)
        return;
    m_passive = on;
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, on);
    // The audience sees pages on black, edge to edge.
    setFrameShape(on ? QFrame::NoFrame : QFrame::StyledPanel);
    // Hiding the bars and the frame changes the room for pages, and the colours change too, so
    // everything is laid out and drawn again.
    relayout(false);
}

void ScrollView::setHighlights(const QList<SearchHit> &hits) {
    m_highlights.clear();
    // Several hits on one page gather in one list, which paintEvent() looks up by page.
    for (const SearchHit &hit : hits)
        m_highlights[hit.page].append(hit.rectangles);
    viewport()->update();
}

void ScrollView::imageReady(int page, const QImage &image) {
    // A late image may belong to a page the present layout no longer has; it is dropped. An image
    // for a page out of sight is stored without a repaint.
    if (page < 0 || page >= m_layout.pageRects.size())
        return;
    m_images.insert(page, image);
    if (m_layout.pageRects.at(page).intersects(visibleRect()))
        viewport()->update();
}

QRect ScrollView::visibleRect() const {
    // The position is cut to a whole pixel, so the height gets one more to cover the fraction at
    // the bottom.
    return QRect(horizontalScrollBar()->value(), int(m_position), viewport()->width(),
                 viewport()->height() + 1);
}

int ScrollView::verticalMaximum() const {
    return verticalScrollBar()->maximum();
}

double ScrollView::pageScale(int page) const {
    return page >= 0 && page < m_layout.pageScales.size() ? m_layout.pageScales.at(page) : 1.0;
}

void ScrollView::relayout(bool keepPage) {
    // The anchor must be read before m_layout is replaced, since m_position only has a meaning in
    // the old layout.
    const double anchor = keepPage ? 0.0 : m_layout.fractionalRow(m_position);
    stopAnimation();

    QList<QSizeF> sizes;
    const int count = m_service ? m_service->pageCount() : 0;
    sizes.reserve(count);
    for (int i = 0; i < count; ++i)
        sizes.append(m_service->pageSize(i));
    m_layout = layoutPages(sizes, viewport()->size(), m_options);

    const QSize viewportSize = viewport()->size();
    // A smaller range can make the bar move its value and signal it. Without the guard,
    // onVerticalBar() would take that value as a user's scroll and overwrite m_position.
    m_barGuard = true;
    verticalScrollBar()->setRange(0, std::max(m_layout.contentSize.height() - viewportSize.height(), 0));
    verticalScrollBar()->setPageStep(viewportSize.height());
    horizontalScrollBar()->setRange(0, std::max(m_layout.contentSize.width() - viewportSize.width(), 0));
    horizontalScrollBar()->setPageStep(viewportSize.width());
    m_barGuard = false;

    // Emptying the record of requested sizes makes the pages be asked for again at their new size.
    // The old images stay and are drawn scaled until the new ones arrive.
    cancelAllRequests();

    // Keeps setPosition() from choosing another current page just because the rows changed size.
    m_inLayout = true;
    double y = 0.0;
    if (!m_layout.rows.isEmpty()) {
        if (keepPage && m_currentPage >= 0 && m_currentPage < count)
            y = std::max(m_layout.rows.at(m_currentPage / m_layout.perRow).top - m_options.margin, 0);
        else
            y = m_layout.positionOfRow(anchor);
    }
    setPosition(y);
    m_inLayout = false;

    requestVisiblePages();
    viewport()->update();
    Q_EMIT layoutChanged();
}

void ScrollView::setPosition(double y) {
    // The limit comes from the bar, so its range must be up to date before a position is set.
    y = std::clamp(y, 0.0, double(verticalMaximum()));
    m_barGuard = true;
    m_position = y;
    verticalScrollBar()->setValue(int(std::lround(y)));
    m_barGuard = false;
    requestVisiblePages();
    viewport()->update();
    // During an animation or a jump to a page, the rows passing by must not become current. A jump
    // to a short last page also needs this: the scroll stops at the maximum, where the row above
    // may show more, yet the requested page stays current.
    if (!m_animating && !m_programmatic)
        updateCurrentPage();
    Q_EMIT positionChanged();
}

void ScrollView::onVerticalBar(int value) {
    if (m_barGuard)
        return;
    // A move of the bar by the user takes over from a running animation and from a page jump, so
    // the current page follows the scroll again.
    stopAnimation();
    m_programmatic = false;
    m_position = value;
    requestVisiblePages();
    viewport()->update();
    updateCurrentPage();
    Q_EMIT positionChanged();
}

// Picks the row with the most visible pixels; on a tie the upper one wins. With a 600 pixel
// viewport at 500, a row from 10 to 610 shows 110 pixels and one from 622 to 1222 shows 478, so
// the second becomes current.
void ScrollView::updateCurrentPage() {
    if (m_layout.rows.isEmpty() || m_inLayout || m_passive)
        return;
    const double bottom = m_position + viewport()->height();
    int best = -1;
    double bestVisible = -1.0;
    for (int r = m_layout.rowAt(m_position); r < m_layout.rows.size() && m_layout.rows.at(r).top < bottom;
         ++r) {
        const PageRow &row = m_layout.rows.at(r);
        const double visible =
            std::min(double(row.top + row.height), bottom) - std::max(double(row.top), m_position);
        if (visible > bestVisible) {
            bestVisible = visible;
            best = r;
        }
    }
    // Rows are compared, not pages: a right-hand page chosen by goToPage() stays current as long
    // as its row wins. Otherwise the row's first page is taken.
    if (best < 0 || best == m_currentPage / m_layout.perRow)
        return;
    m_currentPage = best * m_layout.perRow;
    Q_EMIT currentPageChanged(m_currentPage);
}

void ScrollView::goToPage(int page, bool animate) {
    if (m_layout.rows.isEmpty())
        return;
    page = std::clamp(page, 0, int(m_layout.pageRects.size()) - 1);
    // A hidden view announces the page at once but leaves the scrolling to showEvent(), when the
    // viewport has its real size.
    if (!isVisible()) {
        m_pendingPage = page;
        if (page != m_currentPage) {
            m_currentPage = page;
            Q_EMIT currentPageChanged(page);
        }
        return;
    }
    // The page is announced before the scroll starts, so listeners need not wait for the animation
    // to end.
    m_currentPage = page;
    Q_EMIT currentPageChanged(page);
    const double y = std::max(m_layout.rows.at(page / m_layout.perRow).top - m_options.margin, 0);
    if (animate) {
        smoothScrollTo(y, true);
    } else {
        stopAnimation();
        m_programmatic = true;
        setPosition(y);
    }
}

// Needs at least one row, which showEvent() checks before calling. Unlike goToPage(), it moves
// without asking whether the view is visible.
void ScrollView::jumpToPage(int page) {
    page = std::clamp(page, 0, int(m_layout.pageRects.size()) - 1);
    m_currentPage = page;
    Q_EMIT currentPageChanged(page);
    stopAnimation();
    m_programmatic = true;
    setPosition(std::max(m_layout.rows.at(page / m_layout.perRow).top - m_options.margin, 0));
}

void ScrollView::scrollToEdge(bool bottom, bool animate) {
    const double y = bottom ? verticalMaximum() : 0.0;
    if (animate) {
        smoothScrollTo(y, false);
    } else {
        stopAnimation();
        setPosition(y);
    }
}

int ScrollView::pagingStepHeight() const {
    const int h = viewport()->height();
    // A paging height larger than the viewport would skip content unseen, so it counts only while
    // it fits: 600 is used in a viewport of 900, but 1000 falls back to 900.
    return m_pagingHeight > 0 && m_pagingHeight <= h ? m_pagingHeight : h;
}

void ScrollView::scrollByLines(int n) {
    smoothScrollTo(scrollBase() + n * std::max(pagingStepHeight() / 8, 60), false);
}

// Moves by nine tenths of the paging height, so some of the old content stays in sight, but
// prefers to stop at a row start within reach. From 0 with a height of 1000 the plain target is
// 900; a next row starting at 950 draws it to 950, while one at 1200 leaves it at 900.
void ScrollView::scrollByPage(int n) {
    if (m_layout.rows.isEmpty())
        return;
    const double base = scrollBase();
    const int p = pagingStepHeight();
    double target = base + n * std::max(p * 9 / 10, 40);
    const int rows = int(m_layout.rows.size());
    if (n > 0) {
        for (int r = m_layout.rowAt(base) + 1; r < rows; ++r) {
            // The 4 pixels of tolerance keep a view resting almost at a row start from snapping to
            // that same row and hardly moving.
            if (m_layout.rowStart(r) > base + 4) {
                if (m_layout.rowStart(r) <= base + p)
                    target = m_layout.rowStart(r);
                break;
            }
        }
    } else {
        // Going back, the nearest row start above counts: from 1900 with a height of 1000, a row
        // at 950 is within reach and replaces the plain target of 1000.
        for (int r = m_layout.rowAt(base); r >= 0; --r) {
            if (m_layout.rowStart(r) < base - 4) {
                if (m_layout.rowStart(r) >= base - p)
                    target = m_layout.rowStart(r);
                break;
            }
        }
    }
    smoothScrollTo(target, false);
}

void ScrollView::smoothScrollTo(double y, bool programmatic) {
    m_programmatic = programmatic;
    y = std::clamp(y, 0.0, double(verticalMaximum()));
    if (!isVisible()) {
        setPosition(y);
        return;
    }
    // A running animation keeps its speed and only gets the new target, so quick repeated scrolls
    // join into one motion. The state is set up afresh only from rest.
    if (!m_animating) {
        if (std::abs(y - m_position) < 0.5)
            return;
        m_smoothedTarget = m_position;
        m_velocity = 0.0;
        m_smoothedTargetVelocity = 0.0;
        m_animating = true;
        m_frameClock.restart();
        m_smoothTimer.start();
    }
    m_target = y;
}

void ScrollView::smoothStep() {
    // The step follows real time but is limited to 1 to 50 ms, so a pause of 200 ms in the event
    // loop does not show as a leap.
    const double dt = std::clamp(m_frameClock.restart() / 1000.0, 0.001, 0.05);
    // Two springs in a row: the first eases the target, the second lets the position follow it.
    // This softens the start as well as the end.
    smoothDampStep(m_smoothedTarget, m_smoothedTargetVelocity, m_target, dt);
    double p = m_position;
    smoothDampStep(p, m_velocity, m_smoothedTarget, dt);
    const double maximum = verticalMaximum();
    // Overshoot past an edge is cut off, and the speed with it, or the spring would go on pushing
    // against the edge.
    if (p < 0.0 || p > maximum) {
        m_velocity = 0.0;
        p = std::clamp(p, 0.0, maximum);
    }
    // Both springs must be near the target and slow; otherwise the motion could end while it is
    // just passing through. The animation stops before the last setPosition(), which can then
    // update the current page.
    if (std::abs(p - m_target) < 0.3 && std::abs(m_smoothedTarget - m_target) < 0.3 &&
        std::abs(m_velocity) < 4 && std::abs(m_smoothedTargetVelocity) < 4) {
        stopAnimation();
        setPosition(m_target);
        if (!m_programmatic)
            updateCurrentPage();
        return;
    }
    setPosition(p);
}

// Leaves m_position and m_target as they are; hideEvent() relies on this to finish at the target
// after stopping.
void ScrollView::stopAnimation() {
    m_smoothTimer.stop();
    m_animating = false;
    m_velocity = 0.0;
    m_smoothedTargetVelocity = 0.0;
}

void ScrollView::wheelEvent(QWheelEvent *event) {
    if (m_passive) {
        event->ignore();
        return;
    }
    // Pixel deltas or a scroll phase mean a touchpad or similar device that already delivers
    // gradual motion, so the view follows directly; smoothing on top would make it lag.
    if (!event->pixelDelta().isNull() || event->phase() != Qt::NoScrollPhase) {
        stopAnimation();
        m_programmatic = false;
        const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
        if (delta.x() != 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        if (delta.y() != 0)
            setPosition(m_position - delta.y());
        event->accept();
        return;
    }
    const QPoint angle = event->angleDelta();
    // Sideways scrolling, also with Shift held, is left to the base class, which passes it to the
    // scroll bars.
    if (angle.y() == 0 || (event->modifiers() & Qt::ShiftModifier) || angle.x() != 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One wheel notch is 120 units: -120 moves down by 100 pixels, and a finer step of -60 by 50.
    smoothScrollTo(scrollBase() - angle.y() / 120.0 * notchPixels, false);
    event->accept();
}

// Runs on every scroll step, so m_requestedSizes records the size last asked for per page and lets
// only new pages or sizes through. The rotation is not part of that record; relayout() clears it,
// so a half turn that leaves the size unchanged is still rendered anew.
void ScrollView::requestVisiblePages() {
    if (m_layout.rows.isEmpty() || !isVisible() || !m_service)
        return;
    const double bottom = m_position + viewport()->height();
    const int firstRow = m_layout.rowAt(m_position);
    int lastRow = firstRow;
    while (lastRow + 1 < m_layout.rows.size() && m_layout.rows.at(lastRow + 1).top < bottom)
        ++lastRow;
    const int perRow = m_layout.perRow;
    const int count = int(m_layout.pageRects.size());
    const int firstPage = m_layout.rows.at(firstRow).firstPage;
    const int lastPage = m_layout.rows.at(lastRow).firstPage + m_layout.rows.at(lastRow).pageCount - 1;
    const double ratio = devicePixelRatioF();
    const PagedRenderChannel &name = m_channel;

    // One more row on each side is requested at the look-ahead priority, so it can be ready when
    // it scrolls in. With single pages 10 and 11 visible, pages 9 to 12 are requested.
    for (int j = std::max(firstPage - perRow, 0); j <= std::min(lastPage + perRow, count - 1); ++j) {
        const QSize rect = m_layout.pageRects.at(j).size();
        const QSize wanted(int(std::lround(rect.width() * ratio)), int(std::lround(rect.height() * ratio)));
        const auto known = m_requestedSizes.constFind(j);
        if (known != m_requestedSizes.cend() && *known == wanted)
            continue;
        m_requestedSizes.insert(j, wanted);
        const bool visible = j >= firstPage && j <= lastPage;
        m_service->render(name.forPage(j), j, wanted, m_options.quarterTurns,
                          visible ? name.priority : name.lookAheadPriority);
    }

    // The range kept is wider than the one requested, so small scrolls back and forth do not
    // discard work: with pages 10 and 11 visible, 7 to 14 stay. Sizes and images must go by the
    // same range; a page without its image but still recorded as requested would stay blank on
    // return.
    const int keepFirst = firstPage - 3 * perRow;
    const int keepLast = lastPage + 3 * perRow;
    for (auto it = m_requestedSizes.begin(); it != m_requestedSizes.end();) {
        if (it.key() < keepFirst || it.key() > keepLast) {
            m_service->cancel(name.forPage(it.key()));
            it = m_requestedSizes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (it.key() < keepFirst || it.key() > keepLast)
            it = m_images.erase(it);
        else
            ++it;
    }
}

void ScrollView::cancelAllRequests() {
    if (m_service) {
        const PagedRenderChannel &name = m_channel;
        for (auto it = m_requestedSizes.cbegin(); it != m_requestedSizes.cend(); ++it)
            m_service->cancel(name.forPage(it.key()));
    }
    m_requestedSizes.clear();
}

void ScrollView::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_passive ? QColor(Qt::black) : palette().color(QPalette::Window));
    if (m_layout.rows.isEmpty())
        return;
    // At rest the offset is rounded so that images land on whole logical pixels and stay sharp.
    // During an animation, or when the restored state came from an animating view, the fraction is
    // kept for even motion.
    const double y = m_animating || m_exact ? m_position : std::round(m_position);
    const int height = viewport()->height();
    painter.translate(-horizontalScrollBar()->value(), -y);
    const double ratio = devicePixelRatioF();
    for (int r = m_layout.rowAt(y); r < m_layout.rows.size() && m_layout.rows.at(r).top < y + height; ++r) {
        const PageRow &row = m_layout.rows.at(r);
        // rowAt() can return a row that lies wholly above the view when the position falls in the
        // gap below it.
        if (row.top + row.height < y)
            continue;
        for (int page = row.firstPage; page < row.firstPage + row.pageCount; ++page) {
            const QRect rect = m_layout.pageRects.at(page);
            const auto image = m_images.constFind(page);
            if (image == m_images.cend()) {
                painter.fillRect(rect, m_passive ? Qt::black : Qt::white);
                continue;
            }
            // The service fits the page into the slot, so its image may be a pixel narrower or shorter.
            // Drawn one to one it is a plain copy; scaling it by that pixel would resample the whole
            // page on every frame. Only images of an older size (after a zoom) are scaled, smoothly.
            const QSizeF logical = QSizeF(image->size()) / ratio;
            if (std::abs(logical.width() - rect.width()) <= 2 &&
                std::abs(logical.height() - rect.height()) <= 2) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                const QRectF drawn(rect.topLeft(), logical);
                painter.drawImage(drawn, *image);
                // Fills the strips the image leaves free at the right and bottom. QRect::right()
                // is one less than the true edge, hence the + 1: a slot 800 wide at 0 with an
                // image of 799 gets a strip from 799 to 800.
                const QColor paper = m_passive ? Qt::black : Qt::white;
                painter.fillRect(
                    QRectF(drawn.right(), rect.top(), rect.right() + 1 - drawn.right(), rect.height()),
                    paper);
                painter.fillRect(
                    QRectF(rect.left(), drawn.bottom(), drawn.width(), rect.bottom() + 1 - drawn.bottom()),
                    paper);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(QRectF(rect), *image);
            }
            const auto highlights = m_highlights.constFind(page);
            if (highlights != m_highlights.cend() && m_service)
                PageCanvas::drawHighlights(painter, *highlights, m_service->pageSize(page),
                                           m_options.quarterTurns, QRectF(rect));
        }
    }
}

PositionState ScrollView::positionState() const {
    const int vmax = verticalMaximum();
    const int hmax = horizontalScrollBar()->maximum();
    // Without room to scroll, the fractions fall back to the top and to the horizontal middle.
    return {m_layout.fractionalRow(m_position), vmax > 0 ? m_position / vmax : 0.0,
            hmax > 0 ? double(horizontalScrollBar()->value()) / hmax : 0.5, m_animating};
}

void ScrollView::restorePositionState(const PositionState &state) {
    if (!isVisible() || m_layout.rows.isEmpty()) {
        m_pendingState = state;
        m_hasPendingState = true;
        return;
    }
    applyPositionState(state);
}

void ScrollView::applyPositionState(const PositionState &state) {
    m_hasPendingState = false;
    stopAnimation();
    m_exact = state.exact;
    horizontalScrollBar()->setValue(
        int(std::lround(horizontalScrollBar()->maximum() * state.horizontalFraction)));
    // The end is matched as the end: in a viewport of another height, the same fractional row
    // could stop short of the bottom.
    if (state.verticalFraction >= 0.999)
        setPosition(verticalMaximum());
    else
        setPosition(m_layout.positionOfRow(state.fractionalRow));
}

void ScrollView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    // Pages are not requested while hidden, so the layout is redone first; the stored page and
    // state need its rows and ranges. The state comes after the page and so decides the final
    // place.
    relayout(false);
    if (m_pendingPage >= 0) {
        const int page = m_pendingPage;
        m_pendingPage = -1;
        if (!m_layout.rows.isEmpty())
            jumpToPage(page);
    }
    if (m_hasPendingState && !m_layout.rows.isEmpty())
        applyPositionState(m_pendingState);
}

void ScrollView::hideEvent(QHideEvent *event) {
    // An interrupted animation finishes at its target instead of halfway. The requests are
    // cancelled afterwards, because setPosition() may add some.
    if (m_animating) {
        stopAnimation();
        setPosition(m_target);
    }
    cancelAllRequests();
    QAbstractScrollArea::hideEvent(event);
}

void ScrollView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout(false);
}

// Forgets everything tied to the old document, whose images and highlights would otherwise appear
// under the same page numbers. The layout is emptied before relayout() so that its anchor is 0 and
// the view starts at the top. The current page returns to 0 without currentPageChanged().
void ScrollView::reset() {
    cancelAllRequests();
    m_images.clear();
    m_highlights.clear();
    m_currentPage = 0;
    m_pendingPage = -1;
    m_hasPendingState = false;
    m_layout = ScrollLayout{};
    stopAnimation();
    m_position = 0.0;
    m_target = 0.0;
    m_programmatic = false;
    relayout(false);
}
