// Reads arbitrary bytes as a playlist file; whatever is accepted must survive writing and reading
// again unchanged.
#include "fuzzsupport.h"

#include "playlist/playlistfile.h"

namespace {

// One line per entry with path, minutes and mode, such as /a/b.pdf 10 1, for the failure reports.
QString describe(const QList<PlaylistEntry> &entries) {
    QString text;
    for (const PlaylistEntry &entry : entries)
        text += entry.path + QStringLiteral(" %1 %2\n").arg(entry.minutes).arg(entry.mode);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qInstallMessageHandler(fuzz::quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = fuzz::workspace().filePath(QStringLiteral("in/list.kplaylist"));
    // The copy lies in another folder than the input, so a path that came to depend on the
    // playlist's own folder would show up as a difference.
    const QString copy = fuzz::workspace().filePath(QStringLiteral("out/list.kplaylist"));
    fuzz::writeFile(input, data, size);

    QList<PlaylistEntry> first;
    // An empty text means success; after a failure the list must still be empty.
    if (!readPlaylistFile(input, &first).isEmpty()) {
        if (!first.isEmpty())
            fuzz::fail("entries after a failed read", describe(first));
        return 0;
    }
    for (const PlaylistEntry &entry : std::as_const(first)) {
        if (!QDir::isAbsolutePath(entry.path) || entry.minutes < 0 || entry.minutes > 600 || entry.mode < 0 ||
            entry.mode > 2 || (entry.minutes == 0 && entry.mode != 0))
            fuzz::fail("entry out of range", describe(first));
    }

    // Writing the input made its own folder only, so this one has to be made before the copy is
    // written.
    QDir().mkpath(QFileInfo(copy).absolutePath());
    // The copy of an earlier input may still be there. Writing has to replace it completely, or
    // leftovers would show in the comparison below.
    const QString written = writeToPlaylistFile(copy, first);
    if (!written.isEmpty())
        fuzz::fail("writing failed", written);
    QList<PlaylistEntry> second;
    const QString reread = readPlaylistFile(copy, &second);
    if (!reread.isEmpty() || second != first)
        fuzz::fail("reading the written playlist gave other entries",
                   reread + QStringLiteral("\nfirst:\n") + describe(first) + QStringLiteral("second:\n") +
                       describe(second));
    return 0;
}
