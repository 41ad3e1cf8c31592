#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>

class OutputWindow;
class PageCanvas;
class PdfService;
class Presentation;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSettings;
class QSpinBox;
class QStackedWidget;
class QToolBar;
class QWidget;
class RenderRoutes;
class ThumbnailModel;
class ThumbnailView;
struct LiveStatus;

// The reader: its page in the central stack, the PAGES list beside it and its tool bar controls,
// with the page being read and its rotation. With the output shown the presentation leads and the
// reader follows it; a step the reader is asked for then goes to the presentation
// (stepRequested), so both never disagree about the page.
class ReaderPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReaderPage)
public:
    ReaderPage(PdfService *service, Presentation *presentation, ThumbnailModel *thumbnails,
               const OutputWindow *output, QSettings *settings, const QPixmap &logo, QObject *parent);

    // The page for the central stack and the PAGES panel for the root splitter.
    QWidget *page() const;
    QWidget *thumbnailPanel() const { return m_panel; }
    // Adds the reader's controls to the tool bar; they show only in reader mode.
    void addToolBarControls(QToolBar *bar);
    void addRenderRoutes(RenderRoutes &routes);

    int currentPage() const { return m_page; }
    bool twoPages() const;
    bool isActive() const { return m_active; }

    // Reader mode on or off; the reader opens on the page the audience sees.
    void setActive(bool active);
    void goToPage(int page, bool centred = true);
    // One page on, or back: by itself, or through the presentation while the output is shown.
    void step(int delta);
    // Renders the visible pages at the viewport's size.
    void render();
    void refresh(const LiveStatus &status);

    void documentLoaded(int pages);
    void documentClosed();
    // A new document starts unrotated.
    void resetRotation() { m_rotation = 0; }

    QAction *previousPageAction() const { return m_previousPage; }
    QAction *nextPageAction() const { return m_nextPage; }
    QPushButton *blackoutButton() const { return m_blackout; }
    QPushButton *fullscreenButton() const { return m_fullscreen; }

Q_SIGNALS:
    // With the output shown, a reader step moves the presentation instead.
    void stepRequested(int delta);
    // The page spin box was used in presenter mode.
    void presenterPageChosen(int page);
    void stripClicked(int page);
    // The viewport changed size: the window's layout refresh should run.
    void layoutChanged();
    // Single or two-page view was switched: the live status depends on it.
    void viewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearCanvases();
    void showPageInThumbnails(bool centred);

    PdfService *m_service;
    Presentation *m_presentation;
    ThumbnailModel *m_thumbnails;
    const OutputWindow *m_output;
    QSettings *m_settings;

    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageCanvas *m_canvas = nullptr;
    PageCanvas *m_canvas2 = nullptr;
    PageCanvas *m_welcome = nullptr;
    QWidget *m_panel = nullptr;
    ThumbnailView *m_thumbnailView = nullptr;

    QList<QAction *> m_toolBarActions;
    QAction *m_previousPage = nullptr;
    QAction *m_nextPage = nullptr;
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
};
