#pragma once

#include <QByteArray>
#include <QCryptographicHash>

#include <sodium.h>

// Signing as the publisher does it, with a key pair made by the test: no private key is kept
// anywhere.
namespace updatetesting {

struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};

inline KeyPair makeKeyPair() {
    KeyPair pair{QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'), QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

inline QByteArray signatureOf(const QByteArray &covered, const QByteArray &secretKey) {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(covered.constData()),
                         static_cast<unsigned long long>(covered.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature;
}

// The covered bytes followed by their signature line.
inline QByteArray signedDocument(const QByteArray &covered, const QByteArray &secretKey) {
    return covered + "signature=" + signatureOf(covered, secretKey).toBase64() + '\n';
}

// The unsigned fields of a description of installer for version, named file.
inline QByteArray describedFields(const QByteArray &version, const QByteArray &file,
                                  const QByteArray &installer) {
    return "KorlamiPDFpresenter-update 1\nversion=" + version + "\nfile=" + file +
           "\nsha256=" + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() +
           "\nsize=" + QByteArray::number(installer.size()) + '\n';
}

} // namespace updatetesting
