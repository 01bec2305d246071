// Agency agreements: their finance contract, deletion, number check and period list.
#include "agreements_fixture.h"

#include <avia/agreements/scs_avia_pd_contract_doc.h>
#include <avia/agreements/scs_avia_pd_diagram_report.h>
#include <avia/agreements/scs_avia_pd_invoice_doc.h>
#include <finance/model/fin_contract.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <sales/model/scs_sale.h>

#include <core/model/dmobject.h>

#include <core/sql/sql_params.h>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// Runs agreements through closing, reopening, deletion and the searches, and compares the results
// with what the database holds. Closing an agreement creates its finance contracts, so the tests
// follow the chain from the agreement to the enclosure in ContractId and from there to the head in
// ParentId. The searches are also run with their SQL recorded, to see that values do not appear in
// the text.
class AgreementDocTest : public AgreementTest
{
protected:
    // Reads the row into a new object at each call, so a test sees what is stored and not an
    // object filled earlier. The caller owns the result.
    TpdContract *contract(TObjectID contractId)
    {
        auto *c = new TpdContract(session);
        c->Load(contractId);
        return c;
    }
};

} // namespace

TEST_F(AgreementDocTest, ClosingTwiceMakesOneHeadAndEnclosureAndRefreshesTheEnclosure)
{
    TpdScsAviaContractDoc *doc = addAgreement(AgentA, 7, day(1, 1), day(31, 12), 0, EurId);
    doc->SetInfo(QStringLiteral("первое"));
    ASSERT_TRUE(doc->CloseDoc());
    const TObjectID enclosureId = doc->ContractId();
    ASSERT_FALSE(enclosureId.isNull());
    EXPECT_EQ(doc->Status(), 2);

    std::unique_ptr<TpdContract> enclosure(contract(enclosureId));
    // The agreement keeps the enclosure's id alone; the head is reached as the enclosure's parent.
    std::unique_ptr<TpdContract> head(contract(enclosure->ParentId()));
    EXPECT_EQ(head->TypeZap(), 1);
    // Num is the head's folder number, counted over the heads, while the agreement's own number 7
    // goes into NumContract as text.
    EXPECT_EQ(head->Num(), 1);
    EXPECT_EQ(head->NumContract(), QStringLiteral("7"));
    EXPECT_EQ(head->Name(), QStringLiteral("Агентские соглашения"));
    EXPECT_EQ(head->FormulaOrg(), QStringLiteral("Покупатель"));
    EXPECT_EQ(head->OrgKontrID(), id(AgentA));
    EXPECT_EQ(enclosure->TypeZap(), 0);
    EXPECT_EQ(enclosure->OrgKontrID(), id(AgentA));
    EXPECT_EQ(enclosure->FormulaOrg(), QStringLiteral("Покупатель"));
    EXPECT_EQ(enclosure->CurrencyID(), id(EurId));
    EXPECT_EQ(enclosure->Rem(), QStringLiteral("первое"));
    EXPECT_EQ(enclosure->DatEnd(), day(31, 12));

    // The document is reopened before the change, and the second close then has a new note and a
    // new end date to carry over.
    doc->OpenDoc();
    doc->SetInfo(QStringLiteral("второе"));
    doc->SetDatEnd(day(30, 6));
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(doc->ContractId(), enclosureId);
    // Still one head and one enclosure: the second close wrote into the stored enclosure and added
    // no new pair.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_contract")), 2);
    // Loaded again, since the object read after the first close still holds the old note and date.
    enclosure.reset(contract(enclosureId));
    EXPECT_EQ(enclosure->Rem(), QStringLiteral("второе"));
    EXPECT_EQ(enclosure->DatEnd(), day(30, 6));

    // A second agreement's head takes the next folder number.
    TpdScsAviaContractDoc *second = addAgreement(AgentB, 8, day(1, 1), day(31, 12));
    ASSERT_TRUE(second->CloseDoc());
    std::unique_ptr<TpdContract> secondEnclosure(contract(second->ContractId()));
    std::unique_ptr<TpdContract> secondHead(contract(secondEnclosure->ParentId()));
    EXPECT_EQ(secondHead->Num(), 2);
}

TEST_F(AgreementDocTest, AnInvertedTermStopsTheClose)
{
    TpdScsAviaContractDoc *doc = addAgreement(AgentA, 7, day(31, 12), day(1, 1));
    // failure() gives the text of the error, or an empty string when the call passes.
    EXPECT_EQ(failure([&] { doc->CloseDoc(); }), QStringLiteral("Начальная дата должна быть меньше конечной"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_contract")), 0);
    // The stored status is still 1, so the refusal came before any part of the close was written.
    EXPECT_EQ(count(QStringLiteral("select status from scs_contract_doc")), 1);
}

TEST_F(AgreementDocTest, ADeleteRefusedForAReferringInvoiceChangesNothing)
{
    TpdScsAviaContractDoc *doc = addAgreement(AgentA, 7, day(1, 1), day(31, 12));
    ASSERT_TRUE(doc->CloseDoc());
    // The name given here turns up in the refusal text below, which names the process of the
    // referring invoice.
    TpdProcessIn *invoices = addProcess(QStringLiteral("1"), QStringLiteral("Инвойсы агентам"));
    TpdScsAviaInvoiceDoc invoice(session);
    invoice.SetFlowProcessInID(invoices->GetID());
    // An invoice refers to the agreement by the agreement's own id, unlike a report, which holds
    // the finance contract's id.
    invoice.SetContractId(doc->GetID());
    invoice.Save();

    EXPECT_EQ(failure([&] { doc->Delete(); }),
              QStringLiteral("Данное агентское соглашение подвязано к Инвойсы агентам.Удаление не возможно."));
    // No rollback: nothing was deleted before the refusal.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_contract")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scs_contract_doc")), 1);
    EXPECT_EQ(value(QStringLiteral("select contract_id from scs_contract_doc")).toLongLong(), doc->ContractId().toInt());

    // With the reference gone the same delete passes, and it takes both finance contracts, head
    // and enclosure, along with the agreement.
    invoice.Delete();
    doc->Delete();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_contract")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scs_contract_doc")), 0);
}

TEST_F(AgreementDocTest, NumbersAreComparedAsNumbers)
{
    TpdScsAviaContractDoc *five = addAgreement(AgentA, 5, day(1, 1), day(31, 12));
    // A stored agreement is not a duplicate of itself, so it can be checked again after it has
    // been saved.
    EXPECT_EQ(failure([&] { TpdScsAviaContractDoc::CheckNumUnique(five); }), QString());

    TpdScsAviaContractDoc other(session);
    const struct
    {
        // 5.000001 tells a numeric comparison from a textual one: QString::number with its default
        // six significant digits would write it as 5 and report a false duplicate.
        double num;
        bool duplicate;
    } cases[] = {{5.0, true}, {5.000001, false}, {6, false}};
    for (const auto &c : cases) {
        other.SetNum(c.num);
        EXPECT_EQ(failure([&] { TpdScsAviaContractDoc::CheckNumUnique(&other); }),
                  c.duplicate ? QStringLiteral("Номер документа должен быть уникален") : QString())
            << c.num;
    }
}

TEST_F(AgreementDocTest, APeriodListShowsTheAgreementsBegunOrEndedInThePeriod)
{
    const struct
    {
        double num;
        TDateTime beg;
        TDateTime end;
        bool shown;
    } cases[] = {
        {1, day(1, 1), day(15, 2), true},   // begun earlier, ends inside
        {2, day(10, 2), day(31, 12), true}, // begins inside
        {3, day(1, 3), day(31, 3), false},  // after
        {4, day(1, 1), day(31, 12), false}, // spans the period
    };
    for (const auto &c : cases)
        addAgreement(AgentA, c.num, c.beg, c.end);
    // The list takes its period from the session, here the whole of February 2010, and not from an
    // argument.
    SetDateWPeriod(session, day(1, 2), day(28, 2));

    QStringList texts = statementsDuring([&] {
        std::unique_ptr<TpdFlowDocDatNumList> list(TpdFlowDocDatNumList::CreateByPeriodWhere(
            session, QStringLiteral("org_id > 0"), &TpdScsAviaContractDoc::staticMetaObject));
        QList<double> shown;
        for (int i = 0; i < list->Count(); ++i)
            shown << list->GetItem(i)->Num();
        // The order of the list is not under test, so the numbers are sorted before the
        // comparison.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (QList<double> {1, 2}));
    });
    // The period's dates travel as parameters.
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QStringLiteral("2010"))) << t.toStdString();

    // The list by organisation does not look at the period: it has all four agreements, also those
    // the period list left out.
    std::unique_ptr<TpdScsAviaContractDocList> byOrg(TpdScsAviaContractDocList::CreateByOrg(session, id(AgentA)));
    EXPECT_EQ(byOrg->Count(), 4);
    std::unique_ptr<TpdScsAviaContractDocList> ofB(TpdScsAviaContractDocList::CreateByOrg(session, id(AgentB)));
    EXPECT_EQ(ofB->Count(), 0);
}

TEST_F(AgreementDocTest, AnAgreementIsFoundByItsFinanceContract)
{
    TpdScsAviaContractDoc *doc = addAgreement(AgentA, 7, day(1, 1), day(31, 12));
    // A value other than 0, so that the found agreement differs from the empty one returned for an
    // unknown contract.
    doc->SetFine(0.1);
    ASSERT_TRUE(doc->CloseDoc());
    std::unique_ptr<TpdScsAviaContractDoc> found(TpdScsAviaContractDoc::CreateByContractId(session, doc->ContractId()));
    EXPECT_EQ(found->GetID(), doc->GetID());
    EXPECT_DOUBLE_EQ(found->Fine(), 0.1);
    // An unknown contract gives an empty object and not a null pointer; callers have to look at
    // GetID().isNull().
    std::unique_ptr<TpdScsAviaContractDoc> none(TpdScsAviaContractDoc::CreateByContractId(session, id(424242)));
    EXPECT_TRUE(none->GetID().isNull());
    EXPECT_EQ(none->Fine(), 0);
}

TEST_F(AgreementDocTest, TheQueriesCarryTheirValuesAsParameters)
{
    TpdScsAviaContractDoc *doc = addAgreement(AgentA, 5, day(1, 1), day(31, 12));
    // A contract row with a chosen id, so that 7777 is easy to spot if it gets into the text of a
    // statement.
    exec(QStringLiteral("insert into fin_contract (contract_id) values (7777)"));
    const TObjectID report = addReport(AgentA, id(7777), 12, day(1, 1), day(31, 1), day(3, 2));
    const TObjectID saleId = addSale(report, EurId, 2, 10, 1, day(5, 1), QStringLiteral("555"));
    const QStringList texts = statementsDuring([&] {
        TpdScsAviaContractDoc::CheckNumUnique(doc);
        std::unique_ptr<TpdScsAviaContractDocList> byOrg(TpdScsAviaContractDocList::CreateByOrg(session, id(AgentA)));
        std::unique_ptr<TpdScsAviaContractDoc> found(TpdScsAviaContractDoc::CreateByContractId(session, id(7777)));
        auto *mapper = static_cast<TdmScsAviaContractDoc *>(
            GetDMObject(session, &TpdScsAviaContractDoc::staticMetaObject, false));
        EXPECT_FALSE(mapper->HasSchedule(id(7777)));
        mapper->OpenByOrgValidAt(id(AgentA), day(1, 6));
        std::unique_ptr<TpdSaleList> sales(
            TpdSaleList::CreateSalesAndRefundsOfReport(session, &TpdSale::staticMetaObject, report));
        // Guards GetItem(0) below. A failed ASSERT leaves the lambda only; the test itself goes on
        // after it.
        ASSERT_EQ(sales->Count(), 1);
        EXPECT_EQ(sales->GetItem(0)->GetID(), saleId);
        // No other sale has the number 555, and the answer to that is a null pointer.
        TpdSale *other = sales->GetItem(0)->GetOtherSaleByNum();
        EXPECT_FALSE(other);
        TpdScsAviaDiagramReport row(session);
        row.SetOrgId(id(AgentA));
        row.SetContractId(id(7777));
        EXPECT_TRUE(row.IsUnique());
    });
    // Without recorded statements the loop below would pass having checked nothing.
    ASSERT_FALSE(texts.isEmpty());
    for (const QString &t : texts) {
        // The agent, the contract, the blank and the year of the dates. The quote mark catches
        // other text or date literals written into the SQL.
        for (const char *literal : {"9301", "7777", "555", "'", "2010"})
            EXPECT_FALSE(t.contains(QLatin1String(literal))) << t.toStdString();
    }
}
