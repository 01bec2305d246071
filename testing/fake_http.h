// Fake HTTP peers on 127.0.0.1 for the tests: a plain HTTP server with a handler, and a SOAP
// 1.1 service on top of it. Both live on the test's thread: a synchronous client that waits in
// an event loop lets them answer.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace zelmar::testing {

struct FakeHttpRequest
{
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct FakeHttpReply
{
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool stall = false; // never answer, keep the connection open
    int trickleMs = 0; // send the body a byte at a time, one every trickleMs
    bool omitLength = false; // no Content-Length: the body ends when the connection closes
    // Instead of body: a made-up body of this many bytes (below zero: without end), sent without
    // Content-Length as fast as the client takes it.
    qint64 stream = 0;
};

class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeHttpReply(const FakeHttpRequest &)>;
    explicit FakeHttpServer(Handler handler = {});
    ~FakeHttpServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const;
    QString url(const QString &path = QStringLiteral("/")) const;
    // Every request in order, and every byte any connection sent.
    QList<FakeHttpRequest> requests;
    QByteArray received;
    // The bytes of streamed replies (head and body) the server has handed to the network so far.
    qint64 streamed() const { return m_streamed; }

private:
    void onConnection();
    void onData(QTcpSocket *socket);
    void streamBody(QTcpSocket *socket, qint64 bytes);

    Handler m_handler;
    std::unique_ptr<QTcpServer> m_server;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    qint64 m_streamed = 0;
};

// One call the SOAP service received: the operation, its parameters and the SOAP action.
struct FakeSoapCall
{
    QString operation;
    QMap<QString, QString> parameters;
    QByteArray soapAction;
    QByteArray contentType;
};

// The outcome of a call: the response elements, a SOAP fault, or no answer at all.
struct FakeSoapAnswer
{
    QList<QPair<QString, QString>> results;
    QString fault;
    bool stall = false;
};

class FakeSoapService
{
public:
    using Handler = std::function<FakeSoapAnswer(const FakeSoapCall &)>;
    explicit FakeSoapService(const QString &ns, Handler handler = {});

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QString url() const { return m_http.url(QStringLiteral("/service")); }
    QList<FakeSoapCall> calls;
    FakeHttpServer &http() { return m_http; }

private:
    FakeHttpReply answer(const FakeHttpRequest &request);

    QString m_ns;
    Handler m_handler;
    FakeHttpServer m_http;
};

} // namespace zelmar::testing
