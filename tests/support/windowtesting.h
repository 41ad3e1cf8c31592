#pragma once

// Helpers shared by the tests that drive the real control window.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "testpdf.h"

#include <functional>

namespace windowtesting {

// Private preference and data folders under the program's own identity, so the window reads and
// writes the keys it uses in the field without touching the user's.
inline void isolateAsTheProgram() {
    testpdf::isolateUserFolders();
    QCoreApplication::setOrganizationName(QStringLiteral("Korlami"));
    QCoreApplication::setApplicationName(QStringLiteral("KorlamiPDFpresenter"));
}

// Gives the offscreen platform one screen of that size, instead of its default square of 800: call
// it in main before the application object is made. Uses the isolated folders for the file.
inline void useOneScreen(int width, int height) {
    const QString config = testpdf::isolateUserFolders() + QStringLiteral("/screens.json");
    QFile file(config);
    // The path ends at the first colon of the platform argument.
    if (config.contains(QLatin1Char(':')) || !file.open(QIODevice::WriteOnly))
        qFatal("cannot write the screen configuration");
    file.write(QStringLiteral(R"({"screens":[{"name":"A","x":0,"y":0,"width":%1,"height":%2,"logicalDpi":96,)"
                              R"("logicalBaseDpi":96,"dpr":1}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + QFile::encodeName(config));
}

// Answers the modal dialogs a test provokes: each one is recorded (title, text and, for a message
// box, its icon and default button) and then handled by the next answer in the list, or rejected
// when the list is exhausted.
class DialogAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget *)>;
    explicit DialogAnswerer(QList<Answer> answers = {})
        : m_answers(std::move(answers)) {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
        m_timer.start();
    }
    QStringList titles;
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    QList<QMessageBox::StandardButton> defaultButtons;

private:
    void poll() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        titles.append(modal->windowTitle());
        auto *box = qobject_cast<QMessageBox *>(modal);
        icons.append(box ? box->icon() : QMessageBox::NoIcon);
        defaultButtons.append(box ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton);
        if (box)
            texts.append(box->text());
        else if (auto *input = qobject_cast<QInputDialog *>(modal))
            texts.append(input->labelText());
        if (!m_answers.isEmpty())
            m_answers.takeFirst()(modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    QList<Answer> m_answers;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// Answers a message box with one of its standard buttons.
inline DialogAnswerer::Answer press(QMessageBox::StandardButton button) {
    return [button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QVERIFY(box->button(button));
        box->button(button)->click();
    };
}

template <typename T> T *child(QWidget *window, const char *name) {
    return window->findChild<T *>(QLatin1String(name));
}

// The application's top-level widget of that object name, null when there is none.
inline QWidget *topLevel(const char *name) {
    const QList<QWidget *> widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets)
        if (widget->objectName() == QLatin1String(name))
            return widget;
    return nullptr;
}

// The visible text of a rich-text label.
inline QString plain(const QString &richText) {
    QString text = richText;
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text;
}

} // namespace windowtesting
