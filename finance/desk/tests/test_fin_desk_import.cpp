// The scheduled statement imports on Firebird with a second session, statement files written
// into temporary folders and a fake SMTP server on 127.0.0.1; the statement readers.
#include "fin_desk_fixture.h"

#include <finance/desk/fin_desk_import.h>

#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_user_group.h>
#include <flow/exchange/flow_mail_export.h>
#include <testing/fake_smtp.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

// BYR 9106 (code 974) and USD 9105 (code 840) beside the fixture's BYN; terminals T001 and
// T002 of internet sales, T003 of CC sales, T009 without a channel.
const char *const ImportRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef, kod_digital) values (9105, 'USD', 'Доллар США', 'Н', 2, 1, 840);
insert into currency (currency_id, kod, name, nde, round_to, koef, kod_digital) values (9106, 'BYR', 'Белорусский рубль (старый)', 'Н', 2, 1, 974);
insert into org (org_id, kod, name) values (9303, 'BANK', 'Эквайер');
insert into org (org_id, kod, name) values (9304, 'ERIP', 'Расчёт');
insert into org (org_id, kod, name) values (9305, 'WEBPAY', 'Вебпэй');
insert into base_nsi (base_nsi_id, table_name, kod, name, nsi_filter_1) values (9701, 'FIN_MONEY_DOC_CONTRACT_INFO', 'T001', 'Терминал 1', 'CK');
insert into base_nsi (base_nsi_id, table_name, kod, name, nsi_filter_1) values (9702, 'FIN_MONEY_DOC_CONTRACT_INFO', 'T002', 'Терминал 2', 'CK');
insert into base_nsi (base_nsi_id, table_name, kod, name, nsi_filter_1) values (9703, 'FIN_MONEY_DOC_CONTRACT_INFO', 'T003', 'Терминал 3', 'CC');
insert into base_nsi (base_nsi_id, table_name, kod, name, nsi_filter_1) values (9709, 'FIN_MONEY_DOC_CONTRACT_INFO', 'T009', 'Терминал 9', '');
)";

// The outcome of one scheduled run. The result keeps -1 when the procedure throws, which tells a
// refusal of the whole run from a returned 0 or 1. The refusal is empty when nothing was thrown.
struct TRun
{
    int result = -1;
    QString refusal;
};

// Base of the import tests. A test writes files into its own folder, runs a procedure by name and
// checks the files, the rows and the messages. Settings are written and results read in the main
// session, while the imports work in the second one, so whatever the import has to see must be
// committed before the run.
class FinDeskImportTest : public FinDeskTest
{
protected:
    TDMSession *second = nullptr;
    // Each test has its own folder, which is removed together with the fixture object, so archived
    // and refused files do not reach the next test.
    QTemporaryDir folder;
    QStringList hints;
    QStringList progress;
    // Remembers which session got the progress handler, so that TearDown clears it on the same
    // one.
    TDMSession *progressSession = nullptr;
    qint64 bps = 0, bpsCc = 0, erip = 0, webPay = 0;
    TObjectID userId;

    void SetUp() override
    {
        FinDeskTest::SetUp();
        exec(QString::fromUtf8(ImportRows));
        // The four processes have the same class and differ in nothing but their role. The
        // constants below tell each import which process its documents belong to, and the tests
        // count documents by these ids.
        bps = addProcess(QStringLiteral("BPS"), QStringLiteral("TpdFinMoneyDoc2CrCheck"))->GetID().toInt();
        bpsCc = addProcess(QStringLiteral("BPSCC"), QStringLiteral("TpdFinMoneyDoc2CrCheck"))->GetID().toInt();
        erip = addProcess(QStringLiteral("ERIP"), QStringLiteral("TpdFinMoneyDoc2CrCheck"))->GetID().toInt();
        webPay = addProcess(QStringLiteral("WEBPAY"), QStringLiteral("TpdFinMoneyDoc2CrCheck"))->GetID().toInt();
        setConst("FIN_MONEY_DOC_FLOW_PROC_BPS_ID", bps);
        setConst("FIN_MONEY_DOC_FLOW_PROC_BPS_CC_ID", bpsCc);
        setConst("FIN_MONEY_DOC_FLOW_PROC_ERIP_ID", erip);
        setConst("FIN_MONEY_DOC_FLOW_PROC_WEBPAY_ID", webPay);
        // The organisations of the documents: 9303 for the internet terminals, 9302 for the CC
        // terminals, 9304 for ERIP and 9305 for WebPay. They differ so that a document made with
        // the wrong constant shows in its org_id.
        setConst("ORG_ACCOUNT_INET", 9303);
        setConst("ORG_ACCOUNT", 9302);
        setConst("ORG_ACCOUNT_INET2", 9304);
        setConst("ORG_ACCOUNT_INET3", 9305);
        // The percentages are stored as text, one with a decimal comma and one as a whole number.
        SetConstValue(session, QStringLiteral("FIN_MONEY_DOC_ERIP_PERCENT"), QStringLiteral("1,5"));
        SetConstValue(session, QStringLiteral("FIN_MONEY_DOC_WEBPAY_PERCENT"), QStringLiteral("2"));
        userId = addUser(QStringLiteral("CASHIER"))->GetID();
        // The commit comes before the second session is opened and used. Rows and settings left
        // uncommitted here would not be visible to the imports.
        session->Commit();
        second = newSession(QStringLiteral("SECOND"));
        SetSecondSession(second);
        // The imports' own progress texts, each once, through the main session as the program has it.
        progressSession = MainSession() ? MainSession() : second;
        // Keeps the texts of the imports and drops a text that repeats the one before it. A run
        // that reports the same total for several steps is thus recorded once, and the tests can
        // compare the whole list.
        progressSession->OnProgress = [this](QObject *, const QString &text, bool &, int, int) {
            if (text.startsWith(QStringLiteral("Импорт")) && (progress.isEmpty() || progress.last() != text))
                progress << text;
        };
        // Title and text are joined with a bar, so one comparison covers both as well as the
        // number of hints.
        SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
            hints << title + QLatin1Char('|') + text;
        });
    }

    // The handlers hold a pointer to this test object, so they are taken off before it goes away.
    // The second session is withdrawn before the base fixture clears up.
    void TearDown() override
    {
        SetTrayHintNotifier({});
        progressSession->OnProgress = {};
        SetSecondSession(nullptr);
        FinDeskTest::TearDown();
    }

    // Constants are stored as text, so the id is written as a decimal string. This does not
    // commit, and a caller that changes a constant later has to do so before the next run.
    void setConst(const char *key, qint64 v)
    {
        SetConstValue(session, QString::fromLatin1(key), QString::number(v));
    }

    // Also takes names with a subfolder, such as Archive/a.xml.loaded. The file does not need to
    // exist.
    QString path(const QString &name) const { return folder.filePath(name); }
    bool exists(const QString &name) const { return QFile::exists(path(name)); }

    // Replaces a file of that name if there is one. The file is closed on return, so its content
    // is on disk before an import opens it. The function returns void because a failing ASSERT
    // needs that.
    void write(const QString &name, const QByteArray &text)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // A BPS statement of 05.03.2024 in BYN whose terminals are given as TERM_ID blocks.
    static QByteArray bpsFile(const QByteArray &terminals, const QByteArray &date = "2024-03-05")
    {
        // The total in SUMM_VAL is fixed. The tests load payments that add up to other sums under
        // it, so the expected document sums come from the payments.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FILE><DATE>" + date
            + "</DATE><OPER><VAL>BYN</VAL><SUMM_VAL>1000,50</SUMM_VAL>" + terminals + "</OPER></FILE>\n";
    }
    static QByteArray terminal(const char *code, const QByteArray &payments, const char *percent = "2.5")
    {
        // The percentage is the terminal's commission, and the tests give terminals different ones
        // to see which of them a document ends up with.
        return QByteArray("<TERM_ID TERM_ID=\"") + code + "\"><SUMM_TERM>1000,50</SUMM_TERM><PROC_DOM>" + percent
            + "</PROC_DOM>" + payments + "</TERM_ID>";
    }
    // The date is that of the transaction, which may lie before the date of the statement. The
    // code has a default, so payments differ by card, sum or date unless a test sets it.
    static QByteArray payment(const char *date, const char *card, const char *sum, const char *auth = "123456")
    {
        return QByteArray("<RN><TRAN_DT>") + date + "</TRAN_DT><CRD>" + card + "</CRD><SUMM>" + sum
            + "</SUMM><AUT_COD>" + auth + "</AUT_COD></RN>";
    }

    // Runs the named procedure on the folder as the scheduler does.
    TRun run(const char *name, TObjectID mailId = TObjectID(), int onlyErrors = 1, TObjectID user = TObjectID())
    {
        // Runs the procedure in the test's folder. A mailing id makes the import send its report
        // by mail, a user id makes it leave a message for that user, and without them the outcome
        // shows in the result, the files and the rows.
        TRun r;
        r.refusal = failureText([&] {
            r.result = TFlowUpdateFactory::Instance()->Execute(QString::fromLatin1(name), QString(), folder.path(),
                QString(), user, mailId, onlyErrors);
        });
        // Ends the transaction in which the test has been reading, so that the queries after the
        // run start from what the import has left in the database.
        session->Commit();
        return r;
    }

    // Saves mail settings that point to a port of this machine, where the test's SMTP server
    // listens. The commit makes them readable for the import, which is given just the id, so the
    // local object may go away on return.
    TObjectID mailing(int port)
    {
        TpdFlowMailExport mail(session);
        mail.SetAddress(QStringLiteral("desk@zelmar.test"));
        mail.SetSmtpHost(QStringLiteral("127.0.0.1"));
        mail.SetSmtpPort(port);
        mail.SetFromMail(QStringLiteral("robot@zelmar.test"));
        mail.SetSubject(QStringLiteral("Выписки"));
        mail.SetTimeOut(10);
        mail.Save();
        session->Commit();
        return mail.GetID();
    }

    qint64 docs(qint64 process) { return count(QStringLiteral("select count(*) from fin_money_doc where flow_process_in_id = %1").arg(process)); }
    qint64 lines(qint64 process)
    {
        // The process stands on the document and not on the line, hence the join. With it the
        // lines of the internet and the CC process are counted apart.
        return count(QStringLiteral("select count(*) from fin_money_doc_contract l join fin_money_doc d on "
                                    "d.money_doc_id = l.money_doc_id where d.flow_process_in_id = %1")
                         .arg(process));
    }
    QString text(const QString &sql) { return value(sql).toString(); }
};


// ---- BPS ------------------------------------------------------------------------------------------

TEST_F(FinDeskImportTest, ABpsStatementMakesTheDayDocumentAndASecondLoadChangesNothing)
{
    // The payment is of 04.03 in a statement of 05.03, and the sum "1 000,50" has a blank and a
    // comma. The day document takes the payment's date as dat and the statement's as dat_wire,
    // while the line carries the statement's date.
    write(QStringLiteral("a.xml"), bpsFile(terminal("T001", payment("2024-03-04", "4111111111111111", "1 000,50"))));
    const TRun first = run("ImportMoneyDocFromBPS");
    EXPECT_EQ(first.refusal, QString());
    EXPECT_EQ(first.result, 1);
    EXPECT_FALSE(exists(QStringLiteral("a.xml")));
    // A loaded file moves to the archive folder, and ".loaded" is added to its full name.
    EXPECT_TRUE(exists(QStringLiteral("Archive/a.xml.loaded")));
    EXPECT_EQ(hints, QStringList{QStringLiteral("Загрузка выписки БПС|Выписка БПС успешно загружена")});
    // The total is the number of payments. One file with two transactions gives 2 in the WebPay
    // test, and two files with one payment each give 1 at a time in the cancel test.
    EXPECT_EQ(progress, QStringList{QStringLiteral("Импорт выписки БПС. Всего 1")});
    ASSERT_EQ(docs(bps), 1);
    const QString doc = QStringLiteral(" from fin_money_doc where flow_process_in_id = %1").arg(bps);
    EXPECT_EQ(text(QStringLiteral("select cast(dat as date)") + doc), QStringLiteral("2024-03-04"));
    EXPECT_EQ(text(QStringLiteral("select cast(dat_wire as date)") + doc), QStringLiteral("2024-03-05"));
    EXPECT_EQ(count(QStringLiteral("select status") + doc), 5);
    EXPECT_EQ(count(QStringLiteral("select org_id") + doc), 9303);
    EXPECT_EQ(count(QStringLiteral("select org_sobstv_id") + doc), 9301);
    EXPECT_EQ(count(QStringLiteral("select type_opl") + doc), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum") + doc), 1000.5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_doc") + doc), 1000.5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select bank_com") + doc), 2.5);
    // 1000.50 * 2.5 / 100 = 25.0125, to the cent 25.01.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_bank_com") + doc), 25.01);
    // No condition is needed, because this is the one line in the table at this point.
    const QString line = QStringLiteral(" from fin_money_doc_contract");
    EXPECT_EQ(text(QStringLiteral("select cast(dat as date)") + line), QStringLiteral("2024-03-05"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_in") + line), 1000.5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select summa_bank_percent") + line), 25.01);
    // The full card number is kept masked in the line and in the log of incoming files.
    EXPECT_EQ(text(QStringLiteral("select info") + line), QStringLiteral("411111******1111"));
    EXPECT_EQ(text(QStringLiteral("select add_info") + line), QStringLiteral("123456"));
    EXPECT_EQ(count(QStringLiteral("select base_nsi_info_id") + line), 9701);
    EXPECT_EQ(text(QStringLiteral("select file_name from flow_doc_in")), QStringLiteral("a.xml"));
    const QString logged = text(QStringLiteral("select file_in from flow_doc_in"));
    EXPECT_TRUE(logged.contains(QStringLiteral("<CRD>411111******1111</CRD>"))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("4111111111111111")));

    // The same file again: every payment matches; the earlier archived copy is kept.
    write(QStringLiteral("a.xml"), bpsFile(terminal("T001", payment("2024-03-04", "4111111111111111", "1 000,50"))));
    // The run counts as a success although it adds nothing. The archive already holds
    // a.xml.loaded, so the new copy gets _1 before the last extension, and neither sum nor
    // commission is added a second time.
    EXPECT_EQ(run("ImportMoneyDocFromBPS").result, 1);
    EXPECT_TRUE(exists(QStringLiteral("Archive/a.xml.loaded")));
    EXPECT_TRUE(exists(QStringLiteral("Archive/a.xml_1.loaded")));
    EXPECT_EQ(lines(bps), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum") + doc), 1000.5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_bank_com") + doc), 25.01);
    // No file: nothing to do.
    EXPECT_EQ(run("ImportMoneyDocFromBPS").result, 0);
}

TEST_F(FinDeskImportTest, PaymentsGoToTheDocumentsOfTheirTerminalsAndDates)
{
    // The process's numerator stands at 11: the new documents take 12 and 13.
    exec(QStringLiteral("insert into sequences (id, name, fvalue) values (9901, 'FINBPS', 11)"));
    exec(QStringLiteral("update flow_process_in set sequences_id = 9901 where id = %1").arg(bps));
    session->Commit();
    // The same card, sum and code at two terminals; a third payment a day earlier; a CC terminal.
    write(QStringLiteral("a.xml"),
        bpsFile(terminal("T001", payment("2024-03-04", "5555", "10.00") + payment("2024-03-03", "6666", "20.00"))
            + terminal("T002", payment("2024-03-04", "5555", "10.00"), "1")
            + terminal("T003", payment("2024-03-04", "7777", "30.00"))));
    // The four payments go to three documents: the two of 04.03 from T001 and T002 share one, the
    // one of 03.03 has its own, and that of T003 goes to the CC process.
    ASSERT_EQ(run("ImportMoneyDocFromBPS").result, 1);
    EXPECT_EQ(docs(bps), 2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select min(num) from fin_money_doc where flow_process_in_id = %1").arg(bps)), 12);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select max(num) from fin_money_doc where flow_process_in_id = %1").arg(bps)), 13);
    // Two of the three lines agree in card, sum, date and code and differ by terminal alone. Both
    // are kept, so the terminal counts when a payment is matched with an existing line.
    EXPECT_EQ(lines(bps), 3);
    // Lines take the date of the statement, even the one whose payment was made on 03.03. The
    // payment's own date lives on in the date of its document.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where cast(dat as date) <> '2024-03-05'")), 0);
    // The 04.03 document: 10 + 10 = 20; its commission from the last terminal's 1 %: 0.10 each, 0.20 in all.
    const QString day4 = QStringLiteral(" from fin_money_doc where flow_process_in_id = %1 and dat = '2024-03-04'").arg(bps);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum") + day4), 20);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_bank_com") + day4), 0.2);
    // The 03.03 document at 2.5 %: 20 * 2.5 / 100 = 0.50.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_bank_com from fin_money_doc where flow_process_in_id = %1 and "
                                           "dat = '2024-03-03'")
                                .arg(bps)),
        0.5);
    // The CC terminal's payment in the CC process for organisation ORG_ACCOUNT.
    EXPECT_EQ(docs(bpsCc), 1);
    EXPECT_EQ(count(QStringLiteral("select org_id from fin_money_doc where flow_process_in_id = %1").arg(bpsCc)), 9302);
}

TEST_F(FinDeskImportTest, ARefusedFileGetsBadTheEarlierStaysLoadedAndTheErrorIsMailedAndMessaged)
{
    // Three files for one run, taken in the order of their names. The second one holds a valid
    // payment first and then one of terminal T009, whose channel is empty, so the refusal comes
    // after part of the file has been read.
    write(QStringLiteral("a.xml"), bpsFile(terminal("T001", payment("2024-03-04", "5555", "10.00"))));
    write(QStringLiteral("b.xml"), bpsFile(terminal("T001", payment("2024-03-04", "6666", "5.00"))
                                      + terminal("T009", payment("2024-03-04", "7777", "1.00"))));
    write(QStringLiteral("c.xml"), bpsFile(terminal("T001", payment("2024-03-04", "8888", "7.00"))));
    FakeSmtpServer smtp;
    // This name is taken before the run, so the refused b.xml has to become b_1.bad. Unlike
    // ".loaded", ".bad" takes the place of the extension.
    write(QStringLiteral("b.bad"), "an earlier refused statement");
    const TRun r = run("ImportMoneyDocFromBPS", mailing(smtp.port()), 1, userId);
    // The run ends with 0 although a.xml was loaded and stays so: its file is archived and its
    // line remains.
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(exists(QStringLiteral("Archive/a.xml.loaded")));
    // The earlier refused file of the same name is kept.
    EXPECT_TRUE(exists(QStringLiteral("b_1.bad")));
    EXPECT_TRUE(exists(QStringLiteral("b.bad")));
    EXPECT_FALSE(exists(QStringLiteral("b.xml")));
    // The run ended at the refused file.
    EXPECT_TRUE(exists(QStringLiteral("c.xml")));
    // One line and a sum of 10, both from a.xml. The valid payment of 5.00 in b.xml is gone with
    // the rest of that file, so a statement is loaded whole or not at all.
    EXPECT_EQ(lines(bps), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum from fin_money_doc where flow_process_in_id = %1").arg(bps)), 10);
    const QString refusal = QStringLiteral("Терминал с кодом T009 не правильно указано Инфо1 (CC либо CK)");
    const QString transcript = QString::fromStdString(smtp.transcript());
    // The transcript is the raw mail traffic. MailTextPart takes the readable text out of it, so
    // the check does not depend on how the text was encoded for sending.
    const QString body = zelmar::testing::MailTextPart(transcript);
    EXPECT_TRUE(body.contains(QStringLiteral("Импорт выписки БПС\r\nПроизошла ошибка:\r\n") + refusal
        + QStringLiteral("\r\nВремя: ")))
        << body.toStdString();
    // The mail refers to the refused file under its new name, so the renaming comes before the
    // sending.
    EXPECT_TRUE(transcript.contains(QStringLiteral("b_1.bad"))) << transcript.toStdString();
    // The same refusal reaches the user as a message. Its info is the title that a successful load
    // shows as a hint, and its content begins with the words for a failed load.
    EXPECT_EQ(text(QStringLiteral("select content from zelmar_message where user_get_id = %1").arg(IDToStr(userId))),
        QStringLiteral("Ошибка загрузки ") + refusal);
    EXPECT_EQ(text(QStringLiteral("select info from zelmar_message where user_get_id = %1").arg(IDToStr(userId))),
        QStringLiteral("Загрузка выписки БПС"));
    EXPECT_EQ(count(QStringLiteral("select gtype from zelmar_message where user_get_id = %1").arg(IDToStr(userId))), 1);
}

TEST_F(FinDeskImportTest, ThePostedDayDocumentRefusesTheFile)
{
    // A document of the payment's day that exists beforehand with status 6, where the imports
    // themselves leave status 5. A payment of 04.03 belongs to it and may not be added.
    exec(QStringLiteral("insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, num, currency_id, psum) "
                        "values (9801, 6, %1, '2024-03-04', 12, %2, 0)")
             .arg(bps)
             .arg(Byn));
    session->Commit();
    // The card number is already masked in the file and comes back unchanged in the refusal, which
    // names the record at which the loading stopped.
    write(QStringLiteral("a.xml"), bpsFile(terminal("T001", payment("2024-03-04", "4111********1111", "10"))));
    FakeSmtpServer smtp;
    EXPECT_EQ(run("ImportMoneyDocFromBPS", mailing(smtp.port())).result, 0);
    EXPECT_TRUE(zelmar::testing::MailTextPart(QString::fromStdString(smtp.transcript()))
                    .contains(QStringLiteral("Документ № 12 от 2024-03-04 уже проведен! Загрузка записи "
                                             "4111********1111 прервана")));
    EXPECT_TRUE(exists(QStringLiteral("a.bad")));
    EXPECT_EQ(lines(bps), 0);
}

TEST_F(FinDeskImportTest, AMissingSettingOrFolderRefusesBeforeAnyFileIsTouched)
{
    write(QStringLiteral("a.xml"), bpsFile(terminal("T001", payment("2024-03-04", "5555", "10.00"))));
    // An empty value counts as a missing setting. The refusal comes before the folder is touched:
    // the file stays, and no archive folder is made.
    SetConstValue(session, QStringLiteral("FIN_MONEY_DOC_FLOW_PROC_BPS_ID"), QString());
    session->Commit();
    EXPECT_EQ(run("ImportMoneyDocFromBPS").refusal,
        QStringLiteral("Не установлена константа \"Бизнес-процесс выписки БПС по интернет-продаже\""));
    EXPECT_TRUE(exists(QStringLiteral("a.xml")));
    EXPECT_FALSE(exists(QStringLiteral("Archive")));
    EXPECT_EQ(docs(bps), 0);

    const TRun noPath = [&] {
        TRun r;
        // Calls the procedure directly, because run passes the test's folder, and here the path
        // has to be empty.
        r.refusal = failureText([] {
            TFlowUpdateFactory::Instance()->Execute(QStringLiteral("ImportMoneyDocFromErip"), QString(), QString(),
                QString(), TObjectID(), TObjectID(), 1);
        });
        return r;
    }();
    EXPECT_EQ(noPath.refusal, QStringLiteral("Не указана директория."));
    // A file where the archive folder belongs: nothing is loaded that could not be moved.
    SetConstValue(session, QStringLiteral("FIN_MONEY_DOC_FLOW_PROC_BPS_ID"), QString::number(bps));
    session->Commit();
    // The second session has read the constant while it was empty. Clearing its caches makes it
    // read the restored value, so the next run gets past that check and reaches the archive
    // folder.
    second->ClearCaches();
    // A plain file takes the name of the archive folder, so the folder cannot be created. The run
    // must refuse before loading, since a loaded file that stays in place would be picked up
    // again.
    write(QStringLiteral("Archive"), "not a folder");
    EXPECT_EQ(run("ImportMoneyDocFromBPS").refusal,
        QStringLiteral("Не удалось создать директорию ") + path(QStringLiteral("Archive")));
    EXPECT_TRUE(exists(QStringLiteral("a.xml")));
    EXPECT_EQ(docs(bps), 0);
    // A folder that does not exist is refused with its full path in the text, which is different
    // from the refusal of an empty path above.
    const QString missing = path(QStringLiteral("нет"));
    EXPECT_EQ(failureText([&] {
        TFlowUpdateFactory::Instance()->Execute(QStringLiteral("ImportMoneyDocFromWebPay"), QString(), missing,
            QString(), TObjectID(), TObjectID(), 1);
    }),
        QStringLiteral("Директория ") + missing + QStringLiteral(" не существует"));
}

TEST_F(FinDeskImportTest, HostileOrBrokenStatementsAreRefusedAndLeaveTheDatabaseAsItWas)
{
    // Entities nested six deep, ten references each: some 11 MB of text from a file of 500 bytes.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE FILE [\n<!ENTITY a0 \"laughlaughl\">\n";
    // Each level refers ten times to the one below. The innermost text has 11 characters, so a6
    // stands for 11 times 10 to the power of 6, which is 11 million characters.
    for (int i = 1; i <= 6; ++i) {
        laughs += "<!ENTITY a" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&a" + QByteArray::number(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<FILE><DATE>2024-03-05</DATE><OPER><VAL>&a6;</VAL></OPER></FILE>";
    // Each text has one reason to be refused: nested entities, XML cut off after 120 characters, a
    // date from an external entity, a payment without a sum, a date not in year-month-day form,
    // another root element, and a valid statement padded with 20 MB of blanks.
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"laughs", laughs},
        // A parser that cannot read the file used to leave it in place for ever.
        {"truncated", bpsFile(terminal("T001", payment("2024-03-04", "5555", "10.00"))).left(120)},
        {"entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE FILE [<!ENTITY d SYSTEM \"file:///etc/hostname\">]>\n"
                   "<FILE><DATE>&d;</DATE><OPER><VAL>BYN</VAL><TERM_ID TERM_ID=\"T001\"><RN><TRAN_DT>2024-03-04"
                   "</TRAN_DT><CRD>1</CRD><SUMM>1</SUMM></RN></TERM_ID></OPER></FILE>"},
        {"nosumm", bpsFile(terminal("T001", "<RN><TRAN_DT>2024-03-04</TRAN_DT><CRD>5555</CRD></RN>"))},
        {"baddate", bpsFile(terminal("T001", payment("04.03.2024", "5555", "10.00")))},
        {"nofile", "<?xml version=\"1.0\"?><REPORT/>"},
        {"huge", bpsFile(terminal("T001", payment("2024-03-04", "5555", "10.00")) + QByteArray(20 * 1024 * 1024, ' '))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        write(name + QStringLiteral(".xml"), c.text);
        // None of these files makes the run throw. The result is 0 and the file gets ".bad", so it
        // is out of the way when the next case is run in the same folder.
        EXPECT_EQ(run("ImportMoneyDocFromBPS").result, 0);
        EXPECT_TRUE(exists(name + QStringLiteral(".bad")));
        EXPECT_FALSE(exists(name + QStringLiteral(".xml")));
        EXPECT_EQ(docs(bps), 0);
        // The log of incoming files stays empty as well, so its row goes together with the refused
        // statement.
        EXPECT_EQ(count(QStringLiteral("select count(*) from flow_doc_in")), 0);
    }
    // The size cap is a setting: a statement of some 300 bytes over a cap of 100.
    SetConstValue(session, QString::fromLatin1(FinImportMaxSizeKey), QStringLiteral("100"));
    session->Commit();
    write(QStringLiteral("small.xml"), bpsFile(terminal("T001", payment("2024-03-04", "5555", "10.00"))));
    // The same content loads in other tests, so the cap alone refuses it here. The user id makes
    // the import leave a message. The runs in the loop above had no user, so this is the one
    // message in the table.
    EXPECT_EQ(run("ImportMoneyDocFromBPS", TObjectID(), 1, userId).result, 0);
    EXPECT_TRUE(exists(QStringLiteral("small.bad")));
    EXPECT_EQ(text(QStringLiteral("select content from zelmar_message")),
        QStringLiteral("Ошибка загрузки Файл small.xml больше допустимого размера 100 байт"));
}

// ---- ERIP -----------------------------------------------------------------------------------------

// A ".210" line of 16 fields with the number, paid, credited, date and text at 3, 7, 9, 10, 16.
QByteArray eripLine(const char *number, const char *paid, const char *credited, const char *date, const char *text)
{
    // The fields that no test sets hold their own position as text. A reader that is off by one
    // field would therefore put a recognisable number into a column.
    return QByteArray("1^2^") + number + "^4^5^6^" + paid + "^8^" + credited + "^" + date + "^11^12^13^14^15^" + text
        + "\r\n";
}
// The header has the statement's date in field 11 and the numeric currency code in field 12. The
// code 974 is that of currency 9106 in the rows above, which the documents are expected to carry.
const QByteArray EripHeader = "h1^h2^h3^h4^h5^h6^h7^h8^h9^h10^20240305^974\r\n";

TEST_F(FinDeskImportTest, AnEripStatementFillsTheLinesAndALoadAgainAddsNothing)
{
    // The number and the text have blanks around them, and both are stored trimmed. The paid sum
    // goes to psum_in, the credited one to psum_ost, and their difference is the commission of the
    // line.
    const QByteArray file = EripHeader + eripLine(" TX1 ", "100.00", "98.50", "20240304", " Оплата ");
    write(QStringLiteral("a.210"), file);
    ASSERT_EQ(run("ImportMoneyDocFromErip").result, 1);
    EXPECT_EQ(hints, QStringList{QStringLiteral("Загрузка выписки ЕРИП|Выписка ЕРИП успешно загружена")});
    EXPECT_EQ(progress, QStringList{QStringLiteral("Импорт выписки Ерип. Всего 1")});
    const QString line = QStringLiteral(" from fin_money_doc_contract");
    EXPECT_EQ(text(QStringLiteral("select info") + line), QStringLiteral("TX1"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_in") + line), 100);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_ost") + line), 98.5);
    // 100.00 - 98.50 = 1.50.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select summa_bank_percent") + line), 1.5);
    EXPECT_EQ(text(QStringLiteral("select add_info") + line), QStringLiteral("Оплата"));
    EXPECT_EQ(text(QStringLiteral("select cast(dat as date)") + line), QStringLiteral("2024-03-05"));
    const QString doc = QStringLiteral(" from fin_money_doc where flow_process_in_id = %1").arg(erip);
    // The document's date is the one in the line, 04.03, and the header's 05.03 becomes dat_wire.
    // This is the same split as with the XML statements.
    EXPECT_EQ(text(QStringLiteral("select cast(dat as date)") + doc), QStringLiteral("2024-03-04"));
    EXPECT_EQ(text(QStringLiteral("select cast(dat_wire as date)") + doc), QStringLiteral("2024-03-05"));
    EXPECT_EQ(count(QStringLiteral("select currency_id") + doc), 9106);
    EXPECT_EQ(count(QStringLiteral("select org_id") + doc), 9304);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select bank_com") + doc), 1.5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum") + doc), 100);
    // The file copied in again used to double the line and the sum.
    write(QStringLiteral("a.210"), file);
    ASSERT_EQ(run("ImportMoneyDocFromErip").result, 1);
    // The transaction is found again, so there is still one line, and the document's sum stays
    // 100.
    EXPECT_EQ(lines(erip), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum") + doc), 100);
    // This import writes nothing to the log of incoming files, whereas the XML statements leave a
    // masked copy there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_doc_in")), 0);
}

TEST_F(FinDeskImportTest, EripRefusals)
{
    const struct
    {
        const char *name;
        QByteArray text;
        const char *refusal;
    } cases[] = {
        {"code", "h1^h2^h3^h4^h5^h6^h7^h8^h9^h10^20240305^999\r\n" + eripLine("TX1", "1", "1", "20240304", ""),
            "Валюта с цифровым кодом 999 не найдена!"},
        // An empty file used to stay in place and end every later run.
        {"empty", "", "Файл выписки empty.210 пуст"},
        {"short", EripHeader + "1^2^TX9^4^5^6^7^8^9^20240304\r\n", "Меньше 16 полей в строке 2"},
        {"date", EripHeader + eripLine("TX1", "1", "1", "2024-03-04", ""), "Неверная дата \"2024-03-04\" в строке 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        write(name + QStringLiteral(".210"), c.text);
        // Clears the message of the case before, so that the select below finds a single row. The
        // recipients go first because they belong to a message.
        exec(QStringLiteral("delete from zelmar_message_recipient"));
        exec(QStringLiteral("delete from zelmar_message"));
        session->Commit();
        EXPECT_EQ(run("ImportMoneyDocFromErip", TObjectID(), 1, userId).result, 0);
        EXPECT_EQ(text(QStringLiteral("select info || '|' || content from zelmar_message")),
            QStringLiteral("Загрузка выписки ЕРИП|Ошибка загрузки ") + QString::fromUtf8(c.refusal));
        EXPECT_TRUE(exists(name + QStringLiteral(".bad")));
        EXPECT_EQ(docs(erip), 0);
    }
    // The refused files no longer stop the run at them.
    write(QStringLiteral("z.210"), EripHeader + eripLine("TX1", "5", "4", "20240304", ""));
    EXPECT_EQ(run("ImportMoneyDocFromErip").result, 1);
    EXPECT_EQ(lines(erip), 1);
}

// ---- WebPay ---------------------------------------------------------------------------------------

QByteArray webPayTransaction(const char *currency, const char *amount, const char *invoice, const char *pan,
    const char *paymentDate = "05.03.2024 10:15:00", const char *orderDate = "2024-03-04 18:00:00")
{
    // The element names, "Ammount" included, are spelled as the import expects them. The payment
    // date is day first with dots and the order date is year first, so one transaction covers both
    // forms.
    return QByteArray("<transaction><PaymentDate>") + paymentDate + "</PaymentDate><Currency>" + currency
        + "</Currency><Ammount>" + amount + "</Ammount><PaymentMethod>cc</PaymentMethod><CardType>VISA</CardType>"
        + "<MaskedPan>" + pan + "</MaskedPan><Invoice><InvoiceName>" + invoice + "</InvoiceName><OrderDate>"
        + orderDate + "</OrderDate></Invoice></transaction>";
}
QByteArray webPayFile(const QByteArray &transactions)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report><transactions>" + transactions
        + "</transactions></report>\n";
}

TEST_F(FinDeskImportTest, WebPayTransactionsTakeTheCommissionOnlyInByrAndMatchOnALoadAgain)
{
    // Two transactions of the same days in two currencies. One sum has a decimal comma, the other
    // currency code is in lower case, and the second card number is given in full to check that it
    // does not get out.
    const QByteArray file = webPayFile(webPayTransaction("USD", "40,00", "ORD-1", "411111****1111")
        + webPayTransaction("byr", "50.00", "ORD-2", "4111111111112222"));
    write(QStringLiteral("w.xml"), file);
    FakeSmtpServer smtp;
    // With 0 as the last argument a successful run is mailed as well. The other tests pass 1, with
    // which the mails they check are those about errors.
    ASSERT_EQ(run("ImportMoneyDocFromWebPay", mailing(smtp.port()), 0).result, 1);
    EXPECT_EQ(progress, QStringList{QStringLiteral("Импорт выписки Web Pay. Всего 2")});
    EXPECT_EQ(hints, QStringList{QStringLiteral("Загрузка выписки Web Pay|Выписка Web Pay успешно загружена")});
    const QString body = zelmar::testing::MailTextPart(QString::fromStdString(smtp.transcript()));
    EXPECT_TRUE(body.contains(QStringLiteral("Импорт выписки Web Pay\r\nУспешно загружена:\r\nВремя: "))) << body.toStdString();
    // The mail has one line for each transaction, with the currency code as written in the file.
    // Of the card number just the last four digits appear.
    EXPECT_TRUE(body.contains(QStringLiteral("\r\nВалюта: USD Сумма 40 Инфо: 1111 cc/VISA\r\nВалюта: byr Сумма 50 Инфо: 2222 cc/VISA")))
        << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("4111111111112222")));
    // The day documents are split by currency, so each of the two gets its own condition. A single
    // document for both would make one of these selects come back empty.
    const QString usd = QStringLiteral(" from fin_money_doc where flow_process_in_id = %1 and currency_id = 9105").arg(webPay);
    const QString byr = QStringLiteral(" from fin_money_doc where flow_process_in_id = %1 and currency_id = 9106").arg(webPay);
    // No commission is expected for this currency. coalesce accepts both a null and a stored 0.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select coalesce(bank_com, 0)") + usd), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select coalesce(psum_bank_com, 0)") + usd), 0);
    EXPECT_EQ(text(QStringLiteral("select distrib") + usd), QStringLiteral("T"));
    // The document is dated by the order, 04.03, while its second date, the line and the log row
    // all take the date of payment, 05.03.
    EXPECT_EQ(text(QStringLiteral("select cast(dat as date)") + usd), QStringLiteral("2024-03-04"));
    EXPECT_EQ(text(QStringLiteral("select cast(dat_wire as date)") + usd), QStringLiteral("2024-03-05"));
    EXPECT_EQ(count(QStringLiteral("select org_id") + usd), 9305);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select bank_com") + byr), 2);
    // 50.00 * 2 / 100 = 1.00.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_bank_com") + byr), 1);
    EXPECT_EQ(text(QStringLiteral("select distrib") + byr), QStringLiteral("T"));
    EXPECT_EQ(text(QStringLiteral("select add_info from fin_money_doc_contract where info = 'ORD-1'")),
        QStringLiteral("1111 cc/VISA"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_in from fin_money_doc_contract where info = 'ORD-1'")), 40);
    EXPECT_EQ(text(QStringLiteral("select cast(dat as date) from fin_money_doc_contract where info = 'ORD-1'")),
        QStringLiteral("2024-03-05"));
    const QString logged = text(QStringLiteral("select file_in from flow_doc_in"));
    EXPECT_TRUE(logged.contains(QStringLiteral("<MaskedPan>411111******2222</MaskedPan>"))) << logged.toStdString();
    EXPECT_EQ(text(QStringLiteral("select cast(dat as date) from flow_doc_in")), QStringLiteral("2024-03-05"));

    write(QStringLiteral("w.xml"), file);
    ASSERT_EQ(run("ImportMoneyDocFromWebPay").result, 1);
    // A load again matches both transactions, so the two lines and the sum of 50 stay as they
    // were.
    EXPECT_EQ(lines(webPay), 2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum") + byr), 50);

    // A posted day document refuses the next statement.
    exec(QStringLiteral("update fin_money_doc set status = 6, num = 7 where flow_process_in_id = %1").arg(webPay));
    session->Commit();
    write(QStringLiteral("x.xml"), webPayFile(webPayTransaction("USD", "1", "ORD-3", "1111")));
    // A second server, so that its transcript holds the mail of the refusal and nothing of the
    // successful load before it.
    FakeSmtpServer refused;
    EXPECT_EQ(run("ImportMoneyDocFromWebPay", mailing(refused.port())).result, 0);
    EXPECT_TRUE(zelmar::testing::MailTextPart(QString::fromStdString(refused.transcript()))
                    .contains(QStringLiteral("Документ № 7 от 04.03.2024 уже проведен! Загрузка записи ORD-3 прервана")));
    EXPECT_TRUE(exists(QStringLiteral("x.bad")));
}

// ---- the run under another locale ----------------------------------------------------------------

TEST_F(FinDeskImportTest, NumbersAndDatesDoNotDependOnTheProgramsLocale)
{
    // Keeps the current default. The locale set next writes a comma before the decimals and a
    // point between thousands, which would change the result of any conversion that follows the
    // locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The percentage "2,5" must still be 2.5 and the credited "98,50" must be 98.5. The payment's
    // sum mixes both signs and is read as 0, yet the file is loaded and not refused.
    write(QStringLiteral("a.xml"), bpsFile(terminal("T001", payment("2024-03-04", "5555", "1.000,50"), "2,5")));
    write(QStringLiteral("b.210"), EripHeader + eripLine("TX1", "100.00", "98,50", "20240304", ""));
    const int bpsResult = run("ImportMoneyDocFromBPS").result;
    const int eripResult = run("ImportMoneyDocFromErip").result;
    // The default is put back as soon as both runs are over, so the queries and checks below work
    // under the usual locale.
    QLocale::setDefault(before);
    EXPECT_EQ(bpsResult, 1);
    EXPECT_EQ(eripResult, 1);
    // "1.000,50" has blanks removed and "," read as "."; "1.000.50" is no number: 0.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_ost from fin_money_doc_contract where info = 'TX1'")), 98.5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select bank_com from fin_money_doc where flow_process_in_id = %1").arg(bps)), 2.5);
}

// ---- progress and cancel ------------------------------------------------------------------------

TEST_F(FinDeskImportTest, ACancelStopsTheRunAfterTheCurrentFile)
{
    write(QStringLiteral("a.xml"), bpsFile(terminal("T001", payment("2024-03-04", "5555", "10.00"))));
    write(QStringLiteral("b.xml"), bpsFile(terminal("T001", payment("2024-03-04", "6666", "10.00"))));
    QStringList texts;
    // Asks for a stop at the first text of the import, while a.xml is being loaded. Other progress
    // texts of the session pass without effect.
    second->OnProgress = [&](QObject *, const QString &t, bool &cancel, int, int) {
        if (t.startsWith(QStringLiteral("Импорт"))) {
            texts << t;
            cancel = true;
        }
    };
    // Without a main session the progress reports go to the second session, where the handler
    // above is set. The pointer is put back right after the run, because the fixture needs it
    // again.
    TDMSession *main = MainSession();
    SetMainSession(nullptr);
    const TRun r = run("ImportMoneyDocFromBPS");
    SetMainSession(main);
    // The handler refers to the local list texts, so it is removed before the test ends.
    second->OnProgress = {};
    // A cancelled run gives 0, but the file in hand is finished first: its line is stored and it
    // goes to the archive. b.xml is left under its own name for a later run.
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Импорт выписки БПС. Всего 1")});
    EXPECT_TRUE(exists(QStringLiteral("Archive/a.xml.loaded")));
    EXPECT_TRUE(exists(QStringLiteral("b.xml")));
    EXPECT_EQ(lines(bps), 1);
}

// ---- readers --------------------------------------------------------------------------------------

TEST(FinDeskStatementReaders, BpsLinesOfAnotherCurrencyAreCountedButNotLoadable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.bps"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    //          1234567890123456789012345678901
    f.write("  20240305\r\n"
            "  0001         100.50BYN123456\r\n"
            "  0002          20.00USDA1B2C3\r\n"
            "  0003           5.25byn 77   \r\n");
    f.close();
    // The fields stand at fixed columns, as the ruler above shows: the number from 3, the sum up
    // to 21, the currency at 22 to 24 and the code at 25 to 30. The file had to be closed first,
    // so that the buffered text is on disk.
    const TBpsStatement st = ReadBpsStatement(file, QStringLiteral("BYN"));
    EXPECT_EQ(st.date, QDate(2024, 3, 5));
    // All three lines count, but the USD line gives no row. "byn" in lower case is accepted as
    // BYN, and the code " 77   " comes back trimmed.
    EXPECT_EQ(st.lineCount, 3);
    ASSERT_EQ(st.rows.size(), 2);
    EXPECT_EQ(st.rows[0].info, QStringLiteral("0001"));
    EXPECT_DOUBLE_EQ(st.rows[0].psumIn, 100.5);
    EXPECT_EQ(st.rows[0].authCode, QStringLiteral("123456"));
    EXPECT_EQ(st.rows[1].info, QStringLiteral("0003"));
    EXPECT_DOUBLE_EQ(st.rows[1].psumIn, 5.25);
    EXPECT_EQ(st.rows[1].authCode, QStringLiteral("77"));
    EXPECT_EQ(failureText([&] { CheckBpsStatementDate(st.date, QDate(2024, 3, 5)); }), QString());
    // The statement may go only into a document of its own date. The refusal names the date of the
    // statement and not that of the document.
    EXPECT_EQ(failureText([&] { CheckBpsStatementDate(st.date, QDate(2024, 3, 4)); }),
        QStringLiteral("Дата док-та не совпадает с датой выписки 05.03.2024"));
    // An empty file is an empty statement.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Opening the file for writing has emptied it. This reader then returns no lines and an
    // invalid date without throwing, whereas the ERIP import refuses an empty file.
    EXPECT_EQ(ReadBpsStatement(file).lineCount, 0);
    EXPECT_FALSE(ReadBpsStatement(file).date.isValid());
}

TEST(FinDeskStatementReaders, EripFieldsKeepTheirPositionsAndLinesAreCapped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.210"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Most fields are empty. Separators in a row must keep their empty fields, otherwise the date
    // would not be found at position 11 of the header nor the paid sum at position 7 of the line.
    f.write("h^^^^^^^^^^20240305^974\r\n1^^TX1^^^^10.00^^9.80^20240304^^^^^^ текст \r\n");
    f.close();
    const TEripStatement st = ReadEripStatement(file);
    EXPECT_EQ(TEripStatement::Field(st.header, 11), QStringLiteral("20240305"));
    EXPECT_EQ(TEripStatement::Field(st.header, 12), QStringLiteral("974"));
    ASSERT_EQ(st.lines.size(), 1);
    EXPECT_EQ(st.lines[0].size(), 16);
    EXPECT_EQ(TEripStatement::Field(st.lines[0], 3), QStringLiteral("TX1"));
    EXPECT_EQ(TEripStatement::Field(st.lines[0], 7), QStringLiteral("10.00"));
    EXPECT_EQ(TEripStatement::Field(st.lines[0], 9), QStringLiteral("9.80"));
    EXPECT_EQ(TEripStatement::Field(st.lines[0], 16), QStringLiteral("текст"));
    // Positions count from 1, and one beyond the last field gives an empty string instead of a
    // failure. A caller that needs all 16 fields has to check the size itself.
    EXPECT_EQ(TEripStatement::Field(st.lines[0], 17), QString());

    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One character more than a line may have, in the second line of the file, so the refusal has
    // to count lines from 1.
    f.write("h\r\n" + QByteArray(FinImportMaxLineLength + 1, 'x') + "\r\n");
    f.close();
    EXPECT_EQ(failureText([&] { ReadEripStatement(file); }),
        QStringLiteral("Строка 2 файла s.210 длиннее 65536 байт"));
    // The same file breaks both limits, and with a cap of 100 bytes the size is what gets
    // reported. The size is therefore checked before the lines are.
    EXPECT_EQ(failureText([&] { ReadEripStatement(file, 100); }),
        QStringLiteral("Файл s.210 больше допустимого размера 100 байт"));
}

TEST(FinDeskStatementReaders, NumbersAndCardNumbers)
{
    const struct
    {
        const char *text;
        // Blanks are dropped and a comma is read as a point. Text that is then no number gives 0
        // without a failure: "1.000,50" becomes "1.000.50" and so 0, just like "abc" or an empty
        // field.
        double value;
    } numbers[] = {{"1 000,50", 1000.5}, {"1000.50", 1000.5}, {" 7 ", 7}, {"", 0}, {"abc", 0}, {"1.000,50", 0}};
    for (const auto &n : numbers)
        EXPECT_DOUBLE_EQ(FinImportNumber(QString::fromUtf8(n.text)), n.value) << n.text;
    // The first six and the last four digits stay, and one star replaces each digit between them:
    // 16 digits give 6 stars, 13 give 3 and 19 give 9. Twelve digits are left as they are, and so
    // is a number that already has stars.
    EXPECT_EQ(MaskCardNumber(QStringLiteral("4111111111111111")), QStringLiteral("411111******1111"));
    EXPECT_EQ(MaskCardNumber(QStringLiteral("4111111111111")), QStringLiteral("411111***1111"));
    EXPECT_EQ(MaskCardNumber(QStringLiteral("4111111111111111111")), QStringLiteral("411111*********1111"));
    EXPECT_EQ(MaskCardNumber(QStringLiteral("411111111111")), QStringLiteral("411111111111"));
    EXPECT_EQ(MaskCardNumber(QStringLiteral("411111****1111")), QStringLiteral("411111****1111"));
}

} // namespace
} // namespace zelmar::testing

namespace zelmar::testing {
namespace {

// The demo's scheduled procedures over copies of the sample folders.
class FinDeskImportDemoTest : public FinDeskImportTest
{
protected:
    // Puts the demo's data on top of the import fixture, which has already opened the second
    // session and set the handlers. The commit near the end is what makes the new settings visible
    // to that session.
    void SetUp() override
    {
        FinDeskImportTest::SetUp();
        // The demo's own settings in place of the fixture's.
        exec(QStringLiteral("delete from constants where kod starting with 'FIN_MONEY_DOC_' or kod starting with "
                            "'ORG_ACCOUNT'"));
        for (const char *name : {"/finance/desk/schema/demo.ib.sql", "/finance/desk/schema/demo_imports.ib.sql"}) {
            QFile script(sourceDir() + QString::fromLatin1(name));
            ASSERT_TRUE(script.open(QIODevice::ReadOnly));
            exec(QString::fromUtf8(script.readAll()));
        }
        // The demo's national currency carries its numeric code.
        exec(QStringLiteral("update currency set kod_digital = 933 where currency_id = %1").arg(Byn));
        session->Commit();
        const QDir samples(sourceDir() + QStringLiteral("/finance/desk/demo"));
        // The samples are copied because the imports move the files they load into an archive
        // folder. The originals in the source tree stay as they are, and the test can be repeated.
        for (const QString &kind : {QStringLiteral("bps"), QStringLiteral("erip"), QStringLiteral("webpay")}) {
            const QString from = samples.filePath(QStringLiteral("statements/") + kind);
            const QString to = path(QStringLiteral("statements/") + kind);
            ASSERT_TRUE(QDir().mkpath(to));
            for (const QString &file : QDir(from).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file));
        }
    }

    // Runs the demo's scheduled procedure of that id on its folder below the test's folder.
    int runDemo(qint64 updateId)
    {
        // The name, the folder and the setting for mails come from the row of the scheduled
        // procedure, so the demo's schedule is tested along with its files. The folder is taken as
        // lying below the test's own.
        const QString row = QStringLiteral(" from zelmar_update where zelmar_update_id = %1").arg(updateId);
        const QString name = text(QStringLiteral("select name") + row);
        const QString where = path(text(QStringLiteral("select path") + row));
        int result = -1;
        // EXPECT is used because this function returns a value, where ASSERT would not compile. If
        // the procedure throws, its text shows up here and the caller gets -1.
        EXPECT_EQ(failureText([&] {
            result = TFlowUpdateFactory::Instance()->Execute(name, QString(), where, QString(), TObjectID(), TObjectID(),
                count(QStringLiteral("select only_error") + row));
        }),
            QString());
        session->Commit();
        return result;
    }
};

TEST_F(FinDeskImportDemoTest, TheThreeScheduledProceduresLoadTheirSampleFolders)
{
    ASSERT_EQ(runDemo(-943401), 1);
    EXPECT_TRUE(exists(QStringLiteral("statements/bps/Archive/bps_20240305.xml.loaded")));
    // Internet terminal: 150.00 + 100.00 = 250.00 at 2 %: 5.00; the CC terminal 100.00 at 1.5 %: 1.50.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum from fin_money_doc where flow_process_in_id = -931010")), 250);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_bank_com from fin_money_doc where flow_process_in_id = -931010")), 5);
    // The negative ids are those of the demo's own rows, used here in place of the ids that the
    // fixture made. The two terminals again go to two processes, each with its own commission.
    EXPECT_EQ(count(QStringLiteral("select org_id from fin_money_doc where flow_process_in_id = -931010")), -943201);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum from fin_money_doc where flow_process_in_id = -943001")), 100);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_bank_com from fin_money_doc where flow_process_in_id = -943001")), 1.5);
    EXPECT_EQ(text(QStringLiteral("select info from fin_money_doc_contract where add_info = '111111'")),
        QStringLiteral("425519******1234"));

    ASSERT_EQ(runDemo(-943402), 1);
    // 120.00 - 118.56 = 1.44 and 80.00 - 79.04 = 0.96 of the 200.00 paid.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum from fin_money_doc where flow_process_in_id = -943002")), 200);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select summa_bank_percent from fin_money_doc_contract where info = 'TX1001'")), 1.44);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select summa_bank_percent from fin_money_doc_contract where info = 'TX1002'")), 0.96);
    // The two commissions add up to 2.40, which is 1.2 percent of the 200.00 paid.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select bank_com from fin_money_doc where flow_process_in_id = -943002")), 1.2);

    ASSERT_EQ(runDemo(-943403), 1);
    EXPECT_EQ(docs(-931011), 2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_in from fin_money_doc_contract where info = 'ORD-5002'")), 20);
    EXPECT_EQ(text(QStringLiteral("select add_info from fin_money_doc_contract where info = 'ORD-5001'")),
        QStringLiteral("4321 cc/VISA"));
    // Nothing is left to load.
    EXPECT_EQ(runDemo(-943401), 0);
}

} // namespace
} // namespace zelmar::testing
