// Tests of mailing a report through the system's SMTP sender, against a fake server.
#include "rpt_test_util.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_mail.h>

#include <core/system/sys_smtp.h>
#include <testing/fake_smtp.h>

#include <gtest/gtest.h>

#include <QStandardItemModel>

using zelmar::testing::FakeSmtpServer;

// Sends prepared reports with TRSendReportByMail and judges the outcome from outside. The first
// test reads the transcript of a fake SMTP server on the local machine, the second checks the text
// of the EFWError raised when sending is impossible. Both steer the sender through the settings
// provider, which outlives a single test, so each installs what it needs and ends by resetting it
// to null.
TEST(ReportMail, FakeServerReceivesThePdf)
{
    FakeSmtpServer server;
    // The lambda holds the server by reference, so the provider must be replaced before the server
    // is destroyed; the reset at the end does that.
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
    // Mail headers carry ASCII, so the Cyrillic subject is expected as one encoded word: its UTF-8
    // bytes in Base64 between the charset prefix and "?=".
    const QString subject = QStringLiteral("Subject: =?UTF-8?B?")
        + QString::fromLatin1(QStringLiteral("Реестр за декабрь").toUtf8().toBase64()) + QStringLiteral("?=");
    EXPECT_TRUE(log.contains(subject)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Content-Type: application/pdf")));
    EXPECT_TRUE(log.contains(QStringLiteral("Content-Transfer-Encoding: base64")));
    EXPECT_TRUE(log.contains(QStringLiteral("filename=\"registry.pdf\"")));
    // The attachment decodes to a PDF.
    const qsizetype start = log.indexOf(QStringLiteral("filename=\"registry.pdf\""));
    // A blank line ends the headers of the attachment part; adding 4 skips both CRLF pairs and
    // lands on the first Base64 character.
    const qsizetype body = log.indexOf(QStringLiteral("\r\n\r\n"), start) + 4;
    // Standard Base64 has no '-', so the first one found belongs to the MIME boundary. Line breaks
    // left in the slice do no harm, because fromBase64 skips them by default.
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
        // Reached only if sending returns normally, which would mean the missing provider went
        // unnoticed.
        ADD_FAILURE();
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не заданы настройки почты"));
    }
    // Nobody listens on the port of a closed server.
    int port = 0;
    {
        FakeSmtpServer gone;
        // The port is read while the server lives; the end of the block then destroys it, leaving
        // a plausible number with no listener.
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
        // Only the prefix is compared, since the rest of the message depends on the cause of the
        // failure.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ошибка отправки почты: "))) << e.message().toStdString();
    }
    TRSetSmtpSettingsProvider(nullptr);
}
