// Signs arbitrary field lines with a test key so that the parser behind the signature check is
// reached; whatever it accepts must satisfy the rules of a description.
#include "fuzzsupport.h"

#include "update/updateinfo.h"

#include <QVersionNumber>

#include <sodium.h>

namespace {

struct TestKey {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

// The pair is made once, on the first call, and from a fixed seed, so that a saved input gives the
// same signed document in every run. The library has to be initialised before it makes the keys.
const TestKey &testKey() {
    static const TestKey key = [] {
        TestKey made{};
        const unsigned char seed[crypto_sign_SEEDBYTES] = {42};
        if (sodium_init() < 0 || crypto_sign_seed_keypair(made.publicKey, made.secretKey, seed) != 0)
            std::abort();
        return made;
    }();
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The input continues the header line, so the rest of that line and every field line are open
    // to mutation.
    QByteArray document = QByteArray("KorlamiPDFpresenter-update 1") +
                          QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    // Without this line break the signature would be glued to the last field instead of starting a
    // line.
    if (!document.endsWith('\n'))
        document.append('\n');
    // The signed part ends with the line break before the first line that starts with signature=.
    // The search runs on a copy with that text added, so it always finds one: normally the added
    // one, which covers the whole document. If the input brings such a line itself, only the part
    // before it is signed.
    const QByteArray covered = document.left(QByteArray(document + "signature=").indexOf("\nsignature=") + 1);
    unsigned char signature[crypto_sign_BYTES];
    // The length is not asked for, as a detached signature has a fixed size.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(covered.constData()),
                         static_cast<unsigned long long>(covered.size()), testKey().secretKey);
    document +=
        "signature=" + QByteArray(reinterpret_cast<const char *>(signature), sizeof(signature)).toBase64() +
        '\n';

    const QByteArray key(reinterpret_cast<const char *>(testKey().publicKey), sizeof(testKey().publicKey));
    UpdateDescription description;
    QString error;
    if (!parseUpdateDescription(document, key, &description, &error)) {
        // The description started empty, so anything in it now was left behind by a rejected
        // document.
        if (error.isEmpty() || !description.isEmpty())
            fuzz::fail("a rejected description changed the result or gave no reason", error);
        return 0;
    }
    // 1.2 has two segments and 1.2.3 has three, which are both allowed; 7 has one and is not.
    const int segments = QVersionNumber::fromString(description.version).segmentCount();
    const bool fileOk = description.file.startsWith(QStringLiteral("KorlamiPDFpresenter-")) &&
                        (description.file.endsWith(QStringLiteral(".exe")) ||
                         description.file.endsWith(QStringLiteral(".dmg")));
    // The checksum needs 64 characters and no upper-case letters. The size may be 2147483648
    // itself, but not one byte more.
    if (segments < 2 || segments > 3 || !fileOk || description.sha256.size() != 64 ||
        description.sha256 != description.sha256.toLower() || description.size < 1 ||
        description.size > Q_INT64_C(2147483648) || !error.isEmpty())
        fuzz::fail("an accepted description breaks the rules",
                   description.version + QLatin1Char(' ') + description.file + QLatin1Char(' ') +
                       description.sha256 + QLatin1Char(' ') + QString::number(description.size));
    return 0;
}
