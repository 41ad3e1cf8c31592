/*
 * Builds the frame of the control window: the reader and presenter pages, the tool bar, the status
 * bar and the central area that holds both pages. buildUi() sets the order, since later steps use
 * what earlier ones made: the tool bar takes controls from the reader page, and the menus and
 * dialogs built last take the pages, the pointer and the tool bar's buttons. The page overview is
 * wired here too: a picked page goes to the page jumps, which call back into the playlist when the
 * page lies in another file.
 */
#include "mainwindow/mainwindow.h"

#include "mainwindow/aboutdialog.h"
#include "mainwindow/playlistroom.h"
#include "mainwindow/presenterpage.h"
#include "mainwindow/readerpage.h"
#include "overview/overviewgrid.h"
#include "overview/pagejumps.h"
#include "playlist/playlistdocument.h"
#include "pointer/slidepointer.h"
#include "presentation/outputwindow.h"
#include "presentation/presentation.h"
#include "presentation/show.h"
#include "reader/scrollview.h"
#include "reader/thumbnailmodel.h"
#include "version.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The object name is more than a label for the style sheet: the menus find a button by it to click
// it, so renaming one silently disconnects its menu item.
QPushButton *makeCheckableButton(QWidget *parent, const char *objectName, const QString &text) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setCheckable(true);
    return button;
}

// The style sheet sets a bold font on the checked output button only while painting, so the size
// hint measured with the plain font would clip the longer "ON" text with its resolution.
class OutputButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Adds only the difference between the bold and the plain width of the text to the normal
    // hint. With a plain text of 100 pixels and a bold one of 108, the checked button asks for 8
    // pixels more; unchecked, it keeps the plain hint.
    QSize sizeHint() const override {
        QSize size = QPushButton::sizeHint();
        if (isChecked()) {
            QFont bold = font();
            bold.setBold(true);
            size.rwidth() +=
                QFontMetrics(bold).horizontalAdvance(text()) - fontMetrics().horizontalAdvance(text());
        }
        return size;
    }
};

} // namespace

// Run once while the window is set up. The order of the steps matters, because constructors and
// builders further down receive members that are set further up.
void MainWindow::buildUi() {
    // Loaded before the pages, because both take it in their constructors, and the tool bar scales
    // its own copy.
    m_logo = QPixmap(QStringLiteral(":/logo.png"));
    m_reader = new ReaderPage(m_service.get(), m_show.get(), m_thumbnails.get(), m_output.get(), m_settings,
                              m_logo, this);
    m_presenter = new PresenterPage(m_service.get(), m_show.get(), m_thumbnails.get(), m_countdown,
                                    m_settings, m_logo, this);
    // Both canvases belong to the pages, so the show can learn of them only once the pages exist.
    m_show->addMirror(m_presenter->liveCanvas());
    m_show->addOverlay(m_reader->outputMirror(), Show::Layer::ReaderMirror);
    // A child of the show, so it goes before the show and the output it draws on.
    m_pointer =
        new SlidePointer(m_service.get(), m_show.get(), m_presenter->liveCanvas(), m_settings, m_show.get());
    // After the reader page, whose controls go into the bar, and before the menus, which look up
    // the mode button while they are being constructed.
    buildToolBar();

    m_displayInfo = new QLabel(this);
    m_displayInfo->setObjectName(QStringLiteral("displayInfo"));
    // Permanent widgets stay visible while showMessage() puts up a temporary text, such as the
    // five-second messages of the page jumps.
    statusBar()->addPermanentWidget(m_displayInfo);
    auto *version = new QLabel(tr("v%1").arg(QLatin1String(korlamiVersion)), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    statusBar()->addPermanentWidget(version);

    auto *workArea = new QWidget(this);
    workArea->setObjectName(QStringLiteral("workArea"));
    auto *workLayout = new QVBoxLayout(workArea);
    workLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(workArea);

    m_rootSplitter = new QSplitter(Qt::Horizontal, workArea);
    m_rootSplitter->setObjectName(QStringLiteral("rootSplitter"));
    m_rootSplitter->setChildrenCollapsible(false);
    workLayout->addWidget(m_rootSplitter);

    m_centralStack = new QStackedWidget(m_rootSplitter);
    // The first widget added becomes the current one, so the stack starts on the reader at index
    // 0; the presenter area follows at index 1.
    m_centralStack->addWidget(m_reader->page());
    // The presenter's work area: the page fills it, the floating playlist panel lies over it.
    m_presenterArea = new QWidget(m_centralStack);
    m_presenterArea->setObjectName(QStringLiteral("presenterArea"));
    auto *presenterLayout = new QVBoxLayout(m_presenterArea);
    presenterLayout->setContentsMargins(0, 0, 0, 0);
    // Only the page goes into the layout. Other children of the area are not placed by it, which
    // lets them lie over the page.
    presenterLayout->addWidget(m_presenter->page());
    m_centralStack->addWidget(m_presenterArea);
    // Over the desk, the playlist panel included.
    m_overview = new OverviewGrid(m_thumbnails.get(), m_presenterArea);
    m_jumps = new PageJumps(m_service.get(), m_show.get(), m_show.get());
    // Another playlist file's page is reached as the playlist switches files.
    m_jumps->setFileSwitch([this](const QString &document, int page) {
        // The number is -1 both while there is no playlist room yet and when the document is not
        // in the playlist. Either way false reports that no switch took place.
        const int file = m_playlist ? int(m_playlist->document()->files().indexOf(document)) : -1;
        if (file < 0)
            return false;
        m_playlist->openPlaylistEntry(file, page);
        return true;
    });
    // A file number outside the playlist, such as -1 or one equal to the number of files, means a
    // page of the current document, so the jump is made without a file name.
    connect(m_overview, &OverviewGrid::pagePicked, this, [this](int file, int page) {
        m_overview->close();
        const QStringList files = m_playlist->document()->files();
        if (file >= 0 && file < files.size())
            m_jumps->jumpTo(files.at(file), page);
        else
            m_jumps->jumpTo(page);
    });
    connect(m_jumps, &PageJumps::message, this,
            [this](const QString &text) { statusBar()->showMessage(text, 5000); });
    // The stack already joined the splitter when it was created with it as parent. Adding it again
    // after the thumbnail panel moves it to the right of the panel.
    m_rootSplitter->addWidget(m_reader->thumbnailPanel());
    m_rootSplitter->addWidget(m_centralStack);
    // The sizes add up to 1280. At another width the splitter shares out the space in about the
    // same proportion.
    m_rootSplitter->setSizes({205, 1075});

    buildMenus();
    // The phone remote's room, among the dialogs, shows the notes too.
    buildNotes();
    buildDialogs();
}

void MainWindow::buildToolBar() {
    QToolBar *bar = addToolBar(tr("Document"));
    bar->setObjectName(QStringLiteral("documentToolBar"));
    bar->setMovable(false);

    bar->addAction(tr("Open"), this, &MainWindow::showOpenDialog);

    auto *modeSwitch = new QWidget(bar);
    modeSwitch->setObjectName(QStringLiteral("modeSwitch"));
    auto *modeLayout = new QHBoxLayout(modeSwitch);
    modeLayout->setContentsMargins(3, 3, 3, 3);
    modeLayout->setSpacing(2);
    m_modeReader = makeCheckableButton(modeSwitch, "modeReader", tr("PDF Reader"));
    m_modePresenter = makeCheckableButton(modeSwitch, "modePresenter", tr("PRESENTER"));
    // The exclusive group keeps the two modes apart: checking one button unchecks the other, and a
    // click on the checked one leaves it checked.
    auto *modes = new QButtonGroup(modeSwitch);
    modes->setExclusive(true);
    for (QPushButton *button : {m_modeReader, m_modePresenter}) {
        // A click must not take the keyboard focus away from the widget that has it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        modes->addButton(button);
        modeLayout->addWidget(button);
    }
    bar->addWidget(modeSwitch);
    bar->addSeparator();

    m_outputHeaderButton = new OutputButton(tr("External screen OFF"), bar);
    m_outputHeaderButton->setObjectName(QStringLiteral("outputHeaderButton"));
    m_outputHeaderButton->setCheckable(true);
    m_outputHeaderButton->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(m_outputHeaderButton);

    m_reader->addToolBarControls(this, bar);

    // The empty widget takes up the free width, which pushes the logo after it to the far end of
    // the bar.
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);

    m_headerLogo = new QLabel(bar);
    m_headerLogo->setObjectName(QStringLiteral("headerLogo"));
    const qreal dpr = devicePixelRatioF();
    QPixmap logo = m_logo;
    // Scaled to device pixels and then marked with the ratio, so that the logo is 30 logical
    // pixels high and still sharp: at a ratio of 2 it has 60 pixel rows, at 1.5 it has 45. A logo
    // that failed to load skips this and leaves the label empty.
    if (!logo.isNull()) {
        logo = logo.scaledToHeight(qRound(30 * dpr), Qt::SmoothTransformation);
        logo.setDevicePixelRatio(dpr);
    }
    m_headerLogo->setPixmap(logo);
    m_headerLogo->setContentsMargins(0, 0, 6, 0);
    m_headerLogo->setCursor(Qt::PointingHandCursor);
    m_headerLogo->setToolTip(tr("Open %1").arg(publisher::domain()));
    // A QLabel has no clicked signal, so the window watches the label's events itself.
    m_headerLogo->installEventFilter(this);
    bar->addWidget(m_headerLogo);
}
