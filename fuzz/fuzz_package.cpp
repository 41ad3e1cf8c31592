// Unpacks arbitrary bytes as a playlist package. Nothing may appear outside the unpack folder, and
// what unpacks must pack and unpack again to the same bytes and countdowns.
#include "fuzzsupport.h"

#include "playlist/playlistfile.h"

namespace {

// Hidden and system entries are listed too, so a stray file of either kind counts. A missing
// folder gives an empty list, and the order by name lets callers compare the result with a fixed
// list.
QStringList namesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Total bytes beyond which the round trip is skipped to keep the run fast.
constexpr qint64 kRoundTripBytes = 1 << 20;

// Each entry's file must carry its own number, 01_ for the first, 10_ for the tenth and 100_ for
// the hundredth, so no two entries can name the same file. Together with the equal counts this
// leaves no file without an entry.
void checkUnpacked(const QString &folder, const QList<PlaylistEntry> &entries) {
    const QStringList names = namesIn(folder);
    if (names.size() != entries.size())
        fuzz::fail("unpacked files and entries differ", names.join(QLatin1Char('\n')));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const PlaylistEntry &entry = entries.at(i);
        const QFileInfo info(entry.path);
        if (info.absolutePath() != folder || !info.isFile() || info.isSymLink() ||
            !info.fileName().startsWith(QStringLiteral("%1_").arg(i + 1, 2, 10, QLatin1Char('0'))))
            fuzz::fail("unexpected unpacked file", entry.path);
        // Both ends of the ranges are allowed, but 0 minutes go with mode 0 only.
        if (entry.minutes < 0 || entry.minutes > 600 || entry.mode < 0 || entry.mode > 2 ||
            (entry.minutes == 0 && entry.mode != 0))
            fuzz::fail("countdown out of range", entry.path);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qInstallMessageHandler(fuzz::quiet);
    // Done before the first input, so that no unpacking runs with the user's real data folder.
    fuzz::isolateDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString root = fuzz::workspace().filePath(QStringLiteral("pkg"));
    const QString package = root + QStringLiteral("/in.kpack");
    const QString folder = root + QStringLiteral("/unpack");
    const QString again = root + QStringLiteral("/again.kpack");
    const QString folderAgain = root + QStringLiteral("/unpack-again");
    // The files of the previous input are still here and would be counted with those of this one.
    QDir(folder).removeRecursively();
    fuzz::writeFile(package, data, size);

    QList<PlaylistEntry> entries;
    const QString error = unpackPackage(package, folder, &entries);
    const QStringList top = namesIn(root);
    // Checked before the result is looked at, since a failed unpack must not write elsewhere
    // either. The unpack folder itself may be absent.
    if (namesIn(fuzz::workspace().path()) != QStringList{QStringLiteral("pkg")} ||
        (top != QStringList{QStringLiteral("in.kpack")} &&
         top != QStringList{QStringLiteral("in.kpack"), QStringLiteral("unpack")}))
        fuzz::fail("something was written outside the unpack folder", top.join(QLatin1Char('\n')));
    if (!error.isEmpty()) {
        if (!entries.isEmpty())
            fuzz::fail("entries after a failed unpack", error);
        return 0;
    }
    checkUnpacked(folder, entries);

    qint64 total = 0;
    for (const PlaylistEntry &entry : std::as_const(entries))
        total += QFileInfo(entry.path).size();
    // The files together may not outgrow their package: 300 bytes of input that unpack to 301
    // fail.
    if (total > qint64(size))
        fuzz::fail("more bytes unpacked than the package holds");
    if (total > kRoundTripBytes)
        return 0;

    // Starts at -1, so a 0 after the call can only have been set by it.
    int missing = -1;
    const QString written = writeToPackage(again, entries, &missing);
    if (!written.isEmpty() || missing != 0)
        fuzz::fail("packing the unpacked files failed", written);
    QList<PlaylistEntry> second;
    QDir(folderAgain).removeRecursively();
    const QString reread = unpackPackage(again, folderAgain, &second);
    if (!reread.isEmpty() || second.size() != entries.size())
        fuzz::fail("unpacking the written package failed", reread);
    checkUnpacked(folderAgain, second);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Entries are compared by position and content. Their paths differ by design, as the two
        // unpack folders do.
        if (second.at(i).minutes != entries.at(i).minutes || second.at(i).mode != entries.at(i).mode ||
            fuzz::readFile(second.at(i).path) != fuzz::readFile(entries.at(i).path))
            fuzz::fail("the package round trip changed a file", entries.at(i).path);
    }
    // Both have to go: the next input's check of the root folder accepts no names but in.kpack and
    // unpack.
    QDir(folderAgain).removeRecursively();
    QFile::remove(again);
    return 0;
}
