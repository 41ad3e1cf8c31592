/*
 * Checks the About dialog, the viewer for third-party notices, and the search that finds the
 * notices file. The search is steered by planting files at known places around the test executable
 * and by setting KORLAMI_NOTICES_FILE, which wins over them; init() undoes both before each test.
 * Modal dialogs hold up the code that opens them, so a DialogAnswerer is set up beforehand to read
 * and close them, and what it gathered is compared once the call has returned.
 */
#include "files.h"
#include "mainwindow/aboutdialog.h"
#include "windowtesting.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace windowtesting;
using testfiles::writeBytes;

namespace {

const QString notices = QStringLiteral("THIRD-PARTY-NOTICES.txt");

// The installed locations, relative to the folder of the running executable.
QString besideExecutable(const QString &relative) {
    // cleanPath resolves the ".." segments in the text itself, so "/opt/app/bin/../x" becomes
    // "/opt/app/x". The folder is known only once the application object exists, so this is called
    // from tests and not while the constants below are set up.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative);
}

// This and the list below are built from notices and have to stay after it, because constants in
// one source file are initialised in the order they are written.
const QString installedNotices = QStringLiteral("../share/korlamipdfpresenter/") + notices;
// The order is the order of the search, best place first, and the lookup test relies on it.
const QStringList candidates{QStringLiteral("../Resources/") + notices, QStringLiteral("../") + notices,
                             installedNotices, notices};

void removeCandidates() {
    for (const QString &relative : candidates)
        QFile::remove(besideExecutable(relative));
    // rmdir removes a folder only when it is empty, and rmpath goes on to the parents as long as
    // they are empty too, so folders holding anything else survive.
    QDir().rmdir(besideExecutable(QStringLiteral("../Resources")));
    QDir().rmpath(besideExecutable(QStringLiteral("../share/korlamipdfpresenter")));
}

// What a notices viewer showed, read while it was open.
struct Viewer {
    // The values are copies, since the dialog they come from need not exist any more when they are
    // compared.
    QString objectName;
    QString title;
    QSize size;
    QString text;
    // These defaults differ from what the viewer test expects, so a viewer without its text widget
    // cannot pass by chance.
    bool readOnly = false;
    QPlainTextEdit::LineWrapMode wrap = QPlainTextEdit::WidgetWidth;
    QString family;
};

// The returned function keeps the pointer, so the Viewer has to outlive the answerer that calls
// it.
DialogAnswerer::Answer readViewer(Viewer *viewer) {
    return [viewer](QWidget *modal) {
        viewer->objectName = modal->objectName();
        viewer->title = modal->windowTitle();
        viewer->size = modal->size();
        if (auto *text = modal->findChild<QPlainTextEdit *>(QStringLiteral("noticesText"))) {
            viewer->text = text->toPlainText();
            viewer->readOnly = text->isReadOnly();
            viewer->wrap = text->lineWrapMode();
            viewer->family = text->font().family();
        }
        // Ends the dialog's own loop even if no text was found; otherwise the call that opened it
        // would not return.
        static_cast<QDialog *>(modal)->reject();
    };
}

} // namespace

class AboutDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        // The test plants and removes notices files beside its executable; it must not remove one
        // that the build put there.
        for (const QString &relative : candidates)
            if (QFile::exists(besideExecutable(relative)))
                QSKIP("a notices file is installed beside the test executable");
        // Reached only if none of the candidates exists. QSKIP leaves the function before this
        // line, the tests are skipped, and cleanupTestCase() then sees false and deletes nothing.
        m_mayPlant = true;
    }
    void init() {
        // Runs before each row of a data-driven test too, so a file or variable from one row
        // cannot decide the next.
        qunsetenv("KORLAMI_NOTICES_FILE");
        removeCandidates();
    }
    void cleanupTestCase() {
        if (m_mayPlant)
            removeCandidates();
    }

    void aboutShowsNameVersionAndPublisher();
    void noticesLookupOrder_data();
    void noticesLookupOrder();
    void noticesViewerShowsTheFile();
    void missingNoticesAreReported_data();
    void missingNoticesAreReported();
    void aboutOpensTheNotices();

private:
    bool m_mayPlant = false;
};

void AboutDialogTest::aboutShowsNameVersionAndPublisher() {
    QWidget window;
    AboutDialog dialog(&window);
    QCOMPARE(dialog.objectName(), QStringLiteral("aboutDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About KorlamiPDFpresenter"));
    QVERIFY(dialog.parentWidget() == &window);
    auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(32, 24, 32, 24));
    QCOMPARE(layout->spacing(), 10);

    const QStringList names{QStringLiteral("aboutLogo"), QStringLiteral("aboutName"),
                            QStringLiteral("aboutText"), QStringLiteral("aboutDetails")};
    // The four labels must be the first items of the layout, in this order. An item that holds
    // something else gives a null label, and the failure then prints the name that was expected.
    for (int i = 0; i < names.size(); ++i) {
        auto *label = qobject_cast<QLabel *>(layout->itemAt(i)->widget());
        QVERIFY2(label && label->objectName() == names.at(i), qPrintable(names.at(i)));
        // Tests a single flag, so the vertical alignment is left open.
        QVERIFY(label->alignment() & Qt::AlignHCenter);
    }
    QCOMPARE(child<QLabel>(&dialog, "aboutName")->text(), QStringLiteral("KorlamiPDFpresenter"));
    QVERIFY(child<QLabel>(&dialog, "aboutName")->styleSheet().contains(QStringLiteral("18pt")));
    auto *text = child<QLabel>(&dialog, "aboutText");
    QCOMPARE(
        text->text(),
        QStringLiteral(
            "PDF reader and presentation system with a playlist, a presenter view and a countdown timer."));
    QVERIFY(text->wordWrap());
    QCOMPARE(text->minimumWidth(), 320);
    QCOMPARE(child<QLabel>(&dialog, "aboutDetails")->text(),
             QStringLiteral("Version 1.0  \u00B7  2026  \u00B7  ") + publisher::domain());
    QVERIFY(publisher::site().endsWith(publisher::domain()));

    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons->button(QDialogButtonBox::Close));
    auto *noticesButton = child<QPushButton>(&dialog, "aboutNotices");
    QVERIFY(noticesButton);
    QCOMPARE(noticesButton->text(), QStringLiteral("Third-party notices"));
    // A button with the action role does not close its dialog, so the About dialog stays open
    // behind the notices.
    QCOMPARE(buttons->buttonRole(noticesButton), QDialogButtonBox::ActionRole);

    dialog.show();
    buttons->button(QDialogButtonBox::Close)->click();
    // A dialog that was never closed reports the same result, so the visibility check after this
    // one is what shows that the click worked.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

void AboutDialogTest::noticesLookupOrder_data() {
    QTest::addColumn<QStringList>("present");
    // The expected place is relative to the executable's folder, like those in present; an empty
    // one means that nothing is found.
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("beside only") << QStringList{notices} << notices;
    QTest::newRow("one up wins over beside")
        << QStringList{QStringLiteral("../") + notices, notices} << QStringLiteral("../") + notices;
    QTest::newRow("installed data folder over beside")
        << QStringList{installedNotices, notices} << installedNotices;
    QTest::newRow("one up over installed data folder")
        << QStringList{QStringLiteral("../") + notices, installedNotices} << QStringLiteral("../") + notices;
    // With a file in all four places the first candidate must win; the rows above settle the order
    // of the other three.
    QTest::newRow("bundle resources first") << candidates << candidates.first();
}

void AboutDialogTest::noticesLookupOrder() {
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    for (const QString &relative : present)
        QVERIFY(writeBytes(besideExecutable(relative), relative.toUtf8()));
    const QString found = noticesFilePath();
    QCOMPARE(found, expected.isEmpty() ? QString() : besideExecutable(expected));
    // Without "." or ".." segments.
    QVERIFY(!found.contains(QStringLiteral("..")));

    // The variable, once set, is the answer even when it names nothing.
    const QString elsewhere = QStringLiteral("/nonexistent/notices.txt");
    qputenv("KORLAMI_NOTICES_FILE", elsewhere.toUtf8());
    // The path comes back as it was set, without a check that it exists; showing the notices is
    // where a missing file gets reported.
    QCOMPARE(noticesFilePath(), elsewhere);
    // Set but empty counts as unset.
    qputenv("KORLAMI_NOTICES_FILE", QByteArray());
    // The planted files are still there, so the search must give the same answer as before the
    // variable was set.
    QCOMPARE(noticesFilePath(), found);
}

void AboutDialogTest::noticesViewerShowsTheFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notices.txt"));
    // The signs outside ASCII show that the bytes are read as UTF-8, and the unbroken line of 300
    // characters is far wider than the viewer.
    const QString content = QStringLiteral("Qt \u00A9 The Qt Company\nlibsodium \u2014 ISC licence\n") +
                            QString(300, QLatin1Char('x'));
    QVERIFY(writeBytes(path, content.toUtf8()));
    qputenv("KORLAMI_NOTICES_FILE", path.toUtf8());
    Viewer viewer;
    DialogAnswerer answerer({readViewer(&viewer)});
    QWidget window;
    showNoticesDialog(&window);
    QCOMPARE(viewer.objectName, QStringLiteral("noticesDialog"));
    QCOMPARE(viewer.title, QStringLiteral("Third-party notices"));
    QCOMPARE(viewer.size, QSize(760, 560));
    QCOMPARE(viewer.text, content);
    QVERIFY(viewer.readOnly);
    QCOMPARE(viewer.wrap, QPlainTextEdit::NoWrap);
    // Compared with the system's own fixed font, since its name differs between platforms.
    QCOMPARE(viewer.family, QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

void AboutDialogTest::missingNoticesAreReported_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("besideExists");
    // The candidates are not tried when the variable names a file.
    QTest::newRow("variable names a missing file") << QStringLiteral("/nonexistent/notices.txt") << true;
    // A folder exists but cannot be shown as a text file, so it has to be reported like a missing
    // one.
    QTest::newRow("variable names a folder") << QDir::tempPath() << false;
    QTest::newRow("no file anywhere") << QString() << false;
}

void AboutDialogTest::missingNoticesAreReported() {
    QFETCH(QString, variable);
    QFETCH(bool, besideExists);
    if (besideExists)
        QVERIFY(writeBytes(besideExecutable(notices), "beside"));
    if (!variable.isEmpty())
        qputenv("KORLAMI_NOTICES_FILE", variable.toUtf8());
    // Given no prepared answers, the answerer still records the title and text of the message and
    // lets the call return.
    DialogAnswerer answerer;
    showNoticesDialog(nullptr);
    QCOMPARE(answerer.titles, QStringList{QStringLiteral("Third-party notices")});
    // The message names the standard file even when the variable points to some other path.
    QCOMPARE(answerer.texts, QStringList{QStringLiteral(
                                 "The file THIRD-PARTY-NOTICES.txt was not found next to the application.")});
}

void AboutDialogTest::aboutOpensTheNotices() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notices.txt"));
    QVERIFY(writeBytes(path, "the notices"));
    qputenv("KORLAMI_NOTICES_FILE", path.toUtf8());
    QWidget window;
    AboutDialog dialog(&window);
    Viewer viewer;
    // The click runs the viewer's own loop, which the answerer must not be waiting inside.
    DialogAnswerer answerer({[](QWidget *about) {
                                 // The click is queued, so it runs after this function has
                                 // returned and the answerer is free to meet the next dialog.
                                 QTimer::singleShot(0, child<QPushButton>(about, "aboutNotices"),
                                                    &QPushButton::click);
                             },
                             [&](QWidget *modal) {
                                 // Builds the reading function and calls it at once, which also
                                 // closes the viewer. The About dialog is then rejected from the
                                 // queue, without which exec() below would not return.
                                 readViewer (&viewer)(modal);
                                 QTimer::singleShot(0, &dialog, &QDialog::reject);
                             }});
    dialog.exec();
    // The titles are in the order of opening, which proves that the viewer came up while the About
    // dialog was running.
    QCOMPARE(answerer.titles, (QStringList{QStringLiteral("About KorlamiPDFpresenter"),
                                           QStringLiteral("Third-party notices")}));
    QCOMPARE(viewer.text, QStringLiteral("the notices"));
}

QTEST_MAIN(AboutDialogTest)
#include "tst_aboutdialog.moc"
