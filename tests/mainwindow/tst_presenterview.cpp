#include "mainwindow/mainwindow.h"
#include "mainwindow/playlistpanel.h"
#include "mainwindow/stylesheet.h"
#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "playlist/playlistfile.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "reader/thumbnailview.h"

#include "testpdf.h"
#include "windowtesting.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace windowtesting;

// The presenter page: the live frame and its transitions, the NEXT preview, the page strip and the
// layout refresh that follows resizes.
class TestPresenterView : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;     // five pages
    QString m_longDeck; // thirty small pages, more than the strip shows at once
    std::unique_ptr<MainWindow> m_window;

    MainWindow *freshWindow() {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        return m_window.get();
    }

    MainWindow *open(const QString &file) {
        MainWindow *window = freshWindow();
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->openFile(file);
        return ready.wait(10000) ? window : nullptr;
    }

    static bool frameOf(MainWindow *window, int page) {
        QSignalSpy ready(window, &MainWindow::documentReady);
        return window->presentation()->shownPage() == page ||
               (ready.wait(10000) && window->presentation()->shownPage() == page);
    }

    // Waits until the service has been quiet for a while, so that a test sees only its own renders.
    static void settle(MainWindow *window) {
        QSignalSpy renders(window->pdfService(), &PdfService::rendered);
        while (renders.wait(300))
            renders.clear();
    }

private Q_SLOTS:
    void initTestCase() {
        windowtesting::isolateAsTheProgram();
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 5, {800, 450}));
        m_longDeck = m_dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY(testpdf::writePages(m_longDeck, 30, {160, 90}));
    }

    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }

    // A window resized step by step renders the NEXT preview (or the reader page) once, at the
    // final size, after the steps have stopped for 120 ms.
    void resizeBurstRendersOnceAfterTheLastStep_data() {
        QTest::addColumn<bool>("presenter");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("canvas");
        QTest::newRow("presenter") << true << QStringLiteral("prepared") << QStringLiteral("preparedCanvas");
        QTest::newRow("reader") << false << QStringLiteral("reader") << QStringLiteral("readerCanvas");
    }

    void resizeBurstRendersOnceAfterTheLastStep() {
        QFETCH(bool, presenter);
        QFETCH(QString, channel);
        QFETCH(QString, canvas);
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        if (!presenter)
            child<QPushButton>(window, "modeReader")->click();
        settle(window);

        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        QList<QSize> sizes;
        connect(window->pdfService(), &PdfService::rendered, this,
                [&](const QString &name, int, const QImage &image) {
                    if (name != channel)
                        return;
                    arrivals.append(clock.elapsed());
                    sizes.append(image.size());
                });
        // A drag over 150 ms, a step every 25 ms at most. Between the steps only the posted events
        // are delivered, never a timer: however busy the machine, the steps stay one burst, and a
        // wait that counted from the burst's first step would end before its last.
        qint64 lastStep = 0;
        for (int step = 1; step <= 6; ++step) {
            QElapsedTimer pace;
            pace.start();
            lastStep = clock.elapsed();
            window->resize(1280 - 30 * step, 850 - 15 * step);
            do
                QCoreApplication::sendPostedEvents();
            while (step < 6 && pace.elapsed() < 25);
        }
        QTRY_COMPARE_WITH_TIMEOUT(arrivals.size(), 1, 10000);
        // Coarse timers may fire a little early.
        QVERIFY2(arrivals.first() - lastStep >= 100,
                 qPrintable(QString::number(arrivals.first() - lastStep)));

        // The reader's canvas takes the size of the fitted page and asks for its page at that size.
        QWidget *target = window->findChild<QWidget *>(canvas);
        const qreal dpr = window->devicePixelRatioF();
        const QSize box(qRound(target->width() * dpr), qRound(target->height() * dpr));
        const int page = presenter ? 1 : 0;
        QCOMPARE(sizes.first(), renderPixelSize(window->pdfService()->pageSize(page), box, 0));
    }

    void framesTransitionInTheDirectionOfTravel() {
        QSettings().setValue(QStringLiteral("transition/effect"), int(PageCanvas::Slide));
        QSettings().setValue(QStringLiteral("transition/ms"), 100);
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        auto *live = child<PageCanvas>(window, "liveCanvas");
        QAbstractAnimation *animation = live->transitionAnimation();
        // The first frame of a document has nothing to move away from.
        QVERIFY(animation->state() != QAbstractAnimation::Running);

        struct Seen {
            bool running;
            int direction;
        };
        QList<Seen> seen;
        connect(window, &MainWindow::documentReady, this, [&] {
            seen.append({animation->state() == QAbstractAnimation::Running, live->transitionDirection()});
        });

        window->presentation()->goToPage(3);
        QVERIFY(frameOf(window, 3));
        QTRY_VERIFY(animation->state() != QAbstractAnimation::Running);
        window->presentation()->goToPage(1);
        QVERIFY(frameOf(window, 1));
        QTRY_VERIFY(animation->state() != QAbstractAnimation::Running);
        // The same page again, as after an output resize: no transition.
        window->presentation()->setOutputSize(QSize(960, 540));
        QVERIFY(frameOf(window, 1));
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(live->image().size(), QSize(960, 540));

        QVERIFY(seen[0].running);
        QCOMPARE(seen[0].direction, 1);
        QVERIFY(seen[1].running);
        QCOMPARE(seen[1].direction, -1);
        QVERIFY(!seen[2].running);
        QCOMPARE(window->outputWindow()->image(), live->image());
    }

    // A click on the strip leaves the strip where it is, also when the page's frame goes live;
    // the next page turn centres the strip on the live page again.
    void stripClickOnlyMakesThePageVisible() {
        MainWindow *window = open(m_longDeck);
        QVERIFY(window);
        auto *strip = child<ThumbnailView>(window, "thumbnailStrip");
        QScrollBar *bar = strip->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        settle(window);

        // The last card wholly in view: centring it would move the strip.
        const QRect port = strip->viewport()->rect();
        QModelIndex index = strip->indexAt(QPoint(port.width() - 2, port.height() / 2));
        while (index.isValid() && !port.contains(strip->visualRect(index)))
            index = index.siblingAtRow(index.row() - 1);
        QVERIFY(index.row() > 2);
        QSignalSpy moved(bar, &QScrollBar::valueChanged);
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualRect(index).center());
        QVERIFY(frameOf(window, index.row()));
        QVERIFY(!moved.wait(500));

        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(frameOf(window, index.row() + 1));
        QVERIFY(moved.wait());
    }

    void collapsedStripKeepsTheStoredSplit() {
        MainWindow *window = freshWindow();
        auto *split = child<QSplitter>(window, "presenterSplitter");
        split->setSizes({500, 300});
        const QList<int> sizes = split->sizes();
        window->close();
        const QByteArray stored = QSettings().value(QStringLiteral("presenter/vsplit")).toByteArray();
        QVERIFY(!stored.isEmpty());

        window = freshWindow();
        QCOMPARE(child<QSplitter>(window, "presenterSplitter")->sizes(), sizes);
        child<QToolButton>(window, "pagesToggle")->click();
        QTRY_VERIFY(!child<QWidget>(window, "thumbnailStrip")->isVisible());
        window->close();
        QCOMPARE(QSettings().value(QStringLiteral("presenter/vsplit")).toByteArray(), stored);

        window = freshWindow();
        auto *toggle = child<QToolButton>(window, "pagesToggle");
        QCOMPARE(toggle->arrowType(), Qt::UpArrow);
        QCOMPARE(toggle->toolTip(), QStringLiteral("Show PAGES"));
        QVERIFY(child<QWidget>(window, "pagesPanel")->height() < 100);
        toggle->click();
        QTRY_VERIFY(child<QWidget>(window, "thumbnailStrip")->isVisible());
        QCOMPARE(child<QSplitter>(window, "presenterSplitter")->sizes(), sizes);
        QCOMPARE(toggle->arrowType(), Qt::DownArrow);
        QCOMPARE(toggle->toolTip(), QStringLiteral("Hide PAGES"));
    }

    // The Next file button comes with a playlist file after the current one and goes on the last:
    // LIVE keeps its width either way, under the program's own look.
    void liveKeepsItsWidthWhenNextFileComesAndGoes() {
        QApplication::setStyle(QStringLiteral("Fusion"));
        qApp->setStyleSheet(applicationStyleSheet());
        const QString second = m_dir.filePath(QStringLiteral("second.pdf"));
        QVERIFY(testpdf::writePages(second, 2, {800, 450}));
        const QString playlist = m_dir.filePath(QStringLiteral("two.kplaylist"));
        QVERIFY(writeToPlaylistFile(playlist, {{m_deck, 0, 0}, {second, 0, 0}}).isEmpty());
        MainWindow *window = freshWindow();
        window->resize(1280, 760);
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->openFile(playlist);
        QVERIFY(ready.wait(10000));
        auto *nextFile = child<QPushButton>(window, "nextFileButton");
        auto *live = child<PageCanvas>(window, "liveCanvas");
        QTRY_VERIFY(nextFile->isVisibleTo(window));
        QCoreApplication::processEvents();
        const int withButton = live->width();

        ready.clear();
        nextFile->click();
        QVERIFY(ready.wait(10000));
        QTRY_VERIFY(!nextFile->isVisibleTo(window));
        QCoreApplication::processEvents();
        QCOMPARE(live->width(), withButton);
        qApp->setStyleSheet(QString());
    }

    // The collapsed PLAYLIST tab sits on LIVE's left edge; LIVE leaves it a strip of its own so the
    // tab covers nothing of the slide. The open panel lies over LIVE as it always did, and opening
    // or closing it does not resize LIVE.
    void playlistTabCoversNothingOfLive() {
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        window->resize(1280, 760);
        auto *panel = child<PlaylistPanel>(window, "playlistPanel");
        auto *live = child<PageCanvas>(window, "liveCanvas");
        auto *area = child<QWidget>(window, "workArea");
        const auto liveRect = [live, area] { return QRect(live->mapTo(area, QPoint(0, 0)), live->size()); };
        QTRY_VERIFY(panel->isVisible() && panel->collapsed());
        QTRY_VERIFY(!panel->geometry().intersects(liveRect()));
        const QRect beside = liveRect();
        panel->setCollapsed(false, false);
        QVERIFY(panel->geometry().intersects(liveRect()));
        QCoreApplication::processEvents();
        QCOMPARE(liveRect(), beside);
        panel->setCollapsed(true, true);
        QTRY_VERIFY(panel->geometry().width() == PlaylistPanel::tabWidth);
        QCOMPARE(liveRect(), beside);
        QVERIFY(!panel->geometry().intersects(liveRect()));
    }

    // With the page preloaded, a key press puts the new page on the output before anything of the
    // control window repaints: the audience does not wait for the operator's screen.
    void outputPaintsTheNewPageFirst() {
        QSettings().setValue(QStringLiteral("transition/effect"), int(PageCanvas::None));
        MainWindow *window = freshWindow();
        QList<QSize> preloadsOfPage1;
        connect(window->pdfService(), &PdfService::rendered, this,
                [&](const QString &channel, int page, const QImage &image) {
                    if (channel == channels::preload.name && page == 1)
                        preloadsOfPage1.append(image.size());
                });
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->openFile(m_deck);
        QVERIFY(ready.wait(10000));
        window->startOutput(true);
        OutputWindow *output = window->outputWindow();
        QVERIFY(QTest::qWaitForWindowExposed(output));
        // The next page is in the cache at the output's size.
        QTRY_VERIFY(!output->image().isNull() && preloadsOfPage1.contains(output->image().size()));
        settle(window);

        struct PaintOrder final : QObject {
            QList<QWidget *> windows;
            bool eventFilter(QObject *watched, QEvent *event) override {
                if (event->type() == QEvent::Paint && watched->isWidgetType())
                    windows.append(static_cast<QWidget *>(watched)->window());
                return false;
            }
        } order;
        const qint64 before = output->image().cacheKey();
        qApp->installEventFilter(&order);
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_VERIFY(output->image().cacheKey() != before && order.windows.contains(window));
        qApp->removeEventFilter(&order);
        QCOMPARE(window->presentation()->shownPage(), 1);
        QCOMPARE(order.windows.first(), output);
    }

    void closingTheDocumentClearsTheWindow() {
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        QTRY_VERIFY(!child<PageCanvas>(window, "preparedCanvas")->image().isNull());
        QAction *close = nullptr;
        for (QAction *action : window->menuBar()->findChildren<QAction *>())
            if (action->text() == QLatin1String("Close document"))
                close = action;
        QVERIFY(close);
        close->trigger();
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("KorlamiPDFpresenter"));
        QCOMPARE(window->pdfService()->pageCount(), 0);
        QVERIFY(child<PageCanvas>(window, "liveCanvas")->image().isNull());
        QVERIFY(child<PageCanvas>(window, "preparedCanvas")->image().isNull());
        QCOMPARE(child<PageCanvas>(window, "preparedCanvas")->placeholderText(), QString());
        QCOMPARE(plain(child<QLabel>(window, "liveLabel")->text()), QStringLiteral("LIVE0 / 0"));
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QStringLiteral("NEXT-"));
        QCOMPARE(child<QLabel>(window, "fileLabel")->text(), QString());
        QCOMPARE(child<QLabel>(window, "fileLabel")->toolTip(), QString());
        auto *spin = window->findChild<QSpinBox *>();
        QCOMPARE(spin->maximum(), 1);
        child<QPushButton>(window, "modeReader")->click();
        QVERIFY(child<PageCanvas>(window, "readerWelcome")->isVisible());
        QVERIFY(child<PageCanvas>(window, "readerCanvas")->image().isNull());
    }
};

QTEST_MAIN(TestPresenterView)
#include "tst_presenterview.moc"
