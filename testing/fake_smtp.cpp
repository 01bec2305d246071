// A fake SMTP server on 127.0.0.1 for the tests of the mail senders.
#include "fake_smtp.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelmar::testing {

// Holds the two halves of a mail test: a server that plays the receiving side of one SMTP session,
// and a decoder for the text of the mail it recorded. The server works with blocking sockets on a
// thread of its own, so a client that blocks the test's thread still gets its answers. That thread
// fills m_log and m_messages; transcript() joins it before reading, and messages() is final only
// after that.
QString MailTextPart(const QString &transcript)
{
    const QString marker = QStringLiteral("quoted-printable\r\n\r\n");
    const qsizetype from = transcript.indexOf(marker);
    if (from < 0)
        return QString();
    const qsizetype to = transcript.indexOf(QLatin1String("\r\n--"), from + marker.size());
    const QByteArray qp = transcript.mid(from + marker.size(), to - from - marker.size()).toLatin1();
    // Bytes are collected first and decoded together, since a letter may span several escapes:
    // "=D0=91" becomes D0 91, the one letter "Б". A "=" among the last two bytes is copied as it
    // is.
    QByteArray out;
    for (qsizetype i = 0; i < qp.size(); ++i) {
        if (qp.at(i) != '=' || i + 2 >= qp.size()) {
            out.append(qp.at(i));
            continue;
        }
        // "=" CR LF is a soft line break; "=XY" a byte in hex
        if (qp.at(i + 1) != '\r')
            out.append(char(qp.mid(i + 1, 2).toInt(nullptr, 16)));
        i += 2;
    }
    return QString::fromUtf8(out);
}

FakeSmtpServer::FakeSmtpServer(bool offerAuth)
    : m_offerAuth(offerAuth)
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
    // Listening starts before the constructor returns, so a client may connect before the thread
    // reaches accept().
    listen(m_listen, 1);
    socklen_t len = sizeof a;
    getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    // Started last, when the socket and all members the thread uses are ready.
    m_thread = std::thread([this] { serve(); });
}

FakeSmtpServer::~FakeSmtpServer()
{
    // Wakes an accept() still waiting for a client; otherwise the join would not return.
    shutdown(m_listen, SHUT_RDWR);
    close(m_listen);
    if (m_thread.joinable())
        m_thread.join();
}

// A client must have connected, since accept() waits without limit. Later calls find the thread
// joined and return the same log.
std::string FakeSmtpServer::transcript()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_log;
}

void FakeSmtpServer::serve()
{
    const int c = accept(m_listen, nullptr, nullptr);
    if (c < 0)
        return;
    // A client silent for five seconds ends the session, which bounds the joins.
    timeval tv{5, 0};
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    auto say = [c](const char *s) { (void)!write(c, s, strlen(s)); };
    say("220 fake ESMTP\r\n");
    std::string buf;
    bool data = false;
    bool credentials = false; // AUTH PLAIN without its initial response: the next line has them
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(c, chunk, sizeof chunk);
        if (n <= 0)
            break;
        buf.append(chunk, size_t(n));
        m_log.append(chunk, size_t(n));
        // One read may bring part of a line or several, so buf is worked off until no complete
        // item is left.
        for (;;) {
            if (data) {
                const size_t end = buf.find("\r\n.\r\n");
                if (end == std::string::npos)
                    break;
                // With "Hi", CRLF, ".", CRLF, "QUIT" in buf, end is 2 and 7 bytes go, leaving
                // "QUIT" as the next command.
                buf.erase(0, end + 5);
                data = false;
                ++m_messages;
                say("250 queued\r\n");
                continue;
            }
            const size_t eol = buf.find("\r\n");
            if (eol == std::string::npos)
                break;
            const std::string line = buf.substr(0, eol);
            buf.erase(0, eol + 2);
            if (credentials) {
                credentials = false;
                say("235 accepted\r\n");
            } else if (line.rfind("EHLO", 0) == 0)
                say(m_offerAuth ? "250-fake\r\n250 AUTH PLAIN\r\n" : "250 fake\r\n");
            else if (line.rfind("AUTH PLAIN ", 0) == 0)
                say("235 accepted\r\n");
            else if (line.rfind("AUTH", 0) == 0) {
                // Reached by an AUTH without credentials on its line, as the test above needs the
                // blank after PLAIN. The next line is then accepted unread.
                credentials = true;
                say("334 \r\n");
            }
            else if (line.rfind("DATA", 0) == 0) {
                data = true;
                say("354 go on\r\n");
            } else if (line.rfind("QUIT", 0) == 0) {
                say("221 bye\r\n");
                close(c);
                // Returns at once, so that the close() after the loop does not close the
                // descriptor twice.
                return;
            } else
                say("250 OK\r\n");
        }
    }
    close(c);
}

} // namespace zelmar::testing
