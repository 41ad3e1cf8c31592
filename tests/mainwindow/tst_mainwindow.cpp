#include "mainwindow/mainwindow.h"
#include "pdf/pdfservice.h"
#include "presentation/outputwindow.h"
#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"

#include "testpdf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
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
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Answers the modal dialogs a test provokes: each one is recorded by title and text and then
// handled by the next answer in the list (or rejected when the list is exhausted).
class DialogAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget *)>;
    explicit DialogAnswerer(QList<Answer> answers = {})
        : m_answers(std::move(answers)) {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
        m_timer.start();
    }
    QStringList titles;
    QStringList texts;

private:
    void poll() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        titles.append(modal->windowTitle());
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            texts.append(box->text());
        else if (auto *input = qobject_cast<QInputDialog *>(modal))
            texts.append(input->labelText());
        if (!m_answers.isEmpty())
            m_answers.takeFirst()(modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    QList<Answer> m_answers;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

DialogAnswerer::Answer typePassword(const QString &password) {
    return [password](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        QVERIFY(input);
        input->setTextValue(password);
        input->accept();
    };
}

template <typename T> T *child(QWidget *window, const char *name) {
    return window->findChild<T *>(QLatin1String(name));
}

QString plain(const QString &richText) {
    QString text = richText;
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_deck; // four pages
    QString m_damaged;
    std::unique_ptr<MainWindow> m_window;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    MainWindow *freshWindow() {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        return m_window.get();
    }

    bool openAndWait(MainWindow *window, const QString &file) {
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->openFile(file);
        return ready.wait(10000);
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QCoreApplication::setOrganizationName(QStringLiteral("Korlami"));
        QCoreApplication::setApplicationName(QStringLiteral("KorlamiPDFpresenter"));
        m_deck = path(QStringLiteral("deck.pdf"));
        QVERIFY(testpdf::writePages(m_deck, 4, {800, 450}));
        m_damaged = path(QStringLiteral("damaged.pdf"));
        QFile damaged(m_damaged);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("%PDF-1.4\nthis is not a PDF body\n");
    }

    void init() { QSettings().clear(); }
    void cleanup() { m_window.reset(); }

    void firstStartLayout() {
        MainWindow *window = freshWindow();
        QCOMPARE(window->size(), QSize(1280, 850));
        QCOMPARE(window->windowTitle(), QStringLiteral("KorlamiPDFpresenter"));
        QVERIFY(child<QPushButton>(window, "modePresenter")->isChecked());
        QCOMPARE(child<QSplitter>(window, "rootSplitter")->sizes().size(), 2);
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QStringLiteral("NEXT-"));
        QCOMPARE(child<QLabel>(window, "fileLabel")->text(), QString());
        QCOMPARE(child<QLabel>(window, "versionLabel")->text(), QStringLiteral("v1.0"));

        child<QPushButton>(window, "modeReader")->click();
        QVERIFY(child<PageCanvas>(window, "readerWelcome")->isVisible());
        QVERIFY(!child<QPushButton>(window, "modePresenter")->isChecked());
    }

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
        if (effect.isValid())
            QSettings().setValue(QStringLiteral("transition/effect"), effect);
        if (ms.isValid())
            QSettings().setValue(QStringLiteral("transition/ms"), ms);
        MainWindow *window = freshWindow();
        for (PageCanvas *canvas :
             {static_cast<PageCanvas *>(window->outputWindow()), child<PageCanvas>(window, "liveCanvas")}) {
            QCOMPARE(canvas->transitionEffect(), wantedEffect);
            QCOMPARE(canvas->transitionDuration(), wantedMs);
        }
    }

    void loadedDocumentSetsUpTheWindow() {
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, m_deck));
        QCOMPARE(window->windowTitle(), QStringLiteral("deck.pdf - KorlamiPDFpresenter"));
        QCOMPARE(plain(child<QLabel>(window, "liveLabel")->text()), QStringLiteral("LIVE1 / 4"));
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QStringLiteral("NEXT2"));
        QCOMPARE(child<QLabel>(window, "fileLabel")->text(), QStringLiteral("deck.pdf"));
        QVERIFY(!child<PageCanvas>(window, "liveCanvas")->image().isNull());
        QTRY_VERIFY(!child<PageCanvas>(window, "preparedCanvas")->image().isNull());
        QCOMPARE(window->findChild<QSpinBox *>()->maximum(), 4);
    }

    void lastPageShowsEnd() {
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, m_deck));
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->presentation()->goToPage(3);
        QVERIFY(ready.wait());
        auto *prepared = child<PageCanvas>(window, "preparedCanvas");
        QCOMPARE(plain(child<QLabel>(window, "preparedLabel")->text()), QStringLiteral("NEXTEND"));
        QCOMPARE(prepared->placeholderText(), QStringLiteral("END"));
        QVERIFY(prepared->image().isNull());
    }

    void blackoutTexts() {
        MainWindow *window = freshWindow();
        QVERIFY(openAndWait(window, m_deck));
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
        window->openFile(path(QStringLiteral("gone.pdf")));
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Missing document")});
        QCOMPARE(answers.texts.first(),
                 QStringLiteral("The document no longer exists. Use Open to select another file."));
        QCOMPARE(window->pdfService()->pageCount(), 4);
        QCOMPARE(window->windowTitle(), QStringLiteral("deck.pdf - KorlamiPDFpresenter"));
    }

    void damagedFileShowsTheEngineMessage() {
        MainWindow *window = freshWindow();
        DialogAnswerer answers;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("PDF load failed")));
        window->openFile(m_damaged);
        QTRY_COMPARE(answers.titles, QStringList{QStringLiteral("Cannot open PDF")});
        QCOMPARE(answers.texts.first(),
                 QStringLiteral("The PDF is damaged, unsupported, or contains no pages."));
        QCOMPARE(window->windowTitle(), QStringLiteral("KorlamiPDFpresenter"));
        // Still usable afterwards.
        QVERIFY(openAndWait(window, m_deck));
    }

    void passwordPromptRepeatsUntilRight() {
        const QString encrypted = QFINDTESTDATA("../pdf/encrypted.pdf");
        QVERIFY(!encrypted.isEmpty());
        MainWindow *window = freshWindow();
        DialogAnswerer answers(
            {typePassword(QStringLiteral("wrong")), typePassword(QStringLiteral("korlami"))});
        QTest::ignoreMessage(QtWarningMsg, "PDF load failed (engine code 5)");
        QTest::ignoreMessage(QtWarningMsg, "PDF load failed (engine code 5)");
        QSignalSpy ready(window, &MainWindow::documentReady);
        window->openFile(encrypted);
        QVERIFY(ready.wait(10000));
        QCOMPARE(answers.titles, QStringList(2, QStringLiteral("Encrypted PDF")));
        QCOMPARE(answers.texts.first(), QStringLiteral("PDF requires a valid password."));
        QCOMPARE(window->pdfService()->pageCount(), 1);
    }

    void cancelledPasswordLeavesNoDocument() {
        const QString encrypted = QFINDTESTDATA("../pdf/encrypted.pdf");
        MainWindow *window = freshWindow();
        DialogAnswerer answers;
        QTest::ignoreMessage(QtWarningMsg, "PDF load failed (engine code 5)");
        window->openFile(encrypted);
        QTRY_COMPARE(answers.titles.size(), 1);
        QCOMPARE(window->pdfService()->pageCount(), 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("KorlamiPDFpresenter"));
    }

    void recentListKeepsTwelveWithoutDuplicates() {
        QStringList files;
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

        QVERIFY(openAndWait(window, files[5]));
        recent = QSettings().value(QStringLiteral("recent")).toStringList();
        QCOMPARE(recent.size(), 12);
        QCOMPARE(recent.first(), files[5]);
        QCOMPARE(recent.count(files[5]), 1);
    }

    void dropOpensTheFirstLocalFile() {
        MainWindow *window = freshWindow();
        QMimeData data;
        data.setUrls({QUrl(QStringLiteral("https://example.invalid/a.pdf")), QUrl::fromLocalFile(m_deck)});
        QSignalSpy ready(window, &MainWindow::documentReady);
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
        const QList<int> sizes = split->sizes();
        window->close();
        m_window.reset();

        window = freshWindow();
        QCOMPARE(child<QSplitter>(window, "liveNextSplitter")->sizes(), sizes);
        QVERIFY(QSettings().contains(QStringLiteral("window/geometry")));
    }

    void unwritablePreferencesWarnOnClose() {
        MainWindow *window = freshWindow();
        const QString file = QSettings().fileName();
        QSettings().setValue(QStringLiteral("probe"), 1);
        QSettings().sync();
        // A folder in place of the preferences file cannot be written, also not by root.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        DialogAnswerer answers;
        window->close();
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Settings")});
        QCOMPARE(answers.texts.first(),
                 QStringLiteral("Preferences could not be saved. Check filesystem permissions."));
        QVERIFY(!window->isVisible());
        QVERIFY(QDir(file).removeRecursively());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
