#include "input/action.h"
#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "tools/fingerprint.h"

#include "testpdf.h"
#include "windowtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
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

    void audienceNeverSeesTheNotes() {
        QFETCH(testpdf::NotesSide, side);
        const QString deck = m_dir.filePath(QStringLiteral("deck-%1.pdf").arg(int(side)));
        QVERIFY(testpdf::writeNotesDeck(deck, 3, side, QSizeF(400, 300)));

        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        m_window->openFile(deck);
        QVERIFY(ready.wait(20000));
        QVERIFY(m_window->pdfService()->slideLayout().hasPageNotes());
        m_window->startOutput(false);
        OutputWindow *output = m_window->outputWindow();
        QVERIFY(QTest::qWaitForWindowExposed(output, 10000));
        QVERIFY(output->screen() != m_window->screen());

        // Opened, stepped through with a fade, to the end and back, blacked out and back.
        QVERIFY(slideShown(0));
        m_window->dispatchAction(Action::NextSlide);
        QVERIFY(slideShown(1));
        m_window->dispatchAction(Action::LastSlide);
        QVERIFY(slideShown(2));
        // Past the last slide there is nothing: no notes page comes after it.
        m_window->dispatchAction(Action::NextSlide);
        QVERIFY(slideShown(2));
        m_window->dispatchAction(Action::ToggleBlackout);
        QVERIFY(watchUntil([](const Sample &sample) { return sample.slide == 0; }));
        m_window->dispatchAction(Action::ToggleBlackout);
        QVERIFY(slideShown(2));
        m_window->dispatchAction(Action::FirstSlide);
        QVERIFY(slideShown(0));

        // The reader's pages mirrored on the output, scrolled.
        child<QPushButton>(m_window.get(), "modeReader")->click();
        const QList<QCheckBox *> boxes = m_window->findChildren<QCheckBox *>();
        for (QCheckBox *box : boxes) {
            if (box->text() == QStringLiteral("Scroll"))
                box->setChecked(true);
        }
        QVERIFY(watchUntil([](const Sample &sample) { return sample.slide > Columns * Rows / 4; }));
        m_window->dispatchAction(Action::NextReaderPage);
        QVERIFY(watchUntil([](const Sample &sample) { return sample.slide > Columns * Rows / 4; }));
        QVERIFY2(m_leaks == 0, m_leak.c_str());
        QVERIFY(m_samples > 10);

        // The same look sees the notes when the pages are taken whole, on the last page.
        child<QPushButton>(m_window.get(), "modePresenter")->click();
        m_window->pdfService()->setPageNotesUsed(false);
        m_window->dispatchAction(Action::LastSlide);
        QVERIFY(watchUntil([](const Sample &sample) { return sample.notes > 0; }));
    }
};

// Starts an X server of its own with two monitors for the run; exit status 77 skips the test where
// the server or xdotool is missing.
int main(int argc, char **argv) {
    const QString monitors =
        QFile::decodeName(qgetenv("KORLAMI_SHARED_TOOLS")) + QStringLiteral("/x-two-monitors");
    if (!QFile::exists(monitors)) {
        std::puts("SKIP: needs the x-two-monitors tool");
        return 77;
    }
    int number = 100 + int(QRandomGenerator::global()->bounded(400));
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    const QByteArray tool = QFile::encodeName(monitors);
    const QByteArray start =
        "bash '" + tool + "' start " + QByteArray::number(number) + " 1280x800 1920x1080 >/dev/null 2>&1";
    if (std::system(start.constData()) != 0) {
        std::puts("SKIP: cannot start Xorg with two monitors");
        return 77;
    }
    qputenv("DISPLAY", ":" + QByteArray::number(number));
    qputenv("QT_QPA_PLATFORM", "xcb");
    windowtesting::isolateAsTheProgram();
    int status = 0;
    {
        QApplication app(argc, argv);
        TestNotesOnX test;
        status = QTest::qExec(&test, argc, argv);
    }
    const QByteArray stop = "bash '" + tool + "' stop :" + QByteArray::number(number) + " >/dev/null 2>&1";
    if (std::system(stop.constData()) != 0)
        std::puts("could not stop the X server");
    return status;
}

#include "tst_notesonx.moc"
