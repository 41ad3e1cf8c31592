/*
 * Builds the operator's view from nested splitters, LIVE beside NEXT and the controls with the
 * page strip below, and redraws it from two stored values: the show's last state and the playlist
 * place. A change to either ends in refresh(), which updates captions, strip and blackout button
 * and, outside a playlist switch, asks for the next picture. That picture arrives later, through
 * the prepared channel for a page of this file or through renderedAhead for the next file's first
 * slide. The notes' splitters exist only after placeNotes(), so the notes have to be placed before
 * restoreLayout() for their saved sizes to be applied.
 */
#include "mainwindow/presenterpage.h"

#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "presentation/pagecanvas.h"
#include "presentation/show.h"
#include "reader/thumbnailmodel.h"
#include "reader/thumbnailview.h"
#include "settings/preferences.h"
#include "timer/timerpanel.h"
#include "widgets/controlbuttons.h"
#include "widgets/paintedicons.h"
#include "widgets/plaintext.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Height the strip opens to when no usable height was remembered from before it was collapsed.
const int kStripExpandedHeight = 200;

// The text is inserted as markup without escaping, so callers pass only captions that may be read
// as HTML.
QString statusText(const QString &text) {
    return QStringLiteral("<div style='font-size:13px;color:%1;'>%2</div>")
        .arg(theme::css(theme::muted), text);
}

// A caption over a canvas that takes the rest of the height.
QWidget *column(QWidget *parent, const char *captionName, const QString &caption, PageCanvas *canvas) {
    // The canvas ends up as a direct child of this box. keepLiveClearOf() relies on that: it takes
    // the canvas's parent as the column and shifts the contents through this layout's left margin.
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption, box);
    label->setObjectName(QLatin1String(captionName));
    layout->addWidget(label);
    canvas->setParent(box);
    layout->addWidget(canvas, 1);
    return box;
}

// The row of control buttons asks for the room of all its buttons, shown or not: the Next file
// button comes and goes with the playlist, and a row that widened for it would take the width from
// LIVE beside it, in the middle of a talk.
class ButtonRow final : public QWidget {
public:
    using QWidget::QWidget;

    // The base hint covers only the buttons the layout counts, so the hidden ones are added by
    // hand. isHidden() is true only for a button that was itself hidden, not for one whose window
    // is not shown yet, so no button is counted twice.
    QSize minimumSizeHint() const override {
        QSize size = QWidget::minimumSizeHint();
        const auto *row = qobject_cast<const QBoxLayout *>(layout());
        const QList<QPushButton *> buttons = findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
        for (const QPushButton *button : buttons) {
            if (!button->isHidden())
                continue;
            // The sheet's font and padding apply only once a button is polished.
            button->ensurePolished();
            // A hidden button 90 wide in a row with spacing 6 adds 96, exactly what the row would
            // grow by if it were shown.
            size.rwidth() += button->minimumSizeHint().width() + (row ? row->spacing() : 0);
        }
        return size;
    }
};

} // namespace

PresenterPage::PresenterPage(PdfService *service, const Show *show, ThumbnailModel *thumbnails,
                             Countdown *countdown, QSettings *settings, const QPixmap &logo, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_thumbnails(thumbnails)
    , m_settings(settings)
    , m_logo(logo)
    , m_show(show) {
    build(countdown);
    // The page number that comes with the image is ignored: what arrives on this channel goes into
    // NEXT. refreshNextAndFile() therefore cancels the channel when no page of this file follows.
    m_service->subscribe(channels::prepared, this,
                         [this](int, const QImage &image) { m_preparedCanvas->setImage(image, false, 1); });
    connect(m_service, &PdfService::renderedAhead, this,
            [this](const QString &path, int, const QImage &image) {
                // A result counts only while NEXT still waits for that file; one that comes after
                // the operator has stepped back finds the path cleared and is dropped. Comparing
                // as QFileInfo lets different spellings of one path match, and a null image leaves
                // the placeholder standing.
                if (!m_aheadPath.isEmpty() && QFileInfo(path) == QFileInfo(m_aheadPath) && !image.isNull())
                    m_preparedCanvas->setImage(image, false, 1);
            });
    // The state is only stored here; the labels stay empty until refresh() runs.
    m_state = show->state();
    connect(show, &Show::stateChanged, this, &PresenterPage::follow);
}

// The splitter is created without a parent and gets one where the caller places it.
QWidget *PresenterPage::page() const {
    return m_presenterSplitter;
}

void PresenterPage::build(Countdown *countdown) {
    m_presenterSplitter = new QSplitter(Qt::Vertical);
    m_presenterSplitter->setObjectName(QStringLiteral("presenterSplitter"));
    m_presenterSplitter->setChildrenCollapsible(false);

    m_liveNextSplitter = new QSplitter(Qt::Horizontal, m_presenterSplitter);
    m_liveNextSplitter->setObjectName(QStringLiteral("liveNextSplitter"));
    m_liveNextSplitter->setChildrenCollapsible(false);

    m_liveCanvas = new PageCanvas;
    m_liveCanvas->setObjectName(QStringLiteral("liveCanvas"));
    // However small the window, the controls beside LIVE must not squeeze it below NEXT.
    m_liveCanvas->setMinimumWidth(160);
    m_liveCanvas->setTopAligned(true);
    m_liveNextSplitter->addWidget(column(m_liveNextSplitter, "liveCaption", tr("LIVE"), m_liveCanvas));

    m_nextTimerSplitter = new QSplitter(Qt::Vertical, m_liveNextSplitter);
    m_nextTimerSplitter->setObjectName(QStringLiteral("nextTimerSplitter"));
    m_nextTimerSplitter->setChildrenCollapsible(false);
    m_preparedCanvas = new PageCanvas;
    m_preparedCanvas->setObjectName(QStringLiteral("preparedCanvas"));
    m_preparedCanvas->setTopAligned(true);
    // NEXT's picture is rendered for the canvas's exact pixel size, so a resize is passed on as
    // layoutChanged().
    m_preparedCanvas->installEventFilter(this);
    m_nextTimerSplitter->addWidget(column(m_nextTimerSplitter, "nextCaption", tr("NEXT"), m_preparedCanvas));

    auto *control = new QWidget(m_nextTimerSplitter);
    control->setObjectName(QStringLiteral("controlPanel"));
    auto *controlLayout = new QVBoxLayout(control);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout->setSpacing(6);
    m_fileLabel = new QLabel(control);
    m_fileLabel->setObjectName(QStringLiteral("fileLabel"));
    // A file name may contain characters such as < or &, which automatic format detection could
    // take for markup.
    m_fileLabel->setTextFormat(Qt::PlainText);
    m_fileLabel->setAlignment(Qt::AlignCenter);
    controlLayout->addWidget(m_fileLabel);
    auto *statusRow = new QHBoxLayout;
    m_liveLabel = new QLabel(control);
    m_liveLabel->setObjectName(QStringLiteral("liveLabel"));
    m_preparedLabel = new QLabel(control);
    m_preparedLabel->setObjectName(QStringLiteral("preparedLabel"));
    for (QLabel *label : {m_liveLabel, m_preparedLabel}) {
        label->setAlignment(Qt::AlignCenter);
        statusRow->addWidget(label, 1);
    }
    controlLayout->addLayout(statusRow);
    m_timerBar = new TimerPanel(countdown, control);
    controlLayout->addWidget(m_timerBar);
    auto *buttonRow = new ButtonRow(control);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    m_previousButton =
        makeControlButton(buttons, QStringLiteral("previousButton"), tr("Previous"), IconPrevious,
                          tr("Previous slide (or the last slide of the previous file)"));
    m_nextButton = makeControlButton(buttons, QStringLiteral("nextButton"), tr("Next"), IconNext,
                                     tr("Next slide (or the next file of the playlist)"));
    m_nextFileButton = makeControlButton(buttons, QStringLiteral("nextFileButton"), tr("Next file"),
                                         IconNextFile, tr("Switch to the next file of the playlist"));
    m_nextFileButton->hide();
    m_blackoutButton = makeControlButton(buttons, QStringLiteral("blackoutButton"), tr("Blackout"),
                                         IconBlackout, tr("Toggle blackout on the output"));
    m_blackoutButton->setCheckable(true);
    controlLayout->addWidget(buttonRow);
    m_nextTimerSplitter->addWidget(control);
    // Extra height goes to NEXT; the controls keep theirs.
    m_nextTimerSplitter->setStretchFactor(0, 1);
    m_nextTimerSplitter->setStretchFactor(1, 0);
    // NEXT must be readable at a glance; the controls below it take what they need.
    m_nextTimerSplitter->setSizes({420, 300});

    m_liveNextSplitter->addWidget(m_nextTimerSplitter);
    m_liveNextSplitter->setStretchFactor(0, 3);
    m_liveNextSplitter->setStretchFactor(1, 2);
    m_liveNextSplitter->setSizes({600, 450});

    m_pagesPanel = new QWidget(m_presenterSplitter);
    m_pagesPanel->setObjectName(QStringLiteral("pagesPanel"));
    auto *pagesLayout = new QVBoxLayout(m_pagesPanel);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(2);
    m_pagesHeader = new QWidget(m_pagesPanel);
    auto *header = new QHBoxLayout(m_pagesHeader);
    header->setContentsMargins(0, 0, 0, 0);
    m_pagesToggle = new QToolButton(m_pagesHeader);
    m_pagesToggle->setObjectName(QStringLiteral("pagesToggle"));
    m_pagesToggle->setArrowType(Qt::DownArrow);
    m_pagesToggle->setToolTip(tr("Hide PAGES"));
    header->addWidget(m_pagesToggle);
    header->addWidget(new QLabel(tr("PAGES  |  LIVE"), m_pagesHeader));
    header->addStretch(1);
    pagesLayout->addWidget(m_pagesHeader);
    m_thumbnailStrip = new ThumbnailView(m_thumbnails, Qt::Horizontal, m_pagesPanel);
    m_thumbnailStrip->setObjectName(QStringLiteral("thumbnailStrip"));
    pagesLayout->addWidget(m_thumbnailStrip, 1);

    // Both are children of this splitter already; adding them again moves them to the end and so
    // fixes their order. The stretch factors, the sizes and m_rememberedSizes[1] in
    // setPagesCollapsed() depend on the strip's panel being index 1.
    m_presenterSplitter->addWidget(m_liveNextSplitter);
    m_presenterSplitter->addWidget(m_pagesPanel);
    m_presenterSplitter->setStretchFactor(0, 3);
    m_presenterSplitter->setStretchFactor(1, 1);
    m_presenterSplitter->setSizes({620, 200});

    // The splitter decides the panel's height, so the animation moves the limit on it instead. The
    // limit has to be lifted once the strip is open, or the operator could not drag it any higher.
    m_pagesAnimation = new QPropertyAnimation(m_pagesPanel, "maximumHeight", this);
    m_pagesAnimation->setDuration(200);
    m_pagesAnimation->setEasingCurve(QEasingCurve::OutCubic);

    connect(m_pagesToggle, &QToolButton::clicked, this,
            [this] { setPagesCollapsed(!m_pagesCollapsed, m_presenterSplitter->window()->isVisible()); });
    connect(m_thumbnailStrip, &ThumbnailView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT stripPageClicked(index.row()); });
}

// The rectangle is in the coordinates of the given widget, which must be an ancestor of LIVE's
// column. An empty rectangle takes the inset away again.
void PresenterPage::keepLiveClearOf(const QRect &rect, const QWidget *coordinates) {
    constexpr int gap = 6;
    QWidget *column = m_liveCanvas->parentWidget();
    int inset = 0;
    if (!rect.isEmpty()) {
        // The column's outer rectangle is measured, which the inset does not change, so repeated
        // calls give the same result. With the column at 0 and 600 wide, a rectangle spanning 0 to
        // 39 gives an inset of 39 + 1 + 6 = 46; one starting at 250 lies past the first third,
        // 200, and gives none.
        const QRect live(column->mapTo(coordinates, QPoint(0, 0)), column->size());
        // Only what lies at the left edge; a tab moved into the middle stays where it was put.
        if (rect.intersects(live) && rect.left() - live.left() < live.width() / 3)
            inset = std::max(0, rect.right() + 1 + gap - live.left());
    }
    // Setting margins makes the layout run again, so an unchanged inset is left alone.
    if (column->layout()->contentsMargins().left() != inset)
        column->layout()->setContentsMargins(inset, 0, 0, 0);
}

// Can be called again to move the notes: adding them to one splitter takes them out of the other.
// The splitter with more than one child is thus the one that holds them, which saveLayout() tests.
void PresenterPage::placeNotes(QWidget *notes, bool underLive) {
    // At the first call LIVE and NEXT each move into a splitter of their own, which holds the
    // notes while they stand there.
    if (!m_liveNotesSplitter) {
        const auto wrap = [](QSplitter *host, Qt::Orientation orientation, const char *name) {
            auto *splitter = new QSplitter(orientation);
            splitter->setObjectName(QLatin1String(name));
            splitter->setChildrenCollapsible(false);
            // replaceWidget() hands the old column back hidden and without a parent; the new
            // splitter takes it over and show() makes it visible again. Index 0 is LIVE's column
            // in one host and NEXT's in the other, because build() adds them first.
            QWidget *column = host->replaceWidget(0, splitter);
            // The column's stretch in its splitter is its size policy's, which the new one takes.
            splitter->setSizePolicy(column->sizePolicy());
            splitter->addWidget(column);
            column->show();
            return splitter;
        };
        // Both splitters are made together, so a test of the first one also answers for the
        // second.
        m_liveNotesSplitter = wrap(m_liveNextSplitter, Qt::Vertical, "liveNotesSplitter");
        m_nextNotesSplitter = wrap(m_nextTimerSplitter, Qt::Horizontal, "nextNotesSplitter");
    }
    QSplitter *host = underLive ? m_liveNotesSplitter : m_nextNotesSplitter;
    host->addWidget(notes);
    // NEXT keeps most of its column, so that it stays readable beside LIVE.
    host->setStretchFactor(0, 2);
    host->setStretchFactor(1, 1);
    notes->show();
}

// restoreState() refuses data it cannot read, such as an empty array, and the sizes set in build()
// then stay.
void PresenterPage::restoreLayout() {
    m_liveNextSplitter->restoreState(prefs::presenterHorizontalSplit.read(*m_settings));
    m_presenterSplitter->restoreState(prefs::presenterVerticalSplit.read(*m_settings));
    m_nextTimerSplitter->restoreState(prefs::presenterRightSplit.read(*m_settings));
    if (m_liveNotesSplitter) {
        m_liveNotesSplitter->restoreState(prefs::notesUnderLiveSplit.read(*m_settings));
        m_nextNotesSplitter->restoreState(prefs::notesBesideNextSplit.read(*m_settings));
    }
    // Collapsing comes after the vertical split is restored, because it remembers the splitter's
    // state at that moment as the one to return to. The other way round it would remember the
    // default sizes.
    if (prefs::pagesCollapsed.read(*m_settings))
        setPagesCollapsed(true, false);
}

void PresenterPage::saveLayout() {
    prefs::presenterHorizontalSplit.write(*m_settings, m_liveNextSplitter->saveState());
    // Only the splitter that holds the notes has sizes worth keeping.
    if (m_liveNotesSplitter && m_liveNotesSplitter->count() > 1)
        prefs::notesUnderLiveSplit.write(*m_settings, m_liveNotesSplitter->saveState());
    if (m_nextNotesSplitter && m_nextNotesSplitter->count() > 1)
        prefs::notesBesideNextSplit.write(*m_settings, m_nextNotesSplitter->saveState());
    // A collapsed strip would store the collapsed split; the expanded one is what comes back.
    if (!m_pagesCollapsed)
        prefs::presenterVerticalSplit.write(*m_settings, m_presenterSplitter->saveState());
    prefs::presenterRightSplit.write(*m_settings, m_nextTimerSplitter->saveState());
}

// The strip is not scrolled while the page is inactive. The value -2 matches neither a page nor
// the -1 for none, so on activation the live page counts as changed and the strip moves to it.
void PresenterPage::setActive(bool active) {
    m_active = active;
    if (active) {
        m_stripLivePage = m_stripCurrentPage = -2;
        scrollStripTo(m_state.shown, m_state.current);
    }
}

// NEXT is emptied in either case; only LIVE can keep its last frame.
void PresenterPage::documentClosed(bool keepLiveFrame) {
    if (!keepLiveFrame)
        m_liveCanvas->setImage(QImage(), false, 1);
    m_preparedCanvas->setImage(QImage(), false, 1);
}

void PresenterPage::follow(const ShowState &state) {
    m_state = state;
    refresh();
}

void PresenterPage::setPlaylistPlace(const PlaylistPlace &place) {
    // An equal place stops here, since each refresh may ask for another render.
    if (place == m_place)
        return;
    m_place = place;
    refresh();
}

void PresenterPage::refresh() {
    const ShowState &status = m_state;
    const bool loaded = status.loaded();
    if (m_active)
        scrollStripTo(status.shown, status.current);

    // The banner stands outside the switching test below, so a blackout shows at once even while
    // another file loads.
    m_liveCanvas->setBannerText(status.blackout ? tr("BLACKOUT") + u'\n' + tr("external display is blank")
                                                : QString());
    // While a playlist switch loads, the audience still sees the file being left: LIVE, NEXT and
    // the file name keep telling the operator about it until the next file is open.
    if (!m_place.switching) {
        m_liveCanvas->setLogo(loaded ? QPixmap() : m_logo);
        // Pages count from zero, so shown 4 of 20 reads "5 / 20". The text is kept in a member
        // because the label is rebuilt during a switch too, when the blackout caption may change
        // but the position must still be that of the file being left.
        m_livePosition = tr("%1 / %2").arg(status.shown + 1).arg(status.pages);
        // In the caption's small type: in the figures' size the note would widen the column
        // beside LIVE and squeeze the operator's view of the audience's slide.
        if (status.failed != -1)
            m_livePosition += QStringLiteral("<span style='font-size:13px;'>%1</span>")
                                  .arg(tr("  -  page %1 could not be shown").arg(status.failed + 1));
    }
    m_liveLabel->setText(statusText(status.blackout ? tr("LIVE  -  BLACKOUT") : tr("LIVE")) + m_livePosition);
    if (!m_place.switching)
        refreshNextAndFile();

    // Without the blocker, setChecked() would emit toggled() as though the operator had pressed
    // the button.
    const QSignalBlocker block(m_blackoutButton);
    m_blackoutButton->setChecked(status.blackout);
    m_blackoutButton->setText(status.blackout ? tr("Resume") : tr("Blackout"));
    m_blackoutButton->setIcon(paintedIcon(status.blackout ? IconResume : IconBlackout));
}

void PresenterPage::refreshNextAndFile() {
    const ShowState &status = m_state;
    const bool loaded = status.loaded();

    // NEXT follows the page chosen last, even if its frame is not live yet. With current 7 and
    // shown 5 the base is 7: page index 8 is rendered and the label reads 9.
    const int base = status.current != -1 ? status.current : status.shown;
    QString nextText;
    if (base + 1 >= status.pages || base + 1 < 0) {
        // A page still being rendered must not land on top of the next file's slide or the END
        // text.
        m_service->cancel(channels::prepared.name);
        nextText = !loaded ? tr("-") : m_place.nextFile > 0 ? tr("FILE %1").arg(m_place.nextFile) : tr("END");
        // The playlist goes on with the next file's first slide: NEXT shows it, rendered beside
        // this file, and the switch then starts from it.
        const QString ahead = loaded ? m_place.nextFilePath : QString();
        // The picture is cleared only when the file ahead changes or there is none. A refresh for
        // the same file keeps it, so NEXT does not go blank each time the state changes.
        if (ahead != m_aheadPath || ahead.isEmpty())
            m_preparedCanvas->setImage(QImage(), false, 1);
        // Set before the request below, because the renderedAhead handler compares the result's
        // path with it.
        m_aheadPath = ahead;
        m_preparedCanvas->setPlaceholderText(!loaded ? QString() : ahead.isEmpty() ? tr("END") : nextText);
        if (!ahead.isEmpty())
            m_show->renderFileAhead(ahead);
    } else {
        // From here on a late picture of the next file is dropped by the handler.
        m_aheadPath.clear();
        nextText = QString::number(base + 2);
        m_preparedCanvas->setPlaceholderText(QString());
        // The render is asked for in device pixels: a canvas 400 wide on a screen with ratio 1.5
        // needs 600.
        const qreal dpr = m_presenterSplitter->window()->devicePixelRatioF();
        const QSize size(qRound(m_preparedCanvas->width() * dpr), qRound(m_preparedCanvas->height() * dpr));
        m_service->render(channels::prepared.name, base + 1, size, 0, channels::prepared.priority);
    }
    m_preparedLabel->setText(statusText(tr("NEXT")) + nextText);

    // A position of 0 or less means the file has no place in the playlist, and its name stands
    // alone. The name is filled in last, so a "%1" inside it is not taken for a placeholder.
    const QString fileName = QFileInfo(status.documentPath).fileName();
    m_fileLabel->setText(
        !loaded ? QString()
        : m_place.position <= 0
            ? fileName
            : tr("FILE %1 / %2  -  %3").arg(m_place.position).arg(m_place.count).arg(fileName));
    m_fileLabel->setToolTip(loaded ? plaintext::toolTip(status.documentPath) : QString());
}

// Remembers the page the operator picked, so that scrollStripTo() marks it without centring it. -1
// stands for none.
void PresenterPage::stripClicked(int page) {
    m_stripClickedPage = page;
}

void PresenterPage::scrollStripTo(int livePage, int currentPage) {
    int target = -1;
    // A change of the live page takes precedence over a change of the chosen one.
    if (livePage != m_stripLivePage)
        target = livePage;
    else if (currentPage != m_stripCurrentPage)
        target = currentPage;
    // Stored before the early return, so that a change to "no page" is remembered as well.
    m_stripLivePage = livePage;
    m_stripCurrentPage = currentPage;
    if (target < 0)
        return;
    // A page picked on the strip is under the pointer already: centring it, when it is chosen and
    // again when its frame goes live, would pull the strip away from the operator's hand.
    const bool picked = target == m_stripClickedPage;
    // The pick has to survive two calls. With 3 live and 8 clicked, the first call has 8 as the
    // chosen page and keeps the mark, as 3 is still live; the second has 8 live and clears it. A
    // move to another page clears it at once.
    if (!picked || livePage == m_stripClickedPage)
        m_stripClickedPage = -1;
    m_thumbnailStrip->setCurrentPage(target, !picked);
}

// Does nothing if the strip is in the wanted state already. The preference is written at the
// start, so it is right even if the animation is interrupted.
void PresenterPage::setPagesCollapsed(bool collapsed, bool animate) {
    if (collapsed == m_pagesCollapsed)
        return;
    const bool shown = m_presenterSplitter->window()->isVisible();
    // In the middle of an animation the sizes are passing values, so the ones remembered earlier
    // are kept.
    if (collapsed && m_pagesAnimation->state() != QAbstractAnimation::Running) {
        // Before the window is first shown the splitter has no geometry, so its sizes mean nothing
        // yet; its state still holds the sizes it was given.
        m_rememberedState = m_presenterSplitter->saveState();
        m_rememberedSizes = shown ? m_presenterSplitter->sizes() : QList<int>();
    }
    m_pagesCollapsed = collapsed;
    prefs::pagesCollapsed.write(*m_settings, collapsed);
    m_pagesToggle->setArrowType(collapsed ? Qt::UpArrow : Qt::DownArrow);
    m_pagesToggle->setToolTip(collapsed ? tr("Show PAGES") : tr("Hide PAGES"));

    const int collapsedHeight = m_pagesHeader->sizeHint().height() + 6;
    int target = collapsedHeight;
    if (!collapsed) {
        target = kStripExpandedHeight;
        // A remembered height counts only if it exceeds the collapsed one: with 30 collapsed, 240
        // is used as it is, while 20 or an empty list falls back to 200.
        if (m_rememberedSizes.size() == 2 && m_rememberedSizes[1] > collapsedHeight)
            target = m_rememberedSizes[1];
    }
    // On collapsing, the strip is hidden only at the end, so it stays visible while it slides. On
    // expanding, the height limit goes first, because restoreState() cannot make the panel taller
    // than its maximum. The -2 values make the next refresh bring the live page into view again.
    auto finish = [this, collapsed, collapsedHeight] {
        if (collapsed) {
            m_thumbnailStrip->hide();
            m_pagesPanel->setMaximumHeight(collapsedHeight);
        } else {
            m_pagesPanel->setMaximumHeight(QWIDGETSIZE_MAX);
            m_thumbnailStrip->show();
            if (!m_rememberedState.isEmpty())
                m_presenterSplitter->restoreState(m_rememberedState);
            m_stripLivePage = m_stripCurrentPage = -2;
        }
    };
    m_pagesAnimation->stop();
    if (!animate) {
        finish();
        return;
    }
    // Drops the previous run's handler. It captured the opposite direction and would otherwise run
    // too when this animation ends, undoing the result.
    m_pagesAnimation->disconnect(this);
    connect(m_pagesAnimation, &QPropertyAnimation::finished, this, finish);
    // Starting from the present height lets a toggle in mid-animation turn back from where the
    // panel stands, without a jump.
    m_pagesAnimation->setStartValue(m_pagesPanel->height());
    m_pagesAnimation->setEndValue(target);
    m_pagesAnimation->start();
}

// Only watches: the base class returns false, so the canvas still gets its resize event.
bool PresenterPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_preparedCanvas && event->type() == QEvent::Resize)
        Q_EMIT layoutChanged();
    return QObject::eventFilter(watched, event);
}
