// Short checks on the simulator and Firebird: deposits and withdrawals with their receipt, the
// day's check report, operations without a receipt, and what is left when something fails.
#include "fiscal_client_fixture.h"

#include <fiscal/fin_check_cash.h>

#include <finance/model/fin_check.h>
#include <flow/flow_factory.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>

#include <QJsonArray>
#include <QJsonObject>

using zelmar::testing::FiscalClientTest;

namespace {

// Checks deposits and withdrawals by comparing two records of each operation: the simulator's
// journal and the rows left in Firebird. SetUp stores an incoming process 7001, an outgoing one
// 7002 and the report process 7003, and makes employee 9501 the current one. Tests save a check
// with shortCheck, print or record it, then usually roll the session back, so that the queries
// after it see committed rows. Refusals are read as text through failure(), and cashEntries()
// shows whether the registrar printed.
class FinCheckCashTest : public FiscalClientTest
{
protected:
    void SetUp() override
    {
        FiscalClientTest::SetUp();
        exec(QStringLiteral(
            "insert into currency (currency_id, kod, name, round_to, koef) values (9105, 'USD', 'Доллар', 2, 1);\n"
            "insert into pdr (pdr_id, name) values (9401, 'Касса 1');\n"
            "insert into employes (id, kod, pdr_id) values (9501, 'KASSIR', 9401);\n"
            "insert into flow_type (flow_type_id, name, kod) values (9901, 'Приход', 1);\n"
            "insert into flow_type (flow_type_id, name, kod) values (9902, 'Расход', 7);\n"
            "insert into flow_process_in (id, kod, name, flow_type_id) values (7001, 'IN', 'Внесение', 9901);\n"
            "insert into flow_process_in (id, kod, name, flow_type_id) values (7002, 'OUT', 'Изъятие', 9902);\n"
            "insert into flow_process_in (id, kod, name) values (7003, 'REP', 'Кассовые отчеты')"));
        // The value 7 equals the kod of flow type 9902, which makes process 7002 an outgoing one;
        // 7001 has kod 1 and counts as incoming.
        SetConstValue(session, QStringLiteral("KodOutType"), QStringLiteral("7"));
        SetConstValue(session, QStringLiteral("FIN_CHECK_REPORT"), QStringLiteral("7003"));
        // Employee 9501 belongs to department 9401, and the deposit test expects both ids in the
        // new report.
        std::unique_ptr<TpdMol> mol(new TpdMol(session));
        mol->Load(id(9501));
        SetCurrentMol(session, mol.get());
        session->Commit();
        // The mode is kept outside the fixture, so TearDown has to switch it off again or it would
        // leak into the next test.
        FiscalMode() = true;
        sim.ClearCommands();
    }
    void TearDown() override
    {
        FiscalMode() = false;
        FiscalClientTest::TearDown();
    }
    // A saved short check of one line, of 5 March 2024 unless told.
    std::unique_ptr<TpdFinCheck> shortCheck(qint64 process, double sum, TDateTime date = day(5, 3, 2024))
    {
        std::unique_ptr<TpdFinCheck> check(new TpdFinCheck(session));
        check->SetFlowProcessInID(id(process));
        check->SetDat(date);
        check->SetCurrencyId(id(9105));
        // With this course a sum of 30 is expected as 60 in psumm_nde.
        check->SetCoursePay(2);
        check->SetStatus(1);
        auto *line = static_cast<TpdFinCheckLine *>(check->Lines()->AddNew());
        line->SetPsum(sum);
        line->SetName(QStringLiteral("Размен"));
        check->Save();
        // Committed at once, so that a later rollback in the test does not remove the check
        // itself.
        session->Commit();
        return check;
    }
    // Gives the message of the EFWError thrown by the step, or an empty string when nothing is
    // thrown. Exceptions of other types pass through and fail the test.
    QString failure(const std::function<void()> &step)
    {
        try {
            step();
        } catch (const EFWError &e) {
            return e.message();
        }
        return QString();
    }
    // The cash documents the registrar printed.
    int cashEntries()
    {
        int n = 0;
        // Entries that are not receipts count, and so do receipts of kind 9 and above; a sale
        // receipt of kind 1 does not. A missing kind reads as 0.
        for (const QJsonValue &e : sim.Journal())
            if (e[QStringLiteral("type")] != QLatin1String("receipt") || e[QStringLiteral("kind")].toInt() >= 9)
                ++n;
        return n;
    }
};

} // namespace

TEST_F(FinCheckCashTest, AZeroSumIsRefusedBeforeAnyConnection)
{
    auto check = shortCheck(7001, 0);
    EXPECT_EQ(failure([&] { PrintCashInOutCheck(session, nullptr, check.get(), QStringLiteral("x")); }),
              QStringLiteral("Операция печати чека прекращена.\r\nНе заполнена сумма"));
    // An empty command log proves that the refusal came before any exchange with the registrar;
    // saving the check sends nothing either.
    EXPECT_TRUE(sim.Commands().isEmpty());
    // The sum is still zero here, yet the expected refusal names the currency.
    check->SetCurrencyId(TObjectID());
    EXPECT_EQ(failure([&] { RecordCheckWithoutReceipt(session, nullptr, check.get()); }),
              QStringLiteral("Операция записи в фискальную таблицу отменена.\r\nНе заполнена валюта"));
    EXPECT_TRUE(sim.Commands().isEmpty());
}

TEST_F(FinCheckCashTest, ADepositMakesTheDayReportAndClosesTheCheck)
{
    auto check = shortCheck(7001, 40);
    PrintCashInOutCheck(session, nullptr, check.get(), QStringLiteral("Размен"));
    // Drops whatever the print may have left uncommitted, so the expectations below hold only for
    // stored data.
    session->Rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check_report")), 1);
    EXPECT_EQ(value(QStringLiteral("select fr_num from fin_check_report")).toString(), sim.Number());
    EXPECT_EQ(count(QStringLiteral("select pdr_id from fin_check_report")), 9401);
    EXPECT_EQ(count(QStringLiteral("select mol_id from fin_check_report")), 9501);
    // An opening date without a closing one marks the shift as still open, which is what lets the
    // next deposit of the day join this report.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check_report where fr_open_dat is not null and fr_dat is null")), 1);
    EXPECT_EQ(count(QStringLiteral("select fin_check_report_id from fin_check")),
              count(QStringLiteral("select fin_check_report_id from fin_check_report")));
    EXPECT_EQ(count(QStringLiteral("select status from fin_check")), 1);
    // A deposit is recorded as operation 9; the withdrawal test expects 10.
    EXPECT_EQ(count(QStringLiteral("select type_oper from fiscal_operations")), 9);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psumm from fiscal_operations")), 40);
    // The second deposit of the day goes into the same report.
    auto second = shortCheck(7001, 5);
    PrintCashInOutCheck(session, nullptr, second.get(), QString());
    session->Rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check_report")), 1);
}

// Both checks hold positive sums, and the minus comes from the process: 7002 is outgoing, so 30 is
// stored as -30 in psumm and, at course 2, as -60 in psumm_nde.
TEST_F(FinCheckCashTest, AnOutgoingProcessWithdrawsTheNegatedSum)
{
    // The temporary check lives until the end of the full statement, so the raw pointer stays
    // valid for the whole call.
    PrintCashInOutCheck(session, nullptr, shortCheck(7001, 100).get(), QString());
    PrintCashInOutCheck(session, nullptr, shortCheck(7002, 30).get(), QString());
    session->Rollback();
    EXPECT_EQ(count(QStringLiteral("select type_oper from fiscal_operations where psumm < 0")), 10);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psumm from fiscal_operations where type_oper = 10")), -30);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psumm_nde from fiscal_operations where type_oper = 10")), -60);
}

// Yesterday's report still open: refused before the registrar prints anything.
TEST_F(FinCheckCashTest, AnOpenReportOfAnotherDayRefusesBeforeThePrint)
{
    // Nothing closes the shift after this deposit, so the report of 4 March stays open and stands
    // in the way of the check of 5 March.
    PrintCashInOutCheck(session, nullptr, shortCheck(7001, 10, day(4, 3, 2024)).get(), QString());
    const int printed = cashEntries();
    // Without a printed entry to start from, the comparison below could pass as zero against zero.
    ASSERT_GT(printed, 0);
    const qint64 operations = count(QStringLiteral("select count(*) from fiscal_operations"));
    auto check = shortCheck(7001, 10, day(5, 3, 2024));
    EXPECT_EQ(failure([&] { PrintCashInOutCheck(session, nullptr, check.get(), QString()); }),
              QStringLiteral("Операция печати чека прекращена.\r\nДобавление отчета невозможно.\r\n Закройте смену в предыдущем отчете."));
    EXPECT_EQ(cashEntries(), printed) << "the registrar printed although the report was refused";
    session->Rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations")), operations);
    // The one report left is that of 4 March; the refused check added none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check_report")), 1);
}

TEST_F(FinCheckCashTest, WithoutAReceiptTheDayReportMustExist)
{
    auto check = shortCheck(7001, 15);
    // No report exists for the day yet, and recording without a receipt does not create one, so
    // the call is refused with the registrar's number in the text.
    EXPECT_EQ(failure([&] { RecordCheckWithoutReceipt(session, nullptr, check.get()); }),
              QStringLiteral("Операция записи в фискальную таблицу отменена.\r\nДанная операция доступна только в кассовом отчете ФР№")
                  + sim.Number());
    // A printed deposit creates the day's report that the record below needs.
    PrintCashInOutCheck(session, nullptr, shortCheck(7001, 100).get(), QString());
    const int printed = cashEntries();
    ASSERT_GT(printed, 0);
    check.reset(new TpdFinCheck(session));
    // The check is read back by its id into a new object, so the record works from the stored row
    // and not from the object that was just saved.
    check->Load(shortCheck(7002, 15)->GetID());
    RecordCheckWithoutReceipt(session, nullptr, check.get());
    session->Rollback();
    EXPECT_EQ(cashEntries(), printed) << "nothing goes to the registrar";
    // The sum of 15 gets its minus from the outgoing process, as in a printed withdrawal.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations where psumm = -15")), 1);
    // Three checks are stored by now, but the first was refused and has no report; the deposit of
    // 100 and the withdrawal of 15 make two.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check where fin_check_report_id is not null")), 2);
}

// A close that fails after the receipt: the receipt and its records stay, the check stays in
// work in its report, and the error says the receipt is printed.
TEST_F(FinCheckCashTest, AFailingCloseKeepsThePrintedCheck)
{
    TFlowCloseFactory *closes = TFlowCloseFactory::Instance();
    // The factory is one instance for the whole process, so the procedure is registered only if an
    // earlier run of the test has not done it.
    if (!closes->FindItem(QStringLiteral("TestFailClose")))
        closes->RegisterProc(QStringLiteral("TestFailClose"),
                             [](TPDObject *, TObjectID, bool &) -> bool { throw EFWError(QStringLiteral("закрытие не удалось")); },
                             QString(), nullptr, QString());
    // The row ties the failing procedure to process 7001 by name in proc_export, so closing a
    // check of that process runs into the exception.
    exec(QStringLiteral("insert into flow_process_out (id, type_object, process_in_id, name, proc_export, disable) "
                        "values (7501, 4, 7001, 'Проверка', 'TestFailClose', 0)"));
    session->Commit();
    auto check = shortCheck(7001, 20);
    const QString error = failure([&] { PrintCashInOutCheck(session, nullptr, check.get(), QString()); });
    // The message has two parts: first that the receipt is printed and in the report, then the
    // reason the close gave.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Квитанция напечатана и включена в кассовый отчет, но не проведена.\r\n")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("закрытие не удалось")));
    session->Rollback();
    // The operation and the report link outlive the rollback, so they must have been committed
    // before the close was tried. Rolling them back with it would leave a printed receipt without
    // a record.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check where fin_check_report_id is not null")), 1);
    EXPECT_EQ(count(QStringLiteral("select status from fin_check")), 1);
}
