#include "pdf/engineprotocol.h"

#include <QTest>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace engineprotocol;

// What the program accepts from an engine process, which may be running a hostile document.
class TestEngineProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A page comes back whole through a memory file, and a frame cut anywhere is put together; the
    // memory file is filled again for the next page once the program let go of the first.
    void imageTravelsWithItsFrame() {
        int ends[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setPixel(17, 33, qRgb(10, 20, 30));
        PageBuffers buffers;
        qint64 id = 0;
        const int fd = buffers.fill(image, &id);
        QVERIFY(fd >= 0);
        const QByteArray first = encode(Kind::RenderFinished, QByteArray(100000, 'x'), true);
        const QByteArray second = encode(Kind::Log, "end");
        QVERIFY(sendBlocking(ends[0], first, fd));
        QVERIFY(sendBlocking(ends[0], second));
        ::close(ends[0]);

        FrameReader reader;
        QList<Frame> frames;
        for (;;) {
            const auto result = reader.readSome(ends[1]);
            while (std::optional<Frame> frame = reader.next())
                frames.append(*frame);
            if (result == FrameReader::Result::Closed)
                break;
        }
        ::close(ends[1]);
        QVERIFY(!reader.broken());
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[0].kind, Kind::RenderFinished);
        QCOMPARE(frames[0].payload, QByteArray(100000, 'x'));
        QCOMPARE(frames[1].payload, QByteArray("end"));
        QCOMPARE(frames[1].fd, -1);
        bool released = false;
        QImage received = imageFromMemoryFile(frames[0].fd, 300, 200, 1200, [&] { released = true; });
        QCOMPARE(received, image);
        QImage copy = received;
        received = QImage();
        QVERIFY(!released);
        copy = QImage();
        QVERIFY(released);

        qint64 again = 0;
        QVERIFY(buffers.fill(image, &again) >= 0);
        QVERIFY(again != id);
        buffers.release(id);
        QVERIFY(buffers.fill(image, &again) >= 0);
        QCOMPARE(again, id);
    }

    // The engine draws a page straight into the memory the program maps: the buffer it hands over
    // is the one drawn into, and it is filled again only once the engine's image is gone and the
    // program let go of it, whichever comes last.
    void pageIsDrawnInPlace() {
        PageBuffers buffers;
        buffers.reserve(QSize(300, 200));
        QImage drawn = buffers.image(QSize(300, 200));
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn.format(), QImage::Format_RGB32);
        drawn.fill(qRgb(1, 2, 3));
        const uchar *pixels = drawn.constBits();
        qint64 id = 0;
        const int fd = buffers.fill(drawn, &id);
        QVERIFY(fd >= 0);
        QCOMPARE(drawn.constBits(), pixels);
        {
            const int mine = ::dup(fd);
            const QImage shown = imageFromMemoryFile(mine, 300, 200, 1200);
            QCOMPARE(shown.pixel(299, 199), qRgb(1, 2, 3));
        }
        // Released by the program while the engine still holds its image: not yet free.
        buffers.release(id);
        QImage other = buffers.image(QSize(300, 200));
        QVERIFY(other.constBits() != pixels);
        qint64 otherId = 0;
        QVERIFY(buffers.fill(other, &otherId) >= 0);
        QVERIFY(otherId != id);
        drawn = QImage();
        qint64 again = 0;
        QImage next = buffers.image(QSize(300, 200));
        QVERIFY(buffers.fill(next, &again) >= 0);
        QCOMPARE(again, id);
        // Sent once, the same image goes again in a buffer of its own: the program would let go of
        // the first buffer while still showing the second image from it.
        qint64 twice = 0;
        QVERIFY(buffers.fill(next, &twice) >= 0);
        QVERIFY(twice != again);
    }

    // A free buffer is filled again by an image that nearly fills it, such as the part of a page
    // zoomed to the output's size, a pixel narrower than the page: that render then makes no buffer.
    // One far too large for the image is left for the page it was made for.
    void freeBufferTakesANearlyEqualImage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("same size") << QSize(300, 200) << true;
        QTest::newRow("a pixel narrower") << QSize(299, 200) << true;
        QTest::newRow("a line lower") << QSize(300, 199) << true;
        QTest::newRow("a pixel wider") << QSize(301, 200) << false;
        QTest::newRow("a thumbnail") << QSize(150, 100) << false;
    }
    void freeBufferTakesANearlyEqualImage() {
        QFETCH(QSize, size);
        QFETCH(bool, taken);
        PageBuffers buffers;
        qint64 first = 0;
        {
            QImage page = buffers.image(QSize(300, 200));
            QVERIFY(buffers.fill(page, &first) >= 0);
        }
        buffers.release(first);
        QImage next = buffers.image(size);
        QVERIFY(!next.isNull());
        QCOMPARE(next.size(), size);
        next.fill(qRgb(4, 5, 6));
        qint64 id = 0;
        const int fd = buffers.fill(next, &id);
        QVERIFY(fd >= 0);
        QCOMPARE(id == first, taken);
        const QImage shown = imageFromMemoryFile(::dup(fd), size.width(), size.height(), size.width() * 4);
        QCOMPARE(shown.pixel(size.width() - 1, size.height() - 1), qRgb(4, 5, 6));
    }

    // While the program keeps every page it was sent, none comes back for the next new page: one
    // is made while the engine is left alone, and the next page goes into it at once. A page that
    // comes back after that is let go of instead of kept beside the spare.
    void spareIsMadeWhileTheProgramKeepsItsPages() {
        const QSize size(300, 200);
        PageBuffers buffers;
        qint64 first = 0;
        {
            QImage page = buffers.image(size);
            QVERIFY(buffers.fill(page, &first) >= 0);
        }
        buffers.spare(size);
        QImage next;
        QTRY_VERIFY((next = buffers.image(size, PageBuffers::Take::FreeOnly), !next.isNull()));
        qint64 second = 0;
        QVERIFY(buffers.fill(next, &second) >= 0);
        QVERIFY(second != first);
        next = QImage();

        buffers.spare(size);
        QTRY_VERIFY(!buffers.image(size, PageBuffers::Take::FreeOnly).isNull());
        buffers.release(first);
        const QImage spare = buffers.image(size, PageBuffers::Take::FreeOnly);
        QVERIFY(!spare.isNull());
        QVERIFY(buffers.image(size, PageBuffers::Take::FreeOnly).isNull());
    }

    // A memory file the engine could still shrink under the program's mapping would kill the
    // program when read; one too small for the image it claims to hold is no better.
    void unsafeMemoryFileIsRefused_data() {
        QTest::addColumn<bool>("sealed");
        QTest::addColumn<int>("height");
        QTest::addColumn<qsizetype>("bytesPerLine");
        QTest::newRow("unsealed") << false << 100 << qsizetype(400);
        QTest::newRow("too small") << true << 101 << qsizetype(400);
        QTest::newRow("short lines") << true << 100 << qsizetype(396);
        QTest::newRow("no lines") << true << 0 << qsizetype(400);
    }
    void unsafeMemoryFileIsRefused() {
        QFETCH(bool, sealed);
        QFETCH(int, height);
        QFETCH(qsizetype, bytesPerLine);
        const int fd = ::memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        QVERIFY(fd >= 0);
        QCOMPARE(::ftruncate(fd, 100 * 400), 0);
        if (sealed)
            QCOMPARE(::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL), 0);
        QVERIFY(imageFromMemoryFile(fd, 100, height, bytesPerLine).isNull());
    }

    void brokenFrameIsNoticed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray huge = encode(Kind::Log, {});
        huge[3] = char(0x7f);
        QTest::newRow("too large") << huge;
        QByteArray unknown = encode(Kind::Log, {});
        unknown[4] = char(200);
        QTest::newRow("unknown kind") << unknown;
        // Said to bring a descriptor, but none came.
        QTest::newRow("missing descriptor") << encode(Kind::RenderFinished, "x", true);
    }
    void brokenFrameIsNoticed() {
        QFETCH(QByteArray, bytes);
        int ends[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        QVERIFY(sendBlocking(ends[0], bytes));
        ::close(ends[0]);
        FrameReader reader;
        QCOMPARE(reader.readSome(ends[1]), FrameReader::Result::Data);
        QVERIFY(!reader.next());
        QVERIFY(reader.broken());
        ::close(ends[1]);
    }
};

QTEST_GUILESS_MAIN(TestEngineProtocol)

#include "tst_engineprotocol.moc"
