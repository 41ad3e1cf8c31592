/*
 * Tests the thumbnail strips on screen: card geometry, which pages get rendered, the look of a
 * card, and scrolling by page request or wheel. init() builds a fresh service and model for a
 * test, openDocument() loads a generated PDF into them, and makeView() shows a strip whose
 * viewport has an exact size, because the expected numbers derive from it. Painting a cell asks
 * the model for its picture, the model asks the service, and the tests watch the service's signals
 * to see what was rendered. Animations run on a hand-driven clock that initTestCase() installs
 * before a view exists, so scroll positions can be checked at exact times.
 */
#include "pdf/pdfservice.h"
#include "reader/thumbnaildelegate.h"
#include "reader/thumbnailmodel.h"
#include "reader/thumbnailview.h"
#include "testpdf.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Animations advance only when the test says so.
class ManualAnimationDriver final : public QAnimationDriver {
public:
    // The new time must be added before advance(), which makes the running animations read
    // elapsed() and move to it.
    void advanceBy(qint64 ms) {
        m_elapsed += ms;
        advance();
    }
    // Replaces the base class's wall-clock time, so a slow machine cannot move an animation
    // between two checks.
    qint64 elapsed() const override { return m_elapsed; }

protected:
    // Times are counted from the start of each run of animations.
    void start() override {
        // Reset before the base class starts, so that a new run cannot begin with the time left
        // over from the previous one.
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};

// A set, because delivery order and repeated renders of a page do not matter here; the tests
// compare it with the rows on screen. Renders on other channels, such as the "busy" ones, are left
// out.
QSet<int> thumbnailPages(const QSignalSpy &spy) {
    QSet<int> pages;
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).toString().startsWith(QLatin1String("thumb:")))
            pages.insert(arguments.at(1).toInt());
    }
    return pages;
}

} // namespace

class TestThumbnailView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void cardFollowsStripAndPageShape_data();
    void cardFollowsStripAndPageShape();
    void bothStripsShareTheLargerNeed();
    void onlyPaintedCellsAreRendered();
    void fastScrollKeepsRequestsBounded();
    void liveCellShowsBadge();
    void cardsLookAsDrawnStraight();
    void setCurrentPageScrollsSmoothly_data();
    void setCurrentPageScrollsSmoothly();
    void wheelScrollsHorizontalStripAndStopsAnimation();

private:
    void openDocument(int pages, QSizeF points);
    // Returns null if the window is not exposed or the viewport misses the wanted size. QVERIFY
    // cannot be used inside, since it returns without a value, so callers must check the result
    // themselves.
    std::unique_ptr<ThumbnailView> makeView(Qt::Orientation orientation, QSize viewport);
    QSet<int> paintedRows(const ThumbnailView &view) const;
    bool animationJoinedClock(const QPropertyAnimation &animation);

    // Shared by all tests in the run, so that a document written by one can be loaded again by
    // another.
    QTemporaryDir m_dir;
    std::unique_ptr<ManualAnimationDriver> m_driver;
    std::unique_ptr<PdfService> m_service;
    std::unique_ptr<ThumbnailModel> m_model;
};

void TestThumbnailView::initTestCase() {
    testpdf::isolateUserFolders();
    QVERIFY(m_dir.isValid());
    m_driver = std::make_unique<ManualAnimationDriver>();
    // Has to happen before a view starts an animation; from here on time passes for animations
    // only through advanceBy().
    m_driver->install();
}

void TestThumbnailView::cleanupTestCase() {
    m_driver->uninstall();
}

void TestThumbnailView::init() {
    m_service = std::make_unique<PdfService>();
    m_model = std::make_unique<ThumbnailModel>(m_service.get());
}

void TestThumbnailView::cleanup() {
    // The model was built on a raw pointer to the service, so it goes first.
    m_model.reset();
    m_service.reset();
}

void TestThumbnailView::openDocument(int pages, QSizeF points) {
    // Page count and size are part of the name, so an existing file with this name already has the
    // right content and need not be written again.
    const QString path = m_dir.filePath(
        QStringLiteral("doc-%1-%2x%3.pdf").arg(pages).arg(points.width()).arg(points.height()));
    if (!QFile::exists(path))
        QVERIFY(testpdf::writePages(path, pages, points));
    // The spy is connected before load() starts. wait() counts only signals that arrive while it
    // runs, so this relies on loaded being delivered through the event loop and not from inside
    // load().
    QSignalSpy loaded(m_service.get(), &PdfService::loaded);
    m_service->load(path);
    QVERIFY(loaded.wait());
}

std::unique_ptr<ThumbnailView> TestThumbnailView::makeView(Qt::Orientation orientation, QSize viewport) {
    auto view = std::make_unique<ThumbnailView>(m_model.get(), orientation);
    view->resize(viewport);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    // Scroll bars take their share of the widget: grow it until the viewport has the wanted size.
    view->resize(view->size() + viewport - view->viewport()->size());
    // A window system may refuse a size. Card sizes and scroll positions in the tests are computed
    // from the viewport, so another size would make them meaningless.
    if (view->viewport()->size() != viewport)
        return nullptr;
    return view;
}

// Works from geometry, not from recorded paint events: visualRect() is in viewport coordinates, so
// rows scrolled away fall outside the viewport's rectangle. A row that is only partly visible
// counts.
QSet<int> TestThumbnailView::paintedRows(const ThumbnailView &view) const {
    QSet<int> rows;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (view.visualRect(m_model->index(row)).intersects(view.viewport()->rect()))
            rows.insert(row);
    }
    return rows;
}

// A started animation joins the driver's clock only through the event loop; until then moving the
// clock does not touch it.
bool TestThumbnailView::animationJoinedClock(const QPropertyAnimation &animation) {
    // Each poll uses up 1 ms of clock time, so after success the animation is slightly past its
    // start. Callers that need an exact time must subtract currentTime().
    m_driver->advanceBy(1);
    return animation.currentTime() > 0;
}

void TestThumbnailView::cardFollowsStripAndPageShape_data() {
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<QSize>("card");
    QTest::addColumn<QSize>("thumbnailSize");

    // A card is the page image plus 14 pixels across and 36 down. Here 205 - 14 = 191 wide, 191 *
    // 9 / 16 = 107 high, and 107 + 36 = 143. The thumbnail size is 191 x 107 with both sides
    // rounded up to multiples of 64, giving 192 x 128.
    QTest::newRow("vertical, 16:9") << Qt::Vertical << QSize(205, 400) << QSizeF(1600, 900) << QSize(205, 143)
                                    << QSize(192, 128);
    QTest::newRow("vertical, portrait")
        << Qt::Vertical << QSize(205, 400) << QSizeF(595, 842) << QSize(205, 306) << QSize(192, 320);
    // In a horizontal strip the height is given: 180 - 36 = 144, times 4 / 3 is 192, plus 14 is
    // 206.
    QTest::newRow("horizontal, 4:3") << Qt::Horizontal << QSize(300, 180) << QSizeF(800, 600)
                                     << QSize(206, 180) << QSize(192, 192);
    // The page's own shape would need an image 64 * 50 = 3200 wide. The expected card stops at 256
    // + 14 = 270, so one extreme page shape cannot fill the strip with a single card.
    QTest::newRow("horizontal, very wide page")
        << Qt::Horizontal << QSize(400, 100) << QSizeF(5000, 100) << QSize(270, 100) << QSize(256, 64);
    // Only 50 - 36 = 14 pixels remain for the image, which at 16:9 would be 24 wide. The expected
    // 67 - 14 = 53 shows that a lower limit applies instead.
    QTest::newRow("horizontal, thin strip")
        << Qt::Horizontal << QSize(400, 50) << QSizeF(1600, 900) << QSize(67, 50) << QSize(64, 64);
    // An empty page size means that no document is opened. The expected card is the 16:9 one: 144
    // * 16 / 9 = 256, plus 14.
    QTest::newRow("horizontal, no document")
        << Qt::Horizontal << QSize(300, 180) << QSizeF() << QSize(270, 180) << QSize(256, 192);
}

void TestThumbnailView::cardFollowsStripAndPageShape() {
    QFETCH(Qt::Orientation, orientation);
    QFETCH(QSize, viewport);
    QFETCH(QSizeF, points);
    QFETCH(QSize, card);
    QFETCH(QSize, thumbnailSize);

    if (!points.isEmpty())
        openDocument(5, points);
    auto view = makeView(orientation, viewport);
    QVERIFY(view);
    QTRY_COMPARE(view->thumbnailDelegate()->cardSize(), card);
    // Grid and card are equal, so cells touch without gaps and row n starts at n times the card
    // length. The scroll positions expected in the other tests depend on this.
    QCOMPARE(view->gridSize(), card);
    QTRY_COMPARE(m_model->thumbnailSize(), thumbnailSize);
    if (!points.isEmpty()) {
        const QRect second = view->visualRect(m_model->index(1));
        QCOMPARE(second.size(), card);
        QCOMPARE(orientation == Qt::Horizontal ? second.left() : second.top(),
                 orientation == Qt::Horizontal ? card.width() : card.height());
    }
}

void TestThumbnailView::bothStripsShareTheLargerNeed() {
    openDocument(5, {1600, 900});
    auto column = makeView(Qt::Vertical, {205, 400}); // wants 191 x 107
    auto row = makeView(Qt::Horizontal, {300, 180});  // wants 256 x 144
    QVERIFY(column && row);
    // The larger need in each dimension is 256 x 144, and 144 rounds up to 192.
    QTRY_COMPARE(m_model->thumbnailSize(), QSize(256, 192));

    row->hide();
    // Still the old size right after hiding: the model takes up a changed need with a delay, so
    // the smaller size appears only once the event loop has run.
    QCOMPARE(m_model->thumbnailSize(), QSize(256, 192));
    QTRY_COMPARE(m_model->thumbnailSize(), QSize(192, 128));
    row->show();
    QTRY_COMPARE(m_model->thumbnailSize(), QSize(256, 192));
    // Destroying a strip must withdraw its need just as hiding it does.
    row.reset();
    QTRY_COMPARE(m_model->thumbnailSize(), QSize(192, 128));
}

void TestThumbnailView::onlyPaintedCellsAreRendered() {
    openDocument(300, {1600, 900});
    QSignalSpy rendered(m_service.get(), &PdfService::rendered);
    auto view = makeView(Qt::Vertical, {205, 400});
    QVERIFY(view);
    QTRY_COMPARE(view->thumbnailDelegate()->cardSize(), QSize(205, 143));
    // Only contains() at first, since a layout made before the cards reached their final size may
    // have asked for further pages.
    QTRY_VERIFY(thumbnailPages(rendered).contains(paintedRows(*view)));
    // Wait until nothing is pending, so that no late delivery from the first screen lands in the
    // spy after it is cleared.
    QTRY_COMPARE(m_model->outstandingRequests(), 0);
    // The first screen, perhaps as laid out before the cards got their final size.
    for (const int page : thumbnailPages(rendered))
        QVERIFY2(page < 4, qPrintable(QString::number(page)));

    rendered.clear();
    // Row 150 starts 60 pixels above the viewport. Row 153 starts at 3 * 143 - 60 = 369, still
    // inside the 400 high viewport, while row 154 would start at 512.
    view->verticalScrollBar()->setValue(150 * 143 + 60);
    const QSet<int> painted = paintedRows(*view);
    QCOMPARE(painted, (QSet<int>{150, 151, 152, 153}));
    QTRY_VERIFY(thumbnailPages(rendered).contains(painted));
    QTRY_COMPARE(m_model->outstandingRequests(), 0);
    // Equality this time: the rows jumped over by the scroll must not have been rendered.
    QCOMPARE(thumbnailPages(rendered), painted);
}

void TestThumbnailView::fastScrollKeepsRequestsBounded() {
    openDocument(300, {1600, 900});
    auto view = makeView(Qt::Vertical, {205, 400});
    QVERIFY(view);
    QTRY_COMPARE(view->thumbnailDelegate()->cardSize(), QSize(205, 143));
    QTRY_COMPARE(m_model->outstandingRequests(), 0);

    // Large renders of higher priority hold the thumbnails back, as a busy reader would.
    for (int i = 0; i < 2; ++i)
        m_service->render(QStringLiteral("busy%1").arg(i), i, {3000, 3000}, 0, 50);

    QScrollBar *bar = view->verticalScrollBar();
    // Steps of 100 are shorter than a 143 high card, so no row is skipped and all 300 compete for
    // the limited queue.
    for (int value = 0; value < bar->maximum(); value += 100) {
        bar->setValue(value);
        // repaint() paints at once, whereas update() could merge several steps into one. The event
        // processing after it lets the queued requests go out.
        view->viewport()->repaint();
        QCoreApplication::processEvents();
        QVERIFY2(m_model->outstandingRequests() <= ThumbnailModel::MaxOutstanding,
                 qPrintable(
                     QStringLiteral("%1 outstanding at %2").arg(m_model->outstandingRequests()).arg(value)));
    }
    // The loop stops short of the maximum, 300 * 143 - 400 = 42500; its last step is 42400.
    bar->setValue(bar->maximum());

    // Nothing was lost on the way: the cells on screen at the end all get their thumbnails.
    const QSet<int> painted = paintedRows(*view);
    QVERIFY(painted.contains(299));
    QTRY_VERIFY(std::all_of(painted.begin(), painted.end(), [this](int row) {
        return m_model->data(m_model->index(row), Qt::DecorationRole).isValid();
    }));
    QTRY_COMPARE(m_model->outstandingRequests(), 0);
}

// The card as the plain drawing of its parts makes it, straight onto the strip's background.
static QImage straightCard(QSize cell, const QPixmap &page, bool live, bool selected, int number) {
    QImage image(cell, QImage::Format_ARGB32_Premultiplied);
    // The same opaque colour as behind the delegate's drawing, because the antialiased edges blend
    // with it.
    image.fill(QColor(0x1B, 0x2C, 0x3D));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // For a 205 x 143 cell the card is 199 x 137. The 3 pixel margin is exactly what the live glow
    // needs: its outline lies 1 pixel inside the card and half of its 8 pixel pen reaches 4 pixels
    // outwards.
    const QRect card = QRect(QPoint(0, 0), cell).adjusted(3, 3, -3, -3);
    painter.setPen(Qt::NoPen);
    // Live wins over selected, here as in the outline below.
    painter.setBrush(QColor(live ? 0x4A3320 : selected ? 0x365269 : 0x152331));
    painter.drawRoundedRect(card, 6, 6);
    painter.setBrush(Qt::NoBrush);
    if (live) {
        painter.setPen(QPen(QColor(255, 156, 69, 90), 8));
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 6, 6);
        painter.setPen(QPen(QColor(0xFF9C45), 4));
    } else {
        painter.setPen(selected ? QPen(Qt::white, 2) : QPen(QColor(0x2E4358), 1));
    }
    painter.drawRoundedRect(card.adjusted(2, 2, -2, -2), 5, 5);
    // 6 pixels are kept free at the left, top and right and 24 at the bottom, where the page
    // number goes. The 199 x 137 card leaves 187 x 107 for the page.
    const QRect area(card.left() + 6, card.top() + 6, card.width() - 12, card.height() - 30);
    QRect target = area;
    // The page keeps its shape: 192 x 108 in an area of 187 x 107 becomes 187 x 105, centred by
    // the next step.
    target.setSize(page.size().scaled(area.size(), Qt::KeepAspectRatio));
    target.moveCenter(area.center());
    painter.drawPixmap(target, page);
    painter.setPen(QPen(QColor(255, 255, 255, 45), 1));
    painter.drawRect(target);
    if (live) {
        QFont badgeFont = painter.font();
        badgeFont.setWeight(QFont::Bold);
        badgeFont.setPixelSize(11);
        painter.setFont(badgeFont);
        // Placed from the page's corner, not the area's, so the badge stays on the page when bars
        // are left beside or above it.
        const QRect badge(target.left() + 4, target.top() + 4,
                          QFontMetrics(badgeFont).horizontalAdvance("LIVE") + 12, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF9C45));
        painter.drawRoundedRect(badge, 3, 3);
        painter.setPen(QColor(0x152331));
        painter.drawText(badge, Qt::AlignCenter, QStringLiteral("LIVE"));
    }
    QFont numberFont = painter.font();
    numberFont.setPixelSize(13);
    numberFont.setWeight(live || selected ? QFont::Bold : QFont::Normal);
    painter.setFont(numberFont);
    painter.setPen(live ? QColor(0xFF9C45) : QColor(Qt::white));
    painter.drawText(QRect(card.left(), card.bottom() - 24, card.width(), 22), Qt::AlignCenter,
                     QString::number(number));
    return image;
}

// The delegate draws the parts of a card from copies it keeps; every card still looks as the
// plain drawing of its parts, repaint after repaint.
void TestThumbnailView::cardsLookAsDrawnStraight() {
    QImage page(192, 108, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The block lies off centre, so a shifted or mirrored page would show in the comparison. The
    // temporary painter ends with this statement, before the image is turned into a pixmap.
    QPainter(&page).fillRect(10, 10, 60, 30, QColor(40, 90, 200));
    const QPixmap pixmap = QPixmap::fromImage(page);
    QStandardItemModel model(3, 1);
    // The three rows cover the three looks: row 0 plain, row 1 live, row 2 selected through the
    // style option.
    for (int row = 0; row < 3; ++row) {
        model.setData(model.index(row, 0), pixmap, Qt::DecorationRole);
        model.setData(model.index(row, 0), row == 1, ThumbnailModel::LiveRole);
    }
    ThumbnailDelegate delegate;
    const QSize cell(205, 143);
    delegate.setCardSize(cell);
    // The second round draws with the copies the delegate kept from the first, so both creating
    // and reusing them are compared.
    for (int repaint = 0; repaint < 2; ++repaint) {
        for (int row = 0; row < 3; ++row) {
            const bool selected = row == 2;
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), cell);
            option.state = selected ? QStyle::State_Selected : QStyle::State_None;
            QImage drawn(cell, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(QColor(0x1B, 0x2C, 0x3D));
            {
                // The inner block ends the painter before the image's pixels are read.
                QPainter painter(&drawn);
                delegate.paint(&painter, option, model.index(row, 0));
            }
            const QImage expected = straightCard(cell, pixmap, row == 1, selected, row + 1);
            // The largest difference in a colour channel over the whole card. Up to 2 of 255 is
            // accepted, since drawing through an intermediate copy can round blended edges
            // differently.
            int largest = 0;
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x) {
                    const QRgb a = drawn.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                }
            QVERIFY2(largest <= 2,
                     qPrintable(QStringLiteral("row %1 differs by up to %2").arg(row).arg(largest)));
        }
    }
}

void TestThumbnailView::liveCellShowsBadge() {
    openDocument(10, {1600, 900});
    // 500 pixels hold the three cards under test in full, as 3 * 143 = 429.
    auto view = makeView(Qt::Vertical, {205, 500});
    QVERIFY(view);
    QTRY_COMPARE(view->thumbnailDelegate()->cardSize(), QSize(205, 143));
    m_model->setLivePage(1);
    // Making row 2 current also selects it, which gives it the selected fill expected below.
    view->setCurrentIndex(m_model->index(2));
    QTRY_VERIFY(m_model->data(m_model->index(2), Qt::DecorationRole).isValid());
    QTRY_COMPARE(m_model->outstandingRequests(), 0);
    const QImage shot = view->viewport()->grab().toImage();
    QCOMPARE(shot.size(), QSize(205, 500));

    const QRgb accent = qRgb(0xFF, 0x9C, 0x45);
    struct Expectation {
        int row;
        QRgb fill;
        bool badge;
    };
    for (const Expectation &cell :
         {Expectation{0, qRgb(0x15, 0x23, 0x31), false}, Expectation{1, qRgb(0x4A, 0x33, 0x20), true},
          Expectation{2, qRgb(0x36, 0x52, 0x69), false}}) {
        const QRect card = view->visualRect(m_model->index(cell.row)).adjusted(3, 3, -3, -3);
        // The live border has the badge's colour, so only the image area is searched. The border's
        // inner edge is 4 pixels inside the card, the area starts at 6.
        const QRect imageArea(card.left() + 6, card.top() + 6, card.width() - 12, card.height() - 30);
        int accentPixels = 0;
        for (int y = imageArea.top(); y <= imageArea.bottom(); ++y) {
            for (int x = imageArea.left(); x <= imageArea.right(); ++x)
                accentPixels += (shot.pixel(x, y) & 0xFFFFFF) == (accent & 0xFFFFFF) ? 1 : 0;
        }
        const QString where = QStringLiteral("row %1").arg(cell.row);
        // The badge is 16 pixels high and more than 12 wide; the threshold leaves room for its
        // dark letters and softened corners. The other cards must not show a single pixel of the
        // colour.
        QVERIFY2(cell.badge ? accentPixels > 300 : accentPixels == 0,
                 qPrintable(where + QStringLiteral(": %1 badge pixels").arg(accentPixels)));
        // A point in the strip below the image, far left of the centred number, where only the
        // card's fill is drawn.
        QCOMPARE(QColor(shot.pixel(card.left() + 8, card.bottom() - 12)), QColor(cell.fill));
        // The page image itself is drawn: white paper right of the page's blue corner.
        QCOMPARE(QColor(shot.pixel(imageArea.center().x() + 20, imageArea.top() + 10)), QColor(Qt::white));
    }
}

void TestThumbnailView::setCurrentPageScrollsSmoothly_data() {
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("shown");

    // Vertical cards are 143 high in a 400 high viewport; horizontal ones 270 wide in 600.
    QTest::newRow("visible cell stays") << Qt::Vertical << 0 << 1 << false << 0 << true;
    // Row 2 ends at 3 * 143 = 429, so 29 pixels of scrolling bring it fully into view.
    QTest::newRow("cut-off cell revealed") << Qt::Vertical << 0 << 2 << false << 3 * 143 - 400 << true;
    QTest::newRow("cell below, just far enough")
        << Qt::Vertical << 0 << 10 << false << 11 * 143 - 400 << true;
    QTest::newRow("cell above, just far enough") << Qt::Vertical << 2000 << 3 << false << 3 * 143 << true;
    // 1430 is the top of row 10, and half of the free space, 257 / 2 = 128, stays above it: 1302.
    QTest::newRow("centred") << Qt::Vertical << 0 << 10 << true << 10 * 143 - (400 - 143) / 2 << true;
    // Centring row 39 would need 5577 - 128 = 5449, but the bar ends at 5720 - 400 = 5320.
    QTest::newRow("centred at the end") << Qt::Vertical << 0 << 39 << true << 40 * 143 - 400 << true;
    QTest::newRow("hidden strip jumps")
        << Qt::Vertical << 0 << 10 << true << 10 * 143 - (400 - 143) / 2 << false;
    QTest::newRow("horizontal, centred")
        << Qt::Horizontal << 0 << 10 << true << 10 * 270 - (600 - 270) / 2 << true;
}

void TestThumbnailView::setCurrentPageScrollsSmoothly() {
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, start);
    QFETCH(int, page);
    QFETCH(bool, centred);
    QFETCH(int, expected);
    QFETCH(bool, shown);

    openDocument(40, {1600, 900});
    auto view = makeView(orientation, orientation == Qt::Vertical ? QSize(205, 400) : QSize(600, 180));
    QVERIFY(view);
    QTRY_COMPARE(view->thumbnailDelegate()->cardSize(),
                 orientation == Qt::Vertical ? QSize(205, 143) : QSize(270, 180));
    QScrollBar *bar = orientation == Qt::Vertical ? view->verticalScrollBar() : view->horizontalScrollBar();
    bar->setValue(start);
    auto *animation = view->findChild<QPropertyAnimation *>();
    QVERIFY(animation);
    // Hidden only now, after the cards have their final size, so the jump is computed from a
    // finished layout.
    if (!shown)
        view->hide();

    view->setCurrentPage(page, centred);
    if (!shown) {
        QCOMPARE(bar->value(), expected);
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        return;
    }
    // The clock has not moved yet, so an animated request must leave the bar where it was.
    QCOMPARE(bar->value(), start);
    if (expected == start) {
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        return;
    }
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QTRY_VERIFY(animationJoinedClock(*animation));
    // Subtracting the time used by the polls lands exactly on 150 ms, half of the 300 ms scroll.
    m_driver->advanceBy(150 - animation->currentTime());
    const int halfway = bar->value();
    QVERIFY2(std::min(start, expected) < halfway && halfway < std::max(start, expected),
             qPrintable(QString::number(halfway)));
    // Asking again for the same page, as the repeated attempts for late layouts do, must not
    // restart the running animation.
    view->setCurrentPage(page, centred);
    QCOMPARE(animation->currentTime(), 150);
    QCOMPARE(bar->value(), halfway);
    m_driver->advanceBy(150);
    QCOMPARE(bar->value(), expected);
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);

    const QRect cell = view->visualRect(m_model->index(page));
    const QRect port = view->viewport()->rect();
    QVERIFY(port.contains(cell));
    // At the end of the bar the cell cannot be centred. Elsewhere one pixel of deviation is
    // allowed, as the free space may be odd.
    if (centred && expected != bar->maximum()) {
        const QPoint offset = cell.center() - port.center();
        QVERIFY(std::abs(orientation == Qt::Vertical ? offset.y() : offset.x()) <= 1);
    }
}

void TestThumbnailView::wheelScrollsHorizontalStripAndStopsAnimation() {
    openDocument(40, {1600, 900});
    auto view = makeView(Qt::Horizontal, {600, 180});
    QVERIFY(view);
    QTRY_COMPARE(view->thumbnailDelegate()->cardSize(), QSize(270, 180));
    QScrollBar *bar = view->horizontalScrollBar();
    // Sends a purely vertical wheel turn, as an ordinary mouse does, with no pixel delta. A
    // negative dy means turning towards the user and must move the strip to the right, one pixel
    // per unit.
    auto wheel = [&view](int dy) {
        QWheelEvent event(QPointF(100, 50), view->viewport()->mapToGlobal(QPointF(100, 50)), QPoint(),
                          QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        return event.isAccepted();
    };

    QVERIFY(wheel(-120));
    QCOMPARE(bar->value(), 120);
    QVERIFY(wheel(-240));
    QCOMPARE(bar->value(), 360);

    auto *animation = view->findChild<QPropertyAnimation *>();
    QVERIFY(animation);
    // Row 20 lies to the right, so the target is 21 * 270 - 600 = 5070, far enough away for the
    // animation to be still running after 100 ms.
    view->setCurrentPage(20, false);
    QTRY_VERIFY(animationJoinedClock(*animation));
    m_driver->advanceBy(100);
    const int during = bar->value();
    QVERIFY(during > 360);
    QVERIFY(wheel(120));
    QCOMPARE(bar->value(), during - 120);
    // Long enough to finish the scroll if the wheel had not stopped it; the bar must stay put.
    m_driver->advanceBy(300);
    QCOMPARE(bar->value(), during - 120);

    // A newer request takes over a running animation and ends at its own target.
    view->setCurrentPage(30, false);
    QTRY_VERIFY(animationJoinedClock(*animation));
    m_driver->advanceBy(100);
    const int before = bar->value();
    view->setCurrentPage(5, true);
    // Taking over must not make the strip jump: the new run starts from the position reached so
    // far.
    QCOMPARE(bar->value(), before);
    QTRY_VERIFY(animationJoinedClock(*animation));
    QVERIFY(bar->value() < before);
    m_driver->advanceBy(300);
    // Row 5 centred: 1350 - 165 = 1185, with no trace of the earlier target for row 30.
    QCOMPARE(bar->value(), 5 * 270 - (600 - 270) / 2);
}

// The test class is declared in a source file, so its moc output has to be included here, after
// the declaration.
QTEST_MAIN(TestThumbnailView)
#include "tst_thumbnailview.moc"
