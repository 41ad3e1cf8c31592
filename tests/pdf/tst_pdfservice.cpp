#include "pdf/pdfservice.h"
#include "pdf/pdfworker.h"
#include "pdf/renderchannels.h"

// The engine's types stay behind the worker: code that includes the service cannot reach them.
#ifdef QPDFDOCUMENT_H
#error "pdf/pdfservice.h exposes QtPdf"
#endif

#include "pixels.h"
#include "rawpdf.h"
#include "testpdf.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// QtPdf 6.4 never frees its data-availability object when a load fails (its close() returns early
// without a document), so every failed load leaks a few kilobytes inside the library.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:QPdfDocumentPrivate::initiateAsyncLoadWithTotalSizeKnown\n"
           "leak:QPdfDocumentPrivate::tryLoadDocument\n";
}

namespace {

struct Delivery {
    QString channel;
    int page = -1;
    QImage image;
};

// Records every rendered signal of a service in arrival order.
class Deliveries : public QObject {
public:
    explicit Deliveries(PdfService *service) {
        connect(service, &PdfService::rendered, this,
                [this](const QString &channel, int page, const QImage &image) {
                    list.append({channel, page, image});
                });
    }
    const Delivery *find(const QString &channel) const {
        for (const Delivery &d : list) {
            if (d.channel == channel)
                return &d;
        }
        return nullptr;
    }
    QStringList channels() const {
        QStringList result;
        for (const Delivery &d : list)
            result.append(d.channel);
        return result;
    }
    QList<Delivery> list;
};

} // namespace

Q_DECLARE_METATYPE(testpdf::NotesSide)
Q_DECLARE_METATYPE(SlideLayout::Kind)

class TestPdfService : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_fivePages; // five pages of 595 x 842 points
    QString m_square;    // ten pages of 512 x 512 points
    QString m_slow;      // a document whose load takes a while

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Page index of file rendered into box by a service that never opened a document ahead.
    static QImage plainRender(const QString &file, int page, const QSize &box) {
        PdfService service;
        if (!loadAndWait(service, file))
            return {};
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(QStringLiteral("a"), page, box, 0, 0);
        if (!rendered.wait(20000))
            return {};
        return rendered.first().at(2).value<QImage>();
    }
    static bool loadAndWait(PdfService &service, const QString &file, const QString &password = {}) {
        QSignalSpy loaded(&service, &PdfService::loaded);
        service.load(file, password);
        return loaded.wait(20000);
    }
    // Runs action while the request the service dispatches next is on the worker: the service
    // hands requests over from a queued call, and one queued now runs after that call but before
    // the worker's reply, which can only be queued once the request was handed over.
    bool whileOnWorker(const std::function<void()> &action) {
        bool done = false;
        QMetaObject::invokeMethod(
            this,
            [&] {
                action();
                done = true;
            },
            Qt::QueuedConnection);
        return QTest::qWaitFor([&] { return done; });
    }

private Q_SLOTS:
    void initTestCase() {
        testpdf::isolateUserFolders();
        QVERIFY(m_dir.isValid());
        m_fivePages = path(QStringLiteral("five.pdf"));
        m_square = path(QStringLiteral("square.pdf"));
        m_slow = path(QStringLiteral("slow.pdf"));
        QVERIFY(testpdf::writePages(m_fivePages, 5));
        QVERIFY(testpdf::writePages(m_square, 10, QSizeF(512, 512)));
        QVERIFY(rawpdf::writeChain(m_slow, 200, 25000));
    }

    void loadReportsPageCountAndSizes() {
        const QString file = path(QStringLiteral("mixed.pdf"));
        QVERIFY(testpdf::write(file, {{{595, 842}, QStringLiteral("A4")},
                                      {{842, 595}, QStringLiteral("landscape")},
                                      {{400, 300}, QStringLiteral("small")}}));
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy closed(&service, &PdfService::closed);
        QSignalSpy failed(&service, &PdfService::failed);
        service.load(file);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(service.pageCount(), 0);
        QCOMPARE(service.filePath(), QFileInfo(file).absoluteFilePath());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.first().first().toInt(), 3);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(service.pageCount(), 3);
        const QList<QSizeF> expected{{595, 842}, {842, 595}, {400, 300}};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(qAbs(service.pageSize(i).width() - expected[i].width()) < 1,
                     qPrintable(QString::number(i)));
            QVERIFY2(qAbs(service.pageSize(i).height() - expected[i].height()) < 1,
                     qPrintable(QString::number(i)));
        }

        service.close();
        QCOMPARE(closed.count(), 2);
        QCOMPARE(service.pageCount(), 0);
        QVERIFY(service.filePath().isEmpty());
    }

    // The outline comes a moment after the load, depth first; a document without one has none.
    void outlineComesAfterTheLoad() {
        const QString file = path(QStringLiteral("outlined.pdf"));
        QVERIFY(rawpdf::write(
            file,
            {"<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>",
             "<< /Type /Pages /Kids [7 0 R 8 0 R 9 0 R 10 0 R] /Count 4 >>",
             "<< /Type /Outlines /First 4 0 R /Last 5 0 R /Count 2 >>",
             "<< /Title (Intro) /Parent 3 0 R /Next 5 0 R /Dest [7 0 R /Fit] >>",
             "<< /Title (Results) /Parent 3 0 R /Prev 4 0 R /Dest [9 0 R /Fit] /First 6 0 R /Last 6 0 R "
             "/Count 1 >>",
             "<< /Title (Details) /Parent 5 0 R /Dest [10 0 R /Fit] >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>"}));
        PdfService service;
        QSignalSpy ready(&service, &PdfService::outlineReady);
        QVERIFY(loadAndWait(service, file));
        QTRY_COMPARE(ready.count(), 1);
        const QList<OutlineEntry> expected{{QStringLiteral("Intro"), 0, 0},
                                           {QStringLiteral("Results"), 2, 0},
                                           {QStringLiteral("Details"), 3, 1}};
        QCOMPARE(service.outline(), expected);

        QVERIFY(loadAndWait(service, m_fivePages));
        QVERIFY(service.outline().isEmpty());
        QTRY_COMPARE(ready.count(), 2);
        QVERIFY(service.outline().isEmpty());
        service.close();
        QVERIFY(service.outline().isEmpty());
    }

    void loadFailures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString notFound = QStringLiteral("The file was not found or cannot be read.");
        const QString damaged = QStringLiteral("The PDF is damaged, unsupported, or contains no pages.");

        QTest::newRow("missing") << path(QStringLiteral("missing.pdf")) << notFound;
        QTest::newRow("directory") << m_dir.path() << notFound;

        const QString garbage = path(QStringLiteral("garbage.pdf"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QTest::newRow("damaged") << garbage << damaged;

        QFile whole(m_fivePages);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QString truncated = path(QStringLiteral("truncated.pdf"));
        QFile part(truncated);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(whole.read(whole.size() / 3));
        part.close();
        QTest::newRow("truncated") << truncated << damaged;

        const QString empty = path(QStringLiteral("empty.pdf"));
        QVERIFY(rawpdf::writeEmpty(empty));
        QTest::newRow("no pages") << empty << damaged;

        const QString unreadable = path(QStringLiteral("unreadable.pdf"));
        QVERIFY(QFile::copy(m_fivePages, unreadable));
        QVERIFY(QFile::setPermissions(unreadable, QFileDevice::Permissions()));
        QTest::newRow("unreadable") << unreadable << notFound;

        // Neither is opened: the pipe would keep the worker waiting for a writer for ever.
        const QString pipe = path(QStringLiteral("pipe.pdf"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QTest::newRow("named pipe") << pipe << notFound;
        QTest::newRow("device") << QStringLiteral("/dev/zero") << notFound;
    }

    void loadFailures() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        if (QTest::currentDataTag() == QLatin1String("unreadable") &&
            ::access(QFile::encodeName(file).constData(), R_OK) == 0)
            QSKIP("Running with privileges that read a file without read permission");
        PdfService service;
        QSignalSpy failed(&service, &PdfService::failed);
        QSignalSpy loaded(&service, &PdfService::loaded);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^PDF load failed \\(engine code \\d+\\)$")));
        service.load(file);
        QVERIFY(failed.wait());
        QCOMPARE(failed.first().at(0).toString(), message);
        QCOMPARE(failed.first().at(1).toBool(), false);
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(service.pageCount(), 0);
        QCOMPARE(service.filePath(), QFileInfo(file).absoluteFilePath());
    }

    void encryptedFileNeedsTheRightPassword() {
        const QString file = testpdf::encryptedPdf();
        QVERIFY(QFileInfo::exists(file));
        PdfService service;
        QSignalSpy failed(&service, &PdfService::failed);
        for (const QString &password : {QString(), QStringLiteral("wrong")}) {
            failed.clear();
            QTest::ignoreMessage(QtWarningMsg, "PDF load failed (engine code 5)");
            service.load(file, password);
            QVERIFY(failed.wait());
            QCOMPARE(failed.first().at(0).toString(), QStringLiteral("PDF requires a valid password."));
            QCOMPARE(failed.first().at(1).toBool(), true);
        }
        QVERIFY(loadAndWait(service, file, QStringLiteral("korlami")));
        QCOMPARE(service.pageCount(), 1);
        QCOMPARE(service.pageSize(0), QSizeF(200, 100));
    }

    // A load that is overtaken, by another load or by a close, never answers, whether it was still
    // queued or already running on the worker.
    void overtakenLoadStaysSilent_data() {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("second load") << false;
        QTest::newRow("close, then load") << true;
    }

    void overtakenLoadStaysSilent() {
        QFETCH(bool, closeFirst);
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy failed(&service, &PdfService::failed);
        QSignalSpy closed(&service, &PdfService::closed);
        service.load(m_slow);
        closed.clear();
        if (closeFirst) {
            service.close();
            QCOMPARE(closed.count(), 1);
            closed.clear();
        }
        service.load(m_fivePages);
        QCOMPARE(closed.count(), 1);
        QVERIFY(loaded.wait(20000));
        QCOMPARE(loaded.first().first().toInt(), 5);
        // Anything the slow load still sent would have been queued before this round trip ends.
        QVERIFY(loadAndWait(service, m_fivePages));
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(failed.count(), 0);
    }

    void closeWhileLoadingGivesNoAnswer() {
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy failed(&service, &PdfService::failed);
        service.load(m_slow);
        service.close();
        // The worker serves work in order, so the next answer is that of the probe load.
        QVERIFY(loadAndWait(service, m_square));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().first().toInt(), 10);
        QCOMPARE(failed.count(), 0);
    }

    // The engine holds one process-wide lock during a load, so any engine call from the GUI thread
    // would stall it until the load ends. The GUI thread keeps running its timers and using the
    // service while a slow load is under way.
    void guiThreadStaysResponsiveDuringSlowLoad() {
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy renderFailed(&service, &PdfService::renderFailed);
        int ticksDuringLoad = 0;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (!loaded.isEmpty())
                return;
            ++ticksDuringLoad;
            QCOMPARE(service.pageCount(), 0);
            service.render(QStringLiteral("reader"), 0, QSize(100, 100), 0, 30);
            service.cancel(QStringLiteral("thumb:0"));
        });
        service.load(m_slow);
        timer.start();
        QVERIFY(loaded.wait(60000));
        QVERIFY2(ticksDuringLoad >= 3, qPrintable(QString::number(ticksDuringLoad)));
        QCOMPARE(renderFailed.count(), ticksDuringLoad);
        QCOMPARE(loaded.first().first().toInt(), 25000);
        QCOMPARE(service.pageSize(0), QSizeF(200, 100));
    }

    // A subscriber gets its own channel's images, or those of its family of channels, with the
    // page; a failed render as a null image; nothing once its context is gone.
    void subscribersGetTheirOwnChannels() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        QList<std::pair<QString, int>> got;
        auto context = std::make_unique<QObject>();
        service.subscribe(channels::reader, context.get(), [&got](int page, const QImage &image) {
            got.append({image.isNull() ? QStringLiteral("reader failed") : QStringLiteral("reader"), page});
        });
        service.subscribe(channels::scroll, context.get(), [&got](int page, const QImage &image) {
            got.append({image.isNull() ? QStringLiteral("scroll failed") : QStringLiteral("scroll"), page});
        });
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(channels::prepared.name, 0, QSize(100, 100), 0, channels::prepared.priority);
        service.render(channels::scroll.forPage(3), 3, QSize(100, 100), 0, channels::scroll.priority);
        service.render(channels::reader.name, 1, QSize(100, 100), 0, channels::reader.priority);
        service.render(channels::scroll.forPage(9), 9, QSize(100, 100), 0, channels::scroll.priority);
        QTRY_COMPARE(rendered.count(), 3);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, (QList<std::pair<QString, int>>{{"reader", 1}, {"scroll", 3}, {"scroll failed", 9}}));

        context.reset();
        got.clear();
        service.render(channels::reader.name, 2, QSize(100, 100), 0, channels::reader.priority);
        QTRY_COMPARE(rendered.count(), 4);
        QVERIFY(got.isEmpty());
    }

    void renderPixelSize_data() {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("quarterTurns");
        QTest::addColumn<QSize>("expected");
        const double inf = qInf();
        QTest::newRow("fit by height") << QSizeF(595, 842) << QSize(1920, 1080) << 0 << QSize(763, 1080);
        QTest::newRow("fit by width") << QSizeF(1600, 900) << QSize(800, 800) << 0 << QSize(800, 450);
        QTest::newRow("exact fit") << QSizeF(960, 540) << QSize(1920, 1080) << 0 << QSize(1920, 1080);
        QTest::newRow("16 million pixels")
            << QSizeF(595, 842) << QSize(20000, 20000) << 0 << QSize(3362, 4758);
        QTest::newRow("8192 a side") << QSizeF(1000, 10) << QSize(100000, 100000) << 0 << QSize(8192, 81);
        QTest::newRow("at least one pixel") << QSizeF(1000, 1) << QSize(100, 100) << 0 << QSize(100, 1);
        QTest::newRow("quarter turn swaps")
            << QSizeF(595, 842) << QSize(1920, 1080) << 1 << QSize(1528, 1080);
        QTest::newRow("-1 is 3") << QSizeF(595, 842) << QSize(1920, 1080) << -1 << QSize(1528, 1080);
        QTest::newRow("half turn keeps") << QSizeF(595, 842) << QSize(1920, 1080) << 6 << QSize(763, 1080);
        QTest::newRow("empty box") << QSizeF(595, 842) << QSize(0, 1080) << 0 << QSize();
        QTest::newRow("negative box") << QSizeF(595, 842) << QSize(-5, -5) << 0 << QSize();
        QTest::newRow("empty page") << QSizeF(0, 842) << QSize(1920, 1080) << 0 << QSize();
        QTest::newRow("missing page size") << QSizeF(-1, -1) << QSize(1920, 1080) << 0 << QSize();
        QTest::newRow("infinite page") << QSizeF(inf, 842) << QSize(1920, 1080) << 0 << QSize();
        QTest::newRow("nan page") << QSizeF(qQNaN(), 842) << QSize(1920, 1080) << 1 << QSize();
    }

    void renderPixelSize() {
        QFETCH(QSizeF, points);
        QFETCH(QSize, box);
        QFETCH(int, quarterTurns);
        QFETCH(QSize, expected);
        const QSize result = ::renderPixelSize(points, box, quarterTurns);
        QCOMPARE(result.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(result, expected);
    }

    // A part of a page, in fractions of the unturned page: cut to the page, and the whole page is
    // the page without a clip.
    void clippedPixelSize_data() {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<int>("quarterTurns");
        QTest::addColumn<QRectF>("clip");
        QTest::addColumn<QSize>("expected");
        const QSizeF split(800, 300);
        QTest::newRow("left half") << split << 0 << QRectF(0, 0, 0.5, 1) << QSize(1440, 1080);
        QTest::newRow("right half") << split << 0 << QRectF(0.5, 0, 0.5, 1) << QSize(1440, 1080);
        QTest::newRow("bottom half") << QSizeF(400, 600) << 0 << QRectF(0, 0.5, 1, 0.5) << QSize(1440, 1080);
        QTest::newRow("turned half") << split << 1 << QRectF(0, 0, 0.5, 1) << QSize(810, 1080);
        QTest::newRow("cut to the page") << split << 0 << QRectF(0.5, -1, 1, 3) << QSize(1440, 1080);
        QTest::newRow("whole page") << split << 0 << QRectF(0, 0, 1, 1) << QSize(1920, 720);
        QTest::newRow("outside the page") << split << 0 << QRectF(1.5, 0, 0.5, 1) << QSize();
        QTest::newRow("not a number") << split << 0 << QRectF(qQNaN(), 0, 0.5, 1) << QSize();
    }

    void clippedPixelSize() {
        QFETCH(QSizeF, points);
        QFETCH(int, quarterTurns);
        QFETCH(QRectF, clip);
        QFETCH(QSize, expected);
        const QSize result = ::renderPixelSize(points, QSize(1920, 1080), quarterTurns, clip);
        QCOMPARE(result.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(result, expected);
    }

    // Each half of a page that carries a slide and its notes is drawn alone at the box's full
    // resolution; the two halves, and the whole page, at one size are three images, not one cache
    // entry, and a quarter turn turns the half.
    void clipDrawsOnlyThatPartOfThePage() {
        const QString file = path(QStringLiteral("split-right.pdf"));
        QVERIFY(testpdf::writeNotesDeck(file, 2, testpdf::NotesSide::Right, QSizeF(400, 300)));
        PdfService service;
        QVERIFY(loadAndWait(service, file));
        // Here the whole page is the page, not its slide.
        service.setPageNotesUsed(false);
        QCOMPARE(service.pageSize(1), QSizeF(800, 300));
        QSignalSpy rendered(&service, &PdfService::rendered);
        const auto draw = [&](const QRectF &clip, int quarterTurns) {
            rendered.clear();
            service.render(QStringLiteral("a"), 1, QSize(800, 800), quarterTurns, 0, clip);
            return rendered.wait() ? rendered.first().at(2).value<QImage>() : QImage();
        };
        const QColor slide = QColor::fromRgb(testpdf::SlideColour);
        const QColor notes = QColor::fromRgb(testpdf::NotesColour);

        const QImage left = draw(QRectF(0, 0, 0.5, 1), 0);
        QCOMPARE(left.size(), QSize(800, 600));
        QCOMPARE(left.format(), QImage::Format_RGB32);
        QVERIFY(pixels::near(left.pixelColor(20, 20), Qt::black));
        QVERIFY(pixels::near(left.pixelColor(790, 590), slide));
        // Not a line of the notes at the far edge.
        QCOMPARE(pixels::inkCount(left, left.rect(), notes, 40), 0);
        // The marker is a tenth of the slide wide: 80 pixels, drawn sharp and in place.
        QVERIFY(pixels::near(left.pixelColor(79, 40), Qt::black));
        QVERIFY(pixels::near(left.pixelColor(80, 40), slide));

        const QImage right = draw(QRectF(0.5, 0, 0.5, 1), 0);
        QCOMPARE(right.size(), QSize(800, 600));
        QVERIFY(pixels::near(right.pixelColor(79, 40), Qt::black));
        QVERIFY(pixels::near(right.pixelColor(80, 40), notes));
        QVERIFY(pixels::near(right.pixelColor(799, 599), notes));
        QCOMPARE(pixels::inkCount(right, right.rect(), slide, 40), 0);

        const QImage whole = draw(QRectF(), 0);
        QCOMPARE(whole.size(), QSize(800, 300));
        QVERIFY(pixels::near(whole.pixelColor(399 - 5, 150), slide));
        QVERIFY(pixels::near(whole.pixelColor(401 + 5, 150), notes));
        // A clip of the whole page is the page itself, from the same cache entry.
        QCOMPARE(draw(QRectF(0, 0, 1, 1), 0).cacheKey(), whole.cacheKey());

        const QImage turned = draw(QRectF(0, 0, 0.5, 1), 1);
        QCOMPARE(turned.size(), QSize(600, 800));
        QVERIFY(pixels::near(turned.pixelColor(580, 20), Qt::black));
        QVERIFY(pixels::near(turned.pixelColor(20, 20), slide));
        QCOMPARE(pixels::inkCount(turned, turned.rect(), notes, 40), 0);
    }

    // A document that keeps notes in its pages is its slides alone: the page count, the page
    // sizes and every page image are the slides', the notes come only through renderNotes, and
    // search hits on the notes are left out.
    void slidesOfADeckWithNotesInItsPages_data() {
        QTest::addColumn<testpdf::NotesSide>("side");
        QTest::addColumn<SlideLayout::Kind>("kind");
        QTest::newRow("notes right") << testpdf::NotesSide::Right << SlideLayout::Kind::NotesRight;
        QTest::newRow("notes left") << testpdf::NotesSide::Left << SlideLayout::Kind::NotesLeft;
        QTest::newRow("notes below") << testpdf::NotesSide::Bottom << SlideLayout::Kind::NotesBelow;
        QTest::newRow("notes above") << testpdf::NotesSide::Top << SlideLayout::Kind::NotesAbove;
        QTest::newRow("notes pages") << testpdf::NotesSide::PagesAfter << SlideLayout::Kind::NotesPages;
    }

    void slidesOfADeckWithNotesInItsPages() {
        QFETCH(testpdf::NotesSide, side);
        QFETCH(SlideLayout::Kind, kind);
        const QString file = path(QStringLiteral("notes-%1.pdf").arg(int(side)));
        QVERIFY(testpdf::writeNotesDeck(file, 3, side, QSizeF(400, 300)));
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QVERIFY(loadAndWait(service, file));
        QCOMPARE(loaded.first().at(0).toInt(), 3);
        QCOMPARE(service.pageCount(), 3);
        QCOMPARE(service.slideLayout().kind(), kind);
        QCOMPARE(service.pageSize(2), QSizeF(400, 300));

        const QColor slide = QColor::fromRgb(testpdf::SlideColour);
        const QColor notes = QColor::fromRgb(testpdf::NotesColour);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(QStringLiteral("output"), 2, QSize(800, 800), 0, 100);
        QVERIFY(rendered.wait());
        QCOMPARE(rendered.first().at(1).toInt(), 2);
        const QImage image = rendered.first().at(2).value<QImage>();
        QCOMPARE(image.size(), QSize(800, 600));
        QVERIFY(pixels::near(image.pixelColor(79, 40), Qt::black));
        QVERIFY(pixels::near(image.pixelColor(799, 599), slide));
        QCOMPARE(pixels::inkCount(image, image.rect(), notes, 40), 0);

        rendered.clear();
        service.renderNotes(QStringLiteral("notes"), 2, QSize(800, 800), 35);
        QVERIFY(rendered.wait());
        QCOMPARE(rendered.first().at(0).toString(), QStringLiteral("notes"));
        QCOMPARE(rendered.first().at(1).toInt(), 2);
        const QImage notesImage = rendered.first().at(2).value<QImage>();
        QVERIFY(pixels::near(notesImage.pixelColor(notesImage.width() - 1, notesImage.height() - 1), notes));
        QCOMPARE(pixels::inkCount(notesImage, notesImage.rect(), slide, 40), 0);

        // The notes read "Notes 3", the slide "Slide 3".
        QSignalSpy searched(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("3"));
        QVERIFY(searched.wait());
        const auto hits = searched.first().at(0).value<QList<SearchHit>>();
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().page, 2);
        QVERIFY(QRectF(QPointF(), service.pageSize(2)).contains(hits.first().rectangles.first()));

        // Chosen otherwise, the pages are what they are.
        QSignalSpy closed(&service, &PdfService::closed);
        service.setPageNotesUsed(false);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(service.pageCount(), kind == SlideLayout::Kind::NotesPages ? 6 : 3);
        QVERIFY(!service.slideLayout().hasPageNotes());
        rendered.clear();
        service.renderNotes(QStringLiteral("notes"), 0, QSize(800, 800), 35);
        QCOMPARE(rendered.count(), 0);
    }

    void invalidRequestsFailAtOnce() {
        PdfService service;
        QSignalSpy failed(&service, &PdfService::renderFailed);
        QSignalSpy rendered(&service, &PdfService::rendered);
        const auto expectFailure = [&](int page, const QSize &box, const QString &message) {
            failed.clear();
            service.render(QStringLiteral("reader"), page, box, 0, 30);
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().at(0).toString(), QStringLiteral("reader"));
            QCOMPARE(failed.first().at(1).toInt(), page);
            QCOMPARE(failed.first().at(2).toString(), message);
        };
        const QString invalidPage = QStringLiteral("Invalid page requested.");
        const QString invalidSize = QStringLiteral("Invalid render dimensions.");
        expectFailure(0, QSize(100, 100), invalidPage); // no document

        const QString lying = path(QStringLiteral("lying.pdf"));
        QVERIFY(rawpdf::writeChain(lying, 1, 2));
        QVERIFY(loadAndWait(service, lying));
        QCOMPARE(service.pageCount(), 2);
        expectFailure(-1, QSize(100, 100), invalidPage);
        expectFailure(2, QSize(100, 100), invalidPage);
        expectFailure(0, QSize(0, 100), invalidSize);
        expectFailure(0, QSize(), invalidSize);
        expectFailure(1, QSize(100, 100), invalidSize); // the page the engine cannot size
        // A page that cannot be requested does not block the queue.
        service.render(QStringLiteral("reader"), 0, QSize(100, 100), 0, 30);
        QVERIFY(rendered.wait());
        QCOMPARE(rendered.count(), 1);
    }

    void renderedImageIsOpaqueRgbOfTheComputedSize() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        Deliveries deliveries(&service);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(QStringLiteral("reader"), 2, QSize(1000, 1000), 0, 30);
        QCOMPARE(rendered.count(), 0);
        QVERIFY(rendered.wait());
        const QImage image = deliveries.list.first().image;
        QCOMPARE(deliveries.list.first().page, 2);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.size(), ::renderPixelSize(service.pageSize(2), QSize(1000, 1000), 0));
        // The page paints a blue rectangle over its top-left quarter and nothing at the bottom.
        QCOMPARE(image.pixel(image.width() / 8, image.height() / 8), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(image.width() / 8, image.height() - 3), qRgb(255, 255, 255));

        // Rotated a quarter turn clockwise, the blue corner moves to the top right.
        service.render(QStringLiteral("reader"), 2, QSize(1000, 1000), 1, 30);
        QVERIFY(rendered.wait());
        const QImage turned = deliveries.list.last().image;
        QCOMPARE(turned.size(), image.size().transposed());
        QCOMPARE(turned.pixel(turned.width() - turned.width() / 8, turned.height() / 8), qRgb(0, 0, 255));
        QCOMPARE(turned.pixel(turned.width() / 8, turned.height() / 8), qRgb(255, 255, 255));
    }

    // What the page leaves unpainted is paper: untouched stretches become white, painted ones keep
    // their colour, and a pixel the edge of a shape only partly covers is that colour over white.
    // The width is no multiple of the blocks the pixels are looked at in, so a line ends with a few
    // pixels of its own.
    void partlyPaintedPageLiesOnWhite() {
        const QString file = path(QStringLiteral("partly.pdf"));
        // A blue triangle at the left whose slanted edge crosses the middle line at 20 points, and a
        // blue rectangle from 50.3 to 150.3 points.
        QVERIFY(rawpdf::writeContents(
            file, {rawpdf::stream("0 0 1 rg 0 0 m 40 100 l 0 100 l h f 50.3 0 100 100 re f\n", false)}));
        PdfService service;
        QVERIFY(loadAndWait(service, file));
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(QStringLiteral("output"), 0, QSize(402, 201), 0, 100);
        QVERIFY(rendered.wait());
        const QImage image = rendered.first().at(2).value<QImage>();
        QCOMPARE(image.size(), QSize(402, 201));
        const int y = 100;
        for (const int x : {0, 16, 30, 104, 200, 299})
            QCOMPARE(image.pixel(x, y), qRgb(0, 0, 255));
        for (const int x : {50, 64, 99, 305, 399, 400, 401})
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
        int edges = 0;
        for (int x = 32; x < 48; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == qRgb(0, 0, 255) || pixel == qRgb(255, 255, 255))
                continue;
            ++edges;
            QCOMPARE(qBlue(pixel), 255);
            QCOMPARE(qRed(pixel), qGreen(pixel));
        }
        QVERIFY(edges > 0);
    }

    // A cached page is handed out without a render (it shares the cached image) but still from the
    // event loop, never inside render(); quarter turns -1 and 3 are the same entry.
    void cachedPageIsDeliveredAsynchronously() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        Deliveries deliveries(&service);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(QStringLiteral("a"), 1, QSize(640, 480), -1, 0);
        QVERIFY(rendered.wait());
        service.render(QStringLiteral("b"), 1, QSize(640, 480), 3, 0);
        QCOMPARE(rendered.count(), 1);
        QVERIFY(rendered.wait());
        QCOMPARE(deliveries.channels(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(deliveries.list[1].image.cacheKey(), deliveries.list[0].image.cacheKey());
        // A different size is a different entry.
        service.render(QStringLiteral("b"), 1, QSize(320, 240), 3, 0);
        QVERIFY(rendered.wait());
        QVERIFY(deliveries.list[2].image.cacheKey() != deliveries.list[0].image.cacheKey());
    }

    // A cached page goes out in the same event-loop pass that hands out the requests, ahead of work
    // posted after the request (a window's repaint, say), so a preloaded live page is not held back.
    // A consumer that asks again for what it has just received does not keep the loop to itself.
    void cachedPageComesBeforeLaterWork() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(QStringLiteral("a"), 1, QSize(640, 480), 0, 0);
        QVERIFY(rendered.wait());

        QStringList order;
        QObject context;
        connect(&service, &PdfService::rendered, &context, [&] { order.append(QStringLiteral("page")); });
        service.render(QStringLiteral("b"), 1, QSize(640, 480), 0, 0);
        QMetaObject::invokeMethod(
            &context, [&] { order.append(QStringLiteral("later")); }, Qt::QueuedConnection);
        QTRY_COMPARE(order, QStringList({QStringLiteral("page"), QStringLiteral("later")}));

        int again = 0;
        connect(&service, &PdfService::rendered, &context, [&] {
            if (++again < 100000)
                service.render(QStringLiteral("b"), 1, QSize(640, 480), 0, 0);
        });
        int deliveredBeforeLater = -1;
        service.render(QStringLiteral("b"), 1, QSize(640, 480), 0, 0);
        QMetaObject::invokeMethod(
            &context, [&] { deliveredBeforeLater = again; }, Qt::QueuedConnection);
        QTRY_VERIFY(deliveredBeforeLater != -1);
        QVERIFY2(deliveredBeforeLater < 10, qPrintable(QString::number(deliveredBeforeLater)));
    }

    // A document opened with its password is read again with it.
    void changedEncryptedFileIsReadAgainWithItsPassword() {
        const QString file = path(QStringLiteral("changing-encrypted.pdf"));
        QVERIFY(QFile::copy(testpdf::encryptedPdf(), file));
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        PdfService service;
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy reloadFailed(&service, &PdfService::reloadFailed);
        service.load(file, QStringLiteral("korlami"));
        QVERIFY(loaded.wait());

        QFile target(file);
        QVERIFY(target.open(QIODevice::ReadWrite));
        const QByteArray bytes = target.readAll();
        QVERIFY(target.resize(0));
        QTest::ignoreMessage(QtWarningMsg, "PDF file changed on disk; it is read again");
        QVERIFY(target.seek(0));
        // One byte more after the end, so the change shows even within one tick of the file clock.
        QCOMPARE(target.write(bytes + '\n'), bytes.size() + 1);
        target.close();

        QTRY_COMPARE(loaded.count(), 2);
        QCOMPARE(reloadFailed.count(), 0);
        QCOMPARE(service.pageCount(), 1);
    }

    // The engine reports no failure for a page whose content it cannot use: it leaves the page
    // blank. Such a page fails like any page that cannot be rendered, instead of coming out as a
    // white page, and the engine is not made to read it again; a page meant to be blank is white.
    void pageThatDrawsNothingFromMuchDataFails_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fails");
        // Spaces packed a thousandfold, unpacked to 80 MiB of nothing.
        QTest::newRow("decompression bomb") << rawpdf::stream(QByteArray(80 << 20, ' '), true) << true;
        QByteArray noise(96 * 1024, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char &byte : noise)
            byte = char(random.bounded(256));
        QTest::newRow("damaged content") << rawpdf::stream(noise, false) << true;
        QTest::newRow("no content") << QByteArray() << false;
        QTest::newRow("empty content") << rawpdf::stream("q Q\n", true) << false;
        QTest::newRow("drawing") << rawpdf::bluePage() << false;
    }

    void pageThatDrawsNothingFromMuchDataFails() {
        QFETCH(QByteArray, content);
        QFETCH(bool, fails);
        const QString file = path(QStringLiteral("draws-%1.pdf").arg(QTest::currentDataTag()));
        QVERIFY(rawpdf::writeContents(file, {content, rawpdf::bluePage()}));
        PdfService service;
        QVERIFY(loadAndWait(service, file));
        QSignalSpy rendered(&service, &PdfService::rendered);
        QSignalSpy renderFailed(&service, &PdfService::renderFailed);
        if (fails) {
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^PDF page 1 drew nothing from \\d+ bytes")));
            QTest::ignoreMessage(QtWarningMsg, "PDF render failed on page 1");
        }
        service.render(QStringLiteral("output"), 0, QSize(400, 200), 0, 100);
        QTRY_COMPARE(rendered.count() + renderFailed.count(), 1);
        QCOMPARE(renderFailed.count(), fails ? 1 : 0);
        if (!fails) {
            const QImage image = rendered.first().at(2).value<QImage>();
            const QColor paper = content.contains(" rg ") ? QColor(Qt::blue) : QColor(Qt::white);
            QCOMPARE(image.pixelColor(0, 0), paper);
            QCOMPARE(image.pixelColor(399, 199), paper);
            return;
        }
        QCOMPARE(renderFailed.first().at(2).toString(),
                 QStringLiteral("Could not render page 1. Previous output retained."));
        // Not read again at another size; the document's other pages still render.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("drew nothing")));
        QTest::ignoreMessage(QtWarningMsg, "PDF render failed on page 1");
        service.render(QStringLiteral("reader"), 0, QSize(200, 100), 0, 30);
        service.render(QStringLiteral("prepared"), 1, QSize(200, 100), 0, 40);
        QTRY_COMPARE(renderFailed.count(), 2);
        QTRY_COMPARE(rendered.count(), 1);
        QCOMPARE(rendered.first().at(0).toString(), QStringLiteral("prepared"));
        QCOMPARE(renderFailed.last().at(0).toString(), QStringLiteral("reader"));
    }

    // The load that follows an opening ahead of the same file finds the page opened ahead in the cache: it
    // goes out in the pass that hands the request out, ahead of work posted after the request.
    void pageOpenedAheadIsCachedAtLoad() {
        const QSize box(640, 480);
        const QImage expected = plainRender(m_fivePages, 0, box);
        QVERIFY(!expected.isNull());
        PdfService service;
        service.openAhead(m_fivePages, 0, box);
        QVERIFY(loadAndWait(service, m_fivePages));
        QCOMPARE(service.pageCount(), 5);

        QStringList order;
        QImage image;
        QObject context;
        connect(&service, &PdfService::rendered, &context, [&](const QString &, int, const QImage &rendered) {
            order.append(QStringLiteral("page"));
            image = rendered;
        });
        service.render(QStringLiteral("output"), 0, box, 0, 0);
        QMetaObject::invokeMethod(
            &context, [&] { order.append(QStringLiteral("later")); }, Qt::QueuedConnection);
        QTRY_COMPARE(order, QStringList({QStringLiteral("page"), QStringLiteral("later")}));
        QCOMPARE(image, expected);
    }

    // Cache keys do not name the document: a page opened ahead from another file, or a file that could
    // not be opened ahead, must not stand in for the page of the document that is loaded, and the
    // opening ahead itself reports nothing.
    void openingAheadOfAnotherFileIsDropped_data() {
        QTest::addColumn<QString>("ahead");
        const QString lettered = path(QStringLiteral("lettered.pdf"));
        QVERIFY(testpdf::write(lettered, {{{595, 842}, QStringLiteral("X")}}));
        QTest::newRow("a page of the same size") << lettered;
        QTest::newRow("a missing file") << path(QStringLiteral("missing.pdf"));
        QTest::newRow("an encrypted file") << testpdf::encryptedPdf();
        // Start-up opens the file of the command line ahead, which may be anything.
        const QString pipe = path(QStringLiteral("ahead-pipe.pdf"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QTest::newRow("a named pipe") << pipe;
    }
    void openingAheadOfAnotherFileIsDropped() {
        QFETCH(QString, ahead);
        const QSize box(640, 480);
        const QImage expected = plainRender(m_fivePages, 0, box);
        QVERIFY(!expected.isNull());
        PdfService service;
        QSignalSpy failed(&service, &PdfService::failed);
        QSignalSpy loaded(&service, &PdfService::loaded);
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.openAhead(ahead, 0, box);
        QVERIFY(loadAndWait(service, m_fivePages));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(failed.count(), 0);
        service.render(QStringLiteral("output"), 0, box, 0, 0);
        QVERIFY(rendered.wait());
        QCOMPARE(rendered.first().at(2).value<QImage>(), expected);
    }

    // A file rewritten between its opening ahead and its load is read again: the document opened ahead
    // and page are of the old file.
    void rewrittenFileIsReadAgain_data() {
        QTest::addColumn<bool>("rewrite");
        QTest::newRow("unchanged") << false;
        QTest::newRow("rewritten") << true;
    }
    void rewrittenFileIsReadAgain() {
        QFETCH(bool, rewrite);
        const QString file = path(QStringLiteral("rewritten.pdf"));
        QVERIFY(testpdf::writePages(file, 2, {400, 300}));
        // Called directly on this thread, the worker's steps run one after the other.
        const auto generation = std::make_shared<std::atomic<qint64>>(0);
        PdfWorker worker(generation, generation);
        QSignalSpy taken(&worker, &PdfWorker::openedAheadPageTaken);
        QSignalSpy finished(&worker, &PdfWorker::loadFinished);
        worker.openAhead(file, 0, QSize(400, 300));
        if (rewrite)
            QVERIFY(testpdf::writePages(file, 3, {300, 400}));
        worker.load(0, file, {});
        QCOMPARE(finished.count(), 1);
        const auto sizes = finished.first().at(1).value<QList<QSizeF>>();
        QCOMPARE(sizes.size(), rewrite ? 3 : 2);
        QCOMPARE(taken.count(), rewrite ? 0 : 1);
        if (!rewrite) {
            QCOMPARE(taken.first().at(1).toString(), renderCacheKey(0, QSize(400, 300), 0));
            QCOMPARE(taken.first().at(2).value<QImage>().size(), QSize(400, 300));
        }
        // Taken once: a second load reads the file.
        worker.load(0, file, {});
        QCOMPARE(taken.count(), rewrite ? 0 : 1);
        QCOMPARE(finished.count(), 2);
    }

    // The open document's file rewritten in place while nothing is asked of the service: it is read
    // again by itself, in one close and load, and its pages are the new version's; and so again
    // for the next version.
    void changedFileIsReadAgainByItself() {
        const QString file = path(QStringLiteral("changing.pdf"));
        QVERIFY(testpdf::writePages(file, 2, {400, 300}));
        PdfService service;
        QVERIFY(loadAndWait(service, file));
        QSignalSpy changed(&service, &PdfService::documentChanged);
        QList<bool> reloading;
        connect(&service, &PdfService::closed, &service, [&] { reloading.append(service.reloading()); });
        connect(&service, &PdfService::loaded, &service, [&] { reloading.append(service.reloading()); });

        for (int pages : {3, 4}) {
            const QString next = path(QStringLiteral("changing-%1.pdf").arg(pages));
            QVERIFY(testpdf::writePages(next, pages, {300, 400}));
            QFile source(next);
            QVERIFY(source.open(QIODevice::ReadOnly));
            QFile target(file);
            QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QTest::ignoreMessage(QtWarningMsg, "PDF file changed on disk; it is read again");
            QVERIFY(target.write(source.readAll()) > 0);
            target.close();

            QTRY_COMPARE(service.pageCount(), pages);
            QCOMPARE(reloading, QList<bool>(2 * (pages - 2), true));
            QCOMPARE(changed.count(), pages - 2);
            QCOMPARE(changed.last().first().toString(), QFileInfo(file).absoluteFilePath());
            QVERIFY(!service.reloading());
            QVERIFY(qAbs(service.pageSize(0).width() - 300) < 1);
            QCOMPARE(service.filePath(), QFileInfo(file).absoluteFilePath());
        }
    }

    // Cache keys do not name the document, so a close must empty the cache: the next document's
    // page of the same size and number is rendered, not taken from the previous one.
    void closeEmptiesTheCache() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        Deliveries deliveries(&service);
        QSignalSpy rendered(&service, &PdfService::rendered);
        const QSize box(300, 300);
        service.render(QStringLiteral("reader"), 1, box, 0, 30);
        QVERIFY(rendered.wait());
        service.render(QStringLiteral("reader"), 1, box, 0, 30);
        QVERIFY(rendered.wait());
        QCOMPARE(deliveries.list[1].image.cacheKey(), deliveries.list[0].image.cacheKey());

        QVERIFY(loadAndWait(service, m_fivePages));
        service.render(QStringLiteral("reader"), 1, box, 0, 30);
        QVERIFY(rendered.wait());
        QCOMPARE(deliveries.list.size(), 3);
        QVERIFY(deliveries.list[2].image.cacheKey() != deliveries.list[0].image.cacheKey());
    }

    void cacheEvictsLeastRecentlyUsedByBytes() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_square));
        Deliveries deliveries(&service);
        QSignalSpy rendered(&service, &PdfService::rendered);
        // 2048 x 2048 RGB32 images are 16 MiB each, so eight fill the cache exactly.
        const QSize box(2048, 2048);
        const auto fetch = [&](int page) {
            const int before = int(deliveries.list.size());
            service.render(QStringLiteral("reader"), page, box, 0, 30);
            if (!rendered.wait(20000) || deliveries.list.size() != before + 1)
                return qint64(-1);
            return deliveries.list.last().image.cacheKey();
        };
        QList<qint64> keys;
        for (int page = 0; page < 8; ++page)
            keys.append(fetch(page));
        QCOMPARE(deliveries.list.first().image.sizeInBytes(), qsizetype(16 * 1024 * 1024));
        for (int page = 0; page < 8; ++page)
            QCOMPARE(fetch(page), keys[page]); // all eight still cached; page 7 is now the newest
        QCOMPARE(fetch(0), keys[0]);           // page 0 becomes the newest, page 1 the oldest
        QVERIFY(fetch(8) != -1);               // a ninth image evicts page 1
        QCOMPARE(fetch(0), keys[0]);
        QCOMPARE(fetch(2), keys[2]);
        QVERIFY(fetch(1) != keys[1]);
    }

    void onlyTheLatestRequestOfAChannelIsDelivered() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        Deliveries deliveries(&service);
        QSignalSpy rendered(&service, &PdfService::rendered);
        const QSize box(300, 300);
        // Page 1 replaces page 0 on the worker, and page 2 replaces page 1 while it waits.
        service.render(QStringLiteral("reader"), 0, box, 0, 30);
        QVERIFY(whileOnWorker([&] {
            service.render(QStringLiteral("reader"), 1, box, 0, 30);
            service.render(QStringLiteral("reader"), 2, box, 0, 30);
        }));
        service.render(QStringLiteral("probe"), 3, box, 0, -100);
        QTRY_VERIFY(deliveries.find(QStringLiteral("probe")));
        QCOMPARE(deliveries.list.size(), 2);
        QCOMPARE(deliveries.list.first().channel, QStringLiteral("reader"));
        QCOMPARE(deliveries.list.first().page, 2);
    }

    // The engine gets one request at a time, chosen by priority, then age. Requests made together
    // compete even while the engine is idle, so the first one asked for does not jump the queue.
    void highestPriorityFirstOldestAmongEquals() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        Deliveries deliveries(&service);
        const QSize box(200, 200);
        service.render(QStringLiteral("first"), 0, box, 0, -50);
        service.render(QStringLiteral("late"), 1, box, 0, -20);
        service.render(QStringLiteral("reader"), 2, box, 0, 30);
        service.render(QStringLiteral("scroll:3"), 3, box, 0, 30);
        service.render(QStringLiteral("output"), 4, box, 0, 100);
        service.render(QStringLiteral("scroll:2"), 2, box, 0, 30); // same image as "reader": a cache hit
        QTRY_COMPARE(deliveries.list.size(), 6);
        QCOMPARE(deliveries.channels(),
                 QStringList({"output", "reader", "scroll:3", "scroll:2", "late", "first"}));
    }

    void closeMakesRunningRenderStale() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        Deliveries deliveries(&service);
        QSignalSpy failed(&service, &PdfService::renderFailed);
        service.render(QStringLiteral("reader"), 0, QSize(2000, 2000), 0, 30);
        service.render(QStringLiteral("thumb:1"), 1, QSize(100, 100), 0, -20);
        QVERIFY(whileOnWorker([&] { service.close(); }));
        QVERIFY(loadAndWait(service, m_fivePages));
        // The stale reply has cleared the busy flag, so the new document's requests are served.
        QSignalSpy rendered(&service, &PdfService::rendered);
        service.render(QStringLiteral("prepared"), 3, QSize(100, 100), 0, 40);
        QVERIFY(rendered.wait());
        QCOMPARE(deliveries.channels(), QStringList({QStringLiteral("prepared")}));
        QCOMPARE(failed.count(), 0);
    }

    void cancelledChannelIsNotDelivered() {
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        Deliveries deliveries(&service);
        const QSize box(400, 400);
        service.render(QStringLiteral("reader"), 0, box, 0, 30);
        QVERIFY(whileOnWorker([&] {
            service.render(QStringLiteral("reader2"), 1, box, 0, 20); // waits behind "reader"
            service.cancel(QStringLiteral("reader"));
            service.cancel(QStringLiteral("reader2"));
            service.cancel(QStringLiteral("never used"));
        }));
        service.render(QStringLiteral("probe"), 2, box, 0, -100);
        QTRY_VERIFY(deliveries.find(QStringLiteral("probe")));
        QCOMPARE(deliveries.channels(), QStringList({QStringLiteral("probe")}));
        // The channel works again after a cancel.
        service.render(QStringLiteral("reader"), 0, box, 0, 30);
        QTRY_VERIFY(deliveries.find(QStringLiteral("reader")));
    }

    // A request that fails its checks is the channel's newest: an older request of the channel,
    // waiting or already rendering, is not delivered after the failure.
    void failedRequestSupersedesItsChannel_data() {
        QTest::addColumn<bool>("olderOnWorker");
        QTest::addColumn<int>("page");
        QTest::addColumn<QSize>("box");
        QTest::newRow("waiting, page out of range") << false << 5 << QSize(300, 300);
        QTest::newRow("waiting, empty box") << false << 1 << QSize();
        QTest::newRow("rendering, negative page") << true << -1 << QSize(300, 300);
        QTest::newRow("rendering, empty box") << true << 1 << QSize(0, 300);
    }

    void failedRequestSupersedesItsChannel() {
        QFETCH(bool, olderOnWorker);
        QFETCH(int, page);
        QFETCH(QSize, box);
        PdfService service;
        QVERIFY(loadAndWait(service, m_fivePages));
        Deliveries deliveries(&service);
        QSignalSpy failed(&service, &PdfService::renderFailed);
        const auto fail = [&] { service.render(QStringLiteral("reader"), page, box, 0, 30); };
        service.render(QStringLiteral("reader"), 0, QSize(300, 300), 0, 30);
        if (olderOnWorker)
            QVERIFY(whileOnWorker(fail));
        else
            fail();
        QCOMPARE(failed.count(), 1);
        service.render(QStringLiteral("probe"), 2, QSize(300, 300), 0, -100);
        QTRY_VERIFY(deliveries.find(QStringLiteral("probe")));
        QCOMPARE(deliveries.channels(), QStringList({QStringLiteral("probe")}));
        // The channel works as before.
        service.render(QStringLiteral("reader"), 0, QSize(300, 300), 0, 30);
        QTRY_VERIFY(deliveries.find(QStringLiteral("reader")));
    }

    void searchWithoutDocumentOrTextEndsAtOnce() {
        PdfService service;
        QSignalSpy finished(&service, &PdfService::searchFinished);
        service.search(QStringLiteral("Page"));
        QCOMPARE(finished.count(), 1);
        QVERIFY(finished.first().at(0).value<QList<SearchHit>>().isEmpty());
        QCOMPARE(finished.first().at(1).toBool(), false);
        QVERIFY(loadAndWait(service, m_fivePages));
        service.search(QString());
        QCOMPARE(finished.count(), 2);
    }

    // Destroying the service with work on the worker must neither hang nor leak nor deliver.
    void destroyedWhileBusy() {
        auto service = std::make_unique<PdfService>();
        QVERIFY(loadAndWait(*service, m_fivePages));
        service->render(QStringLiteral("reader"), 0, QSize(3000, 3000), 0, 30);
        service->render(QStringLiteral("thumb:1"), 1, QSize(100, 100), 0, -20);
        QVERIFY(whileOnWorker([&] {
            service->load(m_slow);
            service.reset();
        }));
        QTest::qWait(0);
    }
};

QTEST_MAIN(TestPdfService)
#include "tst_pdfservice.moc"
