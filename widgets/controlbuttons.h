#pragma once

class QAbstractButton;
class QBoxLayout;
class QPushButton;
class QString;
class QWidget;
enum IconKind : int;

// A large presenter button with a painted icon and its text, added to layout with stretch 1.
// It never takes the focus, so the keyboard stays with the slide controls.
QPushButton *makeControlButton(QBoxLayout *layout, const QString &objectName, const QString &text,
                               IconKind iconKind, const QString &toolTip);

// A narrow button showing only a painted icon; text becomes its tool tip and accessible name.
QPushButton *makeIconOnlyButton(IconKind iconKind, const QString &objectName, const QString &text,
                                QWidget *parent = nullptr);

// Shows a press on a button for 160 ms when its action was triggered by a key or a clicker.
// Does nothing for a widget that is not a button.
void flashButton(QWidget *widget);
