/*
 * Builds two styles of painted-icon button and imitates a press on an existing one. Both builders
 * turn keyboard focus off and leave connecting the click to the caller.
 */
#include "widgets/controlbuttons.h"

#include "widgets/paintedicons.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTimer>

QPushButton *makeControlButton(QBoxLayout *layout, const QString &objectName, const QString &text,
                               IconKind iconKind, const QString &toolTip) {
    // A layout not yet installed on a widget has no parent widget, and the button then starts
    // without a parent.
    auto *button = new QPushButton(paintedIcon(iconKind), text, layout->parentWidget());
    button->setObjectName(objectName);
    button->setProperty("role", QStringLiteral("control"));
    button->setIconSize(QSize(26, 26));
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button, 1);
    return button;
}

QPushButton *makeIconOnlyButton(IconKind iconKind, const QString &objectName, const QString &text,
                                QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(paintedIcon(iconKind));
    button->setIconSize(QSize(18, 18));
    button->setFixedWidth(30);
    button->setProperty("iconOnly", true);
    button->setToolTip(text);
    button->setAccessibleName(text);
    return button;
}

void flashButton(QWidget *widget) {
    auto *button = qobject_cast<QAbstractButton *>(widget);
    if (!button)
        return;
    button->setDown(true);
    // The button is the timer's context object, so destroying it within the 160 ms cancels the
    // call.
    QTimer::singleShot(160, button, [button] { button->setDown(false); });
}
