#pragma once

// Screens for the tests of the output's displays, through the offscreen platform's private
// interface: a test that includes this links Qt6::GuiPrivate.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QStringList>
#include <QTest>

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

inline QScreen *screenNamed(const QString &name) {
    const QList<QScreen *> all = QGuiApplication::screens();
    for (QScreen *s : all)
        if (s->name() == name)
            return s;
    return nullptr;
}

inline QStringList screenNames() {
    QStringList names;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (QScreen *s : all)
        names << s->name();
    return names;
}

} // namespace screens
