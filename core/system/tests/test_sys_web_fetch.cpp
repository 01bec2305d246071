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
