/*
 * Streams a file through SHA-256 and returns the digest as hex text.
 */
#include "settings/contenthash.h"

#include <QCryptographicHash>
#include <QFile>

QString contentHash(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read failing midway must not yield a partial file's hash.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
