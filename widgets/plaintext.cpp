/*
 * Keeps outside text literal, by escaping it into a pre-formatted paragraph for a tool tip or by
 * switching a message box to plain text.
 */
#include "widgets/plaintext.h"

#include <QTextDocument>

namespace plaintext {

QString toolTip(const QString &text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

void message(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text) {
    QMessageBox box(icon, title, QString(), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

} // namespace plaintext
