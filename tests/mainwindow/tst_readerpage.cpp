/*
 * Checks the reader half of the control window by pressing its real buttons, actions and keys,
 * then reading back what the widgets, the output window and QSettings hold. Each test opens a
 * small generated PDF through openInReader(), which creates the window on first use and keeps it
 * for later documents of the same test. Small lookup helpers find widgets by object name or
 * visible text, so renaming either in the program breaks them. Settings are cleared before a test
 * and the window is destroyed after it, so tests share just the two PDFs. Rendering, loading and
 * searching finish later, hence the QTRY_ macros and signal spies around them.
 */
#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "reader/scrollview.h"
#include "settings/preferences.h"

#include "rawpdf.h"
#include "testpdf.h"
#include "windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <memory>

using windowtesting::child;

// The reader's tool bar, its scroll mode with the mirror on the output, its keys, the search and
// the remembered reading position, driven through the real control window.
class TestReaderPage : public QObject {
    Q_OBJECT

private:
    // Deleted with its contents when the test object goes. It is declared before m_window, so a
    // window still alive at that point is destroyed first.
    QTemporaryDir m_dir;
    QString m_doc;   // eight A4 pages "Page 1" .. "Page 8"
    QString m_other; // three pages
    // Empty between tests. openInReader() fills it and cleanup() destroys it; a test may also
    // reset it midway to imitate a restart of the program.
    std::unique_ptr<MainWindow> m_window;

    // Loads a file and switches to reader mode. Returns null when no loaded signal arrives within
    // ten seconds, so callers wrap it in QVERIFY. An existing window is reused, which is how the
    // tests replace one document with another.
    MainWindow *openInReader(const QString &file) {
        if (!m_window) {
            m_window = std::make_unique<MainWindow>();
            m_window->show();
        }
        // The spy has to exist before openFile(), or a signal sent early would go uncounted and
        // the wait would run into its timeout.
        QSignalSpy loaded(m_window->pdfService(), &PdfService::loaded);
        m_window->openFile(file);
        if (!loaded.wait(10000))
            return nullptr;
        child<QPushButton>(m_window.get(), "modeReader")->click();
        // Keyboard focus goes to widgets of the active window; the key and search tests depend on
        // it.
        QApplication::setActiveWindow(m_window.get());
        return m_window.get();
    }
    // The text has to match exactly, letter case included; with no match the result is null.
    QAction *toolBarAction(const QString &text) const {
        const QList<QAction *> actions = child<QToolBar>(m_window.get(), "readerToolBar")->actions();
        for (QAction *action : actions)
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // The label is recognised by its text ending in a percent sign, so it must already show a
    // number such as "125%", and no other label of the tool bar may end that way before it.
    QLabel *zoomLabel() const {
        const QList<QLabel *> labels =
            child<QToolBar>(m_window.get(), "readerToolBar")->findChildren<QLabel *>();
        for (QLabel *label : labels)
            if (label->text().endsWith(u'%'))
                return label;
        return nullptr;
    }
    // Searches the whole window, not just the tool bar, and takes the first box with exactly this
    // text.
    QCheckBox *checkBox(const QString &text) const {
        const QList<QCheckBox *> boxes = m_window->findChildren<QCheckBox *>();
        for (QCheckBox *box : boxes)
            if (box->text() == text)
                return box;
        return nullptr;
    }
    ScrollView *readerScroll() const {
        return m_window->findChild<ScrollView *>(QStringLiteral("readerScrollView"));
    }
    // Null as long as the output window has no such child, so callers that cannot be sure test the
    // pointer first.
    ScrollView *mirror() const {
        return m_window->outputWindow()->findChild<ScrollView *>(QStringLiteral("outputMirror"));
    }
    // The box counts pages from 1, while ScrollView and Presentation count from 0: a value of 5
    // here is page 4 there.
    QSpinBox *pageSpin() const {
        return child<QToolBar>(m_window.get(), "readerToolBar")->findChild<QSpinBox *>();
    }

private Q_SLOTS:
    void initTestCase() {
        // Comes before any window is made or any setting is read or cleared.
        windowtesting::isolateAsTheProgram();
        m_doc = m_dir.filePath(QStringLiteral("doc.pdf"));
        m_other = m_dir.filePath(QStringLiteral("other.pdf"));
        QVERIFY(testpdf::writePages(m_doc, 8));
        QVERIFY(testpdf::writePages(m_other, 3));
    }

    // Clearing before the test, not after, also removes what the previous window stored while
    // closing. Without it a remembered scroll mode or page would change where the next test
    // starts.
    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }

    void zoomStepsHaveAFloorAndACeiling() {
        QVERIFY(openInReader(m_doc));
        auto *fit = child<QToolBar>(m_window.get(), "readerToolBar")->findChild<QComboBox *>();
        QCOMPARE(fit->currentText(), QStringLiteral("Fit page"));
        // One step out of "Fit page" must give exactly 125% and move the combo box to index 2.
        toolBarAction(QStringLiteral("Zoom in"))->trigger();
        QCOMPARE(fit->currentIndex(), 2);
        QCOMPARE(zoomLabel()->text(), QStringLiteral("125%"));
        auto *canvas = m_window->findChild<PageCanvas *>(QStringLiteral("readerCanvas"));
        // PDF sizes are in points, 72 to the inch, and 100% is 96 pixels to the inch. At 125% the
        // width is 595 * 1.25 * 96 / 72 = 991.7, cut to 991, and the height 1403.3, cut to 1403.
        QCOMPARE(canvas->size(), QSize(int(595 * 1.25 * 96 / 72), int(842 * 1.25 * 96 / 72)));
        // Twelve steps must be enough to get from 125% down to 10%, and twenty from there up to
        // 800%. If the zoom steps become finer, these counts have to grow.
        for (int i = 0; i < 12; ++i)
            toolBarAction(QStringLiteral("Zoom out"))->trigger();
        QCOMPARE(zoomLabel()->text(), QStringLiteral("10%"));
        // The height follows the formula: 842 * 0.1 * 96 / 72 = 112.3, so 112. The width would
        // come to 79 that way, yet 80 is expected.
        QCOMPARE(canvas->size(), QSize(80, int(842 * 0.1 * 96 / 72)));
        for (int i = 0; i < 20; ++i)
            toolBarAction(QStringLiteral("Zoom in"))->trigger();
        QCOMPARE(zoomLabel()->text(), QStringLiteral("800%"));
        // Index 1 fits the width, so the percentage is worked out from the viewport again and
        // leaves the ceiling.
        fit->setCurrentIndex(1);
        QVERIFY(zoomLabel()->text() != QStringLiteral("800%"));
        // The reader's own scroll area, not another one of the window's.
        QScrollArea *area = nullptr;
        // Climbs from the canvas through its parents and stops at the first scroll area, or at the
        // top of the window with area still null.
        for (QWidget *inside = canvas; inside && !area; inside = inside->parentWidget())
            area = qobject_cast<QScrollArea *>(inside);
        QVERIFY(area);
        // The fitted page leaves 20 pixels of the viewport's width free; one pixel of difference
        // is allowed for rounding.
        QVERIFY(qAbs(canvas->width() - (area->viewport()->width() - 20)) <= 1);
    }

    void rotationRendersTheTurnedPage() {
        QVERIFY(openInReader(m_doc));
        auto *canvas = m_window->findChild<PageCanvas *>(QStringLiteral("readerCanvas"));
        QTRY_VERIFY(!canvas->image().isNull());
        QVERIFY(canvas->image().height() > canvas->image().width());
        QAction *rotate = toolBarAction(QStringLiteral("Rotate"));
        rotate->trigger();
        // The turned image arrives later than the click, so the wait is for an image wider than it
        // is high, not just for any image.
        QTRY_VERIFY(!canvas->image().isNull() && canvas->image().width() > canvas->image().height());
        QVERIFY(canvas->width() > canvas->height());
        // Three more quarter turns complete the circle, and the page is upright again.
        for (int i = 0; i < 3; ++i)
            rotate->trigger();
        QTRY_VERIFY(!canvas->image().isNull() && canvas->image().height() > canvas->image().width());
        // Leaves the reader turned by a quarter on purpose; otherwise the next document would be
        // upright even if the rotation were carried over.
        rotate->trigger();
        // Another document starts upright.
        QVERIFY(openInReader(m_other));
        QTRY_VERIFY(!canvas->image().isNull() && canvas->image().height() > canvas->image().width());
    }

    void twoPagesShowTheFollowingPageExceptOnTheLast() {
        QVERIFY(openInReader(m_doc));
        checkBox(QStringLiteral("Two pages"))->setChecked(true);
        auto *second = m_window->findChild<PageCanvas *>(QStringLiteral("readerCanvas2"));
        QVERIFY(second->isVisible());
        QTRY_VERIFY(!second->image().isNull());
        // Page 8 is the last one, so there is no following page for the second canvas to show.
        pageSpin()->setValue(8);
        QVERIFY(!second->isVisible());
    }

    void scrollModeFollowsThePageBothWays() {
        QVERIFY(openInReader(m_doc));
        QCheckBox *scroll = checkBox(QStringLiteral("Scroll"));
        scroll->setChecked(true);
        // The choice is stored as soon as the box is ticked, without waiting for the window to
        // close.
        QVERIFY(QSettings().value(QStringLiteral("reader/scroll")).toBool());
        ScrollView *view = readerScroll();
        QVERIFY(view->isVisible());
        pageSpin()->setValue(5);
        // Box value 5 is page index 4. The view has moved by the time setValue() returns, so no
        // wait is needed; the images come later.
        QCOMPARE(view->currentPage(), 4);
        QTRY_VERIFY(!view->imagePages().isEmpty());
        // Scrolling the view by hand moves the reader page.
        view->verticalScrollBar()->setValue(int(view->layout().rowStart(2)));
        // Row 2 holds the third page, which the box shows as 3.
        QCOMPARE(pageSpin()->value(), 3);
        // The page scale is in pixels per point and 100% is 96 / 72 of them, so the percentage is
        // scale / (96 / 72) * 100, or scale * 75. A scale of 4/3 gives 100%.
        QCOMPARE(zoomLabel()->text(), QStringLiteral("%1%").arg(qRound(view->pageScale(2) * 75)));
        scroll->setChecked(false);
        QVERIFY(!view->isVisible());
        QVERIFY(m_window->findChild<PageCanvas *>(QStringLiteral("readerCanvas"))->isVisible());
        // The page reached by scrolling survives the change back to the single page.
        QCOMPARE(pageSpin()->value(), 3);
    }

    // FULLSCREEN opens the output on the control window's own display and closes it again; the
    // button says which it will do.
    void fullscreenButtonOpensAndClosesTheOutput() {
        QVERIFY(openInReader(m_doc));
        auto *button = child<QPushButton>(m_window.get(), "fullscreenButton");
        OutputWindow *output = m_window->outputWindow();
        QCOMPARE(button->text(), QStringLiteral("FULLSCREEN"));
        QVERIFY(!button->isChecked());
        button->click();
        QVERIFY(output->isVisible());
        QCOMPARE(output->screen(), m_window->screen());
        QVERIFY(button->isChecked());
        QCOMPARE(button->text(), QStringLiteral("EXIT FULLSCREEN"));
        button->click();
        QVERIFY(!output->isVisible());
        // The button may learn of the closed output a little later than the click, hence the wait.
        QTRY_VERIFY(!button->isChecked());
        QCOMPARE(button->text(), QStringLiteral("FULLSCREEN"));
    }

    // With the output shown and the reader scrolling, the audience sees the reader's place at the
    // output's own size; paging steps by what the output shows.
    void outputMirrorsTheScrollReader() {
        QVERIFY(openInReader(m_doc));
        checkBox(QStringLiteral("Scroll"))->setChecked(true);
        m_window->startOutput(true);
        OutputWindow *output = m_window->outputWindow();
        QVERIFY(output->isVisible());
        // The mirror is looked up afresh on each try, and the null test keeps the wait going until
        // it exists.
        QTRY_VERIFY(mirror() && mirror()->isVisible());
        QCOMPARE(mirror()->geometry(), output->rect());
        ScrollView *view = readerScroll();
        // The extra 200 pixels put the view inside a row, so a mirror that followed whole pages
        // only would fail.
        view->verticalScrollBar()->setValue(int(view->layout().rowStart(3)) + 200);
        // The reader and the output differ in size, so their pixel offsets cannot be compared. The
        // fractional row, a row number plus the part of it scrolled past, means the same place in
        // both.
        QVERIFY(qAbs(mirror()->positionState().fractionalRow - view->positionState().fractionalRow) < 1e-3);
        // Fitting the width, the audience sees the pages across the whole output.
        child<QToolBar>(m_window.get(), "readerToolBar")->findChild<QComboBox *>()->setCurrentIndex(1);
        QCOMPARE(mirror()->layout().pageRects.at(0).width(), output->width());
        QVERIFY(qAbs(mirror()->positionState().fractionalRow - view->positionState().fractionalRow) < 1e-3);
        // Paging moves the reader by the part of the page the output shows.
        const double outputShows = output->height() / mirror()->pageScale(0);
        QCOMPARE(view->pagingHeight(), qRound(outputShows * view->pageScale(0)));
        QTRY_VERIFY(!mirror()->imagePages().isEmpty());

        // Blackout shows black, not the mirror.
        child<QPushButton>(m_window.get(), "readerBlackout")->click();
        QVERIFY(!mirror()->isVisible());
        child<QPushButton>(m_window.get(), "readerBlackout")->click();
        QVERIFY(mirror()->isVisible());
        child<QPushButton>(m_window.get(), "modePresenter")->click();
        QVERIFY(!mirror()->isVisible());
        // Without the mirror on the output, the step taken from it is withdrawn.
        QCOMPARE(view->pagingHeight(), 0);
    }

    void arrowsScrollAndNextAtTheEndMovesThePresentation() {
        QVERIFY(openInReader(m_doc));
        checkBox(QStringLiteral("Scroll"))->setChecked(true);
        ScrollView *view = readerScroll();
        view->setFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QVERIFY(view->isAnimating());
        // An arrow key moves by an eighth of the viewport but at least 60 pixels: 100 for a height
        // of 800, 60 for a height of 400. The target is compared because the scroll bar is still
        // on its way there.
        QCOMPARE(view->target(), double(qMax(view->viewport()->height() / 8, 60)));
        QTest::keyClick(m_window.get(), Qt::Key_PageDown);
        QVERIFY(view->target() > view->viewport()->height() / 2);
        // The output is not shown yet, so scrolling the reader leaves the presentation on its
        // first page.
        QCOMPARE(m_window->presentation()->currentPage(), 0);

        m_window->startOutput(true);
        // Showing the output can take the activation away, and the keys below are meant for the
        // control window.
        QApplication::setActiveWindow(m_window.get());
        view->scrollToEdge(true, false);
        // The output follows the reader's page.
        QCOMPARE(m_window->presentation()->currentPage(), 7);
        // An arrow key at the end only scrolls; Next moves the presentation on from the last page.
        m_window->presentation()->goToPage(3);
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QCOMPARE(m_window->presentation()->currentPage(), 3);
        QTest::keyClick(m_window.get(), Qt::Key_PageDown);
        // The result is the last page, 7, and not 4, the page after the presentation's own.
        QCOMPARE(m_window->presentation()->currentPage(), 7);
        view->scrollToEdge(false, false);
        m_window->presentation()->goToPage(3);
        QTest::keyClick(m_window.get(), Qt::Key_PageUp);
        // The same at the top: from page 3 the presentation goes to 0, not to 2.
        QCOMPARE(m_window->presentation()->currentPage(), 0);
        // Home and End go to the ends of the surface.
        QTest::keyClick(m_window.get(), Qt::Key_End);
        QVERIFY(view->isAnimating());
        QCOMPARE(view->target(), double(view->verticalMaximum()));
        QTest::keyClick(m_window.get(), Qt::Key_Home);
        QCOMPARE(view->target(), 0.0);
    }

    void searchListsHitsAndShowsTheChosenOne() {
        QVERIFY(openInReader(m_doc));
        // Starts in presenter mode so that choosing a hit below has to bring the reader back by
        // itself.
        child<QPushButton>(m_window.get(), "modePresenter")->click();
        auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("searchDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Search"));
        auto *field = dialog->findChild<QLineEdit *>();
        auto *results = dialog->findChild<QListWidget *>();
        QSignalSpy finished(m_window->pdfService(), &PdfService::searchFinished);
        toolBarAction(QStringLiteral("Search"))->trigger();
        QVERIFY(dialog->isVisible());
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Page"));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1); // typed quickly: one search after the last key
        QCOMPARE(results->count(), 8);
        // The number before the colon is the hit's page, counted from 1; the rest is the text
        // around the hit.
        QCOMPARE(results->item(1)->text(), QStringLiteral("Page 2: Page 2"));
        QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("8 search results"));

        // There is one hit on each page, so row 5 is page 6. Next then leads to 7, and Previous
        // twice to 5.
        results->setCurrentRow(5);
        QVERIFY(child<QPushButton>(m_window.get(), "modeReader")->isChecked());
        QCOMPARE(pageSpin()->value(), 6);
        dialog->findChild<QPushButton *>(QStringLiteral("nextHit"))->click();
        QCOMPARE(pageSpin()->value(), 7);
        dialog->findChild<QPushButton *>(QStringLiteral("previousHit"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("previousHit"))->click();
        QCOMPARE(pageSpin()->value(), 5);

        // The scroll view draws the hits too.
        checkBox(QStringLiteral("Scroll"))->setChecked(true);
        QCOMPARE(readerScroll()->currentPage(), 4);
        // Another document clears the results, and the count with them: the emptied field counts
        // nothing.
        finished.clear();
        QVERIFY(openInReader(m_other));
        QTRY_COMPARE(results->count(), 0);
        // Emptying the field ends in a search of its own. Waiting for its signal makes sure the
        // message is checked after that search, not before it.
        QVERIFY(finished.wait(5000));
        QVERIFY(!m_window->statusBar()->currentMessage().contains(QStringLiteral("search")));
        // Typing adds to what the field holds, so the three hits also show that the field was
        // emptied.
        QTest::keyClicks(field, QStringLiteral("Page"));
        QTRY_COMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("3 search results"));
        const QList<QAction *> actions = m_window->findChildren<QAction *>();
        // The iterator is used again further down; it stays valid because the list is const and
        // lives to the end of the test.
        const auto close = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
            return action->text() == QStringLiteral("Close document");
        });
        QVERIFY(close != actions.cend());
        (*close)->trigger();
        QTRY_COMPARE(results->count(), 0);
        QVERIFY(!m_window->statusBar()->currentMessage().contains(QStringLiteral("search")));
        // Another message stays where the count was.
        QVERIFY(openInReader(m_doc));
        QTest::keyClicks(field, QStringLiteral("Page"));
        QTRY_COMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("8 search results"));
        m_window->statusBar()->showMessage(QStringLiteral("Something else"));
        (*close)->trigger();
        // The results go as before, but the status bar is cleared only of the search's own count.
        QTRY_COMPARE(results->count(), 0);
        QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Something else"));

        // The search belongs to the reader: it does not stay over the presenter view.
        QVERIFY(dialog->isVisible());
        child<QPushButton>(m_window.get(), "modePresenter")->click();
        QVERIFY(!dialog->isVisible());
    }

    // The engine gives U+FFFE for a hyphen that splits a word at the end of a line; the list shows
    // the word whole. Other code points that no font draws are left out too, and a cut at 120
    // characters never leaves half of a surrogate pair.
    void searchContextShowsOnlyDrawableText() {
        // Draws two lines, the second 20 units below the first, with the word "environments" split
        // by a hyphen between them.
        const QByteArray text = "BT /F1 14 Tf 20 250 Td (The environ-) Tj 0 -20 Td (ments of work) Tj ET";
        const QString hyphenated = m_dir.filePath(QStringLiteral("hyphenated.pdf"));
        // The objects are numbered by their place in the list: 1 catalog, 2 page tree, 3 page, 4
        // content, 5 font. References such as "4 0 R" depend on that order. The stream length is
        // taken from the text, so the text can be changed freely.
        QVERIFY(rawpdf::write(
            hyphenated,
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /Font << /F1 5 0 R >> >> "
             "/Contents 4 0 R >>",
             "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}));
        QVERIFY(openInReader(hyphenated));
        auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("searchDialog"));
        auto *field = dialog->findChild<QLineEdit *>();
        auto *results = dialog->findChild<QListWidget *>();
        QSignalSpy finished(m_window->pdfService(), &PdfService::searchFinished);
        // The search looks for the part before the hyphen, while the listed context runs on over
        // the line end.
        field->setText(QStringLiteral("environ"));
        QVERIFY(finished.wait(5000));
        QCOMPARE(results->count(), 1);
        QCOMPARE(results->item(0)->text(), QStringLiteral("Page 1: The environments of work"));

        // Pairs of raw context and expected text. Tab and line break turn into spaces, other
        // control characters vanish, and the emoji after "Köln" stays, so characters beyond U+FFFF
        // are not dropped as such. In the last pair 119 letters and an emoji of two UTF-16 units
        // make 121; a cut at 120 would halve the emoji, so it goes entirely and 119 letters
        // remain.
        const QList<std::pair<QString, QString>> contexts = {
            {QStringLiteral("private \uF0B7use"), QStringLiteral("private use")},
            {QStringLiteral("con\u0002trol\u0007"), QStringLiteral("control")},
            {QStringLiteral("soft\u00ADhyphen"), QStringLiteral("softhyphen")},
            {QStringLiteral("plane \U000F0001sixteen \uFFFF"), QStringLiteral("plane sixteen")},
            {QStringLiteral("tab\tand line\nbreak"), QStringLiteral("tab and line break")},
            {QStringLiteral("K\u00F6ln \U0001F600"), QStringLiteral("K\u00F6ln \U0001F600")},
            {QString(119, QLatin1Char('x')) + QStringLiteral("\U0001F600"), QString(119, QLatin1Char('x'))},
        };
        QList<SearchHit> hits;
        for (const auto &context : contexts)
            hits.append(SearchHit{0, {}, context.first});
        // Sending the service's signal by hand gives the list these contexts directly, with no PDF
        // that contains them. The new hits replace the earlier one, so the count is exactly the
        // number of pairs.
        Q_EMIT m_window->pdfService()->searchFinished(hits, false);
        QCOMPARE(results->count(), contexts.size());
        for (int row = 0; row < contexts.size(); ++row)
            QCOMPARE(results->item(row)->text(), QStringLiteral("Page 1: ") + contexts.at(row).second);
    }

    // The page number box moves the reader in reader mode; without the output shown the audience's
    // page stays. In presenter mode, where it shows the live page, it moves the show.
    void pageNumberMovesTheReaderOrTheShow() {
        QVERIFY(openInReader(m_doc));
        Presentation *presentation = m_window->presentation();
        QCOMPARE(presentation->currentPage(), 0);
        pageSpin()->setValue(3);
        QCOMPARE(presentation->currentPage(), 0);
        child<QPushButton>(m_window.get(), "modePresenter")->click();
        pageSpin()->setValue(6);
        QCOMPARE(presentation->currentPage(), 5);
        // currentPage() changes at once, shownPage() only when the page's frame is there, so this
        // one needs a wait.
        QTRY_COMPARE_WITH_TIMEOUT(presentation->shownPage(), 5, 20000);
    }

    void readingPositionIsRememberedPerDocument() {
        QVERIFY(openInReader(m_doc));
        pageSpin()->setValue(6);
        // Opening another document has to store the page of the one being left; m_doc is not open
        // when the window closes below.
        QVERIFY(openInReader(m_other));
        QCOMPARE(pageSpin()->value(), 1);
        pageSpin()->setValue(3);
        m_window->close();
        // Builds the settings key independently: the SHA-256 of the absolute path in UTF-8,
        // written in hex. A change to the key's form would lose the positions users already have,
        // and this comparison would show it.
        const QString key =
            QStringLiteral("positions/") +
            QString::fromLatin1(QCryptographicHash::hash(QFileInfo(m_doc).absoluteFilePath().toUtf8(),
                                                         QCryptographicHash::Sha256)
                                    .toHex());
        // Stored counting from 0, so page 6 is kept as 5.
        QCOMPARE(QSettings().value(key).toInt(), 5);
        // A new window can know the positions only from the settings.
        m_window.reset();
        QVERIFY(openInReader(m_other));
        QCOMPARE(pageSpin()->value(), 3);
        QVERIFY(openInReader(m_doc));
        QCOMPARE(pageSpin()->value(), 6);
        // A position beyond the end of a document that became shorter: its last page.
        QVERIFY(openInReader(m_other));
        // Written while m_other is open: leaving m_doc stores its page, which would overwrite the
        // 40.
        QSettings().setValue(key, 40);
        QVERIFY(openInReader(m_doc));
        // Index 40 lies beyond eight pages and is brought down to 7, shown as 8.
        QCOMPARE(pageSpin()->value(), 8);
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReaderPage)
#include "tst_readerpage.moc"
