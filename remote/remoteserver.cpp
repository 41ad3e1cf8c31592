/*
 * Serves a small web page over plain HTTP and keeps a WebSocket open to each browser that shows
 * it, so that a paired device can follow and steer the show. A TCP connection starts in
 * m_requests, where readRequest() either answers and closes it or hands it to the WebSocket
 * server, after which it lives in m_clients as a Client. A client's device number stays 0 until
 * onPair() or onHello() leads to admit(), and that number decides whether it receives status,
 * notes and pictures and whether its commands and points are passed on as signals. The setters
 * keep the latest state as ready-made messages, so a device that joins late gets the same bytes as
 * those already connected. Pictures are encoded on a worker thread and return through a queued
 * call, with a generation number telling current results from outdated ones.
 */
#include "remote/remoteserver.h"

#include "widgets/theme.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRunnable>
#include <QSize>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcRemote, "korlami.remote")

// The resources of a static library must be registered by name, outside any namespace.
static void initRemoteResources() {
    Q_INIT_RESOURCE(remote);
}

namespace {

// readRequest() refuses an upgrade on any other path with 403, so the page's script has to open
// its socket exactly here.
constexpr char webSocketPath[] = "/ws";

// The commands a page can give, each the action a clicker's key would trigger. Nothing else a
// page sends can reach the show.
bool commandAction(const QString &command, Action *action) {
    // Built on the first call and shared by later ones. The keys are the values of "do" in the
    // page's messages, so renaming one means changing the page's script too.
    static const QHash<QString, Action> table{
        {QStringLiteral("next"), Action::NextSlide},
        {QStringLiteral("previous"), Action::PreviousSlide},
        {QStringLiteral("blackout"), Action::ToggleBlackout},
        {QStringLiteral("timer"), Action::ToggleTimer},
        {QStringLiteral("laser"), Action::LaserPointer},
    };
    const auto found = table.constFind(command);
    // An unknown command leaves *action untouched, so callers must look at the result before using
    // it.
    if (found == table.cend())
        return false;
    *action = found.value();
    return true;
}

// Covers the codes readRequest() and its timeout answer with; a code missing here still gives a
// valid status line, with the phrase "Error".
QByteArray reasonPhrase(int code) {
    switch (code) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    }
    return "Error";
}

// A resource that cannot be opened gives an empty array, which the caller cannot tell from an
// empty file.
QByteArray resource(const QString &name) {
    QFile file(QStringLiteral(":/remote/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page takes the program's colours by name, as the style sheet does.
QByteArray themed(QByteArray text) {
    // The names are replaced in this order over the whole text, so a name that begins with another
    // must come before it. With "@danger" first, "@dangerBorder" would turn into a colour followed
    // by "Border".
    const std::pair<const char *, QRgb> colours[] = {
        {"@dangerBorder", theme::dangerBorder},
        {"@warningUrgent", theme::warningUrgent},
        {"@warningSoon", theme::warningSoon},
        {"@warningText", theme::warningText},
        {"@selection", theme::selection},
        {"@control", theme::control},
        {"@pressed", theme::pressed},
        {"@window", theme::window},
        {"@accent", theme::accent},
        {"@border", theme::border},
        {"@danger", theme::danger},
        {"@muted", theme::muted},
        {"@next", theme::next},
        {"@text", theme::text},
        {"@bar", theme::bar},
        {"@paceOnTime", theme::paceOnTime},
        {"@paceBehind", theme::paceBehind},
        {"@pacePaused", theme::pacePaused},
        {"@paceAhead", theme::paceAhead},
    };
    for (const auto &[name, rgb] : colours)
        text.replace(name, theme::css(rgb).toLatin1());
    return text;
}

QByteArray htmlEscaped(const QString &text) {
    return text.toHtmlEscaped().toUtf8();
}

// An IPv6 address contains colons itself, so it needs brackets before a port can follow it.
// pageUrl() and hostIsOurs() both build on this text, which keeps the address shown and the host
// accepted the same.
QString hostText(const QHostAddress &address) {
    return address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']'
                                                               : address.toString();
}

QByteArray compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The keys are the contract with the page's script, which tells messages apart by "type".
QByteArray statusJson(const RemoteStatus &status) {
    return compact({
        {QLatin1String("type"), QLatin1String("status")},
        {QLatin1String("live"), status.live},
        {QLatin1String("pages"), status.pages},
        {QLatin1String("blackout"), status.blackout},
        {QLatin1String("next"), status.next},
        {QLatin1String("countdown"), status.countdown},
        {QLatin1String("warning"), status.warning},
        {QLatin1String("overtime"), status.overtime},
        {QLatin1String("running"), status.running},
        {QLatin1String("slideTime"), status.slideTime},
        {QLatin1String("slideOver"), status.slideOver},
        {QLatin1String("pace"), status.pace},
        {QLatin1String("paceState"), status.paceState},
        {QLatin1String("laser"), status.laser},
    });
}

QByteArray notesJson(const QString &text) {
    return compact({{QLatin1String("type"), QLatin1String("notes")}, {QLatin1String("text"), text}});
}

// Makes a picture no larger than box and encodes it as a JPEG.
class Encode final : public QRunnable {
public:
    // The job owns its picture and callback. QThreadPool deletes it after run(), and done is
    // called on the pool's thread, so it must not touch the server directly.
    Encode(QImage image, QSize box, std::function<void(QByteArray)> done)
        : m_image(std::move(image))
        , m_box(box)
        , m_done(std::move(done)) {}
    void run() override {
        QImage small = m_image;
        // Pictures are only ever made smaller. In a box of 800 by 800, one of 1600 by 900 becomes
        // 800 by 450, while one of 640 by 360 keeps its size.
        if (small.width() > m_box.width() || small.height() > m_box.height())
            small = small.scaled(m_box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(80);
        // A failed write may leave part of a file behind. Emptied bytes reach the page as a
        // cleared picture instead of a broken JPEG.
        if (!writer.write(small))
            bytes.clear();
        m_done(bytes);
    }

private:
    QImage m_image;
    QSize m_box;
    std::function<void(QByteArray)> m_done;
};

} // namespace

// What the server knows about one open WebSocket. m_clients holds it under its socket, and it is
// deleted either by the socket's disconnected handler or by stop(), never by both.
struct RemoteServer::Client {
    QWebSocket *socket = nullptr;
    // The paired device this socket speaks for; 0 until it paired or showed its token.
    int device = 0;
    // Runs from the opening of the socket until admit() stops it; when it fires, the socket is
    // aborted.
    QTimer hello;
    // The start of the current one-second window; the three counters below count within it and are
    // reset together by onMessage().
    QElapsedTimer window;
    int messagesInWindow = 0;
    int commandsInWindow = 0;
    int pointsInWindow = 0;
    // The time since the last text message or pong, by which keepAlive() finds connections that
    // died without closing.
    QElapsedTimer heard;
};

// The messages for the initial status and notes are built at once, so admit() has something valid
// to send even before the first setStatus() or setNotes().
RemoteServer::RemoteServer(QObject *parent)
    : QObject(parent)
    , m_statusJson(statusJson(m_status))
    , m_notesJson(notesJson(m_notes)) {
    initRemoteResources();
    // One picture at a time, on a thread of its own: the raster engine's helpers in the global
    // pool stay free for painting the output.
    m_encoder.setMaxThreadCount(1);
    m_keepAlive.setInterval(keepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &RemoteServer::keepAlive);
}

RemoteServer::~RemoteServer() {
    // Stopping comes first, then the wait for a running encoder, because its callback still refers
    // to this object. A result it queues in the meantime is discarded with the object.
    stop();
    m_encoder.waitForDone();
}

bool RemoteServer::isRunning() const {
    return m_tcp && m_tcp->isListening();
}

// Restarts the server if it was running. On failure it stays stopped and error, which may be null,
// receives the reason; on success every earlier token is void.
bool RemoteServer::start(const QHostAddress &address, quint16 port, QString *error) {
    stop();
    auto tcp = std::make_unique<QTcpServer>();
    if (!tcp->listen(address, port)) {
        if (error)
            *error = tcp->errorString();
        return false;
    }
    m_tcp = std::move(tcp);
    m_address = address;
    // Asked from the socket rather than taken from the argument, since listening on port 0 lets
    // the system choose. The page's address and the host check need the real number.
    m_port = m_tcp->serverPort();
    // The TCP server hands sockets to it once their request has been looked at.
    m_webSockets = std::make_unique<QWebSocketServer>(QStringLiteral("KorlamiPDFpresenter"),
                                                      QWebSocketServer::NonSecureMode);
    m_webSockets->setHandshakeTimeout(requestTimeoutMs);
    connect(m_tcp.get(), &QTcpServer::newConnection, this, &RemoteServer::onNewTcpConnection);
    connect(m_webSockets.get(), &QWebSocketServer::newConnection, this, &RemoteServer::onNewWebSocket);
    // stop() returns early when nothing was running, so the new session is begun here as well.
    m_pairing.restart();
    m_keepAlive.start();
    qCInfo(lcRemote, "Remote control listening on %s", qPrintable(pageUrl().toString()));
    Q_EMIT runningChanged(true);
    Q_EMIT devicesChanged();
    return true;
}

// Does nothing when the server is not running. Otherwise it ends all connections, forgets the
// pairings and the notes, and keeps the status and the LIVE and NEXT images for the next start.
void RemoteServer::stop() {
    if (!m_tcp)
        return;
    m_keepAlive.stop();
    m_tcp->close();
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_requests))
        if (socket)
            socket->abort();
    m_requests.clear();
    // The clients are taken out of the map first, and each socket is disconnected from this object
    // before it is aborted. Otherwise abort() would run the disconnected handler, which takes from
    // the same map and deletes clients itself.
    const QList<Client *> clients = m_clients.values();
    m_clients.clear();
    for (Client *client : clients) {
        client->socket->disconnect(this);
        client->socket->abort();
        client->socket->deleteLater();
        delete client;
    }
    m_webSockets.reset();
    m_tcp.reset();
    m_pairing.restart();
    m_notes.clear();
    m_notesJson = notesJson(m_notes);
    // Raising the generation makes a picture still being encoded outdated, so onPictureEncoded()
    // does not store it. The encoding flag stays as it is, because that job will still report back
    // and clear it.
    for (Picture which : pictures) {
        picture(which).encoded.clear();
        ++picture(which).generation;
    }
    m_notesPicture.image = QImage();
    Q_EMIT runningChanged(false);
    Q_EMIT devicesChanged();
}

QUrl RemoteServer::pageUrl() const {
    if (!isRunning())
        return {};
    return QUrl(QStringLiteral("http://") + hostText(m_address) + u':' + QString::number(m_port) + u'/');
}

// One device can hold several sockets, for example two tabs with the same token, and a paired
// device that is away is listed with 0 connections.
QList<RemoteServer::DeviceInfo> RemoteServer::devices() const {
    QList<DeviceInfo> list;
    for (const Pairing::Device &device : m_pairing.devices()) {
        DeviceInfo info;
        info.id = device.id;
        info.name = device.name;
        for (const Client *client : m_clients)
            if (client->device == device.id)
                ++info.connections;
        list.append(info);
    }
    return list;
}

int RemoteServer::connectionCount() const {
    return int(m_requests.size() + m_clients.size());
}

// Looks at open sockets, not at the list of pairings: a device that is paired but away does not
// count, and no pictures are encoded for it.
bool RemoteServer::anyonePaired() const {
    for (const Client *client : m_clients)
        if (client->device != 0)
            return true;
    return false;
}

void RemoteServer::onNewTcpConnection() {
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        if (connectionCount() >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_requests.removeAll(nullptr);
        m_requests.append(socket);
        // A request is small: what a client sends beyond it waits in the network, not in memory.
        socket->setReadBufferSize(maxRequestBytes + 1);
        connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A client that never finishes its request must not keep a connection for good.
        QTimer::singleShot(requestTimeoutMs, socket, [this, socket] {
            // A socket that was answered or upgraded has left m_requests, so the timer has no
            // effect on it. The timer is bound to the socket and vanishes with it.
            if (m_requests.contains(socket))
                respond(socket, 408, "text/plain", "Request Timeout\n");
        });
    }
}

// Compares address and port byte for byte, so a host name is refused even if it leads to this
// machine.
bool RemoteServer::hostIsOurs(const QByteArray &host) const {
    return host == (hostText(m_address) + u':' + QString::number(m_port)).toLatin1();
}

// One request per connection, GET only: the page, its script and its style sheet, or the upgrade
// to the WebSocket. The request is only peeked at, so that a WebSocket upgrade reaches the
// WebSocket server whole.
void RemoteServer::readRequest(QTcpSocket *socket) {
    // More data may arrive after the answer was written; without this check a second response
    // would follow on the same connection.
    if (!m_requests.contains(socket))
        return;
    // Runs on each arrival of data and looks from the beginning again, since peek() consumes
    // nothing. The one byte beyond the limit tells a request that just fits from one that is too
    // long.
    const QByteArray head = socket->peek(maxRequestBytes + 1);
    const qsizetype end = head.indexOf("\r\n\r\n");
    // Without the blank line the head is incomplete: up to maxRequestBytes it waits for more data
    // or the timeout, and one byte more is refused.
    if (end < 0) {
        if (head.size() > maxRequestBytes)
            respond(socket, 431, "text/plain", "Request Header Fields Too Large\n");
        return;
    }
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes:
    // "GET / HTTP/1.1" gives exactly three parts.
    const QList<QByteArray> lines = head.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon (-1) as well as one with an empty name (0).
        if (colon <= 0) {
            respond(socket, 400, "text/plain", "Bad Request\n");
            return;
        }
        // Header names ignore case, so they are stored in lower case and looked up that way. When
        // a header is repeated, the last value counts.
        headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        respond(socket, 400, "text/plain", "Bad Request\n");
        return;
    }
    // The page only ever comes from the address in the QR code: a name that some other site's
    // server resolves to this machine is refused, so that site cannot read the page or reach the
    // WebSocket.
    const QByteArray host = headers.value("host");
    if (!hostIsOurs(host)) {
        respond(socket, 400, "text/plain", "Unknown host\n");
        return;
    }
    if (requestLine.at(0) != "GET") {
        respond(socket, 405, "text/plain", "Method Not Allowed\n");
        return;
    }
    const QByteArray path = requestLine.at(1);
    if (headers.value("upgrade").toLower() == "websocket") {
        // A browser names the page that opens the socket: only our own page may.
        if (path != webSocketPath || headers.value("origin") != "http://" + host) {
            respond(socket, 403, "text/plain", "Forbidden\n");
            return;
        }
        // Sockets that have not paired have a limit of their own below, so that they alone cannot
        // use up the connections a paired device needs to come back.
        int unpaired = 0;
        for (const Client *client : std::as_const(m_clients))
            if (client->device == 0)
                ++unpaired;
        if (unpaired >= maxUnpairedSockets) {
            respond(socket, 503, "text/plain", "Busy\n");
            return;
        }
        // Taken off the list before the handover, so that neither the request timeout nor
        // readRequest() writes an HTTP answer into the WebSocket.
        m_requests.removeAll(socket);
        // From here the WebSocket server owns the socket; its frames have their own limit.
        socket->disconnect(this);
        // 0 lifts the limit. With the small request buffer left in place, a frame larger than it
        // could stall.
        socket->setReadBufferSize(0);
        m_webSockets->handleConnection(socket);
        return;
    }
    // Takes the head and its four-byte end off the socket: with end at 100, 104 bytes are read.
    socket->read(end + 4);
    if (path == "/")
        respond(socket, 200, "text/html; charset=utf-8", pageHtml());
    else if (path == "/remote.js")
        respond(socket, 200, "text/javascript; charset=utf-8", resource(QStringLiteral("remote.js")));
    else if (path == "/remote.css")
        respond(socket, 200, "text/css; charset=utf-8", themed(resource(QStringLiteral("remote.css"))));
    else
        respond(socket, 404, "text/plain", "Not Found\n");
}

// Answers and closes; the socket goes once the peer has it. Whatever the client sends after its
// request is left unread.
void RemoteServer::respond(QTcpSocket *socket, int code, const QByteArray &type, const QByteArray &body) {
    // Leaving the list marks the request as answered, which keeps the timeout and later data from
    // answering it again.
    m_requests.removeAll(socket);
    QByteArray response = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonPhrase(code) + "\r\n";
    response += "Content-Type: " + type + "\r\n";
    // The body is already encoded, so its size is in bytes, as the header requires, and not in
    // characters.
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Connection: close\r\n";
    response += "Cache-Control: no-store\r\n";
    response += "X-Content-Type-Options: nosniff\r\n";
    response += "X-Frame-Options: DENY\r\n";
    response += "Referrer-Policy: no-referrer\r\n";
    // The page runs only its own script and loads nothing from anywhere else.
    response += "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
                "img-src blob:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
                "frame-ancestors 'none'\r\n\r\n";
    response += body;
    socket->write(response);
    socket->disconnectFromHost();
}

// Built anew for each request, so it follows the translation in use. The %1 in some texts is left
// in place for the page's script to fill in.
QByteArray RemoteServer::pageHtml() const {
    QByteArray page = resource(QStringLiteral("index.html"));
    const std::pair<const char *, QString> texts[] = {
        {"{{title}}", tr("Remote")},
        {"{{pairHeading}}", tr("Pair this device")},
        {"{{pairHint}}", tr("Type the 6-digit code shown on the presenter's computer.")},
        {"{{pairButton}}", tr("Pair")},
        {"{{wrongCode}}", tr("Wrong code. %1 tries left before pairing is locked.")},
        {"{{locked}}", tr("Too many wrong codes. Try again in %1 s.")},
        {"{{dropped}}", tr("The presenter removed this device. Pair again to continue.")},
        {"{{connecting}}", tr("Connecting…")},
        {"{{offline}}", tr("Not connected. Trying again…")},
        {"{{live}}", tr("LIVE")},
        {"{{next}}", tr("NEXT")},
        {"{{notes}}", tr("NOTES")},
        {"{{noNotes}}", tr("No notes for this slide.")},
        {"{{previousButton}}", tr("Previous")},
        {"{{nextButton}}", tr("Next")},
        {"{{blackoutButton}}", tr("Blackout")},
        {"{{resumeButton}}", tr("Resume")},
        {"{{startButton}}", tr("Start")},
        {"{{pauseButton}}", tr("Pause")},
        {"{{blackoutBanner}}", tr("BLACKOUT")},
        {"{{laserButton}}", tr("Laser")},
        {"{{laserHint}}", tr("With the laser on, drag a finger over LIVE to point on the slide.")},
    };
    // Translations are escaped so that a quote or an ampersand in one cannot break the markup
    // around it.
    for (const auto &[key, text] : texts)
        page.replace(key, htmlEscaped(text));
    return themed(page);
}

void RemoteServer::onNewWebSocket() {
    while (QWebSocket *socket = m_webSockets->nextPendingConnection()) {
        // The socket comes as a child of the WebSocket server. Under this object it outlives
        // m_webSockets, which stop() destroys before the sockets' deferred deletion has run.
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
        auto *client = new Client;
        client->socket = socket;
        client->window.start();
        client->heard.start();
        m_clients.insert(socket, client);
        client->hello.setSingleShot(true);
        client->hello.setInterval(helloTimeoutMs);
        connect(&client->hello, &QTimer::timeout, socket, [socket] { socket->abort(); });
        // A wrong code or an unknown token does not restart this timer: all tries on one socket
        // share the same helloTimeoutMs.
        client->hello.start();
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, client](const QString &message) { onMessage(client, message); });
        // The page never sends binary messages.
        connect(socket, &QWebSocket::binaryMessageReceived, socket,
                [socket] { socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported); });
        connect(socket, &QWebSocket::pong, this, [client] { client->heard.restart(); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // Nothing the socket still says may reach its client once it is gone.
            socket->disconnect(this);
            // Whether the client was paired must be read before it is deleted. Only a paired one
            // changes the connection counts in devices(), so an unpaired socket goes without a
            // signal.
            Client *gone = m_clients.take(socket);
            const bool paired = gone && gone->device != 0;
            delete gone;
            socket->deleteLater();
            if (paired)
                Q_EMIT devicesChanged();
        });
    }
}

// The checks go from cheap to costly: the overall rate before any parsing, then the JSON, then a
// separate budget for points and for commands, and last whether the device is paired.
void RemoteServer::onMessage(Client *client, const QString &message) {
    client->heard.restart();
    // The window is fixed, not sliding: it restarts with the first message that comes a second or
    // more after its start, so messages at 900 ms and 1100 ms are counted apart.
    if (client->window.elapsed() >= 1000) {
        client->window.restart();
        client->messagesInWindow = 0;
        client->commandsInWindow = 0;
        client->pointsInWindow = 0;
    }
    // Malformed messages count too, as this comes before parsing. Passing this limit closes the
    // socket, while the two lower limits below merely drop messages.
    if (++client->messagesInWindow > closeAtMessagesPerSecond) {
        client->socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject object = document.object();
    // A finger on LIVE sends its position many times a second; commands and pairing come seldom.
    if (object.contains(QLatin1String("point"))) {
        // Points have their own counter, so dragging a finger does not use up the budget for
        // commands. A message with "point" ends here, even if it also holds "do".
        if (client->device != 0 && ++client->pointsInWindow <= pointsPerSecond)
            onPoint(object.value(QLatin1String("point")));
        return;
    }
    // Pairing attempts, tokens and unknown messages share this budget with the commands.
    if (++client->commandsInWindow > messagesPerSecond)
        return;
    // Before pairing only "pair" and "hello" are heard, with "pair" winning if both are present;
    // afterwards only "do" is.
    if (client->device == 0) {
        if (object.value(QLatin1String("pair")).isString())
            onPair(client, object.value(QLatin1String("pair")).toString(),
                   object.value(QLatin1String("name")).toString());
        else if (object.value(QLatin1String("hello")).isString())
            onHello(client, object.value(QLatin1String("hello")).toString().toLatin1());
        return;
    }
    if (object.value(QLatin1String("do")).isString())
        onCommand(client, object.value(QLatin1String("do")).toString());
}

void RemoteServer::onPair(Client *client, const QString &code, const QString &name) {
    const Pairing::Answer answer = m_pairing.tryCode(code, name);
    switch (answer.outcome) {
    case Pairing::Outcome::Paired:
        qCInfo(lcRemote, "Remote device %d paired from %s", answer.device.id,
               qPrintable(client->socket->peerAddress().toString()));
        // The token goes out before admit() sends the state, so the page hears that it is paired
        // before the first status arrives.
        sendJson(client->socket,
                 compact({{QLatin1String("type"), QLatin1String("paired")},
                          {QLatin1String("token"), QString::fromLatin1(answer.device.token)}}));
        admit(client, answer.device);
        return;
    case Pairing::Outcome::WrongCode:
        qCWarning(lcRemote, "Wrong remote pairing code from %s",
                  qPrintable(client->socket->peerAddress().toString()));
        sendJson(client->socket, compact({{QLatin1String("type"), QLatin1String("wrongCode")},
                                          {QLatin1String("left"), answer.codesLeft}}));
        break;
    case Pairing::Outcome::Locked:
        // The full lock time is taken as the sign that this very answer began the lock. Later
        // tries find less time left, so they neither log nor signal it again.
        if (answer.lockedForMs == Pairing::lockMs) {
            qCWarning(lcRemote, "Remote pairing locked for %d s after %d wrong codes", Pairing::lockMs / 1000,
                      Pairing::maxWrongCodes);
            Q_EMIT pairingLocked();
        }
        // Rounded up to whole seconds, so that a lock with 1 ms left shows 1 and not 0; 59001 ms
        // shows 60.
        sendJson(client->socket,
                 compact({{QLatin1String("type"), QLatin1String("locked")},
                          {QLatin1String("seconds"), int((answer.lockedForMs + 999) / 1000)}}));
        break;
    }
    // Reached after a wrong code and a lock only, since a successful pairing returns above and
    // admit() sends the signal.
    Q_EMIT devicesChanged();
}

void RemoteServer::onHello(Client *client, const QByteArray &token) {
    const Pairing::Device device = m_pairing.deviceFor(token);
    // The socket stays open after an unknown token, so the page can ask for a code and pair over
    // it while the hello timer runs.
    if (device.id == 0) {
        sendJson(client->socket, compact({{QLatin1String("type"), QLatin1String("unknownToken")}}));
        return;
    }
    sendJson(client->socket, compact({{QLatin1String("type"), QLatin1String("welcome")}}));
    admit(client, device);
}

void RemoteServer::admit(Client *client, const Pairing::Device &device) {
    // Must be asked before the device is set, or this client would count itself and first would
    // never be true.
    const bool first = !anyonePaired();
    client->device = device.id;
    client->hello.stop();
    sendStatus(client->socket);
    sendJson(client->socket, m_notesJson);
    // A picture already encoded is sent at once. If not, the first device starts the encoding that
    // setPicture() skipped while nobody was there; for later devices it is normally under way, and
    // onPictureEncoded() sends the result to every paired client.
    for (Picture which : pictures) {
        PictureState &state = picture(which);
        if (!state.encoded.isEmpty())
            sendPicture(client->socket, which);
        else if (first && !state.image.isNull())
            encodePicture(which);
    }
    Q_EMIT devicesChanged();
}

void RemoteServer::onCommand(Client *client, const QString &command) {
    // The starting value is only a filler: nothing is emitted unless commandAction() has replaced
    // it.
    Action action = Action::NextSlide;
    if (client->device != 0 && commandAction(command, &action))
        Q_EMIT actionRequested(action);
}

// A position on LIVE, (0, 0) top-left to (1, 1) bottom-right; null when the finger is lifted,
// which is a position off the slide.
void RemoteServer::onPoint(const QJsonValue &point) {
    const QJsonArray pair = point.toArray();
    if (point.isNull()) {
        Q_EMIT pointed(QPointF(-1, -1));
        return;
    }
    // toArray() gives an empty array for anything that is not one, so this also refuses objects,
    // strings and plain numbers.
    if (pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
        return;
    const double x = pair.at(0).toDouble();
    const double y = pair.at(1).toDouble();
    // A value that is not a number would pass through std::clamp unchanged, as its comparisons are
    // all false.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    // Positions may lie up to one slide size outside, so a finger dragged off LIVE stays off the
    // slide and is not pinned to its edge: 1.3 stays 1.3, 7.5 becomes 2.
    Q_EMIT pointed(QPointF(std::clamp(x, -1.0, 2.0), std::clamp(y, -1.0, 2.0)));
}

void RemoteServer::dropDevice(int id) {
    // The token is withdrawn first, so a page that reconnects at once is already unknown.
    if (!m_pairing.drop(id))
        return;
    qCInfo(lcRemote, "Remote device %d dropped", id);
    // Works on a copy, because closing a socket can lead to the disconnected handler, which
    // removes the client from m_clients.
    const QList<Client *> clients = m_clients.values();
    for (Client *client : clients) {
        if (client->device != id)
            continue;
        // Set to 0 before closing, so the client gets no further state and its disconnected
        // handler emits nothing. A device with three sockets thus causes one devicesChanged(), at
        // the end.
        client->device = 0;
        sendJson(client->socket, compact({{QLatin1String("type"), QLatin1String("dropped")}}));
        client->socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    }
    Q_EMIT devicesChanged();
}

void RemoteServer::sendJson(QWebSocket *socket, const QByteArray &json) {
    socket->sendTextMessage(QString::fromUtf8(json));
}

// An unchanged status sends nothing, so this may be called as often as is convenient. The message
// is built once, sent to the paired clients and kept for those admitted later.
void RemoteServer::setStatus(const RemoteStatus &status) {
    if (status == m_status)
        return;
    m_status = status;
    m_statusJson = statusJson(status);
    sendToPaired(m_statusJson);
}

void RemoteServer::setNotes(const QString &text) {
    if (text == m_notes)
        return;
    m_notes = text;
    m_notesJson = notesJson(text);
    sendToPaired(m_notesJson);
}

void RemoteServer::sendToPaired(const QByteArray &json) {
    for (Client *client : std::as_const(m_clients))
        if (client->device != 0)
            sendJson(client->socket, json);
}

void RemoteServer::sendStatus(QWebSocket *socket) {
    sendJson(socket, m_statusJson);
}

void RemoteServer::setLiveImage(const QImage &image) {
    setPicture(Picture::Live, image);
}

void RemoteServer::setNextImage(const QImage &image) {
    setPicture(Picture::Next, image);
}

void RemoteServer::setNotesImage(const QImage &image) {
    setPicture(Picture::Notes, image);
}

// Replacing a picture drops its JPEG and raises the generation, so neither the old bytes nor a job
// still running can pass for the new picture. A null image needs no encoding: the pages are told
// to clear it right away.
void RemoteServer::setPicture(Picture which, const QImage &image) {
    PictureState &state = picture(which);
    if (image.isNull() && state.image.isNull())
        return;
    state.image = image;
    state.encoded.clear();
    ++state.generation;
    if (image.isNull()) {
        for (Client *client : std::as_const(m_clients))
            if (client->device != 0)
                sendPicture(client->socket, which);
        return;
    }
    // With nobody connected the image is only kept; admit() has it encoded when the first device
    // arrives.
    if (anyonePaired())
        encodePicture(which);
}

// Encoding waits for the one running before it: a burst of page steps encodes the first and the
// last picture, not every one between.
void RemoteServer::encodePicture(Picture which) {
    PictureState &state = picture(which);
    // One job at a time for each picture. Nothing is lost by returning, because the generation has
    // moved on and onPictureEncoded() starts again with the newest image.
    if (state.encoding)
        return;
    state.encoding = true;
    const quint64 generation = state.generation;
    QPointer<RemoteServer> self(this);
    // Notes are read rather than glanced at: as wide as a phone shows them, however long.
    const QSize box = which == Picture::Notes ? QSize(notesPictureWidth, notesPictureWidth * 8)
                                              : QSize(pictureSide, pictureSide);
    // The callback runs on the encoder's thread and only queues a call. The picture states are
    // read and written on the server's own thread, which is why they need no lock.
    m_encoder.start(new Encode(state.image, box, [self, which, generation](const QByteArray &encoded) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, which, generation, encoded] {
                if (self)
                    self->onPictureEncoded(which, generation, encoded);
            },
            Qt::QueuedConnection);
    }));
}

void RemoteServer::onPictureEncoded(Picture which, quint64 generation, const QByteArray &encoded) {
    PictureState &state = picture(which);
    state.encoding = false;
    // If generation 5 is being encoded while page steps raise it to 8, the finished 5 is thrown
    // away and 8 is encoded next; 6 and 7 never are.
    if (generation != state.generation) {
        if (!state.image.isNull() && anyonePaired())
            encodePicture(which);
        return;
    }
    // Empty bytes from a failed encoding are sent as well and clear the picture, so the page does
    // not go on showing the previous slide.
    state.encoded = encoded;
    for (Client *client : std::as_const(m_clients))
        if (client->device != 0)
            sendPicture(client->socket, which);
}

// A picture goes as a binary message: one byte naming LIVE, NEXT or the notes, then the JPEG; the
// byte alone clears it.
void RemoteServer::sendPicture(QWebSocket *socket, Picture which) {
    // The first byte is the numeric value of Picture, so changing the order of that enum changes
    // what the page's script receives.
    const PictureState &state = picture(which);
    socket->sendBinaryMessage(QByteArray(1, char(which)) + state.encoded);
}

void RemoteServer::keepAlive() {
    const QByteArray alive = compact({{QLatin1String("type"), QLatin1String("alive")}});
    // A copy again, since abort() can run the disconnected handler at once, which removes and
    // deletes the client; it must not be touched after that.
    const QList<Client *> clients = m_clients.values();
    for (Client *client : clients) {
        // Sockets that have not paired are left to their hello timer.
        if (client->device == 0)
            continue;
        // Two and a half intervals allow for late timers. At an interval of 10 s the limit is 25
        // s: a client silent for 20 s is pinged again, and at the next tick, after 30 s, it is cut
        // off.
        if (client->heard.elapsed() > 2 * m_keepAlive.interval() + m_keepAlive.interval() / 2) {
            client->socket->abort();
            continue;
        }
        // Browsers answer a ping by themselves, which restarts heard, but do not show it to
        // scripts. The message after it lets the page notice a lost connection too.
        client->socket->ping();
        sendJson(client->socket, alive);
    }
}
