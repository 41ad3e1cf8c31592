/*
 * Checks a settings dialog against a real QSettings store. Each test builds the dialog on the
 * store, in some cases after writing keys to it, then compares what the controls show, which keys
 * get written and which signals are emitted. Controls are found by row label, check box text or
 * object name, so a changed caption fails a test as well as changed behaviour does. The store is
 * emptied before each test, which is what lets several tests compare the complete list of keys.
 */
#include "mainwindow/setupdialog.h"

#include "testpdf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

// The combo boxes and the spin box of the dialog by their row label.
template <typename T> T *row(SetupDialog &dialog, const QString &label) {
    // The search is recursive and covers the form layouts of nested groups too. The first row with
    // the label wins, so a label must be unique across the dialog.
    const QList<QFormLayout *> forms = dialog.findChildren<QFormLayout *>();
    for (QFormLayout *form : forms) {
        for (int i = 0; i < form->rowCount(); ++i) {
            auto *text = qobject_cast<QLabel *>(form->itemAt(i, QFormLayout::LabelRole)->widget());
            // A row whose field is of another type gives nullptr, not a failure.
            // storedValuesAreShown() relies on this: "Duration" asked for as a QComboBox is null
            // and is then found as a QSpinBox.
            if (text && text->text() == label)
                return qobject_cast<T *>(form->itemAt(i, QFormLayout::FieldRole)->widget());
        }
    }
    return nullptr;
}

// Matches the whole visible text exactly, for check boxes that a test knows by caption instead of
// object name.
QCheckBox *box(SetupDialog &dialog, const QString &text) {
    const QList<QCheckBox *> boxes = dialog.findChildren<QCheckBox *>();
    for (QCheckBox *candidate : boxes)
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

} // namespace

class SetupDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first init(), so the folders are set up before any QSettings is opened
    // here.
    void initTestCase() { testpdf::isolateUserFolders(); }
    // Runs before every test function and also before every data row, so a key written by one row
    // cannot appear in the key list of the next.
    void init() { QSettings().clear(); }

    void firstStartShowsTheDefaultsAndStoresNothing();
    void storedValuesAreShown_data();
    void storedValuesAreShown();
    void transitionIsAppliedAndWrittenBackOnce();
    void checkBoxesStoreAtOnce_data();
    void checkBoxesStoreAtOnce();
    void scalingStoresAndAnnounces();
    void transitionControlsStoreAndAnnounce();
    void manualAdvanceIsAnnouncedAfterItIsStored();
    void outputControlsAreLeftToTheirOwner();
};

void SetupDialogTest::firstStartShowsTheDefaultsAndStoresNothing() {
    // Declared before the dialog, which is given its address: locals are destroyed in reverse
    // order, so the store outlives the dialog.
    QSettings settings;
    SetupDialog dialog(&settings);
    QCOMPARE(dialog.objectName(), QStringLiteral("setupDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Setup"));
    QVERIFY(dialog.findChild<QComboBox *>(QStringLiteral("displayChoice")) == dialog.displayChoice());
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("outputToggle")) == dialog.outputToggle());
    QVERIFY(dialog.outputToggle()->isCheckable());
    QCOMPARE(dialog.screenInfo()->objectName(), QStringLiteral("setupScreenInfo"));
    QVERIFY(dialog.screenInfo()->wordWrap());
    QCOMPARE(dialog.screenInfo()->textFormat(), Qt::RichText);
    QVERIFY(row<QComboBox>(dialog, QStringLiteral("Display")) == dialog.displayChoice());
    QVERIFY(row<QPushButton>(dialog, QStringLiteral("Output")) == dialog.outputToggle());

    auto *scaling = row<QComboBox>(dialog, QStringLiteral("Scaling"));
    QVERIFY(scaling);
    QCOMPARE(scaling->currentText(), QStringLiteral("Fit page (preserve all content)"));
    QCOMPARE(scaling->itemText(1), QStringLiteral("Fit width (may crop vertically)"));
    auto *effect = row<QComboBox>(dialog, QStringLiteral("Effect"));
    QVERIFY(effect);
    QCOMPARE(effect->currentText(), QStringLiteral("Fade"));
    // Six entries make 0 to 5 the valid indexes, the bounds to which the out-of-range rows of
    // storedValuesAreShown_data() are brought back.
    QCOMPARE(effect->count(), 6);
    QCOMPARE(effect->itemText(2), QStringLiteral("Dip to black"));
    auto *duration = row<QSpinBox>(dialog, QStringLiteral("Duration"));
    QVERIFY(duration);
    QCOMPARE(duration->value(), 400);
    QCOMPARE(duration->minimum(), 100);
    QCOMPARE(duration->maximum(), 3000);
    QCOMPARE(duration->singleStep(), 50);
    QCOMPARE(duration->suffix(), QStringLiteral(" ms"));

    const QList<QCheckBox *> boxes = dialog.findChildren<QCheckBox *>();
    // Six in the whole dialog, four of them inside the playlist group checked below. A new check
    // box must be counted here, and it must start unchecked when nothing is stored.
    QCOMPARE(boxes.size(), 6);
    for (QCheckBox *checkBox : boxes)
        QVERIFY2(!checkBox->isChecked(), qPrintable(checkBox->text()));
    auto *playlist = dialog.findChild<QGroupBox *>(QStringLiteral("playlistSettings"));
    QVERIFY(playlist);
    QCOMPARE(playlist->title(), QStringLiteral("Playlist"));
    QCOMPARE(playlist->findChildren<QCheckBox *>().size(), 4);
    QVERIFY(box(dialog, QStringLiteral("Start timer when output opens")));
    QVERIFY(box(dialog, QStringLiteral("Show a small countdown on the output")));

    // Filling the controls with defaults also changes their values, and those changes must not
    // reach the store. Comparing the whole list catches a write to any key.
    QCOMPARE(settings.allKeys(), QStringList());
}

// The control column holds a row label, an object name or a check box text. The shown column is an
// index for a combo box, a number for the spin box and a bool for a check box.
void SetupDialogTest::storedValuesAreShown_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("shown");
    // Index 1 is the "Fit width" entry of the scaling box, so the stored bool selects between its
    // entries.
    QTest::newRow("fit width") << "output/fitWidth" << QVariant(true) << "Scaling" << QVariant(1);
    QTest::newRow("wipe") << "transition/effect" << QVariant(4) << "Effect" << QVariant(4);
    // Out-of-range values end at the nearest valid one: 42 becomes 5, the last effect, and -1
    // becomes 0. The durations below behave alike, 20 becoming 100 and 9000 becoming 3000.
    QTest::newRow("effect above range") << "transition/effect" << QVariant(42) << "Effect" << QVariant(5);
    QTest::newRow("effect below range") << "transition/effect" << QVariant(-1) << "Effect" << QVariant(0);
    QTest::newRow("short duration") << "transition/ms" << QVariant(20) << "Duration" << QVariant(100);
    QTest::newRow("long duration") << "transition/ms" << QVariant(9000) << "Duration" << QVariant(3000);
    QTest::newRow("auto start") << "timer/autoStart" << QVariant(true) << "Start timer when output opens"
                                << QVariant(true);
    QTest::newRow("manual advance") << "playlist/manualAdvance" << QVariant(true) << "manualNextFileOption"
                                    << QVariant(true);
    QTest::newRow("open at end") << "playlist/openAtEnd" << QVariant(true) << "openPlaylistAtEndOption"
                                 << QVariant(true);
    QTest::newRow("hold next") << "playlist/holdNext" << QVariant(true) << "holdNextOption" << QVariant(true);
    QTest::newRow("hide on start") << "playlist/hideOnStart" << QVariant(true) << "hidePlaylistOnStartOption"
                                   << QVariant(true);
    QTest::newRow("countdown on the output")
        << "output/countdown" << QVariant(true) << "outputCountdownOption" << QVariant(true);
}

void SetupDialogTest::storedValuesAreShown() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, control);
    QFETCH(QVariant, shown);
    QSettings settings;
    // Written before the dialog exists, because the controls are compared straight after
    // construction with no further call.
    settings.setValue(key, stored);
    SetupDialog dialog(&settings);
    // The kinds are tried in turn until one matches. "holdNextOption" is no row label, so both row
    // lookups give null and the object name finds it; "Start timer when output opens" is reached
    // only by the last lookup, by text.
    if (auto *combo = row<QComboBox>(dialog, control))
        QCOMPARE(combo->currentIndex(), shown.toInt());
    else if (auto *spin = row<QSpinBox>(dialog, control))
        QCOMPARE(spin->value(), shown.toInt());
    else if (auto *check = dialog.findChild<QCheckBox *>(control))
        QCOMPARE(check->isChecked(), shown.toBool());
    else if (auto *check = box(dialog, control))
        QCOMPARE(check->isChecked(), shown.toBool());
    else
        QFAIL("no such control");
    // Showing a stored value never rewrites it.
    QCOMPARE(settings.value(key), stored);
}

// Unlike mere construction, applyTransition() does correct the store: the 20 ms written here is
// announced as 100 and stored as 100, while the valid effect 3 stays as it was.
void SetupDialogTest::transitionIsAppliedAndWrittenBackOnce() {
    QSettings settings;
    settings.setValue(QStringLiteral("transition/effect"), 3);
    settings.setValue(QStringLiteral("transition/ms"), 20);
    SetupDialog dialog(&settings);
    QSignalSpy applied(&dialog, &SetupDialog::transitionChanged);
    dialog.applyTransition();
    // Effect and duration travel together in one signal, so applying both still counts as one.
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.at(0).at(0).value<PageCanvas::Transition>(), PageCanvas::Slide);
    QCOMPARE(applied.at(0).at(1).toInt(), 100);
    QCOMPARE(settings.value(QStringLiteral("transition/ms")).toInt(), 100);
    QCOMPARE(settings.value(QStringLiteral("transition/effect")).toInt(), 3);
    QCOMPARE(dialog.transitionEffect(), PageCanvas::Slide);
    QCOMPARE(dialog.transitionMs(), 100);
}

void SetupDialogTest::checkBoxesStoreAtOnce_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::newRow("auto start") << "Start timer when output opens"
                                << "timer/autoStart";
    QTest::newRow("manual advance") << "manualNextFileOption"
                                    << "playlist/manualAdvance";
    QTest::newRow("open at end") << "openPlaylistAtEndOption"
                                 << "playlist/openAtEnd";
    QTest::newRow("hold next") << "holdNextOption"
                               << "playlist/holdNext";
    QTest::newRow("hide on start") << "hidePlaylistOnStartOption"
                                   << "playlist/hideOnStart";
}

void SetupDialogTest::checkBoxesStoreAtOnce() {
    QFETCH(QString, control);
    QFETCH(QString, key);
    QSettings settings;
    SetupDialog dialog(&settings);
    // Object name first, then the text, as the rows use either.
    QCheckBox *check = dialog.findChild<QCheckBox *>(control);
    if (!check)
        check = box(dialog, control);
    QVERIFY(check);
    QSignalSpy manual(&dialog, &SetupDialog::manualAdvanceChanged);
    // The store is empty, so the box starts unchecked and the first click turns it on. The value
    // is read back while the dialog is still open, with no closing or confirming step between.
    check->click();
    QCOMPARE(settings.value(key).toBool(), true);
    check->click();
    // A missing key would read as false too. The key list below settles it: switching off stores
    // false and does not remove the key.
    QCOMPARE(settings.value(key).toBool(), false);
    // Only its own key.
    QCOMPARE(settings.allKeys(), QStringList{key});
    // One signal for each of the two clicks on the manual advance box, and none from the other
    // boxes.
    QCOMPARE(manual.size(), control == QLatin1String("manualNextFileOption") ? 2 : 0);
}

void SetupDialogTest::manualAdvanceIsAnnouncedAfterItIsStored() {
    QSettings settings;
    SetupDialog dialog(&settings);
    QList<bool> seen;
    // The lambda runs inside click(), as both objects live in one thread, so it sees the store at
    // the moment of the signal. It appends the announced value and then the stored one; announcing
    // before storing would give {true, false}.
    connect(&dialog, &SetupDialog::manualAdvanceChanged, this, [&](bool on) {
        seen << on << settings.value(QStringLiteral("playlist/manualAdvance")).toBool();
    });
    dialog.findChild<QCheckBox *>(QStringLiteral("manualNextFileOption"))->click();
    QCOMPARE(seen, (QList<bool>{true, true}));
}

void SetupDialogTest::scalingStoresAndAnnounces() {
    QSettings settings;
    SetupDialog dialog(&settings);
    QSignalSpy changed(&dialog, &SetupDialog::fitWidthChanged);
    // Setting the index from code emits currentIndexChanged() but not activated(), so the dialog
    // has to react to the index itself.
    row<QComboBox>(dialog, QStringLiteral("Scaling"))->setCurrentIndex(1);
    QCOMPARE(settings.value(QStringLiteral("output/fitWidth")).toBool(), true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    row<QComboBox>(dialog, QStringLiteral("Scaling"))->setCurrentIndex(0);
    QCOMPARE(settings.value(QStringLiteral("output/fitWidth")).toBool(), false);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
}

void SetupDialogTest::transitionControlsStoreAndAnnounce() {
    QSettings settings;
    SetupDialog dialog(&settings);
    QSignalSpy changed(&dialog, &SetupDialog::transitionChanged);
    row<QComboBox>(dialog, QStringLiteral("Effect"))->setCurrentIndex(5);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<PageCanvas::Transition>(), PageCanvas::Zoom);
    QCOMPARE(changed.at(0).at(1).toInt(), 400);
    QCOMPARE(settings.value(QStringLiteral("transition/effect")).toInt(), 5);
    // Only the effect was changed, yet the default duration is stored along with it.
    QCOMPARE(settings.value(QStringLiteral("transition/ms")).toInt(), 400);
    row<QSpinBox>(dialog, QStringLiteral("Duration"))->setValue(750);
    QCOMPARE(changed.size(), 2);
    // The second signal repeats the effect chosen before, so a receiver always gets the full pair
    // and need not remember the other half.
    QCOMPARE(changed.at(1).at(0).value<PageCanvas::Transition>(), PageCanvas::Zoom);
    QCOMPARE(changed.at(1).at(1).toInt(), 750);
    QCOMPARE(settings.value(QStringLiteral("transition/ms")).toInt(), 750);
}

void SetupDialogTest::outputControlsAreLeftToTheirOwner() {
    QSettings settings;
    SetupDialog dialog(&settings);
    QComboBox *choice = dialog.displayChoice();
    choice->addItem(QStringLiteral("one"), QStringLiteral("A|||"));
    choice->addItem(QStringLiteral("two"), QStringLiteral("B|||"));
    choice->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), so the signal a user's pick would send is
    // emitted by hand.
    Q_EMIT choice->activated(1);
    QCOMPARE(dialog.outputToggle()->text(), QStringLiteral("External screen OFF"));
    dialog.outputToggle()->click();
    // The output controls store the display and run the output; the dialog adds nothing of its own.
    QCOMPARE(settings.allKeys(), QStringList());
}

// Creates the application object that widgets need before the tests run. The moc file is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SetupDialogTest)
#include "tst_setupdialog.moc"
