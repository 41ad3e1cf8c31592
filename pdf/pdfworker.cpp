#include "pdf/pdfworker.h"

#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QThread>

namespace {

// The engine leaves what the page does not paint transparent; consumers expect paper there. Most
// slides paint every pixel, so whole opaque lines are skipped, and the image is reused in place:
// a second image of this size would cost as much again in fresh memory as the blending itself.
void putOnWhite(QImage &image) {
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        QRgb all = 0xffffffff;
        for (int x = 0; x < width; ++x)
            all &= line[x];
        if (qAlpha(all) == 255)
            continue;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 255)
                continue;
            const auto blend = [alpha](int channel) {
                return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
            };
            line[x] = qRgb(blend(qRed(pixel)), blend(qGreen(pixel)), blend(qBlue(pixel)));
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

} // namespace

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
        image = m_document->render(request.page, request.size, options);
        if (!image.isNull())
            putOnWhite(image);
    }
    Q_EMIT renderFinished(request, image);
}
