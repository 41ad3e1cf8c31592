#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Who may drive the show from another device. A device proves itself once with the code shown on
// the control window and then holds a random token; only token holders are told anything about the
// show. Wrong codes are counted across all devices, so several devices guessing at once gain
// nothing: after maxWrongCodes of them no code is taken for lockMs. Every new pairing session (a
// start of the server) has a new code and no devices.
class Pairing final {
public:
    // A monotonic clock in milliseconds.
    using Clock = std::function<qint64()>;

    static constexpr int codeDigits = 6;
    static constexpr int maxWrongCodes = 5;
    static constexpr int lockMs = 60000;
    // A device's name is what it says of itself, shortened to this.
    static constexpr int maxNameLength = 40;

    struct Device {
        int id = 0;
        QString name;
        QByteArray token;
    };

    enum class Outcome { Paired, WrongCode, Locked };
    struct Answer {
        Outcome outcome = Outcome::WrongCode;
        // Paired: the new device.
        Device device;
        // WrongCode: the codes left before the lock; Locked: the milliseconds until codes count again.
        int codesLeft = 0;
        qint64 lockedForMs = 0;
    };

    Pairing();

    // A new code, no devices, no wrong codes counted.
    void restart();
    QString code() const { return m_code; }

    Answer tryCode(const QString &code, const QString &deviceName);
    // The device that holds token; id 0 when none does.
    Device deviceFor(const QByteArray &token) const;
    // The device can no longer use its token; false when there was no such device.
    bool drop(int id);
    const QList<Device> &devices() const { return m_devices; }

    // Milliseconds until codes are taken again; 0 when pairing is open.
    qint64 lockedForMs() const;

    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    QString m_code;
    QList<Device> m_devices;
    int m_nextId = 1;
    int m_wrongCodes = 0;
    qint64 m_lockedUntil = 0;
    bool m_locked = false;
    Clock m_clock;
};
