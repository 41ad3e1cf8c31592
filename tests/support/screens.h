#pragma once

// Screens for the tests of the output's displays, through the offscreen platform's private
// interface: a test that includes this links Qt6::GuiPrivate.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <qpa/qplatformnativeinterface.h>

namespace screens {

inline QJsonObject screen(const QString &name, int x, int width, int height, double dpr = 1.0, int dpi = 96) {
    return {{QStringLiteral("name"), name},
            {QStringLiteral("x"), x},
            {QStringLiteral("y"), 0},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("logicalDpi"), dpi},
            {QStringLiteral("logicalBaseDpi"), 96},
            {QStringLiteral("dpr"), dpr}};
}

// Plugs screens in and out: the offscreen platform replaces its screens by the given list, keeping
// the ones whose names stay, and the application sees the usual added, removed and changed signals.
inline void setScreens(const QJsonArray &list) {
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    const auto set =
        reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
    QVERIFY(set);
    set(QJsonObject{{QStringLiteral("screens"), list}}, native);
    QCoreApplication::processEvents();
}

// Sets the screens up as listed, the first kept throughout: the application lists screens in the
// order they came, and a test that unplugged some must not leave the next one a different order.
inline void setScreensInOrder(const QJsonArray &list) {
    setScreens({list.first()});
    setScreens(list);
}

// The displays of a talk: a laptop (A), a monitor to its right (B) and a projector beyond that (C).
inline const QJsonObject laptop = screen(QStringLiteral("A"), 0, 1280, 800);
inline const QJsonObject monitor = screen(QStringLiteral("B"), 1280, 1920, 1080);
inline const QJsonObject projector = screen(QStringLiteral("C"), 3200, 1024, 768);

inline QScreen *screenNamed(const QString &name) {
    const QList<QScreen *> all = QGuiApplication::screens();
    for (QScreen *s : all)
        if (s->name() == name)
            return s;
    return nullptr;
}

// Puts a window that has not been shown yet on the screen of that name, at geometry.
inline void placeOn(QWidget *window, const QString &name, const QRect &geometry) {
    window->winId();
    window->windowHandle()->setScreen(screenNamed(name));
    window->setGeometry(geometry);
}

inline QStringList screenNames() {
    QStringList names;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (QScreen *s : all)
        names << s->name();
    return names;
}

} // namespace screens
