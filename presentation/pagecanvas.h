#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractAnimation;
class QPainter;
class QTimer;
class QVariantAnimation;

// Shows a finished page image scaled into the widget over black, with optional search-hit
// highlights, a placeholder or logo while empty, a banner over everything, a blackout flag and an
// animated transition when the image changes. It never renders pages itself: owners request images
// at the canvas's device pixel size so that drawing them is one to one.
class PageCanvas : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageCanvas)
public:
    enum Transition : int { None = 0, Fade = 1, Dip = 2, Slide = 3, Wipe = 4, Zoom = 5 };
    Q_ENUM(Transition)

    explicit PageCanvas(QWidget *parent = nullptr);
    ~PageCanvas() override;

    // The display names of the transitions in enumerator order, for the effect chooser.
    static QStringList transitionNames();

    // A null image empties the canvas. The change animates only when animate is set, a transition
    // is configured, the canvas is visible and both the old and the new image exist.
    void setImage(const QImage &image, bool animate = false, int direction = 1);
    // The effect is kept as given; the duration is limited to 0 .. 3000 ms.
    void setTransition(Transition effect, int milliseconds);
    void setBlackout(bool on);
    void setFitWidth(bool on);
    void setTopAligned(bool on);
    void setPlaceholderText(const QString &text);
    void setBannerText(const QString &text);
    void setLogo(const QPixmap &logo);
    // Rectangles in points of the unrotated page of pageSize; the image shows that page turned
    // clockwise by quarterTurns (0 to 3).
    void setHighlights(const QList<QRectF> &rectangles, const QSizeF &pageSize, int quarterTurns);
    // Paints highlights as every canvas does, for views that draw pages themselves; target is where
    // the page image is drawn.
    static void drawHighlights(QPainter &painter, const QList<QRectF> &rectangles, const QSizeF &pageSize,
                               int quarterTurns, const QRectF &target);

    QImage image() const { return m_image; }
    QImage previousImage() const { return m_previousImage; }
    double progress() const { return m_progress; }
    Transition transitionEffect() const { return m_effect; }
    int transitionDuration() const { return m_duration; }
    int transitionDirection() const { return m_direction; }
    bool isBlackedOut() const { return m_blackout; }
    bool fitWidth() const { return m_fitWidth; }
    bool isTopAligned() const { return m_topAligned; }
    QString placeholderText() const { return m_placeholderText; }
    QString bannerText() const { return m_bannerText; }
    // The clock of the transitions: it can be paused and moved to a given time, which lets a caller
    // show a transition at an exact point without waiting for it. While it runs, the canvas paints
    // the steps of transitionFrameTimes() itself, timed from the moment the new image arrived.
    QAbstractAnimation *transitionAnimation() const;
    // The times (ms from its start) of the steps a transition started now would paint: from the
    // first that changes a pixel, one per display frame.
    QList<double> transitionFrameTimes() const;
    // The smallest progress at which the effect changes a pixel of this canvas.
    double firstVisibleProgress() const;
    // A transition is on screen: the previous image is still partly shown.
    bool inTransition() const;

Q_SIGNALS:
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF imageRect(const QImage &image) const;
    void updateTransitionStep(double before);
    void advanceTransition();
    void finishTransition();
    double frameInterval() const;
    void paintEmpty(QPainter &painter);
    void paintTransition(QPainter &painter);
    void paintHighlights(QPainter &painter, const QRectF &target);
    void paintBanner(QPainter &painter);
    QImage scaledFor(const QImage &image, const QRectF &target);
    void paintPage(QPainter &painter, const QRectF &target, const QImage &image);
    QRect fadeBox();

    QImage m_image;
    QImage m_previousImage;
    // Down-scaled copies of the images shown, by source image and device pixel size: the current and
    // the previous one, which a transition paints together.
    struct ScaledCopy {
        qint64 source = 0;
        QImage image;
    };
    QList<ScaledCopy> m_scaledCopies;
    // Copies drawn, as the painter would draw them, at their place on the device: by source image
    // and device rectangle, the current and the previous one.
    struct BakedCopy {
        qint64 source = 0;
        QRectF device;
        QImage image;
    };
    QList<BakedCopy> m_bakedCopies;
    // Where the running fade changes anything, worked out at its first step.
    QRect m_fadeBox;
    bool m_fadeBoxKnown = false;
    QVariantAnimation *m_animation = nullptr;
    // Paints the steps of a running transition when they are due; m_transitionClock runs from the
    // moment the transition started, m_frameTimes are its steps and m_nextFrame the first not painted.
    QTimer *m_frameTimer = nullptr;
    QElapsedTimer m_transitionClock;
    QList<double> m_frameTimes;
    int m_nextFrame = 0;
    Transition m_effect = None;
    int m_duration = 0;
    int m_direction = 1;
    double m_progress = 1.0;
    QList<QRectF> m_highlights;
    QString m_placeholderText;
    QString m_bannerText;
    QPixmap m_logo;
    QSizeF m_highlightPageSize;
    int m_highlightTurns = 0;
    bool m_blackout = false;
    bool m_fitWidth = false;
    bool m_topAligned = false;
};
