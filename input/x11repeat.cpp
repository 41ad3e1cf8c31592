#include "input/x11repeat.h"

#include "input/inputlog.h"

#include <QGuiApplication>

// Xlib's headers define names such as KeyPress and None as macros; they stay in this file.
#if defined(KORLAMI_HAVE_XLIB) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#endif

void requestPressOnlyAutoRepeat() {
#if defined(KORLAMI_HAVE_XLIB) && QT_CONFIG(xcb)
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return;
    Bool supported = False;
    if (!XkbSetDetectableAutoRepeat(x11->display(), True, &supported) || !supported)
        qCInfo(lcInput, "The X server repeats held keys as releases and presses");
#endif
}
