/*
 * Draws a countdown over the audience's output and keeps it in step with the clock, the show and
 * its switches. A switch reaches setOn, which stores the state and calls follow to show or hide
 * the widget; showing starts the tick and hiding stops it. Ticks and Countdown changes run
 * refresh, which asks for a repaint when the text or the overtime state differs. Painting and the
 * repaint region both rely on clockRect.
 */
#include "stage/outputcountdown.h"

#include "presentation/show.h"
#include "settings/preferences.h"
#include "timer/countdown.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace {

// Share of the output's height: small beside the slide, still legible from the back of a room.
constexpr double heightShare = 0.055;

} // namespace

OutputCountdown::OutputCountdown(Show *show, Countdown *countdown, QSettings *settings)
    : QWidget(nullptr)
    , m_show(show)
    , m_countdown(countdown)
    , m_settings(settings)
    , m_tick(new QTimer(this)) {
    setObjectName(QStringLiteral("outputCountdown"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing fills the widget's background, so the slide stays visible around the clock.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_on = prefs::outputCountdown.read(*settings);
    m_tick->setInterval(200);
    connect(m_tick, &QTimer::timeout, this, &OutputCountdown::refresh);
    connect(countdown, &Countdown::changed, this, &OutputCountdown::refresh);
    connect(show, &Show::stateChanged, this, &OutputCountdown::follow);
    show->addOverlay(this, Show::Layer::OutputCountdown);
    refresh();
    follow();
}

OutputCountdown::~OutputCountdown() = default;

void OutputCountdown::setOn(bool on) {
    if (on != m_on) {
        m_on = on;
        prefs::outputCountdown.write(*m_settings, on);
    }
    // Runs even when the state did not change, so that all switches agree with it. The blocker
    // stops setChecked from emitting toggled, which leads back into this method.
    for (const QPointer<QAbstractButton> &button : std::as_const(m_switches)) {
        if (!button)
            continue;
        const QSignalBlocker blocker(button);
        button->setChecked(on);
    }
    follow();
}

void OutputCountdown::toggle() {
    setOn(!m_on);
}

void OutputCountdown::addSwitch(QAbstractButton *button) {
    m_switches.append(button);
    button->setCheckable(true);
    {
        const QSignalBlocker blocker(button);
        button->setChecked(m_on);
    }
    connect(button, &QAbstractButton::toggled, this, &OutputCountdown::setOn);
}

// Under blackout the audience sees black and nothing else.
void OutputCountdown::follow() {
    setVisible(m_on && !m_show->blackout());
}

void OutputCountdown::refresh() {
    const Countdown::Display display = m_countdown->display();
    if (display.text == m_text && display.overtime == m_overtime)
        return;
    // Taken before m_text changes, because the box is as wide as its text: after a shorter text,
    // the new rectangle alone would leave the left end of the old box on screen.
    const QRect before = clockRect();
    m_text = display.text;
    m_overtime = display.overtime;
    // Only the corner: the slide under it is not painted again.
    update(before.united(clockRect()));
}

QRect OutputCountdown::clockRect() const {
    // At a height of 1080 this gives 59 pixels (59.4 cut), a pad of 19 and a margin of 29. Below a
    // height of 219 the floor of 12 applies.
    const int pixels = std::max(12, int(height() * heightShare));
    QFont face = font();
    face.setBold(true);
    face.setPixelSize(pixels);
    const QFontMetrics metrics(face);
    const int pad = pixels / 3;
    const int w = metrics.horizontalAdvance(m_text.isEmpty() ? QStringLiteral("00:00") : m_text) + 2 * pad;
    const int h = metrics.height() + pad;
    const int margin = pixels / 2;
    return QRect(width() - margin - w, height() - margin - h, w, h);
}

void OutputCountdown::paintEvent(QPaintEvent *) {
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    const QRect box = clockRect();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_overtime ? theme::color(theme::danger, 220) : QColor(0, 0, 0, 200));
    const qreal radius = box.height() / 5.0;
    painter.drawRoundedRect(box, radius, radius);
    QFont face = font();
    face.setBold(true);
    // Has to stay the same size as in clockRect, which measured the box for this font.
    face.setPixelSize(std::max(12, int(height() * heightShare)));
    painter.setFont(face);
    painter.setPen(m_overtime ? QColor(theme::warningText) : QColor(theme::text));
    painter.drawText(box, Qt::AlignCenter, m_text);
}

void OutputCountdown::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The font, box and margins all derive from the widget's size, so the whole widget is
    // repainted.
    update();
}

void OutputCountdown::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // While hidden there was no tick, so the text may be out of date.
    refresh();
    m_tick->start();
}

void OutputCountdown::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_tick->stop();
}
