#pragma once

#include "pdf/engineprotocol.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class PdfWorker;
class QThread;

// The engine process's side of the socket to the PDF service. A reader thread takes the service's
// messages off the socket as they come, so that newer generations are known at once even while the
// engine is busy, and queues the work for the worker on the main thread; the worker's results go
// back over the socket, page images in memory files.
class EngineHost final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineHost)

public:
    // spareBuffers: a buffer is made ahead for the next new page while the engine is idle (see
    // PageBuffers::spare), for the engine whose pages the audience waits for.
    EngineHost(int socket, bool spareBuffers);
    ~EngineHost() override;

    // Starts reading, and warms the engine up while no work waits; the process ends when the
    // service closes its end.
    void start();
    // Hands the engine's log messages to the service, which writes them to its log.
    void forwardMessages();

private:
    void readLoop();
    void readNotes(qint64 generation);
    void render(const RenderRequest &request);
    // fd, if any, is passed along and stays open here.
    void send(const QByteArray &frame, int fd = -1);
    void sendLog(QtMsgType type, const char *category, const QString &message);

    int m_socket;
    bool m_spareBuffers;
    std::shared_ptr<std::atomic<qint64>> m_documentGeneration;
    std::shared_ptr<std::atomic<qint64>> m_searchGeneration;
    // Filled on the main thread, handed back on the reader thread, made ahead on a thread of its
    // own; before the worker, whose images lie in them.
    engineprotocol::PageBuffers m_buffers;
    // The buffer handed to the program before the page is drawn into it (see render), until the
    // worker takes it; and where its pixels lie, null when there is none.
    QImage m_ahead;
    const uchar *m_aheadPixels = nullptr;
    engineprotocol::ImageHeader m_aheadHeader;
    std::unique_ptr<PdfWorker> m_worker;
    std::mutex m_sendMutex;
    std::thread m_reader;
    // Reads the documents' annotations beside the worker's renders; its work items carry the
    // document generation, so one for a document since closed is skipped.
    std::unique_ptr<QThread> m_notesThread;
    QObject *m_notesContext = nullptr;
};
