#pragma once

#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "pdf/searchhit.h"
#include "reader/scrolllayout.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTimer>

// All pages of the document in one continuous, smoothly scrolling surface. It asks the service for
// the pages around the visible part at the size they take on screen, keeps only nearby images and
// tracks the page being read. The passive form is display-only and mirrors another view's position
// (see positionState), on a display of any size.
class ScrollView final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScrollView)

public:
    // channel is the family of per-page render channels this view asks on.
    ScrollView(PdfService *service, const PagedRenderChannel &channel, QWidget *parent = nullptr);
    ~ScrollView() override;

    void setViewOptions(int zoomMode, double zoom, int quarterTurns, bool twoPage);
    void setSpacing(int margin, int rowGap, int pageGap);
    void setPassive(bool on);
    void setHighlights(const QList<SearchHit> &hits);
    void imageReady(int page, const QImage &image);

    void goToPage(int page, bool animate);
    void scrollToEdge(bool bottom, bool animate);
    void scrollByLines(int n);
    void scrollByPage(int n);
    void smoothScrollTo(double y, bool programmatic);
    void setPosition(double y);

    PositionState positionState() const;
    void restorePositionState(const PositionState &state);
    // Pixels per point of a page; 1.0 outside the document.
    double pageScale(int page) const;
    // Forgets the document: images, highlights, layout and position.
    void reset();
    // Withdraws every render request still waiting, keeping the images already here.
    void cancelAllRequests();

    // Height a paging step is based on, when above 0 and not taller than the viewport; the reader
    // sets it to what the mirrored output shows.
    int pagingHeight() const { return m_pagingHeight; }
    void setPagingHeight(int height) { m_pagingHeight = height; }

    QString channelPrefix() const { return m_channel.prefix; }
    const PagedRenderChannel &channel() const { return m_channel; }
    int currentPage() const { return m_currentPage; }
    double position() const { return m_position; }
    double target() const { return m_target; }
    bool isAnimating() const { return m_animating; }
    bool isPassive() const { return m_passive; }
    // The furthest the view scrolls down.
    int verticalMaximum() const;
    const ScrollLayout &layout() const { return m_layout; }
    QList<int> imagePages() const { return m_images.keys(); }
    QList<int> requestedPages() const { return m_requestedSizes.keys(); }

Q_SIGNALS:
    void currentPageChanged(int page);
    void layoutChanged();
    void positionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout(bool keepPage);
    void requestVisiblePages();
    void updateCurrentPage();
    void stopAnimation();
    void smoothStep();
    void onVerticalBar(int value);
    void applyPositionState(const PositionState &state);
    void jumpToPage(int page);
    double scrollBase() const { return m_animating ? m_target : m_position; }
    int pagingStepHeight() const;
    QRect visibleRect() const;

    QPointer<PdfService> m_service;
    PagedRenderChannel m_channel;
    int m_currentPage = 0;
    int m_pendingPage = -1;
    int m_pagingHeight = 0;
    ScrollLayoutOptions m_options;
    bool m_passive = false;
    ScrollLayout m_layout;
    QHash<int, QImage> m_images;
    QHash<int, QSize> m_requestedSizes;
    QHash<int, QList<QRectF>> m_highlights;
    PositionState m_pendingState;
    bool m_hasPendingState = false;
    QTimer m_smoothTimer;
    QElapsedTimer m_frameClock;
    double m_position = 0.0;
    double m_target = 0.0;
    double m_smoothedTarget = 0.0;
    double m_smoothedTargetVelocity = 0.0;
    double m_velocity = 0.0;
    bool m_animating = false;
    bool m_inLayout = false;
    bool m_programmatic = false;
    bool m_barGuard = false;
    bool m_exact = false;
};
