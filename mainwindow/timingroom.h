#pragma once

#include "timer/budgetbook.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class Countdown;
class Pace;
class PdfService;
class QSettings;
class QWidget;
class Show;

// The talk's timing on the desk: the pace of the open document against its budgets (kept by
// content in the preferences), the rehearsal that measures the time on each page, "Pause for
// questions" and the budgets table with the talk's end time.
class TimingRoom final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimingRoom)
public:
    // The room follows the show's live page. window is the parent of the room's boxes; everything
    // given must outlive the room.
    TimingRoom(PdfService *service, Show *show, Countdown *countdown, QSettings *settings, QWidget *window);
    ~TimingRoom() override;

    Pace *pace() const { return m_pace; }
    BudgetBook *book() { return &m_book; }

    bool rehearsing() const { return m_rehearsing; }
    void toggleRehearsal();
    void togglePauseForQuestions();
    void showBudgets();

Q_SIGNALS:
    void statusMessage(const QString &text, int timeout);
    void rehearsingChanged(bool rehearsing);

private:
    void onLoaded();
    void onClosed();
    void onOutline();
    void onKeyKnown(const QString &path, const QString &key);
    void storeRehearsal(bool finished);
    void endRehearsal();

    PdfService *m_service;
    Show *m_show;
    Countdown *m_countdown;
    QSettings *m_settings;
    QWidget *m_window;
    BudgetBook m_book;
    Pace *m_pace;
    // The open document's content hash, empty until it is known.
    QString m_key;
    QString m_path;
    bool m_rehearsing = false;
    // How the hashing of a document in the thread pool finds the room again, while it lives.
    struct Link {
        QMutex mutex;
        TimingRoom *room = nullptr;
    };
    std::shared_ptr<Link> m_link;
};
