#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Names and paths come from outside (a playlist file, a package, whoever named the file), and Qt
// takes any text that starts with a tag for rich text: a file named "<img width=3000
// height=3000>.pdf" would push the buttons off the screen, a link in a path would open with a click.
// These show such text as it is.
namespace plaintext {

// A tool tip that shows text as it is (a tool tip has no plain-text mode of its own).
QString toolTip(const QString &text);

// A modal message box that shows its text as it is.
void message(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);

} // namespace plaintext
