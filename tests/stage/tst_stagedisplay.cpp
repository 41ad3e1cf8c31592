/*
 * Runs the stage display against a made-up set of screens that are added, removed and resized
 * while its window is open. The rig joins it to a control window on A, an output that a case may
 * place on B, and the settings that hold the preferred display. Choosing a display, losing it and
 * giving way to the output are checked by the window's screen and by the status messages collected
 * in order. The later cases feed it a document, a countdown, a pace and notes, and read back its
 * captions, labels and pictures. Window moves and clock ticks arrive through the event loop, so
 * those checks wait, while plain comparisons expect the change at once.
 */
#include "notes/notesroom.h"
#include "pdf/documentnotes.h"
#include "pdf/pdfservice.h"
#include "presentation/displaymanager.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "stage/stagedisplay.h"
#include "stage/stagewindow.h"
#include "timer/countdown.h"
#include "timer/pace.h"
#include "widgets/theme.h"

#include "pixels.h"
#include "screens.h"
#include "testpdf.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace screens;

namespace {

// A second stage monitor beyond the projector.
const QJsonObject screenD = screen(QStringLiteral("D"), 4224, 1280, 1024);

const QString disconnected =
    QStringLiteral("Stage display disconnected. It reopens when its display returns.");
const QString reconnected = QStringLiteral("Stage display reconnected.");

// The control window on A, the audience's output on B when it is shown, and the stage display.
struct Rig {
    // The stage display further down takes pointers to the members above it, so they have to be
    // declared first and thereby outlive it.
    PdfService service;
    Presentation presentation{&service};
    OutputWindow output;
    DisplayManager outputDisplays;
    Show show{&presentation, &output};
    QSettings settings;
    Countdown countdown{&settings};
    QWidget control;
    QComboBox choice;
    QPushButton button;
    StageDisplay stage{&show, &output, &service, &countdown, &control, &settings};
    QStringList messages;

    Rig() {
        placeOn(&control, QStringLiteral("A"), {40, 40, 800, 600});
        control.show();
        // Tells the stage display where the output would open, even while the output is hidden. It
        // is B in each case, so B stays reserved before the output is shown.
        stage.setOutputChoice([] { return screenNamed(QStringLiteral("B")); });
        stage.setDisplayChoice(&choice);
        stage.addStageButton(&button);
        // Messages are kept in the order they come, so a case can check that nothing was said
        // twice or too much.
        QObject::connect(&stage, &StageDisplay::statusMessage, &control,
                         [this](const QString &text) { messages.append(text); });
    }
    // As the output controls place the output.
    void openOutputOn(const QString &name) { outputDisplays.placeFullScreen(&output, screenNamed(name)); }
    StageWindow *window() const { return stage.window(); }
    // A hidden window gives an empty name, so comparing with an empty string checks that the stage
    // display is closed.
    QString stageScreen() const {
        return window()->isVisible() && window()->screen() ? window()->screen()->name() : QString();
    }
    // A label that is not found gives an empty text, so a check for a caption fails with a
    // readable difference instead of a crash.
    QString caption(const char *name) const {
        auto *label = window()->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    }
};

} // namespace

// The stage display beside the control window and the output, on a laptop, a projector and one or
// two stage monitors that come and go.
class StageDisplayTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_deck;

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        m_deck = m_dir.filePath(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 4, {800, 450}));
    }
    // The preference and the screens are shared by the whole process and some cases change them,
    // so each case starts again from an empty store and the four screens A, B, C and D.
    void init() {
        QSettings().clear();
        setScreensInOrder({laptop, monitor, projector, screenD});
    }

    void opensOnItsDisplayNeverOverAnother_data();
    void opensOnItsDisplayNeverOverAnother();
    void withoutAFreeDisplayItStaysClosed();
    void unpluggedAndBack();
    void followsItsDisplaysNewSize();
    void makesWayForTheOutput_data();
    void makesWayForTheOutput();
    void showsTheLiveAndTheNextSlide();
    void clockFollowsTheCountdown();
    void paceAndNotesFollowTheTalk();
    void notesInThePagesAsTheirPicture();
};

// The index is the entry selected in the list of displays, 0 for A to 3 for D. It can differ from
// where the window opens: with B stored, entry 1 stays selected as the operator's wish, but the
// window opens on C. With nothing usable stored, the entry is the display it will really open on.
void StageDisplayTest::opensOnItsDisplayNeverOverAnother_data() {
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<bool>("outputShown");
    QTest::addColumn<QString>("opensOn");
    QTest::addColumn<int>("index");
    QTest::newRow("the fourth") << "D|||" << true << "D" << 3;
    QTest::newRow("none stored") << QString() << true << "C" << 2;
    // This stored display matches none of the four screens, so the choice falls back to C, as if
    // nothing were stored.
    QTest::newRow("gone") << "Stage|Acme|S1|7" << true << "C" << 2;
    QTest::newRow("the output's") << "B|||" << true << "C" << 1;
    // The output opens there once it is asked for: the stage display does not wait there for it.
    QTest::newRow("where the output opens") << "B|||" << false << "C" << 1;
    QTest::newRow("the control window's") << "A|||" << true << "C" << 0;
}

void StageDisplayTest::opensOnItsDisplayNeverOverAnother() {
    QFETCH(QString, preferred);
    QFETCH(bool, outputShown);
    QFETCH(QString, opensOn);
    QFETCH(int, index);
    // Stored before the rig is built, as a preference left by an earlier run would be.
    if (!preferred.isEmpty())
        QSettings().setValue(QStringLiteral("stage/display"), preferred);
    Rig rig;
    if (outputShown)
        rig.openOutputOn(QStringLiteral("B"));
    rig.stage.refreshDisplayChoice();
    QCOMPARE(rig.choice.count(), 4);
    QCOMPARE(rig.choice.currentIndex(), index);
    // The list carries each display in the same form as the stored preference, with the name first
    // and the other three fields empty for these screens.
    QCOMPARE(rig.choice.itemData(3).toString(), QStringLiteral("D|||"));
    QCOMPARE(rig.choice.itemText(0), QStringLiteral("Display 1: A (1280 x 800, 1x) - this window"));
    QCOMPARE(rig.choice.itemText(1), outputShown ? QStringLiteral("Display 2: B (1920 x 1080, 1x) - output")
                                                 : QStringLiteral("Display 2: B (1920 x 1080, 1x)"));
    QVERIFY(rig.button.isEnabled());
    QCOMPARE(rig.button.text(), QStringLiteral("Stage display OFF"));

    rig.button.click();
    QTRY_COMPARE(rig.stageScreen(), opensOn);
    QCOMPARE(rig.window()->geometry(), screenNamed(opensOn)->geometry());
    QVERIFY(rig.window()->windowState() & Qt::WindowFullScreen);
    QVERIFY(rig.button.isChecked());
    // The caption gives the size of the display in use: for D it reads 1280×1024.
    QCOMPARE(rig.button.text(), QStringLiteral("Stage display ON  %1\u00D7%2")
                                    .arg(screenNamed(opensOn)->size().width())
                                    .arg(screenNamed(opensOn)->size().height()));
    // What it is never allowed to take.
    QVERIFY(rig.window()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // The application quits when its last window with this attribute closes. A stage window that
    // had it would keep the program running after the control window was closed.
    QVERIFY(!rig.window()->testAttribute(Qt::WA_QuitOnClose));
    if (outputShown)
        QCOMPARE(rig.output.screen()->name(), QStringLiteral("B"));
    // Only the operator's pick changes the preference.
    QCOMPARE(QSettings().value(QStringLiteral("stage/display")).toString(), preferred);

    rig.button.click();
    QTRY_VERIFY(!rig.window()->isVisible());
    QVERIFY(!rig.button.isChecked());
}

void StageDisplayTest::withoutAFreeDisplayItStaysClosed() {
    // The control window has A and the output gets B, so no screen is left.
    setScreens({laptop, monitor});
    Rig rig;
    rig.openOutputOn(QStringLiteral("B"));
    rig.stage.refreshDisplayInfo();
    QVERIFY(!rig.button.isEnabled());
    QCOMPARE(rig.button.toolTip(),
             QStringLiteral(
                 "No display is free for the stage display: it never covers this window or the output"));
    // Called directly because the button is disabled. The request must still be refused, and the
    // reason is given as a message, which is the tool tip with a full stop.
    rig.stage.start();
    QVERIFY(!rig.window()->isVisible());
    QCOMPARE(rig.messages,
             QStringList{QStringLiteral(
                 "No display is free for the stage display: it never covers this window or the output.")});

    // A monitor plugged in for the stage makes it possible.
    setScreens({laptop, monitor, projector});
    // The button comes back by itself when the screens change; nothing here asks for a refresh.
    QTRY_VERIFY(rig.button.isEnabled());
    rig.stage.start();
    QTRY_COMPARE(rig.stageScreen(), QStringLiteral("C"));
}

void StageDisplayTest::unpluggedAndBack() {
    QSettings().setValue(QStringLiteral("stage/display"), QStringLiteral("C|||"));
    Rig rig;
    rig.openOutputOn(QStringLiteral("B"));
    rig.stage.start();
    QTRY_COMPARE(rig.stageScreen(), QStringLiteral("C"));

    // C goes while D is still free, so staying closed is a decision and not a lack of screens.
    setScreens({laptop, monitor, screenD});
    QTRY_VERIFY(!rig.window()->isVisible());
    QCOMPARE(rig.messages, QStringList{disconnected});
    QVERIFY(!rig.button.isChecked());
    // Not moved over to the other free display: the speaker looks for it where it was.
    QVERIFY(rig.output.isVisible());
    QCOMPARE(rig.output.screen()->name(), QStringLiteral("B"));

    setScreens({laptop, monitor, projector, screenD});
    // Nothing calls start again: the display's return alone reopens the window, because it was
    // lost and not closed by the operator.
    QTRY_COMPARE(rig.stageScreen(), QStringLiteral("C"));
    QCOMPARE(rig.window()->geometry(), screenNamed(QStringLiteral("C"))->geometry());
    QCOMPARE(rig.messages, (QStringList{disconnected, reconnected}));
    QVERIFY(rig.button.isChecked());
    QCOMPARE(rig.output.screen()->name(), QStringLiteral("B"));

    // Closed on purpose, its display may come and go without a word.
    rig.stage.stop();
    setScreens({laptop, monitor, screenD});
    setScreens({laptop, monitor, projector, screenD});
    // Lets events that are already queued run, so a reopening set off by the screen changes would
    // show before the checks.
    QTest::qWait(0);
    QVERIFY(!rig.window()->isVisible());
    // Still the two messages from the first unplugging and return.
    QCOMPARE(rig.messages.size(), 2);
}

void StageDisplayTest::followsItsDisplaysNewSize() {
    QSettings().setValue(QStringLiteral("stage/display"), QStringLiteral("C|||"));
    Rig rig;
    rig.stage.start();
    QTRY_COMPARE(rig.stageScreen(), QStringLiteral("C"));
    // C keeps its name and its left edge at 3200 but becomes 1280 x 720, and the open window has
    // to take the new geometry without being started again.
    setScreens({laptop, monitor, screen(QStringLiteral("C"), 3200, 1280, 720), screenD});
    QTRY_COMPARE(rig.window()->geometry(), QRect(3200, 0, 1280, 720));
}

// In the first row the output goes from B to C, which frees B, the second display in the list. In
// the second there is no B: with the output on C only A remains, and that belongs to the control
// window, so the stage display closes.
void StageDisplayTest::makesWayForTheOutput_data() {
    QTest::addColumn<QStringList>("screens");
    QTest::addColumn<QString>("movesTo");
    QTest::addColumn<QString>("message");
    QTest::newRow("to the display the output left")
        << QStringList{"A", "B", "C"} << "B"
        << "The output opened on the stage display's screen; the stage display moved to Display 2.";
    QTest::newRow("closed when none is left")
        << QStringList{"A", "C"} << QString()
        << "The output opened on the stage display's screen; the stage display closed.";
}

void StageDisplayTest::makesWayForTheOutput() {
    QFETCH(QStringList, screens);
    QFETCH(QString, movesTo);
    QFETCH(QString, message);
    QJsonArray list;
    // Picks the screens by name and keeps their usual order, on which the number in the message
    // depends. D is in neither row, as it would offer another free place.
    for (const QJsonObject &s : {laptop, monitor, projector, screenD})
        if (screens.contains(s.value(QStringLiteral("name")).toString()))
            list.append(s);
    setScreens(list);
    QSettings().setValue(QStringLiteral("stage/display"), QStringLiteral("C|||"));
    Rig rig;
    if (screens.contains(QStringLiteral("B")))
        rig.openOutputOn(QStringLiteral("B"));
    rig.stage.start();
    QTRY_COMPARE(rig.stageScreen(), QStringLiteral("C"));

    rig.openOutputOn(QStringLiteral("C"));
    // Placing the output does not go through the stage display in this rig, so it is told
    // afterwards to look at where the output is now.
    rig.stage.keepClearOfOutput();
    QTRY_COMPARE(rig.stageScreen(), movesTo);
    QCOMPARE(rig.messages, QStringList{message});
    QCOMPARE(rig.output.screen()->name(), QStringLiteral("C"));
}

void StageDisplayTest::showsTheLiveAndTheNextSlide() {
    Rig rig;
    // Set up before the load, so that the signal cannot be missed.
    QSignalSpy loaded(&rig.service, &PdfService::loaded);
    rig.service.load(m_deck);
    QVERIFY(loaded.wait(20000));
    rig.stage.start();
    QTRY_COMPARE(rig.stageScreen(), QStringLiteral("C"));
    PageCanvas *current = rig.window()->currentSlide();
    PageCanvas *next = rig.window()->nextSlide();

    // Pages count from 0 here and from 1 in the captions: page 1 is shown as 2 / 4, and the next
    // one as 3.
    rig.show.goToPage(1);
    QTRY_COMPARE(rig.presentation.shownPage(), 1);
    QTRY_VERIFY(!current->image().isNull());
    // The stage shows the very picture the audience has, at the output's resolution, and not a
    // rendering of its own size.
    QCOMPARE(current->image(), rig.output.image());
    // Images are measured in device pixels and widgets in logical ones: a canvas 400 wide at a
    // ratio of 1.5 takes an image 600 wide.
    const QSize device(qRound(next->width() * next->devicePixelRatioF()),
                       qRound(next->height() * next->devicePixelRatioF()));
    // Page 3 fitted into the canvas: as wide or as high as the canvas.
    QTRY_VERIFY(!next->image().isNull());
    // The page keeps its proportions, so only one side has to reach the canvas; asking for both
    // would fail wherever the shapes differ.
    QVERIFY(next->image().width() == device.width() || next->image().height() == device.height());
    QCOMPARE(rig.caption("stageCurrentCaption"), QStringLiteral("LIVE  2 / 4"));
    QCOMPARE(rig.caption("stageNextCaption"), QStringLiteral("NEXT  3"));

    rig.show.last();
    QTRY_COMPARE(rig.caption("stageCurrentCaption"), QStringLiteral("LIVE  4 / 4"));
    QVERIFY(next->image().isNull());
    QCOMPARE(next->placeholderText(), QStringLiteral("END"));
    QCOMPARE(rig.caption("stageNextCaption"), QStringLiteral("NEXT  END"));
    // A following file takes the place of END in the caption after the last page.
    rig.stage.setNextFile(2);
    QCOMPARE(rig.caption("stageNextCaption"), QStringLiteral("NEXT  FILE 2"));

    // The page number stays in the caption, so the speaker still knows the place in the deck while
    // the audience sees black.
    rig.show.setBlackout(true);
    QCOMPARE(rig.caption("stageCurrentCaption"), QStringLiteral("LIVE  -  BLACKOUT  4 / 4"));
    QCOMPARE(current->bannerText(), QStringLiteral("BLACKOUT\nthe audience sees black"));
    rig.show.setBlackout(false);
    QVERIFY(current->bannerText().isEmpty());

    // Closing the document has to clear what the last page left behind, the END placeholder and
    // the mention of the next file included.
    rig.service.close();
    QTRY_COMPARE(rig.caption("stageCurrentCaption"), QStringLiteral("LIVE"));
    QCOMPARE(rig.caption("stageNextCaption"), QStringLiteral("NEXT"));
    QVERIFY(next->placeholderText().isEmpty());
}

void StageDisplayTest::clockFollowsTheCountdown() {
    Rig rig;
    qint64 now = 0;
    rig.countdown.setClock([&now] { return now; });
    // 65 s are 1:05, and the clock shows them before the window is opened or the countdown
    // started.
    rig.countdown.setPresentationTime(65);
    QCOMPARE(rig.window()->clockText(), QStringLiteral("01:05"));
    rig.stage.start();
    QTRY_COMPARE(rig.stageScreen(), QStringLiteral("C"));
    rig.countdown.start();
    // 70 s have passed of 65, so the clock is 5 s into overtime.
    now = 70000;
    // The running countdown changes nothing by itself: the stage display's own tick reads it.
    QTRY_COMPARE(rig.window()->clockText(), QStringLiteral("-00:05"));
    QVERIFY(rig.window()->overtime());
}

// The line under the clock reads the talk's pace as the countdown bar does, at the clock's own
// tick, and the notes are the desk's notes of the live slide, without their Markdown marks.
void StageDisplayTest::paceAndNotesFollowTheTalk() {
    Rig rig;
    qint64 now = 0;
    rig.countdown.setClock([&now] { return now; });
    rig.countdown.setPresentationTime(600);
    Pace pace(&rig.countdown);
    TalkBudgets budgets;
    // Seconds allowed for each page, counted from 0: 30 for the first and 60 for each of the
    // others.
    budgets.pages = {{0, 30}, {1, 60}, {2, 60}, {3, 60}};
    pace.setDocument(4, {}, budgets);
    pace.setPage(0);
    // There is no PDF service behind these notes: the case hands over what would have been read
    // from a document.
    NotesRoom notes(nullptr, &rig.settings, NotesStore(m_dir.filePath(QStringLiteral("notes"))));
    DocumentNotes read;
    read.contentHash = QString(64, QLatin1Char('e'));
    read.labels = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    // One list for each page: only the first has a note, which the step to page 1 relies on
    // further down.
    read.annotations = {{QStringLiteral("Thank the survey team")}, {}, {}, {}};
    notes.documentRead(m_deck, read);
    notes.setLivePage(0);
    rig.stage.followPace(&pace);
    rig.stage.followNotes(&notes);
    rig.stage.start();
    QTRY_COMPARE(rig.stageScreen(), QStringLiteral("C"));
    auto *paceLine = rig.window()->findChild<QLabel *>(QStringLiteral("stagePace"));
    auto *slideTime = rig.window()->findChild<QLabel *>(QStringLiteral("stageSlide"));
    auto *notesText = rig.window()->findChild<QLabel *>(QStringLiteral("stageNotes"));
    QVERIFY(paceLine && slideTime && notesText);
    // Before the talk starts there is no pace to tell.
    QVERIFY(!paceLine->isVisible());
    QVERIFY(!slideTime->isVisible());
    QCOMPARE(notesText->text(), QStringLiteral("Thank the survey team"));
    QVERIFY(notesText->isVisible());

    rig.countdown.start();
    // 40 s on a slide with a budget of 30 s puts both the slide over its time and the talk 10 s
    // behind.
    now = 40000;
    QTRY_COMPARE(slideTime->text(), QStringLiteral("slide 0:40 / 0:30"));
    QCOMPARE(paceLine->text(), QStringLiteral("+0:10 behind"));
    QVERIFY(paceLine->isVisible() && slideTime->isVisible());
    QCOMPARE(rig.window()->paceColour(), QColor(theme::paceBehind));
    QVERIFY(rig.window()->slideOver());
    // The page changes while the clock still stands at 40 s, so the new slide is 5 s old at 45 s.
    // Those seconds are within its budget of 60 s, and the talk stays behind by just the 10 s lost
    // on the first slide.
    pace.setPage(1);
    now = 45000;
    QTRY_COMPARE(slideTime->text(), QStringLiteral("slide 0:05 / 1:00"));
    QCOMPARE(paceLine->text(), QStringLiteral("+0:10 behind"));
    QVERIFY(!rig.window()->slideOver());

    rig.countdown.holdForQuestions();
    // Holding and its colour show at once, without waiting for a tick.
    QCOMPARE(paceLine->text(), QStringLiteral("Paused for questions"));
    QCOMPARE(rig.window()->paceColour(), QColor(theme::pacePaused));
    rig.countdown.resumeFromQuestions();
    QTRY_COMPARE(paceLine->text(), QStringLiteral("+0:10 behind"));

    // Page 1 has no annotation, so the label is hidden rather than left empty.
    notes.setLivePage(1);
    QVERIFY(!notesText->isVisible());
    notes.chooseSource(NotesSource::NotesFile);
    // The text is written for the live page, page 1. The list dash and the emphasis asterisks are
    // dropped on the stage.
    notes.setWrittenText(QStringLiteral("- *Ask* who took the ferry"));
    QCOMPARE(notesText->text(), QStringLiteral("Ask who took the ferry"));
    QVERIFY(notesText->isVisible());
}

// A deck that keeps its notes beside each slide, as beamer writes it: the stage shows that part of
// the live page where the text would be, and only the slide as LIVE.
void StageDisplayTest::notesInThePagesAsTheirPicture() {
    const QString deck = m_dir.filePath(QStringLiteral("beamer.pdf"));
    QVERIFY(testpdf::writeNotesDeck(deck, 3, testpdf::NotesSide::Right));
    Rig rig;
    // A folder apart from the other case's notes, so nothing stored there can turn up here.
    NotesRoom notes(&rig.service, &rig.settings, NotesStore(m_dir.filePath(QStringLiteral("notes2"))));
    rig.stage.followNotes(&notes);
    // Passes the live page on to the notes whenever the show changes. The notes are the context
    // object, so the connection ends with them, before the rig is gone.
    QObject::connect(&rig.show, &Show::stateChanged, &notes, [&] { notes.setLivePage(rig.show.livePage()); });
    QSignalSpy loaded(&rig.service, &PdfService::loaded);
    rig.service.load(deck);
    QVERIFY(loaded.wait(20000));
    rig.stage.start();
    QTRY_COMPARE(rig.stageScreen(), QStringLiteral("C"));
    rig.show.goToPage(1);
    // Nobody chooses this source: it is found from the pages themselves, some time after the load.
    QTRY_COMPARE(notes.source(), NotesSource::SplitPage);
    QTRY_COMPARE(notes.liveNotes().page, 1);
    PageCanvas *picture = rig.window()->notesPicture();
    QTRY_VERIFY(picture->isVisible());
    QTRY_VERIFY(!picture->image().isNull());
    const QImage image = picture->image();
    // Notes are white like paper, the slide blue: the picture is the notes' part alone.
    QVERIFY(pixels::inkCount(image, image.rect(), QColor(testpdf::NotesColour), 30) >
            image.width() * image.height() / 2);
    // Not one pixel near the slide's colour may remain, so a cut even slightly over the edge
    // between the two halves would show.
    QCOMPARE(pixels::inkCount(image, image.rect(), QColor(testpdf::SlideColour), 30), 0);
    QVERIFY(!rig.window()->findChild<QLabel *>(QStringLiteral("stageNotes"))->isVisible());

    // Typed notes take the place again.
    notes.chooseSource(NotesSource::NotesFile);
    // The picture is hidden and its image dropped, so no old notes page can reappear with it.
    QTRY_VERIFY(!picture->isVisible());
    QVERIFY(picture->image().isNull());
}

QTEST_MAIN(StageDisplayTest)
#include "tst_stagedisplay.moc"
