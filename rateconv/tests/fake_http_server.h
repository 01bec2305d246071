// A small HTTP/1.1 server on 127.0.0.1 that serves pages written by a test.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <memory>

// Listens on an ephemeral port of 127.0.0.1 in a thread of its own, answers each GET with
// the page set for its target (path and query), 404 for any other, and records the targets
// asked for. One request per connection ("Connection: close").
class TFakeHttpServer
{
public:
    TFakeHttpServer();
    ~TFakeHttpServer();
    TFakeHttpServer(const TFakeHttpServer &) = delete;
    TFakeHttpServer &operator=(const TFakeHttpServer &) = delete;

    quint16 port() const;
    // "127.0.0.1:<port>", the value for RATECONV_HOST.
    QString hostAndPort() const;
    // Serves the body with the status for the target (for example "/a?b=c").
    void setPage(const QByteArray &target, const QByteArray &body, int status = 200);
    // Sends the body under a Content-Length twice its size and closes: a broken transfer.
    void setBrokenPage(const QByteArray &target, const QByteArray &body);
    // Answers the target with "302 Found" and the location.
    void setRedirect(const QByteArray &target, const QByteArray &location);
    // The request targets received so far, in order.
    QList<QByteArray> requests() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
