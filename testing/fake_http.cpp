// Fake HTTP peers on 127.0.0.1 for the tests.
#include "fake_http.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace zelmar::testing {

// Plays the far side of an HTTP exchange. Bytes from a connection gather in that socket's entry of
// m_buffers until head and body are complete; the request is then recorded, given to the handler,
// and its reply is written whole, in single bytes or as a stream. The keys of m_buffers are also
// the list of live sockets. The SOAP service installs its own function as the server's handler and
// turns XML into calls and answers back into XML. All of it runs from socket signals and timers,
// so it moves only while the thread's event loop runs.
FakeHttpServer::FakeHttpServer(Handler handler)
    : m_handler(std::move(handler))
    , m_server(std::make_unique<QTcpServer>())
{
    // Port 0 lets the system choose a free port, so parallel tests do not collide; port() and
    // url() tell which one it is.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server.get(), &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    // The sockets have no parent, so they are deleted here. Each is disconnected from this object
    // first, because abort() emits disconnected() and that handler would change m_buffers and
    // schedule a second deletion.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *s : sockets) {
        s->disconnect(this);
        s->abort();
        delete s;
    }
}

quint16 FakeHttpServer::port() const
{
    return m_server->serverPort();
}

QString FakeHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + path;
}

void FakeHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Taken from the QTcpServer, which would otherwise delete the socket as its child; from
        // here the disconnected handler or the destructor does so.
        socket->setParent(nullptr);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // The signal comes from the socket itself, so its deletion has to wait for the event
            // loop.
            socket->deleteLater();
        });
    }
}

// Runs for each arriving piece and returns until the request is complete, so a request may be
// split anywhere.
void FakeHttpServer::onData(QTcpSocket *socket)
{
    const QByteArray chunk = socket->readAll();
    received += chunk;
    QByteArray &buffer = m_buffers[socket];
    buffer += chunk;
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    FakeHttpRequest request;
    // Splitting at LF leaves the CR at the line ends; trimmed() removes it. value() gives an empty
    // array for a missing part of the request line.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // For "POST /a HTTP/1.1", "Content-Length: 5" and the body "hello", headEnd is 35, the body
    // starts at 39 and 44 bytes are needed. Without the header the length counts as 0.
    if (buffer.size() < headEnd + 4 + length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.clear();
    // Recorded before the handler runs, so a handler that looks at requests finds the current one
    // last.
    requests << request;
    const FakeHttpReply reply = m_handler ? m_handler(request) : FakeHttpReply();
    if (reply.stall)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    if (!reply.omitLength && reply.stream == 0)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (reply.stream != 0) {
        socket->write(out);
        streamBody(socket, reply.stream);
        return;
    }
    if (reply.trickleMs <= 0) {
        socket->write(out + reply.body);
        // disconnectFromHost() closes only after the pending bytes are written.
        socket->disconnectFromHost();
        return;
    }
    socket->write(out);
    // A child of the socket, so it ends with it when the client leaves early. A body of 3 bytes at
    // 100 ms goes out at about 100, 200 and 300 ms, and the tick at 400 closes the connection.
    auto *timer = new QTimer(socket);
    auto left = std::make_shared<QByteArray>(reply.body);
    connect(timer, &QTimer::timeout, socket, [socket, timer, left] {
        if (left->isEmpty()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(left->left(1));
        left->remove(0, 1);
    });
    timer->start(reply.trickleMs);
}

void FakeHttpServer::streamBody(QTcpSocket *socket, qint64 bytes)
{
    // A chunk is written once the one before has gone to the network, so the socket never holds
    // more than a chunk and streamed() counts what the client could have been sent.
    static constexpr qint64 chunkSize = 64 * 1024;
    const QByteArray chunk(chunkSize, 's');
    auto left = std::make_shared<qint64>(bytes);
    auto next = [socket, chunk, left] {
        if (socket->bytesToWrite() > 0)
            return;
        if (*left == 0) {
            socket->disconnectFromHost();
            return;
        }
        // For 100000 bytes the chunks are 65536 and 34464, and the next call closes. A negative
        // count is never reduced and so never reaches 0.
        const qint64 size = *left < 0 ? chunkSize : qMin(*left, chunkSize);
        socket->write(chunk.constData(), size);
        if (*left > 0)
            *left -= size;
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, next](qint64 written) {
        m_streamed += written;
        next();
    });
    // With the head still waiting this does nothing and bytesWritten() starts the body; with the
    // head already gone it writes the first chunk.
    next();
}

FakeSoapService::FakeSoapService(const QString &ns, Handler handler)
    : m_ns(ns)
    , m_handler(std::move(handler))
{
    // m_http is the last member and so destroyed first; the captured this stays valid for every
    // call.
    m_http.setHandler([this](const FakeHttpRequest &r) { return answer(r); });
}

// Takes the first element inside Body, whatever its prefix, as the operation and its child
// elements as flat text parameters. A request without a Body is still recorded, with an empty
// operation.
FakeHttpReply FakeSoapService::answer(const FakeHttpRequest &request)
{
    FakeSoapCall call;
    call.soapAction = request.headers.value("soapaction");
    call.contentType = request.headers.value("content-type");
    QXmlStreamReader r(request.body);
    bool inBody = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (!inBody) {
            inBody = r.name() == QLatin1String("Body");
            continue;
        }
        call.operation = r.name().toString();
        while (!r.atEnd()) {
            r.readNext();
            if (r.isEndElement() && r.name() == call.operation)
                break;
            if (r.isStartElement())
                call.parameters.insert(r.name().toString(), r.readElementText());
        }
        break;
    }
    calls << call;
    const FakeSoapAnswer a = m_handler ? m_handler(call) : FakeSoapAnswer();
    FakeHttpReply reply;
    reply.stall = a.stall;
    reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    QXmlStreamWriter w(&reply.body);
    w.writeStartDocument();
    // Declared before Envelope is opened, so that the writer uses the prefix "soap" and not a
    // generated one.
    w.writeNamespace(soap, QStringLiteral("soap"));
    w.writeStartElement(soap, QStringLiteral("Envelope"));
    w.writeStartElement(soap, QStringLiteral("Body"));
    // A fault text takes precedence: any results are then left out.
    if (!a.fault.isEmpty()) {
        reply.status = 500;
        reply.reason = "Internal Server Error";
        w.writeStartElement(soap, QStringLiteral("Fault"));
        w.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:Server"));
        w.writeTextElement(QStringLiteral("faultstring"), a.fault);
        w.writeEndElement();
    } else {
        w.writeStartElement(call.operation + QStringLiteral("Response"));
        w.writeDefaultNamespace(m_ns);
        for (const auto &[name, value] : a.results)
            w.writeTextElement(name, value);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return reply;
}

} // namespace zelmar::testing
