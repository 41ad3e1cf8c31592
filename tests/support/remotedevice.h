#pragma once

// A remote page on a device, for the tests of the phone remote: its WebSocket and everything the
// server told it. The server runs in the test's thread, so every wait runs the event loop.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>

namespace remotedevice {

// A page on a device: its socket and everything the server told it.
class Device final : public QObject {
public:
    explicit Device(const QString &origin)
        : socket(origin) {
        connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString &message) {
            texts.append(QJsonDocument::fromJson(message.toUtf8()).object());
        });
        connect(&socket, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray &message) { pictures.append(message); });
    }

    // True once the socket is open; false as soon as the server refused it.
    bool open(quint16 port) {
        QEventLoop loop;
        connect(&socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
        connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
        loop.exec();
        return socket.state() == QAbstractSocket::ConnectedState;
    }
    void send(const QJsonObject &message) {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    // Takes the first message of that type, waiting for it when none came yet.
    QJsonObject waitFor(const QString &type) {
        QDeadlineTimer deadline(5000);
        for (;;) {
            for (qsizetype i = 0; i < texts.size(); ++i)
                if (texts.at(i).value(QLatin1String("type")).toString() == type)
                    return texts.takeAt(i);
            if (deadline.hasExpired())
                return {};
            QSignalSpy next(&socket, &QWebSocket::textMessageReceived);
            next.wait(int(std::max<qint64>(1, deadline.remainingTime())));
        }
    }
    // Takes messages of that type until one has field at value, and gives that one; an empty
    // object when none came.
    QJsonObject waitUntil(const QString &type, const QString &field, const QJsonValue &value) {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            const QJsonObject message = waitFor(type);
            if (!message.isEmpty() && message.value(field) == value)
                return message;
        }
        return {};
    }

    QWebSocket socket;
    QString token;
    QList<QJsonObject> texts;
    QList<QByteArray> pictures;
};

inline QJsonObject pairWith(const QString &code) {
    return {{QStringLiteral("pair"), code}, {QStringLiteral("name"), QStringLiteral("Test phone")}};
}

} // namespace remotedevice
