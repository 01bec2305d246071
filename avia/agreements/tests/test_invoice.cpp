// Invoices to agents: sums, the report and agreement they settle, the mismatch list, closing
// onto the balance, reopening and the penalty document.
#include "agreements_fixture.h"

#include <avia/agreements/scs_avia_pd_contract_doc.h>
#include <avia/agreements/scs_avia_pd_invoice_doc.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_fine.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>

#include <core/model/fw_pick_object.h>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// Builds invoices against one closed agreement and one January report, then follows them through
// saving, closing, penalty export and reopening. SetUp prepares the process, the agreement and the
// report that the tests share, and invoice() returns an unsaved document tied to them. The early
// tests work on the sums, the fields filled from the report and the mismatch texts. The later ones
// close the document and read money_control, fin_contract and fin_money_fine_doc directly, so they
// check what reached the tables and not just the object. Closing comes before the penalty export,
// and reopening has to undo both.
class InvoiceTest : public AgreementTest
{
protected:
    void SetUp() override
    {
        AgreementTest::SetUp();
        invoices = addProcess(QStringLiteral("1"), QStringLiteral("Инвойсы агентам"), true);
        agreement = addAgreement(AgentA, 7, day(1, 1), day(31, 12), 0, EurId);
        agreement->SetFine(0.1);
        agreement->SetFineMax(10);
        agreement->SetOplDay(10);
        // Closing comes before the report is added because addReport takes
        // agreement->ContractId(), and an agreement left open does not satisfy an invoice's
        // closing (see ClosingNeedsTheAgreementsFinanceContract). A failed ASSERT in SetUp also
        // keeps the test body from running on a half-built fixture.
        ASSERT_TRUE(agreement->CloseDoc());
        report = addReport(AgentA, agreement->ContractId(), 12, day(1, 1), day(31, 1), day(3, 2));
    }

    // An invoice of the invoices' process on the report, in the currency, with the sums.
    std::unique_ptr<TpdScsAviaInvoiceDoc> invoice(bool debit, double psumReport, double psumKomis,
                                                  qint64 currency = EurId)
    {
        // The class decides the direction of the sum: the base class is the debit invoice and the
        // Kt class the credit one. Both are held through a base pointer, so the tests handle them
        // alike.
        std::unique_ptr<TpdScsAviaInvoiceDoc> doc(debit ? new TpdScsAviaInvoiceDoc(session)
                                                        : new TpdScsAviaInvoiceDocKt(session));
        doc->SetFlowProcessInID(invoices->GetID());
        doc->SetStatus(1);
        doc->SetNum(3);
        doc->SetDat(day(3, 2));
        doc->SetOrgId(id(AgentA));
        // Choosing the report also fills the agreement and, as no posting date is set here, the
        // posting date. That is why the helper sets neither.
        doc->SetScsReportToAirlineId(report);
        doc->SetCurrencyId(id(currency));
        doc->SetFine(0.1);
        doc->SetFineMax(10);
        // Ten days after the report's end on 31 January, in line with SetOplDay(10) on the
        // agreement.
        doc->SetFineDat(day(10, 2));
        doc->SetInfo(QStringLiteral("за январь"));
        // These two setters recount the sum to transfer, so a test that wants a different PSum
        // must set it after calling this helper.
        doc->SetPsumReport(psumReport);
        doc->SetPsumKomis(psumKomis);
        return doc;
    }

    TpdProcessIn *invoices = nullptr;
    TpdScsAviaContractDoc *agreement = nullptr;
    TObjectID report;
};

} // namespace

TEST_F(InvoiceTest, TheSumToTransferFollowsTheSumsWhileIdle)
{
    const struct
    {
        bool debit;
        double report;
        double komis;
        // Debit is report minus commission, 1000 - 100 = 900. Credit is the reverse: 100 - 1000 =
        // -900, and 1000 - 100 = 900 when the commission is the larger.
        double psum;
    } cases[] = {{true, 1000, 100, 900}, {false, 1000, 100, -900}, {false, 100, 1000, 900}};
    for (const auto &c : cases)
        EXPECT_EQ(invoice(c.debit, c.report, c.komis)->PSum(), c.psum) << c.debit << ' ' << c.report;

    std::unique_ptr<TpdScsAviaInvoiceDoc> doc = invoice(true, 1000, 100);
    doc->Save();
    // Stores a sum that the other two columns cannot give, so that loading can be told apart from
    // recounting: a recount would show 900, not 5.
    exec(QStringLiteral("update scs_invoise_doc set psum = 5"));
    TpdScsAviaInvoiceDoc loaded(session);
    loaded.Load(doc->GetID());
    EXPECT_EQ(loaded.PSum(), 5);
    EXPECT_EQ(loaded.PsumReport(), 1000);
    // The first change after loading recounts from the loaded commission: 2000 - 100 = 1900. The
    // stored 5 is lost at that point.
    loaded.SetPsumReport(2000);
    EXPECT_EQ(loaded.PSum(), 1900);
}

TEST_F(InvoiceTest, ChoosingTheReportFillsTheAgreementAndAMissingPostingDate)
{
    TpdScsAviaInvoiceDoc doc(session);
    doc.SetScsReportToAirlineId(report);
    // Two different ids are in play: the invoice's ContractId is the agreement document, while its
    // FinContractId is the finance contract that the agreement itself keeps as ContractId.
    EXPECT_EQ(doc.ContractId(), agreement->GetID());
    // With no posting date given, the report's last day is taken, not the date of the report
    // document, 3 February.
    EXPECT_EQ(doc.DatProv(), day(31, 1));
    EXPECT_EQ(doc.FinContractId(), agreement->ContractId());
    EXPECT_EQ(doc.ScsReport(), QStringLiteral("№12 с 01.01.2010 по 31.01.2010"));

    TpdScsAviaInvoiceDoc dated(session);
    // The date has to be set before the report here: the report setter fills an empty posting date
    // but keeps one that is already there.
    dated.SetDatProv(day(5, 2));
    dated.SetScsReportToAirlineId(report);
    EXPECT_EQ(dated.DatProv(), day(5, 2));

    // A finance contract that no agreement refers to, so the report below leads to no agreement
    // and the invoice's ContractId stays null.
    exec(QStringLiteral("insert into fin_contract (contract_id) values (999)"));
    // The report has an end date but no start. The text then drops the whole period and keeps just
    // the number.
    const TObjectID orphan = addReport(AgentA, id(999), 13, TDateTime(), day(28, 2), day(3, 3));
    TpdScsAviaInvoiceDoc none(session);
    none.SetScsReportToAirlineId(orphan);
    EXPECT_TRUE(none.ContractId().isNull());
    EXPECT_EQ(none.ScsReport(), QStringLiteral("№13"));
    EXPECT_EQ(TpdScsAviaInvoiceDoc(session).ScsReport(), QString());
}

TEST_F(InvoiceTest, TheMismatchListComparesWithTheAgreementAndTheReportsSales)
{
    // Type 1 adds and type 2 subtracts, so the euro totals are 1000 - 200 = 800 and 100 - 20 = 80.
    // The dollar sale must not count, because the invoices below are in euros.
    addSale(report, EurId, 1, 1000, 100, day(5, 1));
    addSale(report, EurId, 2, 200, 20, day(6, 1));
    addSale(report, UsdId, 1, 500, 50, day(7, 1));
    const QString ok;
    const struct
    {
        const char *name;
        bool debit;
        double report;
        double komis;
        double fine;
        // Each message begins with its own line break, so a list without mismatches is an empty
        // string and several messages simply follow one another.
        QString expected;
    } cases[] = {
        {"agrees", true, 800, 80, 0.1, ok},
        {"another penalty", true, 800, 80, 0.2, QStringLiteral("\r\n% пени в день должен быть 0.1")},
        {"commission above the report", true, 800, 900, 0.1,
         QStringLiteral("\r\nСумма коммисионных по отчету в указанной валюте должна быть 80"
                        "\r\nСчет должен быть кредитовым")},
        {"a credit that should be a debit", false, 800, 80, 0.1, QStringLiteral("\r\nСчет должен быть дебетовым")},
        {"another report sum", true, 700, 80, 0.1, QStringLiteral("\r\nОтчет должен быть на сумму 800")},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TpdScsAviaInvoiceDoc> doc = invoice(c.debit, c.report, c.komis);
        // Replaces the helper's 0.1, which is the agreement's rate, so a case can differ in the
        // penalty alone.
        doc->SetFine(c.fine);
        // The kind is judged by the invoice's own sums: 800 - 900 is below zero, so a debit is
        // asked to become a credit. The sum to transfer is also compared with the invoice's own
        // sums, which is why 700/80 brings a message about the report sum but none about the
        // transfer.
        EXPECT_EQ(doc->GetMismatchList(), c.expected) << c.name;
    }
    std::unique_ptr<TpdScsAviaInvoiceDoc> typed = invoice(true, 800, 80);
    // Typed after the sums, so nothing recounts it. The list then expects 800 - 80 = 720 instead
    // of 1.
    typed->SetPSum(1);
    typed->SetFineMax(5);
    EXPECT_EQ(typed->GetMismatchList(),
              QStringLiteral("\r\n% ограничения пени должен быть 10\r\nСумма к перечеслению дожна быть 720"));
}

TEST_F(InvoiceTest, SumsThatDifferOnlyInBinaryDigitsAgree)
{
    const TObjectID small = addReport(AgentA, agreement->ContractId(), 14, day(1, 2), day(28, 2), day(3, 3));
    // In doubles 0.1 + 0.2 gives 0.30000000000000004, which is not equal to 0.3. An exact
    // comparison would report a mismatch that nobody could see in the printed sums.
    addSale(small, EurId, 1, 0.1, 0, day(5, 2));
    addSale(small, EurId, 1, 0.2, 0, day(6, 2));
    std::unique_ptr<TpdScsAviaInvoiceDoc> doc = invoice(true, 0.3, 0);
    // Replaces the January report chosen by the helper; the comparison must use the sales of the
    // report now set.
    doc->SetScsReportToAirlineId(small);
    EXPECT_EQ(doc->GetMismatchList(), QString());
}

TEST_F(InvoiceTest, ClosingPutsTheInvoiceOnTheBalanceAndReopeningTakesItOff)
{
    std::unique_ptr<TpdScsAviaInvoiceDoc> doc = invoice(true, 1000, 100);
    doc->Save();
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(doc->Status(), 2);
    // Fatal on purpose: the queries below are built from this id and would mean nothing without
    // it.
    ASSERT_FALSE(doc->MoneyControlId().isNull());
    const QString record = QStringLiteral(" from money_control where money_control_id = %1").arg(doc->MoneyControlId().toInt());
    // A debit goes onto the balance with the opposite sign, 900 becoming -900, and with type_dk 1.
    // A credit keeps its sign and has type_dk 2, as the next test shows.
    EXPECT_EQ(value(QStringLiteral("select psum_account") + record).toDouble(), -900);
    EXPECT_EQ(value(QStringLiteral("select type_dk") + record).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select fine") + record).toDouble(), 0.1);
    EXPECT_EQ(value(QStringLiteral("select fine_max") + record).toDouble(), 10);
    EXPECT_EQ(value(QStringLiteral("select fine_dat_end") + record).toDate(), QDate(2010, 2, 10));
    // id_account holds the invoice's id, which is how the balance record points back to its
    // document.
    EXPECT_EQ(value(QStringLiteral("select id_account") + record).toLongLong(), doc->GetID().toInt());
    EXPECT_EQ(value(QStringLiteral("select contract_id") + record).toLongLong(), agreement->ContractId().toInt());
    // The text is the report's caption, a space, and the invoice's own info.
    EXPECT_EQ(value(QStringLiteral("select info") + record).toString(),
              QStringLiteral("№12 с 01.01.2010 по 31.01.2010 за январь"));
    EXPECT_EQ(value(QStringLiteral("select num_doc") + record).toString(), QStringLiteral("3"));
    // Closing also carries the signed sum into the finance contract's total. Reopening has to
    // bring it back to 0, which the end of this test checks.
    EXPECT_EQ(value(QStringLiteral("select psum_doc from fin_contract where contract_id = %1")
                        .arg(agreement->ContractId().toInt()))
                  .toDouble(),
              -900);

    TpdProcessIn *fines = addProcess(QStringLiteral("F"), QStringLiteral("Пени"));
    // The export returns the id of the new penalty document, which is loaded afresh so that the
    // checks see the stored values.
    const TObjectID fineId = ExportInvoiceDt2FinMoneyFineDoc(session, fines->GetID(), doc->GetID());
    TpdFinMoneyFineDoc fine(session);
    fine.Load(fineId);
    EXPECT_EQ(value(QStringLiteral("select status from fin_money_fine_doc")).toInt(), 5);
    EXPECT_EQ(fine.FlowProcessInID(), fines->GetID());
    EXPECT_EQ(fine.PrDoc()->Name(), QStringLiteral("Пусто"));
    // Built from the process name, the invoice's info and the report's period; unlike the balance
    // record's text it leaves out the report number.
    EXPECT_EQ(fine.Info(), QStringLiteral("Инвойсы агентам за январь с 01.01.2010 по 31.01.2010"));
    // The penalty counts on the invoice's positive sum, not on the -900 of the balance record.
    EXPECT_EQ(fine.PsumInvoice(), 900);
    EXPECT_EQ(fine.DocId(), doc->GetID());
    EXPECT_EQ(fine.ContractId(), agreement->ContractId());
    EXPECT_EQ(fine.NumInvoice(), QStringLiteral("3"));
    // This is the posting date, 31 January, not the invoice's own date, 3 February.
    EXPECT_EQ(fine.DatInvoice(), day(31, 1));
    // A line hung on the penalty document before reopening, to show what becomes of lines when
    // their document is deleted.
    exec(QStringLiteral("insert into fin_money_fine_line (fin_money_fine_line_id, fin_money_fine_doc_id, psum_fine)"
                        " values (88, %1, 4)")
             .arg(fineId.toInt()));

    doc->OpenDoc();
    EXPECT_EQ(doc->Status(), 1);
    EXPECT_TRUE(doc->MoneyControlId().isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_doc")), 0);
    // The line outlives its document and is only detached from it; either null or 0 counts as
    // detached.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_line where fin_money_fine_line_id = 88"
                                   " and (fin_money_fine_doc_id is null or fin_money_fine_doc_id = 0)")),
              1);
    EXPECT_EQ(value(QStringLiteral("select psum_doc from fin_contract where contract_id = %1")
                        .arg(agreement->ContractId().toInt()))
                  .toDouble(),
              0);
}

TEST_F(InvoiceTest, AReopeningTheBalanceRefusesChangesNothing)
{
    std::unique_ptr<TpdScsAviaInvoiceDoc> doc = invoice(false, 100, 1000);
    doc->Save();
    ASSERT_TRUE(doc->CloseDoc());
    // Kept aside so that the checks after the refusal compare with the id from before it.
    const TObjectID recordId = doc->MoneyControlId();
    EXPECT_EQ(value(QStringLiteral("select type_dk from money_control")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select psum_account from money_control")).toDouble(), 900);
    TpdProcessIn *fines = addProcess(QStringLiteral("F"), QStringLiteral("Пени"));
    // Gives the reopening a penalty document it could delete, so the test can tell whether a
    // refusal leaves that document in place.
    ExportInvoiceDt2FinMoneyFineDoc(session, fines->GetID(), doc->GetID());
    // A payment record under it still holds a document.
    exec(QStringLiteral("insert into money_control (money_control_id, parent_id, id_account) values (99, %1, 4711)")
             .arg(recordId.toInt()));

    // failure() yields the message of the refusal, or an empty string when the call goes through,
    // as the checks on number uniqueness rely on.
    EXPECT_EQ(failure([&] { doc->OpenDoc(); }), QStringLiteral("Возобновление работы невозможно."));
    // After the refusal the penalty document, the balance record, the link to it and the status 2
    // must still be there. A partial undo would leave a closed invoice without its penalty or its
    // record.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_doc")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = %1").arg(recordId.toInt())),
              1);
    EXPECT_EQ(value(QStringLiteral("select money_control_id from scs_invoise_doc")).toLongLong(), recordId.toInt());
    EXPECT_EQ(value(QStringLiteral("select status from scs_invoise_doc")).toInt(), 2);
}

TEST_F(InvoiceTest, ClosingNeedsTheAgreementsFinanceContract)
{
    const TpdScsAviaContractDoc *open = addAgreement(AgentB, 9, day(1, 1), day(31, 12));
    // Two ways to lack a finance contract: no agreement at all, and an agreement that exists but
    // was not closed.
    for (const TObjectID agreementId : {TObjectID(), open->GetID()}) {
        std::unique_ptr<TpdScsAviaInvoiceDoc> doc = invoice(true, 1000, 100);
        // Overrides the closed agreement that the helper's report filled in, so it must follow the
        // helper call.
        doc->SetContractId(agreementId);
        doc->Save();
        EXPECT_EQ(failure([&] { doc->CloseDoc(); }), QStringLiteral("Договор не заполнен."));
        // A failed closing must leave the stored status at 1. The filter by id is needed because
        // the loop saves two invoices.
        EXPECT_EQ(value(QStringLiteral("select status from scs_invoise_doc where scs_invoise_doc_id = %1")
                            .arg(doc->GetID().toInt()))
                      .toInt(),
                  1);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), 0);
}

TEST_F(InvoiceTest, NumbersAreUniqueWithinTheProcess)
{
    std::unique_ptr<TpdScsAviaInvoiceDoc> first = invoice(true, 1000, 100);
    first->Save();
    std::unique_ptr<TpdScsAviaInvoiceDoc> second = invoice(true, 1000, 100);
    // The same number as the saved invoice in the same process. The second invoice is not saved,
    // so the check compares it with the table.
    second->SetNum(3.0);
    EXPECT_EQ(failure([&] { TpdScsAviaInvoiceDoc::CheckNumUnique(second.get()); }),
              QStringLiteral("Номер документа должен быть уникален"));
    // A saved invoice must not clash with its own row, or it could not be checked again after
    // saving.
    EXPECT_EQ(failure([&] { TpdScsAviaInvoiceDoc::CheckNumUnique(first.get()); }), QString());
    second->SetFlowProcessInID(addProcess(QStringLiteral("3"), QStringLiteral("Другие"))->GetID());
    EXPECT_EQ(failure([&] { TpdScsAviaInvoiceDoc::CheckNumUnique(second.get()); }), QString());
}

TEST_F(InvoiceTest, ThePenaltyRunsFromItsDateUpToItsCap)
{
    TpdFinMoneyFineDoc fine(session);
    fine.SetCurrencyId(id(EurId));
    fine.SetFineDat(day(10, 2));
    fine.SetPsumInvoice(1000);
    fine.SetPsumOpl(200);
    fine.SetFine(0.1);
    fine.SetFineMax(5);
    const struct
    {
        TDateTime workDate;
        // The unpaid part is 1000 - 200 = 800, so 0.1 percent is 0.8 a day. Five days give 4, and
        // the penalty date itself gives 0. By 1 December 294 days would give 235.2, but the cap of
        // 5 percent of 800 holds it at 40.
        double penalty;
    } cases[] = {{day(9, 2), 0}, {day(10, 2), 0}, {day(15, 2), 4}, {day(1, 12), 40}};
    for (const auto &c : cases) {
        // The calculation runs to the session's work date, so the test moves that date and does
        // not depend on the clock.
        SetDateWork(session, c.workDate);
        EXPECT_DOUBLE_EQ(fine.PSumFineCalc(), c.penalty) << c.workDate.toDate().toString().toStdString();
    }
}
