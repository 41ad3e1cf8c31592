#pragma once

#include <QListView>
#include <QPointer>

class QPropertyAnimation;
class ThumbnailDelegate;
class ThumbnailModel;

// A page strip over the shared thumbnail model: one row (Qt::Horizontal) or one column
// (Qt::Vertical) of cards sized from the strip's thickness and the document's page shape. The
// inherited clicked(QModelIndex) signal reports the page the user picked.
class ThumbnailView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailView)

public:
    ThumbnailView(ThumbnailModel *model, Qt::Orientation orientation, QWidget *parent = nullptr);
    ~ThumbnailView() override;

    Qt::Orientation orientation() const { return m_orientation; }
    ThumbnailDelegate *thumbnailDelegate() const { return m_delegate; }

    // Scrolls the page into view with a short animation, to the middle when centred, else only as
    // far as needed. Selecting the cell is left to the caller.
    void setCurrentPage(int page, bool centred);

    // Recomputes the card from the viewport and the page shape and tells the model the thumbnail
    // pixel size this view wants.
    void updateItemSize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void bringIntoView(int page, bool centred);

    QPointer<ThumbnailModel> m_model;
    ThumbnailDelegate *m_delegate;
    Qt::Orientation m_orientation;
    int m_requestedPage = -1;
    bool m_requestedCentred = false;
    QPropertyAnimation *m_scrollAnimation;
};
