/*
 * Draws a time text by hand and turns presses on its digits into steps in seconds. mousePressEvent
 * asks stepAt for the group under the pointer, takes the sign from the half that was pressed and
 * passes the step through adjust to the handler; m_repeatTimer then sends m_repeatStep again until
 * a release or a hide stops it. The two arrow buttons reach the same adjust through their own
 * clicks. Nothing here changes the text: the handler's side has to do that.
 */
#include "timer/timerlabel.h"

#include "widgets/arrowbutton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int repeatDelayMs = 450;
constexpr int repeatIntervalMs = 80;
constexpr int arrowWidth = 32;
constexpr int arrowHeight = 18;

} // namespace

TimerLabel::TimerLabel(QWidget *parent)
    : FitLabel(parent)
    , m_repeatTimer(new QTimer(this))
    , m_upButton(new ArrowButton(true, this))
    , m_downButton(new ArrowButton(false, this)) {
    setFitMargin(arrowHeight);
    setDigitMode(true);
    setMinimumSize(110, 66);

    m_repeatTimer->setObjectName(QStringLiteral("repeatTimer"));
    // A press starts the timer with the 450 ms delay, and the first timeout shortens the interval
    // to 80 ms. A press held for one second adjusts 8 times: immediately, then at 450, 530 and so
    // on up to 930 ms.
    connect(m_repeatTimer, &QTimer::timeout, this, [this] {
        m_repeatTimer->setInterval(repeatIntervalMs);
        adjust(m_repeatStep);
    });

    const auto setUpArrow = [this](ArrowButton *button, const char *name, const QString &toolTip,
                                   int seconds) {
        button->setObjectName(QLatin1String(name));
        button->setToolTip(toolTip);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAttribute(Qt::WA_Hover);
        button->setMouseTracking(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(repeatDelayMs);
        button->setAutoRepeatInterval(repeatIntervalMs);
        button->setFixedSize(arrowWidth, arrowHeight);
        connect(button, &QAbstractButton::clicked, this, [this, seconds] { adjust(seconds); });
    };
    setUpArrow(m_upButton, "timerUp", tr("Add 1 minute"), 60);
    setUpArrow(m_downButton, "timerDown", tr("Subtract 1 minute"), -60);
    placeArrows();
}

TimerLabel::~TimerLabel() = default;

int TimerLabel::stepAt(int x) const {
    const QString shown = text();
    const int offset = shown.startsWith(QLatin1Char('-')) ? 1 : 0;
    const QStringList groups = shown.mid(offset).split(QLatin1Char(':'));
    QList<int> steps;
    if (groups.size() == 3)
        steps = {3600, 60, 10};
    else if (groups.size() == 2)
        steps = {60, 10};
    else
        return 0;

    // Measured with the font the fitting chose, before any style sheet has been applied to it.
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    font.setPointSizeF(lastPointSize() > 0 ? lastPointSize() : 150);
    const QFontMetrics metrics(font);
    const int left = (width() - metrics.horizontalAdvance(shown)) / 2;
    const int half = metrics.horizontalAdvance(QLatin1Char(':')) / 2;
    int start = offset;
    // Neighbouring ranges meet inside the colon, and the outer ones reach the widget's edges. With
    // left 50, "12" 46 wide, "12:" 54 and ":" 8, the first group ends at 50 + 46 + 4 = 100 and the
    // second starts at 50 + 54 - 4 = 100; the shared pixel goes to the first match.
    for (int i = 0; i < groups.size(); ++i) {
        const int end = start + int(groups[i].size());
        const int from = i == 0 ? 0 : left + metrics.horizontalAdvance(shown.left(start)) - half;
        const int to =
            i == groups.size() - 1 ? width() : left + metrics.horizontalAdvance(shown.left(end)) + half;
        if (x >= from && x <= to)
            return steps[i];
        start = end + 1;
    }
    return 0;
}

void TimerLabel::mousePressEvent(QMouseEvent *event) {
    int step = event->button() == Qt::LeftButton ? stepAt(qRound(event->position().x())) : 0;
    if (step == 0) {
        FitLabel::mousePressEvent(event);
        return;
    }
    // The middle belongs to the lower half: at a height of 66, y = 33 subtracts.
    if (event->position().y() >= height() * 0.5)
        step = -step;
    m_repeatStep = step;
    adjust(step);
    m_repeatTimer->start(repeatDelayMs);
    event->accept();
}

void TimerLabel::mouseReleaseEvent(QMouseEvent *event) {
    m_repeatTimer->stop();
    FitLabel::mouseReleaseEvent(event);
}

// A label hidden during a press may not get the release, and the timer would go on adjusting.
void TimerLabel::hideEvent(QHideEvent *event) {
    m_repeatTimer->stop();
    FitLabel::hideEvent(event);
}

void TimerLabel::paintEvent(QPaintEvent *event) {
    // The frame only: the digits are placed by hand below.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetricsF metrics(font());
    const QString shown = text();
    const qreal digitHeight = metrics.tightBoundingRect(QStringLiteral("8")).height();
    // drawText takes the baseline, not the top: a height of 66 and digits 40 high give (66 + 40) /
    // 2 = 53, so the digits reach from 13 to 53.
    const QPointF baseline((width() - metrics.horizontalAdvance(shown)) / 2, (height() + digitHeight) / 2);
    painter.drawText(baseline, shown);
}

void TimerLabel::resizeEvent(QResizeEvent *event) {
    FitLabel::resizeEvent(event);
    placeArrows();
}

void TimerLabel::adjust(int seconds) {
    if (m_onAdjustSeconds)
        m_onAdjustSeconds(seconds);
}

void TimerLabel::placeArrows() {
    const int x = (width() - arrowWidth) / 2;
    m_upButton->move(x, 0);
    m_downButton->move(x, height() - arrowHeight);
}
