#pragma once

#include "input/action.h"

#include <QListView>
#include <QPointer>
#include <QStringList>

class PlaylistPages;
class QStyledItemDelegate;
class ThumbnailDelegate;
class ThumbnailModel;

// A grid of the document's pages, or of all the pages of the playlist's files grouped by file,
// that only the operator sees: it lies over the presenter's desk, the selection moves with the
// arrow keys or the clicker, Enter (or a double click) picks the selected page, Escape closes the
// grid. Nothing reaches the audience until a page is picked.
class OverviewGrid final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewGrid)
public:
    // Lies over desk, which must outlive it.
    OverviewGrid(ThumbnailModel *model, QWidget *desk);
    ~OverviewGrid() override;

    // Opens on the page the audience sees, selected. With a playlist, files are its files and
    // openFile the one open.
    void open(int livePage, const QStringList &files = {}, const QString &openFile = {});
    void close();
    bool isOpen() const { return isVisible(); }
    // The selected page of its file, -1 for none; the playlist file it belongs to, -1 outside a
    // playlist.
    int selectedPage() const;
    int selectedFile() const;
    int columns() const { return m_columns; }
    const PlaylistPages *pages() const { return m_pages; }

    // A key action while the grid is open: the slide steps move the selection (the up and down
    // arrows by a row), the first and last slide go to the ends, Escape and the grid's own key
    // close it. True when the grid took the action; the others (blackout, the timer) go on as
    // always. key is the key that triggered it.
    bool handle(Action action, int key);

Q_SIGNALS:
    // The operator picked page of the playlist's file (-1: of the document open outside one).
    void pagePicked(int file, int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectRow(int row);
    // The card step after the selected one: by one card, or to the nearest card on the next line.
    int stepped(int by, bool line) const;
    int firstCard() const;
    int lastCard() const;
    void pick(const QModelIndex &index);
    void updateCards();

    QPointer<ThumbnailModel> m_model;
    PlaylistPages *m_pages;
    ThumbnailDelegate *m_cards;
    QStyledItemDelegate *m_delegate;
    QWidget *m_desk;
    int m_columns = 1;
    // The selection kept across a change of the pages.
    int m_keptFile = -1;
    int m_keptPage = -1;
};
