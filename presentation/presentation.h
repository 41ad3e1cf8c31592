#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class PdfService;

// What the audience sees: the live page, the blackout state and the output frame. Navigation only
// names a page; the frame follows once the service has rendered it, and until then the previous
// frame stays up, so the output never shows an empty or half-drawn slide.
class Presentation final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Presentation)

public:
    explicit Presentation(PdfService *service, QObject *parent = nullptr);

    // Has the service open path and render the page of its first frame at the size that frame
    // will ask for, ahead of the load of path that is about to follow.
    void renderFirstFrameAhead(const QString &path);
    // Has the service render the first frame of path, the file a playlist goes on with, beside the
    // open document (it arrives as PdfService::renderedAhead); a load of path starts from it.
    void renderFileAhead(const QString &path) const;
    void goToPage(int page);
    void next();
    void previous();
    void setBlackout(bool blackout);
    void setOutputSize(const QSize &size);
    void setDualPage(bool dualPage);
    // The output shows frames at its full width, taller than the output if need be: pages are then
    // rendered for that width instead of into the output box, so the window never enlarges them.
    void setFitWidth(bool fitWidth);
    // One-shot: the next document close keeps the current frame (and the blackout state) up.
    void setKeepFrameOnClose(bool keep) { m_keepFrameOnClose = keep; }

    // Of the document the service has open.
    int pageCount() const;
    QString documentPath() const;
    int shownPage() const { return m_shownPage; }
    int currentPage() const { return m_currentPage; }
    int pendingPage() const { return m_pendingPage; }
    // The page whose frame could not be rendered, while the previous frame stands in for it; -1
    // otherwise. Next and Previous count from it, so the show moves past a broken page.
    int failedPage() const { return m_failedPage; }
    bool blackout() const { return m_blackout; }
    bool keepFrameOnClose() const { return m_keepFrameOnClose; }
    bool dualPage() const { return m_dualPage; }
    bool fitWidth() const { return m_fitWidth; }
    QSize outputSize() const { return m_outputSize; }
    QImage currentFrame() const { return m_currentFrame; }

Q_SIGNALS:
    void changed();
    void frameReady(const QImage &image);
    void error(const QString &message);

private:
    int livePage() const;
    int stepBase() const;
    bool hasFollowingPage() const;
    QSize targetSize() const;
    void show(int page);
    void compose();
    void onLoaded();
    void onClosed();
    void onRendered(const QString &channel, int page, const QImage &image);
    void onRenderFailed(const QString &channel, int page, const QString &message);

    PdfService *m_service;
    int m_shownPage = -1;
    int m_currentPage = -1;
    int m_pendingPage = -1;
    int m_failedPage = -1;
    // The page to show again once the document that is being read again has loaded.
    int m_reloadPage = -1;
    bool m_blackout = false;
    bool m_keepFrameOnClose = false;
    bool m_dualPage = false;
    bool m_fitWidth = false;
    QImage m_primaryImage;
    QImage m_secondaryImage;
    bool m_primaryReady = false;
    bool m_secondaryReady = false;
    QSize m_outputSize{1920, 1080};
    QImage m_currentFrame;
};
