#include "pdf/renderchannels.h"

#include <QTest>

Q_DECLARE_METATYPE(RenderRoute)

// The page-numbered channel families must tell their own channels from every other, or a scroll
// view would take the output mirror's pages (or a thumbnail's) as its own.
class RenderChannelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageOfReadsOnlyItsOwnFamily_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("scrollPage");
        QTest::addColumn<int>("outputPage");
        QTest::newRow("scroll page") << channels::scroll.forPage(12) << 12 << -1;
        QTest::newRow("mirror page") << channels::outputScroll.forPage(3) << -1 << 3;
        QTest::newRow("first page") << QStringLiteral("scroll:0") << 0 << -1;
        QTest::newRow("no page") << QStringLiteral("scroll:") << -1 << -1;
        QTest::newRow("negative") << QStringLiteral("scroll:-1") << -1 << -1;
        QTest::newRow("longer prefix") << QStringLiteral("scrollx:1") << -1 << -1;
        QTest::newRow("not a number") << QStringLiteral("out:two") << -1 << -1;
        QTest::newRow("output") << QString(channels::output.name) << -1 << -1;
        QTest::newRow("thumbnail") << channels::thumbnail.forPage(5) << -1 << -1;
    }

    void pageOfReadsOnlyItsOwnFamily() {
        QFETCH(QString, channel);
        QFETCH(int, scrollPage);
        QFETCH(int, outputPage);
        QCOMPARE(channels::scroll.pageOf(channel), scrollPage);
        QCOMPARE(channels::outputScroll.pageOf(channel), outputPage);
    }

    // Requests carry only a channel's name: the route is found from it, for a channel and for any
    // page of a family, and a name outside the table is the audience's, as every channel once was.
    void routeIsFoundFromTheName_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<RenderRoute>("route");
        QTest::newRow("output") << QString(channels::output.name) << RenderRoute::Audience;
        QTest::newRow("NEXT") << QString(channels::prepared.name) << RenderRoute::Operator;
        QTest::newRow("drawn ahead") << QString(channels::preload.name) << RenderRoute::Ahead;
        QTest::newRow("mirror page") << channels::outputScroll.forPage(3) << RenderRoute::Audience;
        QTest::newRow("scroll page") << channels::scroll.forPage(3) << RenderRoute::Operator;
        QTest::newRow("thumbnail") << channels::thumbnail.forPage(0) << RenderRoute::Background;
        QTest::newRow("outside the table") << QStringLiteral("probe") << RenderRoute::Audience;
        QTest::newRow("a family's prefix alone") << QStringLiteral("thumb") << RenderRoute::Audience;
    }

    void routeIsFoundFromTheName() {
        QFETCH(QString, channel);
        QFETCH(RenderRoute, route);
        QCOMPARE(channels::routeOf(channel), route);
    }

    void namesAreThoseTheEngineIsAskedFor() {
        QCOMPARE(channels::thumbnail.forPage(7), QStringLiteral("thumb:7"));
        QCOMPARE(channels::outputScroll.forPage(0), QStringLiteral("out:0"));
        QVERIFY(channels::output.priority > channels::secondOutput.priority);
        QVERIFY(channels::secondOutput.priority > channels::prepared.priority);
        QVERIFY(channels::prepared.priority > channels::reader.priority);
        QVERIFY(channels::preload.priority > channels::thumbnail.priority);
    }
};

QTEST_GUILESS_MAIN(RenderChannelsTest)
#include "tst_renderchannels.moc"
