// The speaker notes on the desk: the live slide's notes, written and read in the control window,
// scrolled by the clicker, placed where the operator wants them.
#include "input/action.h"
#include "mainwindow/mainwindow.h"
#include "notes/notesroom.h"
#include "notes/notesstore.h"
#include "notesdesk/notespanel.h"
#include "pdf/annotationreader.h"
#include "pdf/pdfservice.h"
#include "presentation/presentation.h"

#include "rawpdf.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <memory>

using namespace windowtesting;

Q_DECLARE_METATYPE(testpdf::NotesSide)

namespace {

QAction *menuItem(QMenu *menu, const QString &text) {
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        if (item->text() == text)
            return item;
        if (item->menu())
            if (QAction *inner = menuItem(item->menu(), text))
                return inner;
    }
    return nullptr;
}

QAction *viewItem(MainWindow *window, const QString &text) {
    const QList<QAction *> menus = window->menuBar()->actions();
    for (QAction *menu : menus)
        if (menu->menu() && menu->text() == QLatin1String("&View"))
            return menuItem(menu->menu(), text);
    return nullptr;
}

} // namespace

class TestSpeakerNotes : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_annotated; // three pages, notes on the first and the third
    QString m_plain;     // three pages without notes
    std::unique_ptr<MainWindow> m_window;

    MainWindow *open(const QString &file) {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QSignalSpy ready(m_window.get(), &MainWindow::documentReady);
        QSignalSpy notes(m_window->notesRoom(), &NotesRoom::sourcesChanged);
        m_window->openFile(file);
        if (!ready.wait(10000) || (notes.isEmpty() && !notes.wait(10000)))
            return nullptr;
        return m_window.get();
    }

    static QTextBrowser *view(MainWindow *window) { return child<QTextBrowser>(window, "notesText"); }

private Q_SLOTS:
    void initTestCase() {
        windowtesting::isolateAsTheProgram();
        m_annotated = m_dir.filePath(QStringLiteral("annotated.pdf"));
        QByteArray longText = "(";
        for (int line = 1; line <= 200; ++line)
            longText += "Line " + QByteArray::number(line) + " of what to say\\r";
        QVERIFY(rawpdf::writeAnnotated(
            m_annotated,
            {{rawpdf::textNote("(Welcome everyone.)")}, {}, {rawpdf::textNote(longText + ")")}}));
        m_plain = m_dir.filePath(QStringLiteral("plain.pdf"));
        QVERIFY(testpdf::writePages(m_plain, 3, {400, 225}));
    }

    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }

    void annotationsFollowTheLiveSlide() {
        MainWindow *window = open(m_annotated);
        QVERIFY(window);
        QVERIFY(child<QLabel>(window, "notesBanner")->text().contains(QLatin1String("PDF annotations")));
        QTRY_COMPARE(view(window)->toPlainText(), QStringLiteral("Welcome everyone."));
        window->dispatchAction(Action::NextSlide);
        QTRY_COMPARE(view(window)->toPlainText(), QString());
        window->dispatchAction(Action::NextSlide);
        QTRY_VERIFY(view(window)->toPlainText().startsWith(QLatin1String("Line 1 of what to say\nLine 2")));
        // The stage display and the phone read the same.
        QCOMPARE(window->notesRoom()->liveNotes().page, 2);
        QVERIFY(window->notesRoom()->liveNotes().text.startsWith(QLatin1String("Line 1")));
    }

    // Annotations that are damaged or far too long cost only themselves: the panel says so, shows
    // what could be read, and the show goes on.
    void badAnnotationsLeaveTheShowGoing() {
        const QString path = m_dir.filePath(QStringLiteral("bad-annotations.pdf"));
        QVERIFY(rawpdf::writeAnnotated(
            path, {{"/Type /Annot /Subtype /Text /Contents 42", rawpdf::textNote("(kept)")},
                   {rawpdf::textNote("(" + QByteArray(1024 * 1024, 'x') + ")")},
                   {}}));
        MainWindow *window = open(path);
        QVERIFY(window);
        auto *problem = child<QLabel>(window, "notesProblem");
        QTRY_VERIFY(problem->isVisible());
        QVERIFY(problem->text().contains(QLatin1String("damaged")));
        QVERIFY(problem->text().contains(QLatin1String("too long")));
        QTRY_COMPARE(view(window)->toPlainText(), QStringLiteral("kept"));
        window->dispatchAction(Action::NextSlide);
        QTRY_COMPARE(window->presentation()->shownPage(), 1);
        QTRY_VERIFY(view(window)->toPlainText().startsWith(QLatin1String("xxxx")));
        QVERIFY(view(window)->toPlainText().size() <= annotationreader::MaxTextChars + 1);
        window->dispatchAction(Action::NextSlide);
        QTRY_COMPARE(window->presentation()->shownPage(), 2);
    }

    // Long notes scroll with the two notes actions, from the menu of actions and from a clicker
    // button bound to them.
    void notesScrollDownAndUp() {
        QSettings().setValue(QStringLiteral("input/keys/33"), QStringList{QStringLiteral("F9")});
        QSettings().setValue(QStringLiteral("input/keys/34"), QStringList{QStringLiteral("F10")});
        MainWindow *window = open(m_annotated);
        QVERIFY(window);
        window->presentation()->goToPage(2);
        QTRY_VERIFY(view(window)->toPlainText().startsWith(QLatin1String("Line 1")));
        QScrollBar *bar = view(window)->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(window, Qt::Key_F9);
        const int once = bar->value();
        QVERIFY(once > 0);
        QVERIFY(once < bar->maximum());
        window->dispatchAction(Action::NotesDown);
        QVERIFY(bar->value() > once);
        QTest::keyClick(window, Qt::Key_F10);
        QCOMPARE(bar->value(), once);
        window->dispatchAction(Action::NotesUp);
        QCOMPARE(bar->value(), 0);
        // The next page starts at the top of its notes.
        window->dispatchAction(Action::NotesDown);
        window->dispatchAction(Action::PreviousSlide);
        window->dispatchAction(Action::NextSlide);
        QTRY_VERIFY(view(window)->toPlainText().startsWith(QLatin1String("Line 1")));
        QCOMPARE(bar->value(), 0);
    }

    // The operator's own notes: written in the control window while the show runs, in the data
    // folder soon after, there again at the next start, never in the PDF.
    void writtenNotesAreKept() {
        QFile pdf(m_plain);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray before = pdf.readAll();
        pdf.close();
        {
            MainWindow *window = open(m_plain);
            QVERIFY(window);
            QVERIFY(child<QLabel>(window, "notesBanner")->text().contains(QLatin1String("write your own")));
            auto *edit = child<QToolButton>(window, "notesEdit");
            QVERIFY(edit->isEnabled());
            edit->click();
            auto *editor = child<QPlainTextEdit>(window, "notesEditor");
            QTRY_VERIFY(editor->isVisible());
            QTest::keyClicks(editor, QStringLiteral("Say **this** first"));
            const QString file = NotesStore().fileFor(notesstore::contentHash(m_plain));
            QTRY_VERIFY(QFile::exists(file));
            QFile stored(file);
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QVERIFY(stored.readAll().contains("Say **this** first"));
            // Another page has its own notes; the first keeps its.
            window->dispatchAction(Action::NextSlide);
            QTRY_COMPARE(editor->toPlainText(), QString());
            window->dispatchAction(Action::PreviousSlide);
            QTRY_COMPARE(editor->toPlainText(), QStringLiteral("Say **this** first"));
            edit->click();
            QTRY_COMPARE(view(window)->toPlainText(), QStringLiteral("Say this first"));
        }
        m_window.reset();
        MainWindow *again = open(m_plain);
        QVERIFY(again);
        QTRY_COMPARE(view(again)->toPlainText(), QStringLiteral("Say this first"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.readAll(), before);
    }

    // Where the panel stands and the size of its text come back at the next start.
    void placementAndSizeAreRemembered() {
        {
            MainWindow *window = open(m_annotated);
            QVERIFY(window);
            auto *panel = child<NotesPanel>(window, "notesPanel");
            QCOMPARE(panel->parentWidget()->objectName(), QStringLiteral("nextNotesSplitter"));
            QAction *under = viewItem(window, QStringLiteral("Notes under LIVE"));
            QVERIFY(under);
            under->trigger();
            QCOMPARE(panel->parentWidget()->objectName(), QStringLiteral("liveNotesSplitter"));
            QVERIFY(panel->isVisible());
            child<QToolButton>(window, "notesBigger")->click();
            QCOMPARE(window->notesRoom()->textSize(), 18 + NotesRoom::TextSizeStep);
            QVERIFY(view(window)->styleSheet().contains(QLatin1String("20pt")));
        }
        m_window.reset();
        MainWindow *again = open(m_annotated);
        QVERIFY(again);
        QCOMPARE(child<NotesPanel>(again, "notesPanel")->parentWidget()->objectName(),
                 QStringLiteral("liveNotesSplitter"));
        QCOMPARE(again->notesRoom()->textSize(), 20);
        QVERIFY(viewItem(again, QStringLiteral("Notes under LIVE"))->isChecked());
    }

    // Notes a deck keeps in its pages come to the panel as the part of the page that holds them,
    // rendered sharp at the panel's width: never the slide, the next slide's on a page turn, larger
    // with a bigger text size, and left for another source by the menu, which the document keeps.
    void notesKeptInPagesShowOnTheDesk_data() {
        QTest::addColumn<testpdf::NotesSide>("side");
        QTest::addColumn<QString>("source");
        QTest::newRow("right") << testpdf::NotesSide::Right << QStringLiteral("Notes beside the slides");
        QTest::newRow("below") << testpdf::NotesSide::Bottom << QStringLiteral("Notes beside the slides");
        QTest::newRow("pages") << testpdf::NotesSide::PagesAfter << QStringLiteral("Notes pages");
    }
    void notesKeptInPagesShowOnTheDesk() {
        QFETCH(testpdf::NotesSide, side);
        QFETCH(QString, source);
        const QString deck = m_dir.filePath(QStringLiteral("split-%1.pdf").arg(int(side)));
        QVERIFY(testpdf::writeNotesDeck(deck, 3, side));
        {
            MainWindow *window = open(deck);
            QVERIFY(window);
            QVERIFY(child<QLabel>(window, "notesBanner")->text().contains(source));
            auto *panel = child<NotesPanel>(window, "notesPanel");
            QTRY_VERIFY(!panel->picture().isNull());
            const auto isNotes = [](const QImage &image) {
                const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
                int paper = 0, slide = 0;
                for (int y = 0; y < rgb.height(); y += 4)
                    for (int x = 0; x < rgb.width(); x += 4) {
                        const QRgb pixel = rgb.pixel(x, y) & 0xffffffu;
                        paper += pixel == testpdf::NotesColour;
                        slide += pixel == testpdf::SlideColour;
                    }
                // The black marker in the top left corner, on paper, and nothing of the slide.
                return slide == 0 && paper > (rgb.width() / 4) * (rgb.height() / 4) / 2 &&
                       qGray(rgb.pixel(2, 2)) < 40;
            };
            const QImage first = panel->picture();
            QVERIFY(isNotes(first));
            // Sharp: drawn at the panel's own width, not scaled from a smaller render.
            QCOMPARE(first.width(), qRound(child<QScrollArea>(window, "notesPicture")->viewport()->width() *
                                           panel->devicePixelRatioF()));
            window->dispatchAction(Action::NextSlide);
            QTRY_VERIFY(!panel->picture().isNull() && panel->picture() != first);
            QVERIFY(isNotes(panel->picture()));
            const int width = panel->picture().width();
            child<QToolButton>(window, "notesBigger")->click();
            QTRY_VERIFY(panel->picture().width() > width);
            viewItem(window, QStringLiteral("My notes file"))->trigger();
            QTRY_VERIFY(panel->picture().isNull());
            QVERIFY(view(window)->isVisible());
            QVERIFY(child<QLabel>(window, "notesBanner")->text().contains(source));
        }
        m_window.reset();
        MainWindow *again = open(deck);
        QVERIFY(again);
        QCOMPARE(again->notesRoom()->source(), NotesSource::NotesFile);
        QVERIFY(child<NotesPanel>(again, "notesPanel")->picture().isNull());
        viewItem(again, source)->trigger();
        QTRY_VERIFY(!child<NotesPanel>(again, "notesPanel")->picture().isNull());
    }

    // Pages that only look like slides with notes are shown whole when the operator says so, for
    // that document from then on; another document is laid out as found, and the choice undone
    // brings the notes back.
    void pagesShownWholeAreRemembered() {
        const QString deck = m_dir.filePath(QStringLiteral("panorama.pdf"));
        QVERIFY(testpdf::writeNotesDeck(deck, 3, testpdf::NotesSide::Right));
        const QString other = m_dir.filePath(QStringLiteral("other-split.pdf"));
        QVERIFY(testpdf::writeNotesDeck(other, 2, testpdf::NotesSide::Right));
        QAction *whole = nullptr;
        {
            MainWindow *window = open(deck);
            QVERIFY(window);
            whole = viewItem(window, QStringLiteral("Show the pages whole: they hold no notes"));
            QVERIFY(whole && whole->isEnabled() && !whole->isChecked());
            QCOMPARE(window->pdfService()->pageSize(0), QSizeF(400, 300));
            whole->trigger();
            QCOMPARE(window->pdfService()->pageSize(0), QSizeF(800, 300));
            QCOMPARE(window->notesRoom()->source(), NotesSource::NotesFile);
            QVERIFY(!window->notesRoom()->foundSources().contains(NotesSource::SplitPage));
            QVERIFY(whole->isChecked());
            QTRY_COMPARE(window->presentation()->shownPage(), 0);
        }
        m_window.reset();
        MainWindow *again = open(deck);
        QVERIFY(again);
        QTRY_COMPARE(again->pdfService()->pageSize(0), QSizeF(800, 300));
        whole = viewItem(again, QStringLiteral("Show the pages whole: they hold no notes"));
        QVERIFY(whole->isChecked());
        QSignalSpy notes(again->notesRoom(), &NotesRoom::sourcesChanged);
        again->openFile(other);
        QTRY_COMPARE(again->pdfService()->filePath(), other);
        QTRY_COMPARE(again->notesRoom()->source(), NotesSource::SplitPage);
        QCOMPARE(again->pdfService()->pageSize(0), QSizeF(400, 300));
        QVERIFY(!whole->isChecked());

        again->openFile(deck);
        QTRY_COMPARE(again->pdfService()->filePath(), deck);
        QTRY_VERIFY(whole->isChecked());
        whole->trigger();
        QCOMPARE(again->pdfService()->pageSize(0), QSizeF(400, 300));
        QCOMPARE(again->notesRoom()->source(), NotesSource::SplitPage);
        QTRY_VERIFY(!child<NotesPanel>(again, "notesPanel")->picture().isNull());
    }

    // The menu chooses another source, and the choice is the document's from then on.
    void sourceMenuChoosesAndRemembers() {
        {
            MainWindow *window = open(m_annotated);
            QVERIFY(window);
            QTRY_COMPARE(view(window)->toPlainText(), QStringLiteral("Welcome everyone."));
            QAction *mine = viewItem(window, QStringLiteral("My notes file"));
            QVERIFY(mine);
            QVERIFY(mine->isEnabled());
            QVERIFY(!viewItem(window, QStringLiteral("Notes pages"))->isEnabled());
            mine->trigger();
            QTRY_COMPARE(view(window)->toPlainText(), QString());
            QVERIFY(child<QLabel>(window, "notesBanner")
                        ->text()
                        .contains(QLatin1String("also found: PDF annotations")));
        }
        m_window.reset();
        MainWindow *again = open(m_annotated);
        QVERIFY(again);
        QCOMPARE(again->notesRoom()->source(), NotesSource::NotesFile);
    }
};

QTEST_MAIN(TestSpeakerNotes)
#include "tst_speakernotes.moc"
