// The import queue with its log, and the mailing settings with their sending and password.
#include "exchange_fixture.h"

#include <flow/exchange/flow_exchange_queue.h>
#include <flow/exchange/flow_mail_export.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_secrets.h>
#include <core/system/sys_smtp.h>
#include <refbooks/sprstd_constants.h>
#include <testing/fake_smtp.h>

#include <QFile>

#include <memory>

using namespace zelmar::testing;

namespace {

// Runs the import queue and the mail settings with a second installation's database as the
// exchange database and a fake SMTP server as the mail host. Queue rows go into the exchange
// database through queue(), processes and the log live in the test's own database, and
// RunImportQueue connects the two by the process code. The registered TestImport procedure records
// in imported what it was called with, so a test can tell which rows were really carried out.
// Several settings are global accessors, so SetUp assigns them and TearDown resets them before the
// base fixture goes.
class ExchangeQueueTest : public ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // The mail password test encrypts for real. Its key folder is the test's own, and TearDown
        // takes the setting back.
        SetSecretsKeyFolder(files.path());
        exchange = otherInstallation(QStringLiteral("EXCHANGE"));
        ExchangeSession() = exchange;
        imported.clear();
        // The procedure holds a pointer to this fixture object, so it must not be called once the
        // test has ended.
        TFlowImportFactory::Instance()->RegisterProc(
            QStringLiteral("TestImport"),
            [this](TObjectID docId, TObjectID processId) {
                // Document 13 is the broken one: an ordinary error is meant to end this row only,
                // not the whole run.
                if (docId.toInt() == 13)
                    throw EFWError(QStringLiteral("документ испорчен"));
                // Document and process id are recorded together, e.g. "11@" followed by the id of
                // P1, so an import under the wrong process is noticed too.
                imported << QStringLiteral("%1@%2").arg(docId.toInt()).arg(processId.toInt());
            },
            QString(), nullptr, QString());
    }
    void TearDown() override
    {
        // The choosers set by the tests refer to local variables of the test body, so the global
        // must be emptied before anything could call it again.
        ImportProcessChooser() = {};
        ExchangeSession() = nullptr;
        SetSecretsKeyFolder(QString());
        TFlowImportFactory::AccessInstance(2);
        ExchangeTest::TearDown();
    }

    // Makes a process whose import goes to TestImport and returns its id, which the tests need for
    // the expected "document@process" texts.
    TObjectID addProcess(const QString &kod)
    {
        std::unique_ptr<TpdProcessIn> p(new TpdProcessIn(session));
        p->SetKod(kod);
        p->SetName(QStringLiteral("Процесс ") + kod);
        p->SetProcImport(QStringLiteral("TestImport"));
        p->Save();
        session->Commit();
        return p->GetID();
    }
    // Writes through the exchange session, not the local one. The code is not looked up here, so a
    // row can be queued for a process that does not exist.
    void queue(const QString &kod, int docId)
    {
        std::unique_ptr<TpdImport> row(new TpdImport(exchange));
        row->SetKodProcessIn(kod);
        row->SetName(QStringLiteral("Док ") + QString::number(docId));
        row->SetDocID(TObjectID::fromInt(docId));
        row->Save();
        exchange->Commit();
    }
    // Joins the log texts with "|", sorted by document id within the inner select, so the expected
    // text does not depend on the order in which the rows were logged.
    QString logs()
    {
        return scalar(QStringLiteral("select list(description, '|') from (select description from flow_import_log "
                                     "order by doc_id)"))
            .toString();
    }

    TSDIBSession *exchange = nullptr;
    QStringList imported;
};

TEST_F(ExchangeQueueTest, ImportQueueLogsEachRowAndGoesOn)
{
    // Four rows cover a success, an unknown code, an import that throws and one more success. The
    // last shows that the run continues after both kinds of failure.
    const TObjectID p1 = addProcess(QStringLiteral("P1"));
    queue(QStringLiteral("P1"), 11);
    queue(QStringLiteral("X"), 12);
    queue(QStringLiteral("P1"), 13);
    queue(QStringLiteral("P1"), 14);
    QStringList titles;
    // An empty id from the chooser means that nothing was chosen, so row 12 is logged as
    // interrupted.
    ImportProcessChooser() = [&](const QString &title) {
        titles << title;
        return TObjectID();
    };
    RunImportQueue(nullptr);
    EXPECT_EQ(imported, (QStringList {QStringLiteral("11@%1").arg(p1.toInt()), QStringLiteral("14@%1").arg(p1.toInt())}));
    // The chooser is asked once, for X alone; P1 is found by its code without a question.
    EXPECT_EQ(titles, QStringList {"Процесс с кодом X не найден. Выберите из списка."});
    EXPECT_EQ(logs(),
        QStringLiteral("Док 11 Импорт прошёл успешно|Док 12 Импорт был прерван. Бизнес процесс с кодом X не найден|"
                       "Док 13 Импорт был прерван. документ испорчен|Док 14 Импорт прошёл успешно"));
    // The failed rows stay queued for the next run.
    EXPECT_EQ(scalarOn(otherDatabase, QStringLiteral("select list(doc_id, ',') from (select doc_id from flow_import "
                                                     "order by doc_id)"))
                  .toString(),
        QStringLiteral("12,13"));

    // A process chosen for the unknown code imports the row under that process.
    ImportProcessChooser() = [&](const QString &) { return p1; };
    // Without this the second run's list would still hold the entries for 11 and 14.
    imported.clear();
    RunImportQueue(nullptr);
    // Only 12 appears. Row 13 is still queued but throws again before it is recorded, and 11 and
    // 14 have left the queue.
    EXPECT_EQ(imported, QStringList {QStringLiteral("12@%1").arg(p1.toInt())});
}

TEST_F(ExchangeQueueTest, ImportQueueStopsOnCancel)
{
    // Row 22 belongs to this process and could be imported. That imported stays empty therefore
    // proves that the run stopped, not that the row was unusable.
    addProcess(QStringLiteral("P1"));
    // The exception type makes the difference: an EFWError, as thrown for document 13, ends one
    // row, while this one ends the run and reaches the caller.
    TFlowImportFactory::Instance()->RegisterProc(
        QStringLiteral("Cancelling"), [](TObjectID, TObjectID) { throw TIgnorExportException(QStringLiteral("Отменено")); },
        QString(), nullptr, QString());
    std::unique_ptr<TpdProcessIn> p(new TpdProcessIn(session));
    p->SetKod(QStringLiteral("C"));
    p->SetProcImport(QStringLiteral("Cancelling"));
    p->Save();
    session->Commit();
    queue(QStringLiteral("C"), 21);
    queue(QStringLiteral("P1"), 22);
    try {
        RunImportQueue(nullptr);
        ADD_FAILURE() << "no stop";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Отменено"));
    }
    EXPECT_TRUE(imported.isEmpty());
    // The row that was cancelled is logged before the run stops; row 22 was never reached and has
    // no entry.
    EXPECT_EQ(logs(), QStringLiteral("Док 21 Импорт был прерван. Отменено"));
}

TEST_F(ExchangeQueueTest, EnsureExchangeConnected)
{
    // A session that has lost its connection must be usable again after the call, with its
    // parameters unchanged.
    exchange->Disconnect();
    EnsureExchangeConnected(exchange);
    EXPECT_TRUE(exchange->Connected());
    // The error text names this folder, not the database path of the session, so it has to be set
    // to get the expected message. It is global and is emptied at the end.
    ExchangeFolder() = QStringLiteral("/nonexistent/exchange");
    auto *broken = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    broken->ConnectParams = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
        QStringLiteral("REMOTE DATABASE=/nonexistent/exchange/expimp.gdb")};
    try {
        EnsureExchangeConnected(broken);
        ADD_FAILURE() << "connected";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ошибка при подключении к базе данных в каталоге /nonexistent/exchange"));
    }
    ExchangeFolder().clear();
}

TEST_F(ExchangeQueueTest, MailPasswordGoesThroughTheSecretsStore)
{
    QStringList boundValues;
    // Collects the bound values of the statements run while the listener lives. A statement may
    // come without parameters, hence the test for null in the loop condition.
    TSQLMonitorListener listener([&](QObject *, const QString &, const QString &, const TSQLParams *params, TPDObject *) {
        for (int i = 0; params && i < params->Count(); ++i)
            boundValues << params->Item(i)->Value.toString();
    });
    std::unique_ptr<TpdFlowMailExport> mail(new TpdFlowMailExport(session));
    mail->SetAddress(QStringLiteral("a@zelmar.test"));
    mail->SetPassword(QStringLiteral("Пароль-1"));
    mail->Save();
    session->Commit();
    const QString stored = scalar(QStringLiteral("select fpassword from flow_mail_export")).toString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("enc1:"))) << stored.toStdString();
    // The plain password may not show up in the SQL monitor either, so encryption has to happen
    // before the value is bound.
    EXPECT_FALSE(boundValues.join(QLatin1Char('|')).contains(QStringLiteral("Пароль-1")));

    // Loaded through the other session, so the password is read back from the stored value and not
    // from the object that was just saved.
    std::unique_ptr<TpdFlowMailExport> loaded(new TpdFlowMailExport(second));
    loaded->Load(mail->GetID());
    EXPECT_EQ(loaded->Password(), QStringLiteral("Пароль-1"));
    // Decrypting on load must not count as a change, or each record that is merely opened would be
    // saved again.
    EXPECT_FALSE(loaded->Modified());

    // An older value in the settings-value encoding reads as it was and is encrypted on save.
    exec(QStringLiteral("update flow_mail_export set fpassword = '") + EncodeText(QStringLiteral("old secret"))
        + QStringLiteral("'"));
    session->Commit();
    // Drops what this session kept from the earlier load, so that the value just changed from
    // outside is the one being read.
    second->ClearCaches();
    std::unique_ptr<TpdFlowMailExport> old(new TpdFlowMailExport(second));
    old->Load(mail->GetID());
    EXPECT_EQ(old->Password(), QStringLiteral("old secret"));
    // Only the subject is changed, which gives Save something to write. The password is not
    // touched, yet its column must come out in the encrypted form.
    old->SetSubject(QStringLiteral("s"));
    old->Save();
    second->Commit();
    EXPECT_TRUE(scalar(QStringLiteral("select fpassword from flow_mail_export")).toString().startsWith(QLatin1String("enc1:")));

    // A changed value fails clearly and gives no password.
    exec(QStringLiteral("update flow_mail_export set fpassword = 'enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'"));
    session->Commit();
    second->ClearCaches();
    std::unique_ptr<TpdFlowMailExport> broken(new TpdFlowMailExport(second));
    // The prefix marks the value as encrypted, so it is not taken for the older encoding. The
    // error comes from Load itself, before any password could be asked for.
    EXPECT_THROW(broken->Load(mail->GetID()), EFWError);
}


TEST_F(ExchangeQueueTest, SendMailToTheSink)
{
    struct Case
    {
        const char *name;
        const char *messageText;
        const char *signature;
        bool attachment;
        // Message text, the text given to SendMail and signature, joined by line breaks. Empty
        // parts keep their breaks, so the second case begins and ends with one.
        const char *body;
    };
    const Case cases[] = {
        {"texts", "Начало", "Подпись", true, "Начало\r\nТекст отчёта\r\nПодпись"},
        {"empty texts", "", "", false, "\r\nТекст отчёта\r\n"},
    };
    const QString attachment = writeFile(QStringLiteral("report.txt"), "report-attachment-body");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts with an empty transcript and a message count of 0, so
        // one case cannot satisfy the checks of the next.
        FakeSmtpServer server;
        TpdFlowMailExport mail(session);
        // Two recipients split by ";", one a bare address and one with a display name. Only the
        // part in angle brackets may go into RCPT TO.
        mail.SetAddress(QStringLiteral("one@zelmar.test; Two <two@zelmar.test>"));
        mail.SetSmtpHost(QStringLiteral("127.0.0.1"));
        mail.SetSmtpPort(server.port());
        mail.SetFromMail(QStringLiteral("office@zelmar.test"));
        mail.SetSubject(QStringLiteral("Отчёт"));
        mail.SetMessageText(QString::fromUtf8(c.messageText));
        mail.SetSignature(QString::fromUtf8(c.signature));
        mail.SetTimeOut(10);
        // In the second case the attachment's path leads to no file. The mail still goes out and
        // the result is true, just without an attachment.
        EXPECT_TRUE(mail.SendMail(QStringLiteral("Текст отчёта"),
            c.attachment ? attachment : files.filePath(QStringLiteral("missing.txt")), true));
        const QString transcript = QString::fromStdString(server.transcript());
        EXPECT_TRUE(transcript.contains(QLatin1String("RCPT TO:<one@zelmar.test>")));
        EXPECT_TRUE(transcript.contains(QLatin1String("RCPT TO:<two@zelmar.test>")));
        EXPECT_TRUE(transcript.contains(QLatin1String("MAIL FROM:<office@zelmar.test>")));
        EXPECT_EQ(zelmar::testing::MailTextPart(transcript), QString::fromUtf8(c.body)) << transcript.toStdString();
        EXPECT_EQ(transcript.contains(QLatin1String("report.txt")), c.attachment);
        // Both recipients are served by one message, not by one message each.
        EXPECT_EQ(server.messages(), 1);
    }
}

// A server that offers AUTH but no STARTTLS: the password goes in the clear only when the
// global setting MAIL_PLAIN_AUTH allows it; mail without a password goes as before.
TEST_F(ExchangeQueueTest, APasswordGoesInTheClearOnlyWhenTheSettingAllows)
{
    const struct
    {
        const char *name;
        const char *password;
        const char *plainAuth;
        bool sent;
    } cases[] = {
        {"password, no setting", "Пароль-1", "", false},
        {"password, setting 0", "Пароль-1", "0", false},
        {"password, setting 1", "Пароль-1", "1", true},
        {"no password", "", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty value stands for the setting not being made. It is written before the settings
        // are built and the mail is sent.
        SetConstValue(session, QStringLiteral("MAIL_PLAIN_AUTH"), QString::fromUtf8(c.plainAuth));
        FakeSmtpServer server(true);
        TpdFlowMailExport mail(session);
        mail.SetAddress(QStringLiteral("one@zelmar.test"));
        mail.SetSmtpHost(QStringLiteral("127.0.0.1"));
        mail.SetSmtpPort(server.port());
        mail.SetFromMail(QStringLiteral("office@zelmar.test"));
        mail.SetPassword(QString::fromUtf8(c.password));
        mail.SetTimeOut(10);
        // The settings go straight to SmtpSendMail here, so a refusal arrives as an exception
        // whose text can be compared; SendMail would turn it into false.
        const TSmtpSettings settings = FlowMailSmtpSettings(mail);
        TMailMessage message;
        message.to = QStringList{QStringLiteral("one@zelmar.test")};
        message.subject = QStringLiteral("Отчёт");
        message.body = QStringLiteral("Текст");
        QString failure;
        try {
            SmtpSendMail(settings, message);
        } catch (const EFWError &e) {
            failure = e.message();
        }
        const QString transcript = QString::fromStdString(server.transcript());
        EXPECT_EQ(server.messages(), c.sent ? 1 : 0) << transcript.toStdString();
        // *c.password is the first character and so false for an empty password. AUTH is expected
        // in the third case alone: the fourth is sent, but has nothing to log in with.
        EXPECT_EQ(transcript.contains(QLatin1String("AUTH")), c.sent && *c.password) << transcript.toStdString();
        EXPECT_EQ(failure,
            c.sent ? QString()
                   : QStringLiteral("Ошибка отправки почты: сервер не предлагает TLS, а пароль по открытому соединению "
                                    "не отправляется"));
    }
    SetConstValue(session, QStringLiteral("MAIL_PLAIN_AUTH"), QString());
}

TEST_F(ExchangeQueueTest, SendMailWithoutServerGivesFalseAndTheNotice)
{
    QStringList notices;
    // The handler refers to the local list. The former handler is kept so that it can be put back
    // at the end.
    const TShowInfoHandler old = SetShowInfoHandler([&](const QString &text) { notices << text; });
    TpdFlowMailExport mail(session);
    mail.SetAddress(QStringLiteral("one@zelmar.test"));
    mail.SetSmtpHost(QStringLiteral("127.0.0.1"));
    mail.SetSmtpPort(1); // nothing listens there
    mail.SetTimeOut(5);
    // The last argument decides whether the user is told: with false the failure shows only in the
    // result, with true exactly one notice is added.
    EXPECT_FALSE(mail.SendMail(QStringLiteral("x"), QString(), false));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(mail.SendMail(QStringLiteral("x"), QString(), true));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().startsWith(QLatin1String("ERROR: "))) << notices.first().toStdString();
    SetShowInfoHandler(old);
}

} // namespace
