// Invoices made from a sales report by the two export procedures.
#include "agreements_fixture.h"

#include <avia/agreements/scs_avia_export_invoices.h>
#include <avia/agreements/scs_avia_pd_contract_doc.h>
#include <avia/agreements/scs_avia_pd_invoice_doc.h>
#include <core/sql/sd_query.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <sales/reports/scs_report.h>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// Runs the two export procedures by name on a sales report and compares the invoices they leave in
// the table. SetUp creates one process with code 1 and one with code 2; an odd code asks for debit
// invoices and an even one for credit invoices. A test first calls reportOf to get a closed
// agreement and its January report, adds sales, calls run, and reads the outcome through saved().
// Tests that run an export twice empty the table in between, because saved() lists the whole of
// it.
class ReportInvoiceTest : public AgreementTest
{
protected:
    void SetUp() override
    {
        AgreementTest::SetUp();
        debits = addProcess(QStringLiteral("1"), QStringLiteral("Инвойсы агентам"));
        credits = addProcess(QStringLiteral("2"), QStringLiteral("Кредитовые инвойсы"));
        // The numerators are drawn in a transaction of their own: their rows must be committed.
        session->Commit();
    }

    // A closed agreement with the commission currency (none for 0) and its report for January.
    TObjectID reportOf(qint64 commissionCurrency)
    {
        TpdScsAviaContractDoc *agreement = addAgreement(AgentA, 7, day(1, 1), day(31, 12), 0, commissionCurrency);
        agreement->SetFine(0.1);
        agreement->SetFineMax(10);
        agreement->SetOplDay(10);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(agreement->CloseDoc());
        // Both ids are kept: invoices are compared with the agreement's id, while further reports
        // are added under the finance contract's id.
        agreementId = agreement->GetID();
        contractId = agreement->ContractId();
        return addReport(AgentA, agreement->ContractId(), 12, day(1, 1), day(31, 1), day(3, 2));
    }

    TObjectID run(const char *name, TpdProcessIn *process, TObjectID reportId)
    {
        return TFlowExportFactory::Instance()->Execute(QLatin1String(name), session, reportId, process->GetID(),
                                                       QString(), nullptr, nullptr);
    }

    // The saved invoices as "currency report/commission/sum", in id order.
    QStringList saved()
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(QStringLiteral("select currency_id, psum_report, psum_komis, psum from scs_invoise_doc"
                                 " order by scs_invoise_doc_id"));
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next()) {
            const qint64 currency = q->FieldValue(0).toLongLong();
            // The default number format drops trailing zeros, so 1500 and 67.5 appear just as the
            // expected strings write them. A currency other than these two shows as a question
            // mark.
            rows << QStringLiteral("%1 %2/%3/%4")
                        .arg(currency == UsdId ? "USD" : currency == EurId ? "EUR" : "?")
                        .arg(q->FieldValue(1).toDouble())
                        .arg(q->FieldValue(2).toDouble())
                        .arg(q->FieldValue(3).toDouble());
        }
        q->Close();
        return rows;
    }

    TpdProcessIn *debits = nullptr;
    TpdProcessIn *credits = nullptr;
    TObjectID agreementId;
    TObjectID contractId;
};

} // namespace

TEST_F(ReportInvoiceTest, TwoCurrenciesWithoutACommissionCurrencyGiveTwoInvoices)
{
    // With no commission currency each sale currency keeps its own commission. Refunds are
    // subtracted: 1000 - 200 = 800 and 100 - 20 = 80 in euros.
    const TObjectID report = reportOf(0);
    addSale(report, EurId, 1, 1000, 100, day(5, 1));
    addSale(report, EurId, 2, 200, 20, day(6, 1));
    addSale(report, UsdId, 1, 500, 50, day(7, 1));

    const TObjectID last = run("ExportScsReportToAviaInv", debits, report);
    // Groups follow the currencies' order.
    EXPECT_EQ(saved(), (QStringList {"USD 500/50/450", "EUR 800/80/720"}));
    // The returned id is that of the invoice made last, here the euro one, which also took number
    // 2.
    TpdScsAviaInvoiceDoc eur(session);
    eur.Load(last);
    EXPECT_EQ(eur.CurrencyId(), id(EurId));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_invoise_doc where status = 5")).toInt(), 2);
    EXPECT_EQ(eur.Num(), 2);
    EXPECT_EQ(eur.Dat(), day(3, 2));
    // The posting date is the report's last day, and the penalty date below is that day plus the
    // agreement's ten days: 31 January gives 10 February.
    EXPECT_EQ(eur.DatProv(), day(31, 1));
    EXPECT_EQ(eur.FineDat(), day(10, 2));
    EXPECT_EQ(eur.Fine(), 0.1);
    EXPECT_EQ(eur.FineMax(), 10);
    EXPECT_EQ(eur.ContractId(), agreementId);
    EXPECT_EQ(eur.OrgId(), id(AgentA));
    EXPECT_EQ(eur.ScsReportToAirlineId(), report);
    EXPECT_EQ(eur.FlowProcessInID(), debits->GetID());
}

TEST_F(ReportInvoiceTest, TheCommissionGathersInTheCommissionCurrencyAndTheCodeDecidesTheKind)
{
    // A commission currency splits the report in two: the sales stay in euros with no commission,
    // and the commission is gathered as a separate dollar group.
    const TObjectID report = reportOf(UsdId);
    addSale(report, EurId, 1, 1000, 100, day(5, 1)); // 200 USD
    addSale(report, EurId, 1, 500, 40, day(25, 1));  // 90 USD

    // The result is null even though a euro invoice was saved, so a null result does not mean that
    // nothing was made.
    EXPECT_EQ(run("ExportScsReportToAviaInv", debits, report), TObjectID());
    EXPECT_EQ(saved(), (QStringList {"EUR 1500/0/1500"}));
    // Without this the debit invoice would still appear in the next list.
    exec(QStringLiteral("delete from scs_invoise_doc"));

    const TObjectID last = run("ExportScsReportToAviaInv", credits, report);
    // The commissions are converted at each sale's own date: 100 at a rate of 2 and 40 at 2.25
    // give 200 + 90 = 290.
    EXPECT_EQ(saved(), (QStringList {"USD 0/290/290"}));
    // Created through the credit class, since the kind lies in the class of the object; loading
    // into the base class would not show it.
    std::unique_ptr<TPDObject> credit(TPDObject::CreateById(&TpdScsAviaInvoiceDocKt::staticMetaObject, session, last));
    EXPECT_FALSE(static_cast<TpdScsAviaInvoiceDoc *>(credit.get())->IsDebit());
}

TEST_F(ReportInvoiceTest, ARefundsCommissionConvertsOnTheRefundedSalesDate)
{
    const TObjectID report = reportOf(UsdId);
    addSale(report, EurId, 1, 1000, 100, day(5, 1), QStringLiteral("111"));  // 200 USD
    // The shared number 111 ties the refund to its sale. At the rate of 5 January the two cancel
    // out and 67.5 remains; at the refund's own rate the total would be 200 - 225 + 67.5 = 42.5.
    addSale(report, EurId, 2, 1000, 100, day(25, 1), QStringLiteral("111")); // 200 USD, not 225
    addSale(report, EurId, 1, 300, 30, day(25, 1), QStringLiteral("222"));   // 67.5 USD
    run("ExportScsReportToAviaInv", credits, report);
    EXPECT_EQ(saved(), (QStringList {"USD 0/67.5/67.5"}));
}

TEST_F(ReportInvoiceTest, AGroupOfRefundsOnlyIsInvoicedOnlyAsCredit)
{
    const TObjectID report = reportOf(0);
    addSale(report, EurId, 2, 300, 30, day(5, 1));
    // As a debit the group would come to -300 + 30 = -270, so no invoice is made and the result is
    // null.
    EXPECT_EQ(run("ExportScsReportToAviaInv", debits, report), TObjectID());
    EXPECT_EQ(saved(), QStringList());
    run("ExportScsReportToAviaInv", credits, report);
    // The sums keep their refund signs, and the credit formula turns them into a positive
    // transfer: -30 - (-300) = 270.
    EXPECT_EQ(saved(), (QStringList {"EUR -300/-30/270"}));
}

TEST_F(ReportInvoiceTest, TheSecondProcedurePutsUnconvertedSumsIntoTheCommissionCurrency)
{
    const TObjectID report = reportOf(UsdId);
    addSale(report, EurId, 1, 1000, 100, day(5, 1));
    addSale(report, EurId, 2, 200, 20, day(6, 1));

    const TObjectID last = run("ExportScsReportToAviaInvPredst", debits, report);
    // The euro amounts are written as dollars without conversion. The refund is left out too:
    // netting it would have given 800/80/720.
    EXPECT_EQ(saved(), (QStringList {"USD 1000/100/900"}));
    EXPECT_FALSE(last.isNull());
    exec(QStringLiteral("delete from scs_invoise_doc"));

    // Under an even code the refunds make a credit invoice only when their sum is below their
    // commission.
    EXPECT_EQ(run("ExportScsReportToAviaInvPredst", credits, report), TObjectID());
    EXPECT_EQ(saved(), QStringList());
    const TObjectID refunds = addReport(AgentA, contractId, 13, day(1, 2), day(28, 2), day(3, 3));
    // Here 10 is below 50, so a credit invoice for 50 - 10 = 40 follows. Unlike in the first
    // procedure, the refund sums are stored as positive numbers.
    addSale(refunds, EurId, 2, 10, 50, day(5, 2));
    EXPECT_FALSE(run("ExportScsReportToAviaInvPredst", credits, refunds).isNull());
    EXPECT_EQ(saved(), (QStringList {"USD 10/50/40"}));
}

TEST_F(ReportInvoiceTest, ResultsAndRefusals)
{
    const TObjectID empty = reportOf(UsdId);
    // A report without sales returns its own id. Callers thus get three kinds of result: an
    // invoice id, null, or the source report's id.
    EXPECT_EQ(run("ExportScsReportToAviaInv", debits, empty), empty);
    EXPECT_EQ(run("ExportScsReportToAviaInvPredst", debits, empty), empty);

    // With a sale present, the refusals below cannot be confused with the result for a report
    // without sales.
    addSale(empty, EurId, 1, 1000, 100, day(5, 1));
    TpdProcessIn *other = addProcess(QStringLiteral("X1"), QStringLiteral("Прочие"));
    session->Commit();
    for (const char *name : {"ExportScsReportToAviaInv", "ExportScsReportToAviaInvPredst"})
        EXPECT_EQ(failure([&] { run(name, other, empty); }),
                  QStringLiteral("Код бизнес-процесса \"Прочие\" не является числом: \"X1\""))
            << name;
    // The code is rejected without leaving an invoice behind.
    EXPECT_EQ(saved(), QStringList());

    const TFlowExportFactory *exports = TFlowExportFactory::Instance();
    EXPECT_EQ(exports->FindItem(QStringLiteral("ExportScsReportToAviaInv"))->Caption, QStringLiteral("Инвойс агенту"));
    EXPECT_EQ(exports->FindItem(QStringLiteral("ExportScsReportToAviaInvPredst"))->Caption,
              QStringLiteral("Инвойс агенту 2"));
    EXPECT_EQ(exports->FindItem(QStringLiteral("ExportScsReportToAviaInv"))->PDClass, &TpdScsReport::staticMetaObject);
}
