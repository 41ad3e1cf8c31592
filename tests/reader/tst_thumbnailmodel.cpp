#include "pdf/pdfservice.h"
#include "reader/thumbnailmodel.h"
#include "testpdf.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Pages whose thumbnail the service delivered since the spy started.
QList<int> thumbnailPages(const QSignalSpy &spy) {
    QList<int> pages;
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).toString().startsWith(QLatin1String("thumb:")))
            pages.append(arguments.at(1).toInt());
    }
    return pages;
}

int countFor(const QSignalSpy &spy, const QString &channel) {
    int count = 0;
    for (const QList<QVariant> &arguments : spy)
        count += arguments.at(0).toString() == channel ? 1 : 0;
    return count;
}

} // namespace

class TestThumbnailModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void thumbnailSizeIsQuantisedLargestNeed_data();
    void thumbnailSizeIsQuantisedLargestNeed();
    void paintedPageRendersOnceAtCommonSize();
    void cacheEvictsLeastRecentlyUsedBeyond64MiB();
    void queueCancelsOldestBeyond48();
    void failedThumbnailIsNotAskedAgainUntilResize();
    void liveMarkAndDocumentChanges();

private:
    void openDocument(int pages, QSizeF points);
    QVariant decoration(int page) const { return m_model->data(m_model->index(page), Qt::DecorationRole); }
    void setSizeAndSettle(const QSize &size);

    QTemporaryDir m_dir;
    std::unique_ptr<PdfService> m_service;
    std::unique_ptr<ThumbnailModel> m_model;
    QObject m_view;
};

void TestThumbnailModel::initTestCase() {
    testpdf::isolateUserFolders();
    QVERIFY(m_dir.isValid());
}

void TestThumbnailModel::init() {
    m_service = std::make_unique<PdfService>();
    m_model = std::make_unique<ThumbnailModel>(m_service.get());
}

void TestThumbnailModel::cleanup() {
    m_model.reset();
    m_service.reset();
}

void TestThumbnailModel::openDocument(int pages, QSizeF points) {
    const QString path = m_dir.filePath(
        QStringLiteral("doc-%1-%2x%3.pdf").arg(pages).arg(points.width()).arg(points.height()));
    if (!QFile::exists(path))
        QVERIFY(testpdf::writePages(path, pages, points));
    QSignalSpy loaded(m_service.get(), &PdfService::loaded);
    m_service->load(path);
    QVERIFY(loaded.wait());
    QCOMPARE(m_model->rowCount(), pages);
}

void TestThumbnailModel::setSizeAndSettle(const QSize &size) {
    m_model->setViewSize(&m_view, size);
    QTRY_COMPARE(m_model->thumbnailSize(), size);
}

void TestThumbnailModel::thumbnailSizeIsQuantisedLargestNeed_data() {
    QTest::addColumn<QList<QSize>>("views");
    QTest::addColumn<QList<int>>("withdrawn");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("one view rounds up") << QList<QSize>{{191, 107}} << QList<int>{} << QSize(192, 128);
    QTest::newRow("exact multiples stay") << QList<QSize>{{256, 128}} << QList<int>{} << QSize(256, 128);
    QTest::newRow("wide view capped") << QList<QSize>{{1500, 70}} << QList<int>{} << QSize(1024, 128);
    QTest::newRow("tiny view floored") << QList<QSize>{{10, 5}} << QList<int>{} << QSize(64, 64);
    QTest::newRow("largest per dimension")
        << QList<QSize>{{191, 107}, {100, 300}} << QList<int>{} << QSize(192, 320);
    QTest::newRow("withdrawn view lowers it")
        << QList<QSize>{{191, 107}, {256, 144}} << QList<int>{1} << QSize(192, 128);
    QTest::newRow("no views left") << QList<QSize>{{700, 700}} << QList<int>{0} << QSize(64, 64);
}

void TestThumbnailModel::thumbnailSizeIsQuantisedLargestNeed() {
    QFETCH(QList<QSize>, views);
    QFETCH(QList<int>, withdrawn);
    QFETCH(QSize, expected);

    std::vector<std::unique_ptr<QObject>> owners;
    for (const QSize &size : views) {
        owners.push_back(std::make_unique<QObject>());
        m_model->setViewSize(owners.back().get(), size);
    }
    for (const int view : withdrawn)
        m_model->setViewSize(owners.at(view).get(), {});
    // Strips that are being resized must not cause a new size at every step.
    QCOMPARE(m_model->thumbnailSize(), QSize(192, 128));
    QTRY_COMPARE(m_model->thumbnailSize(), expected);
}

void TestThumbnailModel::paintedPageRendersOnceAtCommonSize() {
    openDocument(5, {800, 600});
    QSignalSpy rendered(m_service.get(), &PdfService::rendered);

    QVERIFY(!decoration(2).isValid());
    QTRY_COMPARE(thumbnailPages(rendered), QList<int>{2});
    QCOMPARE(rendered.at(0).at(0).toString(), QStringLiteral("thumb:2"));
    QCOMPARE(rendered.at(0).at(2).value<QImage>().size(), QSize(170, 128));
    QCOMPARE(decoration(2).value<QPixmap>().size(), QSize(170, 128));

    // A small change of the wanted size keeps the thumbnail size, so nothing is rendered again.
    m_model->setViewSize(&m_view, {180, 100});
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QTRY_COMPARE(m_model->thumbnailSize(), QSize(192, 128));
    QVERIFY(decoration(2).isValid());
    QCoreApplication::processEvents();
    QCOMPARE(m_model->outstandingRequests(), 0);
    QCOMPARE(rendered.size(), 1);
    QCOMPARE(changed.size(), 0);

    // A real change asks the painted rows again; the old pixmap shows until the new one arrives.
    m_model->setViewSize(&m_view, {400, 300});
    QVERIFY(changed.wait());
    QCOMPARE(m_model->thumbnailSize(), QSize(448, 320));
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::DecorationRole});
    QCOMPARE(decoration(2).value<QPixmap>().size(), QSize(170, 128));
    QTRY_COMPARE(rendered.size(), 2);
    QCOMPARE(rendered.at(1).at(2).value<QImage>().size(), QSize(426, 320));
    QCOMPARE(decoration(2).value<QPixmap>().size(), QSize(426, 320));
}

void TestThumbnailModel::cacheEvictsLeastRecentlyUsedBeyond64MiB() {
    // Square pages fill a 1024 x 1024 box: 4 MiB a thumbnail, so exactly 16 fit.
    openDocument(20, {500, 500});
    setSizeAndSettle({1024, 1024});
    QSignalSpy rendered(m_service.get(), &PdfService::rendered);

    // Sixteen renders of a megapixel each take a while on a loaded machine; the time-out is only
    // there to stop a hang.
    constexpr int renderTimeout = 60000;
    for (int page = 0; page < 16; ++page)
        decoration(page);
    QTRY_COMPARE_WITH_TIMEOUT(thumbnailPages(rendered).size(), 16, renderTimeout);
    QCOMPARE(rendered.at(0).at(2).value<QImage>().sizeInBytes(), qsizetype(4 * 1024 * 1024));

    // Page 0 was used last, so page 1 is the least recently used when page 16 arrives.
    QVERIFY(decoration(0).isValid());
    decoration(16);
    QTRY_COMPARE_WITH_TIMEOUT(thumbnailPages(rendered).size(), 17, renderTimeout);
    QVERIFY(decoration(0).isValid());
    for (int page = 2; page <= 16; ++page)
        QVERIFY2(decoration(page).isValid(), qPrintable(QString::number(page)));
    QVERIFY(!decoration(1).isValid());
    // The evicted page is asked for again because its cell is being painted.
    QTRY_COMPARE_WITH_TIMEOUT(thumbnailPages(rendered).size(), 18, renderTimeout);
    QCOMPARE(thumbnailPages(rendered).last(), 1);
}

void TestThumbnailModel::queueCancelsOldestBeyond48() {
    openDocument(60, {200, 150});
    QSignalSpy rendered(m_service.get(), &PdfService::rendered);

    // All 60 cells painted in one go, before any request could be sent: the first 12 are pushed
    // out of the queue and never requested.
    for (int page = 0; page < 60; ++page)
        decoration(page);
    QCoreApplication::processEvents();
    QVERIFY(m_model->outstandingRequests() <= ThumbnailModel::MaxOutstanding);
    QTRY_COMPARE(m_model->outstandingRequests(), 0);
    QTRY_COMPARE(thumbnailPages(rendered).size(), 48);
    QList<int> pages = thumbnailPages(rendered);
    std::sort(pages.begin(), pages.end());
    QCOMPARE(pages.first(), 12);
    QCOMPARE(pages.last(), 59);

    // Requests already with the service are cancelled when newer ones push them out: once the
    // second batch is painted, nothing of the first one is delivered any more.
    openDocument(100, {200, 150});
    rendered.clear();
    for (int page = 0; page < 48; ++page)
        decoration(page);
    QCoreApplication::processEvents();
    QVERIFY(m_model->outstandingRequests() <= ThumbnailModel::MaxOutstanding);
    for (int page = 48; page < 96; ++page)
        decoration(page);
    const qsizetype before = rendered.size();
    QVERIFY(m_model->outstandingRequests() <= ThumbnailModel::MaxOutstanding);
    QTRY_COMPARE(m_model->outstandingRequests(), 0);
    QTRY_COMPARE(thumbnailPages(rendered).size(), before + 48);
    for (qsizetype i = before; i < rendered.size(); ++i)
        QVERIFY(rendered.at(i).at(1).toInt() >= 48);
}

void TestThumbnailModel::failedThumbnailIsNotAskedAgainUntilResize() {
    openDocument(10, {200, 150});
    // The model believes in pages the service does not have, so their renders fail at once.
    Q_EMIT m_service->loaded(60);
    QSignalSpy failed(m_service.get(), &PdfService::renderFailed);
    const QString channel = ThumbnailModel::channelFor(50);

    decoration(50);
    QTRY_COMPARE(countFor(failed, channel), 1);
    QCOMPARE(m_model->outstandingRequests(), 0);

    // More than a queue's worth of other pages must not push the failed one back out.
    for (int page = 0; page < 49; ++page)
        decoration(page);
    QTRY_COMPARE(m_model->outstandingRequests(), 0);
    decoration(50);
    QCoreApplication::processEvents();
    QCOMPARE(countFor(failed, channel), 1);

    setSizeAndSettle({256, 192});
    decoration(50);
    QTRY_COMPARE(countFor(failed, channel), 2);
}

void TestThumbnailModel::liveMarkAndDocumentChanges() {
    openDocument(5, {200, 150});
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->setLivePage(2);
    m_model->setLivePage(4);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 2);
    QCOMPARE(changed.at(2).at(0).toModelIndex().row(), 4);
    QVERIFY(changed.at(2).at(2).value<QList<int>>().isEmpty());
    m_model->setLivePage(7);
    QCOMPARE(changed.size(), 4); // only the old row lies in the document

    m_model->setLivePage(3);
    QCOMPARE(m_model->data(m_model->index(3), Qt::DisplayRole).toString(), QStringLiteral("4  LIVE"));
    QCOMPARE(m_model->data(m_model->index(2), Qt::DisplayRole).toString(), QStringLiteral("3"));
    QCOMPARE(m_model->data(m_model->index(3), ThumbnailModel::LiveRole).toBool(), true);
    QCOMPARE(m_model->data(m_model->index(2), ThumbnailModel::LiveRole).toBool(), false);
    QVERIFY(!m_model->data(m_model->index(5), Qt::DisplayRole).isValid());
    QCOMPARE(m_model->rowCount(m_model->index(0)), 0);

    decoration(3);
    QTRY_VERIFY(decoration(3).isValid());

    // A new document drops every thumbnail; the close that starts every load clears the mark.
    openDocument(8, {150, 200});
    QCOMPARE(m_model->livePage(), -1);
    QVERIFY(!decoration(3).isValid());
    QTRY_VERIFY(decoration(3).isValid());
    QCOMPARE(decoration(3).value<QPixmap>().size(), QSize(96, 128));

    m_service->close();
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->livePage(), -1);
    QVERIFY(!decoration(0).isValid());
}

QTEST_MAIN(TestThumbnailModel)
#include "tst_thumbnailmodel.moc"
