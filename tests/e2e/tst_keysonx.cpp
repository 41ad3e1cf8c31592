#include "input/clickerdialog.h"
#include "input/inputrouter.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/playlistpanel.h"
#include "pdf/pdfservice.h"
#include "playlist/playlistfile.h"
#include "pointer/slidepointer.h"
#include "presentation/canvasgeometry.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "settings/preferences.h"
#include "widgets/theme.h"

#include "pixels.h"
#include "testpdf.h"
#include "windowtesting.h"
#include "xserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using windowtesting::child;
using xserver::xdotool;

namespace {

// The keys of one key code as the windows receive them, before any widget sees them.
class KeyCounter final : public QObject {
public:
    explicit KeyCounter(int key)
        : m_key(key) {
        qApp->installEventFilter(this);
    }
    // Qt marks a press as a repeat only when the server sent a release with it: with press-only
    // repeats every press counts as a press here.
    int presses = 0;
    int repeats = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched->isWindowType() &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == m_key) {
                if (event->type() == QEvent::KeyRelease)
                    ++releases;
                else if (key->isAutoRepeat())
                    ++repeats;
                else
                    ++presses;
            }
        }
        return false;
    }

private:
    int m_key;
};

// Reports the mouse buttons let go over one widget.
class MouseWatch final : public QObject {
    Q_OBJECT
public:
    void watch(QWidget *widget) { widget->installEventFilter(this); }
Q_SIGNALS:
    void released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            Q_EMIT released();
        return QObject::eventFilter(watched, event);
    }
};

// Steps run from the event loop, each once its condition holds: a modal dialog runs its own loop,
// and what the test does while the dialog is open has to run inside it. A step that waits too long
// closes the dialog in front and ends the script unfinished.
class Script final : public QObject {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit Script(QList<Step> steps)
        : m_steps(std::move(steps)) {
        m_waiting.start();
        connect(&m_timer, &QTimer::timeout, this, &Script::poll);
        m_timer.start(10);
    }
    bool finished() const { return m_steps.isEmpty() && !m_failed; }

private:
    void poll() {
        if (m_steps.isEmpty() || m_failed)
            return;
        if (m_steps.first().ready()) {
            m_steps.takeFirst().act();
            m_waiting.restart();
        } else if (m_waiting.elapsed() > 15000) {
            m_failed = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    }
    QList<Step> m_steps;
    QTimer m_timer;
    QElapsedTimer m_waiting;
    bool m_failed = false;
};

} // namespace

// The control window on a real X server with two monitors and no window manager: keys reach the
// program through the server, with its key repeat, its keyboard focus and the program's own
// dialogs in front, where the offscreen platform hands every key straight to a widget.
class TestKeysOnX : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_first;
    QString m_second;
    QString m_playlist;
    std::unique_ptr<MainWindow> m_window;
    MouseWatch m_mouse;

    // The playlist of two decks, the first on the output on the second monitor, opened from the
    // control window.
    MainWindow *present() {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(m_playlist);
        if (!ready.wait(20000))
            return nullptr;
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get(), 10000))
            return nullptr;
        // The output does not even ask for the keyboard, which would put a warning in the log.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("requestActivate")));
        m_window->startOutput(false);
        OutputWindow *output = m_window->outputWindow();
        if (!QTest::qWaitForWindowExposed(output, 10000) || output->screen() == m_window->screen())
            return nullptr;
        return m_window.get();
    }

    int livePage() const { return m_window->presentation()->shownPage(); }

    // Opens a modal dialog of the window from inside the event loop, as a button does.
    static void openLater(std::function<void()> open) { QTimer::singleShot(0, qApp, std::move(open)); }

    template <typename T> static T *activeModal() {
        auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        return modal && QApplication::activeWindow() == modal ? modal : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        m_first = m_dir.filePath(QStringLiteral("first.pdf"));
        m_second = m_dir.filePath(QStringLiteral("second.pdf"));
        QVERIFY(testpdf::writePages(m_first, 4, {800, 450}));
        QVERIFY(testpdf::writePages(m_second, 3, {800, 450}));
        m_playlist = m_dir.filePath(QStringLiteral("show.kplaylist"));
        QCOMPARE(writeToPlaylistFile(m_playlist, {{m_first, 0, 0}, {m_second, 0, 0}}), QString());
    }

    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }

    // Neither the output's showing nor a click on it takes the keyboard: the menu shortcuts still
    // work, Setup opens over the show, the clicker's slide key moves the show from there, and
    // Escape closes Setup, not the output, and gives the keyboard back to the control window; and
    // the same for the search.
    void setupOverTheShow() {
        MainWindow *window = present();
        QVERIFY(window);
        OutputWindow *output = window->outputWindow();
        const QPoint middle = output->geometry().center();
        QSignalSpy clicked(&m_mouse, &MouseWatch::released);
        m_mouse.watch(output);
        xdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        // Once the click is handled, any focus request it made has gone to the server.
        QTRY_COMPARE_WITH_TIMEOUT(clicked.size(), 1, 10000);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+comma")});
        auto *setup = window->findChild<QDialog *>(QStringLiteral("setupDialog"));
        QVERIFY(setup);
        QTRY_VERIFY_WITH_TIMEOUT(setup->isVisible() && QApplication::activeWindow() == setup, 10000);

        xdotool({QStringLiteral("key"), QStringLiteral("Right")});
        QTRY_COMPARE_WITH_TIMEOUT(livePage(), 1, 10000);
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!setup->isVisible(), 10000);
        QVERIFY(output->isVisible());
        QCOMPARE(livePage(), 1);

        // The same for the search, typed into or not.
        auto *search = window->findChild<QDialog *>(QStringLiteral("searchDialog"));
        QVERIFY(search);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
        QTRY_VERIFY_WITH_TIMEOUT(search->isVisible() && QApplication::activeWindow() == search, 10000);
        xdotool({QStringLiteral("type"), QStringLiteral("Page")});
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!search->isVisible(), 10000);
        QVERIFY(output->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window, 10000);
    }

    // Over the program's modal dialogs the clicker's slide keys still move the show, and Escape
    // closes the dialog; a field that takes typed text keeps every key. Closed, the dialog leaves
    // the keyboard to the control window.
    void modalDialogsLetTheSlideKeysThrough() {
        MainWindow *window = present();
        QVERIFY(window);
        OutputWindow *output = window->outputWindow();

        const auto key = [](const char *name) {
            return [name] { xdotool({QStringLiteral("key"), QLatin1String(name)}); };
        };
        const auto noModal = [] { return !QApplication::activeModalWidget(); };
        {
            Script script({{activeModal<QMessageBox>, key("Next")},
                           {[this] { return livePage() == 1; }, key("Escape")}});
            openLater([window] { child<QPushButton>(window, "outputHeaderButton")->click(); });
            QTRY_VERIFY_WITH_TIMEOUT(script.finished() && noModal(), 30000);
            QVERIFY(output->isVisible());
        }
        {
            auto *panel = window->findChild<PlaylistPanel *>();
            QVERIFY(panel);
            Script script(
                {{activeModal<QDialog>, key("Prior")}, {[this] { return livePage() == 0; }, key("Escape")}});
            openLater([panel] { Q_EMIT panel->countdownDialogRequested(0); });
            QTRY_VERIFY_WITH_TIMEOUT(script.finished() && noModal(), 30000);
            QVERIFY(output->isVisible());
        }
        {
            const auto nameField = [] {
                return activeModal<QFileDialog>() ? qobject_cast<QLineEdit *>(QApplication::focusWidget())
                                                  : nullptr;
            };
            QString typed;
            Script script(
                {{nameField,
                  [] {
                      xdotool({QStringLiteral("type"), QStringLiteral("a b")});
                  }},
                 {[&] { return nameField() && nameField()->text() == QLatin1String("a b"); }, key("Right")},
                 {[] { return true; },
                  [&] {
                      typed = nameField()->text();
                      key("Escape")();
                  }}});
            openLater([window] { child<QPushButton>(window, "playlistAdd")->click(); });
            QTRY_VERIFY_WITH_TIMEOUT(script.finished() && noModal(), 30000);
            QCOMPARE(typed, QStringLiteral("a b"));
            QCOMPARE(livePage(), 0);
            QVERIFY(output->isVisible());
            // The keyboard is back with the control window, not with whatever is under the pointer.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window, 10000);
        }
    }

    // Held keys through the server's key repeat: a held Next steps once, and with the hold option
    // it switches to the next file without a step. The server repeats with presses only, so no
    // release before the real one can end a hold.
    void heldKeys() {
        MainWindow *window = present();
        QVERIFY(window);
        {
            KeyCounter counter(Qt::Key_PageDown);
            xdotool({QStringLiteral("keydown"), QStringLiteral("Next")});
            QTRY_VERIFY_WITH_TIMEOUT(counter.presses + counter.repeats >= 10, 10000);
            xdotool({QStringLiteral("keyup"), QStringLiteral("Next")});
            QTRY_COMPARE_WITH_TIMEOUT(counter.releases, 1, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(livePage(), 1, 10000);
        }

        child<QCheckBox>(window, "holdNextOption")->setChecked(true);
        QList<int> pagesOfTheFirst;
        connect(window->presentation(), &Presentation::changed, this, [&] {
            if (window->pdfService()->filePath() == m_first)
                pagesOfTheFirst.append(window->presentation()->currentPage());
        });
        KeyCounter counter(Qt::Key_PageDown);
        xdotool({QStringLiteral("keydown"), QStringLiteral("Next")});
        QTRY_COMPARE_WITH_TIMEOUT(window->pdfService()->filePath(), m_second, 10000);
        xdotool({QStringLiteral("keyup"), QStringLiteral("Next")});
        QTRY_COMPARE_WITH_TIMEOUT(counter.releases, 1, 10000);
        QVERIFY(counter.presses + counter.repeats > 10);
        QTRY_COMPARE_WITH_TIMEOUT(livePage(), 0, 10000);
        QCOMPARE(window->pdfService()->filePath(), m_second);
        QVERIFY2(!pagesOfTheFirst.contains(2), "the hold stepped a slide");
    }

    // The real mouse over LIVE points on the audience's monitor: the laser dot lands on the same
    // spot of the slide there, blackout takes it away, a box dragged on LIVE dims the rest of the
    // slide and the zoom key enlarges it, and a pen stroke stays with its slide.
    void pointingFromLive() {
        MainWindow *window = present();
        QVERIFY(window);
        OutputWindow *output = window->outputWindow();
        auto *live = child<PageCanvas>(window, "liveCanvas");
        const auto onLive = [live](QPointF slide) {
            const QRectF page =
                canvasgeometry::imageRect(QSizeF(live->image().size()), QSizeF(live->size()), false, true);
            return live->mapToGlobal(
                QPointF(page.left() + slide.x() * page.width(), page.top() + slide.y() * page.height())
                    .toPoint());
        };
        const auto onOutput = [output](QPointF slide) {
            const QRectF page = canvasgeometry::imageRect(QSizeF(output->image().size()),
                                                          QSizeF(output->size()), false, false);
            return QPointF(page.left() + slide.x() * page.width(), page.top() + slide.y() * page.height())
                .toPoint();
        };
        // What the monitor shows, read back from the server.
        const auto seen = [output] { return output->screen()->grabWindow(output->winId()).toImage(); };
        const auto moveTo = [](QPoint at) {
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        };
        const auto laserAt = [&](QPointF slide) {
            return pixels::inkBox(seen(), QColor(theme::laser), 40).contains(onOutput(slide));
        };

        xdotool({QStringLiteral("key"), QStringLiteral("l")});
        QTRY_COMPARE_WITH_TIMEOUT(window->slidePointer()->tool(), SlidePointer::Tool::Laser, 10000);
        moveTo(onLive({0.3, 0.6}));
        QTRY_VERIFY_WITH_TIMEOUT(laserAt({0.3, 0.6}), 10000);
        moveTo(onLive({0.7, 0.3}));
        QTRY_VERIFY_WITH_TIMEOUT(laserAt({0.7, 0.3}) && !laserAt({0.3, 0.6}), 10000);

        xdotool({QStringLiteral("key"), QStringLiteral("b")});
        QTRY_VERIFY_WITH_TIMEOUT(pixels::inkCount(seen(), output->rect(), Qt::black, 0) ==
                                     output->width() * output->height(),
                                 10000);
        xdotool({QStringLiteral("key"), QStringLiteral("b")});
        moveTo(onLive({0.5, 0.5}));
        QTRY_VERIFY_WITH_TIMEOUT(laserAt({0.5, 0.5}), 10000);

        xdotool({QStringLiteral("key"), QStringLiteral("h")});
        QTRY_COMPARE_WITH_TIMEOUT(window->slidePointer()->tool(), SlidePointer::Tool::Box, 10000);
        moveTo(onLive({0.2, 0.2}));
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        moveTo(onLive({0.4, 0.4}));
        moveTo(onLive({0.6, 0.6}));
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        const auto dimmed = [&](QPointF slide) { return seen().pixelColor(onOutput(slide)).red() < 120; };
        QTRY_VERIFY_WITH_TIMEOUT(dimmed({0.85, 0.85}) && !dimmed({0.4, 0.4}), 10000);

        // The zoom key goes into the box: the monitor shows the part rendered for it, pixel for pixel.
        SlidePointer *pointer = window->slidePointer();
        xdotool({QStringLiteral("key"), QStringLiteral("z")});
        QTRY_VERIFY_WITH_TIMEOUT(pointer->zoomed() && !pointer->zoomImage().isNull(), 10000);
        const QImage zoom = pointer->zoomImage().convertToFormat(QImage::Format_RGB32);
        const QRect zoomed(
            QPoint((output->width() - zoom.width()) / 2, (output->height() - zoom.height()) / 2),
            zoom.size());
        QTRY_VERIFY_WITH_TIMEOUT(seen().copy(zoomed).convertToFormat(QImage::Format_RGB32) == zoom, 10000);
        xdotool({QStringLiteral("key"), QStringLiteral("z")});
        QTRY_VERIFY_WITH_TIMEOUT(!pointer->zoomed() && !dimmed({0.85, 0.85}), 10000);

        // A pen stroke dragged on LIVE is drawn on the monitor and stays with its slide.
        xdotool({QStringLiteral("key"), QStringLiteral("p")});
        QTRY_COMPARE_WITH_TIMEOUT(pointer->tool(), SlidePointer::Tool::Pen, 10000);
        const auto inked = [&](QPointF slide) {
            const QPoint at = onOutput(slide);
            return pixels::inkCount(seen(), QRect(at - QPoint(4, 4), QSize(9, 9)), QColor(theme::inkPen),
                                    60) > 0;
        };
        moveTo(onLive({0.3, 0.7}));
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        moveTo(onLive({0.5, 0.7}));
        moveTo(onLive({0.7, 0.7}));
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(inked({0.5, 0.7}), 10000);
        QVERIFY(!inked({0.5, 0.4}));

        xdotool({QStringLiteral("key"), QStringLiteral("Right")});
        QTRY_COMPARE_WITH_TIMEOUT(livePage(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!inked({0.5, 0.7}), 10000);
        xdotool({QStringLiteral("key"), QStringLiteral("Left")});
        QTRY_COMPARE_WITH_TIMEOUT(livePage(), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(inked({0.5, 0.7}), 10000);
    }

    // Binding a clicker button by pressing it: the key is added once, also when the capture
    // field loses the focus, and Save keeps it.
    void capturingAKey() {
        InputRouter router;
        QSettings settings;
        ClickerDialog dialog(&router, &settings);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog, 10000));
        QLineEdit *field = dialog.bindingsField(Action::PreviousSlide);
        auto *capture = field->parentWidget()->findChild<QKeySequenceEdit *>();
        capture->setFocus();
        QTRY_VERIFY(capture->hasFocus());
        xdotool({QStringLiteral("key"), QStringLiteral("F6")});
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("PgUp; Left; Up; F6"), 10000);
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        QTRY_VERIFY(!capture->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("PgUp; Left; Up; F6"));
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(router.bindings().value(Action::PreviousSlide).contains(QKeySequence(Qt::Key_F6)));
    }
};

// On an X server of its own with two monitors, the control window on the first.
int main(int argc, char **argv) {
    const auto runTests = [&] {
        windowtesting::isolateAsTheProgram();
        QApplication app(argc, argv);
        TestKeysOnX test;
        return QTest::qExec(&test, argc, argv);
    };
    return xserver::run({QStringLiteral("1280x800"), QStringLiteral("1920x1080")},
                        {QStringLiteral("xdotool")}, runTests);
}

#include "tst_keysonx.moc"
