/*
 * Shows the notes of the live slide in a stack of three pages: formatted text, an editor and a
 * picture of the notes part of a PDF page. The room holds the state; its signals lead to
 * refresh(), refreshSources() and applyTextSize(), which read it back into the widgets. Typing
 * goes to the room at once and returns as a signal, which refresh() must not let disturb the
 * editor. Pictures are asked of the service for a slide and width and arrive later in
 * showPicture(), so the last request is remembered to avoid repeats.
 */
#include "notesdesk/notespanel.h"

#include "notes/notesroom.h"
#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "settings/preferences.h"
#include "widgets/theme.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &tip) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tip);
    // A click leaves the keyboard focus where it was, for instance in the editor.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

NotesPanel::NotesPanel(NotesRoom *room, PdfService *service, bool underLive, QWidget *parent)
    : QWidget(parent)
    , m_room(room)
    , m_service(service)
    , m_underLive(underLive) {
    setObjectName(QStringLiteral("notesPanel"));
    // The widgets and menu must exist before the room is connected, because the slots use them
    // without checking.
    build();
    buildMenu();
    connect(m_room, &NotesRoom::liveNotesChanged, this, &NotesPanel::refresh);
    connect(m_room, &NotesRoom::sourcesChanged, this, &NotesPanel::refreshSources);
    connect(m_room, &NotesRoom::textSizeChanged, this, &NotesPanel::applyTextSize);
    if (m_service)
        m_service->subscribe(channels::notes, this,
                             [this](int slide, const QImage &image) { showPicture(slide, image); });
    // Signals sent before the panel existed were missed, so the present state is fetched once by
    // hand.
    applyTextSize(m_room->textSize());
    refreshSources();
    refresh();
}

void NotesPanel::build() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *header = new QHBoxLayout;
    auto *caption = new QLabel(tr("NOTES"), this);
    caption->setObjectName(QStringLiteral("notesCaption"));
    header->addWidget(caption);
    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("notesBanner"));
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setStyleSheet(QStringLiteral("color:%1;").arg(theme::css(theme::muted)));
    // One line however long: the full text is in its tool tip.
    m_banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_banner, 1);
    m_smaller = toolButton(this, "notesSmaller", tr("A-"), tr("Smaller notes text"));
    m_bigger = toolButton(this, "notesBigger", tr("A+"), tr("Bigger notes text"));
    m_edit = toolButton(this, "notesEdit", tr("Edit"), tr("Write your own notes for this slide"));
    m_edit->setCheckable(true);
    for (QToolButton *button : {m_smaller, m_bigger, m_edit})
        header->addWidget(button);
    layout->addLayout(header);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("notesProblem"));
    // A label would otherwise guess whether its text is HTML, and this one may hold file names and
    // error texts from outside.
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color:%1;").arg(theme::css(theme::warningText)));
    m_problem->hide();
    layout->addWidget(m_problem);

    m_stack = new QStackedWidget(this);
    m_view = new QTextBrowser(m_stack);
    m_view->setObjectName(QStringLiteral("notesText"));
    // A click on a link in the notes must not make the browser leave them for the link's target.
    m_view->setOpenLinks(false);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setPlaceholderText(tr("No notes for this slide."));
    m_stack->addWidget(m_view);
    m_editor = new QPlainTextEdit(m_stack);
    m_editor->setObjectName(QStringLiteral("notesEditor"));
    m_editor->setPlaceholderText(tr("Notes for this slide: plain text, *emphasis*, **bold**, - lists"));
    // A clicker's page keys still move the slides while the operator writes here.
    m_editor->setProperty("pageKeysToShow", true);
    m_stack->addWidget(m_editor);
    m_pictureArea = new QScrollArea(m_stack);
    m_pictureArea->setObjectName(QStringLiteral("notesPicture"));
    m_pictureArea->setFocusPolicy(Qt::NoFocus);
    m_pictureArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The picture is drawn for the viewport's width, which a scroll bar that comes and goes with
    // the picture's height would change again.
    m_pictureArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_picture = new QLabel(m_pictureArea);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet(QStringLiteral("color:%1;").arg(theme::css(theme::muted)));
    m_pictureArea->setWidget(m_picture);
    // The label keeps the size showPicture() gives it; fitted to the viewport, an enlarged picture
    // could not be scrolled.
    m_pictureArea->setWidgetResizable(false);
    m_stack->addWidget(m_pictureArea);
    layout->addWidget(m_stack, 1);

    connect(m_smaller, &QToolButton::clicked, m_room, &NotesRoom::smallerText);
    connect(m_bigger, &QToolButton::clicked, m_room, &NotesRoom::biggerText);
    connect(m_edit, &QToolButton::toggled, this, &NotesPanel::setEditing);
    // Runs on each change in the editor, so code that fills the editor itself blocks its signals
    // first.
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_room->setWrittenText(m_editor->toPlainText()); });
}

void NotesPanel::buildMenu() {
    m_menu = new QMenu(tr("Notes"), this);
    m_menu->setObjectName(QStringLiteral("notesMenu"));
    m_sourceMenu = m_menu->addMenu(tr("Notes source"));
    m_sourceMenu->setObjectName(QStringLiteral("notesSourceMenu"));
    connect(m_sourceMenu, &QMenu::aboutToShow, this, &NotesPanel::refreshSources);
    m_wholePages = m_menu->addAction(tr("Show the pages whole: they hold no notes"));
    m_wholePages->setObjectName(QStringLiteral("notesWholePages"));
    m_wholePages->setCheckable(true);
    // Connected to triggered, which setChecked() does not send: refreshSources() can set the tick
    // without calling back into the room.
    connect(m_wholePages, &QAction::triggered, m_room, &NotesRoom::setWholePages);
    m_menu->addSeparator();
    auto *places = new QActionGroup(m_menu);
    QAction *beside = m_menu->addAction(tr("Notes beside NEXT"));
    QAction *under = m_menu->addAction(tr("Notes under LIVE"));
    for (QAction *place : {beside, under}) {
        place->setCheckable(true);
        places->addAction(place);
    }
    (m_underLive ? under : beside)->setChecked(true);
    // Connected after the first setChecked(), so building the menu announces no choice. The group
    // is exclusive, so picking the other place switches this action off and the one connection
    // reports both.
    connect(under, &QAction::toggled, this, [this](bool on) {
        m_underLive = on;
        Q_EMIT placementChosen(on);
    });
    m_menu->addSeparator();
    m_menu->addAction(tr("Bigger notes text"), m_room, &NotesRoom::biggerText);
    m_menu->addAction(tr("Smaller notes text"), m_room, &NotesRoom::smallerText);
}

void NotesPanel::refreshSources() {
    m_banner->setText(m_room->banner());
    m_banner->setToolTip(m_room->banner());
    m_problem->setText(m_room->problem());
    m_problem->setVisible(!m_room->problem().isEmpty());
    // The entries are built anew each time, so the tick and the enabled state come straight from
    // the room. Sources the document lacks are listed but greyed out.
    m_sourceMenu->clear();
    auto *group = new QActionGroup(m_sourceMenu);
    for (NotesSource source : notessource::all()) {
        if (source == NotesSource::None)
            continue;
        QAction *item = m_sourceMenu->addAction(notessource::name(source));
        item->setCheckable(true);
        item->setChecked(source == m_room->source());
        item->setEnabled(m_room->foundSources().contains(source));
        group->addAction(item);
        connect(item, &QAction::triggered, m_room, [this, source] { m_room->chooseSource(source); });
    }
    m_sourceMenu->setEnabled(!m_room->foundSources().isEmpty());
    m_wholePages->setEnabled(m_room->pagesHoldNotes());
    m_wholePages->setChecked(m_room->wholePages());
    m_edit->setEnabled(m_room->canWrite());
    // Unchecking leads through setEditing(false), which takes the editor away once there is
    // nothing it could write to, such as after the document closes.
    if (!m_room->canWrite() && m_edit->isChecked())
        m_edit->setChecked(false);
}

void NotesPanel::applyTextSize(int points) {
    const QString size = QStringLiteral("font-size:%1pt;").arg(points);
    m_view->setStyleSheet(size);
    m_editor->setStyleSheet(size);
    // The picture's width depends on the text size too, so a new one may be needed.
    askForPicture();
}

// Gives a null image while text or the editor is shown, and also while the picture label holds its
// "no notes" text.
QImage NotesPanel::picture() const {
    if (m_stack->currentWidget() != m_pictureArea)
        return {};
    return m_picture->pixmap().toImage();
}

// At the default text size the notes part fills the panel's width; a bigger size enlarges it by
// as much as it enlarges text, and the panel scrolls. Smaller than the width it never gets.
void NotesPanel::askForPicture() {
    const LiveNotes live = m_room->liveNotes();
    if (!m_service || notessource::isText(live.source) || live.source == NotesSource::None || live.page < 0)
        return;
    const int fallback = prefs::notesTextSize(QString()).fallback();
    // With a default size of 18, size 24 gives a zoom of 1.33, and a viewport 300 wide on a screen
    // of ratio 2 asks for 800 pixels. Size 12 would give 0.67 and is held at 1.
    const double zoom = std::max(1.0, double(m_room->textSize()) / fallback);
    const qreal ratio = devicePixelRatioF();
    const int width = qRound(m_pictureArea->viewport()->width() * zoom * ratio);
    // A panel not laid out yet has no width to draw for, and a request equal to the last one is
    // not repeated. Setting m_askedSlide to -1 elsewhere forces a new request.
    if (width <= 0 || (live.page == m_askedSlide && width == m_askedWidth))
        return;
    m_askedSlide = live.page;
    m_askedWidth = width;
    // As wide as asked, as high as the notes part is for that width.
    m_service->renderNotes(QString(channels::notes.name), live.page, QSize(width, width * 8),
                           channels::notes.priority);
}

void NotesPanel::showPicture(int slide, const QImage &image) {
    // Pictures arrive some time after they were asked for; one for a slide already left is
    // dropped.
    if (slide != m_room->liveNotes().page)
        return;
    if (image.isNull()) {
        m_picture->setPixmap(QPixmap());
        m_picture->setText(tr("No notes for this slide."));
        m_picture->adjustSize();
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // The image was asked for in device pixels: 800 of them at ratio 2 are shown 400 wide, sharp
    // and at the intended size.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_picture->setText(QString());
    m_picture->setPixmap(pixmap);
    m_picture->resize(pixmap.deviceIndependentSize().toSize());
}

void NotesPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A new panel width means a new picture width; askForPicture() returns at once when the source
    // has no picture.
    askForPicture();
}

void NotesPanel::setEditing(bool editing) {
    if (editing && m_room->canWrite()) {
        m_room->chooseSource(NotesSource::NotesFile);
        {
            // Loading the stored text is not writing, so it must not reach setWrittenText().
            const QSignalBlocker block(m_editor);
            m_editor->setPlainText(m_room->writtenText());
        }
        m_stack->setCurrentWidget(m_editor);
        m_editor->setFocus();
        return;
    }
    // Leaving the editor saves at once instead of waiting for the timer.
    m_room->saveNow();
    m_stack->setCurrentWidget(m_view);
    // No slide has this number, and -1 already means no live slide, so refresh() fills the view
    // again even on the same page.
    m_shownPage = -2;
    refresh();
}

void NotesPanel::refresh() {
    m_edit->setEnabled(m_room->canWrite());
    const LiveNotes live = m_room->liveNotes();
    // While the editor is open each keystroke comes back here through the room. Filling the editor
    // again would throw the cursor to the start, so it happens only when the slide has changed and
    // its text differs; overlay steps that share a label leave the cursor alone.
    if (m_stack->currentWidget() == m_editor) {
        // The operator's own words stay as typed; a page turn brings the next slide's.
        if (live.page != m_shownPage && m_editor->toPlainText() != m_room->writtenText()) {
            const QSignalBlocker block(m_editor);
            m_editor->setPlainText(m_room->writtenText());
        }
        m_shownPage = live.page;
        return;
    }
    if (!notessource::isText(live.source) && live.source != NotesSource::None) {
        m_shownPage = -2;
        if (m_stack->currentWidget() != m_pictureArea) {
            m_stack->setCurrentWidget(m_pictureArea);
            // Forgets the last request, so a picture is asked for even if slide and width are as
            // before.
            m_askedSlide = -1;
        }
        // Must come before askForPicture(), which sets m_askedSlide to the live slide; a mere
        // change of size then keeps the scroll position.
        if (live.page != m_askedSlide)
            m_pictureArea->verticalScrollBar()->setValue(0);
        askForPicture();
        return;
    }
    // Back from the picture to text: the pending render is cancelled, as its result would no
    // longer be seen.
    if (m_stack->currentWidget() == m_pictureArea) {
        m_stack->setCurrentWidget(m_view);
        m_askedSlide = -1;
        if (m_service)
            m_service->cancel(QString(channels::notes.name));
    }
    // The signal also comes when the shown text is unchanged; returning here spares the reader a
    // new layout of the text.
    if (live.page == m_shownPage && live.text == m_shownText && live.markdown == m_shownMarkdown)
        return;
    const bool samePage = live.page == m_shownPage;
    m_shownPage = live.page;
    m_shownText = live.text;
    m_shownMarkdown = live.markdown;
    if (live.markdown)
        m_view->document()->setMarkdown(live.text, QTextDocument::MarkdownNoHTML);
    else
        m_view->setPlainText(live.text);
    // Only another slide starts at the top; new text for the same slide does not send the reader
    // back there.
    if (!samePage)
        m_view->verticalScrollBar()->setValue(0);
}

void NotesPanel::scrollNotes(int direction) {
    QAbstractScrollArea *area = m_view;
    if (m_stack->currentWidget() == m_editor)
        area = m_editor;
    else if (m_stack->currentWidget() == m_pictureArea)
        area = m_pictureArea;
    QScrollBar *bar = area->verticalScrollBar();
    // Most of a screenful, so the line read last stays in sight.
    const int step = qMax(1, area->viewport()->height() * 4 / 5);
    // A direction above 0 goes down, any other goes up; the bar itself stops at its ends. In the
    // text view a viewport 500 pixels high moves by 400.
    bar->setValue(bar->value() + (direction > 0 ? step : -step));
}
