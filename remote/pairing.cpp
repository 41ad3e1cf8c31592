/*
 * Pairs devices by a short random code and then recognises them by a long random token. tryCode()
 * checks the code, counts wrong ones and locks for a while when there are too many; a right code
 * adds a device with its own token, which deviceFor() later looks up. The devices are held in
 * m_devices until drop() or restart() removes them.
 */
#include "remote/pairing.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <memory>

namespace {

// The operating system's random source: codes and tokens must not be guessable from earlier ones.
QString randomCode() {
    QString code;
    for (int digit = 0; digit < Pairing::codeDigits; ++digit)
        code.append(QChar(u'0' + QRandomGenerator::system()->bounded(10)));
    return code;
}

QByteArray randomToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    // Fills 8 words of 32 bits; the 32 bytes encode to 43 characters without padding.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The time to compare does not tell how many leading characters were right.
bool sameText(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

Pairing::Pairing() {
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    m_clock = [started] { return started->elapsed(); };
    restart();
}

// Earlier tokens stop matching because the device list is emptied. m_nextId is left alone, so ids
// handed out before are not used again.
void Pairing::restart() {
    m_code = randomCode();
    m_devices.clear();
    m_wrongCodes = 0;
    m_locked = false;
    m_lockedUntil = 0;
}

qint64 Pairing::lockedForMs() const {
    return m_locked ? std::max<qint64>(0, m_lockedUntil - m_clock()) : 0;
}

Pairing::Answer Pairing::tryCode(const QString &code, const QString &deviceName) {
    Answer answer;
    // An expired lock is lifted here, on the next attempt, with a fresh count of wrong codes.
    if (m_locked && lockedForMs() == 0) {
        m_locked = false;
        m_wrongCodes = 0;
    }
    // While locked, even the right code is refused, and attempts do not extend the lock.
    if (m_locked) {
        answer.outcome = Outcome::Locked;
        answer.lockedForMs = lockedForMs();
        return answer;
    }
    if (!sameText(code.toUtf8(), m_code.toUtf8())) {
        ++m_wrongCodes;
        if (m_wrongCodes >= maxWrongCodes) {
            m_locked = true;
            m_lockedUntil = m_clock() + lockMs;
            answer.outcome = Outcome::Locked;
            answer.lockedForMs = lockMs;
        } else {
            answer.outcome = Outcome::WrongCode;
            answer.codesLeft = maxWrongCodes - m_wrongCodes;
        }
        return answer;
    }
    // The code itself stays valid, so further devices can pair with it until restart().
    m_wrongCodes = 0;
    Device device;
    device.id = m_nextId++;
    device.name = deviceName.simplified().left(maxNameLength);
    device.token = randomToken();
    m_devices.append(device);
    answer.outcome = Outcome::Paired;
    answer.device = device;
    return answer;
}

Pairing::Device Pairing::deviceFor(const QByteArray &token) const {
    if (!token.isEmpty()) {
        for (const Device &device : m_devices)
            if (sameText(device.token, token))
                return device;
    }
    // A default Device stands for an empty or unknown token.
    return {};
}

bool Pairing::drop(int id) {
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).id == id) {
            m_devices.removeAt(i);
            return true;
        }
    }
    return false;
}
