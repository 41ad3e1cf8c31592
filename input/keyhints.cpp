/*
 * Puts key labels over a host widget while Alt is down, driven by an event filter on the
 * application object. An Alt press or release leads to showKeyHints(), which lets place() fill and
 * position the labels one by one, then shifts those that would overlap. Text, size and position
 * are worked out afresh on each showing, so nothing is kept up to date while the labels are
 * hidden.
 */
#include "input/keyhints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

KeyHints::KeyHints(QWidget *host)
    : QObject(host)
    , m_host(host) {
    QCoreApplication::instance()->installEventFilter(this);
}

KeyHints::~KeyHints() {
    // The application object may be destroyed first; instance() is null then.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void KeyHints::addKeyHint(QWidget *target, std::function<QString()> text, Placement placement) {
    auto *label = new QLabel(m_host);
    label->setObjectName(QStringLiteral("shortcutHint"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    m_hints.append({target, label, std::move(text), placement});
}

QList<QLabel *> KeyHints::labels() const {
    QList<QLabel *> result;
    for (const Hint &hint : m_hints) {
        if (hint.target && hint.label)
            result.append(hint.label);
    }
    return result;
}

void KeyHints::showKeyHints(bool show) {
    m_visible = show;
    QList<QRect> taken;
    for (const Hint &hint : std::as_const(m_hints)) {
        if (!hint.label)
            continue;
        if (!show || !hint.target) {
            hint.label->hide();
            continue;
        }
        place(hint);
        // isHidden() reports the explicit hide() in place(), so the test holds even while the host
        // itself is not shown.
        if (hint.label->isHidden())
            continue;
        // On a small window two hints can land on each other, the timer's above all; the later one
        // moves beside the one it would cover, or below it where the window ends, so both stay
        // readable.
        QRect rect = hint.label->geometry();
        // Each shift calls for another pass, because the new spot may cover a rectangle checked
        // earlier. The label moves only right or down, so the loop ends.
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRect &other : std::as_const(taken)) {
                if (!rect.intersects(other))
                    continue;
                // Beside a label ending at x 59, a 50 wide one would start at 61; in a host 100
                // wide that does not fit, so it drops below.
                if (other.right() + 2 + rect.width() <= m_host->width())
                    rect.moveLeft(other.right() + 2);
                else
                    rect.moveTop(other.bottom() + 2);
                moved = true;
            }
        }
        hint.label->move(rect.topLeft());
        taken.append(rect);
    }
}

void KeyHints::place(const Hint &hint) {
    QWidget *target = hint.target;
    QLabel *label = hint.label;
    const QString text = target->isVisible() ? hint.text() : QString();
    if (text.isEmpty()) {
        label->hide();
        return;
    }
    label->setText(text);
    label->adjustSize();
    const int tw = target->width();
    const int th = target->height();
    const int lw = label->width();
    const int lh = label->height();
    QPoint corner;
    switch (hint.placement) {
    case Placement::Above:
        // Centred on the target's top edge: a label of 40 by 16 over a target 100 wide gets (30,
        // -8).
        corner = {(tw - lw) / 2, -(lh / 2)};
        break;
    case Placement::Right:
        corner = {tw + 4, (th - lh) / 2};
        break;
    case Placement::InsideTopLeft:
        corner = {6, 0};
        break;
    case Placement::InsideTopRight:
        corner = {tw - lw - 6, 0};
        break;
    }
    // mapTo() works only towards an ancestor; a target in another window goes through screen
    // coordinates.
    QPoint at = m_host->isAncestorOf(target) ? target->mapTo(m_host, corner)
                                             : m_host->mapFromGlobal(target->mapToGlobal(corner));
    // Keeps a hint of a control at the window's edge inside the window.
    if (at.x() < 3)
        at.setX(2);
    if (at.y() < 3)
        at.setY(2);
    label->move(at);
    label->show();
    label->raise();
}

bool KeyHints::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // One press can pass here several times, once per object it is delivered to or as
        // auto-repeat; showing again only redoes the layout.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt)
            showKeyHints(event->type() == QEvent::KeyPress);
        break;
    case QEvent::WindowDeactivate:
        // Every visible child of the window hears it too; the window itself speaks for them.
        if (!watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
            break;
        [[fallthrough]];
    case QEvent::ApplicationDeactivate:
        showKeyHints(false);
        Q_EMIT deactivated();
        break;
    default:
        break;
    }
    return false;
}
