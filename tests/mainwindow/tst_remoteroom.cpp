#include "mainwindow/mainwindow.h"
#include "mainwindow/remoteroom.h"
#include "pointer/slidepointer.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "remote/remoteserver.h"
#include "settings/preferences.h"
#include "timer/pace.h"
#include "timer/talkplan.h"

#include "remotedevice.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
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

    MainWindow *openDeck() {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(m_deck);
        if (!ready.wait(10000))
            return nullptr;
        return m_window.get();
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
