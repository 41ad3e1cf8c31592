#pragma once

#include "input/action.h"
#include "remote/pairing.h"
#include "remote/remotestatus.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <memory>

class QJsonValue;
class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// Lets a phone or another computer's browser on the same network drive the show. It serves one
// page of its own (no outside assets) over HTTP on the address and port the operator chose, and
// talks to the page over a WebSocket on the same port. A device pairs once with the code shown on
// the control window and then holds a random token; until then it is only offered the pairing
// page, and nothing about the show (no file name, no page, no picture) goes to it. A paired
// device's commands come out as actionRequested, which the owner passes through the same rules as
// a clicker's keys.
//
// It never starts by itself, and stopping it forgets every device: the next start has a new code.
class RemoteServer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteServer)
public:
    // Limits that keep a hostile or broken client from costing the show anything.
    static constexpr int maxConnections = 64;
    static constexpr int maxUnpairedSockets = 8;
    static constexpr int maxRequestBytes = 8192;
    static constexpr int maxMessageBytes = 4096;
    static constexpr int requestTimeoutMs = 10000;
    // A socket that has neither paired nor shown a token by then is closed.
    static constexpr int helloTimeoutMs = 15000;
    // Commands and pointer positions of one socket within a second beyond which they are ignored,
    // and messages beyond which the socket is closed.
    static constexpr int messagesPerSecond = 20;
    static constexpr int pointsPerSecond = 60;
    static constexpr int closeAtMessagesPerSecond = 200;
    // Paired devices hear from the server this often, and a device silent for twice as long (a
    // phone that went to sleep, a network that went away) is let go.
    static constexpr int keepAliveMs = 15000;
    // The longer side of the LIVE and NEXT pictures sent to devices.
    static constexpr int pictureSide = 640;
    // The width of the picture of notes that a document keeps in its pages: wide enough to be read
    // on a phone held upright or on its side.
    static constexpr int notesPictureWidth = 900;

    struct DeviceInfo {
        int id = 0;
        QString name;
        // Connected sockets of the device at the moment; 0 while it is away (asleep, say).
        int connections = 0;
    };

    explicit RemoteServer(QObject *parent = nullptr);
    ~RemoteServer() override;

    // Listens on address and port. False with the reason in error when the address cannot be
    // used (taken, not this machine's). A running server is stopped first.
    bool start(const QHostAddress &address, quint16 port, QString *error);
    void stop();
    bool isRunning() const;

    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    // The page's address, for the QR code; empty while stopped.
    QUrl pageUrl() const;
    QString pairingCode() const { return m_pairing.code(); }
    qint64 pairingLockedForMs() const { return m_pairing.lockedForMs(); }

    QList<DeviceInfo> devices() const;
    // The device's token stops working and its pages return to pairing.
    void dropDevice(int id);

    // What paired devices show; sent to them when it changes.
    void setStatus(const RemoteStatus &status);
    const RemoteStatus &status() const { return m_status; }
    // The live slide's speaker notes as plain text, empty when it has none; sent to paired devices
    // when they change. The page shows them as text, never as markup.
    void setNotes(const QString &text);
    // The live slide's notes when the document keeps them in its pages: the picture of that part
    // of the page, below the text; a null image clears it. Made at most notesPictureWidth wide.
    void setNotesImage(const QImage &image);
    // The pictures for LIVE and NEXT; a null image clears one. They are made small and encoded away
    // from the GUI thread, and only while a device is paired.
    void setLiveImage(const QImage &image);
    void setNextImage(const QImage &image);

    // For tests: the clock that times the pairing lock, and how often paired devices hear from
    // the server (keepAliveMs unless set).
    void setPairingClock(Pairing::Clock clock) { m_pairing.setClock(std::move(clock)); }
    void setKeepAliveMs(int milliseconds) { m_keepAlive.setInterval(milliseconds); }

Q_SIGNALS:
    void actionRequested(Action action);
    // A paired device points at LIVE: (0, 0) top-left to (1, 1) bottom-right, off the slide when
    // its finger is lifted.
    void pointed(const QPointF &position);
    void runningChanged(bool running);
    // A device paired, came, went or was dropped; or a wrong code was given.
    void devicesChanged();
    void pairingLocked();

private:
    struct Client;
    enum class Picture : char { Live = 'L', Next = 'N', Notes = 'T' };
    static constexpr Picture pictures[] = {Picture::Live, Picture::Next, Picture::Notes};
    struct PictureState {
        QImage image;
        QByteArray encoded;
        quint64 generation = 0;
        bool encoding = false;
    };

    void onNewTcpConnection();
    void readRequest(QTcpSocket *socket);
    void respond(QTcpSocket *socket, int code, const QByteArray &type, const QByteArray &body);
    bool hostIsOurs(const QByteArray &host) const;
    void onNewWebSocket();
    void onMessage(Client *client, const QString &message);
    void onPair(Client *client, const QString &code, const QString &name);
    void onHello(Client *client, const QByteArray &token);
    void onCommand(Client *client, const QString &command);
    void onPoint(const QJsonValue &point);
    void admit(Client *client, const Pairing::Device &device);
    void sendJson(QWebSocket *socket, const QByteArray &json);
    void sendStatus(QWebSocket *socket);
    void sendToPaired(const QByteArray &json);
    void sendPicture(QWebSocket *socket, Picture which);
    void setPicture(Picture which, const QImage &image);
    void encodePicture(Picture which);
    void onPictureEncoded(Picture which, quint64 generation, const QByteArray &encoded);
    PictureState &picture(Picture which) {
        return which == Picture::Live ? m_live : which == Picture::Next ? m_next : m_notesPicture;
    }
    void keepAlive();
    int connectionCount() const;
    bool anyonePaired() const;
    QByteArray pageHtml() const;

    Pairing m_pairing;
    QHostAddress m_address;
    quint16 m_port = 0;
    std::unique_ptr<QTcpServer> m_tcp;
    std::unique_ptr<QWebSocketServer> m_webSockets;
    // HTTP connections still being read or answered.
    QList<QPointer<QTcpSocket>> m_requests;
    QHash<QWebSocket *, Client *> m_clients;
    RemoteStatus m_status;
    QByteArray m_statusJson;
    QString m_notes;
    QByteArray m_notesJson;
    PictureState m_live;
    PictureState m_next;
    PictureState m_notesPicture;
    QThreadPool m_encoder;
    QTimer m_keepAlive;
};
