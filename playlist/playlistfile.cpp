#include "playlist/playlistfile.h"

#include "notes/notesstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace {

constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;
constexpr qint64 kChunkBytes = 1024 * 1024;
constexpr int kMaxMinutes = 600;
constexpr int kMaxMode = 2;
constexpr char kPackageMagic[] = "KORLAMIPACK1\n";
constexpr qsizetype kPackageMagicBytes = sizeof(kPackageMagic) - 1;
constexpr qsizetype kLengthBytes = 4;
// Folders tried for one import: the asked one, then "-2" up to this number.
constexpr int kImportFolderChoices = 100;

QString nativePath(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// JSON numbers arrive as doubles of any magnitude: clamp before converting, since converting an
// out-of-range double to int is undefined. Anything that is not a number reads as 0.
int clampedNumber(const QJsonValue &value, int highest) {
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!(number >= 0))
        return 0;
    if (number > highest)
        return highest;
    return static_cast<int>(number);
}

// The start mode only means something together with a countdown, and the writers drop it without
// one; reading it the same way keeps a file and its copy equal. The talk's budgets are optional:
// an item without them, or with something else than an object under their key, has none.
PlaylistEntry makeEntry(const QString &path, const QJsonObject &item) {
    const int minutes = clampedNumber(item.value(QLatin1String("minutes")), kMaxMinutes);
    const int mode = minutes > 0 ? clampedNumber(item.value(QLatin1String("start")), kMaxMode) : 0;
    return {path, minutes, mode, TalkBudgets::fromJson(item.value(QLatin1String("budgets")).toObject())};
}

// Writes the countdown and, when there are any, the budgets; an entry without either writes what
// earlier versions wrote, so their readers take the file as before.
void putCountdown(QJsonObject *item, const PlaylistEntry &entry) {
    if (!entry.budgets.isEmpty())
        item->insert(QLatin1String("budgets"), entry.budgets.toJson());
    if (entry.minutes <= 0)
        return;
    item->insert(QLatin1String("minutes"), std::min(entry.minutes, kMaxMinutes));
    if (entry.mode > 0)
        item->insert(QLatin1String("start"), std::min(entry.mode, kMaxMode));
}

// Reads up to limit bytes. Asking the device for the whole limit at once would reserve that much
// memory for every small file.
QByteArray readAtMost(QIODevice *device, qint64 limit) {
    QByteArray data;
    while (data.size() < limit) {
        const QByteArray part = device->read(std::min<qint64>(limit - data.size(), 64 * 1024));
        if (part.isEmpty())
            break;
        data += part;
    }
    return data;
}

// Opens path for reading only when it is a regular file; returns the reason when it cannot. Opening
// a named pipe for reading would wait for a writer forever, so the file is opened without waiting
// and checked before any read; a folder or a device is refused as well.
QString openRegularFile(QFile *file, const QString &path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return QCoreApplication::translate("PlaylistFile", "not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file->errorString();
    }
    return {};
#else
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return QCoreApplication::translate("PlaylistFile", "not a regular file");
    file->setFileName(path);
    return file->open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? QString() : file->errorString();
#endif
}

// Writes all of data. A write the system cuts short reports no error itself; the next one fails
// with the reason (a full disk, the file size limit), which the device then carries.
bool writeAll(QIODevice *device, const char *data, qint64 size) {
    while (size > 0) {
        const qint64 written = device->write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool writeAll(QIODevice *device, const QByteArray &data) {
    return writeAll(device, data.constData(), data.size());
}

bool isExistingFile(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Reads "size" of a package item; -1 for anything that cannot be a byte count. Integers are kept
// exactly by the JSON parser, fractional values are truncated.
qint64 itemSize(const QJsonValue &value) {
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    if (!(number >= 0) || number >= 9223372036854775808.0)
        return -1;
    const qint64 exact = value.toInteger(-1);
    return exact >= 0 ? exact : static_cast<qint64>(number);
}

// The name a packaged PDF is unpacked under: only the last path component, with every character
// that could name another folder or a device turned into "_".
QString safeFileName(const QString &name) {
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString result = name.mid(cut + 1);
    for (QChar &c : result) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (result.isEmpty() || result == QLatin1String(".") || result == QLatin1String(".."))
        return QStringLiteral("document.pdf");
    return result;
}

enum class CopyResult { Done, SourceEnded, TargetFailed, Cancelled };

// Counts the bytes of a package job for its progress report.
struct ProgressCounter {
    const PackageProgress &report;
    qint64 total = 0;
    qint64 done = 0;

    bool add(qint64 bytes) {
        done += bytes;
        return !report || report(done, total);
    }
};

// Copies exactly size bytes through buffer, in chunks small enough to keep memory flat; hash, when
// given, takes them in too.
CopyResult copyBytes(QIODevice *from, QIODevice *to, qint64 size, QByteArray *buffer,
                     ProgressCounter *progress, QCryptographicHash *hash = nullptr) {
    qint64 remaining = size;
    while (remaining > 0) {
        const qint64 wanted = std::min(remaining, kChunkBytes);
        if (buffer->size() < wanted)
            buffer->resize(wanted);
        const qint64 got = from->read(buffer->data(), wanted);
        if (got <= 0)
            return CopyResult::SourceEnded;
        if (!writeAll(to, buffer->constData(), got))
            return CopyResult::TargetFailed;
        if (hash)
            hash->addData(QByteArrayView(buffer->constData(), got));
        remaining -= got;
        if (!progress->add(got))
            return CopyResult::Cancelled;
    }
    return CopyResult::Done;
}

struct PackageItem {
    QString name;
    qint64 size = 0;
    QJsonObject object;
    // The byte size of the item's speaker notes after the last PDF, 0 without.
    qint64 notes = 0;
};

// The speaker notes of the PDF at path as they travel in a package: the operator's notes file for
// exactly these bytes, empty when there is none. Only an operator who ever wrote notes pays for
// the reading of the PDF this takes.
QByteArray packagedNotes(const NotesStore &store, const QString &path, ProgressCounter *progress,
                         bool *cancelled) {
    if (QDir(store.folder()).isEmpty(QDir::Files))
        return {};
    QFile file;
    if (!openRegularFile(&file, path).isEmpty())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer;
    for (;;) {
        const QByteArray part = file.read(kChunkBytes);
        if (part.isEmpty())
            break;
        hash.addData(part);
        if (!progress->add(part.size())) {
            *cancelled = true;
            return {};
        }
    }
    return store.packageBlob(QString::fromLatin1(hash.result().toHex()));
}

// A name for the import folder that stays inside "imports": no separators, and never a name made
// of dots only, which would mean this folder or its parent (Windows also drops trailing dots).
QString safeFolderName(const QString &name) {
    QString result = name;
    for (QChar &c : result) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    const bool onlyDots =
        std::all_of(result.cbegin(), result.cend(), [](QChar c) { return c == QLatin1Char('.'); });
    return onlyDots ? QStringLiteral("package") : result;
}

// Moves a file over another, replacing it (or a link standing there) in one step where the system
// can; the two are in the same file system, so nothing is copied.
bool replaceFile(const QString &from, const QString &to) {
#ifdef Q_OS_UNIX
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    const QFileInfo target(to);
    if ((target.exists() || target.isSymLink()) && !QFile::remove(to))
        return false;
    return QFile::rename(from, to);
#endif
}

// A folder that already holds files may take the unpacked ones only if none of them would replace
// a file still in use, nor a folder.
bool mayTakeFiles(const QString &folder, const QStringList &names, const QSet<QString> &inUse) {
    const QDir dir(folder);
    return std::none_of(names.cbegin(), names.cend(), [&](const QString &name) {
        const QString target = dir.absoluteFilePath(name);
        const QFileInfo info(target);
        return inUse.contains(target) || (info.isDir() && !info.isSymLink());
    });
}

// Puts the completely unpacked files of staging in place: in folder when that is free or none of
// its files in use would be replaced, else in the first free "folder-2", "folder-3", ... Returns
// the folder they went to, empty when none could take them.
QString placeUnpacked(QTemporaryDir *staging, const QStringList &names, const QString &folder,
                      const QSet<QString> &inUse) {
    for (int choice = 1; choice <= kImportFolderChoices; ++choice) {
        const QString candidate = choice == 1 ? folder : folder + QStringLiteral("-%1").arg(choice);
        const QFileInfo info(candidate);
        if (!info.exists() && !info.isSymLink()) {
            if (!QDir().rename(staging->path(), candidate))
                continue;
            staging->setAutoRemove(false);
            return candidate;
        }
        // A link could lead out of the imports; only a real folder is filled.
        if (!info.isDir() || info.isSymLink() || !mayTakeFiles(candidate, names, inUse))
            continue;
        const QDir from(staging->path());
        const QDir to(candidate);
        for (const QString &name : names) {
            if (!replaceFile(from.absoluteFilePath(name), to.absoluteFilePath(name)))
                return {};
        }
        return candidate;
    }
    return {};
}

} // namespace

QString packageCancelledText() {
    return QCoreApplication::translate("PlaylistFile", "The package work was cancelled.");
}

QString defaultImportFolder(const QString &packagePath) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base + QStringLiteral("/imports/") + safeFolderName(QFileInfo(packagePath).completeBaseName());
}

QString readPlaylistFile(const QString &path, QList<PlaylistEntry> *entries) {
    entries->clear();
    QFile file;
    if (const QString reason = openRegularFile(&file, path); !reason.isEmpty())
        return QCoreApplication::translate("PlaylistFile", "The playlist file could not be read: %1")
            .arg(reason);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(readAtMost(&file, kMaxDocumentBytes), &parseError);
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        root.value(QLatin1String("format")).toString() != QLatin1String("KorlamiPlaylist"))
        return QCoreApplication::translate("PlaylistFile", "This is not an Korlami playlist file.");

    const QDir folder = QFileInfo(path).absoluteDir();
    const QJsonArray items = root.value(QLatin1String("items")).toArray();
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        QString pdf = item.value(QLatin1String("path")).toString();
        const QString relative = item.value(QLatin1String("relative")).toString();
        if (!isExistingFile(pdf) && !relative.isEmpty()) {
            const QString moved = folder.filePath(relative);
            if (isExistingFile(moved))
                pdf = moved;
        }
        // No file system can hold a name with a NUL character, and such a name has no absolute
        // form: it is skipped like an empty one.
        if (pdf.isEmpty() || pdf.contains(QChar(0)))
            continue;
        if (entries->size() == maxPlaylistEntries) {
            entries->clear();
            return QCoreApplication::translate("PlaylistFile",
                                               "This playlist file lists more than %1 files. A playlist "
                                               "can hold at most %1.")
                .arg(maxPlaylistEntries);
        }
        entries->append(makeEntry(QFileInfo(pdf).absoluteFilePath(), item));
    }
    return {};
}

QString writeToPlaylistFile(const QString &path, const QList<PlaylistEntry> &entries) {
    const QDir folder = QFileInfo(path).absoluteDir();
    QJsonArray items;
    for (const PlaylistEntry &entry : entries) {
        const QString absolute = QFileInfo(entry.path).absoluteFilePath();
        QJsonObject item;
        item.insert(QLatin1String("path"), absolute);
        item.insert(QLatin1String("relative"), folder.relativeFilePath(absolute));
        putCountdown(&item, entry);
        items.append(item);
    }
    QJsonObject root;
    root.insert(QLatin1String("format"), QLatin1String("KorlamiPlaylist"));
    root.insert(QLatin1String("version"), 1);
    root.insert(QLatin1String("items"), items);

    // Unbuffered, so a full disk fails the write itself with its own reason; a buffered write
    // would only fail inside commit, which then reports no usable reason.
    QSaveFile file(path);
    const auto writeError = [&file] {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QCoreApplication::translate("PlaylistFile", "The playlist file could not be written: %1")
            .arg(reason);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return writeError();
    const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (!writeAll(&file, data))
        return writeError();
    if (!file.commit())
        return QCoreApplication::translate("PlaylistFile", "The playlist file could not be written: %1")
            .arg(file.errorString());
    return {};
}

QString writeToPackage(const QString &path, const QList<PlaylistEntry> &entries, int *missing,
                       const PackageProgress &progress) {
    *missing = 0;
    struct Kept {
        QString path;
        qint64 size;
    };
    QList<Kept> kept;
    QJsonArray items;
    QList<QByteArray> notes;
    const NotesStore store;
    const bool anyNotes = !QDir(store.folder()).isEmpty(QDir::Files);
    ProgressCounter counter{progress};
    if (anyNotes) {
        for (const PlaylistEntry &entry : entries)
            counter.total += QFileInfo(entry.path).isFile() ? QFileInfo(entry.path).size() : 0;
    }
    for (const PlaylistEntry &entry : entries) {
        const QFileInfo info(entry.path);
        if (entry.path.isEmpty() || !info.isFile()) {
            ++*missing;
            continue;
        }
        kept.append({info.absoluteFilePath(), info.size()});
        QJsonObject item;
        item.insert(QLatin1String("name"), info.fileName());
        item.insert(QLatin1String("size"), info.size());
        putCountdown(&item, entry);
        // The notes follow all the PDFs, so a reader that knows nothing of them still finds every
        // PDF where it was and ignores the rest.
        bool cancelled = false;
        const QByteArray itemNotes =
            anyNotes ? packagedNotes(store, info.absoluteFilePath(), &counter, &cancelled) : QByteArray();
        if (cancelled)
            return packageCancelledText();
        if (!itemNotes.isEmpty())
            item.insert(QLatin1String("notes"), qint64(itemNotes.size()));
        notes.append(itemNotes);
        items.append(item);
    }
    if (kept.isEmpty())
        return QCoreApplication::translate("PlaylistFile",
                                           "There is no existing PDF in the playlist to export.");

    QJsonObject root;
    root.insert(QLatin1String("version"), 1);
    root.insert(QLatin1String("items"), items);
    const QByteArray header = QJsonDocument(root).toJson(QJsonDocument::Compact);
    for (const Kept &pdf : std::as_const(kept))
        counter.total += pdf.size;

    const auto writeError = [](const QSaveFile &file) {
        return QCoreApplication::translate("PlaylistFile", "The package could not be written: %1")
            .arg(file.errorString());
    };
    // Until commit everything goes to a temporary file, so returning early on any error leaves an
    // existing package as it was.
    QSaveFile package(path);
    if (!package.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return writeError(package);
    uchar length[kLengthBytes];
    qToBigEndian<quint32>(static_cast<quint32>(header.size()), length);
    if (!writeAll(&package, kPackageMagic, kPackageMagicBytes) ||
        !writeAll(&package, reinterpret_cast<const char *>(length), kLengthBytes) ||
        !writeAll(&package, header))
        return writeError(package);

    QByteArray buffer;
    for (const Kept &pdf : std::as_const(kept)) {
        const QString readError = QCoreApplication::translate("PlaylistFile", "A PDF could not be read: %1")
                                      .arg(nativePath(pdf.path));
        QFile file;
        if (!openRegularFile(&file, pdf.path).isEmpty())
            return readError;
        // Exactly the size the header announces, even if the file grew meanwhile: anything else
        // would shift every later PDF of the package.
        switch (copyBytes(&file, &package, pdf.size, &buffer, &counter)) {
        case CopyResult::Done:
            break;
        case CopyResult::SourceEnded:
            return readError;
        case CopyResult::TargetFailed:
            return writeError(package);
        case CopyResult::Cancelled:
            return packageCancelledText();
        }
    }
    for (const QByteArray &itemNotes : std::as_const(notes))
        if (!writeAll(&package, itemNotes))
            return writeError(package);
    if (!package.commit())
        return writeError(package);
    return {};
}

QString unpackPackage(const QString &path, const QString &folder, QList<PlaylistEntry> *entries,
                      const PackageProgress &progress, const QStringList &inUse) {
    entries->clear();
    QFile package;
    if (const QString reason = openRegularFile(&package, path); !reason.isEmpty())
        return QCoreApplication::translate("PlaylistFile", "The package could not be read: %1").arg(reason);

    const QString notPackage =
        QCoreApplication::translate("PlaylistFile", "This is not an Korlami playlist package.");
    if (package.read(kPackageMagicBytes) != QByteArray::fromRawData(kPackageMagic, kPackageMagicBytes))
        return notPackage;
    const QByteArray lengthBytes = package.read(kLengthBytes);
    if (lengthBytes.size() != kLengthBytes)
        return notPackage;
    const quint32 length = qFromBigEndian<quint32>(lengthBytes.constData());
    if (length == 0 || length > kMaxDocumentBytes)
        return notPackage;
    const QByteArray header = readAtMost(&package, length);
    if (header.size() != static_cast<qsizetype>(length))
        return notPackage;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(header, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return notPackage;
    const QJsonArray items = document.object().value(QLatin1String("items")).toArray();
    if (items.isEmpty() || items.size() > maxPackageItems)
        return notPackage;

    // Every structural fault is found before anything is created on disk.
    QList<PackageItem> parsed;
    parsed.reserve(items.size());
    ProgressCounter counter{progress};
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const qint64 size = itemSize(item.value(QLatin1String("size")));
        if (size < 0)
            return notPackage;
        // Notes that cannot be taken cost the notes only, never the PDFs.
        const qint64 notes = itemSize(item.value(QLatin1String("notes")));
        parsed.append({item.value(QLatin1String("name")).toString(), size, item,
                       notes > 0 && notes <= notesbook::MaxFileBytes ? notes : 0});
        counter.total = size > std::numeric_limits<qint64>::max() - counter.total
                            ? std::numeric_limits<qint64>::max()
                            : counter.total + size;
    }

    const QString cannotCreate =
        QCoreApplication::translate("PlaylistFile",
                                    "The folder for the unpacked PDFs could not be created: %1")
            .arg(nativePath(folder));
    const QFileInfo targetInfo(QDir::cleanPath(QDir(folder).absolutePath()));
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return cannotCreate;
    // Everything goes into a fresh folder beside the target first and is put in place only once the
    // whole package is unpacked: a package that fails halfway leaves nothing behind and changes no
    // file that was there, least of all one the playlist is showing.
    const QString stagingPrefix = QStringLiteral(".") + targetInfo.fileName() + QStringLiteral(".unpacking-");
    // An import cut short by a crash or a power cut leaves its staging folder, as big as the package;
    // the next import of that name removes those a day old (a younger one may be another instance's
    // import in progress).
    const QFileInfoList leftovers =
        QDir(targetInfo.absolutePath()).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &leftover : leftovers) {
        if (leftover.fileName().startsWith(stagingPrefix) &&
            leftover.lastModified() < QDateTime::currentDateTime().addDays(-1))
            QDir(leftover.filePath()).removeRecursively();
    }
    QTemporaryDir staging(targetInfo.absolutePath() + QLatin1Char('/') + stagingPrefix +
                          QStringLiteral("XXXXXX"));
    if (!staging.isValid())
        return cannotCreate;

    const QDir unpacking(staging.path());
    QByteArray buffer;
    QStringList names;
    QStringList hashes;
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        const PackageItem &item = parsed.at(i);
        const QString fileName = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')) + QLatin1Char('_') +
                                 safeFileName(item.name);
        QSaveFile pdf(unpacking.absoluteFilePath(fileName));
        if (!pdf.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QCoreApplication::translate("PlaylistFile", "A PDF could not be unpacked: %1")
                .arg(pdf.errorString());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        switch (copyBytes(&package, &pdf, item.size, &buffer, &counter, &hash)) {
        case CopyResult::Done:
            break;
        case CopyResult::SourceEnded:
            return QCoreApplication::translate("PlaylistFile", "The package is damaged or incomplete.");
        case CopyResult::TargetFailed:
            return QCoreApplication::translate("PlaylistFile", "A PDF could not be unpacked: %1")
                .arg(pdf.errorString());
        case CopyResult::Cancelled:
            return packageCancelledText();
        }
        if (!pdf.commit())
            return QCoreApplication::translate("PlaylistFile", "A PDF could not be unpacked: %1")
                .arg(pdf.errorString());
        names.append(fileName);
        hashes.append(QString::fromLatin1(hash.result().toHex()));
    }
    QList<QByteArray> notes;
    for (const PackageItem &item : std::as_const(parsed))
        notes.append(item.notes > 0 ? package.read(item.notes) : QByteArray());

    QSet<QString> used;
    for (const QString &file : inUse)
        used.insert(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
    const QString placed = placeUnpacked(&staging, names, targetInfo.absoluteFilePath(), used);
    if (placed.isEmpty())
        return cannotCreate;
    const QDir placedDir(placed);
    QList<PlaylistEntry> unpacked;
    for (qsizetype i = 0; i < parsed.size(); ++i)
        unpacked.append(makeEntry(placedDir.absoluteFilePath(names.at(i)), parsed.at(i).object));
    *entries = unpacked;
    // Only once the PDFs are in place: a failed import changes nothing, the notes included.
    const NotesStore store;
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        if (parsed.at(i).notes <= 0)
            continue;
        const QString problem =
            notes.at(i).size() == parsed.at(i).notes
                ? store.adoptPackageBlob(notes.at(i), hashes.at(i))
                : QCoreApplication::translate("PlaylistFile", "the package ends inside them");
        if (!problem.isEmpty())
            qWarning("Speaker notes of %s in the package not taken: %s", qPrintable(names.at(i)),
                     qPrintable(problem));
    }
    return {};
}
