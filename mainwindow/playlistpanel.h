#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

class ElidedLabel;
class GripWidget;
class PlaylistDocument;
class QLabel;
class QListWidget;
class QPushButton;
class QSettings;
class QToolButton;
class QVariantAnimation;
class VerticalText;

// The floating playlist panel over the lower left corner of the presenter's work area: the rows
// with their countdown badges, the file and edit buttons and a context menu. It is dragged by its
// frame, resized by its grip, collapses to a narrow vertical tab that keeps clear of the PAGES
// strip, and remembers its rectangle. It only shows the playlist; every edit goes out as a signal.
class PlaylistPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistPanel)

public:
    static constexpr int minimumWidth = 450;
    static constexpr int minimumHeight = 200;
    static constexpr int tabWidth = 34;

    // A child of workArea, whose rectangle it stays inside; settings must outlive it.
    PlaylistPanel(QSettings *settings, QWidget *workArea);

    void rebuildRows(const PlaylistDocument &document);
    void setIdentity(const QString &name, const QString &nameToolTip, const QString &saveToolTip);
    void setBack(bool enabled, const QString &toolTip);
    int selectedRow() const;
    void selectRow(int row);

    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed, bool animate);
    // The geometry of a state inside the work area.
    QRect panelRect(bool collapsed) const;
    // The PAGES strip's rectangle in the work area's coordinates (empty when hidden): the tab
    // keeps clear of it.
    void setAvoidRect(const QRect &rect);
    // The work area changed size.
    void relayout();

    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void openRequested();
    void saveRequested();
    void saveAsRequested();
    void exportRequested();
    void importRequested();
    void addRequested();
    void backRequested();
    void moveRequested(int delta);
    void removeRequested(int row);
    void clearRequested();
    void rowActivated(int row);
    void countdownDialogRequested(int row);
    // From the context menu: minutes 0 removes the countdown; the mode stays.
    void countdownChosen(int row, int minutes);
    void reorderRequested(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Drag { None, Moving, Resizing };

    QSize workSize() const;
    QRect rectFor(bool collapsed, bool *titleAbove) const;
    void applyState();
    void updateTitles();
    void placeGrip();
    void commitRect();
    void showMenu(int row, const QPoint &globalPos);

    QSettings *m_settings;
    QWidget *m_workArea;
    const PlaylistDocument *m_document = nullptr;
    QToolButton *m_toggle = nullptr;
    QLabel *m_title = nullptr;
    ElidedLabel *m_name = nullptr;
    VerticalText *m_titleVertical = nullptr;
    VerticalText *m_titleAboveLabel = nullptr;
    QWidget *m_body = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    GripWidget *m_grip = nullptr;
    QVariantAnimation *m_animation = nullptr;

    bool m_collapsed = true;
    bool m_customRect = false;
    QRect m_storedRect; // x, bottom offset, width, height
    bool m_titleAbove = false;
    QRect m_avoidRect;
    Drag m_drag = Drag::None;
    QPoint m_dragStartPos;
    QRect m_dragStartRect;
};
