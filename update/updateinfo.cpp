/*
 * Turns downloaded bytes into update facts and answers questions about version order. A signed
 * description passes through a fixed order of checks: key length, format, signature, then its
 * fields, which are split up only once the signature holds. The version file takes a separate,
 * unsigned path that yields a version text and a web address. Both paths use the strict isVersion,
 * while isNewer and isSameVersion read versions more leniently. The functions keep no state apart
 * from the single start-up of libsodium.
 */
#include "update/updateinfo.h"

#include "version.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QVersionNumber>

#include <sodium.h>

#include <vector>

namespace {

constexpr char kHeader[] = "KorlamiPDFpresenter-update 1";
constexpr char kSignatureMarker[] = "\nsignature=";
constexpr qsizetype kKeyBytes = crypto_sign_PUBLICKEYBYTES;
constexpr qsizetype kSignatureBytes = crypto_sign_BYTES;
constexpr qint64 kMaxInstallerBytes = Q_INT64_C(2147483648);

// Translates at run time. The callers wrap their literals in QT_TRANSLATE_NOOP because the
// extraction tool cannot see a text that arrives here as a variable.
QString reason(const char *text) {
    return QCoreApplication::translate("UpdateManager", text);
}

// Failure as every update function reports it: false, and the reason when the caller asked for it.
bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

// The pattern is anchored at both ends, so extra text around a match, even a final line break,
// makes it fail.
bool fullyMatches(const QString &text, const char *pattern) {
    const QRegularExpression expression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
    return expression.match(text).hasMatch();
}

// The pattern alone lets through numbers too large for a version segment, which would then compare
// as no version at all.
bool isVersion(const QString &text) {
    if (!fullyMatches(text, "[0-9]+(\\.[0-9]+){1,2}"))
        return false;
    qsizetype end = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &end);
    return end == text.size() && version.segmentCount() == text.count(QLatin1Char('.')) + 1;
}

// QVersionNumber counts a longer version as greater even when it only adds zeros; without them
// 1.0.0 and 1.0 are one version, as a user reads them.
QVersionNumber comparable(const QString &text) {
    return QVersionNumber::fromString(normalizeVersion(text)).normalized();
}

// The static runs sodium_init once, on first use. A failure is remembered too, and every later
// signature then counts as not valid.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Signature and key must already have their exact lengths: crypto_sign_open is told only the total
// size and reads the key without knowing its length. parseUpdateDescription checks both first.
bool signatureValid(const QByteArray &signature, const QByteArray &covered, const QByteArray &key) {
    if (!sodiumReady())
        return false;
    // crypto_sign_open takes the signature in front of the message it covers.
    const QByteArray signedMessage = signature + covered;
    // crypto_sign_open needs somewhere to write the message it opens. That copy is dropped, since
    // the caller already holds the same bytes in covered.
    std::vector<unsigned char> message(static_cast<size_t>(signedMessage.size()));
    unsigned long long messageLength = 0;
    return crypto_sign_open(message.data(), &messageLength,
                            reinterpret_cast<const unsigned char *>(signedMessage.constData()),
                            static_cast<unsigned long long>(signedMessage.size()),
                            reinterpret_cast<const unsigned char *>(key.constData())) == 0;
}

} // namespace

QByteArray updateVerificationKey() {
    return QByteArray::fromHex(QByteArrayLiteral(KORLAMI_UPDATE_PUBLIC_KEY));
}

bool parseUpdateDescription(const QByteArray &data, const QByteArray &key, UpdateDescription *description,
                            QString *error) {
    if (key.size() != kKeyBytes) {
        return fail(error, reason(QT_TRANSLATE_NOOP("UpdateManager", "the update key is missing")));
    }
    const QByteArray document = data.left(kMaxUpdateDescriptionBytes);
    const qsizetype marker = document.indexOf(kSignatureMarker);
    if (marker < 0 || !document.startsWith(kHeader)) {
        return fail(error, reason(QT_TRANSLATE_NOOP("UpdateManager",
                                                    "the update information has an unknown format")));
    }
    // The marker begins with the line break that ends the last signed line, and the + 1 keeps that
    // break in the signed bytes. With "a=b" before the marker, marker is 3 and covered is 4 bytes
    // long.
    const QByteArray covered = document.left(marker + 1);
    // sizeof counts the terminating zero, so the marker's 11 characters give 12 and the - 1 lands
    // on the first character of the signature.
    const QByteArray signature =
        QByteArray::fromBase64(document.mid(marker + qsizetype(sizeof(kSignatureMarker)) - 1).trimmed());
    if (signature.size() != kSignatureBytes) {
        return fail(error, reason(QT_TRANSLATE_NOOP("UpdateManager", "the update signature is malformed")));
    }
    if (!signatureValid(signature, covered, key)) {
        return fail(error, reason(QT_TRANSLATE_NOOP("UpdateManager", "the update signature is not valid")));
    }

    const QString malformed =
        reason(QT_TRANSLATE_NOOP("UpdateManager", "the update information is malformed"));
    QStringList lines = QString::fromUtf8(covered).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Drops the header line. The list cannot be empty here, because the document was found to
    // start with kHeader.
    lines.removeFirst();
    QHash<QString, QString> fields;
    for (const QString &line : std::as_const(lines)) {
        // Splits at the first equals sign, so a value may contain more of them. A line without one
        // gives -1 and a line without a name gives 0; both are refused, as is a repeated name.
        // Unknown names are accepted and ignored.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = line.left(equals);
        if (equals <= 0 || fields.contains(name)) {
            return fail(error, malformed);
        }
        fields.insert(name, line.mid(equals + 1));
    }

    // An absent field reads as an empty string, which none of the checks below accepts.
    UpdateDescription parsed;
    parsed.version = fields.value(QStringLiteral("version"));
    parsed.file = fields.value(QStringLiteral("file"));
    parsed.sha256 = fields.value(QStringLiteral("sha256"));
    bool sizeIsNumber = false;
    parsed.size = fields.value(QStringLiteral("size")).toLongLong(&sizeIsNumber, 10);
    // The file pattern admits no slash, which matters because UpdateManager appends the name to
    // its folder and to the base address. The digest must be lower-case because it is later
    // compared as text with toHex output.
    if (!isVersion(parsed.version) || !fullyMatches(parsed.file, "KorlamiPDFpresenter-[0-9.]+\\.(dmg|exe)") ||
        !fullyMatches(parsed.sha256, "[0-9a-f]{64}") || !sizeIsNumber || parsed.size < 1 ||
        parsed.size > kMaxInstallerBytes) {
        return fail(error, malformed);
    }
    *description = parsed;
    if (error)
        error->clear();
    return true;
}

bool parseUpdateDescription(const QByteArray &data, UpdateDescription *description, QString *error) {
    return parseUpdateDescription(data, updateVerificationKey(), description, error);
}

QString normalizeVersion(const QString &text) {
    QString version = text.trimmed();
    if (version.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        version.remove(0, 1);
    return version;
}

bool isNewer(const QString &candidate, const QString &reference) {
    // Text after the number is tolerated here, so 1.3-beta counts as 1.3. Segments compare as
    // numbers, which makes 1.10 newer than 1.9.
    if (QVersionNumber::fromString(normalizeVersion(candidate)).segmentCount() == 0)
        return false;
    return QVersionNumber::compare(comparable(candidate), comparable(reference)) > 0;
}

bool isSameVersion(const QString &one, const QString &other) {
    // Without the segment counts, two texts that are no versions would both become empty versions
    // and compare equal.
    return QVersionNumber::fromString(normalizeVersion(one)).segmentCount() > 0 &&
           QVersionNumber::fromString(normalizeVersion(other)).segmentCount() > 0 &&
           comparable(one) == comparable(other);
}

QString installerFileName(const QString &version) {
    return QStringLiteral("KorlamiPDFpresenter-%1.exe").arg(normalizeVersion(version));
}

VersionFile parseVersionFile(const QByteArray &body) {
    VersionFile result;
    // split returns at least one element even for an empty body, so first() is valid.
    const QStringList lines =
        QString::fromUtf8(body.left(kMaxVersionFileBytes)).trimmed().split(QLatin1Char('\n'));
    result.latest = lines.first().trimmed();
    QString version = result.latest;
    if (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    // The line is shown in the offer, so it must be a version and nothing more.
    result.valid = isVersion(version);

    // The version file is not signed: its address is only ever shown in a web browser, so nothing
    // but a web address may come from it.
    if (lines.size() >= 2) {
        const QString line = lines.at(1).trimmed();
        // fromUserInput puts http before a bare host name and turns an absolute path into a file
        // address, which the scheme check then drops.
        const QUrl address = QUrl::fromUserInput(line);
        const QString scheme = address.scheme();
        if (!line.isEmpty() && address.isValid() &&
            (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
            result.downloadAddress = address;
    }
    if (result.downloadAddress.isEmpty())
        result.downloadAddress = builtInDownloadAddress(version);
    return result;
}

QString updateUserAgent() {
    return QStringLiteral("KorlamiPDFpresenter/") + QLatin1String(korlamiVersion);
}

QString builtInVersionFileAddress() {
    return QStringLiteral(KORLAMI_UPDATE_VERSION_URL);
}

QString builtInUpdateBaseAddress() {
    return QStringLiteral(KORLAMI_UPDATE_BASE_URL);
}

QUrl builtInDownloadAddress(const QString &version) {
    // The address text needs a %1 place marker, which arg replaces with the installer's file name.
    return QUrl(QStringLiteral(KORLAMI_UPDATE_DOWNLOAD_URL).arg(installerFileName(version)));
}

QUrl builtInPackageAddress() {
    return QUrl(QStringLiteral(KORLAMI_UPDATE_PACKAGE_URL));
}
