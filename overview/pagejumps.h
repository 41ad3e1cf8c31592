#pragma once

#include <QObject>
#include <QString>

#include <functional>

class PdfService;
class Show;

// Jumps across the talk that can be taken back: to a page picked on the overview or to one of two
// quick bookmarks (the slides kept for the questions at the end), and back to where the show was
// before the jump.
class PageJumps final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageJumps)
public:
    static constexpr int Bookmarks = 2;

    // Takes a page of another file live, as the playlist switches files; false when that file is
    // not one it can switch to.
    using FileSwitch = std::function<bool(const QString &document, int page)>;

    // Both must outlive the jumps. Without a file switch, only pages of the open file are reached.
    PageJumps(PdfService *service, Show *show, QObject *parent = nullptr);
    void setFileSwitch(FileSwitch fileSwitch) { m_fileSwitch = std::move(fileSwitch); }

    // Takes page live and remembers the page the audience saw, to go back to.
    void jumpTo(int page);
    // The same for a page of document, which may be another file than the open one.
    void jumpTo(const QString &document, int page);
    // Goes back to the page before the last jump; the page left becomes the one to go back to, so
    // that two presses go there and back again.
    void back();
    // number is 1 or 2.
    void setBookmark(int number);
    void goToBookmark(int number);

Q_SIGNALS:
    // A line for the status bar.
    void message(const QString &text);

private:
    struct Place {
        QString document;
        int page = -1;
    };
    Place here() const;
    // Takes a place live when it is in the open document or one the file switch reaches; false
    // with a message otherwise.
    bool reach(const Place &place, const QString &missing);

    PdfService *m_service;
    Show *m_show;
    FileSwitch m_fileSwitch;
    Place m_back;
    Place m_bookmarks[Bookmarks];
};
