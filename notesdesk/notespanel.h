#pragma once

#include <QImage>
#include <QWidget>

class NotesRoom;
class QAction;
class PdfService;
class QLabel;
class QScrollArea;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTextBrowser;
class QToolButton;

// The speaker notes of the live slide on the desk, never on the output: a one-line banner on the
// source in use, the notes in the size the operator chose (scrolling when they are long), and the
// operator's own notes file, written here while the show goes on. Its menu chooses the source,
// where the panel stands and the size of the text.
//
// Notes the document keeps in its pages are shown as the part of the page that holds them,
// rendered sharp at the panel's width (times the text size against its default): beamer's notes
// are typeset, with formulas, lists and pictures, which the page's text alone would lose.
class NotesPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotesPanel)

public:
    // room and service (which renders the notes kept in pages; may be null) must outlive the panel.
    NotesPanel(NotesRoom *room, PdfService *service, bool underLive, QWidget *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    bool underLive() const { return m_underLive; }
    // Scrolls the notes by most of their visible height: +1 down, -1 up.
    void scrollNotes(int direction);
    // Shows what the room says now; runs on every change of the live notes.
    void refresh();

    QTextBrowser *view() const { return m_view; }
    QPlainTextEdit *editor() const { return m_editor; }
    // The notes kept in the pages, as rendered; null while another source is shown.
    QImage picture() const;

Q_SIGNALS:
    // The operator moved the panel: under LIVE, or beside NEXT.
    void placementChosen(bool underLive);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void buildMenu();
    void refreshSources();
    void applyTextSize(int points);
    void setEditing(bool editing);
    void askForPicture();
    void showPicture(int slide, const QImage &image);

    NotesRoom *m_room;
    PdfService *m_service;
    bool m_underLive;
    QLabel *m_banner = nullptr;
    QLabel *m_problem = nullptr;
    QToolButton *m_smaller = nullptr;
    QToolButton *m_bigger = nullptr;
    QToolButton *m_edit = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTextBrowser *m_view = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QScrollArea *m_pictureArea = nullptr;
    QLabel *m_picture = nullptr;
    // The slide and pixel width of the picture asked for last, so a page turn asks once.
    int m_askedSlide = -1;
    int m_askedWidth = 0;
    QMenu *m_menu = nullptr;
    QMenu *m_sourceMenu = nullptr;
    QAction *m_wholePages = nullptr;
    // What the view shows, so a page turn to the same notes costs nothing.
    QString m_shownText;
    bool m_shownMarkdown = false;
    int m_shownPage = -2;
};
