/*
 * A panel that floats over its work area, lists the playlist and folds into a narrow tab. It does
 * not edit the playlist: clicks, keys, drops and menu entries go out as signals, and rebuildRows()
 * draws the rows anew from a PlaylistDocument. Resting positions come from rectFor(), which
 * combines the stored rectangle, the work area and the rectangle to avoid; relayout() and
 * applyState() apply them, and setCollapsed() animates towards them. A drag sets the geometry
 * directly, and commitRect() then turns it into the new stored rectangle. The y of m_storedRect is
 * the distance from the bottom edge, not from the top.
 */
#include "mainwindow/playlistpanel.h"

#include "playlist/playlistdocument.h"
#include "settings/preferences.h"
#include "widgets/controlbuttons.h"
#include "widgets/elidedbutton.h"
#include "widgets/elidedlabel.h"
#include "widgets/gripwidget.h"
#include "widgets/paintedicons.h"
#include "widgets/plaintext.h"
#include "widgets/playlistdelegate.h"
#include "widgets/playlistroles.h"
#include "widgets/theme.h"
#include "widgets/verticaltext.h"

#include <QAbstractItemModel>
#include <QEasingCurve>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kMargin = 8;
constexpr int kDefaultWidth = 450;
constexpr int kAnimationMs = 180;
// Saved beside the rectangle. The constructor deletes a rectangle saved with another value, so
// changing this drops the positions users have stored.
constexpr char kRectVersion[] = "1.0";
// The Countdown submenu offers these in this order; a countdown of another length, such as 25,
// leaves them all unchecked.
const int kPresetMinutes[] = {5, 10, 15, 20, 30, 40, 60};

// Moves the rectangle without resizing it. A width of 450 at left 500 in an area 800 wide may
// start at 350 at most, so it moves there. The inner max keeps the upper bound from going below 0,
// which std::clamp requires; a rectangle larger than the area ends at 0 and sticks out on the far
// side.
QRect pushedInside(QRect rect, const QSize &area) {
    rect.moveLeft(std::clamp(rect.left(), 0, std::max(0, area.width() - rect.width())));
    rect.moveTop(std::clamp(rect.top(), 0, std::max(0, area.height() - rect.height())));
    return rect;
}

// AtOnce leaves the switch for the shared return, which also serves a value outside the
// enumeration.
QString modeLine(CountdownStart mode) {
    switch (mode) {
    case CountdownStart::Manual:
        return PlaylistPanel::tr("Countdown is only set; start it manually.");
    case CountdownStart::SecondSlide:
        return PlaylistPanel::tr("Countdown starts with the second slide.");
    case CountdownStart::AtOnce:
        break;
    }
    return PlaylistPanel::tr("Countdown starts at once.");
}

// Appended to the minutes in a row's badge, hence the leading space: 20 minutes with a manual
// start reads 20 min ‖, and a start at once adds nothing.
QString badgeSuffix(CountdownStart mode) {
    switch (mode) {
    case CountdownStart::Manual:
        return QStringLiteral(" \u2016");
    case CountdownStart::SecondSlide:
        return QStringLiteral(" \u2461");
    case CountdownStart::AtOnce:
        break;
    }
    return {};
}

} // namespace

PlaylistPanel::PlaylistPanel(QSettings *settings, QWidget *workArea)
    : QWidget(workArea)
    , m_settings(settings)
    , m_workArea(workArea) {
    setObjectName(QStringLiteral("playlistPanel"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The panel's bare surface is its drag handle, so it shows the move cursor; m_body sets the
    // arrow again for the controls inside it.
    setCursor(Qt::SizeAllCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);

    // The vertical title exists twice because the layout order is fixed: this one stands above the
    // toggle, m_titleVertical below it. updateTitles() shows at most one of them.
    m_titleAboveLabel = new VerticalText(tr("PLAYLIST"), this);
    m_titleAboveLabel->setObjectName(QStringLiteral("playlistTitleAbove"));
    m_titleAboveLabel->hide();
    layout->addWidget(m_titleAboveLabel, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("playlistToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setFocusPolicy(Qt::NoFocus);
    m_toggle->setFixedSize(24, 24);
    connect(m_toggle, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed, true); });
    header->addWidget(m_toggle);
    m_title = new QLabel(tr("PLAYLIST"), this);
    m_title->setObjectName(QStringLiteral("playlistTitle"));
    header->addWidget(m_title);
    m_name = new ElidedLabel(this);
    m_name->setObjectName(QStringLiteral("playlistName"));
    m_name->setTextInteractionFlags(Qt::NoTextInteraction);
    m_name->setContentsMargins(10, 0, 0, 0);
    // Ignored takes the name's length out of the width calculation, so a long playlist name is
    // shortened instead of demanding a wider panel.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_name, 1);
    layout->addLayout(header);

    m_titleVertical = new VerticalText(tr("PLAYLIST"), this);
    m_titleVertical->setObjectName(QStringLiteral("playlistTitleVertical"));
    m_titleVertical->hide();
    layout->addWidget(m_titleVertical, 0, Qt::AlignHCenter);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("playlistBody"));
    m_body->setCursor(Qt::ArrowCursor);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    // A null signal is for buttons whose signal needs an argument; the caller connects those
    // itself.
    const auto iconButton = [this, buttons](IconKind kind, const char *name, const QString &text,
                                            void (PlaylistPanel::*signal)()) {
        QPushButton *button = makeIconOnlyButton(kind, QLatin1String(name), text, m_body);
        buttons->addWidget(button);
        if (signal)
            connect(button, &QPushButton::clicked, this, signal);
        return button;
    };
    iconButton(IconOpenPlaylist, "playlistOpenFile", tr("Open playlist..."), &PlaylistPanel::openRequested);
    m_saveButton =
        iconButton(IconSavePlaylist, "playlistSaveFile", tr("Save playlist"), &PlaylistPanel::saveRequested);
    iconButton(IconSavePlaylistAs, "playlistSaveAs", tr("Save playlist as..."),
               &PlaylistPanel::saveAsRequested);
    iconButton(IconExportPackage, "playlistExport", tr("Export with PDFs..."),
               &PlaylistPanel::exportRequested);
    iconButton(IconImportPackage, "playlistImport", tr("Import package..."), &PlaylistPanel::importRequested);
    buttons->addSpacing(6);
    m_upButton = iconButton(IconMoveUp, "playlistUp", tr("Move up"), nullptr);
    // The signal carries the step alone, -1 for up and +1 for down, and not the row.
    connect(m_upButton, &QPushButton::clicked, this, [this] { Q_EMIT moveRequested(-1); });
    m_downButton = iconButton(IconMoveDown, "playlistDown", tr("Move down"), nullptr);
    connect(m_downButton, &QPushButton::clicked, this, [this] { Q_EMIT moveRequested(+1); });
    m_removeButton =
        iconButton(IconRemove, "playlistRemove", tr("Remove the selected file (Delete)"), nullptr);
    // Without a selection this sends -1, as the Delete shortcut below does too.
    connect(m_removeButton, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(selectedRow()); });
    iconButton(IconClearAll, "playlistClear", tr("Clear All"), &PlaylistPanel::clearRequested);
    buttons->addSpacing(6);
    auto *add = new ElidedButton(tr("+ Add PDFs..."), m_body);
    add->setObjectName(QStringLiteral("playlistAdd"));
    add->setToolTip(tr("Add PDFs to playlist"));
    add->setFocusPolicy(Qt::NoFocus);
    connect(add, &QPushButton::clicked, this, &PlaylistPanel::addRequested);
    buttons->addWidget(add, 1);
    m_backButton = iconButton(IconBack, "playlistBack", tr("Back"), &PlaylistPanel::backRequested);
    bodyLayout->addLayout(buttons);

    m_list = new QListWidget(m_body);
    m_list->setObjectName(QStringLiteral("playlistList"));
    auto *delegate = new PlaylistDelegate(m_list);
    delegate->onBadgeClicked = [this](int row) { Q_EMIT countdownDialogRequested(row); };
    // Not inside the delegate's own event handling: the rows are rebuilt by the removal.
    delegate->onRemoveClicked = [this](int row) {
        QTimer::singleShot(0, this, [this, row] { Q_EMIT removeRequested(row); });
    };
    m_list->setItemDelegate(delegate);
    m_list->setMouseTracking(true);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QListWidgetItem *item = m_list->itemAt(pos);
        if (!item)
            return;
        // The row under the pointer must be selected before the menu opens, since its Move and
        // Remove entries click the panel's buttons and Remove reads the selected row.
        m_list->setCurrentItem(item);
        showMenu(m_list->row(item), m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { Q_EMIT rowActivated(m_list->row(item)); });
    // Waits until the drop is over, because a receiver that rebuilds the rows must not do so in
    // the middle of the model's move. The whole new order is sent as paths read from the items,
    // not as a from and a to. rebuildRows() clears and appends, which is not a move, so it does
    // not come back here.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        QTimer::singleShot(0, this, [this] {
            QStringList paths;
            for (int row = 0; row < m_list->count(); ++row)
                paths.append(m_list->item(row)->data(PlaylistPathRole).toString());
            Q_EMIT reorderRequested(paths);
        });
    });
    // The widget context limits Delete to the time when the list itself has the focus.
    auto *remove = new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { Q_EMIT removeRequested(selectedRow()); });
    bodyLayout->addWidget(m_list, 1);
    layout->addWidget(m_body, 1);

    m_grip = new GripWidget(this);
    m_grip->setObjectName(QStringLiteral("playlistGrip"));
    m_grip->setFixedSize(18, 18);
    m_grip->setCursor(Qt::SizeFDiagCursor);
    m_grip->hide();
    // The panel filters its own events so that moving by its surface and resizing by the grip run
    // through the same code in eventFilter().
    installEventFilter(this);
    m_grip->installEventFilter(this);
    m_workArea->installEventFilter(this);

    const QVariantList stored = prefs::playlistRect.read(*settings);
    // Needs all four numbers and the matching version, otherwise both settings are removed. A
    // rectangle below the minimum size is merely not used and stays saved until a drag overwrites
    // it.
    if (stored.size() == 4 && prefs::playlistRectVersion.read(*settings) == QLatin1String(kRectVersion)) {
        const QRect rect(stored.at(0).toInt(), stored.at(1).toInt(), stored.at(2).toInt(),
                         stored.at(3).toInt());
        if (rect.width() >= minimumWidth && rect.height() >= minimumHeight) {
            m_customRect = true;
            m_storedRect = rect;
        }
    } else {
        prefs::playlistRect.remove(*settings);
        prefs::playlistRectVersion.remove(*settings);
    }
    // The panel starts folded. This first call also creates m_animation and, through applyState(),
    // sets the first geometry.
    m_collapsed = false;
    setCollapsed(true, false);
}

// Before the first layout the work area can be empty, and the fixed size then gives rectFor()
// something to calculate with.
QSize PlaylistPanel::workSize() const {
    const QSize size = m_workArea->size();
    return size.isEmpty() ? QSize(800, 600) : size;
}

// Leaves m_titleAbove alone, so a rectangle can be asked for without changing which title is
// shown.
QRect PlaylistPanel::panelRect(bool collapsed) const {
    bool titleAbove = false;
    return rectFor(collapsed, &titleAbove);
}

// Works out the expanded rectangle first, as the tab takes its top left corner from it. In an area
// of 1200 by 800 with no stored rectangle, the wanted size is 450 by 280 and the position x 8, y
// 512, provided the minimum sizes are not larger.
QRect PlaylistPanel::rectFor(bool collapsed, bool *titleAbove) const {
    *titleAbove = false;
    const QSize area = workSize();
    const int W = area.width();
    const int H = area.height();
    const int wanted = m_customRect ? m_storedRect.width() : kDefaultWidth;
    // 35 percent of the area's height but at least 240: 800 gives 280, while 600 gives 210 and so
    // becomes 240.
    const int height = m_customRect ? m_storedRect.height() : std::max(240, H * 35 / 100);
    // The wanted size is first cut to the area less 16 pixels, then raised to the minimum, which
    // is itself capped by the area. In a small area the minimum therefore wins over the 16 pixels
    // of spare room.
    const int w0 = std::min(std::max(W - 16, tabWidth), wanted);
    const int h0 = std::min(std::max(H - 16, tabWidth), height);
    const int width = std::max(std::min(W, minimumWidth), w0);
    const int finalHeight = std::max(std::min(H, minimumHeight), h0);
    const int x = m_customRect ? m_storedRect.x() : kMargin;
    // Measured from the bottom, so the panel keeps its gap to the lower edge when the work area
    // changes height. With a gap of 8 and a height of 280, the top is at 512 in an area 800 high
    // and at 712 in one 1000 high.
    const int bottomOffset = m_customRect ? m_storedRect.y() : kMargin;
    const QRect expanded = pushedInside(QRect(x, H - bottomOffset - finalHeight, width, finalHeight), area);
    if (!collapsed)
        return expanded;

    // The 38 equals the layout's two margins of 5, the toggle's 24 and one spacing of 4. If the
    // title has no height yet, 70 is used for it.
    const int titleHeight = m_titleVertical->wantedSize().height();
    QRect tab = pushedInside(
        QRect(expanded.topLeft(), QSize(tabWidth, (titleHeight > 0 ? titleHeight : 70) + 38)), area);
    // Only the tab gives way to this rectangle, with 6 pixels of clearance around it; the expanded
    // panel may cover it.
    if (!m_avoidRect.isEmpty()) {
        const QRect strip = m_avoidRect.adjusted(-6, -6, 6, 6);
        if (tab.intersects(strip)) {
            // First attempt: the title goes above the toggle. The tab moves up by the title's
            // height plus the spacing of 4, exactly what the title takes up above the toggle, so
            // the toggle stays where it was on screen.
            const QRect up = tab.translated(0, -(titleHeight + 4));
            if (up.top() < 0 || up.intersects(strip)) {
                // If that leaves the area or still touches the strip, the tab goes above the
                // strip, or to its right when the space above is lower than the tab. QRect's
                // right() is the last pixel inside, hence the +1.
                if (strip.top() < tab.height())
                    tab.moveLeft(strip.right() + 1);
                else
                    tab.moveBottom(strip.top() - 1);
                // Staying inside the area ranks above keeping clear of the strip.
                tab = pushedInside(tab, area);
            } else {
                tab = up;
                *titleAbove = true;
            }
        }
    }
    return tab;
}

void PlaylistPanel::setAvoidRect(const QRect &rect) {
    if (rect == m_avoidRect)
        return;
    m_avoidRect = rect;
    relayout();
}

// Does nothing during a drag or an animation, as it would make the panel jump. Nothing is lost by
// that: commitRect() and applyState() work out the rectangle again at the end.
void PlaylistPanel::relayout() {
    if (m_drag != Drag::None || (m_animation && m_animation->state() == QAbstractAnimation::Running))
        return;
    setGeometry(rectFor(m_collapsed, &m_titleAbove));
    updateTitles();
    raise();
}

void PlaylistPanel::setCollapsed(bool collapsed, bool animate) {
    // Until m_animation exists, a call goes through even if the state is unchanged, so the first
    // one sets everything up.
    if (collapsed == m_collapsed && m_animation)
        return;
    m_collapsed = collapsed;
    m_toggle->setArrowType(collapsed ? Qt::RightArrow : Qt::LeftArrow);
    m_toggle->setToolTip(collapsed ? tr("Show PLAYLIST") : tr("Hide PLAYLIST"));
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(kAnimationMs);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        connect(m_animation, &QVariantAnimation::finished, this, &PlaylistPanel::applyState);
    }
    // Stopping midway emits no finished signal and leaves the geometry as it is, so a quick second
    // toggle starts from where the panel is now.
    m_animation->stop();
    if (!animate || !isVisible()) {
        applyState();
        return;
    }
    // The contents stay visible while the panel moves in either direction; applyState() hides them
    // at the end of a folding.
    m_body->show();
    m_title->show();
    m_name->show();
    m_titleVertical->hide();
    m_titleAboveLabel->hide();
    m_grip->hide();
    const QRect expanded = panelRect(false);
    // Holds the body at about its expanded size, so the moving edge uncovers or covers it instead
    // of squeezing its contents in each frame.
    m_body->setMinimumSize(expanded.size() - QSize(10, 44));
    raise();
    const QRect from = geometry();
    const QRect to = panelRect(collapsed);
    // Drops the previous run's connections. Its lambda still holds the old start and end
    // rectangles and would set the geometry in competition with the new one. finished goes with it
    // and is therefore connected again.
    m_animation->disconnect(this, nullptr);
    connect(m_animation, &QVariantAnimation::finished, this, &PlaylistPanel::applyState);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant &value) {
        const double t = value.toDouble();
        // Plain interpolation, since the easing is already in the value: from 450 to 50 at 0.5
        // gives 250, and at 1.0 the end value exactly.
        const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        setGeometry(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                    mix(from.height(), to.height()));
    });
    m_animation->start();
}

// The resting state for both directions, reached after an animation or directly without one.
void PlaylistPanel::applyState() {
    m_title->setVisible(!m_collapsed);
    m_name->setVisible(!m_collapsed);
    m_body->setVisible(!m_collapsed);
    m_grip->setVisible(!m_collapsed);
    // Undoes the size set for the animation, which would otherwise keep the body from shrinking
    // with the panel.
    m_body->setMinimumSize(0, 0);
    // Worked out again instead of taking the animation's end, because the work area or the
    // rectangle to avoid may have changed meanwhile.
    setGeometry(rectFor(m_collapsed, &m_titleAbove));
    updateTitles();
    raise();
}

void PlaylistPanel::updateTitles() {
    // Both vertical titles stay hidden while the animation runs. finished is emitted after the
    // running state has ended, so applyState() gets them shown.
    const bool tab = m_collapsed && !(m_animation && m_animation->state() == QAbstractAnimation::Running);
    m_titleVertical->setVisible(tab && !m_titleAbove);
    m_titleAboveLabel->setVisible(tab && m_titleAbove);
}

// The grip is not part of the layout; it has to be moved into the corner at each resize and raised
// above the body.
void PlaylistPanel::placeGrip() {
    m_grip->move(width() - m_grip->width() - 2, height() - m_grip->height() - 2);
    m_grip->raise();
}

void PlaylistPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeGrip();
}

bool PlaylistPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_workArea) {
        // The work area is only watched, so the event goes on to it.
        if (event->type() == QEvent::Resize)
            relayout();
        return false;
    }
    if (watched != this && watched != m_grip)
        return false;
    const bool animating = m_animation && m_animation->state() == QAbstractAnimation::Running;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The press is swallowed, because the animation sets the geometry in each frame and a drag
        // begun now would save a size from halfway.
        if (animating)
            return true;
        m_drag = watched == m_grip ? Drag::Resizing : Drag::Moving;
        // Global coordinates, since the panel moves under the pointer and local ones would shift
        // with it. Distances are measured from the press and not from the last event, so a panel
        // held at the edge follows again only when the pointer comes back.
        m_dragStartPos = mouse->globalPosition().toPoint();
        m_dragStartRect = geometry();
        return true;
    }
    case QEvent::MouseMove: {
        if (m_drag == Drag::None)
            return false;
        const QPoint d = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragStartPos;
        const QSize area = workSize();
        if (m_drag == Drag::Moving) {
            setGeometry(pushedInside(m_dragStartRect.translated(d), area));
        } else {
            const QPoint topLeft = m_dragStartRect.topLeft();
            // The minimum wins over the room left in the area. With the left edge at 700 in an
            // area 1000 wide, 300 is the limit unless minimumWidth is larger; the panel then
            // reaches past the edge until commitRect() lays it out again.
            const int w = std::max(minimumWidth, std::min(std::max(area.width() - topLeft.x(), minimumWidth),
                                                          m_dragStartRect.width() + d.x()));
            const int h =
                std::max(minimumHeight, std::min(std::max(area.height() - topLeft.y(), minimumHeight),
                                                 m_dragStartRect.height() + d.y()));
            setGeometry(QRect(topLeft, QSize(w, h)));
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_drag == Drag::None)
            return false;
        // A click without movement ends here as well, and makes the current rectangle the custom
        // one.
        commitRect();
        return true;
    default:
        return false;
    }
}

void PlaylistPanel::commitRect() {
    const bool resized = m_drag == Drag::Resizing;
    // Reset before the relayout() at the end, which returns early while a drag is on.
    m_drag = Drag::None;
    const QRect now = geometry();
    // Must be read before m_storedRect is overwritten, because panelRect() takes the expanded size
    // from it.
    const QSize kept = resized ? now.size() : panelRect(false).size();
    // rectFor() moved the tab up to make room for the title above the toggle; this takes that
    // share of the height off again before the position is saved.
    const int tabCorrection = m_collapsed && m_titleAbove ? now.height() - tabWidth : 0;
    const int H = workSize().height();
    // A moved tab keeps the expanded size for later; the tab's top left is the panel's.
    const int top = m_collapsed && m_titleAbove ? now.top() + tabCorrection : now.top();
    // The reverse of the calculation in rectFor(): top 512 and height 280 in an area 800 high give
    // 8. The result can be negative: a tab dropped at 700 gives -180, and rectFor() then pulls the
    // rectangle up to 520.
    m_storedRect = QRect(now.left(), H - top - kept.height(), kept.width(), kept.height());
    m_customRect = true;
    prefs::playlistRect.write(
        *m_settings, {m_storedRect.x(), m_storedRect.y(), m_storedRect.width(), m_storedRect.height()});
    // Written together with the rectangle, which the next start would otherwise discard.
    prefs::playlistRectVersion.write(*m_settings, QLatin1String(kRectVersion));
    relayout();
}

void PlaylistPanel::rebuildRows(const PlaylistDocument &document) {
    // Kept for showMenu(), which looks up the minutes later, so the document has to live as long
    // as the panel can open its menu.
    m_document = &document;
    // Read before clear() and restored by row number, not by path: after a removal the file that
    // moved up into the row is selected. If the row no longer exists, none is selected here.
    const int selected = selectedRow();
    m_list->clear();
    const QStringList &files = document.files();
    for (int row = 0; row < files.size(); ++row) {
        const QString &path = files.at(row);
        const bool exists = QFileInfo(path).isFile();
        const bool current = row == document.currentIndex();
        auto *item =
            new QListWidgetItem(QStringLiteral("%1%2. %3%4")
                                    .arg(current ? QStringLiteral("\u25B6 ") : QString())
                                    .arg(row + 1)
                                    .arg(QFileInfo(path).fileName(), exists ? QString() : tr("  (missing)")));
        item->setData(PlaylistPathRole, path);
        QString toolTip = path;
        // Zero minutes mean no countdown; the row then gets neither a badge nor a second tool tip
        // line.
        if (const int minutes = document.minutes(path); minutes > 0) {
            item->setData(PlaylistBadgeRole, QString(QStringLiteral("\u23F1 ") + tr("%1 min").arg(minutes) +
                                                     badgeSuffix(document.mode(path))));
            toolTip += QLatin1Char('\n') + modeLine(document.mode(path));
        }
        item->setToolTip(plaintext::toolTip(toolTip));
        // Missing comes before current, so a missing current file gets the missing colour and no
        // bold type, but keeps its arrow.
        if (!exists) {
            item->setForeground(theme::color(theme::missing));
        } else if (current) {
            item->setForeground(theme::color(theme::accent));
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        m_list->addItem(item);
    }
    if (selected >= 0 && selected < m_list->count())
        m_list->setCurrentRow(selected);
}

void PlaylistPanel::setIdentity(const QString &name, const QString &nameToolTip, const QString &saveToolTip) {
    m_name->setText(name);
    m_name->setToolTip(plaintext::toolTip(nameToolTip));
    m_saveButton->setToolTip(saveToolTip);
}

void PlaylistPanel::setBack(bool enabled, const QString &toolTip) {
    m_backButton->setEnabled(enabled);
    m_backButton->setToolTip(toolTip);
}

// A list can have a current item that is not selected, so both are tested; -1 stands for no
// selection.
int PlaylistPanel::selectedRow() const {
    return m_list->currentItem() && m_list->currentItem()->isSelected() ? m_list->currentRow() : -1;
}

// Rows outside the list are ignored and leave the selection as it was.
void PlaylistPanel::selectRow(int row) {
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
}

// The actions capture the row number and not the item. Their signals are handled while exec()
// runs, and item is not used after that, so a handler may rebuild the list.
void PlaylistPanel::showMenu(int row, const QPoint &globalPos) {
    QListWidgetItem *item = m_list->item(row);
    if (!item)
        return;
    const QString path = item->data(PlaylistPathRole).toString();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("playlistMenu"));
    QAction *play = menu.addAction(tr("Play this file"));
    // A missing file cannot be played, but its countdown can still be set and it can be moved or
    // removed.
    play->setEnabled(QFileInfo(path).isFile());
    connect(play, &QAction::triggered, this, [this, row] { Q_EMIT rowActivated(row); });
    menu.addSeparator();
    QMenu *countdown = menu.addMenu(tr("Countdown"));
    const int minutes = m_document ? m_document->minutes(path) : 0;
    for (int preset : kPresetMinutes) {
        QAction *action = countdown->addAction(tr("%1 min").arg(preset));
        action->setCheckable(true);
        action->setChecked(preset == minutes);
        connect(action, &QAction::triggered, this,
                [this, row, preset] { Q_EMIT countdownChosen(row, preset); });
    }
    countdown->addSeparator();
    connect(countdown->addAction(tr("Other...")), &QAction::triggered, this,
            [this, row] { Q_EMIT countdownDialogRequested(row); });
    // A choice of 0 minutes stands for removing the countdown, so it is offered only if there is
    // one.
    QAction *none = countdown->addAction(tr("No countdown"));
    none->setEnabled(minutes > 0);
    connect(none, &QAction::triggered, this, [this, row] { Q_EMIT countdownChosen(row, 0); });
    menu.addSeparator();
    QAction *up = menu.addAction(tr("Move up"));
    up->setEnabled(row > 0);
    // This entry, Move down and Remove click the panel's buttons, so menu and buttons share one
    // path. They ignore the row passed in and count on the caller having selected it.
    connect(up, &QAction::triggered, m_upButton, &QPushButton::click);
    QAction *down = menu.addAction(tr("Move down"));
    down->setEnabled(row + 1 < m_list->count());
    connect(down, &QAction::triggered, m_downButton, &QPushButton::click);
    connect(menu.addAction(tr("Remove")), &QAction::triggered, m_removeButton, &QPushButton::click);
    menu.exec(globalPos);
}
