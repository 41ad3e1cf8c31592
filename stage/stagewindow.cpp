#include "stage/stagewindow.h"

#include "presentation/pagecanvas.h"
#include "widgets/theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shares of the window's height. The clock's digits come to about a fifth of it: some 15 cm on a
// common stage monitor, plain from the back of a small stage; the captions and the notes stay at
// the size of large print at three metres.
constexpr double clockShare = 0.32;
constexpr double captionShare = 0.045;
constexpr double paceShare = 0.06;
constexpr double notesShare = 0.045;
// Pixels between the pace and the slide's time.
constexpr int paceGap = 40;

QLabel *caption(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The countdown's digits, as large as they fit, centred on their own height.
class StageClock final : public QWidget {
public:
    explicit StageClock(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("stageClock"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setDisplay(const Countdown::Display &display) {
        if (display.text == m_display.text && display.warning == m_display.warning &&
            display.overtime == m_display.overtime)
            return;
        m_display = display;
        update();
    }
    const Countdown::Display &display() const { return m_display; }

    // The digits' colour: the control window's warning steps as the end nears, yellow on red in
    // overtime.
    QColor digitColour() const {
        if (m_display.overtime)
            return QColor(theme::warningText);
        if (m_display.warning == QLatin1String("30"))
            return QColor(theme::warningUrgent);
        if (m_display.warning == QLatin1String("60"))
            return QColor(theme::accent);
        if (m_display.warning == QLatin1String("90"))
            return QColor(theme::warningSoon);
        return QColor(theme::text);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_display.overtime ? QColor(theme::danger) : QColor(Qt::black));
        if (m_display.text.isEmpty())
            return;
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont face = fittedFont();
        painter.setFont(face);
        painter.setPen(digitColour());
        const QFontMetrics metrics(face);
        const int h8 = metrics.tightBoundingRect(QStringLiteral("8")).height();
        const int advance = metrics.horizontalAdvance(m_display.text);
        painter.drawText(QPoint((width() - advance) / 2, (height() + h8) / 2), m_display.text);
    }

private:
    // Bold, as large as the text fits into the width and the digits into the height. Measured on
    // a text as wide as any of its length, so the size does not jump as the seconds change.
    QFont fittedFont() const {
        QFont face = font();
        face.setBold(true);
        face.setPixelSize(100);
        const QFontMetrics probe(face);
        QString widest = m_display.text;
        for (QChar &c : widest)
            if (c.isDigit())
                c = QLatin1Char('0');
        const int advance = std::max(1, probe.horizontalAdvance(widest));
        const int digits = std::max(1, probe.tightBoundingRect(QStringLiteral("8")).height());
        const double byWidth = 100.0 * width() * 0.94 / advance;
        const double byHeight = 100.0 * height() * 0.8 / digits;
        face.setPixelSize(std::max(8, int(std::min(byWidth, byHeight))));
        return face;
    }

    Countdown::Display m_display;
};

StageWindow::StageWindow()
    : QWidget(nullptr) {
    setObjectName(QStringLiteral("stageWindow"));
    setWindowTitle(tr("Korlami - Stage Display"));
    setWindowFlag(Qt::Window);
    // Like the audience's output: the keyboard stays with the control window, and the window never
    // keeps the program running once the control window has closed.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_QuitOnClose, false);
    setCursor(Qt::BlankCursor);
    setAttribute(Qt::WA_StyledBackground);
    m_clock = new StageClock(this);
    m_pace = caption(this);
    m_pace->setObjectName(QStringLiteral("stagePace"));
    m_pace->hide();
    m_slide = caption(this);
    m_slide->setObjectName(QStringLiteral("stageSlide"));
    m_slide->hide();
    // Whatever they say, the labels never make the window wider than its display: each has half
    // the row, and the type is fitted to that (see fitType).
    for (QLabel *label : {m_pace, m_slide})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_currentCaption = caption(this);
    m_currentCaption->setObjectName(QStringLiteral("stageCurrentCaption"));
    m_nextCaption = caption(this);
    m_nextCaption->setObjectName(QStringLiteral("stageNextCaption"));
    m_current = new PageCanvas(this);
    m_current->setObjectName(QStringLiteral("stageCurrentSlide"));
    m_current->setTopAligned(true);
    m_current->setFocusPolicy(Qt::NoFocus);
    m_next = new PageCanvas(this);
    m_next->setObjectName(QStringLiteral("stageNextSlide"));
    m_next->setTopAligned(true);
    m_next->setFocusPolicy(Qt::NoFocus);
    m_next->installEventFilter(this);
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("stageNotes"));
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setWordWrap(true);
    m_notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notes->hide();
    m_notesPicture = new PageCanvas(this);
    m_notesPicture->setObjectName(QStringLiteral("stageNotesPicture"));
    m_notesPicture->setTopAligned(true);
    m_notesPicture->setFocusPolicy(Qt::NoFocus);
    m_notesPicture->installEventFilter(this);
    m_notesPicture->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_clock);
    // The pace and the slide's time side by side, each in its own colour, meeting in the middle.
    auto *paceRow = new QHBoxLayout;
    paceRow->setSpacing(paceGap);
    paceRow->addWidget(m_pace, 1);
    paceRow->addWidget(m_slide, 1);
    layout->addLayout(paceRow);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(m_currentCaption);
    left->addWidget(m_current, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_nextCaption);
    right->addWidget(m_next, 2);
    right->addWidget(m_notes, 3);
    right->addWidget(m_notesPicture, 3);
    body->addLayout(left, 3);
    body->addLayout(right, 2);
    layout->addLayout(body, 1);

    updateCaptions();
    fitType();
}

StageWindow::~StageWindow() = default;

void StageWindow::setCountdown(const Countdown::Display &display) {
    m_clock->setDisplay(display);
}

QString StageWindow::clockText() const {
    return m_clock->display().text;
}

bool StageWindow::overtime() const {
    return m_clock->display().overtime;
}

void StageWindow::setPositions(const QString &current, const QString &next) {
    m_currentPosition = current;
    m_nextPosition = next;
    updateCaptions();
}

void StageWindow::setBlackout(bool on) {
    m_blackout = on;
    m_current->setBannerText(on ? tr("BLACKOUT") + QLatin1Char('\n') + tr("the audience sees black")
                                : QString());
    updateCaptions();
}

void StageWindow::setPace(const QString &text, PaceState state, bool paused) {
    const QString shown = paused ? tr("Paused for questions") : text;
    if (m_pace->text() != shown)
        m_pace->setText(shown);
    m_pace->setVisible(!shown.isEmpty());
    alignPaceRow();
    if (state != m_paceState || paused != m_pacePaused) {
        m_paceState = state;
        m_pacePaused = paused;
        fitType();
    }
}

void StageWindow::setSlideTime(const QString &time, bool over) {
    const QString shown = time.isEmpty() ? QString() : tr("slide %1").arg(time);
    if (m_slide->text() != shown)
        m_slide->setText(shown);
    m_slide->setVisible(!shown.isEmpty());
    alignPaceRow();
    if (over != m_slideOver) {
        m_slideOver = over;
        fitType();
    }
}

// Alone in the row, either of the two stands in the middle.
void StageWindow::alignPaceRow() {
    m_pace->setAlignment((m_slide->isHidden() ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    m_slide->setAlignment((m_pace->isHidden() ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

QColor StageWindow::paceColour() const {
    if (m_pacePaused)
        return QColor(theme::pacePaused);
    switch (m_paceState) {
    case PaceState::Behind:
        return QColor(theme::paceBehind);
    case PaceState::Ahead:
        return QColor(theme::paceAhead);
    case PaceState::OnTime:
    case PaceState::None:
        break;
    }
    return QColor(theme::paceOnTime);
}

void StageWindow::setNotes(const QString &text) {
    m_notes->setText(text);
    m_notes->setVisible(!text.trimmed().isEmpty());
}

void StageWindow::setNotesPictureShown(bool shown) {
    m_notesPicture->setVisible(shown);
    if (!shown)
        m_notesPicture->setImage(QImage(), false, 1);
}

void StageWindow::updateCaptions() {
    const QString live = m_blackout ? tr("LIVE  -  BLACKOUT") : tr("LIVE");
    m_currentCaption->setText(m_currentPosition.isEmpty() ? live
                                                          : live + QStringLiteral("  ") + m_currentPosition);
    m_nextCaption->setText(m_nextPosition.isEmpty() ? tr("NEXT")
                                                    : tr("NEXT") + QStringLiteral("  ") + m_nextPosition);
}

// The program's style sheet gives every widget the control window's small type; the window's own
// sheet wins over it and sets the sizes from the height.
void StageWindow::fitType() {
    const int h = std::max(height(), 200);
    const int margin = std::max(4, h / 60);
    layout()->setContentsMargins(margin, margin, margin, margin);
    layout()->setSpacing(margin);
    m_clock->setFixedHeight(int(h * clockShare));
    const auto px = [h](double share) { return std::max(10, int(h * share)); };
    // The pace and the slide's time have half the row each: their type shrinks until the widest
    // texts they can have (short of an hour) fit there, so neither is ever cut off.
    QFont probe = font();
    probe.setBold(true);
    probe.setPixelSize(100);
    const QFontMetrics metrics(probe);
    const int widest =
        std::max({metrics.horizontalAdvance(tr("Paused for questions")),
                  metrics.horizontalAdvance(Pace::paceText(3599000)),
                  metrics.horizontalAdvance(Pace::paceText(-3599000)),
                  metrics.horizontalAdvance(tr("slide %1").arg(QStringLiteral("59:59 / 59:59")))});
    const int half = (width() - 2 * margin - paceGap) / 2;
    const int paceSize = std::max(10, std::min(px(paceShare), 100 * half / std::max(1, widest)));
    setStyleSheet(
        QStringLiteral("QWidget#stageWindow { background:black; }\n"
                       "QLabel { background:transparent; color:%1; font-size:%2px; }\n"
                       "QLabel#stageCurrentCaption { color:%3; font-size:%4px; font-weight:bold; }\n"
                       "QLabel#stageNextCaption { color:%5; font-size:%4px; font-weight:bold; }\n"
                       "QLabel#stagePace { color:%6; font-size:%7px; font-weight:bold; }\n"
                       "QLabel#stageSlide { color:%8; font-size:%7px; font-weight:bold; }\n")
            .arg(theme::css(theme::text))
            .arg(px(notesShare))
            .arg(theme::css(theme::accent))
            .arg(px(captionShare))
            .arg(theme::css(theme::next))
            .arg(paceColour().name(QColor::HexRgb).toUpper())
            .arg(paceSize)
            .arg(theme::css(m_slideOver ? theme::paceBehind : theme::paceOnTime)));
}

void StageWindow::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    Q_EMIT dismissed();
}

void StageWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitType();
}

bool StageWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_next && event->type() == QEvent::Resize)
        Q_EMIT nextSlideResized();
    if (watched == m_notesPicture && event->type() == QEvent::Resize)
        Q_EMIT notesPictureResized();
    return QWidget::eventFilter(watched, event);
}
