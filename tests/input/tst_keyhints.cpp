/*
 * Checks the small shortcut labels that appear over widgets while Alt is held. Each test builds
 * its own host window and waits until it is on screen before it registers hints, because positions
 * and visibility are read from real, shown widgets. The hints are then driven either directly
 * through showKeyHints or by key and deactivation events sent to a target, the window or the
 * application. What came of it is read from the labels that labels() returns, in the order the
 * hints were added.
 */
#include "input/keyhints.h"
#include "testpdf.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts the Alt keys that reach it, to show that the hints consume none.
class KeyCounter final : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Both counters go up before the base class handles the event, so they record that the key
    // arrived, whatever the button then does with it.
    int altPresses = 0;
    int altReleases = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Alt)
            ++altPresses;
        QPushButton::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Alt)
            ++altReleases;
        QPushButton::keyReleaseEvent(event);
    }
};

} // namespace

class KeyHintsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testpdf::isolateUserFolders(); }
    void placement_data();
    void placement();
    void altShowsAndReleaseHides();
    void deactivationHides_data();
    void deactivationHides();
    void hiddenTargetsAndEmptyTextsShowNothing();
    void destroyedTargetsAreSkipped();
    void textIsAskedEachTime();
    void hintsThatWouldMeetAreStacked_data();
    void hintsThatWouldMeetAreStacked();
};

void KeyHintsTest::placement_data() {
    // The enum travels through the table as an int, and placement() casts it back.
    QTest::addColumn<int>("placement");
    QTest::newRow("above") << int(KeyHints::Placement::Above);
    QTest::newRow("right") << int(KeyHints::Placement::Right);
    QTest::newRow("inside top left") << int(KeyHints::Placement::InsideTopLeft);
    QTest::newRow("inside top right") << int(KeyHints::Placement::InsideTopRight);
}

// Works out the expected position from the label's own size, which depends on font and style, and
// from the target's fixed geometry, so no label size is written down.
void KeyHintsTest::placement() {
    QFETCH(int, placement);
    const auto where = KeyHints::Placement(placement);
    QWidget host;
    host.resize(600, 400);
    // A nested target, so the corner is mapped through its parent.
    auto *panel = new QWidget(&host);
    panel->setGeometry(10, 20, 500, 350);
    auto *button = new QPushButton(QStringLiteral("Next"), panel);
    // With an odd width and height the halved differences below get rounded: for a label 16 high,
    // (41 - 16) / 2 is 12.
    button->setGeometry(100, 200, 121, 41);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    KeyHints hints(&host);
    hints.addKeyHint(
        button, [] { return QStringLiteral("Shift+Up +1 min"); }, where);
    hints.showKeyHints(true);
    QCOMPARE(hints.labels().size(), 1);
    QLabel *label = hints.labels().first();
    QVERIFY(label->isVisible());
    QCOMPARE(label->parentWidget(), &host);
    QCOMPARE(label->objectName(), QStringLiteral("shortcutHint"));
    QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(label->text(), QStringLiteral("Shift+Up +1 min"));
    // The label takes exactly the size its text asks for, so the width and height read next can be
    // used to predict its place.
    QCOMPARE(label->size(), label->sizeHint());

    const int lw = label->width();
    const int lh = label->height();
    // The panel's (10, 20) plus the button's (100, 200) is the button's corner in the host's
    // coordinates.
    const QPoint origin(110, 220);
    // For a label of 90 by 16, Above gives (15, -8), so half of it rises over the button's top
    // edge; Right gives (125, 12) with a gap of 4; the two inside corners give (6, 0) and (25, 0).
    const QPoint corner = where == KeyHints::Placement::Above           ? QPoint((121 - lw) / 2, -(lh / 2))
                          : where == KeyHints::Placement::Right         ? QPoint(121 + 4, (41 - lh) / 2)
                          : where == KeyHints::Placement::InsideTopLeft ? QPoint(6, 0)
                                                                        : QPoint(121 - lw - 6, 0);
    QCOMPARE(label->pos(), origin + corner);

    // A control at the window's top left edge keeps its hint inside the window.
    panel->move(0, 0);
    button->move(-8, -20);
    // Asked to show while already shown, the hints must work out the position again, and on the
    // same label, since the pointer from before is read below.
    hints.showKeyHints(true);
    const QPoint edge = QPoint(-8, -20) + corner;
    // A coordinate below 3 becomes 2 and a larger one is kept. InsideTopLeft gives (-2, -20), so
    // (2, 2) is expected; Right with a label 16 high gives (117, -8), so (117, 2).
    QCOMPARE(label->pos(), QPoint(edge.x() < 3 ? 2 : edge.x(), edge.y() < 3 ? 2 : edge.y()));
}

void KeyHintsTest::altShowsAndReleaseHides() {
    QWidget host;
    auto *button = new KeyCounter(QStringLiteral("Next"), &host);
    button->setGeometry(50, 50, 100, 30);
    host.show();
    // The window has to be active, not merely exposed, for setFocus to give the button the
    // keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    button->setFocus();
    KeyHints hints(&host);
    hints.addKeyHint(
        button, [] { return QStringLiteral("Right"); }, KeyHints::Placement::Above);
    // The label exists, hidden, as soon as its hint is added, so this pointer serves for the shows
    // and hides that follow.
    QLabel *label = hints.labels().first();
    QVERIFY(!label->isVisible());

    // The key goes to the button and not to the hints, which have to notice it on its way to a
    // child of the host.
    QTest::keyPress(button, Qt::Key_Alt);
    QVERIFY(label->isVisible());
    QVERIFY(hints.visible());
    QTest::keyRelease(button, Qt::Key_Alt);
    QVERIFY(!label->isVisible());
    QVERIFY(!hints.visible());
    // Other keys leave the hints alone.
    QTest::keyPress(button, Qt::Key_Alt);
    // Sent on their own: QTest would wrap them in presses and releases of Alt.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // This key carries the Alt modifier but is not Alt itself, so hints that looked at the
        // modifiers instead of the key would react wrongly here.
        QKeyEvent key(type, Qt::Key_X, Qt::AltModifier);
        QApplication::sendEvent(button, &key);
    }
    QVERIFY(label->isVisible());
    QTest::keyRelease(button, Qt::Key_Alt);
    QVERIFY(!label->isVisible());
    // Two presses and two releases of Alt were sent, and the button saw them both times; the X is
    // not counted.
    QCOMPARE(button->altPresses, 2);
    QCOMPARE(button->altReleases, 2);
}

void KeyHintsTest::deactivationHides_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("toWindow");
    QTest::newRow("window deactivated") << int(QEvent::WindowDeactivate) << true;
    QTest::newRow("application deactivated") << int(QEvent::ApplicationDeactivate) << false;
}

void KeyHintsTest::deactivationHides() {
    QFETCH(int, type);
    QFETCH(bool, toWindow);
    QWidget host;
    auto *button = new QPushButton(QStringLiteral("Next"), &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    KeyHints hints(&host);
    QSignalSpy deactivated(&hints, &KeyHints::deactivated);
    hints.addKeyHint(
        button, [] { return QStringLiteral("Right"); }, KeyHints::Placement::Above);
    // No release follows, as when Alt+Tab takes the user to another window, so nothing but the
    // deactivation can hide the hint.
    QTest::keyPress(button, Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(hints.labels().first()->isVisible());

    QEvent event{QEvent::Type(type)};
    // The window event is delivered to the host and the application event to the application
    // object, the places where Qt itself sends them.
    QObject *receiver = toWindow ? static_cast<QObject *>(&host) : qApp;
    QCoreApplication::sendEvent(receiver, &event);
    QVERIFY(!hints.labels().first()->isVisible());
    QCOMPARE(deactivated.size(), 1);

    // A child hearing its window's deactivation is the same deactivation.
    QEvent childEvent(QEvent::WindowDeactivate);
    // The event is sent to the button directly, so the hints see it a second time, and the signal
    // count must stay at 1.
    QCoreApplication::sendEvent(button, &childEvent);
    QCOMPARE(deactivated.size(), 1);
}

void KeyHintsTest::hiddenTargetsAndEmptyTextsShowNothing() {
    QWidget host;
    auto *shown = new QPushButton(QStringLiteral("shown"), &host);
    auto *hidden = new QPushButton(QStringLiteral("hidden"), &host);
    auto *unbound = new QPushButton(QStringLiteral("unbound"), &host);
    // A child hidden explicitly stays hidden when its parent is shown, so this target is invisible
    // while its hint is asked for.
    hidden->hide();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    KeyHints hints(&host);
    hints.addKeyHint(
        shown, [] { return QStringLiteral("B"); }, KeyHints::Placement::Above);
    hints.addKeyHint(
        hidden, [] { return QStringLiteral("T"); }, KeyHints::Placement::Above);
    hints.addKeyHint(
        unbound, [] { return QString(); }, KeyHints::Placement::Above);
    hints.showKeyHints(true);
    const QList<QLabel *> labels = hints.labels();
    // A hint has its label even when nothing is to be shown, so indexes 0, 1 and 2 match the order
    // of the addKeyHint calls.
    QCOMPARE(labels.size(), 3);
    QVERIFY(labels.at(0)->isVisible());
    QVERIFY(!labels.at(1)->isVisible());
    QVERIFY(!labels.at(2)->isVisible());
}

void KeyHintsTest::destroyedTargetsAreSkipped() {
    QWidget host;
    auto *gone = new QPushButton(QStringLiteral("gone"), &host);
    auto *kept = new QPushButton(QStringLiteral("kept"), &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    KeyHints hints(&host);
    hints.addKeyHint(
        gone, [] { return QStringLiteral("B"); }, KeyHints::Placement::Above);
    hints.addKeyHint(
        kept, [] { return QStringLiteral("T"); }, KeyHints::Placement::Right);
    QLabel *goneLabel = hints.labels().first();
    // The target dies while its hint is still registered, so the next show must neither use the
    // old pointer nor ask for its position.
    delete gone;
    hints.showKeyHints(true);
    QCOMPARE(hints.labels().size(), 1);
    QCOMPARE(hints.labels().first()->text(), QStringLiteral("T"));
    // The label has left the list but is still read here, so it must not be destroyed together
    // with its target.
    QVERIFY(!goneLabel->isVisible());
    hints.showKeyHints(false);
    QVERIFY(!hints.labels().first()->isVisible());
}

void KeyHintsTest::textIsAskedEachTime() {
    QWidget host;
    auto *button = new QPushButton(QStringLiteral("Next"), &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    KeyHints hints(&host);
    QString key = QStringLiteral("Right");
    // The function captures the variable by reference, so changing key changes what the next
    // showKeyHints(true) is told, with no need to add the hint again.
    hints.addKeyHint(
        button, [&key] { return key; }, KeyHints::Placement::Above);
    hints.showKeyHints(true);
    QCOMPARE(hints.labels().first()->text(), QStringLiteral("Right"));
    key = QStringLiteral("PgDown");
    hints.showKeyHints(true);
    QCOMPARE(hints.labels().first()->text(), QStringLiteral("PgDown"));
}

void KeyHintsTest::hintsThatWouldMeetAreStacked_data() {
    QTest::addColumn<int>("hostWidth");
    QTest::addColumn<bool>("beside");
    // The clock ends at x = 220, which leaves 380 pixels beside it in a host 600 wide, but 20 in
    // one 240 wide.
    QTest::newRow("room to the right") << 600 << true;
    QTest::newRow("at the window's edge") << 240 << false;
}

void KeyHintsTest::hintsThatWouldMeetAreStacked() {
    QFETCH(int, hostWidth);
    QFETCH(bool, beside);
    QWidget host;
    host.resize(hostWidth, 300);
    auto *clock = new QPushButton(QStringLiteral("10:00"), &host);
    clock->setGeometry(20, 100, 200, 80);
    auto *up = new QPushButton(QStringLiteral("^"), clock);
    // In the host the arrow starts at x = 20 + 90 = 110, so its hint starts at 110 + 20 + 4 = 134.
    // The clock's own hint would end at 214 at about the same height, so the two would overlap.
    up->setGeometry(90, 0, 20, 12);
    auto *apart = new QPushButton(QStringLiteral("Reset"), &host);
    apart->setGeometry(20, 220, 120, 30);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    KeyHints hints(&host);
    hints.addKeyHint(
        up, [] { return QStringLiteral("Shift+Up +1 min"); }, KeyHints::Placement::Right);
    hints.addKeyHint(
        clock, [] { return QStringLiteral("Shift+Right +10 s"); }, KeyHints::Placement::InsideTopRight);
    hints.addKeyHint(
        apart, [] { return QStringLiteral("R"); }, KeyHints::Placement::Above);
    hints.showKeyHints(true);
    // The hint added first has priority: the arrow's label stays where it belongs and the clock's
    // label gives way.
    const QList<QLabel *> labels = hints.labels();
    const QRect first = labels.at(0)->geometry();
    const QRect second = labels.at(1)->geometry();
    // The first keeps its place; the second goes beside or below it instead of over it.
    QCOMPARE(first.topLeft(), up->mapTo(&host, QPoint(24, (12 - first.height()) / 2)));
    QVERIFY(!second.intersects(first));
    // QRect::right() and bottom() name the last pixel inside, so adding 2 leaves one pixel free: a
    // label 100 wide at x = 134 has right() = 233, and the next one starts at 235. Without that
    // room the second keeps its x and moves down instead.
    if (beside)
        QCOMPARE(second.topLeft(), QPoint(first.right() + 2, 100));
    else
        QCOMPARE(second.topLeft(), QPoint(20 + 200 - second.width() - 6, first.bottom() + 2));
    // A hint that meets no other stays where it belongs.
    QCOMPARE(labels.at(2)->pos(),
             QPoint(20 + (120 - labels.at(2)->width()) / 2, 220 - labels.at(2)->height() / 2));
}

QTEST_MAIN(KeyHintsTest)
#include "tst_keyhints.moc"
