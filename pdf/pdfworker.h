#pragma once

#include "pdf/renderrequest.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>

#include <atomic>
#include <memory>

class QPdfDocument;

// Lives on the PDF service's worker thread and is the only code that touches the document. Every
// slot runs there, one work item at a time in posting order; results go back as signals, which
// reach the service queued.
class PdfWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfWorker)

public:
    explicit PdfWorker(std::shared_ptr<const std::atomic<qint64>> documentGeneration);
    ~PdfWorker() override;

    void load(qint64 generation, const QString &path, const QString &password);
    void closeDocument();
    void render(const RenderRequest &request);

Q_SIGNALS:
    // code is the engine's load error code; sizes is empty unless the load succeeded.
    void loadFinished(qint64 generation, const QList<QSizeF> &sizes, int code);
    // image is null when the request was stale or the engine could not render the page.
    void renderFinished(const RenderRequest &request, const QImage &image);

private:
    bool isCurrent(qint64 generation) const;
    void assertWorkerThread() const;

    std::shared_ptr<const std::atomic<qint64>> m_documentGeneration;
    QPdfDocument *m_document = nullptr;
};
