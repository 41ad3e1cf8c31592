#pragma once

#include <QWidget>

class NotesRoom;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTextBrowser;
class QToolButton;

// The speaker notes of the live slide on the desk, never on the output: a one-line banner on the
// source in use, the notes in the size the operator chose (scrolling when they are long), and the
// operator's own notes file, written here while the show goes on. Its menu chooses the source,
// where the panel stands and the size of the text.
class NotesPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotesPanel)

public:
    // room must outlive the panel.
    NotesPanel(NotesRoom *room, bool underLive, QWidget *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    bool underLive() const { return m_underLive; }
    // Scrolls the notes by most of their visible height: +1 down, -1 up.
    void scrollNotes(int direction);
    // Shows what the room says now; runs on every change of the live notes.
    void refresh();

    QTextBrowser *view() const { return m_view; }
    QPlainTextEdit *editor() const { return m_editor; }

Q_SIGNALS:
    // The operator moved the panel: under LIVE, or beside NEXT.
    void placementChosen(bool underLive);

private:
    void build();
    void buildMenu();
    void refreshSources();
    void applyTextSize(int points);
    void setEditing(bool editing);

    NotesRoom *m_room;
    bool m_underLive;
    QLabel *m_banner = nullptr;
    QLabel *m_problem = nullptr;
    QToolButton *m_smaller = nullptr;
    QToolButton *m_bigger = nullptr;
    QToolButton *m_edit = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTextBrowser *m_view = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QMenu *m_menu = nullptr;
    QMenu *m_sourceMenu = nullptr;
    // What the view shows, so a page turn to the same notes costs nothing.
    QString m_shownText;
    bool m_shownMarkdown = false;
    int m_shownPage = -2;
};
