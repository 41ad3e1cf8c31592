#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The update functions that can fail return false and put the reason into their error argument,
// which may be null and is emptied on success. Reasons are translated in the context
// "UpdateManager" and are lower-case fragments without a full stop, for the dialogs to embed.

// What a verified update description states about one installer.
struct UpdateDescription {
    QString version; // two or three dot-separated numbers
    QString file;    // installer file name
    QString sha256;  // 64 lower-case hexadecimal digits
    qint64 size = 0; // installer size in bytes, 1 to 2^31

    bool isEmpty() const { return file.isEmpty(); }
};

// The most of a downloaded update description that is ever looked at.
inline constexpr qint64 kMaxUpdateDescriptionBytes = 16384;
// The most of a downloaded version file that is ever looked at.
inline constexpr qint64 kMaxVersionFileBytes = 16384;

// The compiled-in public key that verifies update descriptions (normally 32 bytes).
QByteArray updateVerificationKey();

// Verifies the signature of a downloaded description with key and parses it. On success fills
// description and empties error; on failure leaves description untouched and returns false with the
// reason in error. Bytes beyond kMaxUpdateDescriptionBytes are not looked at.
bool parseUpdateDescription(const QByteArray &data, const QByteArray &key, UpdateDescription *description,
                            QString *error);
// The same with the compiled-in key.
bool parseUpdateDescription(const QByteArray &data, UpdateDescription *description, QString *error);

// The text trimmed, with one leading "v" or "V" removed.
QString normalizeVersion(const QString &text);

// True when candidate is a version and compares greater than reference, segment by segment; trailing
// zero segments count for nothing, so 1.0.0 is not newer than 1.0.
bool isNewer(const QString &candidate, const QString &reference);
// True when both are versions that compare equal in the same way (1.3.0 and v1.3).
bool isSameVersion(const QString &one, const QString &other);

// "KorlamiPDFpresenter-<version>.exe" for the normalized version.
QString installerFileName(const QString &version);

// The advisory version file: the latest version on its first line, an optional manual download
// address on its second.
struct VersionFile {
    QString latest;       // first line as published, trimmed (it may start with "v")
    bool valid = false;   // latest names a version; a failed request is never valid
    QUrl downloadAddress; // the second line when usable, else the built-in address for latest
};

// Parses the body of a successfully fetched version file; bytes beyond kMaxVersionFileBytes are not
// looked at.
VersionFile parseVersionFile(const QByteArray &body);

// The User-Agent of every update request: the program and its version.
QString updateUserAgent();

// The publisher's built-in addresses.
QString builtInVersionFileAddress();
QString builtInUpdateBaseAddress();
QUrl builtInDownloadAddress(const QString &version);
// Where users of a build installed by the system's package manager learn how to get a new version.
QUrl builtInPackageAddress();
