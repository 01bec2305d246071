// The one web request against a local HTTP server: bodies past their cap, a server that
// trickles, and redirects to another host.
#include <core/system/sys_web_fetch.h>

#include <testing/fake_http.h>

#include <gtest/gtest.h>

#include <QFile>

using zelmar::testing::FakeHttpReply;
using zelmar::testing::FakeHttpRequest;
using zelmar::testing::FakeHttpServer;

namespace {

// The largest value of a Linux TCP buffer setting ("min default max"), or the fallback.
qint64 tcpBufferMax(const char *path, qint64 fallback)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return fallback;
    bool ok = false;
    const qint64 value = f.readAll().simplified().split(' ').value(2).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

// What the connection can hold between the peer's count and the reader, whatever the timing:
// the receiving socket's buffer, the sending one's twice (once more while the close travels),
// and the reader's own buffers (a read buffer of 64 KB in the reply and in the socket, a
// chunk of the peer, and as much again for the chunk in flight), rounded up to 1 MB.
qint64 bytesTheConnectionCanHold()
{
    const qint64 receive = tcpBufferMax("/proc/sys/net/ipv4/tcp_rmem", 6 * 1024 * 1024);
    const qint64 send = tcpBufferMax("/proc/sys/net/ipv4/tcp_wmem", 4 * 1024 * 1024);
    return receive + 2 * send + 1024 * 1024;
}

} // namespace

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
    } cases[] = {
        // the trickle takes 5 s: its reason tells that the total time-out of 1 s ended it
        {"/small", {0, 1000, true}, "small", ""},
        {"/big", {0, 1000, false}, "", "ответ сервера больше 1000 байт"},
        {"/unsized", {0, 1000, false}, "", "ответ сервера больше 1000 байт"},
        {"/trickle", {1, 0, false}, "", "Время ожидания истекло: сервер не ответил за 1 с"},
        {"/away", {0, 0, true}, "", "переадресация на другой сервер"},
        {"/away", {0, 0, false}, "elsewhere", ""},
        {"/here", {0, 0, true}, "small", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const TWebReply reply = WebGet(server.url(QString::fromLatin1(c.path)), c.limits);
        EXPECT_EQ(reply.Answered, *c.body != 0);
        EXPECT_EQ(reply.Body, QByteArray(c.body));
        EXPECT_TRUE(*c.error ? reply.ErrorText.startsWith(QString::fromUtf8(c.error)) : reply.ErrorText.isEmpty())
            << reply.ErrorText.toStdString();
    }
}

// A peer that sends a body without a length, with no end or past the cap: the request ends as
// soon as the bytes read pass the cap (its reason, not the time-out's), and the peer gets to send
// no more than the cap and what the buffers between can hold, for a GET and for a POST alike.
TEST(WebFetchTest, AnUnannouncedBodyPastItsCapIsNotDrained)
{
    const qint64 margin = bytesTheConnectionCanHold();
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
        const TWebLimits limits{10, c.cap, false};
        const TWebReply reply = c.post ? WebPost(server.url(), "<q/>", "text/xml", limits)
                                       : WebGet(server.url(), limits);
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
