/*
 * Runs one export or import on a worker thread. startExport and startImport wrap the package
 * function in a lambda for run, and the package code calls report from the worker, which passes
 * progress out and the cancel flag back in. Signals are emitted through queued calls, so they
 * arrive on the job's own thread.
 */
#include "playlist/packagejob.h"

#include "playlist/playlistfile.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>

PackageJob::PackageJob(QObject *parent)
    : QObject(parent) {}

PackageJob::~PackageJob() {
    m_cancelled = true;
    if (m_thread)
        m_thread->wait();
}

bool PackageJob::report(qint64 done, qint64 total) {
    // Dividing total first avoids the overflow that done * 1000 could cause: 1,250,000 of
    // 5,000,000 bytes gives 1,250,000 / 5,000 = 250. Rounding can exceed 1000, hence the cap.
    const int perMille =
        total > 0 ? int(std::min<qint64>(1000, done / std::max<qint64>(1, total / 1000))) : 1000;
    if (m_lastPerMille.exchange(perMille) != perMille) {
        // The job object outlives its thread (the destructor waits), so the queued call is safe.
        QMetaObject::invokeMethod(
            this, [this, perMille] { Q_EMIT progress(perMille); }, Qt::QueuedConnection);
    }
    return !m_cancelled;
}

template <typename Work> void PackageJob::run(Work work) {
    Q_ASSERT(!m_running);
    m_running = true;
    m_cancelled = false;
    m_lastPerMille = -1;
    m_thread.reset(QThread::create([this, work] {
        QList<PlaylistEntry> entries;
        int missing = 0;
        const QString error = work(&entries, &missing);
        // A cancel that comes after the work has ended, or failed otherwise, doesn't count as
        // cancelled.
        const bool cancelled = m_cancelled && error == packageCancelledText();
        QMetaObject::invokeMethod(
            this,
            [this, error, entries, missing, cancelled] {
                // The worker queued this call from inside its own function, so it may still be
                // finishing.
                m_thread->wait();
                m_running = false;
                Q_EMIT finished(error, entries, missing, cancelled);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
}

void PackageJob::startExport(const QString &packagePath, const QList<PlaylistEntry> &entries) {
    run([this, packagePath, entries](QList<PlaylistEntry> *, int *missing) {
        return writeToPackage(packagePath, entries, missing,
                              [this](qint64 done, qint64 total) { return report(done, total); });
    });
}

void PackageJob::startImport(const QString &packagePath, const QString &folder, const QStringList &inUse) {
    run([this, packagePath, folder, inUse](QList<PlaylistEntry> *entries, int *) {
        return unpackPackage(
            packagePath, folder, entries, [this](qint64 done, qint64 total) { return report(done, total); },
            inUse);
    });
}
