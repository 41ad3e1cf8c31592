/*
 * Runs PackageJob's export and import in the background and checks the results that arrive through
 * its signals. The finished signal carries, in order, an error text that is empty on success, the
 * unpacked entries, the number of missing files and whether the job was cancelled. The second test
 * looks at the folder after a cancelled and a destroyed job, to see that neither changed the
 * package or left files behind.
 */
#include "playlist/packagejob.h"
#include "playlist/playlistfile.h"

#include "files.h"
#include "testpdf.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using testfiles::readBytes;

namespace {

// A large stand-in PDF without writing its bytes: a sparse file.
QString sparseFile(const QString &path, qint64 size) {
    QFile file(path);
    // resize() extends the file past the nine header bytes without writing data. A failure aborts
    // the run, as the tests could prove nothing without their input.
    if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4\n") <= 0 || !file.resize(size))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestPackageJob final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }
    void exportsAndImportsOffTheCallingThread();
    void cancelledExportKeepsTheOldPackage();
};

void TestPackageJob::exportsAndImportsOffTheCallingThread() {
    QTemporaryDir dir;
    const QString a = sparseFile(dir.filePath("a.pdf"), 5 * 1024 * 1024);
    const QString package = dir.filePath("talk.kpack");
    PackageJob job;
    QSignalSpy progress(&job, &PackageJob::progress);
    QSignalSpy finished(&job, &PackageJob::finished);
    // The second file does not exist: the export must leave it out and count it as missing, not
    // fail.
    job.startExport(package, {{a, 5, 1}, {dir.filePath("gone.pdf"), 0, 0}});
    QVERIFY(job.running());
    QVERIFY(finished.wait(20000));
    QVERIFY(!job.running());
    QCOMPARE(finished.constFirst().value(0).toString(), QString());
    QCOMPARE(finished.constFirst().value(2).toInt(), 1);
    QVERIFY(!finished.constFirst().value(3).toBool());
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.constLast().value(0).toInt(), 1000);

    // The same job and spy serve again, so the import's result is the spy's last entry, not its
    // first.
    job.startImport(package, dir.filePath("u"));
    QVERIFY(finished.wait(20000));
    const auto entries = finished.constLast().value(1).value<QList<PlaylistEntry>>();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.constFirst().path, QDir(dir.filePath("u")).absoluteFilePath("01_a.pdf"));
    QCOMPARE(entries.constFirst().minutes, 5);
    QCOMPARE(QFileInfo(entries.constFirst().path).size(), QFileInfo(a).size());
}

void TestPackageJob::cancelledExportKeepsTheOldPackage() {
    QTemporaryDir dir;
    const QString small = sparseFile(dir.filePath("small.pdf"), 100);
    const QString big = sparseFile(dir.filePath("big.pdf"), 64 * 1024 * 1024);
    const QString package = dir.filePath("talk.kpack");
    int missing = 0;
    QCOMPARE(writeToPackage(package, {{small, 0, 0}}, &missing), QString());
    const QByteArray before = readBytes(package);

    PackageJob job;
    QSignalSpy finished(&job, &PackageJob::finished);
    // 64 MiB keep the worker busy long enough for the cancel() on the next line to reach it before
    // the package is complete.
    job.startExport(package, {{big, 0, 0}});
    job.cancel();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.constFirst().value(0).toString(), packageCancelledText());
    QVERIFY(finished.constFirst().value(3).toBool());
    QCOMPARE(readBytes(package), before);
    // The exact listing also shows that no partly written package stays next to the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"big.pdf", "small.pdf", "talk.kpack"}));

    // A job destroyed while it runs stops at its next chunk, as a cancelled one does, and waits for
    // its thread: the window closing during an import neither waits for the whole package nor
    // leaves any of it behind.
    QCOMPARE(writeToPackage(package, {{big, 0, 0}}, &missing), QString());
    auto running = std::make_unique<PackageJob>();
    running->startImport(package, dir.filePath("v"));
    running.reset();
    QVERIFY(!QFileInfo::exists(dir.filePath("v")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"big.pdf", "small.pdf", "talk.kpack"}));
}

// An application object without a GUI is enough, since the spies only need an event loop.
QTEST_GUILESS_MAIN(TestPackageJob)
#include "tst_packagejob.moc"
