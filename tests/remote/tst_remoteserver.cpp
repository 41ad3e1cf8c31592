/*
 * Runs a RemoteServer on the loopback address and talks to it over real sockets, checking what
 * comes back and which signals it emits. Before every test a fresh server starts on a free port,
 * and afterwards it is destroyed. Plain HTTP goes through rawRequest, browser-like WebSocket
 * clients are Device objects, and SleepingPhone writes its own frames. Server and clients share
 * one thread, so nothing moves until a wait or a QTRY macro runs the event loop. Many checks lean
 * on message order: once the answer to a later message is there, earlier ones on that socket have
 * been handled.
 */
#include "remote/remoteserver.h"
#include "remotedevice.h"
#include "testpdf.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <memory>

namespace {

using remotedevice::Device;
using remotedevice::pairWith;

// A default-constructed answer, with code 0 and empty head and body, is what rawRequest returns
// when the server does not close in time. No real status code is 0, so a comparison with an
// expected code then fails.
struct HttpAnswer {
    int code = 0;
    QByteArray head;
    QByteArray body;
};

// One request written as given, read until the server closes. The server runs in this thread, so
// the socket is driven by the event loop, not by blocking calls.
HttpAnswer rawRequest(quint16 port, const QByteArray &request) {
    // The handlers below capture locals by reference. That holds because the socket is their
    // context object and dies in this same function.
    QTcpSocket socket;
    QByteArray all;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { all += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] { socket.write(request); });
    // The spy exists before connecting, so even a server that answers and closes at once is
    // noticed by the wait.
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!closed.wait(10000))
        return {};
    // Picks up bytes that were still buffered when the connection closed.
    all += socket.readAll();
    HttpAnswer answer;
    const qsizetype end = all.indexOf("\r\n\r\n");
    answer.head = all.left(end);
    // Without a blank line, end is -1 and end + 4 would be 3, which would pass most of the head
    // off as a body; hence the separate case.
    answer.body = end < 0 ? QByteArray() : all.mid(end + 4);
    // In "HTTP/1.1 404 ..." the version and the space fill positions 0 to 8, so the code is the
    // three characters from 9. Anything that is not a number gives 0.
    answer.code = all.mid(9, 3).toInt();
    return answer;
}

// With no host given, the Host line names the loopback address and the port, as a browser would
// send it. A given host is used as it stands, without a port added, which lets a test send a wrong
// one.
QByteArray get(quint16 port, const QByteArray &path, const QByteArray &host = {}) {
    const QByteArray hostLine = host.isEmpty() ? "127.0.0.1:" + QByteArray::number(port) : host;
    return "GET " + path + " HTTP/1.1\r\nHost: " + hostLine + "\r\n\r\n";
}

// A phone that went to sleep with its page open: its connection stays, but after its token nothing
// more comes from it, not even the answers to the server's pings. Spoken by hand, since a
// QWebSocket answers pings by itself.
class SleepingPhone final {
public:
    // Opens the WebSocket and shows the token; true once the server answered the upgrade.
    bool showToken(quint16 port, const QByteArray &token) {
        const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
        QSignalSpy connected(&socket, &QTcpSocket::connected);
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!connected.wait(5000))
            return false;
        socket.write("GET /ws HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                     "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QSignalSpy answered(&socket, &QTcpSocket::readyRead);
        // The status line up to its code is exactly 12 bytes. Peeking leaves them in the buffer,
        // and nothing here reads the socket afterwards, so later pings from the server stay
        // unanswered too.
        if (!answered.wait(5000) || !socket.peek(12).startsWith("HTTP/1.1 101"))
            return false;
        // The token goes into the JSON text unescaped, so it must not hold quotes or backslashes.
        // True is returned once this is written, not once the server has read it, so callers wait
        // for the effect.
        socket.write(maskedText("{\"hello\":\"" + token + "\"}"));
        return true;
    }

    // Public so that a test can watch for the moment the server disconnects it. The connection
    // lasts as long as this object unless the server ends it first.
    QTcpSocket socket;

private:
    // A client's text frame, masked as the protocol wants; short payloads only.
    static QByteArray maskedText(const QByteArray &payload) {
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        QByteArray frame;
        // Marks a text message that is complete in this one frame.
        frame.append(char(0x81));
        // The high bit says the payload is masked, the other seven hold its length. A 40-character
        // token gives a payload of 52 bytes, so this byte is 0x80 | 52 = 0xB4. It works up to 125
        // bytes, because 126 and 127 announce a longer length field.
        frame.append(char(0x80 | payload.size()));
        frame.append(mask, 4);
        // Each byte is XORed with the mask byte at its position modulo 4, and the receiver undoes
        // it the same way. The opening brace, 0x7B, becomes 0x7B ^ 0x12 = 0x69.
        for (qsizetype i = 0; i < payload.size(); ++i)
            frame.append(char(payload.at(i) ^ mask[i % 4]));
        return frame;
    }
};

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// data-driven one, so no pairing or status carries over from one to the next.
class RemoteServerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void servesItsOwnPageOnly_data();
    void servesItsOwnPageOnly();
    void pairsOnceThenKnowsTheDevice();
    void onlyPairedDevicesHearTheShow();
    void commandsBecomeActions();
    void fingerOnLivePoints();
    void fiveWrongCodesLockPairing();
    void foreignPagesCannotOpenTheSocket_data();
    void foreignPagesCannotOpenTheSocket();
    void droppedDeviceMustPairAgain();
    void everyStartHasANewCodeAndNoDevices();
    void picturesGoToPairedDevicesSmall();
    void notesGoToPairedDevicesWordForWord();
    void sleepingPhoneIsLetGoAndComesBackPaired();
    void hostileInputLeavesTheServerWorking();

private:
    // A device with a fresh token, its welcome and status read.
    std::unique_ptr<Device> pairedDevice();
    // Built from the current port on every call, so it needs a running server and stays right
    // after a restart on another port.
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }

    std::unique_ptr<RemoteServer> m_server;
    // The time in milliseconds that the pairing clock reports. It moves only when a test adds to
    // it, and init does not set it back, so tests should rely on differences and not on its
    // absolute value.
    qint64 m_now = 0;
};

// Port 0 lets the system choose a free port, so runs side by side do not collide; tests must ask
// the server for the number. The clock is replaced before the start, so pairing never sees the
// real time.
void RemoteServerTest::init() {
    m_server = std::make_unique<RemoteServer>();
    m_server->setPairingClock([this] { return m_now; });
    QString error;
    QVERIFY2(m_server->start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    QVERIFY(m_server->isRunning());
}

// A test's own devices are locals and are gone by now, so the server outlives the clients that
// talked to it.
void RemoteServerTest::cleanup() {
    m_server.reset();
}

// Returns null when any step fails, because QVERIFY cannot be used in a function that returns a
// value. Callers must check the result before using it. Each call pairs a further device, with the
// code the server shows at that moment.
std::unique_ptr<Device> RemoteServerTest::pairedDevice() {
    auto device = std::make_unique<Device>(origin());
    if (!device->open(m_server->port()))
        return {};
    device->send(pairWith(m_server->pairingCode()));
    device->token = device->waitFor(QStringLiteral("paired")).value(QLatin1String("token")).toString();
    // Reading the first status here means that a later wait for "status" in a test is about an
    // update and not about this greeting.
    if (device->token.isEmpty() || device->waitFor(QStringLiteral("status")).isEmpty())
        return {};
    return device;
}

void RemoteServerTest::servesItsOwnPageOnly_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("page") << QByteArray("/") << 200 << QByteArray("text/html");
    QTest::newRow("script") << QByteArray("/remote.js") << 200 << QByteArray("text/javascript");
    QTest::newRow("style") << QByteArray("/remote.css") << 200 << QByteArray("text/css");
    // The live picture has no HTTP address of its own; pictures travel over the WebSocket to
    // paired devices.
    QTest::newRow("anything else") << QByteArray("/live.jpg") << 404 << QByteArray("text/plain");
    // rawRequest sends the path exactly as written, whereas a URL class might fold the dots away
    // before the server saw them.
    QTest::newRow("a way out") << QByteArray("/../../etc/passwd") << 404 << QByteArray("text/plain");
}

void RemoteServerTest::servesItsOwnPageOnly() {
    QFETCH(QByteArray, path);
    QFETCH(int, code);
    QFETCH(QByteArray, type);
    m_server->setStatus({});
    const HttpAnswer answer = rawRequest(m_server->port(), get(m_server->port(), path));
    QCOMPARE(answer.code, code);
    // Looks for the start of the value, so a charset may follow the type. This and the policy
    // check below run for the 404 rows as well.
    QVERIFY2(answer.head.contains(QByteArray("Content-Type: " + type)), answer.head.constData());
    // Nothing outside the program is loaded: no address in the page leads anywhere else.
    QVERIFY(answer.head.contains("Content-Security-Policy: default-src 'none'"));
    QVERIFY(!answer.body.contains("http://"));
    QVERIFY(!answer.body.contains("https://"));
    // The program's colours are filled in.
    if (path == "/remote.css") {
        QVERIFY(!answer.body.contains("@window"));
        QVERIFY(answer.body.contains("#1B2C3D"));
    }
    if (path == "/")
        QVERIFY(answer.body.contains("<button id=\"next\""));
}

void RemoteServerTest::pairsOnceThenKnowsTheDevice() {
    // Counts from before the first pairing, for the total checked at the end.
    QSignalSpy devicesChanged(m_server.get(), &RemoteServer::devicesChanged);
    QByteArray token;
    {
        // The inner scope destroys the device at its end, which closes its socket while the server
        // keeps the pairing. Only the token is carried out of it.
        Device device(origin());
        QVERIFY(device.open(m_server->port()));
        device.send({{QStringLiteral("hello"), QStringLiteral("not-a-token")}});
        QVERIFY(!device.waitFor(QStringLiteral("unknownToken")).isEmpty());
        // Sent on the same socket that just showed an unknown token: that answer does not end the
        // connection, so a page can go on to ask for the code.
        device.send(pairWith(m_server->pairingCode()));
        const QJsonObject paired = device.waitFor(QStringLiteral("paired"));
        token = paired.value(QLatin1String("token")).toString().toLatin1();
        QVERIFY(token.size() >= 40);
        QVERIFY(!device.waitFor(QStringLiteral("status")).isEmpty());
        QCOMPARE(m_server->devices().size(), 1);
        QCOMPARE(m_server->devices().first().name, QStringLiteral("Test phone"));
        QCOMPARE(m_server->devices().first().connections, 1);
    }
    // The phone slept; its page comes back with the token and no code.
    QTRY_COMPARE(m_server->devices().first().connections, 0);
    Device again(origin());
    QVERIFY(again.open(m_server->port()));
    again.send({{QStringLiteral("hello"), QString::fromLatin1(token)}});
    QVERIFY(!again.waitFor(QStringLiteral("welcome")).isEmpty());
    QVERIFY(!again.waitFor(QStringLiteral("status")).isEmpty());
    // Still one entry: the token leads back to the device already known and does not add a second.
    QCOMPARE(m_server->devices().size(), 1);
    QTRY_COMPARE(m_server->devices().first().connections, 1);
    // At least three changes happened: the device paired, lost its connection and came back. More
    // signals than that are allowed.
    QVERIFY(devicesChanged.size() >= 3);
}

void RemoteServerTest::onlyPairedDevicesHearTheShow() {
    RemoteStatus status;
    status.live = 2;
    status.pages = 9;
    status.next = QStringLiteral("4");
    status.countdown = QStringLiteral("09:59");
    m_server->setStatus(status);
    // Status and picture are set before anyone has paired, so the picture awaited below can only
    // be the current one handed to a newcomer.
    m_server->setLiveImage(QImage(800, 600, QImage::Format_RGB32));

    // Connected but unpaired throughout, so it is there to overhear the status change and the
    // pictures if they went to every socket.
    Device stranger(origin());
    QVERIFY(stranger.open(m_server->port()));
    std::unique_ptr<Device> paired = pairedDevice();
    QVERIFY(paired);
    QTRY_VERIFY(!paired->pictures.isEmpty());
    status.live = 3;
    status.warning = QStringLiteral("90");
    m_server->setStatus(status);
    const QJsonObject update = paired->waitFor(QStringLiteral("status"));
    QCOMPARE(update.value(QLatin1String("live")).toInt(), 3);
    QCOMPARE(update.value(QLatin1String("warning")).toString(), QStringLiteral("90"));
    // A wrong code is answered; nothing else ever reaches the stranger.
    stranger.send(pairWith(QStringLiteral("abc")));
    QVERIFY(!stranger.waitFor(QStringLiteral("wrongCode")).isEmpty());
    // Messages on a socket arrive in order. With the answer to the wrong code read, anything sent
    // to the stranger earlier would be in these lists by now.
    QVERIFY(stranger.texts.isEmpty());
    QVERIFY(stranger.pictures.isEmpty());
}

void RemoteServerTest::commandsBecomeActions() {
    QSignalSpy actions(m_server.get(), &RemoteServer::actionRequested);
    Device stranger(origin());
    QVERIFY(stranger.open(m_server->port()));
    // Sent before the pairing, so if it were obeyed it would be the first action and the
    // comparison of the lists would fail.
    stranger.send({{QStringLiteral("do"), QStringLiteral("next")}});
    std::unique_ptr<Device> paired = pairedDevice();
    QVERIFY(paired);
    for (const char *command : {"next", "previous", "blackout", "timer", "laser", "quit", "exit"})
        paired->send({{QStringLiteral("do"), QLatin1String(command)}});
    paired->send({{QStringLiteral("do"), 7}});
    paired->send({{QStringLiteral("do"), QStringLiteral("next")}});
    // Nine messages go out from the paired device, and "quit", "exit" and the number 7 yield
    // nothing. The five known commands and the repeated "next" make six. That last "next" also
    // shows that the bad messages before it did not end the connection.
    QTRY_COMPARE(actions.size(), 6);
    QList<Action> received;
    for (const QList<QVariant> &arguments : actions)
        received.append(arguments.at(0).value<Action>());
    QCOMPARE(received, (QList<Action>{Action::NextSlide, Action::PreviousSlide, Action::ToggleBlackout,
                                      Action::ToggleTimer, Action::LaserPointer, Action::NextSlide}));
}

void RemoteServerTest::fingerOnLivePoints() {
    QSignalSpy pointed(m_server.get(), &RemoteServer::pointed);
    Device stranger(origin());
    QVERIFY(stranger.open(m_server->port()));
    stranger.send({{QStringLiteral("point"), QJsonArray{0.5, 0.5}}});
    std::unique_ptr<Device> paired = pairedDevice();
    QVERIFY(paired);
    paired->send({{QStringLiteral("point"), QJsonArray{0.25, 0.75}}});
    // A coordinate that is not a number, and below it an array with one entry: both are dropped
    // without a signal.
    paired->send({{QStringLiteral("point"), QJsonArray{QStringLiteral("x"), 1}}});
    paired->send({{QStringLiteral("point"), QJsonArray{1}}});
    // Far outside the picture, the values are limited and not refused: 50 becomes 2 and -9 becomes
    // -1.
    paired->send({{QStringLiteral("point"), QJsonArray{50.0, -9.0}}});
    // Null means no point at all and is reported as (-1, -1).
    paired->send({{QStringLiteral("point"), QJsonValue::Null}});
    // Five messages make three signals, as the two malformed ones emit nothing. The stranger's
    // (0.5, 0.5) would show up as the first one.
    QTRY_COMPARE(pointed.size(), 3);
    QCOMPARE(pointed.at(0).at(0).toPointF(), QPointF(0.25, 0.75));
    QCOMPARE(pointed.at(1).at(0).toPointF(), QPointF(2, -1));
    QCOMPARE(pointed.at(2).at(0).toPointF(), QPointF(-1, -1));
    // A finger moves many times a second: more than the commands may, and still within a limit,
    // without costing the device its socket.
    pointed.clear();
    for (int i = 0; i < 150; ++i)
        paired->send({{QStringLiteral("point"), QJsonArray{i / 150.0, 0.5}}});
    // An end marker: it follows the points on the same socket, so once its action arrives all 150
    // points have been either passed on or dropped.
    paired->send({{QStringLiteral("do"), QStringLiteral("next")}});
    // Setting the spy after the sends loses nothing, since the server reads them only when the
    // wait below runs the event loop.
    QSignalSpy actions(m_server.get(), &RemoteServer::actionRequested);
    QVERIFY(actions.wait(5000));
    // Passing the command limit shows that points are counted separately from commands; the next
    // line shows that they have a ceiling of their own.
    QVERIFY(pointed.size() > RemoteServer::messagesPerSecond);
    QVERIFY(pointed.size() <= RemoteServer::pointsPerSecond);
    QCOMPARE(paired->socket.state(), QAbstractSocket::ConnectedState);
}

void RemoteServerTest::fiveWrongCodesLockPairing() {
    QSignalSpy locked(m_server.get(), &RemoteServer::pairingLocked);
    const QString right = m_server->pairingCode();
    // The pairing code is random, so a fixed wrong guess could happen to be right; then another
    // one is taken.
    const QString wrong =
        right == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    // Two devices guessing together share the count.
    Device first(origin());
    Device second(origin());
    QVERIFY(first.open(m_server->port()));
    QVERIFY(second.open(m_server->port()));
    // Odd attempts come from the first device, even ones from the second. With a limit of five,
    // the answers count down 4, 3, 2, 1 across both, which separate counts per device would not
    // do.
    for (int attempt = 1; attempt < Pairing::maxWrongCodes; ++attempt) {
        Device &device = attempt % 2 ? first : second;
        device.send(pairWith(wrong));
        QCOMPARE(device.waitFor(QStringLiteral("wrongCode")).value(QLatin1String("left")).toInt(),
                 Pairing::maxWrongCodes - attempt);
    }
    // The last allowed mistake brings the lock in place of another "wrongCode".
    first.send(pairWith(wrong));
    QCOMPARE(first.waitFor(QStringLiteral("locked")).value(QLatin1String("seconds")).toInt(), 60);
    QCOMPARE(locked.size(), 1);
    // The right code waits for the lock too.
    m_now += 59000;
    // 59 of the 60 seconds have passed on the test's clock, so 1000 ms remain and the answer says
    // 1.
    second.send(pairWith(right));
    QCOMPARE(second.waitFor(QStringLiteral("locked")).value(QLatin1String("seconds")).toInt(), 1);
    QVERIFY(m_server->pairingLockedForMs() > 0);
    QVERIFY(m_server->devices().isEmpty());
    // Exactly 60000 ms after the lock began it is over; the right code tried in between did not
    // prolong it.
    m_now += 1000;
    QCOMPARE(m_server->pairingLockedForMs(), 0);
    // The same socket is used again: being told of the lock does not disconnect a device.
    second.send(pairWith(right));
    QVERIFY(!second.waitFor(QStringLiteral("paired")).isEmpty());
    QCOMPARE(m_server->devices().size(), 1);
}

void RemoteServerTest::foreignPagesCannotOpenTheSocket_data() {
    QTest::addColumn<QByteArray>("request");
    // Qt Test builds the rows before init runs, so no server or port exists yet, and each row gets
    // a new server anyway. A percent sign marks where the port belongs.
    const auto upgrade = [](const QByteArray &path, const QByteArray &host,
                            const QByteArray &origin) -> QByteArray {
        QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: " + host +
                             "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
        // An empty origin leaves the header out altogether, which differs from sending it with no
        // value.
        if (!origin.isEmpty())
            request += "Origin: " + origin + "\r\n";
        return request + "\r\n";
    };
    // The port is filled in by the test.
    QTest::newRow("another site") << upgrade("/ws", "127.0.0.1:%", "http://evil.example");
    QTest::newRow("no origin") << upgrade("/ws", "127.0.0.1:%", {});
    QTest::newRow("a name leading here") << upgrade("/ws", "evil.example:%", "http://evil.example:%");
    QTest::newRow("another path") << upgrade("/", "127.0.0.1:%", "http://127.0.0.1:%");
    // The host matches and only the port differs. Another port is another origin, so this page is
    // foreign too.
    QTest::newRow("same host, other port") << upgrade("/ws", "127.0.0.1:%", "http://127.0.0.1:1");
}

void RemoteServerTest::foreignPagesCannotOpenTheSocket() {
    QFETCH(QByteArray, request);
    // Replaces every percent sign, in both Host and Origin, so no other part of a row may contain
    // one.
    request.replace("%", QByteArray::number(m_server->port()));
    const HttpAnswer answer = rawRequest(m_server->port(), request);
    QVERIFY2(answer.code == 403 || answer.code == 400, answer.head.constData());
    QVERIFY(!answer.head.contains("101"));

    // The same through a browser's socket from another origin.
    Device foreign(QStringLiteral("http://evil.example"));
    QVERIFY(!foreign.open(m_server->port()));
    QVERIFY(foreign.socket.state() != QAbstractSocket::ConnectedState);
}

void RemoteServerTest::droppedDeviceMustPairAgain() {
    std::unique_ptr<Device> device = pairedDevice();
    QVERIFY(device);
    std::unique_ptr<Device> other = pairedDevice();
    QVERIFY(other);
    QCOMPARE(m_server->devices().size(), 2);
    // Devices are listed in the order they paired, so the first entry belongs to the device and
    // not to the other one.
    const int id = m_server->devices().first().id;
    m_server->dropDevice(id);
    QVERIFY(!device->waitFor(QStringLiteral("dropped")).isEmpty());
    QTRY_COMPARE(device->socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(m_server->devices().size(), 1);
    QVERIFY(m_server->devices().first().id != id);
    Device back(origin());
    QVERIFY(back.open(m_server->port()));
    // Dropping forgets the token as well as closing the socket; otherwise the page would simply
    // come back by itself.
    back.send({{QStringLiteral("hello"), device->token}});
    QVERIFY(!back.waitFor(QStringLiteral("unknownToken")).isEmpty());

    QSignalSpy actions(m_server.get(), &RemoteServer::actionRequested);
    // The remaining device must still be obeyed, so dropping one leaves the other's connection and
    // pairing alone.
    other->send({{QStringLiteral("do"), QStringLiteral("next")}});
    QTRY_COMPARE(actions.size(), 1);
}

void RemoteServerTest::everyStartHasANewCodeAndNoDevices() {
    std::unique_ptr<Device> device = pairedDevice();
    QVERIFY(device);
    const QString token = device->token;
    QSet<QString> codes{m_server->pairingCode()};
    const quint16 port = m_server->port();
    // Set after init has started the server, so that first start is not counted.
    QSignalSpy running(m_server.get(), &RemoteServer::runningChanged);
    for (int start = 0; start < 3; ++start) {
        m_server->stop();
        QVERIFY(!m_server->isRunning());
        QVERIFY(m_server->pageUrl().isEmpty());
        QString error;
        // Starting on the same port again also shows that stop has released it.
        QVERIFY2(m_server->start(QHostAddress::LocalHost, port, &error), qPrintable(error));
        QVERIFY(m_server->devices().isEmpty());
        QCOMPARE(m_server->pairingCode().size(), Pairing::codeDigits);
        codes.insert(m_server->pairingCode());
    }
    // One in a million that two random codes are the same; three in a row would be a broken source.
    QVERIFY(codes.size() >= 3);
    // Three rounds, each with one stop and one start, give six changes.
    QCOMPARE(running.size(), 6);
    QCOMPARE(m_server->pageUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    Device back(origin());
    QVERIFY(back.open(port));
    back.send({{QStringLiteral("hello"), token}});
    QVERIFY(!back.waitFor(QStringLiteral("unknownToken")).isEmpty());

    QString error;
    // The port is still held by the running server, so this start must fail and give a reason in
    // the error text.
    RemoteServer second;
    QVERIFY(!second.start(QHostAddress::LocalHost, port, &error));
    QVERIFY(!error.isEmpty());
}

void RemoteServerTest::picturesGoToPairedDevicesSmall() {
    std::unique_ptr<Device> device = pairedDevice();
    QVERIFY(device);
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(Qt::red);
    m_server->setLiveImage(frame);
    QImage next(1920, 1080, QImage::Format_RGB32);
    next.fill(Qt::blue);
    m_server->setNextImage(next);
    // Live and next are sent as separate binary messages, so two are expected.
    QTRY_COMPARE(device->pictures.size(), 2);
    for (const QByteArray &message : device->pictures) {
        // The first byte is a letter telling what the picture is for, and the JPEG data begins
        // after it.
        const QImage picture = QImage::fromData(message.mid(1), "JPEG");
        // Scaling keeps the proportions: 1920 by 1080 at a width of 640 gives a height of 640 *
        // 1080 / 1920 = 360.
        QCOMPARE(picture.size(), QSize(RemoteServer::pictureSide, 360));
        const QColor expected = message.at(0) == 'L' ? Qt::red : Qt::blue;
        // JPEG is lossy, so the colour at the centre may be off by up to 15 from pure red or blue.
        QVERIFY(qAbs(picture.pixelColor(320, 180).red() - expected.red()) < 16);
        QVERIFY(qAbs(picture.pixelColor(320, 180).blue() - expected.blue()) < 16);
    }
    // The loop takes any letter but L as the next page, and two copies of one picture would pass
    // it. Different letters show that one of each came.
    QVERIFY(device->pictures.at(0).at(0) != device->pictures.at(1).at(0));
    // No next page: NEXT is cleared.
    m_server->setNextImage(QImage());
    QTRY_COMPARE(device->pictures.size(), 3);
    // The letter alone, with no picture data behind it, tells the page to clear.
    QCOMPARE(device->pictures.last(), QByteArray("N"));
}

// The notes are the slide's words exactly: the page shows them as text, so markup in them stays
// text; or the picture of the part of the page that holds them. Like the show itself they reach
// paired devices only, and a new session starts without them.
void RemoteServerTest::notesGoToPairedDevicesWordForWord() {
    const QString markup = QStringLiteral("<img src=x onerror=alert(1)> & \"you\"\n  second line");
    // Set before anyone pairs, so the first notes the device receives are the current ones, not a
    // later change.
    m_server->setNotes(markup);
    Device stranger(origin());
    QVERIFY(stranger.open(m_server->port()));
    std::unique_ptr<Device> paired = pairedDevice();
    QVERIFY(paired);
    QCOMPARE(paired->waitFor(QStringLiteral("notes")).value(QLatin1String("text")).toString(), markup);
    m_server->setNotes(QString());
    // Compares the JSON value itself: toString would give an empty string for a missing key as
    // well, while here the key must be present and hold an empty string.
    QCOMPARE(paired->waitFor(QStringLiteral("notes")).value(QLatin1String("text")), QJsonValue(QString()));
    m_server->setNotes(QStringLiteral("Thank the organisers"));
    QCOMPARE(paired->waitFor(QStringLiteral("notes")).value(QLatin1String("text")).toString(),
             QStringLiteral("Thank the organisers"));
    // Notes a document keeps in its pages come as a picture, as wide as a phone shows them.
    QImage page(2 * RemoteServer::notesPictureWidth, RemoteServer::notesPictureWidth, QImage::Format_RGB32);
    page.fill(Qt::yellow);
    m_server->setNotesImage(page);
    QTRY_COMPARE(paired->pictures.size(), 1);
    QVERIFY(paired->pictures.first().startsWith('T'));
    QCOMPARE(QImage::fromData(paired->pictures.first().mid(1), "JPEG").size(),
             QSize(RemoteServer::notesPictureWidth, RemoteServer::notesPictureWidth / 2));
    // A device back with its token hears them at once.
    Device back(origin());
    QVERIFY(back.open(m_server->port()));
    back.send({{QStringLiteral("hello"), paired->token}});
    QCOMPARE(back.waitFor(QStringLiteral("notes")).value(QLatin1String("text")).toString(),
             QStringLiteral("Thank the organisers"));
    QTRY_VERIFY(!back.pictures.isEmpty() && back.pictures.last().startsWith('T'));
    stranger.send(pairWith(QStringLiteral("abc")));
    QVERIFY(!stranger.waitFor(QStringLiteral("wrongCode")).isEmpty());
    QVERIFY(stranger.texts.isEmpty());
    QVERIFY(stranger.pictures.isEmpty());

    m_server->stop();
    QString error;
    QVERIFY2(m_server->start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    std::unique_ptr<Device> next = pairedDevice();
    QVERIFY(next);
    // The new session announces empty notes explicitly, so a page left open from before would not
    // keep showing old ones.
    QCOMPARE(next->waitFor(QStringLiteral("notes")).value(QLatin1String("text")), QJsonValue(QString()));
    m_server->setLiveImage(page);
    // A notes picture kept from the last session would have been sent at pairing, ahead of this
    // one. Exactly one picture, marked L, shows that it was forgotten.
    QTRY_COMPARE(next->pictures.size(), 1);
    QVERIFY(next->pictures.first().startsWith('L'));
}

// A phone asleep stops answering: the server lets its socket go after a few silent keep-alives, so
// the control window no longer counts it, while a phone awake stays. Woken, the page comes back
// with its token, paired without the code.
void RemoteServerTest::sleepingPhoneIsLetGoAndComesBackPaired() {
    // A short interval makes the silent rounds pass well within the waits below.
    m_server->setKeepAliveMs(100);
    std::unique_ptr<Device> awake = pairedDevice();
    QVERIFY(awake);
    std::unique_ptr<Device> phone = pairedDevice();
    QVERIFY(phone);
    const int phoneId = m_server->devices().last().id;
    // Gives -1 for an unknown device, which keeps "forgotten" apart from 0, a device still paired
    // but without a socket.
    const auto connections = [this](int id) {
        const QList<RemoteServer::DeviceInfo> devices = m_server->devices();
        for (const RemoteServer::DeviceInfo &device : devices)
            if (device.id == id)
                return device.connections;
        return -1;
    };
    // The token must first be free of its own connection; otherwise the count of 1 below could
    // come from this socket and not from the sleeping one.
    phone->socket.close();
    QTRY_COMPARE(connections(phoneId), 0);

    SleepingPhone asleep;
    QVERIFY(asleep.showToken(m_server->port(), phone->token.toLatin1()));
    QTRY_COMPARE(connections(phoneId), 1);
    QSignalSpy letGo(&asleep.socket, &QTcpSocket::disconnected);
    QVERIFY(letGo.wait(5000));
    // No wait is needed: by the time the phone sees its disconnection, the server has already
    // taken it off the count.
    QCOMPARE(connections(phoneId), 0);
    // The awake phone heard the server meanwhile and is still there.
    QVERIFY(!awake->waitFor(QStringLiteral("alive")).isEmpty());
    QCOMPARE(awake->socket.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(connections(m_server->devices().first().id), 1);

    Device woken(origin());
    QVERIFY(woken.open(m_server->port()));
    woken.send({{QStringLiteral("hello"), phone->token}});
    QVERIFY(!woken.waitFor(QStringLiteral("welcome")).isEmpty());
    QVERIFY(!woken.waitFor(QStringLiteral("status")).isEmpty());
    // The status arrived first, so the server has linked the socket by now, and under the same id
    // as before the sleep.
    QCOMPARE(connections(phoneId), 1);
}

void RemoteServerTest::hostileInputLeavesTheServerWorking() {
    const quint16 port = m_server->port();
    QSignalSpy actions(m_server.get(), &RemoteServer::actionRequested);
    QSignalSpy pointed(m_server.get(), &RemoteServer::pointed);
    // Headers without end.
    const QByteArray longHeader = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                                  "\r\nX-Long: " + QByteArray(64 * 1024, 'a') + "\r\n\r\n";
    // 64 KiB in one header line exceeds what the server accepts for a head, and it answers with a
    // status code instead of just hanging up.
    QCOMPARE(rawRequest(port, longHeader).code, 431);
    QCOMPARE(rawRequest(port, "NONSENSE\r\n\r\n").code, 400);
    QCOMPARE(rawRequest(port, "GET / HTTP/1.1\r\nno colon here\r\n\r\n").code, 400);
    // Announces 100 million bytes of body but sends four. The answer must depend on the method
    // alone, since waiting for the body would run into the timeout and give code 0.
    QCOMPARE(rawRequest(port, "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                                  "\r\nContent-Length: 100000000\r\n\r\nxxxx")
                 .code,
             405);
    QCOMPARE(rawRequest(port, get(port, "/", "evil.example")).code, 400);

    std::unique_ptr<Device> paired = pairedDevice();
    QVERIFY(paired);
    // Bad JSON, wrong shapes, wrong tokens: ignored.
    for (const char *text : {"{", "[]", "null", "\"next\"", "{\"do\":[1,2]}", "{\"hello\":5}"})
        paired->socket.sendTextMessage(QLatin1String(text));
    Device stranger(origin());
    QVERIFY(stranger.open(port));
    for (int i = 0; i < 3; ++i)
        stranger.send({{QStringLiteral("hello"), QString(QStringLiteral("token%1")).arg(i)}});
    stranger.send({{QStringLiteral("do"), QStringLiteral("next")}});
    stranger.send({{QStringLiteral("point"), QJsonArray{0.5, 0.5}}});
    // A real token with one character added: nearly right is still unknown.
    stranger.send({{QStringLiteral("hello"), QString(paired->token + u'x')}});
    // Every wrong token is answered as one, so the command before the last has been read too.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!stranger.waitFor(QStringLiteral("unknownToken")).isEmpty());
    // A message larger than any command closes the socket.
    Device big(origin());
    QVERIFY(big.open(port));
    QSignalSpy bigClosed(&big.socket, &QWebSocket::disconnected);
    big.socket.sendTextMessage(QString(RemoteServer::maxMessageBytes * 4, u'x'));
    QVERIFY(bigClosed.wait(5000));
    // A binary message too.
    Device binary(origin());
    QVERIFY(binary.open(port));
    QSignalSpy binaryClosed(&binary.socket, &QWebSocket::disconnected);
    binary.socket.sendBinaryMessage("LLLL");
    QVERIFY(binaryClosed.wait(5000));
    // Nothing a stranger sends reached the show.
    QCOMPARE(actions.size(), 0);
    QVERIFY(pointed.isEmpty());
    // A flood from a paired device: a second's worth of pointer moves and commands at most, then
    // the socket closes.
    QSignalSpy floodClosed(&paired->socket, &QWebSocket::disconnected);
    // Points over their limit are merely dropped; it is the thousand commands after them that end
    // the connection.
    for (int i = 0; i < 150; ++i)
        paired->send({{QStringLiteral("point"), QJsonArray{0.5, 0.5}}});
    for (int i = 0; i < 1000; ++i)
        paired->send({{QStringLiteral("do"), QStringLiteral("blackout")}});
    QVERIFY(floodClosed.wait(5000));
    QVERIFY(actions.size() <= RemoteServer::messagesPerSecond);
    QVERIFY(!pointed.isEmpty() && pointed.size() <= RemoteServer::pointsPerSecond);
    // Unpaired sockets are limited; beyond them the upgrade is refused.
    std::vector<std::unique_ptr<Device>> crowd;
    // Two more than allowed. The earlier stranger is still connected and unpaired and may take up
    // a place too, so the check below is an upper bound and not an exact number.
    for (int i = 0; i < RemoteServer::maxUnpairedSockets + 2; ++i) {
        crowd.push_back(std::make_unique<Device>(origin()));
        // The result is ignored on purpose, because the last ones are expected to be refused.
        crowd.back()->open(port);
    }
    int open = 0;
    for (const auto &device : crowd)
        open += device->socket.state() == QAbstractSocket::ConnectedState ? 1 : 0;
    QVERIFY(open <= RemoteServer::maxUnpairedSockets);
    // Closes the crowd's sockets, which frees places for the unpaired connection that the next
    // pairing begins with.
    crowd.clear();

    // Through all that the server still serves and pairs.
    QCOMPARE(rawRequest(port, get(port, "/")).code, 200);
    // The flooding device is still paired but has no connection left. The server may notice the
    // closing a little later, hence the retries.
    QTRY_VERIFY(m_server->devices().first().connections == 0);
    std::unique_ptr<Device> again = pairedDevice();
    QVERIFY(again);
    // The spy still holds the actions let through during the flood, so the new command is counted
    // from here.
    const qsizetype before = actions.size();
    again->send({{QStringLiteral("do"), QStringLiteral("next")}});
    QTRY_COMPARE(actions.size(), before + 1);
}

// Written out instead of using a Qt Test macro so that isolateUserFolders runs before the
// application object exists. The application must be there before the tests run, since sockets and
// waits need its event loop. The exit code is 0 when all tests pass.
int main(int argc, char **argv) {
    testpdf::isolateUserFolders();
    QGuiApplication app(argc, argv);
    RemoteServerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remoteserver.moc"
