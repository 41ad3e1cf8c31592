#pragma once

#include <QByteArrayList>
#include <QDir>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <memory>

// A small HTTPS/1.1 server on the loopback interface for update tests. Every connection serves one
// GET and closes; each path answers as its Response says, including the ways a broken or hostile
// server misbehaves.
namespace updatetesting {

struct Response {
    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray location;        // sent as a Location header when set
    bool announceLength = true; // send Content-Length with the full body size
    qint64 sendBytes = -1;      // send only this many body bytes, then close (or stall)
    bool stall = false;         // after sendBytes, keep the connection open and silent
    int trickleBytes = 0;       // send the body in pieces of this size ...
    int trickleMs = 0;          // ... this many milliseconds apart

    static Response ok(const QByteArray &body) {
        Response response;
        response.body = body;
        return response;
    }
    static Response failing(const QByteArray &status) {
        Response response;
        response.status = status;
        response.body = "no";
        return response;
    }
    static Response redirect(const QString &location) {
        Response response;
        response.status = "302 Found";
        response.location = location.toUtf8();
        return response;
    }
};

// A certificate with its key, made with the openssl tool for the loopback names.
struct Identity {
    QSslCertificate certificate;
    QSslKey key;

    static Identity make(const QString &folder, const QString &name) {
        const QString keyPath = folder + u'/' + name + QStringLiteral(".key");
        const QString certificatePath = folder + u'/' + name + QStringLiteral(".pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-days", "2", "-subj", "/CN=" + name, "-addext",
                       "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", keyPath, "-out",
                       certificatePath});
        openssl.waitForFinished(30000);
        Identity identity;
        QFile certificateFile(certificatePath);
        QFile keyFile(keyPath);
        if (certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
            identity.certificate = QSslCertificate(certificateFile.readAll(), QSsl::Pem);
            identity.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        }
        return identity;
    }

    bool isNull() const { return certificate.isNull() || key.isNull(); }
};

// Lets this process, and only it, trust identity's certificate on every TLS connection.
inline void trust(const Identity &identity) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(identity.certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

class HttpsServer final : public QTcpServer {
public:
    explicit HttpsServer(Identity identity)
        : m_identity(std::move(identity)) {
        listen(QHostAddress::LocalHost);
    }

    // The server's address for host ("127.0.0.1" or "localhost") followed by path.
    QString address(const QString &path = QString(), const QString &host = QStringLiteral("127.0.0.1"),
                    const QString &scheme = QStringLiteral("https")) const {
        return scheme + QStringLiteral("://") + host + u':' + QString::number(serverPort()) + path;
    }

    QHash<QByteArray, Response> routes;
    QByteArrayList requested;  // paths in the order they were asked for
    QByteArrayList userAgents; // the User-Agent of each request

protected:
    void incomingConnection(qintptr descriptor) override {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_identity.certificate);
        socket->setPrivateKey(m_identity.key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0 || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            answer(socket, buffer->left(end));
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::errorOccurred, socket, [socket] { socket->close(); });
        socket->startServerEncryption();
    }

private:
    void answer(QSslSocket *socket, const QByteArray &head) {
        const QByteArrayList lines = head.split('\n');
        const QByteArrayList requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray path = requestLine.value(1);
        requested.append(path);
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                userAgents.append(line.mid(11).trimmed());
        }
        const Response response = routes.value(path, Response::failing("404 Not Found"));

        QByteArray header = "HTTP/1.1 " + response.status + "\r\nConnection: close\r\n";
        if (!response.location.isEmpty())
            header += "Location: " + response.location + "\r\n";
        if (response.announceLength)
            header += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        socket->write(header + "\r\n");

        const QByteArray body =
            response.sendBytes >= 0 ? response.body.left(response.sendBytes) : response.body;
        if (response.trickleBytes > 0) {
            trickle(socket, body, response.trickleBytes, response.trickleMs);
            return;
        }
        socket->write(body);
        if (!response.stall)
            socket->disconnectFromHost();
    }

    static void trickle(QSslSocket *socket, const QByteArray &body, int pieceBytes, int intervalMs) {
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, pieceBytes, sent] {
            // The client may have gone away mid-body.
            if (socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            socket->write(body.mid(*sent, pieceBytes));
            *sent += pieceBytes;
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(intervalMs);
    }

    Identity m_identity;
};

} // namespace updatetesting
