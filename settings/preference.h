#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// One preferences key with its type, its default and, for numbers, the range every read and write
// is clamped to. Each key is declared once (settings/preferences.h) and every reader and writer of
// that key goes through its declaration, so a hand-edited or damaged value can never reach the
// program outside its range.
template <typename T> class Preference {
public:
    Preference(const char *key, T fallback)
        : m_key(QLatin1String(key))
        , m_fallback(std::move(fallback)) {}

    template <typename U = T, typename = std::enable_if_t<std::is_arithmetic_v<U>>>
    Preference(const char *key, T fallback, T minimum, T maximum)
        : m_key(QLatin1String(key))
        , m_fallback(fallback)
        , m_minimum(minimum)
        , m_maximum(maximum) {}

    const QString &key() const { return m_key; }
    const T &fallback() const { return m_fallback; }
    T minimum() const { return m_minimum; }
    T maximum() const { return m_maximum; }

    T clamp(T value) const {
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
            return std::clamp(value, m_minimum, m_maximum);
        else
            return value;
    }

    bool isSet(const QSettings &settings) const { return settings.contains(m_key); }

    T read(const QSettings &settings) const {
        const QVariant stored = settings.value(m_key);
        if (!stored.isValid())
            return m_fallback;
        if constexpr (std::is_same_v<T, bool>) {
            return stored.toBool();
        } else if constexpr (std::is_integral_v<T>) {
            // A number too large for an integer still reads as a double, so it is clamped to the
            // range instead of reading as 0.
            bool ok = false;
            const qlonglong whole = stored.toLongLong(&ok);
            if (ok)
                return T(std::clamp<qlonglong>(whole, m_minimum, m_maximum));
            const double real = stored.toDouble(&ok);
            if (!ok || std::isnan(real))
                return m_fallback;
            return T(std::clamp<double>(real, m_minimum, m_maximum));
        } else if constexpr (std::is_floating_point_v<T>) {
            bool ok = false;
            const double real = stored.toDouble(&ok);
            return ok && !std::isnan(real) ? clamp(T(real)) : m_fallback;
        } else {
            return stored.value<T>();
        }
    }

    void write(QSettings &settings, const T &value) const {
        settings.setValue(m_key, QVariant::fromValue(clamp(value)));
    }

    void remove(QSettings &settings) const { settings.remove(m_key); }

private:
    QString m_key;
    T m_fallback;
    T m_minimum{};
    T m_maximum{};
};
