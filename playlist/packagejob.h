#pragma once

#include "playlist/playlistentry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

// Writes or unpacks one playlist package on a thread of its own, so that a package of hundreds of
// MiB leaves the window responsive and the show running. Progress and the result arrive as signals
// on the thread that made the job. One job runs one package; make a new job for the next.
class PackageJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackageJob)

public:
    explicit PackageJob(QObject *parent = nullptr);
    // Cancels a running job and waits for its thread.
    ~PackageJob() override;

    void startExport(const QString &packagePath, const QList<PlaylistEntry> &entries);
    // inUse names the files the show still relies on; the import never replaces one of them.
    void startImport(const QString &packagePath, const QString &folder, const QStringList &inUse = {});
    // Asks the running job to stop after its current chunk; an export then leaves an existing
    // package untouched.
    void cancel() { m_cancelled = true; }
    bool running() const { return m_running; }

Q_SIGNALS:
    // Per mille of the bytes to copy, emitted when it changes.
    void progress(int perMille);
    // error is empty on success; entries are the unpacked files of an import; missing counts the
    // entries an export left out because their PDF was gone.
    void finished(const QString &error, const QList<PlaylistEntry> &entries, int missing, bool cancelled);

private:
    template <typename Work> void run(Work work);
    bool report(qint64 done, qint64 total);

    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_cancelled{false};
    std::atomic_int m_lastPerMille{-1};
    bool m_running = false;
};
