/*
 * Checks the playlist panel alone, as a child of a plain widget that serves as its work area, and
 * the countdown dialog without running it modally. Each panel test gets a panel from makePanel,
 * acts on it through its setters, synthetic mouse events or a PlaylistDocument, and reads back
 * geometry, row data, signals or preferences. Panel and document work on one QSettings object, so
 * stored values must be written before the panel is built, and cleanup empties them between tests.
 */
#include "mainwindow/countdowndialog.h"
#include "mainwindow/playlistpanel.h"
#include "mainwindow/stylesheet.h"
#include "playlist/playlistdocument.h"
#include "settings/preferences.h"
#include "testpdf.h"
#include "widgets/elidedbutton.h"
#include "widgets/playlistroles.h"
#include "widgets/theme.h"
#include "windowtesting.h"

#include <QComboBox>
#include <QFile>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using windowtesting::child;

class TestPlaylistPanel final : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files written by one test are still there in the next.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    // Owns the panel through Qt's parent link; resetting it deletes the panel as well.
    std::unique_ptr<QWidget> m_area;

    // A second call deletes the earlier area with its panel, so pointers taken from that panel
    // dangle afterwards.
    PlaylistPanel *makePanel(QSize area) {
        m_area = std::make_unique<QWidget>();
        m_area->resize(area);
        auto *panel = new PlaylistPanel(m_settings.get(), m_area.get());
        m_area->show();
        return panel;
    }
    // The point from is in the widget's own coordinates. sendEvent delivers each event before it
    // returns, so callers can check the geometry straight after the drag.
    void drag(QWidget *widget, QPoint from, QPoint by) {
        QMouseEvent press(QEvent::MouseButtonPress, from, widget->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent move(QEvent::MouseMove, from + by, widget->mapToGlobal(from) + by, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, from + by, widget->mapToGlobal(from) + by,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }

private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }
    void init() {
        m_settings = std::make_unique<QSettings>(m_dir.filePath("prefs.ini"), QSettings::IniFormat);
    }
    void cleanup() {
        // The panel was given a raw pointer to the settings, so it has to go before they do. They
        // are cleared because init opens the same prefs.ini for the next test.
        m_area.reset();
        m_settings->clear();
        m_settings.reset();
    }

    void placesItselfInTheWorkArea_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QVariantList>("stored");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QRect>("expanded");
        QTest::newRow("default corner")
            << QSize(1000, 700) << QVariantList() << "" << QRect(8, 447, 450, 245);
        // A stored rectangle is left, distance from the bottom, width and height: 700 - 20 - 300
        // puts the top at 380. The default corner follows the same sum with a margin of 8: 700 - 8
        // - 245 = 447.
        QTest::newRow("stored") << QSize(1000, 700) << QVariantList{100, 20, 500, 300} << "1.0"
                                << QRect(100, 380, 500, 300);
        QTest::newRow("stored too narrow")
            << QSize(1000, 700) << QVariantList{100, 20, 449, 300} << "1.0" << QRect(8, 447, 450, 245);
        QTest::newRow("other version")
            << QSize(1000, 700) << QVariantList{100, 20, 500, 300} << "0.9" << QRect(8, 447, 450, 245);
        QTest::newRow("narrow work area")
            << QSize(300, 700) << QVariantList() << "" << QRect(0, 447, 300, 245);
        // The width stops at 34 even though the area has just 20, while the height shrinks to the
        // 100 available.
        QTest::newRow("tiny work area") << QSize(20, 100) << QVariantList() << "" << QRect(0, 0, 34, 100);
    }

    void placesItselfInTheWorkArea() {
        QFETCH(QSize, area);
        QFETCH(QVariantList, stored);
        QFETCH(QString, version);
        QFETCH(QRect, expanded);
        if (!stored.isEmpty()) {
            prefs::playlistRect.write(*m_settings, stored);
            prefs::playlistRectVersion.write(*m_settings, version);
        }
        PlaylistPanel *panel = makePanel(area);
        QVERIFY(panel->collapsed());
        // panelRect(false) gives the expanded rectangle even while the panel is collapsed; the
        // collapsed tab shares its top left corner and differs in width.
        QCOMPARE(panel->panelRect(false), expanded);
        QCOMPARE(panel->geometry().topLeft(), panel->panelRect(false).topLeft());
        QCOMPARE(panel->width(), PlaylistPanel::tabWidth);
        // Applies to the "other version" row alone: a rectangle stored under another version is
        // removed from the preferences, not merely ignored.
        if (version != "1.0" && !stored.isEmpty())
            QVERIFY(!prefs::playlistRect.isSet(*m_settings));
    }

    void dragAndResizeStayInside() {
        PlaylistPanel *panel = makePanel({1000, 700});
        panel->setCollapsed(false, false);
        // From (8, 447) this would end at (-492, -453), so both coordinates are held at 0. The
        // stored distance from the bottom then becomes 700 - 0 - 245 = 455.
        drag(panel, {200, 10}, {-500, -900});
        QCOMPARE(panel->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(prefs::playlistRect.read(*m_settings), (QVariantList{0, 455, 450, 245}));
        QCOMPARE(prefs::playlistRectVersion.read(*m_settings), QString("1.0"));

        auto *grip = child<QWidget>(m_area.get(), "playlistGrip");
        QVERIFY(grip->isVisible());
        // Asks for 150 by -55 and gets the smallest size, 450 by 200.
        drag(grip, {5, 5}, {-300, -300});
        QCOMPARE(panel->size(), QSize(450, 200));
        drag(grip, {5, 5}, {2000, 2000});
        // The stored size keeps 8 pixels to each edge of the work area.
        QCOMPARE(panel->size(), QSize(984, 684));
    }

    void tabKeepsClearOfThePagesStrip() {
        PlaylistPanel *panel = makePanel({1000, 700});
        // Taken before any strip is set, as the place both strips are laid over.
        const QRect tab = panel->panelRect(true);
        // A strip over the tab's place, reaching up to the top: the tab goes right of it.
        panel->setAvoidRect(QRect(0, 0, 150, 700));
        QVERIFY(!panel->geometry().intersects(QRect(0, 0, 150, 700).adjusted(-6, -6, 6, 6)));
        QVERIFY(panel->geometry().left() > 150);
        // A low strip: the tab moves up above it.
        panel->setAvoidRect(QRect(0, tab.bottom() - 20, 150, 40));
        QVERIFY(!panel->geometry().intersects(QRect(0, tab.bottom() - 20, 150, 40).adjusted(-6, -6, 6, 6)));
        QVERIFY(panel->geometry().top() < tab.top());
    }

    // Between ten icon buttons the add button has about 90 pixels at the panel's narrowest: its
    // text reads in full in English and in German, and a text too long for it keeps its start and
    // ends in an ellipsis instead of losing both ends.
    void addButtonShowsItsText() {
        QApplication::setStyle(QStringLiteral("Fusion"));
        qApp->setStyleSheet(applicationStyleSheet());
        QTranslator german;
        QVERIFY(german.load(QLocale(QLocale::German), QStringLiteral("korlami"), QStringLiteral("_"),
                            QStringLiteral(":/translations")));
        // English has to come first, because the translator stays installed once the second pass
        // adds it. Each pass builds its panel after that choice.
        for (const bool inGerman : {false, true}) {
            if (inGerman)
                QCoreApplication::installTranslator(&german);
            PlaylistPanel *panel = makePanel({1000, 700});
            panel->setCollapsed(false, false);
            QCOMPARE(panel->width(), 450);
            auto *add = child<ElidedButton>(panel, "playlistAdd");
            QVERIFY(add);
            // Layouts are otherwise computed on a later event; the button needs its final width
            // before shownText is compared.
            panel->layout()->activate();
            // Also proves that the German text was really loaded; otherwise the second pass would
            // measure the English one again.
            QCOMPARE(add->text() == QLatin1String("+ Add PDFs..."), !inGerman);
            QCOMPARE(add->shownText(), add->text());
        }
        // Later tests compare English texts. The panel of the last pass still exists and is used
        // for the overlong text below.
        QCoreApplication::removeTranslator(&german);
        auto *add = child<ElidedButton>(m_area.get(), "playlistAdd");
        add->setText(QStringLiteral("+ Add portable document files..."));
        const QString shown = add->shownText();
        QVERIFY2(shown.startsWith(QLatin1String("+ Add")) && shown.endsWith(QChar(0x2026)),
                 qPrintable(shown));
        qApp->setStyleSheet(QString());
    }

    void rowsShowFilesAndCountdowns() {
        const QString present = m_dir.filePath("talk.pdf");
        QFile file(present);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        PlaylistDocument model(m_settings.get());
        // An entry is path, minutes and start mode; mode 2 gives the circled two in the badge and
        // the second slide in the tool tip. The file gone.pdf is not created, which makes its row
        // a missing one.
        model.applyEntries({{present, 12, 2}, {m_dir.filePath("gone.pdf"), 0, 0}}, true);
        model.setOpenDocument(present);
        PlaylistPanel *panel = makePanel({1000, 700});
        panel->rebuildRows(model);
        QListWidget *list = panel->list();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("\u25B6 1. talk.pdf"));
        QCOMPARE(list->item(0)->data(PlaylistBadgeRole).toString(), QString("\u23F1 12 min \u2461"));
        QCOMPARE(list->item(0)->toolTip(), present + "\nCountdown starts with the second slide.");
        QCOMPARE(list->item(0)->foreground().color(), theme::color(theme::accent));
        QVERIFY(list->item(0)->font().bold());
        QCOMPARE(list->item(1)->text(), QString("2. gone.pdf  (missing)"));
        QCOMPARE(list->item(1)->foreground().color(), theme::color(theme::missing));
        QVERIFY(list->item(1)->data(PlaylistBadgeRole).toString().isEmpty());
        panel->selectRow(1);
        // Rebuilding from the same model must keep the operator's selection.
        panel->rebuildRows(model);
        QCOMPARE(panel->selectedRow(), 1);
    }

    // A drag inside the list hands the new order on once the view is done with its own work.
    void dragReorderReportsTheNewOrder() {
        PlaylistDocument model(m_settings.get());
        QStringList paths;
        for (const char *name : {"a.pdf", "b.pdf", "c.pdf"}) {
            QFile file(m_dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n");
            paths.append(file.fileName());
        }
        model.addFiles(paths);
        PlaylistPanel *panel = makePanel({1000, 700});
        panel->rebuildRows(model);
        QSignalSpy reorder(panel, &PlaylistPanel::reorderRequested);
        // The target row counts positions before the move, so 3 means behind the last row: a, b, c
        // becomes b, c, a.
        QVERIFY(panel->list()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
        // Nothing may be reported during the move itself; QTRY_COMPARE then runs the event loop
        // until the signal arrives.
        QVERIFY(reorder.isEmpty());
        QTRY_COMPARE(reorder.size(), 1);
        QCOMPARE(reorder.constFirst().constFirst().toStringList(),
                 (QStringList{paths[1], paths[2], paths[0]}));
    }

    void countdownDialogProposesAndRemoves() {
        // No countdown is set yet, so the dialog proposes one from the 1531 seconds: about 25.5
        // minutes, shown as 26.
        CountdownDialog fresh("talk.pdf", 0, 0, 25 * 60 + 31, nullptr);
        QCOMPARE(child<QSpinBox>(&fresh, "playlistTimeMinutes")->value(), 26);
        QVERIFY(!child<QPushButton>(&fresh, "playlistTimeDisable")->isEnabled());
        child<QPushButton>(&fresh, "playlistTimePreset40")->click();
        child<QComboBox>(&fresh, "playlistTimeMode")->setCurrentIndex(1);
        QCOMPARE(fresh.minutes(), 40);
        QCOMPARE(fresh.mode(), 1);

        // The file's own 7 minutes win over the 600 seconds, which would be 10.
        CountdownDialog existing("talk.pdf", 7, 2, 600, nullptr);
        QCOMPARE(existing.windowTitle(), QString("Countdown for file"));
        QCOMPARE(child<QSpinBox>(&existing, "playlistTimeMinutes")->value(), 7);
        QCOMPARE(existing.mode(), 2);
        auto *disable = child<QPushButton>(&existing, "playlistTimeDisable");
        QVERIFY(disable->isEnabled());
        // Removal is reported as an accepted dialog with 0 minutes, so a caller must tell it apart
        // from a cancelled one by result().
        disable->click();
        QCOMPARE(existing.result(), int(QDialog::Accepted));
        QCOMPARE(existing.minutes(), 0);
    }
};

// Supplies main() with a QApplication and runs the private slots as tests, with init and cleanup
// around each test and each data row.
QTEST_MAIN(TestPlaylistPanel)
#include "tst_playlistpanel.moc"
