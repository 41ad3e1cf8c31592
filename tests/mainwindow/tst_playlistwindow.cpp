#include "mainwindow/mainwindow.h"
#include "mainwindow/playlistpanel.h"
#include "mainwindow/playlistroom.h"
#include "overview/overviewgrid.h"
#include "overview/playlistpages.h"
#include "pdf/pdfservice.h"
#include "playlist/playlistdocument.h"
#include "playlist/playlistfile.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "reader/thumbnailmodel.h"
#include "settings/preferences.h"
#include "testpdf.h"
#include "timer/countdown.h"
#include "windowtesting.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <sys/stat.h>

using windowtesting::child;
using windowtesting::DialogAnswerer;
using windowtesting::plain;

class TestPlaylistWindow final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_a; // two pages
    QString m_b; // three pages
    QString m_c; // one page
    QString m_damaged;
    std::unique_ptr<MainWindow> m_window;
    // Every frame the audience was handed since the window opened.
    QList<QImage> m_frames;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    MainWindow *freshWindow() {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        m_frames.clear();
        connect(m_window->presentation(), &Presentation::frameReady, m_window.get(),
                [this](const QImage &image) { m_frames.append(image); });
        return m_window.get();
    }
    PlaylistRoom *room() const { return m_window->findChild<PlaylistRoom *>(); }
    PlaylistDocument *document() const { return room()->document(); }
    QString openPath() const { return m_window->pdfService()->filePath(); }
    Countdown *countdown() const { return m_window->findChild<Countdown *>(); }
    QString clockText() const { return child<QLabel>(m_window.get(), "timer")->text(); }
    // Runs step and waits for the next live frame.
    bool frameAfter(const std::function<void()> &step) {
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        step();
        return ready.wait(10000);
    }
    // Answers "The playlist already contains files." with Replace or Append.
    static DialogAnswerer::Answer choose(const QString &choice) {
        return [choice](QWidget *modal) {
            for (QAbstractButton *button : qobject_cast<QMessageBox *>(modal)->buttons())
                if (button->text() == choice)
                    button->click();
        };
    }
    QString writePlaylist(const QString &name, const QList<PlaylistEntry> &entries) {
        const QString file = path(name);
        if (!writeToPlaylistFile(file, entries).isEmpty())
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

private Q_SLOTS:
    void initTestCase() {
        windowtesting::isolateAsTheProgram();
        m_a = path("a.pdf");
        m_b = path("b.pdf");
        m_c = path("c.pdf");
        QVERIFY(testpdf::writePages(m_a, 2, {800, 450}));
        QVERIFY(testpdf::writePages(m_b, 3, {800, 450}));
        QVERIFY(testpdf::writePages(m_c, 1, {800, 450}));
        m_damaged = path("damaged.pdf");
        QFile damaged(m_damaged);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("%PDF-1.4\nthis is not a PDF body\n");
    }
    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }

    // Next on the last slide opens the next file at its first slide and Previous on the first slide
    // the previous file at its last; the audience never gets an empty frame in between.
    void nextAndPreviousCrossFiles() {
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("talk.kplaylist", {{m_a, 0, 0}, {m_b, 0, 0}}));
        }));
        QCOMPARE(openPath(), m_a);
        // Only what follows the first slide counts; before it nothing was shown at all.
        m_frames.clear();
        QCOMPARE(child<QLabel>(window, "fileLabel")->text(), QString("FILE 1 / 2  -  a.pdf"));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QString("NEXTFILE 2"));
        QVERIFY(child<QPushButton>(window, "nextFileButton")->isVisibleTo(window));

        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(openPath(), m_b);
        QCOMPARE(window->presentation()->shownPage(), 0);
        QCOMPARE(child<QLabel>(window, "fileLabel")->text(), QString("FILE 2 / 2  -  b.pdf"));
        QVERIFY(!child<QPushButton>(window, "nextFileButton")->isVisibleTo(window));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::PreviousSlide); }));
        QCOMPARE(openPath(), m_a);
        QTRY_COMPARE(window->presentation()->shownPage(), 1);
        for (const QImage &frame : std::as_const(m_frames))
            QVERIFY(!frame.isNull());
        QVERIFY(document()->undoStack().size() >= 1);
    }

    // On a file's last slide NEXT shows the next file's first slide, rendered beside the open file,
    // and the switch puts that very image on the output at once, not a second render of it.
    void nextShowsTheNextFilesFirstSlide() {
        MainWindow *window = freshWindow();
        QSignalSpy ahead(window->pdfService(), &PdfService::renderedAhead);
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("ahead.kplaylist", {{m_a, 0, 0}, {m_b, 0, 0}}));
        }));
        auto *next = child<PageCanvas>(window, "preparedCanvas");
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QTRY_VERIFY(!ahead.isEmpty());
        const QImage first = ahead.first().at(2).value<QImage>();
        QVERIFY(!first.isNull());
        // NEXT asks again whenever the desk is refreshed; the page is rendered once.
        for (const QList<QVariant> &answer : std::as_const(ahead)) {
            QCOMPARE(answer.at(0).toString(), QFileInfo(m_b).absoluteFilePath());
            QCOMPARE(answer.at(1).toInt(), 0);
            QCOMPARE(answer.at(2).value<QImage>().cacheKey(), first.cacheKey());
        }
        QTRY_COMPARE(next->image().cacheKey(), first.cacheKey());
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QString("NEXTFILE 2"));

        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(openPath(), m_b);
        QCOMPARE(window->presentation()->shownPage(), 0);
        QCOMPARE(m_frames.last().cacheKey(), first.cacheKey());
        // And on from there as usual: NEXT shows the new file's second slide.
        QTRY_VERIFY(!next->image().isNull() && next->image().cacheKey() != first.cacheKey());
    }

    // With a playlist open the overview offers the pages of all its files, each file's under its
    // name, the other files read by an engine of the overview's own; the slide steps cross from one
    // file into the next while the audience keeps its slide, Enter switches files as the playlist
    // does, and going back returns to the slide of the first file.
    void overviewOffersThePlaylist() {
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("overview.kplaylist", {{m_a, 0, 0}, {m_b, 0, 0}, {m_c, 0, 0}}));
        }));
        window->startOutput(true);
        auto *grid = window->findChild<OverviewGrid *>(QStringLiteral("overviewGrid"));
        QVERIFY(grid);
        window->dispatchAction(Action::Overview);
        QVERIFY(grid->isVisible());
        const PlaylistPages *pages = grid->pages();
        // A header and the pages of each file, once the other two are read.
        QTRY_COMPARE_WITH_TIMEOUT(pages->rowCount(), 3 + 2 + 3 + 1, 20000);
        const QStringList names = {"a.pdf", "b.pdf", "c.pdf"};
        for (int file = 0; file < 3; ++file) {
            const int header = pages->rowOf(file, -1);
            QVERIFY(pages->index(header).data(PlaylistPages::HeaderRole).toBool());
            QCOMPARE(pages->index(header).data(Qt::DisplayRole).toString(), names.at(file));
            QVERIFY(!pages->flags(pages->index(header)).testFlag(Qt::ItemIsSelectable));
        }
        QCOMPARE(pages->rowOf(1, 2), pages->rowOf(1, -1) + 3);
        QCOMPARE(pages->index(pages->rowOf(1, 2)).data(ThumbnailModel::PageRole).toInt(), 2);
        for (const int row : {pages->rowOf(1, 0), pages->rowOf(1, 2), pages->rowOf(2, 0)})
            QTRY_VERIFY_WITH_TIMEOUT(!pages->index(row).data(Qt::DecorationRole).value<QPixmap>().isNull(),
                                     20000);
        QCOMPARE(grid->selectedFile(), 0);
        QCOMPARE(grid->selectedPage(), 0);
        const qint64 frame = window->outputWindow()->image().cacheKey();

        window->dispatchAction(Action::NextSlide);
        window->dispatchAction(Action::NextSlide);
        QCOMPARE(grid->selectedFile(), 1);
        QCOMPARE(grid->selectedPage(), 0);
        window->dispatchAction(Action::NextSlide);
        window->dispatchAction(Action::LastSlide);
        QCOMPARE(grid->selectedFile(), 2);
        window->dispatchAction(Action::PreviousSlide);
        QCOMPARE(grid->selectedFile(), 1);
        QCOMPARE(grid->selectedPage(), 2);
        window->dispatchAction(Action::PreviousSlide);
        QCOMPARE(openPath(), m_a);
        QCOMPARE(window->presentation()->shownPage(), 0);
        QCOMPARE(window->outputWindow()->image().cacheKey(), frame);

        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!grid->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(openPath(), m_b, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window->presentation()->shownPage(), 1, 10000);
        QCOMPARE(child<QLabel>(window, "fileLabel")->text(), QString("FILE 2 / 3  -  b.pdf"));

        window->dispatchAction(Action::BackToPrevious);
        QTRY_COMPARE_WITH_TIMEOUT(openPath(), m_a, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window->presentation()->shownPage(), 0, 10000);

        // Opened again in the first file, the grid lays out the same files around it.
        window->dispatchAction(Action::Overview);
        QCOMPARE(pages->rowCount(), 3 + 2 + 3 + 1);
        QCOMPARE(grid->selectedFile(), 0);
        window->dispatchAction(Action::ExitPresentation);
        QVERIFY(!grid->isVisible());
    }

    // While the next file loads the operator still reads about the slide the audience sees, and what
    // the status bar said about the switch stays there.
    void switchKeepsTheStatusReadable() {
        QSettings().setValue(prefs::playlistHoldNext.key(), true);
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("s.kplaylist", {{m_a, 0, 0}, {m_b, 0, 0}}));
        }));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        const auto labels = [window] {
            return QStringList{plain(child<QLabel>(window, "liveLabel")->text()),
                               plain(child<QLabel>(window, "preparedLabel")->text()),
                               child<QLabel>(window, "fileLabel")->text()};
        };
        const QStringList before{"LIVE2 / 2", "NEXTFILE 2", "FILE 1 / 2  -  a.pdf"};
        QCOMPARE(labels(), before);

        qint64 now = 0;
        PlaylistNavigator *navigator = room()->navigator();
        navigator->setClock([&now] { return now; });
        QSignalSpy ready(window, &MainWindow::documentReady);
        navigator->onHoldStarted();
        now = PlaylistNavigator::holdDurationMs;
        navigator->tickHold();
        QVERIFY(navigator->switching());
        QCOMPARE(labels(), before);
        window->presentation()->setBlackout(true);
        QCOMPARE(plain(child<QLabel>(window, "liveLabel")->text()), QString("LIVE  -  BLACKOUT2 / 2"));
        QVERIFY(ready.wait(10000));
        QCOMPARE(openPath(), m_b);
        QCOMPARE(labels(), (QStringList{"LIVE  -  BLACKOUT1 / 3", "NEXT2", "FILE 2 / 2  -  b.pdf"}));
        QCOMPARE(window->statusBar()->currentMessage(),
                 QString("Switched to the next file by holding Next."));

        // Once a timed message has gone, the switch's own "Loading PDF..." must not outlast its load.
        window->statusBar()->clearMessage();
        window->dispatchAction(Action::PreviousSlide);
        QCOMPARE(window->statusBar()->currentMessage(), QString("Loading PDF..."));
        QVERIFY(ready.wait(10000));
        QCOMPARE(openPath(), m_a);
        QCOMPARE(window->statusBar()->currentMessage(),
                 QString("Document loaded. Clicker input works while either application window is active."));
    }

    void failedSwitchGoesBackToTheSavedPage() {
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("bad.kplaylist", {{m_a, 0, 0}, {m_damaged, 0, 0}}));
        }));
        m_frames.clear();
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        DialogAnswerer answers;
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(answers.titles, QStringList{"Cannot open PDF"});
        QCOMPARE(openPath(), m_a);
        QTRY_COMPARE(window->presentation()->shownPage(), 1);
        QVERIFY(!room()->navigator()->switching());
        for (const QImage &frame : std::as_const(m_frames))
            QVERIFY(!frame.isNull());
    }

    void badFileBeforeAnAudience_data() {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged") << false << "Cannot open damaged.pdf: ";
        QTest::newRow("missing") << true << "The playlist file is missing: ";
    }

    // With the output shown a file that cannot be opened does not stop the show: no box, the
    // audience keeps its slide, the status bar says why, and the next Next passes over the file.
    void badFileBeforeAnAudience() {
        QFETCH(bool, missing);
        QFETCH(QString, message);
        const QString gone = path("gone.pdf");
        QVERIFY(testpdf::writePages(gone, 1, {800, 450}));
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("bad.kplaylist",
                                           {{m_a, 0, 0}, {missing ? gone : m_damaged, 0, 0}, {m_c, 0, 0}}));
        }));
        QVERIFY(QFile::remove(gone));
        window->startOutput(true);
        QVERIFY(window->outputWindow()->isVisible());
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        const QImage shown = window->outputWindow()->image();
        m_frames.clear();
        DialogAnswerer answers;
        window->dispatchAction(Action::NextSlide);
        QTRY_VERIFY(!room()->navigator()->switching());
        QTRY_COMPARE(window->presentation()->shownPage(), 1);
        QCOMPARE(openPath(), m_a);
        QVERIFY2(window->statusBar()->currentMessage().startsWith(message),
                 qPrintable(window->statusBar()->currentMessage()));
        QCOMPARE(window->outputWindow()->image(), shown);
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QString("NEXTFILE 3"));

        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(openPath(), m_c);
        // And back: Previous passes over it as well.
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::PreviousSlide); }));
        QCOMPARE(openPath(), m_a);
        QCOMPARE(answers.titles, QStringList());
        for (const QImage &frame : std::as_const(m_frames))
            QVERIFY(!frame.isNull());
    }

    // Cancelling the password of an encrypted file in the middle of a show goes back to where it was.
    void cancelledPasswordGoesBack() {
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("enc.kplaylist", {{m_a, 0, 0}, {testpdf::encryptedPdf(), 0, 0}}));
        }));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        m_frames.clear();
        DialogAnswerer answers;
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(answers.titles, QStringList{"Encrypted PDF"});
        QCOMPARE(openPath(), m_a);
        QTRY_COMPARE(window->presentation()->shownPage(), 1);
        for (const QImage &frame : std::as_const(m_frames))
            QVERIFY(!frame.isNull());
    }

    // Going back into a talk and forward again: each speaker's countdown carries on where it was
    // left, running as it was, and the time spent in the other file is not counted.
    void eachFileKeepsItsCountdown() {
        MainWindow *window = freshWindow();
        qint64 now = 0;
        countdown()->setClock([&now] { return now; });
        document()->applyEntries({{m_a, 5, 0}, {m_b, 20, 2}}, true);
        QVERIFY(frameAfter([&] { room()->openPlaylistEntry(0, 0); }));
        QVERIFY(countdown()->running());
        now += 60000;
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(openPath(), m_b);
        QVERIFY(countdown()->waitingForSecondSlide());
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QVERIFY(countdown()->running());
        now += 30000;

        QVERIFY(frameAfter([&] { window->dispatchAction(Action::PreviousSlide); }));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::PreviousSlide); }));
        QCOMPARE(openPath(), m_a);
        QVERIFY(countdown()->running());
        QCOMPARE(countdown()->remainingMs(), 4 * 60000);
        QTRY_COMPARE(clockText(), QString("04:00"));
        now += 10000;
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(openPath(), m_b);
        QVERIFY(countdown()->running());
        QCOMPARE(countdown()->remainingMs(), 20 * 60000 - 30000);
        QTRY_COMPARE(clockText(), QString("19:30"));

        // An ordinary open begins a new session: the talks start from their full time again.
        QVERIFY(frameAfter([&] { window->openFile(m_a); }));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(openPath(), m_b);
        QCOMPARE(countdown()->remainingMs(), 20 * 60000);
        QVERIFY(countdown()->waitingForSecondSlide());
    }

    // Typing the password of an encrypted file mid-show: the audience keeps its slide and its
    // blackout through every retry, a wrong password included.
    void passwordRetryKeepsTheOutput() {
        MainWindow *window = freshWindow();
        const QString encrypted = testpdf::encryptedPdf();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("pw.kplaylist", {{m_a, 0, 0}, {encrypted, 0, 0}}));
        }));
        window->startOutput(true);
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        window->presentation()->setBlackout(true);
        QVERIFY(window->outputWindow()->isBlackedOut());
        const QImage shown = window->outputWindow()->image();
        m_frames.clear();
        bool keptAtSecondPrompt = false;
        const auto type = [](const QString &password) {
            return [password](QWidget *modal) {
                auto *input = qobject_cast<QInputDialog *>(modal);
                QVERIFY(input);
                input->setTextValue(password);
                input->accept();
            };
        };
        DialogAnswerer answers({type("wrong"), [&](QWidget *modal) {
                                    keptAtSecondPrompt = window->outputWindow()->image() == shown &&
                                                         window->outputWindow()->isBlackedOut();
                                    type("korlami")(modal);
                                }});
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(answers.titles, (QStringList{"Encrypted PDF", "Encrypted PDF"}));
        QVERIFY(keptAtSecondPrompt);
        QCOMPARE(openPath(), QFileInfo(encrypted).absoluteFilePath());
        QVERIFY(window->presentation()->blackout());
        QVERIFY(window->outputWindow()->isBlackedOut());
        for (const QImage &frame : std::as_const(m_frames))
            QVERIFY(!frame.isNull());
    }

    // "At the second slide" on a file of one page: its countdown starts with that page.
    void secondSlideModeOnOnePage() {
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("one.kplaylist", {{m_a, 0, 0}, {m_c, 5, 2}}));
        }));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(openPath(), m_c);
        QVERIFY(countdown()->running());
        QVERIFY(!countdown()->waitingForSecondSlide());
        QCOMPARE(countdown()->durationSeconds(), 300);
    }

    // After a crash the list comes back from the preferences and the file shown last opens again.
    void restartResumesTheCurrentFile() {
        {
            MainWindow *window = freshWindow();
            QVERIFY(frameAfter([&] {
                window->openFile(writePlaylist("r.kplaylist", {{m_a, 0, 0}, {m_b, 7, 0}}));
            }));
            QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
            QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
            QCOMPARE(openPath(), m_b);
            QTRY_COMPARE(clockText(), QString("07:00"));
        }
        MainWindow *window = freshWindow();
        QCOMPARE(document()->files(), (QStringList{m_a, m_b}));
        QVERIFY(frameAfter([&] { window->resumePlaylist(); }));
        QCOMPARE(openPath(), m_b);
        QCOMPARE(document()->currentIndex(), 1);
        // The countdown is the file's, not the default, and waits for the operator.
        QTRY_COMPARE(clockText(), QString("07:00"));
        QVERIFY(!countdown()->running());
    }

    // Back undoes an opened document as well as a playlist edit, and says what it undid.
    void backUndoesOpensAndEdits() {
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] { window->openFile(m_a); }));
        QVERIFY(frameAfter([&] { window->openFile(m_b); }));
        auto *back = child<QPushButton>(window, "playlistBack");
        QVERIFY(back->isEnabled());
        QCOMPARE(back->toolTip(), QString("Back: undo \"Open b.pdf\" (2 steps)"));
        QVERIFY(frameAfter([&] {
            back->click();
            QCOMPARE(window->statusBar()->currentMessage(), QString("Undone: Open b.pdf"));
        }));
        QCOMPARE(openPath(), m_a);

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_b), QUrl::fromLocalFile(m_c)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(frameAfter([&] { static_cast<QObject *>(window)->event(&drop); }));
        QCOMPARE(document()->files(), (QStringList{m_b, m_c}));
        QCOMPARE(openPath(), m_b);
        // The drop added both files, then opened the first: two steps.
        QVERIFY(frameAfter([&] { back->click(); }));
        QCOMPARE(openPath(), m_a);
        back->click();
        QVERIFY(document()->files().isEmpty());
        QCOMPARE(window->statusBar()->currentMessage(), QString("Undone: Add 2 files"));
    }

    // Back after opening another playlist gives the first one back under its own name, so Save
    // writes it to its own file and leaves the other playlist alone.
    void backRestoresThePlaylistsIdentity() {
        MainWindow *window = freshWindow();
        const QString first = writePlaylist("first.kplaylist", {{m_a, 3, 0}});
        const QString second = writePlaylist("second.kplaylist", {{m_b, 0, 0}, {m_c, 0, 0}});
        QVERIFY(frameAfter([&] { window->openFile(first); }));
        DialogAnswerer answers({[](QWidget *modal) {
            for (QAbstractButton *button : qobject_cast<QMessageBox *>(modal)->buttons())
                if (button->text() == "Replace")
                    button->click();
        }});
        QVERIFY(frameAfter([&] { window->openFile(second); }));
        QCOMPARE(child<QLabel>(window, "playlistName")->text(), QString("second.kplaylist"));
        auto *back = child<QPushButton>(window, "playlistBack");
        back->click();
        QCOMPARE(window->statusBar()->currentMessage(), QString("Undone: Load playlist"));
        QCOMPARE(document()->files(), QStringList{m_a});
        QCOMPARE(child<QLabel>(window, "playlistName")->text(), QString("first.kplaylist"));
        QCOMPARE(document()->playlistFile(), first);
        child<QPushButton>(window, "playlistSaveFile")->click();
        QList<PlaylistEntry> entries;
        QCOMPARE(readPlaylistFile(second, &entries), QString());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(readPlaylistFile(first, &entries), QString());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.constFirst().minutes, 3);
    }

    void packageOpensFromTheImportsFolder() {
        MainWindow *window = freshWindow();
        int missing = 0;
        const QString package = path("...kpack");
        QCOMPARE(writeToPackage(package, {{m_c, 4, 1}, {m_b, 0, 0}}, &missing), QString());
        QVERIFY(frameAfter([&] { window->openFile(package); }));
        const QString imports = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                QStringLiteral("/imports/package");
        QCOMPARE(openPath(), QDir(imports).absoluteFilePath("01_c.pdf"));
        QCOMPARE(document()->files().size(), 2);
        QCOMPARE(document()->minutes(openPath()), 4);
        QCOMPARE(child<QLabel>(window, "playlistName")->text(), QString("...kpack"));
    }

    // Another deck packed under the same name never changes the files the show is using: not when
    // its import fails halfway, and not when it succeeds.
    void importOfTheSameNameLeavesTheShownDeckAlone() {
        MainWindow *window = freshWindow();
        int missing = 0;
        const QString first = path("first/Talk.kpack");
        QVERIFY(QDir().mkpath(path("first")) && QDir().mkpath(path("second")));
        QCOMPARE(writeToPackage(first, {{m_a, 5, 0}, {m_b, 0, 0}}, &missing), QString());
        QVERIFY(frameAfter([&] { window->openFile(first); }));
        const QStringList shown = document()->files();
        const QString imports = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                QStringLiteral("/imports/Talk");
        QCOMPARE(openPath(), QDir(imports).absoluteFilePath("01_a.pdf"));
        QCOMPARE(window->pdfService()->pageCount(), 2);

        // The other deck's PDFs carry the same names; its package ends inside the second one.
        QVERIFY(QFile::copy(m_c, path("second/a.pdf")) && QFile::copy(m_b, path("second/b.pdf")));
        const QString second = path("second/Talk.kpack");
        QCOMPARE(
            writeToPackage(second, {{path("second/a.pdf"), 0, 0}, {path("second/b.pdf"), 0, 0}}, &missing),
            QString());
        QFile damaged(second);
        QVERIFY(damaged.resize(damaged.size() - 100));
        {
            DialogAnswerer answers({choose("Replace")});
            window->openFile(second);
            QTRY_COMPARE(answers.texts.size(), 2);
            QCOMPARE(answers.texts.at(1), QString("The package is damaged or incomplete."));
        }
        const auto bytes = [](const QString &file) {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        };
        QCOMPARE(document()->files(), shown);
        QCOMPARE(bytes(shown.at(0)), bytes(m_a));
        QCOMPARE(bytes(shown.at(1)), bytes(m_b));
        QVERIFY(frameAfter([&] { room()->openPlaylistEntry(0, 0); }));
        QCOMPARE(window->pdfService()->pageCount(), 2);

        // Complete this time: the other deck gets a folder of its own, the shown one stays.
        QCOMPARE(
            writeToPackage(second, {{path("second/a.pdf"), 0, 0}, {path("second/b.pdf"), 0, 0}}, &missing),
            QString());
        {
            DialogAnswerer answers({choose("Replace")});
            QVERIFY(frameAfter([&] { window->openFile(second); }));
        }
        QCOMPARE(openPath(), QDir(imports + "-2").absoluteFilePath("01_a.pdf"));
        QCOMPARE(window->pdfService()->pageCount(), 1);
        QCOMPARE(bytes(shown.at(0)), bytes(m_a));
    }

    // A package imported with Replace mid-show leaves the live slide alone: the new list follows
    // the document on the output and starts when the operator moves on.
    void replacingPackageMidShowKeepsTheLiveSlide() {
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] { window->openFile(m_a); }));
        // The frame at the output's size.
        QVERIFY(frameAfter([&] { window->startOutput(true); }));
        QVERIFY(window->outputWindow()->isVisible());
        const QImage shown = window->outputWindow()->image();
        int missing = 0;
        const QString package = path("evening.kpack");
        QCOMPARE(writeToPackage(package, {{m_b, 0, 0}, {m_c, 0, 0}}, &missing), QString());
        window->openFile(package);
        QTRY_COMPARE(document()->files().size(), 2);
        QTRY_VERIFY(window->statusBar()->currentMessage().startsWith("Playlist loaded: "));
        QCOMPARE(openPath(), m_a);
        QCOMPARE(window->outputWindow()->image(), shown);

        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(openPath(), m_a);
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QString("NEXTFILE 1"));
        QVERIFY(child<QPushButton>(window, "nextFileButton")->isVisibleTo(window));
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QCOMPARE(openPath(), document()->files().constFirst());
        QCOMPARE(child<QLabel>(window, "fileLabel")->text(), QString("FILE 1 / 2  -  01_b.pdf"));
    }

    // A playlist longer than any real one is refused at once with a clear message instead of holding
    // the window for half a minute; a stored list that long is cut at start-up and says so.
    void playlistsLongerThanAnyRealOneAreRefused() {
        QList<PlaylistEntry> entries;
        QStringList stored;
        for (int i = 0; i <= maxPlaylistEntries; ++i) {
            entries.append({path(QStringLiteral("d%1.pdf").arg(i)), 0, 0});
            stored.append(entries.constLast().path);
        }
        QSettings().setValue(prefs::playlistFiles.key(), stored);
        MainWindow *window = freshWindow();
        QCOMPARE(document()->files(), stored.first(maxPlaylistEntries));
        QCOMPARE(window->statusBar()->currentMessage(),
                 QString("The stored playlist had more than 10000 files; only the first 10000 were kept."));

        {
            DialogAnswerer answers({choose("Replace")});
            window->openFile(writePlaylist("long.kplaylist", entries));
            QTRY_COMPARE(answers.texts.size(), 2);
            QCOMPARE(
                answers.texts.at(1),
                QString(
                    "This playlist file lists more than 10000 files. A playlist can hold at most 10000."));
            QCOMPARE(document()->files(), stored.first(maxPlaylistEntries));

            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(m_a), QUrl::fromLocalFile(m_c)});
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            static_cast<QObject *>(window)->event(&drop);
            QTRY_COMPARE(answers.texts.size(), 3);
            QCOMPARE(answers.texts.at(2),
                     QString("A playlist can hold at most 10000 files. Nothing was added."));
            QCOMPARE(document()->count(), maxPlaylistEntries);
            QVERIFY(!document()->contains(m_a));
        }

        int missing = 0;
        QCOMPARE(writeToPackage(path("more.kpack"), {{m_c, 0, 0}}, &missing), QString());
        DialogAnswerer appending({choose("Append")});
        window->openFile(path("more.kpack"));
        QTRY_COMPARE(appending.texts.size(), 2);
        QCOMPARE(appending.texts.at(1),
                 QString("A playlist can hold at most 10000 files. Nothing was added."));
        QCOMPARE(document()->files(), stored.first(maxPlaylistEntries));
    }

    void severalDroppedFilesGoWhereTheyBelong() {
        MainWindow *window = freshWindow();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_b), QUrl::fromLocalFile(m_a), QUrl::fromLocalFile(m_c)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(frameAfter([&] { static_cast<QObject *>(window)->event(&drop); }));
        QCOMPARE(document()->files(), (QStringList{m_b, m_a, m_c}));
        QCOMPARE(openPath(), m_b);

        // A playlist first: only the playlist opens, replacing the list.
        QMimeData playlist;
        playlist.setUrls(
            {QUrl::fromLocalFile(writePlaylist("c.kplaylist", {{m_c, 0, 0}})), QUrl::fromLocalFile(m_a)});
        QDropEvent second(QPointF(10, 10), Qt::CopyAction, &playlist, Qt::LeftButton, Qt::NoModifier);
        DialogAnswerer answers({[](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            for (QAbstractButton *button : box->buttons())
                if (button->text() == "Replace")
                    button->click();
        }});
        QVERIFY(frameAfter([&] { static_cast<QObject *>(window)->event(&second); }));
        QCOMPARE(answers.texts, QStringList{"The playlist already contains files."});
        QCOMPARE(document()->files(), QStringList{m_c});
        QCOMPARE(openPath(), m_c);
    }

    void playlistAfterAPdfOpensAsAPlaylist_data() {
        QTest::addColumn<bool>("package");
        QTest::newRow("package") << true;
        QTest::newRow("playlist file") << false;
    }

    // Dropped behind a PDF, a package or playlist file still opens as one: its files with their
    // countdowns, never itself as a PDF of the list.
    void playlistAfterAPdfOpensAsAPlaylist() {
        QFETCH(bool, package);
        MainWindow *window = freshWindow();
        QString list = path("later.kplaylist");
        if (package) {
            int missing = 0;
            list = path("later.kpack");
            QCOMPARE(writeToPackage(list, {{m_b, 4, 2}, {m_c, 0, 0}}, &missing), QString());
        } else {
            list = writePlaylist("later.kplaylist", {{m_b, 4, 2}, {m_c, 0, 0}});
        }
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_a), QUrl::fromLocalFile(list)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(frameAfter([&] { static_cast<QObject *>(window)->event(&drop); }));
        QCOMPARE(document()->files().size(), 2);
        QVERIFY(!document()->contains(m_a));
        QVERIFY(!document()->contains(list));
        QCOMPARE(QFileInfo(openPath()).fileName(), QString(package ? "01_b.pdf" : "b.pdf"));
        QCOMPARE(document()->minutes(openPath()), 4);
        QCOMPARE(int(document()->mode(openPath())), 2);
    }

    // Several PDFs on an empty window: one step for the add, one for the open, and one load.
    void severalPdfsOnAnEmptyWindowOpenOnce() {
        MainWindow *window = freshWindow();
        QSignalSpy closes(window->pdfService(), &PdfService::closed);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_a), QUrl::fromLocalFile(m_b), QUrl::fromLocalFile(m_c)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(frameAfter([&] { static_cast<QObject *>(window)->event(&drop); }));
        QCOMPARE(openPath(), m_a);
        QCOMPARE(closes.size(), 1);
        QStringList labels;
        for (const UndoStep &step : document()->undoStack())
            labels.append(step.label);
        QCOMPARE(labels, (QStringList{"Add 3 files", "Open a.pdf"}));
    }

    // A file in the playlist may be named like markup: its row's tool tip and the question before it
    // is removed show the name as it is.
    void aNameLikeMarkupIsShownAsItIsInThePlaylist() {
        MainWindow *window = freshWindow();
        const QString file = path("<img width=2500 height=2500>.pdf");
        QVERIFY(QFile::copy(m_a, file));
        document()->applyEntries({{file, 0, 0}}, true);
        auto *list = child<QListWidget>(window, "playlistList");
        QTRY_COMPARE(list->count(), 1);
        QVERIFY(list->item(0)->toolTip().contains("&lt;img"));
        Qt::TextFormat format = Qt::RichText;
        DialogAnswerer answers({[&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            format = box->textFormat();
            box->button(QMessageBox::No)->click();
        }});
        list->setCurrentRow(0);
        child<QPushButton>(window, "playlistRemove")->click();
        QTRY_COMPARE(answers.titles, QStringList{"Remove file"});
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(document()->count(), 1);
    }

    // A named pipe never answers a read: it is an error at once, not a frozen window.
    void pipeGivenAsPlaylistIsAnError() {
        MainWindow *window = freshWindow();
        const QString pipe = path("pipe.kplaylist");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        DialogAnswerer answers;
        window->openFile(pipe);
        QTRY_COMPARE(answers.texts, QStringList{"The playlist file could not be read: not a regular file"});
        QCOMPARE(answers.titles, QStringList{"Playlist"});
        QVERIFY(document()->files().isEmpty());
    }

    void manualAdvanceTurnsNextFileOrange() {
        QSettings().setValue(prefs::playlistManualAdvance.key(), true);
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("m.kplaylist", {{m_a, 0, 0}, {m_c, 0, 0}}));
        }));
        auto *nextFile = child<QPushButton>(window, "nextFileButton");
        QVERIFY(!nextFile->property("attention").toBool());
        QVERIFY(frameAfter([&] { window->dispatchAction(Action::NextSlide); }));
        QVERIFY(nextFile->property("attention").toBool());
        window->dispatchAction(Action::NextSlide);
        QCOMPARE(openPath(), m_a);
        QVERIFY(frameAfter([&] { nextFile->click(); }));
        QCOMPARE(openPath(), m_c);
    }

    void heldNextKeyStartsTheHold() {
        QSettings().setValue(prefs::playlistHoldNext.key(), true);
        MainWindow *window = freshWindow();
        QVERIFY(frameAfter([&] {
            window->openFile(writePlaylist("h.kplaylist", {{m_b, 0, 0}, {m_c, 0, 0}}));
        }));
        window->activateWindow();
        QTest::keyPress(window, Qt::Key_Right);
        QVERIFY(room()->navigator()->holdActive());
        QVERIFY(frameAfter([&] { QTest::keyRelease(window, Qt::Key_Right); }));
        QVERIFY(!room()->navigator()->holdActive());
        QCOMPARE(window->presentation()->shownPage(), 1);
        QCOMPARE(openPath(), m_b);
    }
};

QTEST_MAIN(TestPlaylistWindow)
#include "tst_playlistwindow.moc"
