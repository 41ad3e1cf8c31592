#pragma once

#include "pdf/engineprotocol.h"
#include "pdf/outlineentry.h"
#include "pdf/renderrequest.h"
#include "pdf/searchhit.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

// The PDF engine in a process of its own, as the service sees it: the operations and signals of
// the engine's worker, carried over a socket. A document that hangs or crashes the engine takes
// that process with it, not the program. Nothing here blocks: what the socket cannot take at once
// waits until it can.
class EngineProcess final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineProcess)

public:
    // A background engine runs at a lower priority: where cores are few, the engine that renders
    // what the audience sees goes first.
    enum Priority { Foreground, Background };
    explicit EngineProcess(Priority priority = Foreground, QObject *parent = nullptr);
    // Ends the engine process at once, whatever it is doing.
    ~EngineProcess() override;

    // The engine program: beside the program as installed, or in the build tree. Also before the
    // application object exists.
    static QString programPath();
    // Starts an engine for the audience's pages at once, before the program has built anything,
    // so that its start-up runs beside the program's own; the first foreground engine made
    // afterwards takes it over. Returns its process id, or -1 when it could not be started.
    static qint64 prestart();

    // Takes in at once whatever the engine has sent, so that a program that was busy itself does
    // not take a waiting answer for silence.
    void drain() { onReadable(); }
    // The processor time the engine process has used so far, in ms; -1 when it cannot be read.
    qint64 cpuMs() const;

    // Work still queued in the engine with older generations is skipped; tell the engine at once.
    void setGenerations(qint64 document, qint64 search);
    void load(qint64 generation, const QString &path, const QString &password);
    void openAhead(const QString &path, int page, const QSize &box);
    void renderAhead(const QString &path, int page, const QSize &box);
    void closeDocument();
    void render(const RenderRequest &request);
    void checkFile(qint64 generation);
    void reopen(qint64 generation);
    void adoptReopened();
    void search(const QString &text, qint64 searchGeneration, qint64 documentGeneration);
    // Reads the open document's hash, page labels and annotation texts beside its pages.
    void readNotes(qint64 generation);

Q_SIGNALS:
    void loadFinished(qint64 generation, const QList<QSizeF> &sizes, int code);
    void pageFactsRead(qint64 generation, const QStringList &labels, int notesHalf);
    void openedAheadPageTaken(qint64 generation, const QString &key, const QImage &image);
    void renderFinished(const RenderRequest &request, const QImage &image, bool fileChanged);
    void fileChecked(qint64 generation, bool changed);
    void renderedAhead(const QString &path, int page, const QString &key, const QList<QSizeF> &sizes,
                       const FileStamp &stamp, const QImage &image);
    void reopenFinished(qint64 generation, const QList<QSizeF> &sizes, int code, bool tried);
    void searchFinished(qint64 searchGeneration, qint64 documentGeneration, const QList<SearchHit> &hits,
                        bool truncated);
    void outlineRead(qint64 generation, const QList<OutlineEntry> &entries);
    void notesRead(qint64 generation, const DocumentNotes &notes);
    // Something came from the engine: an answer, or the sign that it is between two work items.
    void heard();
    // The engine process is gone or broke the protocol; nothing more comes from it. Emitted once.
    void ended();

private:
    void send(engineprotocol::Kind kind, const QByteArray &payload = {});
    void flush();
    void onReadable();
    bool handle(const engineprotocol::Frame &frame);
    void lost(const char *why);
    QImage takeImage(const engineprotocol::ImageHeader &header, int fd);
    void release(qint64 buffer);

    // The engine process until it is reaped, or -1.
    qint64 m_pid = -1;
    int m_socket = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    engineprotocol::FrameReader m_reader;
    QByteArray m_outgoing;
    bool m_lost = false;
    // The buffer the engine is drawing the next page into, mapped while it draws, and its header.
    QImage m_ahead;
    engineprotocol::ImageHeader m_aheadHeader;
};
