#pragma once

#include "mainwindow/playlistplace.h"
#include "presentation/showstate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

class Countdown;
class PageCanvas;
class PdfService;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QSettings;
class QSplitter;
class QToolButton;
class QWidget;
class Show;
class ThumbnailModel;
class ThumbnailView;
class TimerPanel;

// The presenter's desk: LIVE and NEXT with their captions, the countdown, the control buttons and
// the PAGES strip, with the strip's own scrolling and collapse state. It follows the show by
// itself and is told where the document stands in the playlist.
class PresenterPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresenterPage)
public:
    PresenterPage(PdfService *service, const Show *show, ThumbnailModel *thumbnails, Countdown *countdown,
                  QSettings *settings, const QPixmap &logo, QObject *parent);

    QWidget *page() const;

    void restoreLayout();
    void saveLayout();

    void setActive(bool active);
    void setPlaylistPlace(const PlaylistPlace &place);
    // The document is being replaced: LIVE keeps its frame unless the window is switching files.
    void documentClosed(bool keepLiveFrame);

    // rect (in coordinates's frame) lies over LIVE's left edge: LIVE keeps that strip free, so
    // that nothing of the slide the audience sees is hidden under it. An empty rect frees it.
    void keepLiveClearOf(const QRect &rect, const QWidget *coordinates);

    // Puts the speaker notes under LIVE or beside NEXT, moving them from where they were.
    void placeNotes(QWidget *notes, bool underLive);

    void stripClicked(int page);
    void setPagesCollapsed(bool collapsed, bool animate);

    PageCanvas *liveCanvas() const { return m_liveCanvas; }
    TimerPanel *timerPanel() const { return m_timerBar; }
    QPushButton *previousButton() const { return m_previousButton; }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *nextFileButton() const { return m_nextFileButton; }
    QPushButton *blackoutButton() const { return m_blackoutButton; }
    QWidget *pagesPanel() const { return m_pagesPanel; }

Q_SIGNALS:
    void stripPageClicked(int page);
    // NEXT changed size: its preview must be rendered again.
    void layoutChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(Countdown *countdown);
    void scrollStripTo(int livePage, int currentPage);
    void follow(const ShowState &state);
    void refresh();
    void refreshNextAndFile();

    PdfService *m_service;
    ThumbnailModel *m_thumbnails;
    QSettings *m_settings;
    QPixmap m_logo;

    QSplitter *m_presenterSplitter = nullptr;
    QSplitter *m_liveNextSplitter = nullptr;
    QSplitter *m_nextTimerSplitter = nullptr;
    QSplitter *m_liveNotesSplitter = nullptr;
    QSplitter *m_nextNotesSplitter = nullptr;
    PageCanvas *m_liveCanvas = nullptr;
    PageCanvas *m_preparedCanvas = nullptr;
    QLabel *m_fileLabel = nullptr;
    QLabel *m_liveLabel = nullptr;
    QLabel *m_preparedLabel = nullptr;
    TimerPanel *m_timerBar = nullptr;
    QPushButton *m_previousButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_nextFileButton = nullptr;
    QPushButton *m_blackoutButton = nullptr;
    QWidget *m_pagesPanel = nullptr;
    QWidget *m_pagesHeader = nullptr;
    QToolButton *m_pagesToggle = nullptr;
    ThumbnailView *m_thumbnailStrip = nullptr;
    QPropertyAnimation *m_pagesAnimation = nullptr;

    const Show *m_show;
    ShowState m_state;
    PlaylistPlace m_place;
    // On the last slide: the next file, whose first slide NEXT shows once it is rendered.
    QString m_aheadPath;
    bool m_active = true;
    // The page numbers LIVE shows after its caption.
    QString m_livePosition;
    int m_stripLivePage = -2;
    int m_stripCurrentPage = -2;
    // The page last picked on the strip, -1 when none: scrolling to it only makes it visible
    // until it is live.
    int m_stripClickedPage = -1;
    bool m_pagesCollapsed = false;
    QList<int> m_rememberedSizes;
    QByteArray m_rememberedState;
};
