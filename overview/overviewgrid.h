#pragma once

#include "input/action.h"

#include <QListView>
#include <QPointer>

class ThumbnailDelegate;
class ThumbnailModel;

// A grid of the document's pages that only the operator sees: it lies over the presenter's desk,
// the selection moves with the arrow keys or the clicker, Enter (or a double click) picks the
// selected page, Escape closes the grid. Nothing reaches the audience until a page is picked.
class OverviewGrid final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewGrid)
public:
    // Lies over desk, which must outlive it.
    OverviewGrid(ThumbnailModel *model, QWidget *desk);
    ~OverviewGrid() override;

    // Opens on the page the audience sees, selected.
    void open(int livePage);
    void close();
    bool isOpen() const { return isVisible(); }
    int selectedPage() const;
    int columns() const { return m_columns; }

    // A key action while the grid is open: the slide steps move the selection (the up and down
    // arrows by a row), the first and last slide go to the ends, Escape and the grid's own key
    // close it. True when the grid took the action; the others (blackout, the timer) go on as
    // always. key is the key that triggered it.
    bool handle(Action action, int key);

Q_SIGNALS:
    // The operator picked a page to go live.
    void pagePicked(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void select(int page);
    void updateCards();

    QPointer<ThumbnailModel> m_model;
    ThumbnailDelegate *m_delegate;
    QWidget *m_desk;
    int m_columns = 1;
};
