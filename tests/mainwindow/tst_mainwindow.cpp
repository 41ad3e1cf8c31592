/*
 * Runs the main window as a user would and checks its layout, texts, stored preferences, message
 * boxes and the way documents are opened. Most tests build a window with freshWindow(), load a PDF
 * with openAndWait() and then look up child widgets by object name. Modal boxes are handled by a
 * DialogAnswerer, which has to exist before the action that raises the box and records titles and
 * texts for the checks. Settings are cleared before each test, so a test that needs stored values
 * writes them before it builds the window. main() fixes the screen size before the application
 * starts.
 */
#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"

#include "testpdf.h"
#include "windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidgetAction>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace windowtesting;

namespace {

// Builds an answer that types the given password and accepts the dialog. The password is captured
// by copy because the answer runs later, when the dialog appears. A failed QVERIFY leaves only the
// lambda, not the test that uses it.
DialogAnswerer::Answer typePassword(const QString &password) {
    return [password](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        QVERIFY(input);
        input->setTextValue(password);
        input->accept();
    };
}

// Stands in for the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they arrived, so a test can check both how many were opened and
    // which.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls the handler by name, so this has to stay a slot that takes one QUrl,
    // and its name has to match the string given to setUrlHandler().
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

// A slot ending in _data fills a table for the slot of the same name, which then runs once for
// each row with init() and cleanup() around it. Each row therefore starts with empty settings and
// builds its own window.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Declared before m_window, so the folder outlives the window when the members are destroyed
    // in reverse order.
    QTemporaryDir m_dir;
    QString m_deck; // four pages
    // Starts with a PDF header but has no usable body, so it can be read as a file while loading
    // it as a document fails.
    QString m_damaged;
    // A file whose name is not UTF-8, which the temporary folder cannot remove by itself.
    QByteArray m_rawName;
    std::unique_ptr<MainWindow> m_window;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The returned pointer is valid until cleanup() or the next call, because m_window owns the
    // window. A new window is built before the previous one is deleted, so a test that simulates a
    // restart resets m_window first.
    MainWindow *freshWindow() {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        return m_window.get();
    }

    // wait() counts only signals that arrive after it has started. This relies on documentReady
    // coming from the event loop and not from within openFile(). It returns false after ten
    // seconds, for instance when the load fails.
    bool openAndWait(MainWindow *window, const QString &file) {
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->openFile(file);
        return ready.wait(10000);
    }

private Q_SLOTS:
    void initTestCase() {
        windowtesting::isolateAsTheProgram();
        m_deck = path(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 4, {800, 450}));
        m_damaged = path(QStringLiteral("damaged.pdf"));
        QFile damaged(m_damaged);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("%PDF-1.4\nthis is not a PDF body\n");
    }

    // Removes the recent list, the splitter sizes, the transition and the timer length that an
    // earlier test may have stored, so that the defaults apply.
    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }
    void cleanupTestCase() {
        if (!m_rawName.isEmpty())
            ::unlink(m_rawName.constData());
    }

    // Checks the defaults of a window that has no stored settings and no document.
    void firstStartLayout() {
        MainWindow *window = freshWindow();
        QCOMPARE(window->size(), QSize(1280, 850));
        QCOMPARE(window->windowTitle(), QStringLiteral("KorlamiPDFpresenter"));
        QVERIFY(child<QPushButton>(window, "modePresenter")->isChecked());
        QCOMPARE(child<QSplitter>(window, "rootSplitter")->sizes().size(), 2);
        // The label's caption and value run together once plain() has been applied: NEXT is the
        // caption and the dash stands where a page number would be.
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QStringLiteral("NEXT-"));
        QCOMPARE(child<QLabel>(window, "fileLabel")->text(), QString());
        QCOMPARE(child<QLabel>(window, "versionLabel")->text(), QStringLiteral("v1.0"));

        child<QPushButton>(window, "modeReader")->click();
        auto *welcome = child<PageCanvas>(window, "readerWelcome");
        QVERIFY(welcome->isVisible());
        // Without a document the welcome canvas fills its parent completely.
        QCOMPARE(welcome->geometry(), welcome->parentWidget()->rect());
        QVERIFY(!child<QPushButton>(window, "modePresenter")->isChecked());
        // 205 / 1075, less the handle.
        auto *root = child<QSplitter>(window, "rootSplitter");
        QTRY_VERIFY2(qAbs(root->sizes()[0] - 205) <= 3 && qAbs(root->sizes()[1] - 1075) <= 5,
                     qPrintable(QDebug::toString(root->sizes())));
    }

    // In reader mode every entry shows; presenter mode keeps Open, the mode switch, the output
    // toggle and the logo (with the spacer that pushes it to the right).
    void toolBarHoldsItsEntriesInOrder() {
        MainWindow *window = freshWindow();
        auto *bar = child<QToolBar>(window, "documentToolBar");
        QVERIFY(bar);
        QCOMPARE(bar->windowTitle(), QStringLiteral("Document"));
        QVERIFY(!bar->isMovable());
        // Turns a tool bar into a list of short strings, so that order and content can be compared
        // at once. The separator is tested first, since it is no widget action and would otherwise
        // be described by its text. An object name wins over the widget type, and only unnamed
        // widgets are described by what they contain. A question mark would reveal a widget of a
        // kind the list does not expect.
        const auto describe = [](QToolBar *toolBar, bool visibleOnly) {
            QStringList entries;
            const QList<QAction *> actions = toolBar->actions();
            for (QAction *action : actions) {
                if (visibleOnly && !action->isVisible())
                    continue;
                QWidget *widget = toolBar->widgetForAction(action);
                if (action->isSeparator())
                    entries << QStringLiteral("|");
                else if (!qobject_cast<QWidgetAction *>(action))
                    entries << action->text() + u'/' + action->toolTip();
                else if (!widget->objectName().isEmpty())
                    entries << widget->objectName();
                else if (auto *spin = qobject_cast<QSpinBox *>(widget))
                    entries << spin->prefix() + QString::number(spin->minimum()) + u'-' +
                                   QString::number(spin->maximum());
                else if (auto *label = qobject_cast<QLabel *>(widget))
                    entries << label->text();
                else if (auto *combo = qobject_cast<QComboBox *>(widget))
                    entries << QStringList{combo->itemText(0), combo->itemText(1), combo->itemText(2)}.join(
                        u',');
                else if (auto *box = qobject_cast<QCheckBox *>(widget))
                    entries << box->text() + u'/' + box->toolTip();
                else if (widget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding)
                    entries << QStringLiteral("spacer");
                else
                    entries << QStringLiteral("?");
            }
            return entries;
        };
        // Presenter mode shows one separator only: the second one belongs to the reader's buttons
        // and disappears with them.
        const QStringList presenter{QStringLiteral("Open/Open"), QStringLiteral("modeSwitch"),
                                    QStringLiteral("|"),         QStringLiteral("outputHeaderButton"),
                                    QStringLiteral("spacer"),    QStringLiteral("headerLogo")};
        QCOMPARE(describe(bar, true), presenter);

        child<QPushButton>(window, "modeReader")->click();
        const QStringList all{QStringLiteral("Open/Open"),
                              QStringLiteral("modeSwitch"),
                              QStringLiteral("|"),
                              QStringLiteral("outputHeaderButton"),
                              QStringLiteral("|"),
                              QStringLiteral("readerBlackout"),
                              QStringLiteral("fullscreenButton"),
                              QStringLiteral("spacer"),
                              QStringLiteral("headerLogo")};
        QCOMPARE(describe(bar, true), all);
        // The reader's own controls take a second row, shown in reader mode only.
        auto *readerBar = child<QToolBar>(window, "readerToolBar");
        // With no document the spin box ranges from 1 to 1 and the page count reads 0. The combo
        // box appears as its first three entries joined by commas, and the check box for two pages
        // has no tool tip, which leaves the text after the slash empty.
        const QStringList reader{
            QStringLiteral("Previous page/Previous page"),
            QStringLiteral("Next page/Next page"),
            QStringLiteral("Page 1-1"),
            QStringLiteral("/ 0"),
            QStringLiteral("Zoom out/Zoom out"),
            QStringLiteral("Zoom in/Zoom in"),
            QStringLiteral("Fit page,Fit width,Custom zoom"),
            QStringLiteral("100%"),
            QStringLiteral("Rotate/Rotate the page"),
            QStringLiteral("Two pages/"),
            QStringLiteral("Scroll/Scroll through all pages instead of switching them one by one"),
            QStringLiteral("|"),
            QStringLiteral("Search/Search the document")};
        QVERIFY(readerBar->isVisible());
        QCOMPARE(describe(readerBar, true), reader);
        // Every control fits the default window: nothing goes to an overflow menu.
        for (QToolBar *b : {bar, readerBar}) {
            // An entry pushed into the overflow menu keeps a visible action while its widget is
            // hidden, so the widget has to be asked. The bar places its widgets through the event
            // loop, hence the retry.
            const QList<QAction *> actions = b->actions();
            for (QAction *action : actions)
                if (!action->isSeparator() && action->isVisible())
                    QTRY_VERIFY2(b->widgetForAction(action)->isVisible(), qPrintable(action->text()));
        }
        child<QPushButton>(window, "modePresenter")->click();
        QCOMPARE(describe(bar, true), presenter);
        QVERIFY(!readerBar->isVisible());
        // Listing the hidden entries too still gives the full reader list, which proves that
        // presenter mode hides actions and does not remove them.
        QCOMPARE(describe(bar, false), all);

        auto *modeSwitch = child<QWidget>(window, "modeSwitch");
        QCOMPARE(modeSwitch->layout()->contentsMargins(), QMargins(3, 3, 3, 3));
        QCOMPARE(modeSwitch->layout()->spacing(), 2);
        auto *logo = child<QLabel>(window, "headerLogo");
        QCOMPARE(logo->contentsMargins().right(), 6);
        QCOMPARE(logo->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!logo->toolTip().isEmpty());
        QCOMPARE(child<QLabel>(window, "displayInfo")->parentWidget(), window->statusBar());
    }

    // Each row names a button and the properties it must have. An empty tool tip means that the
    // tool tip is not compared. Only readerBlackout may take the keyboard focus, and only the two
    // mode buttons show the pointing hand.
    void buttonsAreBuiltAsDesigned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("takesFocus");
        QTest::addColumn<bool>("pointingHand");
        QTest::newRow("modeReader") << "modeReader"
                                    << "PDF Reader" << QString() << true << false << true;
        QTest::newRow("modePresenter") << "modePresenter"
                                       << "PRESENTER" << QString() << true << false << true;
        QTest::newRow("outputHeaderButton") << "outputHeaderButton"
                                            << "External screen OFF" << QString() << true << false << false;
        QTest::newRow("readerBlackout") << "readerBlackout"
                                        << "Blackout"
                                        << "Blank / restore the full-screen output" << true << true << false;
        QTest::newRow("fullscreenButton")
            << "fullscreenButton"
            << "FULLSCREEN"
            << "Show the current slide full screen on the output display; navigate with the keys or a clicker"
            << true << false << false;
        QTest::newRow("previousButton")
            << "previousButton"
            << "Previous"
            << "Previous slide (or the last slide of the previous file)" << false << false << false;
        QTest::newRow("nextButton") << "nextButton"
                                    << "Next"
                                    << "Next slide (or the next file of the playlist)" << false << false
                                    << false;
        QTest::newRow("nextFileButton")
            << "nextFileButton"
            << "Next file"
            << "Switch to the next file of the playlist" << false << false << false;
        QTest::newRow("blackoutButton") << "blackoutButton"
                                        << "Blackout"
                                        << "Toggle blackout on the output" << true << false << false;
    }

    void buttonsAreBuiltAsDesigned() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(bool, checkable);
        QFETCH(bool, takesFocus);
        QFETCH(bool, pointingHand);
        MainWindow *window = freshWindow();
        auto *button = window->findChild<QPushButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        if (!toolTip.isEmpty())
            QCOMPARE(button->toolTip(), toolTip);
        QCOMPARE(button->isCheckable(), checkable);
        QCOMPARE(button->focusPolicy() != Qt::NoFocus, takesFocus);
        QCOMPARE(button->cursor().shape() == Qt::PointingHandCursor, pointingHand);
        // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
        // false merely because a parent is not shown. With no playlist there is no next file to
        // offer.
        if (name == QLatin1String("nextFileButton"))
            QVERIFY(button->isHidden());
    }

    // The stretch values say how extra space is shared between the two panes: 3 and 1 give the
    // first pane three quarters of it. Where both are 0, neither pane is preferred.
    void splittersAreBuiltAsDesigned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QList<int>>("stretch");
        QTest::newRow("rootSplitter") << "rootSplitter" << Qt::Horizontal << QList<int>{0, 0};
        QTest::newRow("presenterSplitter") << "presenterSplitter" << Qt::Vertical << QList<int>{3, 1};
        QTest::newRow("liveNextSplitter") << "liveNextSplitter" << Qt::Horizontal << QList<int>{3, 2};
        QTest::newRow("nextTimerSplitter") << "nextTimerSplitter" << Qt::Vertical << QList<int>{1, 0};
    }

    void splittersAreBuiltAsDesigned() {
        QFETCH(QString, name);
        QFETCH(Qt::Orientation, orientation);
        QFETCH(QList<int>, stretch);
        MainWindow *window = freshWindow();
        auto *splitter = window->findChild<QSplitter *>(name);
        QVERIFY(splitter);
        QCOMPARE(splitter->orientation(), orientation);
        QVERIFY(!splitter->childrenCollapsible());
        QCOMPARE(splitter->count(), 2);
        for (int i = 0; i < 2; ++i) {
            // QSplitter keeps a stretch factor in the size policy of the child, in the direction
            // of the splitter, so it is read back from there.
            const QSizePolicy policy = splitter->widget(i)->sizePolicy();
            QCOMPARE(orientation == Qt::Horizontal ? policy.horizontalStretch() : policy.verticalStretch(),
                     stretch[i]);
        }
        if (name == QLatin1String("presenterSplitter")) {
            QCOMPARE(splitter->widget(1)->objectName(), QStringLiteral("pagesPanel"));
            // 620 / 200 scaled into the window.
            const QList<int> sizes = splitter->sizes();
            // Compares the ratio by cross-multiplying, which avoids a division. Sizes of 620 and
            // 200 give a difference of 0. The allowed 1240 equals two pixels of error in the
            // second pane, or about six in the first, enough for rounding.
            QVERIFY2(qAbs(sizes[0] * 200 - sizes[1] * 620) <= 620 * 2, qPrintable(QDebug::toString(sizes)));
        }
    }

    // The header logo opens the maker's site in the browser on a left click only.
    void headerLogoOpensTheMakersSite() {
        MainWindow *window = freshWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        UrlCatcher catcher;
        // Sends https addresses to the catcher, so the test starts no browser. The right click
        // comes first, while the list must still be empty.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        auto *logo = child<QLabel>(window, "headerLogo");
        QTest::mouseClick(logo, Qt::RightButton);
        QVERIFY(catcher.urls.isEmpty());
        QTest::mouseClick(logo, Qt::LeftButton);
        // The handler is unset before the last checks, since the catcher is local and goes away
        // with this function.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls.size(), 1);
        // The tool tip has to name the host that the click really opens, so the two cannot drift
        // apart.
        QVERIFY(logo->toolTip().contains(catcher.urls.first().host()));
    }

    // An empty QVariant means that nothing is stored and the default applies. The other rows lie
    // outside the range on both sides: 50 ms becomes 100 and 5000 ms becomes 3000, while effect 9
    // becomes Zoom and effect -2 becomes None.
    void storedTransitionIsClampedAndApplied_data() {
        QTest::addColumn<QVariant>("effect");
        QTest::addColumn<QVariant>("ms");
        QTest::addColumn<int>("wantedEffect");
        QTest::addColumn<int>("wantedMs");
        QTest::newRow("defaults") << QVariant() << QVariant() << int(PageCanvas::Fade) << 400;
        QTest::newRow("too short, unknown effect")
            << QVariant(9) << QVariant(50) << int(PageCanvas::Zoom) << 100;
        QTest::newRow("too long, negative effect")
            << QVariant(-2) << QVariant(5000) << int(PageCanvas::None) << 3000;
    }

    void storedTransitionIsClampedAndApplied() {
        QFETCH(QVariant, effect);
        QFETCH(QVariant, ms);
        QFETCH(int, wantedEffect);
        QFETCH(int, wantedMs);
        // Values are stored before the window is built, because it picks them up while starting.
        // An invalid value leaves its key absent, which is different from storing an empty one.
        if (effect.isValid())
            QSettings().setValue(QStringLiteral("transition/effect"), effect);
        if (ms.isValid())
            QSettings().setValue(QStringLiteral("transition/ms"), ms);
        MainWindow *window = freshWindow();
        // Both the audience's canvas and the live canvas have to use the same transition. The cast
        // gives the two list entries one common type, which the loop over a braced list needs.
        for (PageCanvas *canvas :
             {static_cast<PageCanvas *>(window->outputWindow()), child<PageCanvas>(window, "liveCanvas")}) {
            QCOMPARE(int(canvas->transitionEffect()), wantedEffect);
            QCOMPARE(canvas->transitionDuration(), wantedMs);
        }
    }

    void loadedDocumentSetsUpTheWindow() {
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, m_deck));
        QCOMPARE(window->windowTitle(), QStringLiteral("deck.pdf - KorlamiPDFpresenter"));
        // Labels count from 1 while the presentation counts from 0, so index 0 of four pages reads
        // 1 / 4 and the next slide is 2.
        QCOMPARE(plain(child<QLabel>(window, "liveLabel")->text()), QStringLiteral("LIVE1 / 4"));
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QStringLiteral("NEXT2"));
        QCOMPARE(child<QLabel>(window, "fileLabel")->text(), QStringLiteral("deck.pdf"));
        QCOMPARE(child<QLabel>(window, "fileLabel")->toolTip(), QFileInfo(m_deck).absoluteFilePath());
        QVERIFY(!child<PageCanvas>(window, "liveCanvas")->image().isNull());
        // The live picture is there when documentReady arrives, but the prepared one may come
        // later, so this check retries.
        QTRY_VERIFY(!child<PageCanvas>(window, "preparedCanvas")->image().isNull());
        QCOMPARE(window->findChild<QSpinBox *>()->maximum(), 4);
    }

    // The document start-up expects is only opened ahead: the window opens what openFile names, and
    // nothing before it is called.
    void expectedFirstDocumentIsOnlyOpenedAhead_data() {
        // The second document differs from the deck in page count and orientation, so any mix-up
        // would show in the label or in the frame size.
        QTest::addColumn<QString>("expected");
        const QString other = path(QStringLiteral("other.pdf"));
        QVERIFY(testpdf::writePages(other, 2, {450, 800}));
        QTest::newRow("the same") << m_deck;
        QTest::newRow("another") << other;
    }
    void expectedFirstDocumentIsOnlyOpenedAhead() {
        QFETCH(QString, expected);
        m_window = std::make_unique<MainWindow>(nullptr, expected);
        MainWindow *window = m_window.get();
        window->show();
        // The spy counts loads from here on. Exactly one load must be reported, also when the
        // expected document is a different one.
        QSignalSpy loaded(window->pdfService(), &PdfService::loaded);
        QVERIFY(openAndWait(window, m_deck));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(window->windowTitle(), QStringLiteral("deck.pdf - KorlamiPDFpresenter"));
        QCOMPARE(plain(child<QLabel>(window, "liveLabel")->text()), QStringLiteral("LIVE1 / 4"));
        // A page of 800 by 450 has the same proportions as 1920 by 1080, a factor of 2.4 both
        // ways, so its frame fills the full size.
        QCOMPARE(window->presentation()->currentFrame().size(), QSize(1920, 1080));
        // A document that was only opened ahead must not enter the recent list.
        QCOMPARE(QSettings().value(QStringLiteral("recent")).toStringList(),
                 QStringList{QFileInfo(m_deck).absoluteFilePath()});
    }

    void lastPageShowsEnd() {
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, m_deck));
        // documentReady is emitted after a page change too. The spy is created after loading, so
        // it waits for the jump to index 3, the last of the four pages.
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->presentation()->goToPage(3);
        QVERIFY(ready.wait());
        auto *prepared = child<PageCanvas>(window, "preparedCanvas");
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QStringLiteral("NEXTEND"));
        QCOMPARE(prepared->placeholderText(), QStringLiteral("END"));
        // After the last page the prepared canvas must drop its old picture, so that the
        // placeholder is what the presenter sees.
        QVERIFY(prepared->image().isNull());
    }

    void blackoutTexts() {
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, m_deck));
        // Blackout is switched on with the presenter's button and off with the reader's. Both
        // buttons act on one state in the presentation, and both change their text whichever of
        // them was clicked.
        child<QPushButton>(window, "blackoutButton")->click();
        QVERIFY(window->presentation()->blackout());
        QCOMPARE(plain(child<QLabel>(window, "liveLabel")->text()), QStringLiteral("LIVE  -  BLACKOUT1 / 4"));
        QCOMPARE(child<PageCanvas>(window, "liveCanvas")->bannerText(),
                 QStringLiteral("BLACKOUT\nexternal display is blank"));
        QCOMPARE(child<QPushButton>(window, "blackoutButton")->text(), QStringLiteral("Resume"));
        QCOMPARE(child<QPushButton>(window, "readerBlackout")->text(), QStringLiteral("Resume"));
        QVERIFY(window->outputWindow()->isBlackedOut());
        child<QPushButton>(window, "modeReader")->click();
        child<QPushButton>(window, "readerBlackout")->click();
        QVERIFY(!window->presentation()->blackout());
        QCOMPARE(child<QPushButton>(window, "blackoutButton")->text(), QStringLiteral("Blackout"));
    }

    void missingFileKeepsTheCurrentDocument() {
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, m_deck));
        DialogAnswerer answers;
        // The missing file is reported before openFile() returns, so the results are compared at
        // once, without waiting. The answerer has to be in place by then, or the modal box would
        // block the test.
        window->openFile(path(QStringLiteral("gone.pdf")));
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Missing document")});
        QCOMPARE(answers.texts.first(),
                 QStringLiteral("The document no longer exists. Use Open to select another file."));
        QCOMPARE(window->pdfService()->pageCount(), 4);
        QCOMPARE(window->windowTitle(), QStringLiteral("deck.pdf - KorlamiPDFpresenter"));
    }

    // Only a vanished file is "missing": a name that was not valid UTF-8, a device, a named pipe and
    // a folder each say what they are, and none is opened (a named pipe would wait for a writer).
    void pathThatIsNoDocumentSaysWhy_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString cannot = QStringLiteral("Cannot open PDF");

        // The name as the system would hand it on: the byte that is not UTF-8 decodes to U+FFFD,
        // and that name does not reach the file.
        m_rawName = QFile::encodeName(path(QStringLiteral("caf"))) + "\xe9.pdf";
        // The file is created through the system call because Qt would encode a QString name as
        // valid UTF-8 and could not produce this lone byte.
        const int fd = ::open(m_rawName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        QTest::newRow("name not UTF-8")
            << QFile::decodeName(m_rawName) << cannot
            << QStringLiteral(
                   "The name of caf\ufffd.pdf contains bytes that are not valid UTF-8, so the file "
                   "cannot be opened under that name. Rename the file and open it again.");

        QTest::newRow("device") << QStringLiteral("/dev/zero") << cannot
                                << QStringLiteral(
                                       "zero is a device, not a PDF file. Only regular files can be opened.");

        const QString pipe = path(QStringLiteral("pipe.pdf"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QTest::newRow("named pipe")
            << pipe << cannot
            << QStringLiteral("pipe.pdf is a named pipe, not a PDF file. Only regular files can be opened.");

        const QString folder = path(QStringLiteral("folder.pdf"));
        QVERIFY(QDir().mkpath(folder));
        QTest::newRow("folder") << folder << cannot
                                << QStringLiteral("folder.pdf is a folder, not a PDF file.");

        // These exist; only the way to them is closed.
        const QString loop = path(QStringLiteral("loop.pdf"));
        // Following the link leads back to the link, so the system gives up with an error although
        // the entry exists in the folder. The text in parentheses is the system's own wording.
        QVERIFY(QFile::link(loop, loop));
        QTest::newRow("link to itself")
            << loop << cannot
            << QStringLiteral("loop.pdf cannot be reached (Too many levels of symbolic links).");
        // With the ending the name has 304 characters, more than the 255 bytes that common Linux
        // file systems allow for one name.
        const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".pdf");
        QTest::newRow("name too long")
            << path(longName) << cannot
            << longName + QStringLiteral(" cannot be reached (File name too long).");
    }

    void pathThatIsNoDocumentSaysWhy() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, text);
        MainWindow *window = freshWindow();
        // A good document is loaded first, so the last two checks can show that the refused path
        // left it open.
        QVERIFY(openAndWait(window, m_deck));
        DialogAnswerer answers;
        window->openFile(file);
        QCOMPARE(answers.titles, QStringList{title});
        QCOMPARE(answers.texts.first(), text);
        QCOMPARE(window->pdfService()->pageCount(), 4);
        QCOMPARE(window->windowTitle(), QStringLiteral("deck.pdf - KorlamiPDFpresenter"));
    }

    // A file may be named like markup; the control window and its boxes show the name as it is.
    void aNameLikeMarkupIsShownAsItIs() {
        // Taken as markup, this name would reserve room for an image of 2500 by 2500 pixels. The
        // size checks below therefore reveal a name that was rendered instead of shown as text.
        const QString name = QStringLiteral("<img width=2500 height=2500>.pdf");
        const QString file = path(name);
        QVERIFY(QFile::copy(m_deck, file));
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, file));
        auto *fileLabel = child<QLabel>(window, "fileLabel");
        QCOMPARE(fileLabel->text(), name);
        QVERIFY(fileLabel->sizeHint().height() < 100);
        // The tool tip, unlike the label, is rich text. There the name must be escaped, so the
        // opening bracket appears as an entity.
        QVERIFY(Qt::mightBeRichText(fileLabel->toolTip()));
        QVERIFY(fileLabel->toolTip().contains(QStringLiteral("&lt;img")));

        // A folder of that name now: the box names it.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        // Starts with the wrong format on purpose: if the answer never ran, the comparison with
        // plain text would fail.
        Qt::TextFormat format = Qt::RichText;
        int height = 0;
        // The format and the height can be read only while the box exists, so the answer takes
        // them before closing it. Closing is needed too, because openFile() does not return while
        // the modal box is open.
        DialogAnswerer answers({[&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            format = box->textFormat();
            height = box->sizeHint().height();
            box->close();
        }});
        window->openFile(file);
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Cannot open PDF")});
        QCOMPARE(answers.texts.first(), name + QStringLiteral(" is a folder, not a PDF file."));
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(height < 600);
    }

    // Why the ink was not saved may quote the file and what its writer said about it; the box
    // shows it as it is.
    void inkNotSavedIsToldAsItIs() {
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, m_deck));
        QAction *save = nullptr;
        // The action is looked up by its visible text, so renaming the menu entry means changing
        // this string as well.
        for (QAction *action : window->menuBar()->findChildren<QAction *>())
            if (action->text() == QLatin1String("Save ink into a copy"))
                save = action;
        QVERIFY(save);
        Qt::TextFormat format = Qt::RichText;
        DialogAnswerer answers({[&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            format = box->textFormat();
            box->close();
        }});
        // Nothing has been drawn, so saving ends with a message and not with a file dialog.
        save->trigger();
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Save ink")});
        QCOMPARE(answers.texts, QStringList{QStringLiteral("There is no ink on the slides of this file.")});
        QCOMPARE(format, Qt::PlainText);
    }

    void damagedFileShowsTheEngineMessage() {
        MainWindow *window = freshWindow();
        DialogAnswerer answers;
        // The expected warning has to be announced before the load. Qt Test also fails the test if
        // the announced message never comes, so this line checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("PDF load failed")));
        window->openFile(m_damaged);
        // The engine reports a damaged file from the event loop, later than openFile() returns, so
        // the title is awaited here, unlike for a missing file.
        QTRY_COMPARE(answers.titles, QStringList{QStringLiteral("Cannot open PDF")});
        QCOMPARE(answers.texts.first(),
                 QStringLiteral("The PDF is damaged, unsupported, or contains no pages."));
        QCOMPARE(window->windowTitle(), QStringLiteral("KorlamiPDFpresenter"));
        // Still usable afterwards.
        QVERIFY(openAndWait(window, m_deck));
    }

    void passwordPromptRepeatsUntilRight() {
        const QString encrypted = testpdf::encryptedPdf();
        QVERIFY(QFileInfo::exists(encrypted));
        MainWindow *window = freshWindow();
        DialogAnswerer answers(
            {typePassword(QStringLiteral("wrong")), typePassword(QStringLiteral("korlami"))});
        // Each call covers one warning, and two are expected: one for the first attempt without a
        // password and one for the wrong password. The third attempt succeeds and logs nothing.
        QTest::ignoreMessage(QtWarningMsg, "PDF load failed (engine code 5)");
        QTest::ignoreMessage(QtWarningMsg, "PDF load failed (engine code 5)");
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->openFile(encrypted);
        QVERIFY(ready.wait(10000));
        // Two prompts appear, one before each typed password. The prompt does not come back after
        // the right one.
        QCOMPARE(answers.titles, QStringList(2, QStringLiteral("Encrypted PDF")));
        QCOMPARE(answers.texts.first(), QStringLiteral("PDF requires a valid password."));
        QCOMPARE(window->pdfService()->pageCount(), 1);
    }

    void cancelledPasswordLeavesNoDocument() {
        const QString encrypted = testpdf::encryptedPdf();
        MainWindow *window = freshWindow();
        DialogAnswerer answers;
        // One warning is announced, since cancelling the prompt must not lead to another attempt
        // at loading.
        QTest::ignoreMessage(QtWarningMsg, "PDF load failed (engine code 5)");
        window->openFile(encrypted);
        QTRY_COMPARE(answers.titles.size(), 1);
        // Without a password the window stays as it was at the start, with no pages and the plain
        // title.
        QCOMPARE(window->pdfService()->pageCount(), 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("KorlamiPDFpresenter"));
    }

    void recentListKeepsTwelveWithoutDuplicates() {
        QStringList files;
        // Thirteen files are one more than the list holds. After opening r0 to r12 in turn, r12 is
        // first and r0 has dropped out.
        for (int i = 0; i < 13; ++i) {
            files.append(path(QStringLiteral("r%1.pdf").arg(i)));
            QVERIFY(testpdf::writePages(files.last(), 1));
        }
        MainWindow *window = freshWindow();
        for (const QString &file : std::as_const(files))
            QVERIFY(openAndWait(window, file));
        QStringList recent = QSettings().value(QStringLiteral("recent")).toStringList();
        QCOMPARE(recent.size(), 12);
        QCOMPARE(recent.first(), files.last());
        QVERIFY(!recent.contains(files.first()));

        // Opening r5 again moves its entry to the front and adds no second one, so the list keeps
        // its twelve entries.
        QVERIFY(openAndWait(window, files[5]));
        recent = QSettings().value(QStringLiteral("recent")).toStringList();
        QCOMPARE(recent.size(), 12);
        QCOMPARE(recent.first(), files[5]);
        QCOMPARE(recent.count(files[5]), 1);
    }

    void recentMenuOpensItsEntries() {
        const QString gone = path(QStringLiteral("gone-later.pdf"));
        QVERIFY(testpdf::writePages(gone, 2));
        MainWindow *window = freshWindow();
        QMenu *recent = nullptr;
        for (QMenu *menu : window->menuBar()->findChildren<QMenu *>())
            if (menu->title() == QLatin1String("Recent documents"))
                recent = menu;
        QVERIFY(recent);
        // With nothing opened yet the menu is disabled; the first document that loads enables it.
        QVERIFY(!recent->isEnabled());

        QVERIFY(openAndWait(window, gone));
        QVERIFY(openAndWait(window, m_deck));
        QVERIFY(recent->isEnabled());
        // The latest document comes first, and the entries show file names without their folders.
        QList<QAction *> entries = recent->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0]->text(), QStringLiteral("deck.pdf"));
        QCOMPARE(entries[1]->text(), QStringLiteral("gone-later.pdf"));

        // An entry whose file has vanished warns and keeps the document that is open.
        QVERIFY(QFile::remove(gone));
        {
            // The extra block ends the answerer's life right after the check, before the next
            // document is opened.
            DialogAnswerer answers;
            entries[1]->trigger();
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Missing document")});
        }
        QCOMPARE(window->pdfService()->filePath(), QFileInfo(m_deck).absoluteFilePath());

        // Re-opening an entry moves it to the front.
        QVERIFY(testpdf::writePages(gone, 3));
        // The file is back with three pages where it had two, so the page count tells a new load
        // from the old one.
        QSignalSpy ready(window, &MainWindow::documentReady);
        // The actions are asked for again, as the earlier list need not match the menu any more.
        // The vanished file kept its place, second after the deck, so index 1 still opens it.
        recent->actions().at(1)->trigger();
        QVERIFY(ready.wait(10000));
        QCOMPARE(window->pdfService()->pageCount(), 3);
        QCOMPARE(recent->actions().first()->text(), QStringLiteral("gone-later.pdf"));
    }

    // With the output open from the reader, the reader and the audience's page follow each other:
    // entering the reader opens the live page, and the reader's own controls move the output.
    void readerAndOutputFollowEachOther() {
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, m_deck));
        // The spin box counts pages from 1, the presentation from 0: going to page index 2 makes
        // it show 3.
        auto *spin = window->findChild<QSpinBox *>();
        window->startOutput(true);
        QVERIFY(window->outputWindow()->isVisible());
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->presentation()->goToPage(2);
        QVERIFY(ready.wait(10000));
        QCOMPARE(spin->value(), 3);

        child<QPushButton>(window, "modeReader")->click();
        QCOMPARE(spin->value(), 3);
        // The reader draws its page after the mode switch, so its picture is awaited.
        QTRY_COMPARE(child<PageCanvas>(window, "readerCanvas")->image().isNull(), false);

        auto *bar = child<QToolBar>(window, "readerToolBar");
        QAction *next = nullptr;
        for (QAction *action : bar->actions())
            if (action->text() == QLatin1String("Next page"))
                next = action;
        // The click goes to the button that the tool bar made for the action, the same way a user
        // would reach it. The output then shows index 3, which is page 4 in the reader.
        QTest::mouseClick(bar->widgetForAction(next), Qt::LeftButton);
        QTRY_COMPARE(window->presentation()->shownPage(), 3);
        QCOMPARE(spin->value(), 4);

        // Typing a page number in the reader moves the audience too: number 2 is index 1.
        spin->setValue(2);
        QTRY_COMPARE(window->presentation()->shownPage(), 1);
        QCOMPARE(spin->value(), 2);

        // The audience sees two pages only while the output mirrors the two-page reader.
        auto *two = window->findChild<QCheckBox *>();
        // The check box was found by type alone, so its text confirms that it is the right one.
        QCOMPARE(two->text(), QStringLiteral("Two pages"));
        two->click();
        QVERIFY(window->presentation()->dualPage());
        // Leaving the reader ends the two-page view for the audience.
        child<QPushButton>(window, "modePresenter")->click();
        QTRY_VERIFY(!window->presentation()->dualPage());

        // Without output the reader pages on its own.
        window->outputWindow()->close();
        child<QPushButton>(window, "modeReader")->click();
        QTest::mouseClick(bar->widgetForAction(next), Qt::LeftButton);
        // With the output closed the reader moves from page 2 to page 3, while the live page stays
        // at index 1.
        QCOMPARE(spin->value(), 3);
        QCOMPARE(window->presentation()->currentPage(), 1);
    }

    void dropOpensTheFirstLocalFile() {
        MainWindow *window = freshWindow();
        QMimeData data;
        // The web address comes first to show that it is skipped. The local file behind it is the
        // one to open.
        data.setUrls({QUrl(QStringLiteral("https://example.invalid/a.pdf")), QUrl::fromLocalFile(m_deck)});
        QSignalSpy ready(window, &MainWindow::documentReady);
        // QWidget keeps event() protected while QObject has it public, which is why the call below
        // goes through a cast.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window's handler: the application's drag-and-drop routing needs a real drag.
        static_cast<QObject *>(window)->event(&drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(ready.wait(10000));
        QCOMPARE(window->pdfService()->filePath(), QFileInfo(m_deck).absoluteFilePath());
    }

    void splittersAndGeometrySurviveARestart() {
        MainWindow *window = freshWindow();
        auto *split = child<QSplitter>(window, "liveNextSplitter");
        split->setSizes({300, 700});
        // The sizes are read back because the splitter fits the requested 300 and 700 to its real
        // width. The restored window is compared with these, not with the request.
        const QList<int> sizes = split->sizes();
        window->close();
        // Deletes the first window before the second is built, so the sizes can come from the
        // settings alone.
        m_window.reset();

        window = freshWindow();
        QCOMPARE(child<QSplitter>(window, "liveNextSplitter")->sizes(), sizes);
        QVERIFY(QSettings().contains(QStringLiteral("window/geometry")));
    }

    void unwritablePreferencesWarnOnClose() {
        MainWindow *window = freshWindow();
        const QString file = QSettings().fileName();
        // Storing a value and syncing makes sure that the preferences folder exists before the
        // file in it is replaced.
        QSettings().setValue(QStringLiteral("probe"), 1);
        QSettings().sync();
        // A folder in place of the preferences file cannot be written, also not by root.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        DialogAnswerer answers;
        // The warning must not keep the window open: it closes although nothing could be saved.
        window->close();
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Settings")});
        QCOMPARE(answers.texts.first(),
                 QStringLiteral("Preferences could not be saved. Check filesystem permissions."));
        QVERIFY(!window->isVisible());
        // Clears the path again, since the tests that follow need a preferences file they can
        // write.
        QVERIFY(QDir(file).removeRecursively());
    }

    // A change that cannot be saved is said on the status line at once, each time; the first
    // change that can be saved again writes what was kept, and closing then warns of nothing.
    void failedPreferenceSavesAreSaidAndRetried() {
        MainWindow *window = freshWindow();
        const QString file = QSettings().fileName();
        const QString folder = QFileInfo(file).absolutePath();
        const QString failure = QStringLiteral(
            "The preferences could not be saved; the disk may be full. The next change tries again.");
        // Creates the folder if no test has stored anything yet, because the rename below needs
        // something to move.
        QVERIFY(QDir().mkpath(folder));
        // A file where the folder should be cannot be written into, also not by root.
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
        {
            // The inner block closes the file at once. Its existence alone keeps the folder from
            // being created again.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // Collapsing the strip is the first change that cannot be saved. Its value must survive in
        // memory until saving works again.
        child<QToolButton>(window, "pagesToggle")->click();
        QTRY_COMPARE(window->statusBar()->currentMessage(), failure);
        // Clearing the line first makes sure that the next check sees a second message and not the
        // one left from the first failure.
        window->statusBar()->clearMessage();
        window->dispatchAction(Action::TimerPlusMinute);
        QTRY_COMPARE(window->statusBar()->currentMessage(), failure);

        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + QStringLiteral(".away"), folder));
        // The second added minute is the first change after the folder is back, and it triggers
        // the retry.
        window->dispatchAction(Action::TimerPlusMinute);
        QTRY_COMPARE(window->statusBar()->currentMessage(),
                     QStringLiteral("The preferences are saved again."));
        // Reads the file itself, because QSettings could answer from memory and hide that nothing
        // reached the disk.
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray written = stored.readAll();
        QVERIFY(written.contains("pagesCollapsed=true"));
        // Two minutes on top of the default 600 seconds make 720, so the minute added during the
        // failure was kept as well.
        QVERIFY(written.contains("seconds=720"));
        DialogAnswerer answers;
        window->close();
        // An empty list proves that closing raised no box once the earlier changes had been
        // written.
        QCOMPARE(answers.titles, QStringList());
    }
};

// A screen with room for the window's first size.
int main(int argc, char **argv) {
    // Has to run before QApplication is built, since Qt loads its platform plugin and sets up the
    // screens there. That order is why this test has its own main() in place of QTEST_MAIN.
    windowtesting::useOneScreen(1920, 1080);
    QApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
