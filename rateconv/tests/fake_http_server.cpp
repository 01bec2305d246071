// A small HTTP/1.1 server on 127.0.0.1 that serves pages written by a test.
#include "fake_http_server.h"

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Answers HTTP requests from canned pages so that a test can run a download without a real site.
// One background thread polls the listening socket, accepts a connection, reads its request,
// replies and closes it before taking the next, so requests are served strictly one after another.
// The test's thread fills the page table and reads the recorded targets; both are shared with the
// server thread under one mutex. A page has to be set before the client asks for it, or the reply
// is a 404.
struct TResponse
{
    int status = 200;
    QByteArray body;
    QByteArray location;
    qsizetype declaredLength = -1; // a Content-Length beyond the body: the connection breaks
};

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

void sendAll(int fd, const QByteArray &bytes)
{
    // One send may take only part of the bytes, so the loop goes on from the first unsent one.
    // MSG_NOSIGNAL turns a client that has hung up into an error return; without it SIGPIPE would
    // end the whole test program.
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

} // namespace

struct TFakeHttpServer::Private
{
    int listenFd = -1;
    quint16 port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
    // Guards pages and requests. The port and the listening socket need no lock, being set before
    // the thread starts.
    mutable std::mutex mutex;
    QHash<QByteArray, TResponse> pages;
    QList<QByteArray> requests;

    void serve();
    void handle(int fd);
};

void TFakeHttpServer::Private::serve()
{
    while (!stopping) {
        pollfd pfd{listenFd, POLLIN, 0};
        // Waiting at most 50 ms at a time lets the loop see the stopping flag; a bare accept()
        // would block, and the destructor's join with it, until some client connected.
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        handle(fd);
        ::close(fd);
    }
}

void TFakeHttpServer::Private::handle(int fd)
{
    QByteArray request;
    // A blank line ends the request head, which may arrive in several pieces. The size limit keeps
    // a client that never sends the blank line from growing the buffer without end.
    while (!request.contains("\r\n\r\n") && request.size() < 65536) {
        // The client's request is waited for as long as it keeps the connection, however late
        // a loaded machine lets it send: only the end of the server stops the wait.
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 50);
        if (ready < 0 || stopping)
            return;
        if (ready == 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, n);
    }
    // Request line: METHOD SP TARGET SP VERSION.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    // A request refused here is not recorded, so requests() lists well-formed GET targets only.
    if (requestLine.size() != 3 || requestLine.at(0) != "GET") {
        sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const QByteArray target = requestLine.at(1);
    TResponse response{404, QByteArray("<html><body>Not found</body></html>"), QByteArray()};
    {
        // The page is copied out under the lock, and the reply is built and sent after it is
        // released, so a slow client does not hold up setPage() or requests().
        std::lock_guard<std::mutex> lock(mutex);
        requests.append(target);
        const auto it = pages.constFind(target);
        if (it != pages.constEnd())
            response = *it;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonOf(response.status) + "\r\n";
    if (!response.location.isEmpty())
        reply += "Location: " + response.location + "\r\n";
    reply += "Content-Type: text/html; charset=windows-1251\r\n";
    const qsizetype length = response.declaredLength >= 0 ? response.declaredLength : response.body.size();
    reply += "Content-Length: " + QByteArray::number(length) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += response.body;
    sendAll(fd, reply);
}

TFakeHttpServer::TFakeHttpServer()
    : d(std::make_unique<Private>())
{
    d->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (d->listenFd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() reads back below.
    address.sin_port = 0;
    // The destructor does not run when the constructor throws, so the socket is closed here.
    if (::bind(d->listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(d->listenFd, 16) != 0) {
        ::close(d->listenFd);
        throw std::runtime_error("bind or listen on 127.0.0.1 failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(d->listenFd, reinterpret_cast<sockaddr *>(&address), &length);
    d->port = ntohs(address.sin_port);
    // Started last, because the thread uses the listening socket at once.
    d->thread = std::thread([this] { d->serve(); });
}

TFakeHttpServer::~TFakeHttpServer()
{
    d->stopping = true;
    // The join comes before the close, so the thread never polls a closed descriptor.
    d->thread.join();
    ::close(d->listenFd);
}

quint16 TFakeHttpServer::port() const
{
    return d->port;
}

QString TFakeHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(d->port);
}

void TFakeHttpServer::setPage(const QByteArray &target, const QByteArray &body, int status)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->pages.insert(target, TResponse{status, body, QByteArray()});
}

void TFakeHttpServer::setBrokenPage(const QByteArray &target, const QByteArray &body)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // The added 1 keeps even an empty body broken: 0 bytes are declared as 1, and 10 bytes as 21.
    d->pages.insert(target, TResponse{200, body, QByteArray(), body.size() * 2 + 1});
}

void TFakeHttpServer::setRedirect(const QByteArray &target, const QByteArray &location)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->pages.insert(target, TResponse{302, QByteArray(), location});
}

QList<QByteArray> TFakeHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requests;
}
