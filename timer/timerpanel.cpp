/*
 * Puts a clock, its buttons and a pace row on one bar and keeps them in step with a Countdown.
 * Input goes one way: the buttons, the presets, the wheel and the clock's adjust handler call the
 * countdown and leave the widgets alone. The result comes back through refresh, which runs on the
 * countdown's and the pace's changed signals and on a timer, reads the current state and writes
 * what differs into the widgets. Colours follow dynamic properties, so a changed property has to
 * be followed by a re-polish.
 */
#include "timer/timerpanel.h"

#include "timer/countdown.h"
#include "timer/pace.h"
#include "timer/timerlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

TimerPanel::TimerPanel(Countdown *countdown, QWidget *parent)
    : QWidget(parent)
    , m_countdown(countdown)
    , m_clock(new TimerLabel(this))
    , m_start(new QPushButton(tr("Start"), this))
    , m_reset(new QPushButton(tr("Reset"), this))
    , m_refreshTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("timerBar"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("overtime", false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);

    m_clock->setObjectName(QStringLiteral("timer"));
    m_clock->setText(Countdown::formatSeconds(m_countdown->durationSeconds()));
    m_clock->setAdjustHandler([this](int seconds) { m_countdown->adjustPresentationTime(seconds); });
    layout->addWidget(m_clock, 1);

    // The row starts hidden and stays so until refreshPace finds a reading with a page of 0 or
    // more.
    m_paceRow = new QWidget(this);
    auto *paceLayout = new QHBoxLayout(m_paceRow);
    paceLayout->setContentsMargins(0, 0, 0, 0);
    m_slide = new QLabel(m_paceRow);
    m_slide->setObjectName(QStringLiteral("timerSlide"));
    m_paceLabel = new QLabel(m_paceRow);
    m_paceLabel->setObjectName(QStringLiteral("timerPace"));
    m_paceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_paceLabel->setToolTip(tr("How far the talk is ahead of its budgets or behind them"));
    paceLayout->addWidget(m_slide, 1);
    paceLayout->addWidget(m_paceLabel, 1);
    m_paceRow->hide();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    m_start->setObjectName(QStringLiteral("timerStart"));
    m_reset->setObjectName(QStringLiteral("timerReset"));
    connect(m_start, &QPushButton::clicked, m_countdown, &Countdown::toggleTimer);
    connect(m_reset, &QPushButton::clicked, m_countdown, &Countdown::resetTimer);
    buttons->addWidget(m_start);
    buttons->addWidget(m_reset);
    layout->addLayout(buttons);

    auto *presets = new QHBoxLayout;
    presets->setSpacing(4);
    for (int minutes : {5, 10, 15, 20, 30, 40, 60}) {
        auto *preset = new QPushButton(QString::number(minutes), this);
        preset->setObjectName(QStringLiteral("timerPreset%1").arg(minutes));
        preset->setToolTip(tr("Set the presentation time to %1 minutes").arg(minutes));
        // Without focus, a click on a preset leaves the keyboard focus where it was.
        preset->setFocusPolicy(Qt::NoFocus);
        connect(preset, &QPushButton::clicked, m_countdown,
                [this, minutes] { m_countdown->applyPreset(minutes); });
        presets->addWidget(preset, 1);
    }
    layout->addLayout(presets);
    // Below the bar's own rows: shown only once a pace is set and a slide is live.
    layout->addWidget(m_paceRow);

    // The wheel works anywhere on the bar, over the clock and the buttons too.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    connect(m_countdown, &Countdown::changed, this, &TimerPanel::refresh);
    connect(m_refreshTimer, &QTimer::timeout, this, &TimerPanel::refresh);
    m_refreshTimer->start(refreshIntervalMs);
    // Fills the bar now instead of after the first tick.
    refresh();
}

TimerPanel::~TimerPanel() = default;

void TimerPanel::refresh() {
    const Countdown::Display display = m_countdown->display();
    // The old text is kept to compare lengths: a change from 5 to 7 characters refits the font,
    // one from "12:34" to "12:33" does not. The new text is set before the fit, which has to
    // measure it.
    const QString shown = m_clock->text();
    if (shown != display.text) {
        m_clock->setText(display.text);
        // Refitting on every tick would re-polish the clock five times a second.
        if (shown.size() != display.text.size())
            m_clock->fitFont();
    }
    m_start->setText(m_countdown->running() ? tr("Pause") : tr("Start"));
    // Has to come before the early return below, as the pace can change while the countdown's
    // colours stay the same.
    refreshPace();

    if (property("overtime").toBool() == display.overtime &&
        property("warning").toString() == display.warning)
        return;
    // Both properties are set before the loop, because the style reads them while polishing.
    setProperty("overtime", display.overtime);
    setProperty("warning", display.warning);
    // Style sheet rules on dynamic properties only apply after a re-polish.
    for (QWidget *child : findChildren<QWidget *>()) {
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
    // findChildren does not return the panel itself, so it is polished separately.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void TimerPanel::setPace(Pace *pace) {
    m_pace = pace;
    connect(m_pace, &Pace::changed, this, &TimerPanel::refresh);
    refresh();
}

// The flag is stored before the refresh, which puts the new wording into the pace label at once.
void TimerPanel::setRehearsing(bool rehearsing) {
    m_rehearsing = rehearsing;
    refresh();
}

// The pace's state goes into the label's "pace" property, which the style sheet colours by.
void TimerPanel::refreshPace() {
    if (!m_pace)
        return;
    // One reading serves the whole method, so the row, the tool tip and the colours describe the
    // same moment.
    const Pace::Reading reading = m_pace->reading();
    m_paceRow->setVisible(reading.page >= 0);
    m_slide->setText(reading.page >= 0 ? Pace::formatSlide(reading) : QString());
    // The section's own count, where the outline names one, is a look away in the tool tip.
    QString tip = tr("Time on this slide against its budget");
    // The arg() overload with several strings fills the places in one pass, so a section title
    // that contains "%2" is not filled in a second time.
    if (!reading.section.isEmpty())
        tip += QLatin1Char('\n') +
               (reading.sectionBudgetMs >= 0
                    ? tr("Section \"%1\": %2 of %3")
                          .arg(reading.section, Pace::formatDuration(reading.sectionMs),
                               Pace::formatDuration(reading.sectionBudgetMs))
                    : tr("Section \"%1\": %2").arg(reading.section, Pace::formatDuration(reading.sectionMs)));
    if (m_slide->toolTip() != tip)
        m_slide->setToolTip(tip);
    // A pause outranks the pace state. When no case matches, the text stays empty and no coloured
    // state applies.
    QString state;
    if (reading.paused)
        state = QStringLiteral("paused");
    else if (reading.state == PaceState::Ahead)
        state = QStringLiteral("ahead");
    else if (reading.state == PaceState::Behind)
        state = QStringLiteral("behind");
    else if (reading.state == PaceState::OnTime)
        state = QStringLiteral("onTime");
    const QString pace = reading.paused ? tr("Paused for questions") : reading.paceText;
    // Outside a rehearsal the pace text stands alone; in one it follows "Rehearsal: ", or just
    // "Rehearsal" is shown when there is no pace text.
    m_paceLabel->setText(!m_rehearsing    ? pace
                         : pace.isEmpty() ? tr("Rehearsal")
                                          : tr("Rehearsal: %1").arg(pace));
    const QString over = reading.slideOver ? QStringLiteral("true") : QStringLiteral("false");
    // Most refreshes end here, since re-polishing is needed only when a property has changed.
    if (m_paceLabel->property("pace").toString() == state && m_slide->property("over").toString() == over)
        return;
    m_paceLabel->setProperty("pace", state);
    m_slide->setProperty("over", over);
    for (QLabel *label : {m_paceLabel, m_slide}) {
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
}

// Receives the wheel events of the widgets that existed when the constructor installed the filter,
// nested ones included. A child added later has to get the filter too. Returning true keeps the
// event from the child's own handling.
bool TimerPanel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Wheel && watched != this) {
        handleWheel(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TimerPanel::wheelEvent(QWheelEvent *event) {
    handleWheel(event);
}

// angleDelta counts 120 for a notch. Three events of 50 give sums of 50, 100 and 150: the third
// makes one step and leaves 30. Division and remainder both round towards zero, so turning down
// works the same way with negative numbers, and the remainder stays between -119 and 119.
void TimerPanel::handleWheel(QWheelEvent *event) {
    // Fine-grained wheels send fractions of a notch; they add up to whole minutes.
    const int sum = event->angleDelta().y() + m_wheelRemainder;
    m_wheelRemainder = sum % 120;
    const int steps = sum / 120;
    if (steps != 0)
        m_countdown->adjustPresentationTime(steps * 60);
    // An event left unaccepted would be offered to the parent widget, and the same turn could
    // count twice.
    event->accept();
}
