#include "presentation/pagecanvas.h"

#include "presentation/canvasgeometry.h"
#include "widgets/theme.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The whole pixels that a draw into rect covers completely.
QRect innerPixels(const QRectF &rect) {
    const int left = int(std::ceil(rect.left()));
    const int top = int(std::ceil(rect.top()));
    return QRect(left, top, int(std::floor(rect.right())) - left, int(std::floor(rect.bottom())) - top);
}

bool whole(double value) {
    return std::abs(value - std::round(value)) < 1e-6;
}

// The painter's mapping from the canvas to the device's pixels.
QTransform deviceMapping(const QPainter &painter) {
    return painter.combinedTransform() * painter.deviceTransform();
}

// Whether drawing image into target puts one image pixel on one device pixel at whole pixel
// positions.
bool landsOneToOne(const QTransform &transform, const QRectF &target, const QImage &image) {
    const QRectF device = transform.mapRect(target);
    return transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0 &&
           whole(device.left()) && whole(device.top()) && std::abs(device.width() - image.width()) < 1e-6 &&
           std::abs(device.height() - image.height()) < 1e-6;
}

// Draws image scaled into target. When the draw puts one image pixel on one device pixel at whole
// pixel positions, smoothing changes nothing, and without it the raster engine blits and blends on
// its fast paths: a full-screen fade step costs a fraction of the filtered draw.
void drawPage(QPainter &painter, const QRectF &target, const QImage &image) {
    if (!landsOneToOne(deviceMapping(painter), target, image) ||
        !painter.testRenderHint(QPainter::SmoothPixmapTransform)) {
        painter.drawImage(target, image);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// The bounding box of the pixels in which two images of the same size differ.
QRect differingPixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32)
        return a.rect() | b.rect();
    int top = -1;
    int bottom = -1;
    int left = a.width();
    int right = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const quint32 *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const quint32 *>(b.constScanLine(y));
        if (std::equal(la, la + a.width(), lb))
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int x = 0;
        while (x < left && la[x] == lb[x])
            ++x;
        left = std::min(left, x);
        x = a.width() - 1;
        while (x > right && la[x] == lb[x])
            --x;
        right = std::max(right, x);
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The 8-bit result of drawing over at opacity onto under.
QRgb drawn(QRgb under, QRgb over, double opacity) {
    QImage bottom(1, 1, QImage::Format_RGB32);
    bottom.fill(under);
    QImage top(1, 1, QImage::Format_RGB32);
    top.fill(over);
    QPainter painter(&bottom);
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, top);
    painter.end();
    return bottom.pixel(0, 0);
}

// The smallest opacity step that changes the highest contrast there is (white and black, either
// on the other): away from 0 for a page fading in, away from 1 for a page fading out over black. A
// step below it paints the same frame again. The raster engine rounds opacity to its own steps,
// and not alike in both directions, so this asks it rather than assuming 1/255.
double smallestVisibleStep(bool fadingOut) {
    constexpr QRgb white = 0xffffffff;
    constexpr QRgb black = 0xff000000;
    auto search = [](const std::function<bool(double)> &visible) {
        double low = 0.0;
        double high = 1.0;
        for (int i = 0; i < 24; ++i) {
            const double mid = (low + high) / 2;
            (visible(mid) ? high : low) = mid;
        }
        return high;
    };
    static const double in = std::min(search([](double o) { return drawn(black, white, o) != black; }),
                                      search([](double o) { return drawn(white, black, o) != white; }));
    static const double out = search([](double d) { return drawn(black, white, 1.0 - d) != white; });
    return fadingOut ? out : in;
}

} // namespace

PageCanvas::PageCanvas(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_frameTimer(new QTimer(this)) {
    setMinimumSize(80, 60);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // Every paint covers the whole canvas, so nothing beneath it (the window background, the parents'
    // styled panels) needs painting first, which would otherwise happen on every transition step.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The animation's own ticks start only once the event loop has worked through what is already
    // waiting (the control window's repaint after a page turn, say), and a busy loop merges them:
    // while it runs, the frame timer paints the steps on the transition's own clock instead. A
    // caller that paused it and moves it shows the point it moved to.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_animation->state() == QAbstractAnimation::Running)
            return;
        const double before = m_progress;
        m_progress = value.toDouble();
        updateTransitionStep(before);
    });
    connect(m_animation, &QVariantAnimation::finished, this, &PageCanvas::finishTransition);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &PageCanvas::advanceTransition);
}

PageCanvas::~PageCanvas() = default;

QStringList PageCanvas::transitionNames() {
    return {tr("None"), tr("Fade"), tr("Dip to black"), tr("Slide"), tr("Wipe"), tr("Zoom")};
}

void PageCanvas::setImage(const QImage &image, bool animate, int direction) {
    const bool transition =
        animate && m_effect != None && m_duration > 0 && isVisible() && !m_image.isNull() && !image.isNull();
    const bool interrupted = inTransition();
    m_animation->stop();
    m_frameTimer->stop();
    if (transition) {
        // A transition still running is abandoned at full extent: the page it was revealing is the
        // one the new transition leaves.
        m_previousImage = m_image;
        m_progress = 0.0;
        m_direction = direction < 0 ? -1 : 1;
        m_image = image;
        m_frameTimes = transitionFrameTimes();
        m_nextFrame = 0;
        m_fadeBoxKnown = false;
        m_transitionClock.start();
        m_animation->setDuration(m_duration);
        m_animation->start();
        // Progress 0 looks like what is on screen already, unless that was a transition halfway.
        if (interrupted)
            update();
        // Queued, not timed: it comes before the repaints already waiting, so a step due at once is
        // painted at once.
        QMetaObject::invokeMethod(this, &PageCanvas::advanceTransition, Qt::QueuedConnection);
        return;
    }
    m_previousImage = QImage();
    m_progress = 1.0;
    m_image = image;
    update();
}

QList<double> PageCanvas::transitionFrameTimes() const {
    return canvasgeometry::transitionFrameTimes(m_duration, firstVisibleProgress(), frameInterval());
}

double PageCanvas::firstVisibleProgress() const {
    switch (m_effect) {
    case Fade:
    case Zoom:
        return smallestVisibleStep(false);
    case Dip:
        // The old page fades out at twice the pace.
        return smallestVisibleStep(true) / 2.0;
    case Slide:
    case Wipe:
        // Half a device pixel of movement is the least that lands on another pixel.
        return 0.5 / std::max(1.0, width() * devicePixelRatioF());
    default:
        return 0.0;
    }
}

double PageCanvas::frameInterval() const {
    const QScreen *display = screen();
    const double rate = display ? std::clamp(display->refreshRate(), 24.0, 240.0) : 60.0;
    return 1000.0 / rate;
}

// Paints the latest step that is due and sets the timer for the next. Steps that fell due while the
// event loop was busy elsewhere are passed over, so a late step still shows the curve where it is.
void PageCanvas::advanceTransition() {
    if (m_animation->state() != QAbstractAnimation::Running || m_nextFrame >= m_frameTimes.size())
        return;
    const double now = m_transitionClock.nsecsElapsed() / 1e6;
    int due = -1;
    for (int k = m_nextFrame; k < m_frameTimes.size() && m_frameTimes.at(k) <= now; ++k)
        due = k;
    if (due >= 0) {
        m_nextFrame = due + 1;
        if (m_nextFrame == m_frameTimes.size()) {
            // Reaching the end stops the animation, which finishes the transition.
            m_animation->setCurrentTime(m_duration);
            return;
        }
        const double before = m_progress;
        m_progress = canvasgeometry::transitionProgress(m_frameTimes.at(due), m_duration);
        updateTransitionStep(before);
    }
    m_frameTimer->start(std::max(0, int(std::ceil(m_frameTimes.at(m_nextFrame) - now))));
}

void PageCanvas::finishTransition() {
    m_frameTimer->stop();
    m_progress = 1.0;
    m_previousImage = QImage();
    updateTransitionStep(1.0);
}

void PageCanvas::setTransition(Transition effect, int milliseconds) {
    m_effect = effect;
    m_duration = std::clamp(milliseconds, 0, 3000);
}

// The show sets the flag after every change of its state; repainting a full-screen
// output for a flag that stayed the same would cost a frame's work each time.
void PageCanvas::setBlackout(bool on) {
    if (on == m_blackout)
        return;
    m_blackout = on;
    update();
}

void PageCanvas::setFitWidth(bool on) {
    m_fitWidth = on;
    m_fadeBoxKnown = false;
    update();
}

void PageCanvas::setTopAligned(bool on) {
    m_topAligned = on;
    m_fadeBoxKnown = false;
    update();
}

void PageCanvas::setPlaceholderText(const QString &text) {
    m_placeholderText = text;
    update();
}

void PageCanvas::setBannerText(const QString &text) {
    if (text == m_bannerText)
        return;
    m_bannerText = text;
    update();
}

void PageCanvas::setLogo(const QPixmap &logo) {
    m_logo = logo;
    update();
}

void PageCanvas::setHighlights(const QList<QRectF> &rectangles, const QSizeF &pageSize, int quarterTurns) {
    m_highlights = rectangles;
    m_highlightPageSize = pageSize;
    m_highlightTurns = quarterTurns;
    update();
}

QAbstractAnimation *PageCanvas::transitionAnimation() const {
    return m_animation;
}

void PageCanvas::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The pages have moved: the box of a running fade is worked out again at its next step.
    m_fadeBoxKnown = false;
    Q_EMIT resized();
}

QRectF PageCanvas::imageRect(const QImage &image) const {
    return canvasgeometry::imageRect(QSizeF(image.size()), QSizeF(size()), m_fitWidth, m_topAligned);
}

// A frame arrives at the output's resolution; scaling it down on every paint (and a transition
// paints two of them some twenty-five times) would keep the GUI thread busy, so each image is scaled
// once per size and the copy is drawn one to one.
QImage PageCanvas::scaledFor(const QImage &image, const QRectF &target) {
    const QSize pixels = (target.size() * devicePixelRatioF()).toSize();
    if (pixels.isEmpty() || pixels.width() >= image.width() || pixels.height() >= image.height())
        return image;
    for (const ScaledCopy &copy : std::as_const(m_scaledCopies)) {
        if (copy.source == image.cacheKey() && copy.image.size() == pixels)
            return copy.image;
    }
    if (m_scaledCopies.size() >= 2)
        m_scaledCopies.removeFirst();
    m_scaledCopies.append(
        {image.cacheKey(), image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)});
    return m_scaledCopies.last().image;
}

// A page drawn at a fraction of a pixel, or scaled by a hair (a copy rounded to whole pixels drawn
// into a box that is not), takes the smoothly scaled path on every paint, which the raster engine
// shares out among threads. Drawn once the same way into a copy of its own, whole pixels around it
// left transparent, it lands one to one at whole pixels afterwards, pixel for pixel as before.
void PageCanvas::paintPage(QPainter &painter, const QRectF &target, const QImage &image) {
    const QTransform transform = deviceMapping(painter);
    if (!painter.worldTransform().isIdentity() || transform.type() > QTransform::TxScale ||
        transform.m11() <= 0 || transform.m22() <= 0 ||
        !painter.testRenderHint(QPainter::SmoothPixmapTransform) || landsOneToOne(transform, target, image)) {
        drawPage(painter, target, image);
        return;
    }
    const QRectF device = transform.mapRect(target);
    const QPoint origin(int(std::floor(device.left() + 1e-6)), int(std::floor(device.top() + 1e-6)));
    const BakedCopy *baked = nullptr;
    for (const BakedCopy &copy : std::as_const(m_bakedCopies)) {
        if (copy.source == image.cacheKey() && copy.device == device)
            baked = &copy;
    }
    if (!baked) {
        QImage copy(int(std::ceil(device.right() - 1e-6)) - origin.x(),
                    int(std::ceil(device.bottom() - 1e-6)) - origin.y(), QImage::Format_ARGB32_Premultiplied);
        copy.fill(Qt::transparent);
        QPainter bake(&copy);
        bake.setRenderHint(QPainter::SmoothPixmapTransform);
        bake.drawImage(device.translated(-origin), image);
        bake.end();
        copy.setDevicePixelRatio(transform.m11());
        if (m_bakedCopies.size() >= 2)
            m_bakedCopies.removeFirst();
        m_bakedCopies.append({image.cacheKey(), device, copy});
        baked = &m_bakedCopies.last();
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(transform.inverted().map(QPointF(origin)), baked->image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// A fade changes only the pixels in which its two pages differ; the box around them, on the
// canvas, when both pages are drawn into the same place (else the whole canvas).
QRect PageCanvas::fadeBox() {
    const QRectF from = imageRect(m_previousImage);
    const QRectF to = imageRect(m_image);
    if (from != to)
        return rect();
    const QImage previous = scaledFor(m_previousImage, from);
    const QImage next = scaledFor(m_image, to);
    const QRect pixels = differingPixels(previous, next);
    if (pixels.isEmpty() || previous.size() != next.size())
        return pixels.isEmpty() ? QRect() : rect();
    const double sx = to.width() / next.width();
    const double sy = to.height() / next.height();
    const QRectF box(to.left() + pixels.left() * sx, to.top() + pixels.top() * sy, pixels.width() * sx,
                     pixels.height() * sy);
    // Two pixels more on each side for the reach of the smoothing filter and the rounding of edges.
    return box.toAlignedRect().adjusted(-2, -2, 2, 2) & rect();
}

// A blacked-out canvas looks the same at every step, and a wipe only changes the band it uncovered
// since the last step: only what changes is repainted. The output window paints a step the moment
// it is due, ahead of the control window's pending repaints; a canvas inside the control window
// paints with the rest of it.
void PageCanvas::updateTransitionStep(double before) {
    if (m_blackout)
        return;
    const bool now = isWindow() && isVisible();
    if (m_effect == Fade && m_bannerText.isEmpty() && !m_previousImage.isNull()) {
        if (!m_fadeBoxKnown) {
            m_fadeBox = fadeBox();
            m_fadeBoxKnown = true;
        }
        if (!m_fadeBox.isEmpty())
            now ? repaint(m_fadeBox) : update(m_fadeBox);
        return;
    }
    if (m_effect != Wipe || !m_bannerText.isEmpty() || m_previousImage.isNull()) {
        now ? repaint() : update();
        return;
    }
    const double w = width();
    const double low = std::min(before, m_progress);
    const double high = std::max(before, m_progress);
    const double left = m_direction > 0 ? low * w : (1.0 - high) * w;
    const double right = m_direction > 0 ? high * w : (1.0 - low) * w;
    // One pixel more on each side for the edge pixels that the clip shares between the two pages.
    const QRect band(int(std::floor(left)) - 1, 0, int(std::ceil(right - left)) + 3, height());
    now ? repaint(band) : update(band);
}

bool PageCanvas::inTransition() const {
    return !m_previousImage.isNull() && m_progress < 1.0;
}

void PageCanvas::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Black wherever no opaque page is drawn at full strength on top of it anyway.
    QRegion black(rect());
    if (!m_blackout && !m_image.isNull()) {
        if (!inTransition()) {
            if (!m_image.hasAlphaChannel())
                black -= innerPixels(imageRect(m_image));
        } else if ((m_effect == Fade || m_effect == Wipe) && !m_previousImage.hasAlphaChannel()) {
            black -= innerPixels(imageRect(m_previousImage));
        }
    }
    for (const QRect &area : black)
        painter.fillRect(area, Qt::black);
    if (!m_blackout) {
        if (m_image.isNull()) {
            paintEmpty(painter);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            if (inTransition()) {
                paintTransition(painter);
            } else {
                const QRectF target = imageRect(m_image);
                paintPage(painter, target, scaledFor(m_image, target));
                paintHighlights(painter, target);
            }
        }
    }
    if (!m_bannerText.isEmpty())
        paintBanner(painter);
}

void PageCanvas::paintEmpty(QPainter &painter) {
    if (m_placeholderText.isEmpty()) {
        if (m_logo.isNull())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double w = std::min(0.6 * width(), 700.0);
        const double h = m_logo.height() * w / m_logo.width();
        painter.drawPixmap(QRectF((width() - w) * 0.5, (height() - h) * 0.5, w, h), m_logo,
                           QRectF(m_logo.rect()));
        return;
    }

    const QStringList lines = m_placeholderText.split(QLatin1Char('\n'));
    if (lines.size() == 1) {
        QFont big = font();
        big.setWeight(QFont::Bold);
        big.setPixelSize(canvasgeometry::placeholderPixelSize(size(), m_placeholderText));
        painter.setFont(big);
        painter.setPen(theme::color(theme::next));
        painter.drawText(rect(), Qt::AlignCenter, m_placeholderText);
        return;
    }

    QFont title = font();
    title.setWeight(QFont::Bold);
    title.setPixelSize(std::clamp(width() / 12, 12, 30));
    QFont body = font();
    body.setPixelSize(std::clamp(width() / 17, 10, 20));
    const QRect area = rect().adjusted(12, 8, -12, -8);
    const int h = QFontMetrics(title, this).height();

    painter.setFont(title);
    painter.setPen(theme::color(theme::next));
    painter.drawText(QRect(area.left(), area.top(), area.width(), 2 * h),
                     Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignBottom, lines.first());
    painter.setFont(body);
    painter.setPen(theme::color(theme::placeholderBody));
    painter.drawText(area.adjusted(0, 2 * h + 6, 0, 0), Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop,
                     lines.mid(1).join(QLatin1Char('\n')));
}

void PageCanvas::paintTransition(QPainter &painter) {
    const double p = m_progress;
    const double w = width();
    const double h = height();
    const double d = m_direction;
    const QRectF from = imageRect(m_previousImage);
    const QRectF to = imageRect(m_image);
    const QImage previous = scaledFor(m_previousImage, from);
    const QImage next = scaledFor(m_image, to);

    painter.save();
    switch (m_effect) {
    case Fade:
        paintPage(painter, from, previous);
        painter.setOpacity(p);
        paintPage(painter, to, next);
        break;
    case Dip:
        if (p < 0.5) {
            painter.setOpacity(1.0 - 2.0 * p);
            paintPage(painter, from, previous);
        } else {
            painter.setOpacity(2.0 * p - 1.0);
            paintPage(painter, to, next);
        }
        break;
    case Slide:
        painter.translate(-w * p * d, 0.0);
        paintPage(painter, from, previous);
        painter.translate(d * w, 0.0);
        paintPage(painter, to, next);
        break;
    case Wipe:
        paintPage(painter, from, previous);
        painter.setClipRect(d > 0 ? QRectF(0.0, 0.0, p * w, h) : QRectF((1.0 - p) * w, 0.0, p * w, h),
                            Qt::ReplaceClip);
        paintPage(painter, to, next);
        break;
    case Zoom: {
        paintPage(painter, from, previous);
        painter.setOpacity(p);
        const double s = 0.85 + 0.15 * p;
        painter.translate(w * 0.5, h * 0.5);
        painter.scale(s, s);
        painter.translate(-w * 0.5, -h * 0.5);
        paintPage(painter, to, next);
        break;
    }
    default:
        paintPage(painter, to, next);
        break;
    }
    painter.restore();
}

void PageCanvas::paintHighlights(QPainter &painter, const QRectF &target) {
    drawHighlights(painter, m_highlights, m_highlightPageSize, m_highlightTurns, target);
}

void PageCanvas::drawHighlights(QPainter &painter, const QList<QRectF> &rectangles, const QSizeF &pageSize,
                                int quarterTurns, const QRectF &target) {
    if (pageSize.isEmpty() || rectangles.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(theme::color(theme::accent), 1));
    painter.setBrush(theme::color(theme::searchHit, 110));
    for (const QRectF &hit : rectangles)
        painter.drawRect(canvasgeometry::highlightRect(hit, pageSize, quarterTurns, target));
    painter.restore();
}

void PageCanvas::paintBanner(QPainter &painter) {
    const QStringList lines = m_bannerText.split(QLatin1Char('\n'));
    const bool twoLines = lines.size() > 1;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);

    QFont large = font();
    large.setWeight(QFont::Bold);
    large.setPixelSize(canvasgeometry::bannerLargePixelSize(size()));
    QFont small = font();
    small.setPixelSize(canvasgeometry::bannerSmallPixelSize(large.pixelSize()));
    const QFontMetrics largeMetrics(large, this);
    const QFontMetrics smallMetrics(small, this);

    const int d = largeMetrics.horizontalAdvance(lines.at(0));
    const int c = twoLines ? smallMetrics.horizontalAdvance(lines.at(1)) : 0;
    const int e = twoLines ? smallMetrics.height() : 0;
    const int bigHeight = largeMetrics.height();

    const int boxWidth = std::min(width(), std::max(d, c) + 48);
    const int boxHeight = e + bigHeight + 24;
    const int boxLeft = (width() - boxWidth) / 2;
    const int boxTop = (height() - e - bigHeight - 24) / 2;

    painter.fillRect(QRect(boxLeft, boxTop, boxWidth, boxHeight), theme::color(theme::banner, 200));
    painter.setFont(large);
    painter.setPen(theme::color(theme::warningText));
    painter.drawText(QRect(boxLeft, boxTop + 12, boxWidth, bigHeight), Qt::AlignCenter, lines.at(0));
    if (twoLines) {
        painter.setFont(small);
        painter.setPen(theme::color(theme::text));
        painter.drawText(QRect(boxLeft, boxTop + bigHeight + 12, boxWidth, smallMetrics.height()),
                         Qt::AlignCenter, lines.at(1));
    }
    painter.restore();
}
