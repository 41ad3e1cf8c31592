#include "playlist/playlistdocument.h"
#include "playlist/playlistfile.h"
#include "settings/preferences.h"
#include "timer/budgetbook.h"

#include "testpdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <iostream>
#include <memory>

namespace {

// The state a restart must give back.
struct Snapshot {
    QStringList files;
    QList<int> minutes;
    QList<int> modes;
    QString current;
    QString playlistFile;
    QString source;
    bool dirty = false;

    static Snapshot of(const PlaylistDocument &model) {
        Snapshot s{model.files(),          {},           {}, model.storedCurrentFile(), model.playlistFile(),
                   model.playlistSource(), model.dirty()};
        for (const QString &path : model.files()) {
            s.minutes.append(model.minutes(path));
            s.modes.append(int(model.mode(path)));
        }
        return s;
    }
    bool operator==(const Snapshot &o) const {
        return files == o.files && minutes == o.minutes && modes == o.modes && current == o.current &&
               playlistFile == o.playlistFile && source == o.source && dirty == o.dirty;
    }
};

char *toString(const Snapshot &s) {
    QStringList parts;
    for (int i = 0; i < s.files.size(); ++i)
        parts.append(QStringLiteral("%1:%2:%3")
                         .arg(QFileInfo(s.files.at(i)).fileName())
                         .arg(s.minutes.at(i))
                         .arg(s.modes.at(i)));
    return qstrdup(qPrintable(parts.join(",") + " current=" + s.current + " file=" + s.playlistFile +
                              " source=" + s.source + " dirty=" + QString::number(s.dirty)));
}

// The child run of the kill test: edits a playlist in the settings file named on the command line,
// reports each finished edit, then waits to be killed.
int runChild(const QString &settingsPath, const QString &folder) {
    QSettings settings(settingsPath, QSettings::IniFormat);
    PlaylistDocument model(&settings);
    const QDir dir(folder);
    const auto report = [](int step) { std::cout << "step " << step << std::endl; };
    model.addFiles({dir.filePath("a.pdf"), dir.filePath("b.pdf"), dir.filePath("c.pdf")});
    report(1);
    model.setFileCountdown(dir.filePath("b.pdf"), 12, 2);
    model.setFileCountdown(dir.filePath("c.pdf"), 7, 1);
    report(2);
    model.moveFile(2, -1);
    model.setOpenDocument(dir.filePath("c.pdf"));
    report(3);
    model.adoptPackage(dir.filePath("talk.kpack"), true);
    std::cout << "ready" << std::endl;
    // Nothing is saved on the way out: the test kills this process while it waits here.
    for (;;)
        QThread::sleep(1);
}

} // namespace

class TestPlaylistDocument final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void editsRecordTheirStep_data();
    void editsRecordTheirStep();
    void unchangedEditsRecordNothing();
    void appendKeepsPositionAndTakesNewCountdown();
    void clampsCountdownsAndDropsModesWithoutOne();
    void readsAndCleansTheLastRun();
    void keepsTheListWithinItsLength();
    void coalescesQuickTimeChanges();
    void keepsThirtySteps();
    void undoOfRemoveRestoresPositionAndCountdown();
    void otherStepsAreAppliedByTheOwnerWithoutRecording();
    void tracksTheOpenDocument();
    void identityFollowsSaveLoadAndImport();
    void undoRestoresTheIdentity();
    void survivesKillAtAnyMoment();
    void budgetsGoToTheBookAndBack();

private:
    QString pdf(const QString &name) {
        const QString file = m_dir->filePath(name);
        // The document never looks inside a PDF; a stand-in file is enough.
        QFile out(file);
        if (!out.exists() && (!out.open(QIODevice::WriteOnly) || out.write("%PDF-1.4\n") <= 0))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }
    std::unique_ptr<PlaylistDocument> freshModel() {
        return std::make_unique<PlaylistDocument>(m_settings.get());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<PlaylistDocument> m_model;
};

void TestPlaylistDocument::initTestCase() {
    testpdf::isolateUserFolders();
}

void TestPlaylistDocument::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<QSettings>(m_dir->filePath("prefs.ini"), QSettings::IniFormat);
    m_model = freshModel();
}

void TestPlaylistDocument::cleanup() {
    m_model.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestPlaylistDocument::editsRecordTheirStep_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("add one") << "add one"
                             << "Add d.pdf" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("add several") << "add several"
                                 << "Add 2 files" << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("remove") << "remove"
                            << "Remove b.pdf" << QStringList{"a", "c"};
    QTest::newRow("move") << "move"
                          << "Move a.pdf" << QStringList{"b", "a", "c"};
    QTest::newRow("reorder") << "reorder"
                             << "Reorder playlist" << QStringList{"c", "a", "b"};
    QTest::newRow("clear") << "clear"
                           << "Clear playlist" << QStringList{};
    QTest::newRow("load") << "load"
                          << "Load playlist" << QStringList{"e"};
    QTest::newRow("append") << "append"
                            << "Append playlist" << QStringList{"a", "b", "c", "e"};
    QTest::newRow("countdown") << "countdown"
                               << "Time of c.pdf" << QStringList{"a", "b", "c"};
}

// Each edit records one step labelled for the Back button, is stored at once, and undoing it gives
// back the list, countdowns and modes from before.
void TestPlaylistDocument::editsRecordTheirStep() {
    QFETCH(QString, edit);
    QFETCH(QString, label);
    QFETCH(QStringList, after);
    m_model->addFiles({pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf")});
    m_model->setFileCountdown(pdf("b.pdf"), 10, 1);
    const Snapshot before = Snapshot::of(*m_model);
    const qsizetype steps = m_model->undoStack().size();

    if (edit == "add one")
        QVERIFY(m_model->addFiles({pdf("d.pdf"), pdf("a.pdf")}));
    else if (edit == "add several")
        QVERIFY(m_model->addFiles({pdf("d.pdf"), pdf("e.pdf"), pdf("d.pdf"), m_dir->filePath("gone.pdf")}));
    else if (edit == "remove")
        QVERIFY(m_model->removeFile(1));
    else if (edit == "move")
        QCOMPARE(m_model->moveFile(0, +1), 1);
    else if (edit == "reorder")
        QVERIFY(m_model->reorder({pdf("c.pdf"), pdf("a.pdf"), pdf("b.pdf")}));
    else if (edit == "clear")
        QVERIFY(m_model->clearFiles());
    else if (edit == "load")
        m_model->applyEntries({{pdf("e.pdf"), 3, 2}}, true);
    else if (edit == "append")
        m_model->applyEntries({{pdf("e.pdf"), 3, 2}}, false);
    else if (edit == "countdown")
        QCOMPARE(m_model->setFileCountdown(pdf("c.pdf"), 5, 2), PlaylistDocument::CountdownChange::Set);

    QStringList expected;
    for (const QString &name : after)
        expected.append(pdf(name + ".pdf"));
    QCOMPARE(m_model->files(), expected);
    QCOMPARE(m_model->undoStack().size(), steps + 1);
    QCOMPARE(m_model->undoStack().constLast().label, label);
    QCOMPARE(m_model->backToolTip(), QString("Back: undo \"%1\" (%2 steps)").arg(label).arg(steps + 1));
    QCOMPARE(Snapshot::of(*freshModel()), Snapshot::of(*m_model));

    QSignalSpy undone(m_model.get(), &PlaylistDocument::undone);
    QVERIFY(m_model->undo({}));
    QCOMPARE(undone.value(0).value(0).toString(), label);
    Snapshot restored = Snapshot::of(*m_model);
    restored.dirty = before.dirty;
    QCOMPARE(restored, before);
    QCOMPARE(Snapshot::of(*freshModel()).files, before.files);
}

void TestPlaylistDocument::unchangedEditsRecordNothing() {
    m_model->addFiles({pdf("a.pdf"), pdf("b.pdf")});
    m_model->setFileCountdown(pdf("a.pdf"), 5, 1);
    const qsizetype steps = m_model->undoStack().size();
    QVERIFY(!m_model->addFiles({pdf("a.pdf"), m_dir->filePath("gone.pdf"), m_dir->path()}));
    // A playlist or package is not a PDF of the list, whatever the file dialog let through.
    QVERIFY(!m_model->addFiles({pdf("talk.kplaylist"), pdf("talk.KPACK")}));
    QCOMPARE(m_model->moveFile(0, -1), -1);
    QCOMPARE(m_model->moveFile(1, +1), -1);
    QCOMPARE(m_model->moveFile(-1, +1), -1);
    QVERIFY(!m_model->reorder(m_model->files()));
    QVERIFY(!m_model->reorder({pdf("a.pdf"), pdf("c.pdf")}));
    QVERIFY(!m_model->removeFile(2));
    QCOMPARE(m_model->setFileCountdown(pdf("a.pdf"), 5, 1), PlaylistDocument::CountdownChange::None);
    QCOMPARE(m_model->setFileCountdown(pdf("a.pdf"), 5, -1), PlaylistDocument::CountdownChange::None);
    QCOMPARE(m_model->setFileCountdown(pdf("b.pdf"), 0, 0), PlaylistDocument::CountdownChange::None);
    QCOMPARE(m_model->setFileCountdown(pdf("c.pdf"), 5, 0), PlaylistDocument::CountdownChange::None);
    QCOMPARE(m_model->undoStack().size(), steps);
    m_model->clearFiles();
    QVERIFY(!m_model->clearFiles());
    QCOMPARE(m_model->undoStack().size(), steps + 1);
}

void TestPlaylistDocument::appendKeepsPositionAndTakesNewCountdown() {
    m_model->addFiles({pdf("a.pdf"), pdf("b.pdf")});
    m_model->setFileCountdown(pdf("a.pdf"), 5, 1);
    m_model->setFileCountdown(pdf("b.pdf"), 8, 2);
    m_model->applyEntries(
        {{pdf("c.pdf"), 0, 0}, {pdf("a.pdf"), 20, 0}, {pdf("b.pdf"), 0, 0}, {QString(), 3, 1}}, false);
    QCOMPARE(m_model->files(), (QStringList{pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf")}));
    QCOMPARE(m_model->minutes(pdf("a.pdf")), 20);
    QCOMPARE(m_model->mode(pdf("a.pdf")), CountdownStart::AtOnce);
    QCOMPARE(m_model->minutes(pdf("b.pdf")), 8);
    QCOMPARE(m_model->mode(pdf("b.pdf")), CountdownStart::SecondSlide);
}

void TestPlaylistDocument::clampsCountdownsAndDropsModesWithoutOne() {
    m_model->addFiles({pdf("a.pdf")});
    QCOMPARE(m_model->setFileCountdown(pdf("a.pdf"), 601, 7), PlaylistDocument::CountdownChange::Set);
    QCOMPARE(m_model->minutes(pdf("a.pdf")), 600);
    QCOMPARE(m_model->mode(pdf("a.pdf")), CountdownStart::SecondSlide);
    QCOMPARE(m_model->setFileCountdown(pdf("a.pdf"), 30, -1), PlaylistDocument::CountdownChange::Set);
    QCOMPARE(m_model->mode(pdf("a.pdf")), CountdownStart::SecondSlide);
    QCOMPARE(m_model->setFileCountdown(pdf("a.pdf"), 0, 2), PlaylistDocument::CountdownChange::Removed);
    QCOMPARE(m_model->minutes(pdf("a.pdf")), 0);
    QCOMPARE(m_model->mode(pdf("a.pdf")), CountdownStart::AtOnce);
    QVERIFY(prefs::playlistTimes.read(*m_settings).isEmpty());
    QVERIFY(prefs::playlistModes.read(*m_settings).isEmpty());
}

void TestPlaylistDocument::readsAndCleansTheLastRun() {
    m_model.reset();
    const QString a = pdf("a.pdf"), b = pdf("b.pdf"), c = pdf("c.pdf");
    prefs::playlistFiles.write(*m_settings, {a, b, a, m_dir->filePath("gone.pdf"), c});
    prefs::playlistTimes.write(*m_settings, {{a, 900}, {b, 0}, {c, 4}, {"elsewhere", 5}});
    prefs::playlistModes.write(*m_settings, {{a, 9}, {b, 1}, {c, 0}});
    prefs::playlistFile.write(*m_settings, m_dir->filePath("talk.kplaylist"));
    prefs::playlistDirty.write(*m_settings, true);
    m_model = freshModel();
    QCOMPARE(m_model->files(), (QStringList{a, b, m_dir->filePath("gone.pdf"), c}));
    QCOMPARE(m_model->minutes(a), 600);
    QCOMPARE(m_model->mode(a), CountdownStart::SecondSlide);
    QCOMPARE(m_model->minutes(b), 0);
    QCOMPARE(m_model->mode(b), CountdownStart::AtOnce);
    QCOMPARE(m_model->minutes(c), 4);
    QCOMPARE(m_model->nameText(), QString("talk.kplaylist *"));
    QCOMPARE(m_model->nameToolTip(), m_dir->filePath("talk.kplaylist"));
    QCOMPARE(m_model->saveToolTip(), QString("Save playlist (talk.kplaylist)"));
    QCOMPARE(m_model->backToolTip(), QString("Back (nothing to undo)"));
}

// No way in takes the list past the most files a playlist holds: a stored list is cut (and says
// so), an edit that would pass it changes nothing and says why; up to it everything goes in.
void TestPlaylistDocument::keepsTheListWithinItsLength() {
    QStringList stored;
    for (int i = 0; i < maxPlaylistEntries + 5; ++i)
        stored.append(m_dir->filePath(QStringLiteral("d%1.pdf").arg(i)));
    prefs::playlistFiles.write(*m_settings, stored);
    m_model = freshModel();
    QCOMPARE(m_model->files(), stored.first(maxPlaylistEntries));
    QCOMPARE(m_model->restoreNotice(),
             QString("The stored playlist had more than 10000 files; only the first 10000 were kept."));

    const QString tooMany("A playlist can hold at most 10000 files. Nothing was added.");
    QList<PlaylistEntry> entries;
    for (const QString &path : stored.first(maxPlaylistEntries - 1))
        entries.append({path, 0, 0});
    QCOMPARE(m_model->applyEntries(entries, true), QString());
    QVERIFY(freshModel()->restoreNotice().isEmpty());
    const qsizetype steps = m_model->undoStack().size();
    QString refused;
    QVERIFY(!m_model->addFiles({pdf("a.pdf"), pdf("b.pdf")}, &refused));
    QCOMPARE(refused, tooMany);
    QCOMPARE(m_model->applyEntries({{stored.at(3), 5, 0}, {pdf("a.pdf"), 0, 0}, {pdf("b.pdf"), 0, 0}}, false),
             tooMany);
    QCOMPARE(m_model->minutes(stored.at(3)), 0);
    QCOMPARE(m_model->count(), maxPlaylistEntries - 1);
    QCOMPARE(m_model->undoStack().size(), steps);

    const QString playlist = m_dir->filePath("two.kplaylist");
    QCOMPARE(writeToPlaylistFile(playlist, {{pdf("a.pdf"), 0, 0}, {pdf("b.pdf"), 0, 0}}), QString());
    QCOMPARE(m_model->loadPlaylistFile(playlist, false), tooMany);
    QCOMPARE(m_model->loadPlaylistFile(playlist, true), QString());
    QCOMPARE(m_model->count(), 2);
    QCOMPARE(m_model->applyEntries(entries.first(maxPlaylistEntries - 3), false), QString());
    QVERIFY(m_model->addFiles({pdf("a.pdf"), pdf("c.pdf")}));
    QCOMPARE(m_model->count(), maxPlaylistEntries);
    QCOMPARE(Snapshot::of(*freshModel()), Snapshot::of(*m_model));
}

void TestPlaylistDocument::coalescesQuickTimeChanges() {
    qint64 now = 0;
    m_model->setClock([&now] { return now; });
    int seconds = 600;
    m_model->setTimerSecondsSource([&seconds] { return seconds; });
    for (int i = 0; i < 31; ++i) {
        m_model->recordPresentationTimeChange(seconds);
        seconds += 60;
        now += 1999;
    }
    QCOMPARE(m_model->undoStack().size(), 1);
    QCOMPARE(m_model->undoStack().constFirst().kind, UndoKind::PresentationTime);
    QCOMPARE(m_model->undoStack().constFirst().label, QString("Presentation time"));
    QCOMPARE(m_model->undoStack().constFirst().timerSeconds, 600);

    now += 2000;
    m_model->recordPresentationTimeChange(seconds);
    QCOMPARE(m_model->undoStack().size(), 2);
    QCOMPARE(m_model->undoStack().constLast().timerSeconds, seconds);

    // Another kind of step in between ends the run.
    m_model->addFiles({pdf("a.pdf")});
    m_model->recordPresentationTimeChange(seconds + 60);
    QCOMPARE(m_model->undoStack().size(), 4);

    int restored = -1;
    QVERIFY(m_model->undo([&](const UndoStep &step) {
        m_model->recordPresentationTimeChange(1);
        restored = step.timerSeconds;
    }));
    QCOMPARE(restored, seconds + 60);
    QCOMPARE(m_model->undoStack().size(), 3);
}

void TestPlaylistDocument::keepsThirtySteps() {
    for (int i = 0; i < 31; ++i)
        m_model->recordStep(UndoKind::Document, QStringLiteral("Open %1").arg(i));
    QCOMPARE(m_model->undoStack().size(), PlaylistDocument::maxUndoSteps);
    QCOMPARE(m_model->undoStack().constFirst().label, QString("Open 1"));
    QCOMPARE(m_model->undoStack().constLast().label, QString("Open 30"));
}

void TestPlaylistDocument::undoOfRemoveRestoresPositionAndCountdown() {
    m_model->addFiles({pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf")});
    m_model->setFileCountdown(pdf("b.pdf"), 15, 2);
    m_model->removeFile(1);
    QVERIFY(prefs::playlistTimes.read(*m_settings).isEmpty());
    m_model->undo({});
    QCOMPARE(m_model->files(), (QStringList{pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf")}));
    QCOMPARE(m_model->minutes(pdf("b.pdf")), 15);
    QCOMPARE(m_model->mode(pdf("b.pdf")), CountdownStart::SecondSlide);
    const auto restarted = freshModel();
    QCOMPARE(restarted->minutes(pdf("b.pdf")), 15);
    QCOMPARE(restarted->mode(pdf("b.pdf")), CountdownStart::SecondSlide);
}

void TestPlaylistDocument::otherStepsAreAppliedByTheOwnerWithoutRecording() {
    m_model->setOpenDocument(pdf("a.pdf"));
    m_model->setTimerSecondsSource([] { return 321; });
    m_model->recordStep(UndoKind::Document, "Open b.pdf");
    QCOMPARE(m_model->undoStack().constLast().documentPath, pdf("a.pdf"));
    QCOMPARE(m_model->undoStack().constLast().timerSeconds, 321);
    UndoStep applied;
    bool restoringDuringApply = false;
    QVERIFY(m_model->undo([&](const UndoStep &step) {
        applied = step;
        restoringDuringApply = m_model->restoring();
        m_model->recordStep(UndoKind::Document, "Open a.pdf");
    }));
    QVERIFY(restoringDuringApply);
    QVERIFY(!m_model->restoring());
    QCOMPARE(applied.kind, UndoKind::Document);
    QCOMPARE(applied.documentPath, pdf("a.pdf"));
    QVERIFY(m_model->undoStack().isEmpty());
    QVERIFY(!m_model->undo({}));
}

void TestPlaylistDocument::tracksTheOpenDocument() {
    m_model->addFiles({pdf("a.pdf"), pdf("b.pdf")});
    QSignalSpy changed(m_model.get(), &PlaylistDocument::changed);
    m_model->setOpenDocument(pdf("b.pdf"));
    QCOMPARE(m_model->currentIndex(), 1);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!m_model->hasLaterFile());
    m_model->moveFile(1, -1);
    QCOMPARE(m_model->currentIndex(), 0);
    QVERIFY(m_model->hasLaterFile());
    m_model->setOpenDocument(pdf("elsewhere.pdf"));
    QCOMPARE(m_model->currentIndex(), -1);
    // The file shown last is what a restart continues with, also while another file is open.
    QCOMPARE(freshModel()->storedCurrentFile(), pdf("b.pdf"));
    m_model->removeFile(0);
    QCOMPARE(freshModel()->storedCurrentFile(), QString());

    // What an import must not replace: the list, the open document, and what Back can bring back.
    m_model->applyEntries({{pdf("c.pdf"), 0, 0}}, true);
    m_model->setOpenDocument(pdf("elsewhere.pdf"));
    QStringList inUse = m_model->pathsInUse();
    inUse.sort();
    QCOMPARE(inUse, (QStringList{pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf"), pdf("elsewhere.pdf")}));
}

void TestPlaylistDocument::identityFollowsSaveLoadAndImport() {
    QCOMPARE(m_model->nameText(), QString("Playlist not saved yet"));
    QCOMPARE(m_model->saveToolTip(), QString("Save playlist..."));
    QCOMPARE(m_model->saveTo(m_dir->filePath("x.kplaylist")), QString("The playlist is empty."));
    m_model->addFiles({pdf("a.pdf")});
    QCOMPARE(m_model->nameText(), QString("Playlist not saved yet"));

    const QString saved = m_dir->filePath("talk.kplaylist");
    QCOMPARE(m_model->saveTo(saved), QString());
    QCOMPARE(m_model->nameText(), QString("talk.kplaylist"));
    QVERIFY(!m_model->dirty());
    m_model->addFiles({pdf("b.pdf")});
    QCOMPARE(m_model->nameText(), QString("talk.kplaylist *"));

    QVERIFY(m_model->saveTo(m_dir->filePath("no/such/folder/x.kplaylist"))
                .startsWith("The playlist file could not be written: "));
    QCOMPARE(m_model->playlistFile(), saved);

    const QString other = m_dir->filePath("other.kplaylist");
    QCOMPARE(writeToPlaylistFile(other, {{pdf("c.pdf"), 0, 0}}), QString());
    QCOMPARE(m_model->loadPlaylistFile(other, false), QString());
    QCOMPARE(m_model->playlistFile(), saved);
    QVERIFY(m_model->dirty());
    QCOMPARE(m_model->loadPlaylistFile(other, true), QString());
    QCOMPARE(m_model->files(), QStringList{pdf("c.pdf")});
    QCOMPARE(m_model->nameText(), QString("other.kplaylist"));

    const QString empty = m_dir->filePath("empty.kplaylist");
    QCOMPARE(writeToPlaylistFile(empty, {}), QString());
    QCOMPARE(m_model->loadPlaylistFile(empty, true), QString("The playlist file contains no files."));
    QVERIFY(m_model->loadPlaylistFile(m_dir->filePath("absent.kplaylist"), true)
                .startsWith("The playlist file could not be read: "));
    QCOMPARE(m_model->files(), QStringList{pdf("c.pdf")});

    m_model->applyEntries({{pdf("a.pdf"), 0, 0}}, true);
    m_model->adoptPackage(m_dir->filePath("Keynote.kpack"), true);
    QCOMPARE(m_model->nameText(), QString("Keynote.kpack"));
    QCOMPARE(m_model->nameToolTip(), QString("Keynote.kpack"));
    QCOMPARE(Snapshot::of(*freshModel()), Snapshot::of(*m_model));
}

void TestPlaylistDocument::undoRestoresTheIdentity() {
    const QString talk = m_dir->filePath("talk.kplaylist");
    QCOMPARE(writeToPlaylistFile(talk, {{pdf("a.pdf"), 0, 0}}), QString());
    QCOMPARE(m_model->loadPlaylistFile(talk, true), QString());
    m_model->applyEntries({{pdf("b.pdf"), 0, 0}}, true);
    m_model->adoptPackage(m_dir->filePath("Keynote.kpack"), true);
    QCOMPARE(m_model->nameText(), QString("Keynote.kpack"));
    QVERIFY(m_model->undo({}));
    QCOMPARE(m_model->files(), QStringList{pdf("a.pdf")});
    QCOMPARE(m_model->playlistFile(), talk);
    QCOMPARE(m_model->playlistSource(), QString());
    QCOMPARE(m_model->nameText(), QString("talk.kplaylist"));
    QCOMPARE(Snapshot::of(*freshModel()), Snapshot::of(*m_model));

    // Saved after a change, the file holds the changed list: undoing it leaves the list unsaved.
    m_model->addFiles({pdf("c.pdf")});
    QCOMPARE(m_model->saveTo(talk), QString());
    QVERIFY(m_model->undo({}));
    QCOMPARE(m_model->nameText(), QString("talk.kplaylist *"));
}

// A kill -9 gives no chance to save anything: every change must already be in the preferences.
void TestPlaylistDocument::survivesKillAtAnyMoment() {
    for (const char *name : {"a.pdf", "b.pdf", "c.pdf"})
        pdf(name);
    m_settings.reset();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--edit-and-wait"), m_dir->filePath("prefs.ini"), m_dir->path()});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    while (!output.contains("ready") && child.waitForReadyRead(20000))
        output += child.readAllStandardOutput();
    QVERIFY2(output.contains("ready"), output.constData());
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    m_settings = std::make_unique<QSettings>(m_dir->filePath("prefs.ini"), QSettings::IniFormat);
    const auto restarted = freshModel();
    QCOMPARE(restarted->files(), (QStringList{pdf("a.pdf"), pdf("c.pdf"), pdf("b.pdf")}));
    QCOMPARE(restarted->minutes(pdf("b.pdf")), 12);
    QCOMPARE(restarted->mode(pdf("b.pdf")), CountdownStart::SecondSlide);
    QCOMPARE(restarted->minutes(pdf("c.pdf")), 7);
    QCOMPARE(restarted->mode(pdf("c.pdf")), CountdownStart::Manual);
    QCOMPARE(restarted->minutes(pdf("a.pdf")), 0);
    QCOMPARE(restarted->storedCurrentFile(), pdf("c.pdf"));
    QCOMPARE(restarted->playlistSource(), QString("talk.kpack"));
    QVERIFY(!restarted->dirty());
}

// A playlist's budgets go to the documents' own (by content), and the entries written out carry
// what the documents have; an entry without budgets leaves a document's budgets alone.
void TestPlaylistDocument::budgetsGoToTheBookAndBack() {
    // The book tells documents by their bytes: each stand-in gets bytes of its own.
    for (const char *name : {"a.pdf", "b.pdf", "c.pdf"}) {
        QFile file(pdf(name));
        QVERIFY(file.open(QIODevice::Append) && file.write(name) > 0);
    }
    BudgetBook book(m_settings.get());
    m_model->setBudgetBook(&book);
    TalkBudgets kept;
    kept.pages = {{1, 30}};
    book.setBudgetsOfFile(pdf("b.pdf"), kept);
    TalkBudgets loaded;
    loaded.sections = {{0, 900}};
    QCOMPARE(m_model->applyEntries(
                 {{pdf("a.pdf"), 5, 0, loaded}, {pdf("b.pdf"), 0, 0, {}}, {pdf("c.pdf"), 0, 0, {}}}, true),
             QString());
    QCOMPARE(book.budgetsOfFile(pdf("a.pdf")), loaded);
    QCOMPARE(book.budgetsOfFile(pdf("b.pdf")), kept);
    const QList<PlaylistEntry> entries = m_model->entries();
    QCOMPARE(entries.at(0).budgets, loaded);
    QCOMPARE(entries.at(1).budgets, kept);
    QVERIFY(entries.at(2).budgets.isEmpty());
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--edit-and-wait"))
        return runChild(arguments.at(2), arguments.at(3));
    TestPlaylistDocument test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playlistdocument.moc"
