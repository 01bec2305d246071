// Tests of mailing a report through the system's SMTP sender, against a fake server.
#include "rpt_test_util.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_mail.h>

#include <core/system/sys_smtp.h>

#include <gtest/gtest.h>

#include <QStandardItemModel>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// An SMTP server on 127.0.0.1 that accepts one session and records what it receives.
class FakeSmtpServer
{
public:
    FakeSmtpServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        listen(m_listen, 1);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeSmtpServer()
    {
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        if (m_thread.joinable())
            m_thread.join();
    }
    int port() const { return m_port; }
    // Waits for the session to end.
    std::string transcript()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_log;
    }
    int messages() const { return m_messages; }

private:
    void serve()
    {
        const int c = accept(m_listen, nullptr, nullptr);
        if (c < 0)
            return;
        timeval tv{5, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        auto say = [c](const char *s) { (void)!write(c, s, strlen(s)); };
        say("220 fake ESMTP\r\n");
        std::string buf;
        bool data = false;
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(c, chunk, sizeof chunk);
            if (n <= 0)
                break;
            buf.append(chunk, size_t(n));
            m_log.append(chunk, size_t(n));
            for (;;) {
                if (data) {
                    const size_t end = buf.find("\r\n.\r\n");
                    if (end == std::string::npos)
                        break;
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
                if (line.rfind("EHLO", 0) == 0)
                    say("250 fake\r\n");
                else if (line.rfind("DATA", 0) == 0) {
                    data = true;
                    say("354 go on\r\n");
                } else if (line.rfind("QUIT", 0) == 0) {
                    say("221 bye\r\n");
                    close(c);
                    return;
                } else
                    say("250 OK\r\n");
            }
        }
        close(c);
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::string m_log;
    int m_messages = 0;
};

} // namespace

TEST(ReportMail, FakeServerReceivesThePdf)
{
    FakeSmtpServer server;
    TRSetSmtpSettingsProvider([&server] {
        TSmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.from = QStringLiteral("office@zelmar.test");
        s.timeoutSeconds = 10;
        return s;
    });
    auto model = rptMakeModel({QStringLiteral("TICKET")}, {{QStringLiteral("555-0001")}});
    TREngine e;
    e.loadTemplate(rptDataPath(QStringLiteral("pages.frf")));
    e.setDataset(QStringLiteral("SQLDataset"), model.get());
    const TRPreparedReport r = e.prepare();
    TRSendReportByMail(r, QStringLiteral("client@example.test"), QStringLiteral("Реестр за декабрь"),
        QStringLiteral("Добрый день!"), QStringLiteral("registry"));
    const QString log = QString::fromStdString(server.transcript());
    EXPECT_EQ(server.messages(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("RCPT TO:<client@example.test>"))) << log.toStdString();
    const QString subject = QStringLiteral("Subject: =?UTF-8?B?")
        + QString::fromLatin1(QStringLiteral("Реестр за декабрь").toUtf8().toBase64()) + QStringLiteral("?=");
    EXPECT_TRUE(log.contains(subject)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Content-Type: application/pdf")));
    EXPECT_TRUE(log.contains(QStringLiteral("Content-Transfer-Encoding: base64")));
    EXPECT_TRUE(log.contains(QStringLiteral("filename=\"registry.pdf\"")));
    // The attachment decodes to a PDF.
    const qsizetype start = log.indexOf(QStringLiteral("filename=\"registry.pdf\""));
    const qsizetype body = log.indexOf(QStringLiteral("\r\n\r\n"), start) + 4;
    const QByteArray encoded = log.mid(body, log.indexOf(u'-', body) - body).toLatin1();
    EXPECT_TRUE(QByteArray::fromBase64(encoded).startsWith("%PDF")) << encoded.left(80).toStdString();
    TRSetSmtpSettingsProvider(nullptr);
}

TEST(ReportMail, FailuresAreClear)
{
    TRPreparedReport r;
    r.pages.append(TRPreparedPage{QSizeF(210, 297), {}});
    TRSetSmtpSettingsProvider(nullptr);
    try {
        TRSendReportByMail(r, QStringLiteral("a@b.test"), QString(), QString(), QString());
        ADD_FAILURE();
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не заданы настройки почты"));
    }
    // Nobody listens on the port of a closed server.
    int port = 0;
    {
        FakeSmtpServer gone;
        port = gone.port();
    }
    TRSetSmtpSettingsProvider([port] {
        TSmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.from = QStringLiteral("office@zelmar.test");
        s.timeoutSeconds = 5;
        return s;
    });
    try {
        TRSendReportByMail(r, QStringLiteral("a@b.test"), QString(), QString(), QString());
        ADD_FAILURE();
    } catch (const EFWError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ошибка отправки почты: "))) << e.message().toStdString();
    }
    TRSetSmtpSettingsProvider(nullptr);
}
