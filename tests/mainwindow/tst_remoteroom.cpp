#include "mainwindow/mainwindow.h"
#include "mainwindow/remoteroom.h"
#include "notes/notesroom.h"
#include "playlist/playlistentry.h"
#include "playlist/playlistfile.h"
#include "pointer/slidepointer.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "remote/remoteserver.h"
#include "settings/preferences.h"
#include "timer/pace.h"
#include "timer/talkplan.h"

#include "rawpdf.h"
#include "remotedevice.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using remotedevice::Device;
using remotedevice::pairWith;

namespace {

// A port nothing listens on at the moment.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A request written as given on a connection of its own, closed once it is out: what a hostile
// client leaves behind.
void throwAt(quint16 port, const QByteArray &request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (socket.waitForConnected(2000)) {
        socket.write(request);
        socket.waitForBytesWritten(2000);
    }
}

bool somethingListensOn(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

} // namespace

// The phone remote as the operator meets it in the control window: off until started from its
// dialog, then a QR code, a pairing code, the indicator, and a paired device driving the show.
class TestRemoteRoom : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;
    std::unique_ptr<MainWindow> m_window;

    MainWindow *openDeck() { return open(m_deck); }

    MainWindow *open(const QString &file) {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(file);
        if (!ready.wait(10000))
            return nullptr;
        return m_window.get();
    }

    // A phone paired with the running server, its first status read.
    std::unique_ptr<Device> pairedPhone() {
        RemoteServer *server = m_window->remote()->server();
        auto phone = std::make_unique<Device>(QStringLiteral("http://127.0.0.1:%1").arg(server->port()));
        if (!phone->open(server->port()))
            return {};
        phone->send(pairWith(server->pairingCode()));
        phone->token = phone->waitFor(QStringLiteral("paired")).value(QLatin1String("token")).toString();
        if (phone->token.isEmpty() || phone->waitFor(QStringLiteral("status")).isEmpty())
            return {};
        return phone;
    }

    template <typename T> T *inDialog(const char *name) const {
        return m_window->remote()->dialog()->findChild<T *>(QLatin1String(name));
    }

    QPushButton *indicator() const {
        return m_window->findChild<QPushButton *>(QStringLiteral("remoteIndicator"));
    }

    // Opens the dialog from the menu and starts the server on this computer alone.
    bool startOnLoopback(quint16 port) {
        auto *item = m_window->findChild<QAction *>(QStringLiteral("remoteAction"));
        if (!item)
            return false;
        item->trigger();
        auto *network = inDialog<QComboBox>("remoteInterface");
        network->setCurrentIndex(network->findData(QStringLiteral("127.0.0.1")));
        inDialog<QSpinBox>("remotePort")->setValue(port);
        inDialog<QPushButton>("remoteStartStop")->click();
        return m_window->remote()->server()->isRunning();
    }

private Q_SLOTS:
    void initTestCase() {
        windowtesting::isolateAsTheProgram();
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 4, {800, 450}));
    }

    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }

    void offUntilStarted() {
        // Even where it ran the last time, it does not start by itself.
        const quint16 port = freePort();
        {
            QSettings settings;
            prefs::remoteAddress.write(settings, QStringLiteral("127.0.0.1"));
            prefs::remotePort.write(settings, port);
        }
        MainWindow *window = openDeck();
        QVERIFY(window);
        QVERIFY(!window->remote()->server()->isRunning());
        QVERIFY(!indicator()->isVisible());
        QVERIFY(!somethingListensOn(port));
        // The dialog offers the network and port it ran on.
        window->findChild<QAction *>(QStringLiteral("remoteAction"))->trigger();
        QTRY_VERIFY(window->remote()->dialog()->isVisible());
        QCOMPARE(inDialog<QComboBox>("remoteInterface")->currentData().toString(),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(inDialog<QSpinBox>("remotePort")->value(), int(port));
        QVERIFY(!inDialog<QLabel>("remoteQr")->isVisible());
        QVERIFY(!window->remote()->server()->isRunning());
    }

    void pairedPhoneDrivesTheShow() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        const quint16 port = freePort();
        QVERIFY(startOnLoopback(port));
        RemoteServer *server = window->remote()->server();
        QVERIFY(indicator()->isVisible());
        QVERIFY(!inDialog<QLabel>("remoteQr")->pixmap().isNull());
        QCOMPARE(inDialog<QLabel>("remoteAddress")->text(), QStringLiteral("http://127.0.0.1:%1/").arg(port));
        const QString code = server->pairingCode();
        QVERIFY(inDialog<QLabel>("remoteCode")->text().remove(u' ').contains(code));

        Device phone(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QVERIFY(phone.open(port));
        phone.send(pairWith(code));
        QVERIFY(!phone.waitFor(QStringLiteral("paired")).isEmpty());
        QJsonObject status = phone.waitFor(QStringLiteral("status"));
        QCOMPARE(status.value(QLatin1String("live")).toInt(), 0);
        QCOMPARE(status.value(QLatin1String("pages")).toInt(), 4);
        QCOMPARE(status.value(QLatin1String("next")).toString(), QStringLiteral("2"));
        QCOMPARE(status.value(QLatin1String("countdown")).toString(), QStringLiteral("10:00"));
        QTRY_COMPARE(indicator()->text(), QStringLiteral("REMOTE ON: 1 connected"));
        QCOMPARE(inDialog<QListWidget>("remoteDevices")->count(), 1);
        // LIVE and NEXT arrive as pictures.

        const auto count = [&phone](char which) {
            return std::count_if(phone.pictures.cbegin(), phone.pictures.cend(),
                                 [which](const QByteArray &picture) { return picture.startsWith(which); });
        };
        QTRY_VERIFY(count('L') >= 1 && count('N') >= 1);
        const auto lives = count('L');
        const auto nexts = count('N');
        phone.send({{QStringLiteral("do"), QStringLiteral("next")}});
        QTRY_COMPARE(window->presentation()->shownPage(), 1);
        QVERIFY(!phone.waitUntil(QStringLiteral("status"), QStringLiteral("live"), 1).isEmpty());
        // Both pictures follow the step.
        QTRY_VERIFY(count('L') > lives && count('N') > nexts);

        // With the laser in hand, a finger on LIVE points on the output.
        phone.send({{QStringLiteral("do"), QStringLiteral("laser")}});
        QVERIFY(!phone.waitUntil(QStringLiteral("status"), QStringLiteral("laser"), true).isEmpty());
        phone.send({{QStringLiteral("point"), QJsonArray{0.25, 0.5}}});
        QTRY_COMPARE(window->slidePointer()->position(), QPointF(0.25, 0.5));
        QVERIFY(window->slidePointer()->pointerShown());
        phone.send({{QStringLiteral("point"), QJsonValue::Null}});
        QTRY_VERIFY(!window->slidePointer()->pointerShown());

        phone.send({{QStringLiteral("do"), QStringLiteral("blackout")}});
        QTRY_VERIFY(window->presentation()->blackout());
        phone.send({{QStringLiteral("do"), QStringLiteral("timer")}});
        QVERIFY(!phone.waitUntil(QStringLiteral("status"), QStringLiteral("running"), true).isEmpty());
        // With budgets, the devices show this slide's time against its budget and the pace.
        TalkBudgets budgets;
        budgets.pages = {{0, 60}, {1, 90}, {2, 60}, {3, 60}};
        window->pace()->setBudgets(budgets);
        // The first page went by within its minute: the talk is ahead.
        const QJsonObject paced =
            phone.waitUntil(QStringLiteral("status"), QStringLiteral("paceState"), QStringLiteral("ahead"));
        QVERIFY(paced.value(QLatin1String("slideTime")).toString().endsWith(QLatin1String(" / 1:30")));
        QVERIFY(!paced.value(QLatin1String("pace")).toString().isEmpty());

        // The operator drops the phone: it must pair again, and its commands no longer count.
        auto *devices = inDialog<QListWidget>("remoteDevices");
        devices->setCurrentRow(0);
        inDialog<QPushButton>("remoteDrop")->click();
        QVERIFY(!phone.waitFor(QStringLiteral("dropped")).isEmpty());
        QTRY_COMPARE(devices->count(), 0);
        QTRY_COMPARE(indicator()->text(), QStringLiteral("REMOTE ON: 0 connected"));

        inDialog<QPushButton>("remoteStartStop")->click();
        QVERIFY(!server->isRunning());
        QVERIFY(!indicator()->isVisible());
        QVERIFY(!somethingListensOn(port));
    }

    // The phone shows the live slide's notes as the desk does, word for word and as plain text, and
    // follows the page turns.
    void phoneShowsTheLiveSlidesNotes() {
        const QString deck = m_dir.filePath(QStringLiteral("notes.pdf"));
        QVERIFY(rawpdf::writeAnnotated(
            deck,
            {{rawpdf::textNote("(<b>Welcome</b> & thank \"you\")")}, {}, {rawpdf::textNote("(Demo)")}}));
        {
            // The phone steps faster than a thumb would.
            QSettings settings;
            prefs::inputDebounceMs.write(settings, 0);
        }
        MainWindow *window = open(deck);
        QVERIFY(window);
        QTRY_COMPARE(window->notesRoom()->liveNotes().text, QStringLiteral("<b>Welcome</b> & thank \"you\""));
        QVERIFY(startOnLoopback(freePort()));
        std::unique_ptr<Device> phone = pairedPhone();
        QVERIFY(phone);
        QCOMPARE(phone->waitFor(QStringLiteral("notes")).value(QLatin1String("text")).toString(),
                 QStringLiteral("<b>Welcome</b> & thank \"you\""));
        phone->send({{QStringLiteral("do"), QStringLiteral("next")}});
        QCOMPARE(phone->waitFor(QStringLiteral("notes")).value(QLatin1String("text")), QJsonValue(QString()));
        phone->send({{QStringLiteral("do"), QStringLiteral("next")}});
        QCOMPARE(phone->waitFor(QStringLiteral("notes")).value(QLatin1String("text")).toString(),
                 QStringLiteral("Demo"));
        // The operator's own notes, written as Markdown on the desk, reach the phone without marks.
        window->notesRoom()->chooseSource(NotesSource::NotesFile);
        window->notesRoom()->setWrittenText(QStringLiteral("Ask **who** has tried it"));
        QVERIFY(!phone
                     ->waitUntil(QStringLiteral("notes"), QStringLiteral("text"),
                                 QStringLiteral("Ask who has tried it"))
                     .isEmpty());
    }

    // Notes a deck keeps in its pages reach the phone as the picture of that part of the page, the
    // live slide's, wide enough to read; another source takes the picture away.
    void phoneShowsTheNotesKeptInThePages() {
        const QString deck = m_dir.filePath(QStringLiteral("beamer.pdf"));
        QVERIFY(testpdf::writeNotesDeck(deck, 3, testpdf::NotesSide::Right));
        {
            QSettings settings;
            prefs::inputDebounceMs.write(settings, 0);
        }
        MainWindow *window = open(deck);
        QVERIFY(window);
        QVERIFY(startOnLoopback(freePort()));
        std::unique_ptr<Device> phone = pairedPhone();
        QVERIFY(phone);
        const auto notesPictures = [&phone] {
            QList<QByteArray> found;
            for (const QByteArray &picture : std::as_const(phone->pictures))
                if (picture.startsWith('T'))
                    found.append(picture);
            return found;
        };
        const auto isNotes = [](const QByteArray &message) {
            const QImage image = QImage::fromData(message.mid(1), "JPEG");
            if (image.width() != RemoteServer::notesPictureWidth)
                return false;
            const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
            const QColor paper(QRgb(testpdf::NotesColour));
            return qAbs(centre.red() - paper.red()) < 24 && qAbs(centre.green() - paper.green()) < 24 &&
                   qAbs(centre.blue() - paper.blue()) < 40;
        };
        QTRY_VERIFY(!notesPictures().isEmpty() && notesPictures().last().size() > 1);
        QVERIFY(isNotes(notesPictures().last()));
        const qsizetype before = notesPictures().size();
        phone->send({{QStringLiteral("do"), QStringLiteral("next")}});
        QTRY_COMPARE(window->presentation()->shownPage(), 1);
        QTRY_VERIFY(notesPictures().size() > before && notesPictures().last().size() > 1);
        QVERIFY(isNotes(notesPictures().last()));
        window->notesRoom()->chooseSource(NotesSource::NotesFile);
        QTRY_COMPARE(notesPictures().last(), QByteArray("T"));
    }

    // On a file's last slide the phone's NEXT is what the desk's NEXT is: the playlist's next file,
    // its first slide as the picture.
    void phoneNextShowsTheNextFileOnTheLastSlide() {
        const QString first = m_dir.filePath(QStringLiteral("first.pdf"));
        const QString second = m_dir.filePath(QStringLiteral("second.pdf"));
        QVERIFY(testpdf::writePages(first, 2, {800, 450}));
        // Upright, so that its picture tells itself from the first file's.
        QVERIFY(testpdf::writePages(second, 2, {450, 800}));
        const QString playlist = m_dir.filePath(QStringLiteral("talk.kplaylist"));
        QVERIFY(writeToPlaylistFile(playlist, {{first, 0, 0, {}}, {second, 0, 0, {}}}).isEmpty());
        {
            // The phone steps faster than a thumb would.
            QSettings settings;
            prefs::inputDebounceMs.write(settings, 0);
        }
        MainWindow *window = open(playlist);
        QVERIFY(window);
        QVERIFY(startOnLoopback(freePort()));
        std::unique_ptr<Device> phone = pairedPhone();
        QVERIFY(phone);
        const auto nextPicture = [&phone] {
            for (qsizetype i = phone->pictures.size() - 1; i >= 0; --i)
                if (phone->pictures.at(i).startsWith('N'))
                    return QImage::fromData(phone->pictures.at(i).mid(1));
            return QImage();
        };
        QTRY_VERIFY(nextPicture().width() > nextPicture().height());

        phone->send({{QStringLiteral("do"), QStringLiteral("next")}});
        QVERIFY(!phone->waitUntil(QStringLiteral("status"), QStringLiteral("next"), QStringLiteral("FILE 2"))
                     .isEmpty());
        QTRY_VERIFY(!nextPicture().isNull() && nextPicture().height() > nextPicture().width());
        // And on into the next file, whose second slide NEXT shows then.
        phone->send({{QStringLiteral("do"), QStringLiteral("next")}});
        QVERIFY(!phone->waitUntil(QStringLiteral("status"), QStringLiteral("next"), QStringLiteral("2"))
                     .isEmpty());
        QTRY_COMPARE(window->presentation()->shownPage(), 0);
    }

    // Whatever strangers and broken pages on the network send, the show stays where the operator
    // has it, and a paired phone still drives it.
    void hostileInputLeavesTheShowAlone() {
        MainWindow *window = openDeck();
        QVERIFY(window);
        const quint16 port = freePort();
        QVERIFY(startOnLoopback(port));
        RemoteServer *server = window->remote()->server();
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
        throwAt(port, "GET / HTTP/1.1\r\n" + host + "X-Long: " + QByteArray(1 << 20, 'a') + "\r\n\r\n");
        throwAt(port, QByteArray(64 * 1024, '\n'));
        throwAt(port, "GET /ws HTTP/1.1\r\n" + host + "Origin: http://127.0.0.1:" + QByteArray::number(port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n" + QByteArray(4096, '\xff'));
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
        Device stranger(origin);
        QVERIFY(stranger.open(port));
        for (const char *text : {"{", "[1,2", "{\"do\":\"next\"}", "{\"point\":[0.5,0.5]}",
                                 "{\"pair\":123456}", "{\"hello\":\"\"}", "{\"hello\":\"forged\"}"})
            stranger.socket.sendTextMessage(QLatin1String(text));
        // Both tokens are answered, so everything before them has been read.
        QVERIFY(!stranger.waitFor(QStringLiteral("unknownToken")).isEmpty());
        QVERIFY(!stranger.waitFor(QStringLiteral("unknownToken")).isEmpty());
        Device flood(origin);
        QVERIFY(flood.open(port));
        QSignalSpy floodClosed(&flood.socket, &QWebSocket::disconnected);
        for (int i = 0; i < 2000; ++i)
            flood.send({{QStringLiteral("do"), QStringLiteral("blackout")}});
        QVERIFY(floodClosed.wait(5000));

        std::unique_ptr<Device> phone = pairedPhone();
        QVERIFY(phone);
        QCOMPARE(window->presentation()->shownPage(), 0);
        QVERIFY(!window->presentation()->blackout());
        QVERIFY(!window->slidePointer()->pointerShown());
        QVERIFY(stranger.pictures.isEmpty());
        QVERIFY(server->isRunning());
        phone->send({{QStringLiteral("do"), QStringLiteral("next")}});
        QTRY_COMPARE(window->presentation()->shownPage(), 1);
    }

    void portInUseIsSaid() {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        MainWindow *window = openDeck();
        QVERIFY(window);
        QVERIFY(!startOnLoopback(taken.serverPort()));
        QVERIFY(inDialog<QLabel>("remoteMessage")->text().contains(QString::number(taken.serverPort())));
        QVERIFY(!indicator()->isVisible());
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    TestRemoteRoom test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remoteroom.moc"
