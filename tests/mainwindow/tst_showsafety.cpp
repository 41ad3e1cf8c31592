#include "mainwindow/mainwindow.h"
#include "mainwindow/playlistroom.h"
#include "mainwindow/stylesheet.h"
#include "pdf/enginelimits.h"
#include "pdf/pdfservice.h"
#include "playlist/playlistdocument.h"
#include "playlist/playlistnavigator.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"

#include "engineprocesses.h"
#include "rawpdf.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>
#include <csignal>
#include <memory>

#include <unistd.h>

using windowtesting::child;
using windowtesting::DialogAnswerer;
using windowtesting::plain;

// What the operator meets in front of an audience: the clicker always moves the show by one
// slide, nothing modal blocks it, and what the status bar says matches what happened.
class TestShowSafety : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck;
    QString m_broken; // page 1 renders, pages 2 and 3 cannot be sized
    std::unique_ptr<MainWindow> m_window;

    MainWindow *open(const QString &path) {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(path);
        if (!ready.wait(10000))
            return nullptr;
        QApplication::setActiveWindow(m_window.get());
        return m_window.get();
    }

    static bool live(MainWindow *window, int page) {
        return QTest::qWaitFor([&] { return window->presentation()->shownPage() == page; }, 10000);
    }

    static QSpinBox *pageSpin(MainWindow *window) {
        const QList<QSpinBox *> boxes = window->findChildren<QSpinBox *>();
        for (QSpinBox *box : boxes)
            if (box->prefix() == QStringLiteral("Page "))
                return box;
        return nullptr;
    }

    static QString status(MainWindow *window) { return window->statusBar()->currentMessage(); }

    // Page of file as the engine renders it into box, from a document of its own.
    static QImage render(const QString &file, int page, const QSize &box) {
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        service.load(file);
        if (!loaded.wait(10000))
            return {};
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(QStringLiteral("output"), page, box, 0, 100);
        if (!rendered.wait(10000))
            return {};
        return rendered.first().at(2).value<QImage>();
    }

private Q_SLOTS:
    void initTestCase() {
        windowtesting::isolateAsTheProgram();
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 20, {800, 450}));
        m_broken = m_dir.filePath(QStringLiteral("broken.pdf"));
        QVERIFY(rawpdf::writeChain(m_broken, 1, 3));
    }

    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }

    void readerPageKeysInPresenterModeCountFromTheLivePage() {
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        window->startOutput(true);
        QVERIFY(window->outputWindow()->isVisible());
        window->presentation()->goToPage(4);
        QVERIFY(live(window, 4));
        QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
        QVERIFY(live(window, 5));
        QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier);
        QVERIFY(live(window, 4));
    }

    void clickerKeysPassTheSpinBoxWhileTheOutputIsShown() {
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        window->findChild<QPushButton *>(QStringLiteral("modeReader"))->click();
        window->startOutput(true);
        QApplication::setActiveWindow(window);
        QSpinBox *spin = pageSpin(window);
        QVERIFY(spin);
        QTRY_VERIFY(spin->isVisible());
        spin->setValue(15);
        QVERIFY(live(window, 14));
        // The output window took the activation when it opened; the operator clicks back.
        QTRY_VERIFY([&] {
            QApplication::setActiveWindow(window);
            spin->setFocus();
            return spin->hasFocus();
        }());
        QTest::keyClick(spin, Qt::Key_PageDown);
        QVERIFY(live(window, 15));
        QTest::keyClick(spin, Qt::Key_PageUp);
        QVERIFY(live(window, 14));
    }

    // A page the engine cannot size, and one it renders blank: a decompression bomb, whose small
    // stream unpacks to a gigabyte of nothing (here 160 MiB: what the engine reads of it for the
    // page is then well past what a blank page takes, also after its file was read ahead for the
    // page before).
    void brokenPageWhileTheOutputIsShown_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("no page size") << m_broken << QStringLiteral("Invalid render dimensions.");
        const QString bomb = m_dir.filePath(QStringLiteral("bomb.pdf"));
        QVERIFY(
            rawpdf::writeContents(bomb, {rawpdf::bluePage(), rawpdf::stream(QByteArray(160 << 20, ' '), true),
                                         rawpdf::bluePage()}));
        QTest::newRow("decompression bomb")
            << bomb << QStringLiteral("Could not render page 2. Previous output retained.");
    }

    void brokenPageWhileTheOutputIsShown() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        // The program's own look, whose large LIVE figures could push LIVE aside.
        qApp->setStyleSheet(applicationStyleSheet());
        const auto plainLook = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        DialogAnswerer answers;
        MainWindow *window = open(file);
        QVERIFY(window);
        window->startOutput(true);
        QApplication::setActiveWindow(window);
        const QImage good = window->outputWindow()->image();
        QVERIFY(!good.isNull());
        auto *liveCanvas = child<PageCanvas>(window, "liveCanvas");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int liveWidth = liveCanvas->width();

        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(window->presentation()->failedPage(), 1);
        QVERIFY2(status(window).contains(message), qPrintable(status(window)));
        QCOMPARE(plain(child<QLabel>(window, "liveLabel")->text()),
                 QStringLiteral("LIVE1 / 3  -  page 2 could not be shown"));
        // The note beside the page number leaves LIVE its room.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(liveCanvas->width(), liveWidth);
        // The next press moves on instead of retrying the broken page.
        QTest::keyClick(window, Qt::Key_PageDown);
        QCOMPARE(window->presentation()->currentPage(), 2);
        QCOMPARE(window->outputWindow()->image(), good);
        // The broken page's report is in (its failure was waited for), and the page after it renders
        // or fails before any render is asked for: a box put up for either would still be open or
        // have been answered, also one posted for later.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(answers.titles, QStringList());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        // Without an audience the operator is told in a box, as before.
        window->outputWindow()->close();
        QTest::keyClick(window, Qt::Key_Home);
        QVERIFY(live(window, 0));
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(answers.titles, QStringList{QStringLiteral("Presentation output")});
    }

    // The presentation reports the audience's failed frame; the window's line for failed renders
    // must not say it a second time. Cleared once the presentation has told it, the status bar
    // stays empty. The broken page is the last one, so nothing after it is asked for.
    void failedOutputRenderIsReportedOnce() {
        const QString brokenLast = m_dir.filePath(QStringLiteral("broken-last.pdf"));
        QVERIFY(rawpdf::writeChain(brokenLast, 1, 2));
        MainWindow *window = open(brokenLast);
        QVERIFY(window);
        window->startOutput(true);
        QVERIFY(window->outputWindow()->isVisible());
        QStringList reports;
        connect(window->presentation(), &Presentation::error, window,
                [&reports, window](const QString &text) {
                    QCOMPARE(status(window), text);
                    reports.append(text);
                    window->statusBar()->clearMessage();
                });
        QSignalSpy shown(window->statusBar(), &QStatusBar::messageChanged);
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(window->presentation()->failedPage(), 1);
        // Both reports would come from the one failure; one posted for later is delivered here.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(reports.size(), 1);
        QCOMPARE(status(window), QString());
        QCOMPARE(shown.constLast().at(0).toString(), QString());
    }

    void endedLoadReplacesTheLoadingMessage() {
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        const QString junk = m_dir.filePath(QStringLiteral("junk.pdf"));
        {
            QFile file(junk);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a PDF at all");
        }
        {
            DialogAnswerer answers;
            window->openFile(junk);
            QCOMPARE(status(window), QStringLiteral("Loading PDF..."));
            QTRY_COMPARE(answers.titles, QStringList{QStringLiteral("Cannot open PDF")});
            QTRY_VERIFY(status(window).startsWith(QStringLiteral("Cannot open junk.pdf")));
        }
        {
            DialogAnswerer answers; // rejects the password prompt
            window->openFile(testpdf::encryptedPdf());
            QTRY_COMPARE(answers.titles, QStringList{QStringLiteral("Encrypted PDF")});
            QTRY_VERIFY(status(window).contains(QStringLiteral("was not opened")));
        }
    }

    void damagedPreferencesFileIsNoSaveFailure() {
        const QString file = QSettings().fileName();
        QByteArray noise(4096, Qt::Uninitialized);
        QRandomGenerator generator(14);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(noise);
        }
        auto window = std::make_unique<MainWindow>();
        window->show();
        DialogAnswerer answers;
        window->close();
        QCOMPARE(answers.titles, QStringList());
        QVERIFY(QSettings().contains(QStringLiteral("window/geometry")));
    }

    void firstSizeAndStoredGeometryFitTheScreen() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        {
            MainWindow window;
            window.show();
            QVERIFY(area.contains(window.frameGeometry()));
            window.setGeometry(QRect(area.topLeft() + QPoint(40, 40), area.size() + QSize(300, 300)));
            window.close();
        }
        MainWindow window;
        window.show();
        QVERIFY(area.contains(window.frameGeometry()));
    }

    // The size a page of the deck is shown at in a canvas.
    static QSize shownPage(QWidget *canvas) {
        return QSize(800, 450).scaled(canvas->size(), Qt::KeepAspectRatio);
    }

    void nextIsReadableAndNeverOutgrowsLive() {
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        auto *liveCanvas = child<QWidget>(window, "liveCanvas");
        auto *nextCanvas = child<QWidget>(window, "preparedCanvas");
        window->resize(1280, 800);
        QTRY_COMPARE(window->size(), QSize(1280, 800));
        QTRY_VERIFY2(3 * shownPage(nextCanvas).width() >= shownPage(liveCanvas).width(),
                     qPrintable(QStringLiteral("NEXT %1 wide, LIVE %2")
                                    .arg(shownPage(nextCanvas).width())
                                    .arg(shownPage(liveCanvas).width())));
        window->resize(window->minimumSizeHint());
        QTRY_COMPARE(window->size(), window->minimumSizeHint());
        QTRY_VERIFY2(shownPage(liveCanvas).width() >= shownPage(nextCanvas).width(),
                     qPrintable(QStringLiteral("NEXT %1 wide, LIVE %2")
                                    .arg(shownPage(nextCanvas).width())
                                    .arg(shownPage(liveCanvas).width())));
    }

    // Last: once the engine is stuck, nothing in this process can load or render again.
    // A deck re-exported or synced while it is shown: the audience never sees a white or empty
    // frame, and then sees the same page of the new version. While the file changes, Next still
    // moves on to a page rendered before (the old version's next page, rendered ahead), and the
    // engine is not asked for others. A file caught half written keeps the slide, says so, and is
    // read once it is whole.
    void deckRewrittenDuringTheShow_data() {
        QTest::addColumn<QString>("how");
        // Where the show goes while the file changes: nowhere, Next (page 4, rendered ahead) or
        // page 5, which was never rendered.
        QTest::addColumn<int>("page");
        QTest::newRow("rewritten in place") << QStringLiteral("in place") << 2;
        QTest::newRow("rewritten in place, Next pressed meanwhile") << QStringLiteral("in place") << 3;
        QTest::newRow("rewritten in place, a jump meanwhile") << QStringLiteral("in place") << 4;
        QTest::newRow("replaced by renaming a new file over it") << QStringLiteral("rename") << 2;
        QTest::newRow("truncated mid-write, then completed") << QStringLiteral("truncated") << 3;
        QTest::newRow("deleted, then written anew") << QStringLiteral("deleted") << 2;
    }

    void deckRewrittenDuringTheShow() {
        QFETCH(QString, how);
        QFETCH(int, page);
        const QString deck = m_dir.filePath(QStringLiteral("rewritten.pdf"));
        QVERIFY(testpdf::writePages(deck, 6, {800, 450}));
        // The new version: other pages, another page size, so no frame of it equals an old one.
        const QString next = m_dir.filePath(QStringLiteral("next-version.pdf"));
        QList<testpdf::Page> pages;
        for (int i = 0; i < 8; ++i)
            pages.append({{800, 600}, QStringLiteral("New %1").arg(i + 1)});
        QVERIFY(testpdf::write(next, pages));
        QFile source(next);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();

        DialogAnswerer answers;
        MainWindow *window = open(deck);
        QVERIFY(window);
        window->startOutput(true);
        QVERIFY(window->outputWindow()->isVisible());
        QSignalSpy rendered(window->pdfService(), &PdfService::rendered);
        window->presentation()->goToPage(2);
        QVERIFY(live(window, 2));
        // Next is to find page 4 rendered ahead, from the old version.
        QTRY_VERIFY(std::any_of(rendered.cbegin(), rendered.cend(), [](const QList<QVariant> &signal) {
            return signal.at(0).toString() == QLatin1String("preload") && signal.at(1).toInt() == 3;
        }));
        const QImage before = window->outputWindow()->image();
        QVERIFY(!before.isNull());
        const QSize box = window->presentation()->outputSize();
        const QImage expected = render(next, page, box);
        QVERIFY(!expected.isNull());
        QList<QImage> oldFrames;
        if (page == 3)
            oldFrames.append(render(deck, page, box));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PDF file changed on disk")));
        if (how == QLatin1String("truncated") || how == QLatin1String("deleted"))
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^PDF file changed on disk")));
        QList<QImage> frames;
        connect(window->presentation(), &Presentation::frameReady, window,
                [&](const QImage &frame) { frames.append(frame); });
        // The new version is there as soon as it loads, before its first page is rendered: the
        // output, LIVE and NEXT must not go blank meanwhile.
        QList<bool> blankAtLoad;
        connect(window->pdfService(), &PdfService::loaded, window, [&] {
            blankAtLoad.append(window->outputWindow()->image().isNull() ||
                               child<PageCanvas>(window, "liveCanvas")->image().isNull() ||
                               child<PageCanvas>(window, "preparedCanvas")->image().isNull());
        });
        if (how == QLatin1String("rename")) {
            const QString staged = deck + QStringLiteral(".part");
            QVERIFY(QFile::copy(next, staged));
            QVERIFY(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(deck).constData()) ==
                    0);
        } else if (how == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(deck));
        } else {
            QFile file(deck);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const qsizetype part = how == QLatin1String("truncated") ? bytes.size() / 3 : bytes.size();
            QCOMPARE(file.write(bytes.left(part)), part);
        }
        if (page == 3)
            QTest::keyClick(window, Qt::Key_Right);
        else if (page == 4)
            window->presentation()->goToPage(4);
        if (how == QLatin1String("truncated") || how == QLatin1String("deleted")) {
            QTRY_VERIFY2(status(window).contains(QStringLiteral("cannot be read yet")),
                         qPrintable(status(window)));
            QCOMPARE(frames, oldFrames);
            QCOMPARE(window->outputWindow()->image(), oldFrames.value(0, before));
            // A file deleted and written anew is another file, which nobody told the watcher of.
            QFile file(deck);
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.write(how == QLatin1String("deleted") ? bytes : bytes.mid(bytes.size() / 3)) > 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(window->outputWindow()->image(), expected, 10000);
        QCOMPARE(frames, oldFrames + QList<QImage>{expected});
        QCOMPARE(blankAtLoad, QList<bool>{false});
        QCOMPARE(window->presentation()->shownPage(), page);
        QCOMPARE(window->pdfService()->pageCount(), 8);
        QCOMPARE(status(window), QStringLiteral("rewritten.pdf changed on disk and was read again; the show "
                                                "goes on at page %1.")
                                     .arg(page + 1));
        QCOMPARE(child<PageCanvas>(window, "liveCanvas")->image(), expected);
        QCOMPARE(answers.titles, QStringList());
    }

    // The engine that renders the audience's slides dies mid-show (killed, as a crash would end it):
    // the next key press still shows the next slide, the audience keeps its slide until then, no
    // box stops the clicker, and the slides after it come as well.
    void killedEngineMidShowAndTheNextKeyPress() {
        DialogAnswerer answers;
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        window->startOutput(true);
        QApplication::setActiveWindow(window);
        window->presentation()->goToPage(3);
        QVERIFY(live(window, 3));
        const QSize box = window->presentation()->outputSize();
        const QImage fifth = render(m_deck, 4, box);
        const QImage seventh = render(m_deck, 6, box);
        QVERIFY(!fifth.isNull() && !seventh.isNull());
        const QImage shown = window->outputWindow()->image();
        QTest::ignoreMessage(QtWarningMsg, "PDF engine ended; a new one is started");
        for (const qint64 pid : engineProcesses()) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (cmdline.open(QIODevice::ReadOnly) && !cmdline.readAll().contains("--background"))
                QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        }
        QCOMPARE(window->outputWindow()->image(), shown);
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(window->outputWindow()->image(), fifth, 10000);
        QCOMPARE(window->presentation()->shownPage(), 4);
        window->presentation()->goToPage(5);
        QVERIFY(live(window, 5));
        // Another key, which no debounce of the first holds back.
        QTest::keyClick(window, Qt::Key_PageDown);
        QTRY_COMPARE_WITH_TIMEOUT(window->outputWindow()->image(), seventh, 10000);
        QCOMPARE(answers.titles, QStringList());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // A file whose page tree lists itself keeps the engine busy for minutes. In a playlist show the
    // file is given up after the engine's time budget with a line on the status bar (no box that
    // would hold the clicker), the audience keeps its slide, and the show goes past the file to the
    // next one, whose first slide is live within seconds of the switch.
    void stalledFileIsPassedOver() {
        const QString stuck = m_dir.filePath(QStringLiteral("stuck.pdf"));
        QVERIFY(rawpdf::writeSelfKid(stuck));
        const QString after = m_dir.filePath(QStringLiteral("after.pdf"));
        QVERIFY(testpdf::writePages(after, 3, {450, 800}));
        DialogAnswerer answers;
        MainWindow *window = open(m_deck);
        QVERIFY(window);
        window->startOutput(true);
        const QImage shown = window->outputWindow()->image();
        auto *playlist = window->findChild<PlaylistRoom *>();
        QVERIFY(playlist);
        QVERIFY(playlist->document()->addFiles({m_deck, stuck, after}));
        QCOMPARE(playlist->document()->currentIndex(), 0);
        playlist->navigator()->nextFile();
        QVERIFY(playlist->navigator()->switching());
        // Blackout works while the engine is stuck.
        QTest::keyClick(window, Qt::Key_B);
        QVERIFY(window->outputWindow()->isBlackedOut());
        QTRY_VERIFY_WITH_TIMEOUT(
            status(window).contains(QStringLiteral("Cannot open stuck.pdf: The PDF takes too "
                                                   "long to open; it was given up.")),
            3 * enginelimits::LoadMs);
        QCOMPARE(answers.titles, QStringList());
        QTest::keyClick(window, Qt::Key_B);
        QVERIFY(!window->outputWindow()->isBlackedOut());
        QCOMPARE(window->outputWindow()->image(), shown);
        // Back on the file it came from.
        QTRY_VERIFY(!playlist->navigator()->switching());
        QCOMPARE(playlist->document()->currentIndex(), 0);
        QCOMPARE(window->pdfService()->filePath(), m_deck);

        const QImage first = render(after, 0, window->presentation()->outputSize());
        QVERIFY(!first.isNull());
        playlist->navigator()->nextFile();
        QTRY_COMPARE_WITH_TIMEOUT(window->outputWindow()->image(), first, 5000);
        QCOMPARE(playlist->document()->currentIndex(), 2);
        QCOMPARE(answers.titles, QStringList());

        QSettings().remove(QStringLiteral("window/geometry"));
        QSettings().sync();
        window->close();
        QVERIFY(QSettings().contains(QStringLiteral("window/geometry")));
        m_window.reset();
    }
};

int main(int argc, char **argv) {
    // A laptop screen of 800 pixels' height, lower than the window's first size.
    windowtesting::useOneScreen(1280, 800);
    QApplication app(argc, argv);
    TestShowSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_showsafety.moc"
