// The one web request against a local HTTP server: bodies past their cap, a server that
// trickles, and redirects to another host.
#include <core/system/sys_web_fetch.h>

#include <testing/fake_http.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>

using zelmar::testing::FakeHttpReply;
using zelmar::testing::FakeHttpRequest;
using zelmar::testing::FakeHttpServer;

TEST(WebFetchTest, LimitsEndARequestEarly)
{
    FakeHttpServer other([](const FakeHttpRequest &) {
        FakeHttpReply r;
        r.body = "elsewhere";
        return r;
    });
    FakeHttpServer server;
    const QString otherHost = QStringLiteral("http://localhost:%1/").arg(other.port());
    server.setHandler([&](const FakeHttpRequest &request) {
        FakeHttpReply r;
        const QByteArray path = request.target;
        if (path == "/big")
            r.body = QByteArray(5000, 'x');
        else if (path == "/unsized")
            r = FakeHttpReply{200, "OK", {}, QByteArray(5000, 'y'), false, 0, true};
        else if (path == "/trickle")
            r = FakeHttpReply{200, "OK", {}, QByteArray(50, 'z'), false, 100, false};
        else if (path == "/away")
            r = FakeHttpReply{302, "Found", {{"Location", otherHost.toUtf8()}}, QByteArray(), false, 0, false};
        else if (path == "/here")
            r = FakeHttpReply{302, "Found", {{"Location", "/small"}}, QByteArray(), false, 0, false};
        else
            r.body = "small";
        return r;
    });
    const struct
    {
        const char *path;
        TWebLimits limits;
        const char *body;  // what an answered request gives
        const char *error; // the start of the reason of one that is not
        int withinMs;
    } cases[] = {
        {"/small", {0, 1000, true}, "small", "", 3000},
        {"/big", {0, 1000, false}, "", "ответ сервера больше 1000 байт", 3000},
        {"/unsized", {0, 1000, false}, "", "ответ сервера больше 1000 байт", 3000},
        {"/trickle", {1, 0, false}, "", "Время ожидания истекло: сервер не ответил за 1 с", 2500},
        {"/away", {0, 0, true}, "", "переадресация на другой сервер", 3000},
        {"/away", {0, 0, false}, "elsewhere", "", 3000},
        {"/here", {0, 0, true}, "small", "", 3000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        QElapsedTimer clock;
        clock.start();
        const TWebReply reply = WebGet(server.url(QString::fromLatin1(c.path)), c.limits);
        EXPECT_LT(clock.elapsed(), c.withinMs);
        EXPECT_EQ(reply.Answered, *c.body != 0);
        EXPECT_EQ(reply.Body, QByteArray(c.body));
        EXPECT_TRUE(*c.error ? reply.ErrorText.startsWith(QString::fromUtf8(c.error)) : reply.ErrorText.isEmpty())
            << reply.ErrorText.toStdString();
    }
}

// A peer that sends a body without a length, with no end or past the cap: the request ends as
// soon as the bytes read pass the cap, and the peer gets to send no more than the cap and the
// network's buffers (a few MB on the loopback), for a GET and for a POST alike.
TEST(WebFetchTest, AnUnannouncedBodyPastItsCapIsNotDrained)
{
    constexpr qint64 margin = 8 * 1024 * 1024;
    const struct
    {
        bool post;
        qint64 cap;
        qint64 body; // below zero: without end
    } cases[] = {
        {false, 64 * 1024, -1},
        {false, 16 * 1024 * 1024, -1},
        {true, 64 * 1024, -1},
        {true, 1024 * 1024, 3 * 1024 * 1024},
        {false, 64 * 1024 * 1024, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.post ? "POST" : "GET") << " cap " << c.cap << " body " << c.body);
        FakeHttpServer server([&c](const FakeHttpRequest &) {
            FakeHttpReply r;
            r.stream = c.body;
            return r;
        });
        QElapsedTimer clock;
        clock.start();
        const TWebLimits limits{10, c.cap, false};
        const TWebReply reply = c.post ? WebPost(server.url(), "<q/>", "text/xml", limits)
                                       : WebGet(server.url(), limits);
        EXPECT_LT(clock.elapsed(), 8000);
        EXPECT_FALSE(reply.Answered);
        EXPECT_TRUE(reply.Body.isEmpty());
        EXPECT_EQ(reply.ErrorText, QStringLiteral("ответ сервера больше %1 байт").arg(c.cap));
        EXPECT_GT(server.streamed(), c.cap);
        EXPECT_LE(server.streamed(), c.cap + margin) << "sent " << server.streamed();
    }
    // a streamed body within its cap is read whole
    FakeHttpServer server([](const FakeHttpRequest &) {
        FakeHttpReply r;
        r.stream = 300 * 1024;
        return r;
    });
    const TWebReply reply = WebGet(server.url(), TWebLimits{10, 300 * 1024, false});
    EXPECT_TRUE(reply.Ok()) << reply.ErrorText.toStdString();
    EXPECT_EQ(reply.Body.size(), 300 * 1024);
    EXPECT_EQ(reply.Body.count('s'), 300 * 1024);
}
