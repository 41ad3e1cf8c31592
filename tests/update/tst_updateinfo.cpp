/*
 * Checks how signed update descriptions, version numbers and version files are read, without a
 * network. Each data function fills a table of inputs and expected results, and the test function
 * of the same name runs once per row. The description rows are signed while the table is built,
 * with a key pair made once at start-up and shared by the whole run. Rejected descriptions must
 * leave the caller's data as it was, while a rejected version file still yields its text and a
 * built-in address.
 */
#include "update/updateinfo.h"

#include "testpdf.h"
#include "updatetesting.h"

#include <QTest>

#include <sodium.h>

using namespace updatetesting;

namespace {

// 29 bytes long with its line feed; the row "more on the header line" cuts off exactly that many,
// so the two must change together.
const QByteArray kHeader = "KorlamiPDFpresenter-update 1\n";
// 64 lower-case hexadecimal digits, the form the parser accepts; the upper-case and 63-digit rows
// are derived from it.
const QByteArray kSha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Builds the text that gets signed, without a signature line. The version goes into both the
// version and the file line, so a row that changes it keeps the two in step. Values are not
// checked, which lets rows pass in bad ones.
QByteArray fields(const QByteArray &version = "1.2", const QByteArray &size = "1234",
                  const QByteArray &sha = kSha) {
    return kHeader + "version=" + version + "\nfile=KorlamiPDFpresenter-" + version + ".exe\nsha256=" + sha +
           "\nsize=" + size + '\n';
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a test with its table
// through the _data suffix, so renaming one slot means renaming the other.
class TestUpdateInfo final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parsesOnlySignedWellFormedDescriptions_data();
    void parsesOnlySignedWellFormedDescriptions();
    void compiledInKeyIsAPublicKey();
    void comparesVersions_data();
    void comparesVersions();
    void namesInstallers();
    void readsVersionFile_data();
    void readsVersionFile();

private:
    // Filled in initTestCase and only read afterwards. The tables need it too, and they are built
    // after initTestCase has run.
    KeyPair m_keys;
};

void TestUpdateInfo::initTestCase() {
    testpdf::isolateUserFolders();
    // sodium_init returns 0 the first time, 1 when the library is already set up and -1 on
    // failure, so 1 has to pass as well. It comes before the key pair because libsodium must be
    // set up before its other functions are used.
    QVERIFY(sodium_init() >= 0);
    m_keys = makeKeyPair();
}

// An empty error marks a row that must parse. In rows with an error the version and size columns
// are placeholders: the test then compares with the values the description held before the call.
void TestUpdateInfo::parsesOnlySignedWellFormedDescriptions_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("size");

    const QByteArray key = m_keys.publicKey;
    // Signs whatever text it is given, well formed or not. Rows with bad fields therefore pass the
    // signature check and fail for the field itself, which the expected "malformed" message
    // confirms.
    const auto sign = [this](const QByteArray &covered) { return signedDocument(covered, m_keys.secretKey); };
    const QString ok;
    const QString badKey = "the update key is missing";
    const QString unknown = "the update information has an unknown format";
    const QString badSignature = "the update signature is malformed";
    const QString invalid = "the update signature is not valid";
    const QString malformed = "the update information is malformed";
    const QByteArray valid = sign(fields());

    QTest::newRow("valid") << valid << key << ok << "1.2" << qint64(1234);
    // Edits the document after signing, so the text still parses as fields but no longer matches
    // its signature.
    QByteArray changed = valid;
    changed.replace("size=1234", "size=1235");
    QTest::newRow("field changed after signing") << changed << key << invalid << "" << qint64(0);
    QTest::newRow("signed with another key")
        << valid << makeKeyPair().publicKey << invalid << "" << qint64(0);
    QTest::newRow("trailing line feed") << valid + "\n" << key << ok << "1.2" << qint64(1234);
    QTest::newRow("trailing spaces") << valid.chopped(1) + "   " << key << ok << "1.2" << qint64(1234);
    QByteArray spaced = valid;
    // The added blanks stand after the signed text, so the signature still matches; they only have
    // to be skipped before decoding it.
    spaced.replace("signature=", "signature= \t");
    QTest::newRow("spaces before the signature") << spaced << key << ok << "1.2" << qint64(1234);
    QTest::newRow("reordered fields")
        << sign(kHeader + "size=99\nsha256=" + kSha + "\nfile=KorlamiPDFpresenter-2.0.exe\nversion=2.0\n")
        << key << ok << "2.0" << qint64(99);
    // Unknown keys are ignored, so later descriptions can carry more fields and still be read.
    QTest::newRow("extra key") << sign(fields() + "channel=beta\n") << key << ok << "1.2" << qint64(1234);
    QTest::newRow("empty lines") << sign(fields() + "\n\n") << key << ok << "1.2" << qint64(1234);
    // mid(29) drops the usual header line and leaves the fields. The result shows that text after
    // "update 1" on the header line is tolerated.
    QTest::newRow("more on the header line")
        << sign("KorlamiPDFpresenter-update 1.7 beta\n" + fields().mid(29)) << key << ok << "1.2"
        << qint64(1234);
    // Written out in full because fields() always names an .exe file.
    QTest::newRow("dmg installer") << sign(kHeader +
                                           "version=1.3\nfile=KorlamiPDFpresenter-1.3.dmg\nsha256=" + kSha +
                                           "\nsize=10\n")
                                   << key << ok << "1.3" << qint64(10);
    // The repeated line holds the same value as the first, so it is the repetition that is refused
    // and not a contradiction.
    QTest::newRow("duplicated key") << sign(fields() + "version=1.2\n") << key << malformed << ""
                                    << qint64(0);
    QTest::newRow("line without equals")
        << sign(fields() + "channel\n") << key << malformed << "" << qint64(0);
    QTest::newRow("line starting with equals")
        << sign(fields() + "=x\n") << key << malformed << "" << qint64(0);
    // Line ends are changed before signing, so the signature covers the carriage returns and the
    // failure comes from the fields.
    QByteArray crlf = fields();
    crlf.replace("\n", "\r\n");
    QTest::newRow("CR LF line ends") << sign(crlf) << key << malformed << "" << qint64(0);
    // This row and the next ones fix the shape of a version: two or three numeric segments. One
    // segment or four are refused.
    QTest::newRow("version 1") << sign(fields("1")) << key << malformed << "" << qint64(0);
    QTest::newRow("version 1.2.3") << sign(fields("1.2.3")) << key << ok << "1.2.3" << qint64(1234);
    QTest::newRow("version 1.2.3.4") << sign(fields("1.2.3.4")) << key << malformed << "" << qint64(0);
    // 2147483648 is one more than the largest 32-bit int, so the segment cannot be held.
    QTest::newRow("version segment beyond int")
        << sign(fields("2147483648.1")) << key << malformed << "" << qint64(0);
    // The version is handed on as written, "01.02", and not rewritten as 1.2.
    QTest::newRow("version with leading zeros")
        << sign(fields("01.02")) << key << ok << "01.02" << qint64(1234);
    QTest::newRow("version with letters") << sign(fields("1.2b")) << key << malformed << "" << qint64(0);
    QTest::newRow("upper-case sha256")
        << sign(fields("1.2", "1234", kSha.toUpper())) << key << malformed << "" << qint64(0);
    QTest::newRow("short sha256") << sign(fields("1.2", "1234", kSha.chopped(1))) << key << malformed << ""
                                  << qint64(0);
    QTest::newRow("missing file") << sign(kHeader + "version=1.2\nsha256=" + kSha + "\nsize=5\n") << key
                                  << malformed << "" << qint64(0);
    // The accepted sizes run from 1 to 2147483648 (2 GiB), both included; the rows test each limit
    // and the value just outside it.
    QTest::newRow("size 0") << sign(fields("1.2", "0")) << key << malformed << "" << qint64(0);
    QTest::newRow("size 1") << sign(fields("1.2", "1")) << key << ok << "1.2" << qint64(1);
    QTest::newRow("size 2147483648") << sign(fields("1.2", "2147483648")) << key << ok << "1.2"
                                     << qint64(2147483648);
    QTest::newRow("size 2147483649") << sign(fields("1.2", "2147483649")) << key << malformed << ""
                                     << qint64(0);
    QTest::newRow("size not a number") << sign(fields("1.2", "12kB")) << key << malformed << "" << qint64(0);
    // Twenty nines exceed even an unsigned 64-bit number (about 1.8e19), so the conversion itself
    // has to fail rather than wrap to a size that looks valid.
    QTest::newRow("size beyond 64 bits")
        << sign(fields("1.2", "99999999999999999999")) << key << malformed << "" << qint64(0);
    // A public key has 32 bytes. One byte less, one more or none at all must give the key message,
    // although the document is good.
    QTest::newRow("key of 31 bytes") << valid << key.left(31) << badKey << "" << qint64(0);
    QTest::newRow("key of 33 bytes") << valid << key + 'x' << badKey << "" << qint64(0);
    QTest::newRow("no key") << valid << QByteArray() << badKey << "" << qint64(0);
    const QByteArray covered = fields();
    // A signature has 64 bytes. With 63 or 65 the base64 is still sound, so the length is what
    // gets refused, with a message different from that for a well-sized signature that does not
    // match.
    QTest::newRow("signature of 63 bytes")
        << covered + "signature=" + signatureOf(covered, m_keys.secretKey).left(63).toBase64() + "\n"
        << key << badSignature << "" << qint64(0);
    QTest::newRow("signature of 65 bytes")
        << covered + "signature=" + QByteArray(signatureOf(covered, m_keys.secretKey) + 'x').toBase64() + "\n"
        << key << badSignature << "" << qint64(0);
    QTest::newRow("no signature") << covered << key << unknown << "" << qint64(0);
    // Nothing precedes the signature line here, so there is no header to recognise and the format
    // counts as unknown.
    QTest::newRow("signature on the first line")
        << "signature=" + signatureOf(covered, m_keys.secretKey).toBase64() << key << unknown << ""
        << qint64(0);
    // Changing the header also breaks the signature, yet the expected message is about the format:
    // the header is judged before the signature.
    QByteArray otherHeader = valid;
    otherHeader.replace("update 1", "update 2");
    QTest::newRow("other header") << otherHeader << key << unknown << "" << qint64(0);
    // The signature line lies beyond the bytes that are ever read.
    QTest::newRow("document longer than 16384 bytes")
        << sign(fields() + "notes=" + QByteArray(16384, 'x') + '\n') << key << unknown << "" << qint64(0);
    // The signed text takes 156 bytes of fields and 16007 of notes, 16163 in all, which leaves 221
    // for the signature line. Spaces then fill the document to exactly 16384 bytes.
    QByteArray atLimit = sign(fields() + "notes=" + QByteArray(16000, 'x') + '\n');
    atLimit.append(QByteArray(16384 - atLimit.size(), ' '));
    QTest::newRow("document of exactly 16384 bytes") << atLimit << key << ok << "1.2" << qint64(1234);
    // "garbage" begins at byte 16884, past the limit, so it must not affect the result.
    QTest::newRow("white space beyond 16384 bytes")
        << atLimit + QByteArray(500, ' ') + "garbage" << key << ok << "1.2" << qint64(1234);
}

void TestUpdateInfo::parsesOnlySignedWellFormedDescriptions() {
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, key);
    QFETCH(QString, error);
    QFETCH(QString, version);
    QFETCH(qint64, size);

    // No row expects any of these values, so a field written during a failed parse shows up in the
    // comparisons below.
    const UpdateDescription before{"9.9", "KorlamiPDFpresenter-9.9.exe", QString(64, 'f'), 7};
    UpdateDescription description = before;
    // Starts non-empty so that the success branch can prove that parsing clears it.
    QString message = "untouched";
    const bool parsed = parseUpdateDescription(document, key, &description, &message);
    // The reason is optional.
    UpdateDescription again = before;
    QCOMPARE(parseUpdateDescription(document, key, &again, nullptr), parsed);
    QCOMPARE(again.version, description.version);
    if (error.isEmpty()) {
        QVERIFY2(parsed, qPrintable(message));
        QVERIFY(message.isEmpty());
        QCOMPARE(description.version, version);
        // The dot after the version keeps 1.2 from matching a file for 1.20. The ending stays open
        // because both .exe and .dmg occur.
        QVERIFY(description.file.startsWith("KorlamiPDFpresenter-" + version + '.'));
        QCOMPARE(description.sha256, QString::fromLatin1(kSha));
        QCOMPARE(description.size, size);
    } else {
        QVERIFY(!parsed);
        QCOMPARE(message, error);
        QCOMPARE(description.version, before.version);
        QCOMPARE(description.file, before.file);
        QCOMPARE(description.sha256, before.sha256);
        QCOMPARE(description.size, before.size);
    }
}

// Signs with the test's own key and passes no key to the parser. "Not valid" instead of "the
// update key is missing" shows that the built-in key was usable and simply did not match.
void TestUpdateInfo::compiledInKeyIsAPublicKey() {
    QCOMPARE(updateVerificationKey().size(), qsizetype(crypto_sign_PUBLICKEYBYTES));
    UpdateDescription description;
    QString error;
    QVERIFY(!parseUpdateDescription(signedDocument(fields(), m_keys.secretKey), &description, &error));
    QCOMPARE(error, QString("the update signature is not valid"));
    QVERIFY(description.isEmpty());
}

// Newer and same are separate columns because both can be false: for an older candidate, and for
// text that is no version.
void TestUpdateInfo::comparesVersions_data() {
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("same");
    QTest::newRow("V2.0 over 1.0") << "V2.0"
                                   << "1.0" << true << false;
    QTest::newRow("v1.1 with spaces") << "  v1.1 \n"
                                      << "1.0" << true << false;
    QTest::newRow("same") << "1.0"
                          << "1.0" << false << true;
    QTest::newRow("older") << "0.9"
                           << "1.0" << false << false;
    // Segments compare as numbers, 10 over 9; compared as text, "1.10" would sort before "1.9".
    QTest::newRow("numeric segments") << "1.10"
                                      << "1.9" << true << false;
    // Absent segments count as zero, so 1.0 equals 1.0.0. By the same rule 1.2.1 beats 1.2, since
    // 1 is greater than 0.
    QTest::newRow("trailing zero is the same") << "1.0.0"
                                               << "1.0" << false << true;
    QTest::newRow("without the trailing zero") << "1.2"
                                               << "1.2.0" << false << true;
    QTest::newRow("longer and greater") << "1.2.1"
                                        << "1.2" << true << false;
    // The second segment decides, 3 over 2, before the third is looked at.
    QTest::newRow("shorter and greater") << "1.3"
                                         << "1.2.9" << true << false;
    QTest::newRow("no digits") << "latest"
                               << "1.0" << false << false;
    QTest::newRow("empty") << ""
                           << "1.0" << false << false;
    QTest::newRow("two v") << "vv2.0"
                           << "1.0" << false << false;
}

void TestUpdateInfo::comparesVersions() {
    QFETCH(QString, candidate);
    QFETCH(QString, reference);
    QFETCH(bool, newer);
    QFETCH(bool, same);
    QCOMPARE(isNewer(candidate, reference), newer);
    QCOMPARE(isSameVersion(candidate, reference), same);
    // Equality must hold in both directions, also when the two sides differ in length.
    QCOMPARE(isSameVersion(reference, candidate), same);
}

void TestUpdateInfo::namesInstallers() {
    QCOMPARE(normalizeVersion(" v1.2 "), QString("1.2"));
    QCOMPARE(normalizeVersion("V3"), QString("3"));
    // Only one leading v is removed, which is why "vv2.0" counts as no version in the comparison
    // table.
    QCOMPARE(normalizeVersion("vv1"), QString("v1"));
    QCOMPARE(installerFileName("v1.2"), QString("KorlamiPDFpresenter-1.2.exe"));
    QCOMPARE(installerFileName("1.2.3"), QString("KorlamiPDFpresenter-1.2.3.exe"));
}

// Rows with valid set to false still expect the trimmed first line in latest and the built-in
// address, so the caller gets both even for a refused version.
void TestUpdateInfo::readsVersionFile_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("address"); // empty: the built-in address for latest

    QTest::newRow("version and address")
        << QByteArray("1.3\nhttps://example.org/get/setup.exe\n") << true << "1.3"
        << "https://example.org/get/setup.exe";
    QTest::newRow("v1.3 and empty line") << QByteArray("v1.3\n\n") << true << "v1.3"
                                         << "";
    // Both lines are trimmed of blanks and carriage returns, and everything after the second line
    // is ignored.
    QTest::newRow("CR LF and blanks")
        << QByteArray("  v1.4\r\n  https://example.org/x  \r\nignored\n") << true << "v1.4"
        << "https://example.org/x";
    QTest::newRow("version only") << QByteArray("2.0") << true << "2.0"
                                  << "";
    // The line is shown to the user, so it is a version and nothing else.
    QTest::newRow("trailing text") << QByteArray("1.5-beta\n") << false << "1.5-beta"
                                   << "";
    QTest::newRow("markup after the version")
        << QByteArray("1.2<a href=\"file:///etc/passwd\">release notes</a>\n") << false
        << "1.2<a href=\"file:///etc/passwd\">release notes</a>"
        << "";
    QTest::newRow("one segment") << QByteArray("2\n") << false << "2"
                                 << "";
    QTest::newRow("four segments") << QByteArray("1.2.3.4\n") << false << "1.2.3.4"
                                   << "";
    // Stricter than isNewer, which accepts "V2.0": here only a lower-case v may precede the
    // digits.
    QTest::newRow("upper-case V") << QByteArray("V1.3\n") << false << "V1.3"
                                  << "";
    QTest::newRow("no digits") << QByteArray("unknown\n") << false << "unknown"
                               << "";
    QTest::newRow("empty") << QByteArray("\n  \n") << false << ""
                           << "";
    // An address without a scheme is completed with http, not https.
    QTest::newRow("address without scheme") << QByteArray("1.3\nexample.org/x\n") << true << "1.3"
                                            << "http://example.org/x";
    // A refused address does not make the file invalid; the version stands and the download falls
    // back to the built-in address.
    QTest::newRow("local file refused") << QByteArray("1.3\nfile:///tmp/setup.exe\n") << true << "1.3"
                                        << "";
    QTest::newRow("other scheme refused") << QByteArray("1.3\njavascript:alert(1)\n") << true << "1.3"
                                          << "";
}

void TestUpdateInfo::readsVersionFile() {
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);
    QFETCH(QString, latest);
    QFETCH(QString, address);

    const VersionFile file = parseVersionFile(body);
    QCOMPARE(file.valid, valid);
    QCOMPARE(file.latest, latest);
    if (address.isEmpty()) {
        // Drops one lower-case v, so "v1.3" gives the address for 1.3, while the refused "V1.3" is
        // passed on unchanged.
        QCOMPARE(file.downloadAddress, builtInDownloadAddress(latest.mid(latest.startsWith('v') ? 1 : 0)));
        if (valid) {
            // Only for valid versions, as a refused line such as the markup row need not produce a
            // usable file name.
            QVERIFY(file.downloadAddress.scheme() == "https");
            QVERIFY(file.downloadAddress.path().endsWith(installerFileName(latest)));
        }
    } else {
        QCOMPARE(file.downloadAddress, QUrl(address));
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included after it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdateInfo)
#include "tst_updateinfo.moc"
