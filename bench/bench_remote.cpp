// The phone remote against the keyboard. A paired device's Next, sent over a WebSocket on the
// loopback address, until the output window has painted the new page, against a key press (Right)
// on the control window until the same, turn by turn in the same window: what the network, the
// server and its rules add to a step. And ten paired devices left idle, in a process of their own,
// while the countdown runs: the program's CPU time per second of wall time with them, and without
// the server, in turn over spans of the same length.
//
// With the argument "--devices URL CODE" the program is the devices' process instead.

#include "mainwindow/mainwindow.h"
#include "mainwindow/remoteroom.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "remote/remoteserver.h"
#include "settings/preferences.h"
#include "tools/deck.h"

#include "benchsetup.h"
#include "benchwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Pages = 70;
constexpr int Turns = 30; // of each kind, alternating
constexpr int IdleDevices = 10;
constexpr int IdleMs = 10000; // each of four spans

QString json(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A paired page: opens its socket, pairs with the code and reads what comes.
class Device final : public QObject {
public:
    Device(const QUrl &page, const QString &code)
        : m_socket(QStringLiteral("http://%1:%2").arg(page.host()).arg(page.port())) {
        connect(&m_socket, &QWebSocket::connected, this, [this, code] {
            m_socket.sendTextMessage(json({{QStringLiteral("pair"), code}}));
        });
        connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &message) {
            if (message.contains(QLatin1String("\"paired\"")))
                paired = true;
        });
        QUrl socket = page;
        socket.setScheme(QStringLiteral("ws"));
        socket.setPath(QStringLiteral("/ws"));
        m_socket.open(socket);
    }
    void send(const QString &command) { m_socket.sendTextMessage(json({{QStringLiteral("do"), command}})); }
    bool paired = false;

private:
    QWebSocket m_socket;
};

int runDevices(const QString &url, const QString &code) {
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < IdleDevices; ++i)
        devices.push_back(std::make_unique<Device>(QUrl(url), code));
    if (!bench::waitUntil([&] {
            return std::all_of(devices.cbegin(), devices.cend(),
                               [](const auto &device) { return device->paired; });
        }))
        return 1;
    std::printf("paired\n");
    std::fflush(stdout);
    // Idle until the bench ends this process.
    return QCoreApplication::exec();
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core the program takes over IdleMs with the event loop running.
double idleLoad() {
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    bench::waitUntil([&] { return wall.elapsed() >= IdleMs; }, IdleMs + 5000);
    return (cpuSeconds() - before) / (wall.nsecsElapsed() / 1e9);
}

bool startRemote(MainWindow &window, quint16 port) {
    QDialog *dialog = window.remote()->dialog();
    auto *network = dialog->findChild<QComboBox *>(QStringLiteral("remoteInterface"));
    network->setCurrentIndex(network->findData(QStringLiteral("127.0.0.1")));
    dialog->findChild<QSpinBox *>(QStringLiteral("remotePort"))->setValue(port);
    dialog->findChild<QPushButton *>(QStringLiteral("remoteStartStop"))->click();
    return window.remote()->server()->isRunning();
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--devices") {
        QCoreApplication app(argc, argv);
        return runDevices(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QTemporaryDir dir;
    if (!bench::prepareFullHdScreen(dir))
        return 1;
    QApplication app(argc, argv);
    bench::setIdentity();
    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    if (!deck::writeSampleDeck(path, Pages))
        return 1;
    {
        // Cut changes: the figures are about when the new page is up, not about an animation.
        QSettings settings;
        prefs::transitionEffect.write(settings, PageCanvas::None);
    }
    MainWindow window;
    window.show();
    Presentation *presentation = window.presentation();
    int frames = 0;
    int preloaded = -1;
    int prepared = -1;
    bench::watchShow(window, frames, preloaded, prepared);
    if (!bench::openWithOutput(window, path, frames))
        return 1;

    QTcpServer probePort;
    probePort.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probePort.serverPort();
    probePort.close();
    if (!startRemote(window, port)) {
        std::fprintf(stderr, "the remote did not start\n");
        return 1;
    }
    RemoteServer *server = window.remote()->server();
    Device phone(server->pageUrl(), server->pairingCode());
    if (!bench::waitUntil([&] { return phone.paired; }, 10000))
        return 1;

    bench::PaintProbe probe(window.outputWindow());
    probe.clock.start();
    // Each turn starts from a quiet queue: the next page in the cache, NEXT drawn, the debounce
    // interval past and the devices' pictures of the last step sent.
    auto painted = [&](const std::function<void()> &step) {
        const int shown = presentation->shownPage();
        bench::spinUntil([&] { return preloaded == shown + 1 && prepared == shown + 1; });
        QTest::qWait(200);
        const qint64 key = window.outputWindow()->image().cacheKey();
        const qint64 start = probe.clock.nsecsElapsed();
        step();
        bench::spinUntil([&] { return probe.paintedAt > start && probe.paintedKey != key; });
        return (probe.paintedAt - start) / 1e6;
    };
    QList<double> remote, keys;
    for (int i = 0; i < Turns; ++i) {
        remote.append(painted([&] { phone.send(QStringLiteral("next")); }));
        keys.append(painted([&] { QTest::keyClick(&window, Qt::Key_Right); }));
    }
    if (presentation->shownPage() != 2 * Turns) {
        std::fprintf(stderr, "expected page %d, at %d\n", 2 * Turns, presentation->shownPage());
        return 1;
    }
    const double r = bench::median(remote);
    const double k = bench::median(keys);
    std::printf("remote Next over the loopback WebSocket to the output painted (cut, cached): %.3f ms, "
                "reference (key press Right to the output painted): %.3f ms, ratio %.2f (target <= 1.5)\n",
                r, k, r / k);

    // Idle: the countdown runs, as in a talk, so the devices are told its every second. Without the
    // server, with it and the devices, with them, without: whatever the turns above left running
    // weighs on both alike.
    server->stop();
    window.findChild<QPushButton *>(QStringLiteral("timerStart"))->click();
    double without = 0;
    double with = 0;
    int connected = 0;
    for (const bool withDevices : {false, true, true, false}) {
        if (!withDevices) {
            without += idleLoad() / 2;
            continue;
        }
        if (!startRemote(window, port))
            return 1;
        QProcess devices;
        devices.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--devices"), server->pageUrl().toString(), server->pairingCode()});
        if (!bench::waitUntil(
                [&] { return devices.canReadLine() || devices.state() == QProcess::NotRunning; }, 20000) ||
            !devices.readLine().startsWith("paired")) {
            std::fprintf(stderr, "the devices did not pair\n");
            return 1;
        }
        with += idleLoad() / 2;
        connected = 0;
        for (const RemoteServer::DeviceInfo &device : server->devices())
            connected += device.connections;
        devices.kill();
        devices.waitForFinished();
        server->stop();
    }
    std::printf("%d paired devices idle while the countdown runs: %.2f %% of a core, without the server "
                "%.2f %%, the devices cost %.2f %% (target <= 2 %%)\n",
                connected, 100 * with, 100 * without, 100 * (with - without));
    QSettings().clear();
    return 0;
}
