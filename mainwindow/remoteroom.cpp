/*
 * Runs the server behind the phone remote, its dialog and its status bar indicator, and feeds the
 * devices what the show is doing. Signals of the show, countdown, pace and pointer lead to
 * sendStatus(), which also works out what comes next and requests its picture; notes take the same
 * path through sendNotes(). Renders come back later through the service's signals and are passed
 * on only if they still match the page, file or slide last asked for. Remembered keys stop an
 * unchanged picture from being requested again. The server's own signals, rather than the button,
 * bring the dialog, indicator and timer up to date.
 */
#include "mainwindow/remoteroom.h"

#include "input/inputrouter.h"
#include "notes/notesroom.h"
#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "pointer/slidepointer.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "remote/qrcode.h"
#include "remote/remoteserver.h"
#include "settings/preferences.h"
#include "timer/countdown.h"
#include "timer/pace.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QNetworkInterface>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

// The connections stay in place for the room's whole life, so the handlers that send something
// check isRunning() themselves instead of being connected and disconnected with the server.
RemoteRoom::RemoteRoom(Show *show, const PageCanvas *live, Countdown *countdown, const Pace *pace,
                       SlidePointer *pointer, const NotesRoom *notes, PdfService *service,
                       InputRouter *router, QSettings *settings, QMainWindow *window)
    : QObject(window)
    , m_show(show)
    , m_live(live)
    , m_countdown(countdown)
    , m_pace(pace)
    , m_pointer(pointer)
    , m_notes(notes)
    , m_service(service)
    , m_router(router)
    , m_settings(settings)
    , m_server(new RemoteServer(this)) {
    // Made before buildDialog(), which ends by calling refreshDialog() and refreshDevices(); these
    // set the indicator's visibility and text.
    m_indicator = new QPushButton(window);
    m_indicator->setObjectName(QStringLiteral("remoteIndicator"));
    m_indicator->setFlat(true);
    // A click opens the dialog without first pulling the keyboard focus away from the widget that
    // has it.
    m_indicator->setFocusPolicy(Qt::NoFocus);
    m_indicator->setToolTip(tr("The phone remote is on: devices on the network can drive the show."));
    m_indicator->hide();
    window->statusBar()->addPermanentWidget(m_indicator);
    connect(m_indicator, &QPushButton::clicked, this, &RemoteRoom::showDialog);
    buildDialog(window);

    // A device's button is a clicker's key: the router's debounce and rules decide.
    connect(m_server, &RemoteServer::actionRequested, m_router, &InputRouter::remotePress);
    // toggleServer() doesn't refresh the dialog itself; the buttons, QR code, indicator and timer
    // follow this signal.
    connect(m_server, &RemoteServer::runningChanged, this, &RemoteRoom::refreshDialog);
    connect(m_server, &RemoteServer::devicesChanged, this, &RemoteRoom::refreshDevices);
    connect(m_server, &RemoteServer::pairingLocked, this, &RemoteRoom::refreshLock);

    // What the devices see follows the show only while the server runs.
    connect(m_show, &Show::stateChanged, this, &RemoteRoom::sendStatus);
    connect(m_countdown, &Countdown::changed, this, &RemoteRoom::sendStatus);
    connect(m_pace, &Pace::changed, this, &RemoteRoom::sendStatus);
    connect(m_pointer, &SlidePointer::toolChanged, this, &RemoteRoom::sendStatus);
    connect(m_server, &RemoteServer::pointed, m_pointer, &SlidePointer::pointAt);
    // A frame shown while the server is stopped is dropped here, which is why toggleServer() hands
    // over the current live image at start.
    connect(m_show, &Show::frameShown, this, [this](const QImage &image) {
        if (m_server->isRunning())
            m_server->setLiveImage(image);
    });
    // Renders finish later than they are asked for. If the show has moved on and m_nextPage is now
    // 6, a late picture of page 5 is ignored; with m_nextPage at -1 no page matches.
    m_service->subscribe(channels::remote, this, [this](int page, const QImage &image) {
        if (m_server->isRunning() && page == m_nextPage)
            m_server->setNextImage(image);
    });
    // This signal isn't tied to the room's own request, so the path decides. QFileInfo compares
    // the files rather than the spelling of their paths, but its result for two empty ones is
    // undefined, hence the check for an empty m_aheadPath first.
    connect(
        m_service, &PdfService::renderedAhead, this, [this](const QString &path, int, const QImage &image) {
            if (m_server->isRunning() && !m_aheadPath.isEmpty() && QFileInfo(path) == QFileInfo(m_aheadPath))
                m_server->setNextImage(image);
        });
    m_service->subscribe(channels::remoteNotes, this, [this](int slide, const QImage &image) {
        if (m_server->isRunning() && slide == m_notesSlide)
            m_server->setNotesImage(image);
    });
    connect(m_notes, &NotesRoom::liveNotesChanged, this, &RemoteRoom::sendNotes);
    // Four times a second while the server runs, which keeps the countdown and the seconds of a
    // pairing lock moving between signals. The repeated sendStatus() causes no new renders,
    // because the picture's key is unchanged.
    m_tick.setInterval(250);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        sendStatus();
        refreshLock();
    });
}

RemoteRoom::~RemoteRoom() = default;

// Called once, from the constructor. The three calls at its end touch nearly all the widgets, so a
// new widget they use must be created above them.
void RemoteRoom::buildDialog(QMainWindow *window) {
    m_dialog = new QDialog(window);
    m_dialog->setObjectName(QStringLiteral("remoteDialog"));
    m_dialog->setWindowTitle(tr("Phone remote"));
    auto *layout = new QVBoxLayout(m_dialog);
    auto *intro = new QLabel(tr("A phone or a browser on the same network can drive the show: Next, "
                                "Previous, blackout and the countdown, with the slides and the speaker "
                                "notes in view. It stays off until you start it, and each device must be "
                                "paired with the code shown here. The connection is not encrypted: anyone "
                                "on this network can read what the devices are shown, the notes too."),
                             m_dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    m_interface = new QComboBox(m_dialog);
    m_interface->setObjectName(QStringLiteral("remoteInterface"));
    form->addRow(tr("Network"), m_interface);
    m_port = new QSpinBox(m_dialog);
    m_port->setObjectName(QStringLiteral("remotePort"));
    // The range must come before the value: a spin box starts with 0 to 99 and would cut a port
    // such as 8080 down to 99.
    m_port->setRange(prefs::remotePort.minimum(), prefs::remotePort.maximum());
    m_port->setValue(prefs::remotePort.read(*m_settings));
    form->addRow(tr("Port"), m_port);
    layout->addLayout(form);

    m_startStop = new QPushButton(m_dialog);
    m_startStop->setObjectName(QStringLiteral("remoteStartStop"));
    // Push buttons in a dialog are auto-default, so Enter in the port field could otherwise start
    // or stop the server.
    m_startStop->setAutoDefault(false);
    layout->addWidget(m_startStop);
    connect(m_startStop, &QPushButton::clicked, this, &RemoteRoom::toggleServer);

    auto *pairing = new QHBoxLayout;
    m_qr = new QLabel(m_dialog);
    m_qr->setObjectName(QStringLiteral("remoteQr"));
    pairing->addWidget(m_qr);
    auto *texts = new QVBoxLayout;
    m_address = new QLabel(m_dialog);
    m_address->setObjectName(QStringLiteral("remoteAddress"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_address);
    m_code = new QLabel(m_dialog);
    m_code->setObjectName(QStringLiteral("remoteCode"));
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_code);
    texts->addStretch(1);
    pairing->addLayout(texts, 1);
    layout->addLayout(pairing);

    m_message = new QLabel(m_dialog);
    m_message->setObjectName(QStringLiteral("remoteMessage"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    layout->addWidget(new QLabel(tr("Paired devices"), m_dialog));
    m_devices = new QListWidget(m_dialog);
    m_devices->setObjectName(QStringLiteral("remoteDevices"));
    m_devices->setMaximumHeight(120);
    layout->addWidget(m_devices);
    m_drop = new QPushButton(tr("Drop device"), m_dialog);
    m_drop->setObjectName(QStringLiteral("remoteDrop"));
    m_drop->setAutoDefault(false);
    m_drop->setToolTip(tr("The device can no longer drive the show; it must be paired again."));
    layout->addWidget(m_drop);
    connect(m_drop, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *item = m_devices->currentItem())
            m_server->dropDevice(item->data(Qt::UserRole).toInt());
    });
    // The row is -1 when nothing is selected, also while refreshDevices() empties the list.
    connect(m_devices, &QListWidget::currentRowChanged, this,
            [this](int row) { m_drop->setEnabled(row >= 0 && m_server->isRunning()); });

    fillInterfaces();
    refreshDialog();
    refreshDevices();
}

// The networks of this computer, by their IPv4 address, and last this computer alone.
void RemoteRoom::fillInterfaces() {
    m_interface->clear();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        // Loopback is skipped here because it gets its own entry at the end, and an interface that
        // is down has nothing to listen on.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // An interface with several IPv4 addresses gives one entry for each.
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // The label is for reading; the bare address stored as the item's data is what
            // toggleServer() listens on and what the settings keep.
            m_interface->addItem(tr("%1 (%2)").arg(address.toString(), interface.humanReadableName()),
                                 address.toString());
        }
    }
    // Added unconditionally, so the box is never empty and index 0 below is valid even without a
    // network.
    m_interface->addItem(tr("%1 (this computer only)").arg(QHostAddress(QHostAddress::LocalHost).toString()),
                         QHostAddress(QHostAddress::LocalHost).toString());
    // The stored address may belong to a network that is gone; findData() then gives -1 and the
    // first entry is taken.
    const int stored = m_interface->findData(prefs::remoteAddress.read(*m_settings));
    m_interface->setCurrentIndex(stored >= 0 ? stored : 0);
}

// The networks are read again at each opening, since they may have changed. While the server runs
// the list is left alone, so the disabled box keeps showing the address in use.
void RemoteRoom::showDialog() {
    if (!m_server->isRunning())
        fillInterfaces();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void RemoteRoom::toggleServer() {
    if (m_server->isRunning()) {
        m_server->stop();
        m_message->clear();
        return;
    }
    // The address and port are written to the settings only after a successful start, so a failed
    // attempt leaves the last working pair stored.
    const QString address = m_interface->currentData().toString();
    const int port = m_port->value();
    QString error;
    if (!m_server->start(QHostAddress(address), quint16(port), &error)) {
        m_message->setText(
            tr("The remote cannot listen on %1, port %2: %3").arg(address).arg(port).arg(error));
        return;
    }
    m_message->clear();
    prefs::remoteAddress.write(*m_settings, address);
    prefs::remotePort.write(*m_settings, port);
    // frameShown reports new frames only; without this the devices would have no live slide until
    // the next change.
    m_server->setLiveImage(m_live->image());
    // The keys may be left from an earlier run. If the show still stands on the same slide they
    // would match, and the next slide and the notes would not be rendered for this run.
    m_nextKey.clear();
    m_notesKey.clear();
    sendStatus();
    sendNotes();
}

void RemoteRoom::refreshDialog() {
    const bool running = m_server->isRunning();
    m_interface->setEnabled(!running);
    m_port->setEnabled(!running);
    m_startStop->setText(running ? tr("Stop the remote") : tr("Start the remote"));
    m_qr->setVisible(running);
    m_address->setVisible(running);
    m_code->setVisible(running);
    if (running) {
        const QString url = m_server->pageUrl().toString();
        // The timer doesn't come through here, but other refreshes may: the QR code is drawn again
        // only for a new address. Stopping clears the text, so the next start draws it even if the
        // address is the same.
        if (m_address->text() != url) {
            m_qr->setPixmap(QPixmap::fromImage(qrCodeImage(url, 5)));
            m_address->setText(url);
        }
        // Split after three characters for easier reading: 123456 is shown as 123 456.
        const QString code = m_server->pairingCode();
        m_code->setText(tr("Pairing code: %1 %2").arg(code.left(3), code.mid(3)));
    } else {
        m_address->clear();
        m_qr->clear();
    }
    m_indicator->setVisible(running);
    if (running)
        m_tick.start();
    else
        m_tick.stop();
    refreshLock();
    refreshDevices();
}

void RemoteRoom::refreshLock() {
    const qint64 locked = m_server->pairingLockedForMs();
    // Rounded up, so that a lock never reads 0 s while it lasts: 1 ms gives 1, 1000 ms gives 1 and
    // 1001 ms gives 2.
    if (locked > 0) {
        m_message->setText(tr("Pairing is locked for %1 s after %2 wrong codes.")
                               .arg((locked + 999) / 1000)
                               .arg(Pairing::maxWrongCodes));
        m_showingLock = true;
    } else if (m_showingLock) {
        // The same label carries toggleServer()'s listening error. The flag makes sure that what
        // is cleared here is the lock message and not that error.
        m_message->clear();
        m_showingLock = false;
    }
}

void RemoteRoom::refreshDevices() {
    const QList<RemoteServer::DeviceInfo> devices = m_server->devices();
    // The list is rebuilt from nothing, so the selection is carried over by device id, not by row,
    // which may shift when a device comes or goes.
    const int current = m_devices->currentItem() ? m_devices->currentItem()->data(Qt::UserRole).toInt() : 0;
    m_devices->clear();
    int connected = 0;
    for (const RemoteServer::DeviceInfo &device : devices) {
        const QString name = device.name.isEmpty() ? tr("Device %1").arg(device.id) : device.name;
        // Passing the list as parent appends the item and gives the list ownership of it.
        auto *item = new QListWidgetItem(
            device.connections > 0 ? tr("%1 - connected").arg(name) : tr("%1 - away").arg(name), m_devices);
        item->setData(Qt::UserRole, device.id);
        if (device.id == current)
            m_devices->setCurrentItem(item);
        // Counts devices, not connections: one phone with two open connections adds 1.
        connected += device.connections > 0 ? 1 : 0;
    }
    // Clearing the list may have disabled the button through currentRowChanged; this sets it for
    // the selection as it now stands, which is none if the selected device is gone.
    m_drop->setEnabled(m_devices->currentItem() && m_server->isRunning());
    m_indicator->setText(tr("REMOTE ON: %1 connected").arg(connected));
}

void RemoteRoom::sendStatus() {
    if (!m_server->isRunning())
        return;
    const Presentation *presentation = m_show->presentation();
    RemoteStatus status;
    status.pages = m_service->pageCount();
    status.live = presentation->shownPage();
    status.blackout = m_show->blackout();
    // What comes next is counted from the presentation's current page, or from the shown page when
    // there is no current one.
    const int base = presentation->currentPage() != -1 ? presentation->currentPage() : status.live;
    const bool hasNext = base >= 0 && base + 1 < status.pages;
    // On the last slide the playlist goes on with the next file, as the desk's NEXT says.
    const QString aheadPath = !hasNext && status.pages > 0 ? m_place.nextFilePath : QString();
    // Pages count from 0 and the text from 1: with base 4 the next page is 5, shown as "6". Of 10
    // pages, base 9 has no next, and the text names the next file or the end.
    if (hasNext)
        status.next = QString::number(base + 2);
    else if (status.pages == 0)
        status.next = QStringLiteral("-");
    else
        status.next = m_place.nextFile > 0 ? tr("FILE %1").arg(m_place.nextFile) : tr("END");
    const Countdown::Display display = m_countdown->display();
    status.countdown = display.text;
    status.warning = display.warning;
    status.overtime = display.overtime;
    status.running = m_countdown->running();
    const Pace::Reading pace = m_pace->reading();
    // With neither a slide budget (negative when there is none) nor a pace, slideTime keeps its
    // default.
    if (pace.slideBudgetMs >= 0 || pace.hasPace)
        status.slideTime = Pace::formatSlide(pace);
    status.slideOver = pace.slideOver;
    status.pace = pace.paceText;
    // Paused is tested first, so it wins over whatever pace state was last reached.
    if (pace.paused)
        status.paceState = QStringLiteral("paused");
    else if (pace.state == PaceState::Ahead)
        status.paceState = QStringLiteral("ahead");
    else if (pace.state == PaceState::OnTime)
        status.paceState = QStringLiteral("onTime");
    else if (pace.state == PaceState::Behind)
        status.paceState = QStringLiteral("behind");
    status.laser = m_pointer->tool() == SlidePointer::Tool::Laser;
    m_server->setStatus(status);
    // Exactly one of the two requests is made. They share m_nextKey, so changing from a page to a
    // file, or back, always counts as a new picture.
    if (aheadPath.isEmpty())
        requestNextPicture(hasNext ? base + 1 : -1);
    else
        requestNextFilePicture(aheadPath);
}

// The place is kept even while the server is stopped; sendStatus() then returns at once, and the
// next start uses the stored place.
void RemoteRoom::setPlaylistPlace(const PlaylistPlace &place) {
    if (place == m_place)
        return;
    m_place = place;
    sendStatus();
}

// The text of the live slide's notes, or the part of its page that holds them, rendered for the
// devices as wide as they show it.
void RemoteRoom::sendNotes() {
    if (!m_server->isRunning())
        return;
    const LiveNotes live = m_notes->liveNotes();
    // The text goes out before the key is compared, so an edit of the same slide's notes still
    // reaches the devices.
    m_server->setNotes(live.plainText());
    // Notes kept as text need no render; a picture is made only when they are part of a page.
    const bool picture =
        live.page >= 0 && live.source != NotesSource::None && !notessource::isText(live.source);
    const int slide = picture ? live.page : -1;
    // The file's path is in the key because slide 4 of another document is a different picture
    // with the same number.
    const QString key = picture ? m_service->filePath() + u'#' + QString::number(slide) : QString();
    if (key == m_notesKey)
        return;
    m_notesKey = key;
    // Set to -1 when there is no picture, so a render that still arrives is refused by the
    // subscriber.
    m_notesSlide = slide;
    m_service->cancel(channels::remoteNotes.name);
    // Emptied before the new render is asked for, so the devices don't show the previous slide's
    // notes beside the new slide in the meantime.
    m_server->setNotesImage(QImage());
    if (picture)
        m_service->renderNotes(channels::remoteNotes.name, slide,
                               QSize(RemoteServer::notesPictureWidth, RemoteServer::notesPictureWidth * 8),
                               channels::remoteNotes.priority);
}

// The devices' NEXT is rendered for them, small, below everything the control window and the
// output ask for.
void RemoteRoom::requestNextPicture(int page) {
    const QString key = page < 0 ? QString() : m_service->filePath() + u'#' + QString::number(page);
    if (key == m_nextKey)
        return;
    m_nextKey = key;
    m_nextPage = page;
    // From here on a late picture of the next file is refused, since the subscriber needs a path
    // to compare with.
    m_aheadPath.clear();
    if (page < 0) {
        m_service->cancel(channels::remote.name);
        m_server->setNextImage(QImage());
        return;
    }
    // Fitted into a square with the page's proportions kept. A very narrow page could round to
    // nothing: 10 by 5000 in a square of 200 is 0.4 wide, which becomes 0 and is raised to 1.
    const QSize size = m_service->pageSize(page)
                           .scaled(RemoteServer::pictureSide, RemoteServer::pictureSide, Qt::KeepAspectRatio)
                           .toSize()
                           .expandedTo(QSize(1, 1));
    m_service->render(channels::remote.name, page, size, 0, channels::remote.priority);
}

// The next file's first slide, as the output will show it: rendered beside the open document, the
// very frame the desk's NEXT asks for, so that the two share one render.
void RemoteRoom::requestNextFilePicture(const QString &path) {
    // The prefix keeps a file's key apart from the path#page keys of requestNextPicture().
    const QString key = QStringLiteral("file:") + path;
    if (key == m_nextKey)
        return;
    m_nextKey = key;
    // No page of the open document is awaited now, so a late render of one is refused.
    m_nextPage = -1;
    m_aheadPath = path;
    m_service->cancel(channels::remote.name);
    m_server->setNextImage(QImage());
    // The picture comes back through the service's renderedAhead signal, matched by m_aheadPath,
    // and not through the remote channel cancelled above.
    m_show->renderFileAhead(path);
}
