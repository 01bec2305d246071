// Fiscal receipts of finance checks on Firebird, printed on a fake receipt window: the payments
// stamped, the day's check report, the fiscal operation and the commit; copies; failures.
#include <finance/model/tests/finance_fixture.h>

#include <fiscal/fiscal.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <finance/model/fin_pay.h>
#include <finance/model/fin_pd_fiscal_operations.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/tests/core_test_util.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// What the fake window was asked, one text a call.
struct TWindowLog
{
    // GetRegisterNum leaves no text here, so the expected lists go straight from the server call
    // to the opening of the receipt.
    QStringList calls;
    // The fake never advances this number; a test sets it before each print to tell the receipts
    // apart.
    int nextCheck = 41;
    QString registerNum = QStringLiteral("FR-7");
    // Stands for the cash entered in the window. It differs from the 20 the lines of newCheck add
    // up to, so the logged sum shows which of the two was used.
    QString cash = QStringLiteral("25");
    // The answer of ShowModal; false plays a user who cancels.
    bool ok = true;
    // Makes GetRegisterNum throw as if the server had dropped the connection.
    bool closeConnection = false;
    bool failBeforePrint = false;
};

// The receipt window of the fiscal client, as this library sees it: a receipt that is no copy
// records its fiscal operation in the session, as the client does.
class TFakeRegister : public TFinCheckRegister
{
public:
    // Both pointers are borrowed: the session and the log belong to the test and must outlive the
    // window.
    TFakeRegister(TDMSession *session, TWindowLog *log)
        : m_session(session)
        , m_log(log)
    { }
    void SetServer(const QString &host, int port) override
    {
        m_log->calls << QStringLiteral("server %1:%2").arg(host).arg(port);
    }
    void GetRegisterNum() override
    {
        // Thrown before any field is filled, so the caller is left without a registrar or receipt
        // number.
        if (m_log->closeConnection)
            throw EIdConnClosedGracefully(QStringLiteral("Connection Closed Gracefully."));
        // These inherited fields are how the printing code learns the registrar, the next receipt
        // number and the cash. The first two also go into the fiscal operation saved on payment.
        FrNumber = m_log->registerNum;
        NextCheckNum = m_log->nextCheck;
        Cash = m_log->cash;
    }
    void OpenReceipt(const QString &op, const QString &first, int kind, const QString &second) override
    {
        m_log->calls << QStringLiteral("open %1 %2 %3 %4").arg(op, first).arg(kind).arg(second);
    }
    void OpenDocumentDirect(const QString &op, const QString &first, int kind, int checkNum,
                            const QString &second) override
    {
        // The number is only logged, and NextCheckNum stays as it was. The "#17" expected after a
        // copy therefore has to be set by the caller.
        m_log->calls << QStringLiteral("direct %1 %2 %3 %4 %5").arg(op, first).arg(kind).arg(checkNum).arg(second);
    }
    void LoadCheck(TpdFinCheck *check) override
    {
        // CurrencyCode is logged as it stands at this moment, so the test also proves that the
        // caller sets it before loading the check.
        m_log->calls << QStringLiteral("load %1 %2").arg(check->GetID().toInt()).arg(CurrencyCode);
    }
    bool ShowModal() override
    {
        m_log->calls << QStringLiteral("show");
        return m_log->ok;
    }
    void PayAndCloseReceipt(const QString &table, bool copy, TObjectID recordId, TObjectID checkId,
                            TObjectID reportId, double sum) override
    {
        if (m_log->failBeforePrint)
            throw EFWError(QStringLiteral("printed although the report failed"));
        // Logs the ids the caller passed, in the order payment record, check, report, then the sum
        // and the current receipt number.
        m_log->calls << QStringLiteral("pay %1 %2 %3 %4 %5 %6 #%7")
                            .arg(table, copy ? QStringLiteral("copy") : QStringLiteral("receipt"))
                            .arg(recordId.toInt())
                            .arg(checkId.toInt())
                            .arg(reportId.toInt())
                            .arg(sum)
                            .arg(NextCheckNum);
        // A copy repeats a receipt already recorded, so a second operation for it would count the
        // money twice.
        if (copy)
            return;
        TpdFiscalOperations operation(m_session);
        operation.SetFinCheckId(checkId);
        // The client keeps the finance report of the receipt in the remark.
        operation.SetInfo(QString::number(reportId.toInt()));
        operation.SetNumCheck(NextCheckNum);
        operation.SetRegisterNum(FrNumber);
        operation.SetPSumm(sum);
        // Saved but not committed: the operation shares the caller's transaction and is kept or
        // lost together with the payment stamps and the report.
        operation.Save();
    }

private:
    TDMSession *m_session;
    TWindowLog *m_log;
};

// Puts a fake window behind FinCheckRegisterFactory, so the printing functions run in full against
// a real database while no registrar is contacted. What they ask of the window is read from log,
// and what they store is read with committed() or count(). The fake and the tests work in the same
// session.
class FinCheckFiscalTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        RegisterFiscalClasses();
        loadNamedTexts();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/fiscal/sql/"));
        // Payments 7301 and 7302 exist, while newCheck also names 7399, which has no row here.
        exec(QStringLiteral(
            "insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский "
            "рубль', 'Н', 2, 1);\n"
            "insert into employes (id, kod) values (9501, 'KASSIR');\n"
            "insert into flow_type (flow_type_id, name, kod) values (9901, 'Приход', 1);\n"
            "insert into flow_type (flow_type_id, name, kod) values (9902, 'Возврат', 7);\n"
            "insert into flow_process_in (id, kod, name, flow_type_id) values (7001, 'CHK', 'Чеки', 9901);\n"
            "insert into flow_process_in (id, kod, name, flow_type_id) values (7002, 'CHKOUT', 'Возвраты', 9902);\n"
            "insert into flow_process_in (id, kod, name) values (7003, 'REP', 'Отчёты по чекам');\n"
            "insert into fin_pay (fin_pay_id, currency_id) values (7301, 9104);\n"
            "insert into fin_pay (fin_pay_id, currency_id) values (7302, 9104)"));
        // Flow type 9902 has kod 7, so checks of process 7002 are outgoing and open a receipt of
        // kind 3; those of 7001 open kind 1.
        SetConstValue(session, QStringLiteral("KodOutType"), QStringLiteral("7"));
        // A new day report is created in process 7003, which the receipt test reads back from
        // flow_process_in_id.
        SetConstValue(session, QStringLiteral("FIN_CHECK_REPORT"), QStringLiteral("7003"));
        std::unique_ptr<TpdMol> mol(new TpdMol(session));
        mol->Load(id(9501));
        SetCurrentMol(session, mol.get());
        session->Commit();
        // The address is only passed to SetServer and logged; the fake opens no connection to it.
        FinFiscalServer() = {QStringLiteral("127.0.0.1"), 2929};
        // A new fake is made on each request, and all of them write to the one log. The function
        // captures the fixture, so TearDown must clear it before the fixture is destroyed.
        FinCheckRegisterFactory() = [this](QObject *) {
            return std::unique_ptr<TFinCheckRegister>(new TFakeRegister(session, &log));
        };
        FiscalMode() = true;
    }
    void TearDown() override
    {
        FiscalMode() = false;
        FinCheckRegisterFactory() = nullptr;
        FinanceTest::TearDown();
    }

    // A stored check of 5 March 2026 in process 7001 (or another), with FIN_PAY lines for the
    // payments (a missing one included) and a line of another table.
    TObjectID newCheck(qint64 process = 7001, double accepted = 0)
    {
        TpdFinCheck check(session);
        check.SetFlowProcessInID(id(process));
        check.SetDat(day(5, 3, 2026));
        check.SetCurrencyId(id(9104));
        check.SetAccepted(accepted);
        // The four lines add up to 10 + 5 + 1 + 4 = 20. The second names a payment that does not
        // exist, and the third repeats id 7301 under another table, so code that looked at the id
        // alone would take it for a payment.
        const struct
        {
            const char *table;
            qint64 sale;
            double psum;
        } lines[] = {{"FIN_PAY", 7301, 10}, {"FIN_PAY", 7399, 5}, {"SCS_SALE", 7301, 1}, {"FIN_PAY", 7302, 4}};
        for (const auto &l : lines) {
            auto *line = static_cast<TpdFinCheckLine *>(check.Lines()->AddNew());
            line->SetSaleTable(QLatin1String(l.table));
            line->SetSaleID(id(l.sale));
            line->SetPsum(l.psum);
        }
        check.Save();
        // The tests roll the session back, and so does a failed print; an uncommitted check would
        // vanish with it.
        session->Commit();
        return check.GetID();
    }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    // Seen after a rollback of the test's session.
    qint64 committed(const QString &sql)
    {
        // Anything the test itself has not committed is lost here too, so prepare data with a
        // commit first.
        session->Rollback();
        return count(sql);
    }

    TWindowLog log;
};

TEST_F(FinCheckFiscalTest, OutsideFiscalModeNothingHappens)
{
    const TObjectID check = newCheck();
    // Switched off only after the check is stored, so the check is complete and the mode alone
    // explains why nothing is printed.
    FiscalMode() = false;
    EXPECT_NO_THROW(PrintFinCheckFiscal(session, nullptr, false, check));
    EXPECT_NO_THROW(PrintFinCheckCopyFiscal(session, nullptr, check));
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check_report")), 0);
}

TEST_F(FinCheckFiscalTest, AReceiptStampsThePaymentsJoinsTheReportAndCommits)
{
    const TObjectID check = newCheck();
    PrintFinCheckFiscal(session, nullptr, false, check);
    const qint64 report = committed(QStringLiteral("select fin_check_report_id from fin_check_report"));
    // The double space after "open" comes from an empty operator name. The sum is 25, the cash of
    // the window, since the dialog was shown; the lines add up to only 20. The record id 7302 is
    // that of the last FIN_PAY line.
    EXPECT_EQ(log.calls,
              (QStringList {"server 127.0.0.1:2929", QStringLiteral("open  Shablon.txt 1 Shablon1.txt"),
                            QStringLiteral("load %1 BYN").arg(check.toInt()), "show",
                            QStringLiteral("pay FIN_PAY receipt 7302 %1 %2 25 #41").arg(check.toInt()).arg(report)}));
    // Two payments are stamped with receipt number 41 and the date of the check: 7301 and 7302.
    // The line for 7399 finds no row to stamp and does not stop the print.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fin_pay where add_num = '41' and add_dat = '2026-03-05'")),
              2);
    EXPECT_EQ(count(QStringLiteral("select fin_check_report_id from fin_check where fin_check_id = %1")
                        .arg(check.toInt())),
              report);
    EXPECT_EQ(value(QStringLiteral("select fr_num from fin_check_report")).toString(), QStringLiteral("FR-7"));
    EXPECT_EQ(count(QStringLiteral("select mol_id from fin_check_report")), 9501);
    EXPECT_EQ(count(QStringLiteral("select flow_process_in_id from fin_check_report")), 7003);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations where num_check = 41")), 1);

    // A second receipt of the day and registrar, without the dialog: the same report; the sum
    // is the accepted one, else the total.
    log.calls.clear();
    log.nextCheck = 42;
    const TObjectID second = newCheck(7002, 30);
    // The third argument leaves out the dialog, so the sum has to come from the check and not from
    // the window's cash.
    PrintFinCheckFiscal(session, nullptr, true, second);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fin_check_report")), 1);
    // Index 0 holds the server call, so the opening of the receipt is at 1.
    EXPECT_EQ(log.calls.at(1), QStringLiteral("open  Shablon.txt 3 Shablon1.txt")) << "the outgoing process type";
    EXPECT_FALSE(log.calls.contains(QStringLiteral("show")));
    // The accepted 30 wins over the total of 20 and over the window's cash of 25.
    EXPECT_TRUE(log.calls.last().endsWith(QStringLiteral(" 30 #42")));
    const TObjectID third = newCheck();
    log.nextCheck = 43;
    PrintFinCheckFiscal(session, nullptr, true, third);
    // Nothing was accepted on this check, so the sum falls back to the total of its lines, 10 + 5
    // + 1 + 4 = 20.
    EXPECT_TRUE(log.calls.last().endsWith(QStringLiteral(" 20 #43"))) << log.calls.last().toStdString();
}

TEST_F(FinCheckFiscalTest, CopiesRepeatTheRecordedReceipts)
{
    const TObjectID check = newCheck();
    // The check has no recorded operations yet, so there is no receipt to repeat.
    PrintFinCheckCopyFiscal(session, nullptr, check);
    EXPECT_FALSE(log.calls.join(QLatin1Char('|')).contains(QStringLiteral("direct")));

    // One arg() call replaces both places of %1, so the two operations belong to the same check.
    exec(QStringLiteral("insert into fiscal_operations (fiscal_operations_id, fin_check_id, num_check) values (9801, "
                        "%1, 17);\n"
                        "insert into fiscal_operations (fiscal_operations_id, fin_check_id, num_check) values (9802, "
                        "%1, 18)")
             .arg(check.toInt()));
    session->Commit();
    log.calls.clear();
    PrintFinCheckCopyFiscal(session, nullptr, check);
    QStringList printed;
    // Keeps only the openings and payments, as the pairs and their order are what matters here.
    for (const QString &call : log.calls) {
        if (call.startsWith(QLatin1String("direct")) || call.startsWith(QLatin1String("pay")))
            printed << call;
    }
    // Each recorded receipt is reopened under its own number, 17 and then 18, and closed as a
    // copy. The record id, the report id and the sum are all zero, because a copy moves no money.
    EXPECT_EQ(printed, (QStringList {QStringLiteral("direct  Shablon.txt 1 17 Shablon1.txt"),
                                     QStringLiteral("pay  copy %1 0 0 0 #17").arg(check.toInt()),
                                     QStringLiteral("direct  Shablon.txt 1 18 Shablon1.txt"),
                                     QStringLiteral("pay  copy %1 0 0 0 #18").arg(check.toInt())}));
    // The count stays at the two rows inserted above: copies add no operation, and the next lines
    // show that they create no report and stamp no payment.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fiscal_operations")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check_report")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_pay where add_num is not null")), 0);
}

TEST_F(FinCheckFiscalTest, FailuresRollBackAndSayWhy)
{
    const TObjectID check = newCheck();
    log.closeConnection = true;
    // The exception of the connection is expected to come out as a text for the user, the same for
    // a receipt and for a copy.
    EXPECT_EQ(zelmar::testing::failureText([&] { PrintFinCheckFiscal(session, nullptr, false, check); }),
              QStringLiteral("Ошибка соединения. Перезапустите сервер"));
    EXPECT_EQ(zelmar::testing::failureText([&] { PrintFinCheckCopyFiscal(session, nullptr, check); }),
              QStringLiteral("Ошибка соединения. Перезапустите сервер"));

    log.closeConnection = false;
    // The connection works again, and now the user cancels in the dialog.
    log.ok = false;
    EXPECT_EQ(zelmar::testing::failureText([&] { PrintFinCheckFiscal(session, nullptr, false, check); }),
              QStringLiteral("Операция печати чека прекращена.\r\nОтмена"));
    // Read without a rollback by the test, so a report or stamp left behind in the open
    // transaction would be seen. The print has to undo its own work.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check_report")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_pay where add_num is not null")), 0);

    // A report that cannot be saved stops the printing before the receipt.
    log.ok = true;
    // The constraint refuses the registrar number that the fake reports, so the database itself
    // rejects the new report.
    exec(QStringLiteral("alter table fin_check_report add constraint fin_check_report_refuse check (fr_num <> 'FR-7')"));
    // Firebird applies a schema change when its transaction commits, so the constraint must be in
    // force before the print starts.
    session->Commit();
    log.calls.clear();
    const QString failure = zelmar::testing::failureText([&] { PrintFinCheckFiscal(session, nullptr, false, check); });
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Операция печати чека прекращена.\r\n"))) << failure.toStdString();
    // The absence of a "pay" call shows that the report is saved before the receipt is paid. In
    // the reverse order a printed receipt would be left without a report.
    EXPECT_FALSE(log.calls.join(QLatin1Char('|')).contains(QStringLiteral("pay "))) << log.calls.join(QLatin1Char('|')).toStdString();
    // Neither the payment stamps nor a fiscal operation survive the failed report.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from fin_pay where add_num is not null")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations")), 0);
}

} // namespace
