#include "presentation/displaymanager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

// Display texts are shown by the control window, so they are translated in its context.

namespace {

int position(const QScreen *screen) {
    return int(QGuiApplication::screens().indexOf(const_cast<QScreen *>(screen))) + 1;
}

} // namespace

DisplayManager::DisplayManager(QObject *parent)
    : QObject(parent) {
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        track(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        track(screen);
        Q_EMIT changed();
        if (m_targetLost && screenId(screen) == m_targetId) {
            m_targetLost = false;
            m_targetScreen = screen;
            Q_EMIT targetReturned(screen);
        }
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &DisplayManager::forget);
}

DisplayManager::~DisplayManager() = default;

QString DisplayManager::screenId(const QScreen *screen) {
    if (!screen)
        return {};
    return screen->name() + QLatin1Char('|') + screen->manufacturer() + QLatin1Char('|') + screen->model() +
           QLatin1Char('|') + screen->serialNumber();
}

QString DisplayManager::displayName(const QScreen *screen) {
    if (!screen)
        return QCoreApplication::translate("MainWindow", "none");
    return QCoreApplication::translate("MainWindow", "Display %1").arg(position(screen));
}

QString DisplayManager::displayDescription(const QScreen *screen) {
    if (!screen)
        return QCoreApplication::translate("MainWindow", "none");
    return QCoreApplication::translate("MainWindow", "Display %1: %2 (%3 x %4)")
        .arg(QString::number(position(screen)), screen->name(), QString::number(screen->size().width()),
             QString::number(screen->size().height()));
}

QString DisplayManager::choiceText(const QScreen *screen) {
    if (!screen)
        return {};
    return QCoreApplication::translate("MainWindow", "%1 (%2 x %3, %4x)")
        .arg(screen->name(), QString::number(screen->size().width()),
             QString::number(screen->size().height()),
             QStringLiteral("%1").arg(screen->devicePixelRatio(), 0, 'g', -1));
}

QScreen *DisplayManager::chooseOutputScreen(int choiceIndex, const QScreen *ownScreen) {
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *candidate = choiceIndex >= 0 && choiceIndex < screens.size() ? screens.at(choiceIndex) : nullptr;
    if (candidate && candidate != ownScreen)
        return candidate;
    for (QScreen *screen : screens) {
        if (screen != ownScreen)
            return screen;
    }
    return nullptr;
}

// By where the window is: the toolkit moves a window to another screen when its own is unplugged,
// but nothing moves it back when that screen returns under the window (no window manager moves it,
// the window does not move): the window's own record then names the wrong screen, in the display
// texts, for the placement of the full-screen windows and in the stored geometry.
QScreen *DisplayManager::screenOf(const QWidget *window) {
    if (!window)
        return nullptr;
    if (QScreen *at = QGuiApplication::screenAt(window->frameGeometry().center()))
        return at;
    return window->screen();
}

void DisplayManager::fillChoice(QComboBox *choice) {
    choice->clear();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        choice->addItem(QIcon(), choiceText(screen), screenId(screen));
}

void DisplayManager::labelChoice(QComboBox *choice, const QScreen *ownScreen, const QScreen *outputScreen) {
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int count = std::min(int(screens.size()), choice->count());
    for (int i = 0; i < count; ++i) {
        QString text =
            QCoreApplication::translate("MainWindow", "Display %1: ").arg(i + 1) + choiceText(screens.at(i));
        if (screens.at(i) == ownScreen)
            text += QCoreApplication::translate("MainWindow", " - this window");
        else if (screens.at(i) == outputScreen)
            text += QCoreApplication::translate("MainWindow", " - output");
        choice->setItemText(i, text);
    }
}

void DisplayManager::placeFullScreen(QWidget *window, QScreen *screen) {
    // The native window has to exist before it can be put on a screen; hiding first lets a visible
    // window move to another display.
    window->hide();
    window->winId();
    window->windowHandle()->setScreen(screen);
    window->setGeometry(screen->geometry());
    setTarget(screen);
    // Not showFullScreen(): that also activates the window.
    window->setWindowState((window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) |
                           Qt::WindowFullScreen);
    window->show();
}

void DisplayManager::setTarget(const QScreen *screen) {
    m_targetId = screenId(screen);
    m_targetScreen = const_cast<QScreen *>(screen);
    m_targetLost = false;
}

QStringList DisplayManager::knownScreens() const {
    QStringList ids;
    for (const QScreen *screen : m_screens) {
        const QString id = screenId(screen);
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

void DisplayManager::track(QScreen *screen) {
    if (m_screens.contains(screen))
        return;
    m_screens.append(screen);
    const auto report = [this, screen] {
        Q_EMIT geometryChanged(screen);
        Q_EMIT changed();
    };
    connect(screen, &QScreen::geometryChanged, this, report);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, report);
}

void DisplayManager::forget(QScreen *screen) {
    m_screens.removeAll(screen);
    // By the screen itself, not its identity: a twin of the same model may stay connected.
    const bool lost = screen && screen == m_targetScreen;
    if (lost) {
        m_targetScreen = nullptr;
        m_targetLost = true;
        Q_EMIT targetRemoved();
    }
    Q_EMIT changed();
}
