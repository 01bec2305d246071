// A fake SMTP server on 127.0.0.1 for the tests of the mail senders.
#pragma once

#include <string>
#include <thread>

namespace zelmar::testing {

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
