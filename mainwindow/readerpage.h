#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

class OutputWindow;
class PageCanvas;
class PdfService;
class Show;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QSettings;
class QSpinBox;
class QStackedWidget;
class QToolBar;
class QWidget;
class ScrollView;
class SearchDialog;
class ThumbnailModel;
class ThumbnailView;
struct ShowState;

// The reader: its page in the central stack (whole pages, or all pages in one scrolling surface),
// the PAGES list beside it, its tool bar controls and the text search, with the page being read,
// its zoom and rotation and the remembered reading position of each document. With the output
// shown the presentation leads and the reader follows it: a page the reader is taken to goes to the
// show, and a step the reader is asked for is the presenter's Next or Previous (stepRequested),
// which at a file's first or last slide the playlist decides on; so both never disagree about the
// page. In scroll mode the output instead mirrors the part of the document the reader is scrolled to.
class ReaderPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReaderPage)
public:
    ReaderPage(PdfService *service, Show *show, ThumbnailModel *thumbnails, const OutputWindow *output,
               QSettings *settings, const QPixmap &logo, QObject *parent);

    // The page for the central stack and the PAGES panel for the root splitter.
    QWidget *page() const;
    QWidget *thumbnailPanel() const { return m_panel; }
    // Adds the reader's controls to the window's tool bars; they show only in reader mode.
    void addToolBarControls(QMainWindow *window, QToolBar *documentBar);

    int currentPage() const { return m_page; }
    bool twoPages() const;
    bool isActive() const { return m_active; }
    // "Scroll" is checked and the document has pages.
    bool scrollMode() const;

    // Reader mode on or off; the reader opens on the page the audience sees.
    void setActive(bool active);
    void goToPage(int page, bool animate = false, bool centred = true);
    // One page on, or back: by itself, or through the presentation while the output is shown. In
    // scroll mode a step scrolls, by a line for the arrow keys (arrow) and by a screen otherwise.
    void step(int delta, bool arrow = false);
    // The first or the last page; in scroll mode the top or the end of the document.
    void goToEdge(bool last);
    // Lays out and asks for the visible pages at the viewport's size, in either view.
    void refreshReader();
    // Follows the show: the reader's page while the output is shown, FULLSCREEN, Blackout.
    void refresh(const ShowState &status);
    // Shows or hides the scroll view mirrored on the output and copies the reader's place into it.
    void updateOutputMirror();

    void documentLoaded(int pages);
    void documentClosed();
    // A new document starts unrotated.
    void resetRotation() { m_rotation = 0; }
    // Remembers the page being read for the next time this document opens.
    void savePosition();
    void openSearch();

    QAction *previousPageAction() const { return m_previousPage; }
    QAction *nextPageAction() const { return m_nextPage; }
    QAction *zoomInAction() const { return m_zoomIn; }
    QAction *zoomOutAction() const { return m_zoomOut; }
    QAction *rotateAction() const { return m_rotate; }
    QComboBox *fitModeBox() const { return m_fitMode; }
    QCheckBox *twoPagesBox() const { return m_twoPages; }
    QCheckBox *scrollBox() const { return m_scrollMode; }
    QPushButton *blackoutButton() const { return m_blackout; }
    QPushButton *fullscreenButton() const { return m_fullscreen; }
    // The passive view laid over the output window; the window takes it as its overlay.
    ScrollView *outputMirror() const;

Q_SIGNALS:
    // With the output shown, a reader step is the presenter's step instead.
    void stepRequested(int delta);
    void stripClicked(int page);
    // The viewport changed size: the window's layout refresh should run.
    void layoutChanged();
    // Single or two-page view, or scroll mode, was switched: the show's two-page output depends on it.
    void viewChanged();
    // In scroll mode with the output shown, Next at the end or Previous at the top of the document
    // moves the presentation on.
    void edgeStepRequested(int delta);
    // A search result was chosen: the reader must be what the window shows.
    void readerModeRequested();
    void statusMessage(const QString &text, int timeout);
    // A message of the search is out of date (see SearchDialog::statusWithdrawn).
    void statusWithdrawn(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearCanvases();
    void showPageInThumbnails(bool centred);
    void applyScrollMode();
    void refreshSinglePage();
    void updateZoomLabel();
    void followScrollPage(int page);
    void setZoom(double zoom);
    int livePage() const;
    static QString positionKey(const QString &path);

    PdfService *m_service;
    Show *m_show;
    ThumbnailModel *m_thumbnails;
    const OutputWindow *m_output;
    QSettings *m_settings;

    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageCanvas *m_canvas = nullptr;
    PageCanvas *m_canvas2 = nullptr;
    PageCanvas *m_welcome = nullptr;
    QWidget *m_pages = nullptr;
    ScrollView *m_scrollView = nullptr;
    QPointer<ScrollView> m_mirror;
    QWidget *m_panel = nullptr;
    ThumbnailView *m_thumbnailView = nullptr;

    SearchDialog *m_searchDialog = nullptr;

    QToolBar *m_bar = nullptr;
    QList<QAction *> m_toolBarActions;
    QAction *m_search = nullptr;
    QAction *m_previousPage = nullptr;
    QAction *m_nextPage = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_rotate = nullptr;
    QSpinBox *m_pageSpin = nullptr;
    QLabel *m_pageCount = nullptr;
    QComboBox *m_fitMode = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QCheckBox *m_twoPages = nullptr;
    QCheckBox *m_scrollMode = nullptr;
    QPushButton *m_blackout = nullptr;
    QPushButton *m_fullscreen = nullptr;

    bool m_active = false;
    int m_page = 0;
    int m_rotation = 0;
    double m_zoom = 1.0;
    // The document whose reading position is remembered when it closes.
    QString m_documentPath;
};
