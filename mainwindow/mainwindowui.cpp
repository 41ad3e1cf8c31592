#include "mainwindow/mainwindow_p.h"

#include "presentation/pagecanvas.h"
#include "presentation/presentation.h"
#include "reader/thumbnailview.h"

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

const char *const kMakerDomain = "korlami.example";
const char *const kMakerSite = "https://korlami.example";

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

void MainWindow::buildUi() {
    w->logo = QPixmap(QStringLiteral(":/logo.png"));
    buildToolBar();

    w->displayInfo = new QLabel(this);
    w->displayInfo->setObjectName(QStringLiteral("displayInfo"));
    statusBar()->addPermanentWidget(w->displayInfo);
    auto *version = new QLabel(tr("v%1").arg(QStringLiteral("1.0")), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    statusBar()->addPermanentWidget(version);

    w->workArea = new QWidget(this);
    w->workArea->setObjectName(QStringLiteral("workArea"));
    auto *workLayout = new QVBoxLayout(w->workArea);
    workLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(w->workArea);

    w->rootSplitter = new QSplitter(Qt::Horizontal, w->workArea);
    w->rootSplitter->setObjectName(QStringLiteral("rootSplitter"));
    w->rootSplitter->setChildrenCollapsible(false);
    workLayout->addWidget(w->rootSplitter);

    w->pagePanel = new QWidget(w->rootSplitter);
    auto *pageLayout = new QVBoxLayout(w->pagePanel);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(new QLabel(tr("PAGES"), w->pagePanel));
    w->thumbnails = new ThumbnailView(m_thumbnails, Qt::Vertical, w->pagePanel);
    w->thumbnails->setObjectName(QStringLiteral("thumbnails"));
    pageLayout->addWidget(w->thumbnails, 3);

    w->centralStack = new QStackedWidget(w->rootSplitter);
    buildReaderPage();
    buildPresenterPage();
    w->rootSplitter->addWidget(w->pagePanel);
    w->rootSplitter->addWidget(w->centralStack);
    w->rootSplitter->setSizes({205, 1075});

    buildMenus();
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
    w->modeReader = makeCheckableButton(modeSwitch, "modeReader", tr("PDF Reader"));
    w->modePresenter = makeCheckableButton(modeSwitch, "modePresenter", tr("PRESENTER"));
    auto *modes = new QButtonGroup(modeSwitch);
    modes->setExclusive(true);
    for (QPushButton *button : {w->modeReader, w->modePresenter}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        modes->addButton(button);
        modeLayout->addWidget(button);
    }
    bar->addWidget(modeSwitch);
    bar->addSeparator();

    w->outputHeaderButton = new OutputButton(tr("External screen OFF"), bar);
    w->outputHeaderButton->setObjectName(QStringLiteral("outputHeaderButton"));
    w->outputHeaderButton->setCheckable(true);
    w->outputHeaderButton->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(w->outputHeaderButton);

    w->readerOnly.append(bar->addSeparator());
    w->previousPage = bar->addAction(tr("Previous page"));
    w->previousPage->setToolTip(tr("Previous page"));
    w->nextPage = bar->addAction(tr("Next page"));
    w->nextPage->setToolTip(tr("Next page"));
    w->readerOnly << w->previousPage << w->nextPage;

    w->pageSpin = new QSpinBox(bar);
    w->pageSpin->setPrefix(tr("Page "));
    w->pageSpin->setRange(1, 1);
    w->readerOnly.append(bar->addWidget(w->pageSpin));
    w->pageCount = new QLabel(tr("/ 0"), bar);
    w->readerOnly.append(bar->addWidget(w->pageCount));

    w->readerOnly.append(bar->addAction(tr("Zoom out")));
    w->readerOnly.append(bar->addAction(tr("Zoom in")));
    w->fitMode = new QComboBox(bar);
    w->fitMode->addItems({tr("Fit page"), tr("Fit width"), tr("Custom zoom")});
    w->readerOnly.append(bar->addWidget(w->fitMode));
    w->zoomLabel = new QLabel(tr("100%"), bar);
    w->readerOnly.append(bar->addWidget(w->zoomLabel));
    QAction *rotate = bar->addAction(tr("Rotate"));
    rotate->setToolTip(tr("Rotate the page"));
    w->readerOnly.append(rotate);
    w->twoPages = new QCheckBox(tr("Two pages"), bar);
    w->readerOnly.append(bar->addWidget(w->twoPages));
    w->scroll = new QCheckBox(tr("Scroll"), bar);
    w->scroll->setToolTip(tr("Scroll through all pages instead of switching them one by one"));
    w->readerOnly.append(bar->addWidget(w->scroll));

    w->readerBlackout = makeCheckableButton(bar, "readerBlackout", tr("Blackout"));
    w->readerBlackout->setToolTip(tr("Blank / restore the full-screen output"));
    w->readerOnly.append(bar->addWidget(w->readerBlackout));
    w->fullscreenButton = makeCheckableButton(bar, "fullscreenButton", tr("FULLSCREEN"));
    w->fullscreenButton->setFocusPolicy(Qt::NoFocus);
    w->fullscreenButton->setToolTip(
        tr("Show the current slide full screen on the output display; navigate with the keys or a clicker"));
    w->readerOnly.append(bar->addWidget(w->fullscreenButton));

    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);

    w->headerLogo = new QLabel(bar);
    w->headerLogo->setObjectName(QStringLiteral("headerLogo"));
    const qreal dpr = devicePixelRatioF();
    QPixmap logo = w->logo;
    if (!logo.isNull()) {
        logo = logo.scaledToHeight(qRound(30 * dpr), Qt::SmoothTransformation);
        logo.setDevicePixelRatio(dpr);
    }
    w->headerLogo->setPixmap(logo);
    w->headerLogo->setContentsMargins(0, 0, 6, 0);
    w->headerLogo->setCursor(Qt::PointingHandCursor);
    w->headerLogo->setToolTip(tr("Open %1").arg(QLatin1String(kMakerDomain)));
    w->headerLogo->installEventFilter(this);
    bar->addWidget(w->headerLogo);
}

void MainWindow::buildReaderPage() {
    w->readerStack = new QStackedWidget(w->centralStack);
    w->readerScroll = new QScrollArea(w->readerStack);
    w->readerScroll->setAlignment(Qt::AlignCenter);
    w->readerScroll->setWidgetResizable(true);
    auto *pages = new QWidget(w->readerScroll);
    auto *pagesLayout = new QHBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    w->readerCanvas = new PageCanvas(pages);
    w->readerCanvas->setObjectName(QStringLiteral("readerCanvas"));
    w->readerCanvas2 = new PageCanvas(pages);
    w->readerCanvas2->setObjectName(QStringLiteral("readerCanvas2"));
    w->readerCanvas2->hide();
    pagesLayout->addWidget(w->readerCanvas);
    pagesLayout->addWidget(w->readerCanvas2);
    w->readerScroll->setWidget(pages);
    w->readerStack->addWidget(w->readerScroll);

    w->readerWelcome = new PageCanvas(w->readerScroll->viewport());
    w->readerWelcome->setObjectName(QStringLiteral("readerWelcome"));
    w->readerWelcome->setLogo(w->logo);
    w->readerScroll->viewport()->installEventFilter(this);

    w->centralStack->addWidget(w->readerStack);
}

void MainWindow::buildMenus() {
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open PDF..."), QKeySequence::Open, this, &MainWindow::showOpenDialog);
    w->recentMenu = file->addMenu(tr("Recent documents"));
    file->addAction(tr("Close document"), QKeySequence::Close, this, &MainWindow::closeDocument);
    file->addSeparator();
    file->addAction(tr("Quit"), QKeySequence::Quit, this, &QWidget::close);

    // Items click the window's own buttons, so a button and its menu item never behave differently.
    QMenu *show = menuBar()->addMenu(tr("P&resentation"));
    QAction *external =
        show->addAction(tr("Output on external screen"), w->outputHeaderButton, &QPushButton::click);
    external->setCheckable(true);
    QAction *fullscreen = show->addAction(tr("Full screen output"), w->fullscreenButton, &QPushButton::click);
    fullscreen->setCheckable(true);
    show->addSeparator();
    show->addAction(tr("Previous"), this, [this] { dispatchAction(Action::PreviousSlide); });
    show->addAction(tr("Next"), this, [this] { dispatchAction(Action::NextSlide); });
    show->addAction(tr("First slide"), this, [this] { dispatchAction(Action::FirstSlide); });
    show->addAction(tr("Last slide"), this, [this] { dispatchAction(Action::LastSlide); });
    QAction *blackout = show->addAction(tr("Blackout"), this, &MainWindow::toggleBlackout);
    show->addAction(tr("Exit presentation"), this, [this] { dispatchAction(Action::ExitPresentation); });
    connect(show, &QMenu::aboutToShow, this, [this, external, fullscreen, blackout] {
        external->setChecked(w->outputHeaderButton->isChecked());
        fullscreen->setChecked(w->fullscreenButton->isChecked());
        blackout->setText(m_presentation->blackout() ? tr("Resume") : tr("Blackout"));
    });
}

QString MainWindow::makerSite() {
    return QLatin1String(kMakerSite);
}
