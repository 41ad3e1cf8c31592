#include "input/action.h"
#include "mainwindow/mainwindow.h"
#include "notes/notesroom.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "tools/fingerprint.h"

#include "rawpdf.h"
#include "testpdf.h"
#include "windowtesting.h"
#include "xserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

using windowtesting::child;

Q_DECLARE_METATYPE(testpdf::NotesSide)

namespace {

// The output's monitor as the X server shows it, averaged into cells of 40 x 40 pixels.
struct Sample {
    std::string cells; // two hexadecimal digits of grey per cell
    int notes = 0;     // cells of the notes' paper
    int slide = 0;     // cells of the slide's colour
};

constexpr int Columns = 48;
constexpr int Rows = 27;

Sample sampleOutput(QScreen *screen) {
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    Sample sample;
    if (shot.isNull())
        return sample;
    sample.cells = fingerprint::make(shot.width(), shot.height(), Columns, Rows,
                                     [&shot](int x, int y) { return shot.pixel(x, y) & 0xffffffu; });
    const int slideGrey = qGray(QColor::fromRgb(testpdf::SlideColour).rgb());
    for (size_t i = 0; i + 1 < sample.cells.size(); i += 2) {
        const int grey = std::stoi(sample.cells.substr(i, 2), nullptr, 16);
        // The notes are dark text on white paper; nothing the slide or the black around it shows
        // comes near white.
        sample.notes += grey > 200;
        sample.slide += std::abs(grey - slideGrey) < 12;
    }
    return sample;
}

} // namespace

// The audience's monitor on a real X server while a deck that keeps notes in its pages is shown:
// what reaches the screen is sampled again and again through every step of the show, and never a
// cell of it is the notes' paper.
class TestNotesOnX : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    int m_leaks = 0;
    int m_samples = 0;
    std::string m_leak;

    // Samples the output until done holds (or 10 s pass), counting every sample that shows notes.
    bool watchUntil(const std::function<bool(const Sample &)> &done) {
        QScreen *screen = m_window->outputWindow()->screen();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const Sample sample = sampleOutput(screen);
            ++m_samples;
            if (sample.notes > 0) {
                ++m_leaks;
                m_leak = sample.cells;
            }
            if (done(sample))
                return true;
            QTest::qWait(5);
        }
        return false;
    }
    bool slideShown(int page) {
        return watchUntil([this, page](const Sample &sample) {
            return m_window->presentation()->shownPage() == page && sample.slide > Columns * Rows / 3;
        });
    }

private Q_SLOTS:
    void init() {
        QSettings().clear();
        // A fade long enough to be caught half way.
        QSettings().setValue(QStringLiteral("transition/effect"), 1);
        QSettings().setValue(QStringLiteral("transition/ms"), 600);
        m_leaks = 0;
        m_samples = 0;
    }
    void cleanup() { m_window.reset(); }

    void audienceNeverSeesTheNotes_data() {
        QTest::addColumn<testpdf::NotesSide>("side");
        QTest::newRow("notes right") << testpdf::NotesSide::Right;
        QTest::newRow("notes left") << testpdf::NotesSide::Left;
        QTest::newRow("notes below") << testpdf::NotesSide::Bottom;
        QTest::newRow("notes pages") << testpdf::NotesSide::PagesAfter;
    }

    // Opens deck on a fresh window with the output on the second monitor, and goes through the
    // show: opened, stepped with a fade, to the end and past it, blacked out and back, and the
    // reader's pages mirrored on the output, scrolled. Every sample on the way counts.
    void runShow(const QString &deck, int lastSlide) {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(deck);
        QVERIFY(ready.wait(20000));
        m_window->startOutput(false);
        OutputWindow *output = m_window->outputWindow();
        QVERIFY(QTest::qWaitForWindowExposed(output, 10000));
        QVERIFY(output->screen() != m_window->screen());

        QVERIFY(slideShown(0));
        m_window->dispatchAction(Action::NextSlide);
        QVERIFY(slideShown(1));
        m_window->dispatchAction(Action::LastSlide);
        QVERIFY(slideShown(lastSlide));
        // Past the last slide there is nothing: no notes page comes after it.
        m_window->dispatchAction(Action::NextSlide);
        QVERIFY(slideShown(lastSlide));
        m_window->dispatchAction(Action::ToggleBlackout);
        QVERIFY(watchUntil([](const Sample &sample) { return sample.slide == 0; }));
        m_window->dispatchAction(Action::ToggleBlackout);
        QVERIFY(slideShown(lastSlide));
        m_window->dispatchAction(Action::FirstSlide);
        QVERIFY(slideShown(0));

        child<QPushButton>(m_window.get(), "modeReader")->click();
        const QList<QCheckBox *> boxes = m_window->findChildren<QCheckBox *>();
        for (QCheckBox *box : boxes) {
            if (box->text() == QStringLiteral("Scroll"))
                box->setChecked(true);
        }
        QVERIFY(watchUntil([](const Sample &sample) { return sample.slide > Columns * Rows / 4; }));
        m_window->dispatchAction(Action::NextReaderPage);
        QVERIFY(watchUntil([](const Sample &sample) { return sample.slide > Columns * Rows / 4; }));
        child<QPushButton>(m_window.get(), "modePresenter")->click();
    }

    void audienceNeverSeesTheNotes() {
        QFETCH(testpdf::NotesSide, side);
        const QString deck = m_dir.filePath(QStringLiteral("deck-%1.pdf").arg(int(side)));
        QVERIFY(testpdf::writeNotesDeck(deck, 3, side, QSizeF(400, 300)));
        runShow(deck, 2);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_window->pdfService()->slideLayout().hasPageNotes());
        QVERIFY2(m_leaks == 0, m_leak.c_str());
        QVERIFY(m_samples > 10);

        // The same look sees the notes when the pages are taken whole, on the last page.
        m_window->pdfService()->setPageNotesUsed(false);
        m_window->dispatchAction(Action::LastSlide);
        QVERIFY(watchUntil([](const Sample &sample) { return sample.notes > 0; }));
    }

    // Notes in annotations drawn on the page (text boxes, text notes with their own appearance, the
    // notes' paper) and the operator's notes file never reach the output; the same annotations
    // saying nothing, in a deck of their own, still do.
    void audienceNeverSeesAnnotationsOrTheNotesFile() {
        const QString deck = m_dir.filePath(QStringLiteral("annotated.pdf"));
        QVERIFY(writeAnnotatedSlides(deck, true));
        runShow(deck, 2);
        if (QTest::currentTestFailed())
            return;
        NotesRoom *room = m_window->notesRoom();
        QCOMPARE(room->source(), NotesSource::Annotations);
        room->setLivePage(0);
        QCOMPARE(room->liveNotes().text, QStringLiteral("Say hello\n\nA sticky note"));

        room->chooseSource(NotesSource::NotesFile);
        for (int slide : {0, 1}) {
            m_window->presentation()->goToPage(slide);
            QVERIFY(slideShown(slide));
            room->setWrittenText(QStringLiteral("# Written here\n\nnever shown to the room"));
        }
        m_window->dispatchAction(Action::NextSlide);
        QVERIFY(slideShown(2));
        QVERIFY2(m_leaks == 0, m_leak.c_str());
        QVERIFY(m_samples > 10);

        const QString control = m_dir.filePath(QStringLiteral("marked.pdf"));
        QVERIFY(writeAnnotatedSlides(control, false));
        m_window->openFile(control);
        QVERIFY(watchUntil([](const Sample &sample) { return sample.notes > 0; }));
    }

    // Three slides of 400 x 300 points in the slides' colour, each with an annotation whose
    // appearance is a sheet of the notes' paper with a black corner: with notes, a text box on the
    // first (and a text note drawn as the engine likes), a text note on the second, a text box on
    // the third; without, a square saying nothing on each.
    static bool writeAnnotatedSlides(const QString &path, bool withNotes) {
        const QColor slide = QColor::fromRgb(testpdf::SlideColour);
        const QByteArray fill = QByteArray::number(slide.redF(), 'f', 4) + ' ' +
                                QByteArray::number(slide.greenF(), 'f', 4) + ' ' +
                                QByteArray::number(slide.blueF(), 'f', 4) + " rg 0 0 400 300 re f\n";
        const QByteArray paper = "1 1 1 rg 0 0 300 220 re f 0 g 0 190 30 30 re f\n";
        const QByteArray look = " /Rect [40 40 340 260] /AP << /N 4 0 R >> /F 4";
        const QList<QByteArray> annots =
            withNotes
                ? QList<QByteArray>{"<< /Type /Annot /Subtype /FreeText /Contents (Say hello) "
                                    "/DA (/Helv 12 Tf 0 g)" +
                                        look +
                                        " >> << /Type /Annot /Subtype /Text /Rect [360 260 380 280] "
                                        "/Contents (A sticky note) >>",
                                    "<< /Type /Annot /Subtype /Text /Contents (Turn the page)" + look + " >>",
                                    "<< /Type /Annot /Subtype /FreeText /Contents (Thank them) "
                                    "/DA (/Helv 12 Tf 0 g)" +
                                        look + " >>"}
                : QList<QByteArray>(3, "<< /Type /Annot /Subtype /Square" + look + " >>");
        QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [5 0 R 6 0 R 7 0 R] /Count 3 >>",
            rawpdf::stream(fill, false),
            "<< /Type /XObject /Subtype /Form /BBox [0 0 300 220] /Length " +
                QByteArray::number(paper.size()) + " >>\nstream\n" + paper + "\nendstream"};
        for (const QByteArray &annot : annots)
            objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 3 0 R /Annots [" +
                           annot + "] >>");
        return rawpdf::write(path, objects);
    }
};

// On an X server of its own with two monitors, the output on the second.
int main(int argc, char **argv) {
    const auto runTests = [&] {
        windowtesting::isolateAsTheProgram();
        QApplication app(argc, argv);
        TestNotesOnX test;
        return QTest::qExec(&test, argc, argv);
    };
    return xserver::run({QStringLiteral("1280x800"), QStringLiteral("1920x1080")}, {}, runTests);
}

#include "tst_notesonx.moc"
