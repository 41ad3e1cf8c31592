#pragma once

#include "update/updatemanager.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QAbstractButton;
class QMainWindow;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressDialog;
class QSettings;
class QWidget;

// The user's side of updating, a room of the control window: the version check (automatic at
// start-up and on demand), the offer, the progress of an attempt, its failure and the report of the
// previous update after a restart. All network work is asynchronous, so the show goes on meanwhile.
class UpdateController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateController)

public:
    // outputToggle is the control window's output button: while it is checked an installation asks
    // first, since the restart closes the audience's screen.
    UpdateController(QMainWindow *window, QSettings *settings, QAbstractButton *outputToggle,
                     UpdateEnvironment environment = UpdateEnvironment::standard());

    // Fetches the version file; an automatic check shows only an offer the user has not seen fail.
    void checkForUpdates(bool automatic);
    // Downloads, verifies and hands over version; downloadAddress is offered when anything fails.
    void installUpdate(const QString &version, const QUrl &downloadAddress);
    // Tells the user how the update before this start ended.
    void reportUpdateResult();

    // The audience's screen: while it is shown, what nobody asked for (the automatic offer, the
    // report of a failed update) waits until it is closed, so no box takes the clicker's keys.
    void setAudienceScreen(QWidget *output);

    // The manager of the current or last attempt, if any.
    UpdateManager *manager() const { return m_manager; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void whenAudienceGone(std::function<void()> show, const QString &notice);
    void versionFileArrived(QNetworkReply *reply, QNetworkAccessManager *network, bool automatic);
    void showOffer(const QString &published, const QUrl &downloadAddress);
    void attemptFailed(const QString &version, const QUrl &downloadAddress, const QString &reason);
    void attemptReady();
    void showFailedReport(const UpdateResult &result);

    QMainWindow *m_window;
    QSettings *m_settings;
    QAbstractButton *m_outputToggle;
    UpdateEnvironment m_environment;
    QPointer<UpdateManager> m_manager;
    QPointer<QProgressDialog> m_progress;
    QPointer<QWidget> m_audienceScreen;
    QList<std::function<void()>> m_waiting;
};
