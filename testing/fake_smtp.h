// A fake SMTP server on 127.0.0.1 for the tests of the mail senders.
#pragma once

#include <QString>

#include <string>
#include <thread>

namespace zelmar::testing {

// The text part of a received mail (the part after "quoted-printable" and a blank line, up to
// the next boundary), its quoted-printable form decoded as UTF-8; empty when there is none.
QString MailTextPart(const QString &transcript);

// An SMTP server on 127.0.0.1 that accepts one session and records what it receives.
class FakeSmtpServer
{
public:
    // offerAuth: EHLO names AUTH PLAIN (never STARTTLS), and AUTH is accepted
    explicit FakeSmtpServer(bool offerAuth = false);
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer &) = delete;
    FakeSmtpServer &operator=(const FakeSmtpServer &) = delete;
    int port() const { return m_port; }
    // Waits for the session to end.
    std::string transcript();
    int messages() const { return m_messages; }

private:
    void serve();

    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::string m_log;
    int m_messages = 0;
    bool m_offerAuth = false;
};

} // namespace zelmar::testing
