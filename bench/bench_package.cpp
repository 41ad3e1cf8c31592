// Writing and unpacking a playlist package of about 200 MiB of PDFs, each against copying the same
// bytes with cp in the same run. Prints medians and their ratios.
#include "playlist/playlistfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Together with kFileBytes this sets the data size: 20 files of 10 MiB make 200 MiB. unpack also
// compares its result count with kFiles.
constexpr int kFiles = 20;
constexpr qint64 kFileBytes = 10 * 1024 * 1024;
constexpr int kRuns = 5;
constexpr double kTargetRatio = 1.3;

// Takes the vector by value because sorting reorders it and main passes the same samples to two
// reports. It needs at least one value; with kRuns at 5 it picks index 2, the middle one.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Returns wall time in milliseconds. A failing step ends the whole program with status 1, so no
// failed run ever enters a median.
double timed(const std::function<bool()> &work) {
    QElapsedTimer clock;
    clock.start();
    if (!work()) {
        std::fprintf(stderr, "benchmark step failed\n");
        std::exit(1);
    }
    return clock.nsecsElapsed() / 1e6;
}

bool run(const QString &program, const QStringList &arguments) {
    // execute blocks until the program ends and returns a negative value if it cannot start or
    // crashes, so only a clean exit with status 0 counts as success.
    return QProcess::execute(program, arguments) == 0;
}

void report(const char *what, double ours, const char *reference, double theirs, bool judged) {
    const double ratio = ours / theirs;
    std::printf("%-16s %8.1f ms   %-22s %8.1f ms   ratio %.2f", what, ours, reference, theirs, ratio);
    if (judged)
        std::printf(" (target <= %.1f)%s\n", kTargetRatio, ratio <= kTargetRatio ? "" : "  ABOVE TARGET");
    else
        std::printf(" (for information: cp leaves the data unsynced)\n");
}

} // namespace

int main(int argc, char **argv) {
    // applicationDirPath below needs the application object to exist first.
    QCoreApplication app(argc, argv);
    // Beside the build, on the disk the program would use, not in a memory file system.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/bench-package-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("pdfs"));

    QList<PlaylistEntry> entries;
    QStringList pdfs;
    QByteArray block(kFileBytes, Qt::Uninitialized);
    for (int i = 0; i < kFiles; ++i) {
        // Fills the whole uninitialized block, counted in 32-bit words (10 MiB / 4 = 2,621,440).
        // Fresh random bytes for each file leave practically nothing to compress or share between
        // files.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        const QString path = root.filePath(QStringLiteral("pdfs/deck%1.pdf").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size())
            return 1;
        // The two numbers cycle with i through 0/0, 10/1 and 20/2, so the entries are not all
        // alike.
        entries.append({path, i % 3 * 10, i % 3});
        pdfs.append(path);
    }
    const QString package = root.filePath(QStringLiteral("talk.kpack"));
    const QString unpacked = root.filePath(QStringLiteral("unpacked"));
    const QString copies = root.filePath(QStringLiteral("copies"));
    const QString packageCopy = root.filePath(QStringLiteral("copy.kpack"));
    std::printf("%d PDFs of %lld MiB, median of %d runs\n", kFiles, kFileBytes >> 20, kRuns);

    // The package and its PDFs are written through safe-save files that reach the disk before they
    // replace anything, so the reference copies are synced too; plain cp is shown for comparison.
    std::vector<double> write, copy, copySynced, unpack, copyPackage, copyPackageSynced;
    for (int r = 0; r < kRuns; ++r) {
        // Each run starts without the previous result, so it creates the package instead of
        // replacing one.
        QFile::remove(package);
        // An empty returned string counts as success, and no entry may be reported missing.
        write.push_back(timed([&] {
            int missing = 0;
            return writeToPackage(package, entries, &missing).isEmpty() && missing == 0;
        }));
        QDir(copies).removeRecursively();
        // cp with several sources needs an existing target directory, so it is made again outside
        // the timed part.
        root.mkpath(copies);
        copy.push_back(timed([&] { return run(QStringLiteral("cp"), pdfs + QStringList{copies}); }));
        QDir(copies).removeRecursively();
        root.mkpath(copies);
        // The sync is inside the timed step and names just the copied files, so other unsynced
        // data on the machine is not asked for.
        copySynced.push_back(timed([&] {
            QStringList targets;
            for (const QString &pdf : pdfs)
                targets.append(copies + QLatin1Char('/') + QFileInfo(pdf).fileName());
            return run(QStringLiteral("cp"), pdfs + QStringList{copies}) &&
                   run(QStringLiteral("sync"), QStringList{QStringLiteral("--data")} + targets);
        }));

        QDir(unpacked).removeRecursively();
        // Reads the package written earlier in this same run, so the write step has to come first.
        unpack.push_back(timed([&] {
            QList<PlaylistEntry> result;
            return unpackPackage(package, unpacked, &result).isEmpty() && result.size() == kFiles;
        }));
        QFile::remove(packageCopy);
        copyPackage.push_back(timed([&] { return run(QStringLiteral("cp"), {package, packageCopy}); }));
        QFile::remove(packageCopy);
        copyPackageSynced.push_back(timed([&] {
            return run(QStringLiteral("cp"), {package, packageCopy}) &&
                   run(QStringLiteral("sync"), {QStringLiteral("--data"), packageCopy});
        }));
    }

    // Missing the target only changes the printed line; the exit status stays 0.
    report("write package", median(write), "cp PDFs + sync", median(copySynced), true);
    report("unpack package", median(unpack), "cp package + sync", median(copyPackageSynced), true);
    report("write package", median(write), "cp PDFs", median(copy), false);
    report("unpack package", median(unpack), "cp package", median(copyPackage), false);
    return 0;
}
