#pragma once

#include "mainwindow/playlistplace.h"

#include <QObject>
#include <QString>
#include <QTimer>

class Countdown;
class InputRouter;
class NotesRoom;
class PageCanvas;
class Pace;
class PdfService;
class QComboBox;
class QDialog;
class QLabel;
class QListWidget;
class QMainWindow;
class QPushButton;
class QSettings;
class QSpinBox;
class RemoteServer;
class Show;
class SlidePointer;

// A phone or a browser as the remote: the "Phone remote" dialog that starts and stops the server on
// the network and port the operator picks, shows its address as a QR code with the pairing code and
// lists the paired devices (each can be dropped), and the indicator on the status bar while the
// server runs. It tells the server what the show does and hands the devices' commands to the input
// router, so that they act exactly as a clicker's keys.
class RemoteRoom final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteRoom)
public:
    // Everything given must outlive the room; the dialog and the indicator belong to window.
    // live is the control window's LIVE canvas, whose frame the devices get when the server starts;
    // a drag on a device's LIVE moves pointer; notes gives the live slide's notes to paired devices.
    RemoteRoom(Show *show, const PageCanvas *live, Countdown *countdown, const Pace *pace,
               SlidePointer *pointer, const NotesRoom *notes, PdfService *service, InputRouter *router,
               QSettings *settings, QMainWindow *window);
    ~RemoteRoom() override;

    void showDialog();
    RemoteServer *server() const { return m_server; }
    QDialog *dialog() const { return m_dialog; }
    // Where the open document stands in the playlist: on its last slide the devices' NEXT shows the
    // next file's first slide, as the desk's does.
    void setPlaylistPlace(const PlaylistPlace &place);

private:
    void buildDialog(QMainWindow *window);
    void fillInterfaces();
    void toggleServer();
    void refreshDialog();
    void refreshDevices();
    void refreshLock();
    void sendStatus();
    void sendNotes();
    void requestNextPicture(int page);
    void requestNextFilePicture(const QString &path);

    Show *m_show;
    const PageCanvas *m_live;
    Countdown *m_countdown;
    const Pace *m_pace;
    SlidePointer *m_pointer;
    const NotesRoom *m_notes;
    PdfService *m_service;
    InputRouter *m_router;
    QSettings *m_settings;
    RemoteServer *m_server = nullptr;

    QDialog *m_dialog = nullptr;
    QComboBox *m_interface = nullptr;
    QSpinBox *m_port = nullptr;
    QPushButton *m_startStop = nullptr;
    QLabel *m_qr = nullptr;
    QLabel *m_address = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_message = nullptr;
    QListWidget *m_devices = nullptr;
    QPushButton *m_drop = nullptr;
    QPushButton *m_indicator = nullptr;
    // While the server runs: the countdown's seconds, and the pairing lock, counting down.
    QTimer m_tick;
    PlaylistPlace m_place;
    // The page the devices' NEXT shows, -1 when there is none, and that page with its document; or
    // on a file's last slide the next file, whose first slide NEXT shows.
    int m_nextPage = -1;
    QString m_nextKey;
    QString m_aheadPath;
    // The slide whose notes kept in its pages the devices show, -1 when they show text, and that
    // slide with its document.
    int m_notesSlide = -1;
    QString m_notesKey;
    bool m_showingLock = false;
};
