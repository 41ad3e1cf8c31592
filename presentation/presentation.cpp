#include "presentation/presentation.h"

#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"

#include <QPainter>

#include <algorithm>

namespace {

// Where every document starts.
constexpr int firstPage = 0;

} // namespace

Presentation::Presentation(PdfService *service, QObject *parent)
    : QObject(parent)
    , m_service(service) {
    connect(m_service, &PdfService::loaded, this, &Presentation::onLoaded);
    connect(m_service, &PdfService::closed, this, &Presentation::onClosed);
    connect(m_service, &PdfService::rendered, this, &Presentation::onRendered);
    connect(m_service, &PdfService::renderFailed, this, &Presentation::onRenderFailed);
}

int Presentation::pageCount() const {
    return m_service->pageCount();
}

QString Presentation::documentPath() const {
    return m_service->filePath();
}

int Presentation::livePage() const {
    return m_pendingPage != -1 ? m_pendingPage : m_shownPage;
}

int Presentation::stepBase() const {
    return m_failedPage != -1 ? m_failedPage : livePage();
}

bool Presentation::hasFollowingPage() const {
    return m_pendingPage + 1 < m_service->pageCount();
}

// Two-page output splits the frame between the page and the one after it; the last page of a
// document has no partner and takes the whole frame.
QSize Presentation::targetSize() const {
    // Any height the service would render: the page's width alone decides its size.
    constexpr int unboundedHeight = 1 << 20;
    const int height = m_fitWidth ? unboundedHeight : m_outputSize.height();
    if (m_dualPage && hasFollowingPage())
        return {std::max(1, m_outputSize.width() / 2), height};
    return {m_outputSize.width(), height};
}

void Presentation::renderFirstFrameAhead(const QString &path) {
    // Two pages share the frame only when the document has a second one, unknown before it loads.
    if (m_dualPage)
        return;
    m_service->openAhead(path, firstPage, targetSize());
}

void Presentation::renderFileAhead(const QString &path) const {
    if (!m_dualPage)
        m_service->renderAhead(path, firstPage, targetSize());
}

void Presentation::goToPage(int page) {
    const int count = m_service->pageCount();
    if (count > 0) {
        m_currentPage = std::clamp(page, 0, count - 1);
        Q_EMIT changed();
    }
    if (m_currentPage >= 0)
        show(m_currentPage);
}

void Presentation::next() {
    // Counting from the page being prepared lets quick presses add up before any frame arrives.
    goToPage(stepBase() + 1);
}

void Presentation::previous() {
    goToPage(stepBase() - 1);
}

void Presentation::setBlackout(bool blackout) {
    m_blackout = blackout;
    Q_EMIT changed();
}

void Presentation::setOutputSize(const QSize &size) {
    if (size.isEmpty() || size == m_outputSize)
        return;
    m_outputSize = size;
    if (livePage() >= 0)
        show(livePage());
}

void Presentation::setDualPage(bool dualPage) {
    if (dualPage == m_dualPage)
        return;
    m_dualPage = dualPage;
    if (m_service->pageCount() > 0 && livePage() >= 0)
        show(livePage());
}

void Presentation::setFitWidth(bool fitWidth) {
    if (fitWidth == m_fitWidth)
        return;
    m_fitWidth = fitWidth;
    if (m_service->pageCount() > 0 && livePage() >= 0)
        show(livePage());
}

void Presentation::show(int page) {
    m_pendingPage = page;
    m_failedPage = -1;
    m_primaryReady = false;
    m_secondaryReady = false;
    m_primaryImage = QImage();
    m_secondaryImage = QImage();
    const QSize target = targetSize();
    const bool twoPages = m_dualPage && hasFollowingPage();
    m_service->render(channels::output.name, page, target, 0, channels::output.priority);
    // The first request may already have failed and ended the preparation.
    if (m_pendingPage == page && twoPages)
        m_service->render(channels::secondOutput.name, page + 1, target, 0, channels::secondOutput.priority);
    else
        m_service->cancel(channels::secondOutput.name);
    Q_EMIT changed();
}

void Presentation::onRendered(const QString &channel, int page, const QImage &image) {
    if (m_pendingPage == -1)
        return;
    const QSize expected = targetSize();
    // A result made for an older, larger output size would not fit the frame.
    if (image.width() > expected.width() || image.height() > expected.height())
        return;
    if (channel == channels::output.name && page == m_pendingPage) {
        m_primaryImage = image;
        m_primaryReady = true;
    } else if (channel == channels::secondOutput.name && page == m_pendingPage + 1) {
        m_secondaryImage = image;
        m_secondaryReady = true;
    } else {
        return;
    }
    compose();
}

void Presentation::onRenderFailed(const QString &channel, int page, const QString &message) {
    Q_UNUSED(page)
    if (channel == channels::secondOutput.name && m_pendingPage != -1) {
        m_secondaryReady = true;
        m_secondaryImage = QImage();
        compose();
    } else if (channel == channels::output.name) {
        // The previous frame stays on the output; only the preparation is abandoned.
        m_failedPage = m_pendingPage;
        m_pendingPage = -1;
        Q_EMIT error(message);
        Q_EMIT changed();
    }
}

void Presentation::compose() {
    const bool twoPages = m_dualPage && hasFollowingPage();
    if (!m_primaryReady || (twoPages && !m_secondaryReady))
        return;
    QImage frame = m_primaryImage;
    if (twoPages && !m_secondaryImage.isNull()) {
        const int height =
            m_fitWidth ? std::max(m_primaryImage.height(), m_secondaryImage.height()) : m_outputSize.height();
        frame = QImage(m_outputSize.width(), height, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::black);
        const int centre = m_outputSize.width() / 2;
        QPainter painter(&frame);
        painter.drawImage(centre - m_primaryImage.width(), (height - m_primaryImage.height()) / 2,
                          m_primaryImage);
        painter.drawImage(centre, (height - m_secondaryImage.height()) / 2, m_secondaryImage);
    }
    m_shownPage = m_pendingPage;
    m_pendingPage = -1;
    m_currentFrame = frame;
    m_primaryImage = QImage();
    m_secondaryImage = QImage();
    Q_EMIT frameReady(frame);
    Q_EMIT changed();
    // The usual next step is one page forward: render it now so that it comes from the cache.
    if (!m_dualPage && m_shownPage >= 0 && m_shownPage + 1 < m_service->pageCount())
        m_service->render(channels::preload.name, m_shownPage + 1, targetSize(), 0,
                          channels::preload.priority);
}

void Presentation::onLoaded() {
    const int page = m_reloadPage >= 0 ? std::min(m_reloadPage, m_service->pageCount() - 1) : firstPage;
    m_reloadPage = -1;
    m_currentPage = page;
    Q_EMIT changed();
    show(page);
}

void Presentation::onClosed() {
    // A document read again after its file changed on disk: the audience keeps the frame until
    // the same page of the new version is ready.
    const bool reloading = m_service->reloading();
    m_reloadPage = reloading ? (m_currentPage >= 0 ? m_currentPage : m_shownPage) : -1;
    m_failedPage = -1;
    m_shownPage = -1;
    m_currentPage = -1;
    m_pendingPage = -1;
    m_primaryImage = QImage();
    m_secondaryImage = QImage();
    m_primaryReady = false;
    m_secondaryReady = false;
    // The load follows at once and tells of the new state; the moment without pages between is
    // no state to show.
    if (reloading)
        return;
    if (m_keepFrameOnClose) {
        m_keepFrameOnClose = false;
        Q_EMIT changed();
        return;
    }
    m_blackout = false;
    m_currentFrame = QImage();
    Q_EMIT frameReady(QImage());
    Q_EMIT changed();
}
