#include "pdf/pdfworker.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QThread>

PdfWorker::PdfWorker(std::shared_ptr<const std::atomic<qint64>> documentGeneration)
    : m_documentGeneration(std::move(documentGeneration)) {}

PdfWorker::~PdfWorker() {
    delete m_document;
}

bool PdfWorker::isCurrent(qint64 generation) const {
    return generation == m_documentGeneration->load();
}

// QtPdf holds one process-wide lock around every document call, so a single call from the GUI
// thread would stall the interface behind whatever the worker is doing.
void PdfWorker::assertWorkerThread() const {
    Q_ASSERT_X(QThread::currentThread() == thread(), "PdfWorker", "document used outside the worker thread");
}

void PdfWorker::load(qint64 generation, const QString &path, const QString &password) {
    assertWorkerThread();
    if (!isCurrent(generation))
        return;
    delete m_document;
    m_document = new QPdfDocument;
    m_document->setPassword(password);
    const QPdfDocument::Error code = m_document->load(path);
    QList<QSizeF> sizes;
    if (code == QPdfDocument::Error::None) {
        const int count = m_document->pageCount();
        sizes.reserve(count);
        for (int i = 0; i < count; ++i) {
            // A huge document takes a while; a newer load or a close should not wait for it.
            if (!isCurrent(generation))
                return;
            sizes.append(m_document->pagePointSize(i));
        }
    }
    Q_EMIT loadFinished(generation, sizes, int(code));
}

void PdfWorker::closeDocument() {
    assertWorkerThread();
    delete m_document;
    m_document = nullptr;
}

void PdfWorker::render(const RenderRequest &request) {
    assertWorkerThread();
    QImage image;
    if (m_document && isCurrent(request.generation)) {
        QPdfDocumentRenderOptions options;
        options.setRotation(QPdfDocumentRenderOptions::Rotation(request.quarterTurns));
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        const QImage raw = m_document->render(request.page, request.size, options);
        if (!raw.isNull()) {
            // The engine leaves areas the page does not paint transparent; consumers expect paper.
            image = QImage(raw.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.drawImage(0, 0, raw);
        }
    }
    Q_EMIT renderFinished(request, image);
}
