#include "inkwriter/inkrequest.h"

#include <QDataStream>
#include <QIODevice>
#include <QTest>

#include <limits>

namespace {

using inkrequest::Request;

Request sample() {
    Request request;
    request.name = QStringLiteral("Vortrag über Tinte.pdf");
    request.pages[0] = {{InkStroke::Tool::Pen, {{0.1, 0.2}, {0.3, 0.4}}},
                        {InkStroke::Tool::Highlighter, {{0.5, 0.5}}}};
    request.pages[7] = {{InkStroke::Tool::Pen, {{-0.05, 1.05}, {0.9, 0.1}, {0.2, 0.8}}}};
    return request;
}

// A request as its reader takes it in, with one field of a stroke set by hand.
QByteArray withPoint(double x) {
    QByteArray bytes =
        inkrequest::encode({QStringLiteral("a.pdf"), {{0, {{InkStroke::Tool::Pen, {{0.5, 0.5}}}}}}});
    // The last point's x: eight bytes before its y, which ends the request.
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    stream.device()->seek(bytes.size() - 16);
    stream << x;
    return bytes;
}

} // namespace

// The request the program sends its ink writer: what goes in comes out, and nothing but a whole,
// well-formed request within the limits is taken.
class TestInkRequest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void strokesComeOutAsTheyWentIn() {
        const Request in = sample();
        const std::optional<Request> out = inkrequest::decode(inkrequest::encode(in));
        QVERIFY(out);
        QCOMPARE(out->name, in.name);
        QCOMPARE(out->pages.keys().size(), 2);
        for (const int page : {0, 7}) {
            QCOMPARE(out->pages[page].size(), in.pages[page].size());
            for (int i = 0; i < in.pages[page].size(); ++i) {
                QCOMPARE(out->pages[page][i].tool, in.pages[page][i].tool);
                QCOMPARE(out->pages[page][i].points, in.pages[page][i].points);
            }
        }
    }

    // Strokes without points are left out rather than sent as strokes a reader refuses.
    void emptyStrokesAreLeftOut() {
        Request in;
        in.pages[2] = {{InkStroke::Tool::Pen, {}}, {InkStroke::Tool::Pen, {{0.5, 0.5}}}};
        const std::optional<Request> out = inkrequest::decode(inkrequest::encode(in));
        QVERIFY(out);
        QCOMPARE(out->pages[2].size(), 1);
    }

    void malformedRequestsAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = inkrequest::encode(sample());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << whole.left(whole.size() - 1);
        QTest::newRow("with a byte more") << whole + 'x';
        QTest::newRow("another format") << QByteArray("JUNK") + whole.mid(4);
        // The page count of the sample, right after the magic, version and name.
        const qsizetype pageCount = 12 + sample().name.toUtf8().size();
        QByteArray many = whole;
        many[pageCount + 3] = char(0x7f);
        QTest::newRow("more pages than bytes") << many;
        // The first page's stroke count follows its number.
        QByteArray strokes = whole;
        strokes[pageCount + 4 + 4 + 3] = char(0x7f);
        QTest::newRow("more strokes than bytes") << strokes;
        QTest::newRow("a point not a number") << withPoint(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("a point at infinity") << withPoint(std::numeric_limits<double>::infinity());
        QTest::newRow("a point far off the slide") << withPoint(1e9);
        QTest::newRow("larger than a request can be") << QByteArray(inkrequest::MaxRequestBytes + 1, '\0');
    }
    void malformedRequestsAreRefused() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!inkrequest::decode(bytes));
    }

    void aPointOnTheSlideIsTaken() { QVERIFY(inkrequest::decode(withPoint(0.25))); }
};

QTEST_APPLESS_MAIN(TestInkRequest)

#include "tst_inkrequest.moc"
