/*
 * Checks how the main window picks, remembers and moves the display for its output, with simulated
 * screens A, B and C. A test may first store settings, then builds a window, works the Setup
 * dialog and the buttons or changes the set of screens, and compares the output's screen, the
 * status bar and the stored settings. Settings meant for the start have to be written before
 * freshWindow(), as the window applies them when it is built. Changes of screens and output take
 * effect through the event loop, so many checks wait with QTRY macros. init() restores settings
 * and screens, and cleanup() destroys the window.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindow/setupdialog.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"

#include "screens.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace screens;
using namespace windowtesting;

namespace {

// Expected both at start, when the stored display is missing, and later, when it is unplugged with
// no output open.
const QString unavailableMessage =
    QStringLiteral("Preferred output display unavailable; choose a replacement before opening output.");

} // namespace

// The operator's choice of the output display through the Setup dialog, with a laptop, a monitor
// and a projector.
class DisplayChoiceTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_deck;
    std::unique_ptr<MainWindow> m_window;

    // The fixture owns the window, and callers borrow a pointer that is good until the next call
    // or cleanup(). Placing it on A makes A the control window's own display, on which the
    // expected texts and fallbacks depend.
    MainWindow *freshWindow() {
        m_window = std::make_unique<MainWindow>();
        placeOn(m_window.get(), QStringLiteral("A"), {40, 40, 1200, 720});
        m_window->show();
        return m_window.get();
    }
    MainWindow *windowWithDeck() { return withDeck(freshWindow()); }
    MainWindow *withDeck(MainWindow *window) {
        // The spy has to exist before the file is opened, or an early signal would be missed. If
        // the document is not ready within 10 seconds the result is null, which the tests check
        // before going on.
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->openFile(m_deck);
        return ready.wait(10000) ? window : nullptr;
    }
    SetupDialog *setup(MainWindow *window) {
        return window->findChild<SetupDialog *>(QStringLiteral("setupDialog"));
    }
    QComboBox *choice(MainWindow *window) { return setup(window)->displayChoice(); }
    QString status(MainWindow *window) { return window->statusBar()->currentMessage(); }
    // Gives an empty name while the output is closed, so one comparison can wait for it both to
    // open and to reach the right screen.
    QString outputScreen(MainWindow *window) {
        OutputWindow *output = window->outputWindow();
        return output->isVisible() && output->screen() ? output->screen()->name() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        // Has to come before any use of QSettings, since init() clears those settings completely.
        isolateAsTheProgram();
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        // Pages of 800 by 450 have the shape 16:9, which decides the frame sizes expected in the
        // last test.
        QVERIFY(testpdf::writePages(m_deck, 3, {800, 450}));
    }
    void init() {
        QSettings().clear();
        setScreensInOrder({laptop, monitor, projector});
    }
    // Runs after a failed test too, so no window is left over when init() sets the screens for the
    // next one.
    void cleanup() { m_window.reset(); }

    void outputOpensOnThePreferredDisplay_data();
    void outputOpensOnThePreferredDisplay();
    void preferredDisplayUnpluggedAndBack();
    void losingTheLiveOutputDisplaySaysSo();
    void choosingADisplayMovesTheLiveOutput();
    void choosingThisWindowsDisplaySaysWhatHappens();
    void setupOutputButtonRunsTheOutput();
    void transitionAndScalingApplyAtOnce();
    void storedTransitionIsAppliedAtStart();
    void outputFromTheReaderShowsThePageRead_data();
    void outputFromTheReaderShowsThePageRead();
};

// A display's identity has four parts joined by bars, and the simulated screens fill in just the
// first, as in "C|||". The index is the row chosen in the dialog, which can differ from where the
// output opens, as the last row shows.
void DisplayChoiceTest::outputOpensOnThePreferredDisplay_data() {
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("opensOn");
    QTest::addColumn<QString>("message");
    QTest::newRow("the third") << "C|||" << 2 << "C" << QString();
    QTest::newRow("the second") << "B|||" << 1 << "B" << QString();
    // With nothing stored, the choice falls on B, the first display that does not hold the control
    // window.
    QTest::newRow("none stored") << QString() << 1 << "B" << QString();
    QTest::newRow("gone") << "Projector|Acme|P1|0042" << 1 << "B" << unavailableMessage;
    // The control window's own display is never where the output opens by itself.
    QTest::newRow("the control window's") << "A|||" << 0 << "B" << QString();
}

void DisplayChoiceTest::outputOpensOnThePreferredDisplay() {
    QFETCH(QString, preferred);
    QFETCH(int, index);
    QFETCH(QString, opensOn);
    QFETCH(QString, message);
    // An empty value stands for no preference, so the key is left out instead of being stored
    // empty.
    if (!preferred.isEmpty())
        QSettings().setValue(QStringLiteral("output/display"), preferred);
    MainWindow *window = freshWindow();
    // The message belongs to the start of the window, so it is read before a document is opened.
    QCOMPARE(status(window), message);
    QVERIFY(withDeck(window));
    QCOMPARE(choice(window)->count(), 3);
    QCOMPARE(choice(window)->currentIndex(), index);
    QCOMPARE(choice(window)->itemData(2).toString(), QStringLiteral("C|||"));
    QCOMPARE(choice(window)->itemText(0), QStringLiteral("Display 1: A (1280 x 800, 1x) - this window"));
    QCOMPARE(choice(window)->itemText(2), QStringLiteral("Display 3: C (1024 x 768, 1x)"));

    child<QPushButton>(window, "outputHeaderButton")->click();
    QTRY_COMPARE(outputScreen(window), opensOn);
    // The output must cover the whole screen it opened on, not merely lie on it.
    QCOMPARE(window->outputWindow()->geometry(), screenNamed(opensOn)->geometry());
    // Only the operator's pick changes the preference.
    QCOMPARE(QSettings().value(QStringLiteral("output/display")).toString(), preferred);
    // The output was started with the header button, and the button in the dialog must follow.
    QVERIFY(child<QPushButton>(window, "outputToggle")->isChecked());
}

void DisplayChoiceTest::preferredDisplayUnpluggedAndBack() {
    QSettings().setValue(QStringLiteral("output/display"), QStringLiteral("C|||"));
    MainWindow *window = freshWindow();
    QCOMPARE(choice(window)->currentIndex(), 2);
    QCOMPARE(status(window), QString());

    // Takes the preferred display away while no output is open, so the choice has to fall back to
    // B.
    setScreens({laptop, monitor});
    QTRY_COMPARE(choice(window)->count(), 2);
    QCOMPARE(choice(window)->currentIndex(), 1);
    QCOMPARE(status(window), unavailableMessage);
    // The fallback is not stored. If it were, the projector could not be picked again when it
    // returns.
    QCOMPARE(QSettings().value(QStringLiteral("output/display")).toString(), QStringLiteral("C|||"));

    // Back at another place in the list, it is found by its identity.
    setScreens({laptop, projector, screen(QStringLiteral("D"), 5000, 800, 600)});
    QTRY_COMPARE(choice(window)->count(), 3);
    // C is now second in the list and D has its old third place, so a choice remembered by index
    // would land on D.
    QCOMPARE(choice(window)->currentData().toString(), QStringLiteral("C|||"));
}

void DisplayChoiceTest::losingTheLiveOutputDisplaySaysSo() {
    QSettings().setValue(QStringLiteral("output/display"), QStringLiteral("C|||"));
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    child<QPushButton>(window, "outputHeaderButton")->click();
    QTRY_COMPARE(outputScreen(window), QStringLiteral("C"));
    setScreens({laptop, monitor});
    // The output closes instead of jumping to the remaining monitor, where the audience view was
    // not asked for.
    QTRY_VERIFY(!window->outputWindow()->isVisible());
    QCOMPARE(
        status(window),
        QStringLiteral("Output display disconnected. Output closed safely; select a display and reopen."));
    // The dialog already offers B for reopening, while the stored preference below still names C.
    QCOMPARE(choice(window)->currentIndex(), 1);
    QCOMPARE(QSettings().value(QStringLiteral("output/display")).toString(), QStringLiteral("C|||"));
}

void DisplayChoiceTest::choosingADisplayMovesTheLiveOutput() {
    QSettings().setValue(QStringLiteral("output/display"), QStringLiteral("C|||"));
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    // The dialog is opened before the output starts, so its text about the screens has to be
    // brought up to date while it is shown.
    window->findChild<QAction *>(QStringLiteral("setupAction"))->trigger();
    QTRY_VERIFY(setup(window)->isVisible());
    child<QPushButton>(window, "outputHeaderButton")->click();
    QTRY_COMPARE(outputScreen(window), QStringLiteral("C"));
    // The two sentences run together because the text is compared without its markup.
    QCOMPARE(
        plain(setup(window)->screenInfo()->text()),
        QStringLiteral("This window (control GUI) is on: Display 1: A (1280 x 800)Fullscreen output is on: "
                       "Display 3: C (1024 x 768)"));

    // setCurrentIndex does not emit activated(), which Qt keeps for a choice made by the user, so
    // the test emits it itself. The same pair of lines stands for the operator's pick in the tests
    // below.
    choice(window)->setCurrentIndex(1);
    Q_EMIT choice(window)->activated(1);
    QTRY_COMPARE(outputScreen(window), QStringLiteral("B"));
    QCOMPARE(window->outputWindow()->geometry(), screenNamed(QStringLiteral("B"))->geometry());
    QCOMPARE(QSettings().value(QStringLiteral("output/display")).toString(), QStringLiteral("B|||"));
    QVERIFY(plain(setup(window)->screenInfo()->text())
                .endsWith(QStringLiteral("is on: Display 2: B (1920 x 1080)")));
    QCOMPARE(child<QPushButton>(window, "outputToggle")->text(),
             QStringLiteral("External screen ON  1920\u00D71080"));

    // A pick while the output is closed is remembered for the next start.
    window->outputWindow()->close();
    // Waits until the window has noticed that the output is closed, so the next pick is made with
    // no live output.
    QTRY_VERIFY(!child<QPushButton>(window, "outputToggle")->isChecked());
    choice(window)->setCurrentIndex(2);
    Q_EMIT choice(window)->activated(2);
    // A pick on its own must not open the output; it only changes where the next click on the
    // button puts it.
    QVERIFY(!window->outputWindow()->isVisible());
    QCOMPARE(QSettings().value(QStringLiteral("output/display")).toString(), QStringLiteral("C|||"));
    child<QPushButton>(window, "outputToggle")->click();
    QTRY_COMPARE(outputScreen(window), QStringLiteral("C"));
}

// The output never opens over the control window by itself; picking that display says so, in the
// status bar and in the dialog, and leaves a live output where it is.
void DisplayChoiceTest::choosingThisWindowsDisplaySaysWhatHappens() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    window->findChild<QAction *>(QStringLiteral("setupAction"))->trigger();
    QTRY_VERIFY(setup(window)->isVisible());
    const QString fullscreen = QStringLiteral(" To present on Display 1, use FULLSCREEN.");
    choice(window)->setCurrentIndex(0);
    Q_EMIT choice(window)->activated(0);
    const QString opens = QStringLiteral("Display 1 shows this window, so the output opens on Display 2.");
    QCOMPARE(status(window), opens + fullscreen);
    QVERIFY(plain(setup(window)->screenInfo()->text()).endsWith(opens + fullscreen));
    // The dialog grows for the longer text instead of squeezing the text or its check boxes.
    SetupDialog *dialog = setup(window);
    const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
    QVERIFY(boxes.size() > 2);
    // Compares each check box with the one before it, in the dialog's coordinates so that boxes
    // with different parents can be compared. It fails if two overlap or if one is lower than its
    // minimum size.
    const auto apart = [&boxes, dialog] {
        for (int i = 1; i < boxes.size(); ++i) {
            const QRect a(boxes.at(i - 1)->mapTo(dialog, QPoint()), boxes.at(i - 1)->size());
            const QRect b(boxes.at(i)->mapTo(dialog, QPoint()), boxes.at(i)->size());
            if (a.intersects(b) || boxes.at(i)->height() < boxes.at(i)->minimumSizeHint().height())
                return false;
        }
        return true;
    };
    // The layout is redone through the event loop after the text has changed, so the check is
    // repeated until it holds.
    QTRY_VERIFY(apart());
    QLabel *info = dialog->screenInfo();
    // heightForWidth gives the height the wrapped text needs at the label's present width, so a
    // lower label would cut lines off.
    QVERIFY(info->height() >= info->heightForWidth(info->width()));
    // The pick is stored as made, although the output then opens on B.
    QCOMPARE(QSettings().value(QStringLiteral("output/display")).toString(), QStringLiteral("A|||"));
    child<QPushButton>(window, "outputHeaderButton")->click();
    QTRY_COMPARE(outputScreen(window), QStringLiteral("B"));

    choice(window)->setCurrentIndex(2);
    Q_EMIT choice(window)->activated(2);
    QTRY_COMPARE(outputScreen(window), QStringLiteral("C"));
    // Cleared so that the next comparison reads a message from the new pick and not one left from
    // before.
    window->statusBar()->clearMessage();
    choice(window)->setCurrentIndex(0);
    Q_EMIT choice(window)->activated(0);
    QCOMPARE(status(window),
             QStringLiteral("Display 1 shows this window; the output stays on Display 3.") + fullscreen);
    // Gives a move that was wrongly queued the chance to happen before the output is checked to be
    // still on C.
    QCoreApplication::processEvents();
    QCOMPARE(outputScreen(window), QStringLiteral("C"));

    // With no other display there is nowhere else to go.
    window->outputWindow()->close();
    // The output has been closed first, so taking its display away is not the loss of a live
    // output, which has a message of its own.
    setScreens({laptop});
    QTRY_COMPARE(choice(window)->count(), 1);
    Q_EMIT choice(window)->activated(0);
    QCOMPARE(status(window), QStringLiteral("Display 1 shows this window and no other display is connected. "
                                            "To present on it, use FULLSCREEN."));
}

void DisplayChoiceTest::setupOutputButtonRunsTheOutput() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    auto *toggle = child<QPushButton>(window, "outputToggle");
    auto *header = child<QPushButton>(window, "outputHeaderButton");
    QCOMPARE(toggle->text(), QStringLiteral("External screen OFF"));
    QVERIFY(toggle->isEnabled());
    // Starting the output asks no question, so no answerer is needed until it is stopped.
    toggle->click();
    QTRY_COMPARE(outputScreen(window), QStringLiteral("B"));
    QVERIFY(header->isChecked());

    // Refused, then confirmed.
    DialogAnswerer answers({press(QMessageBox::No), press(QMessageBox::Yes)});
    // The answers are used in order: this click gets No and the next one Yes.
    toggle->click();
    QVERIFY(window->outputWindow()->isVisible());
    // A click flips a checkable button by itself, so after the refusal the window has to set it
    // back to match the output that is still open.
    QVERIFY(toggle->isChecked());
    toggle->click();
    QTRY_VERIFY(!window->outputWindow()->isVisible());
    // One title for each click shows that the question was asked both times, and once each.
    QCOMPARE(answers.titles,
             (QStringList{QStringLiteral("Stop presentation"), QStringLiteral("Stop presentation")}));
    QTRY_VERIFY(!header->isChecked());
    QVERIFY(!toggle->isChecked());
}

void DisplayChoiceTest::transitionAndScalingApplyAtOnce() {
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    child<QPushButton>(window, "outputHeaderButton")->click();
    QTRY_VERIFY(window->outputWindow()->isVisible());
    auto *live = child<PageCanvas>(window, "liveCanvas");
    OutputWindow *output = window->outputWindow();
    // The settings are empty here, so Fade is what the window uses when nothing is stored.
    QCOMPARE(output->transitionEffect(), PageCanvas::Fade);
    QCOMPARE(live->transitionEffect(), PageCanvas::Fade);

    SetupDialog *dialog = setup(window);
    const QList<QComboBox *> combos = dialog->findChildren<QComboBox *>();
    QComboBox *effect = nullptr;
    QComboBox *scaling = nullptr;
    // The combo boxes are told apart by what they are: the one that offers Wipe sets the effect,
    // and one that is neither of the two display lists is taken for the scaling. A further combo
    // box in the dialog could be mistaken for the scaling one.
    for (QComboBox *combo : combos) {
        if (combo->findText(QStringLiteral("Wipe")) >= 0)
            effect = combo;
        else if (combo != dialog->displayChoice() && combo != dialog->stageDisplayChoice())
            scaling = combo;
    }
    QVERIFY(effect && scaling);
    effect->setCurrentIndex(effect->findText(QStringLiteral("Wipe")));
    // Takes the first spin box found in the dialog, which has to be the one for the duration in
    // milliseconds.
    dialog->findChild<QSpinBox *>()->setValue(800);
    // The output window is itself a page canvas; the cast gives both entries of the list the same
    // type.
    for (PageCanvas *canvas : {static_cast<PageCanvas *>(output), live}) {
        QCOMPARE(canvas->transitionEffect(), PageCanvas::Wipe);
        QCOMPARE(canvas->transitionDuration(), 800);
    }
    QCOMPARE(QSettings().value(QStringLiteral("transition/effect")).toInt(), int(PageCanvas::Wipe));
    QCOMPARE(QSettings().value(QStringLiteral("transition/ms")).toInt(), 800);

    scaling->setCurrentIndex(1);
    // Fitting to the width applies to the audience's output, while the live canvas in the control
    // window keeps showing the whole page.
    QVERIFY(output->fitWidth());
    QVERIFY(!live->fitWidth());
    QCOMPARE(QSettings().value(QStringLiteral("output/fitWidth")).toBool(), true);
    scaling->setCurrentIndex(0);
    QVERIFY(!output->fitWidth());
}

void DisplayChoiceTest::storedTransitionIsAppliedAtStart() {
    QSettings().setValue(QStringLiteral("transition/effect"), int(PageCanvas::Slide));
    // A duration below the allowed range: 20 is raised to 100, and the raised value is also
    // written back to the settings, as the checks below show.
    QSettings().setValue(QStringLiteral("transition/ms"), 20);
    QSettings().setValue(QStringLiteral("output/fitWidth"), true);
    MainWindow *window = freshWindow();
    for (PageCanvas *canvas :
         {static_cast<PageCanvas *>(window->outputWindow()), child<PageCanvas>(window, "liveCanvas")}) {
        QCOMPARE(canvas->transitionEffect(), PageCanvas::Slide);
        QCOMPARE(canvas->transitionDuration(), 100);
    }
    QCOMPARE(QSettings().value(QStringLiteral("transition/ms")).toInt(), 100);
    QVERIFY(window->outputWindow()->fitWidth());
    QVERIFY(!child<PageCanvas>(window, "liveCanvas")->fitWidth());
}

void DisplayChoiceTest::outputFromTheReaderShowsThePageRead_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QSize>("frame");
    // The frames so far were made for a 1920 x 1080 output.
    QTest::newRow("same output size") << "B|||" << QSize(1920, 1080);
    // A page of 800 by 450 on a screen of 1024 by 768 is limited by the width: 1024 * 450 / 800 =
    // 576. On 1920 by 1080 the same page fills the screen.
    QTest::newRow("new output size") << "C|||" << QSize(1024, 576);
}

// Started from the reader, the output opens on the page being read, and the reader stays there:
// the old live slide is neither shown to the audience nor pulls the reader back to it.
void DisplayChoiceTest::outputFromTheReaderShowsThePageRead() {
    QFETCH(QString, display);
    QFETCH(QSize, frame);
    QSettings().setValue(QStringLiteral("output/display"), display);
    MainWindow *window = windowWithDeck();
    QVERIFY(window);
    // shownPage() counts from 0 and the reader's spin box from 1, so the value 3 set below is page
    // 2 further down.
    QCOMPARE(window->presentation()->shownPage(), 0);
    child<QPushButton>(window, "modeReader")->click();
    auto *spin = child<QToolBar>(window, "readerToolBar")->findChild<QSpinBox *>();
    spin->setValue(3);
    QTRY_COMPARE(child<PageCanvas>(window, "readerCanvas")->image().isNull(), false);

    // Notes the page of each frame as it arrives, or -1 for an empty one. It is connected before
    // the output starts, so the first frame is caught too.
    QList<int> framePages;
    connect(window->presentation(), &Presentation::frameReady, this, [&](const QImage &image) {
        framePages.append(image.isNull() ? -1 : window->presentation()->shownPage());
    });
    OutputWindow *output = window->outputWindow();
    child<QPushButton>(window, "outputHeaderButton")->click();
    QVERIFY(output->isVisible());
    // Until the page being read is rendered the audience sees black, not the old live slide.
    QVERIFY(output->image().isNull());
    // Opening the output must not pull the reader back to the first page, neither now nor after
    // the frame has arrived.
    QCOMPARE(spin->value(), 3);

    QTRY_COMPARE(window->presentation()->shownPage(), 2);
    QCOMPARE(output->image().size(), frame);
    // Exactly one frame came, for the page being read: a frame of the old slide would have added 0
    // to the list, and an empty one -1.
    QCOMPARE(framePages, QList<int>{2});
    QCOMPARE(spin->value(), 3);
    // Equal cache keys mean that both canvases share the same image data, so the page was not
    // rendered a second time for the live canvas.
    QCOMPARE(child<PageCanvas>(window, "liveCanvas")->image().cacheKey(), output->image().cacheKey());
}

QTEST_MAIN(DisplayChoiceTest)
#include "tst_displaychoice.moc"
