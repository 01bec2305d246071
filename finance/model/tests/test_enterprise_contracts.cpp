// Enterprise contracts, agreed prices and price types on Firebird: one table for both kinds of
// agreed price, the previous-contract and work-period queries and list, the stored picks and mark-up, and
// the round trip of every mapper of the staff documents and the enterprise module.
#include "finance_fixture.h"

#include <finance/model/fin_dover.h>
#include <finance/model/fin_ent_accounts_doc.h>
#include <finance/model/fin_ent_contract.h>
#include <finance/model/fin_ent_raboty.h>
#include <finance/model/fin_pd_small_books.h>

#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <refbooks/sprstd_constants.h>

#include <algorithm>
#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Every helper works on the fixture's one session, so the work period set by one call is still in
// force for the next. Contracts are saved without a commit and found again through queries of that
// session.
class EnterpriseContractsTest : public FinanceTest
{
protected:
    // Looking the mapper up by the contract's own meta-object keeps both steps on one mapper: a
    // query is opened on it, then fetchIds reads the ids from it.
    TdmFinEntContract *contracts() { return mapper<TdmFinEntContract>(&TpdFinEntContract::staticMetaObject); }

    // The organisation is written with "update or insert ... matching", so several contracts may
    // name the same one. The second contract of 9301 updates that row instead of failing on a
    // duplicate key.
    qint64 addContract(TDateTime beg, TDateTime end, qint64 org)
    {
        // the counterparty, made with its first contract
        exec(QStringLiteral("update or insert into org (org_id, kod) values (%1, 'K') matching (org_id)").arg(org));
        // The object goes away at the end of the call and the row stays, so the tests hold on to
        // the returned id. It is read after Save so that it names the stored contract.
        TpdFinEntContract c(session);
        c.SetDatBeg(beg);
        c.SetDatEnd(end);
        c.SetOrgId(id(org));
        c.Save();
        return c.GetID().toInt();
    }

    // Returns ids in ascending order whatever order the query delivers, so an expected list has to
    // be ascending too.
    QList<qint64> inWorkPeriod(TDateTime beg, TDateTime end, const QString &where)
    {
        // The period belongs to the session and outlives this call. Both bounds are therefore set
        // on each call, and an unset bound is passed as an empty date to remove the one left by
        // the call before.
        SetDateWPeriod(session, beg, end);
        contracts()->OpenInWorkPeriod(where);
        QList<qint64> ids = fetchIds(contracts(), &TpdFinEntContract::staticMetaObject);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

// One price is saved with a service and one without, through two different classes. The rows are
// then read from a single table by plain SQL, which shows that the service column alone tells the
// two kinds apart.
TEST_F(EnterpriseContractsTest, AgreedPricesOfServicesAndOfOtherItemsShareOneTable)
{
    // Service 77 and contract 500 are named by the prices below, so their rows are made first. The
    // contract needs nothing but its key here.
    exec(QStringLiteral("insert into fin_uslugi (fin_uslugi_id, kod) values (77, 'DECL');\n"
                        "insert into fin_ent_contract (fin_ent_contract_id) values (500)"));
    TpdFinEntAgreementPricingUslugi service(session);
    service.SetFinEntContractId(id(500));
    service.SetFinUslugiId(id(77));
    service.SetName(QStringLiteral("Декларирование"));
    service.SetQuantity(2);
    service.SetPrice(10.5);
    service.SetPSum(21);
    service.Save();
    // No service is set on this one, so its service column has to stay null.
    TpdFinEntAgreementPricing item(session);
    item.SetFinEntContractId(id(500));
    item.SetName(QStringLiteral("Бланк"));
    item.Save();
    session->Commit();

    // A count of 2 proves that both classes write to the same table and fill the same contract
    // column.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_agreement_pricing where fin_ent_contract_id = 500")).toInt(),
              2);
    EXPECT_EQ(value(QStringLiteral("select fin_uslugi_id from fin_agreement_pricing where fin_agreement_pricing_id = %1")
                        .arg(service.GetID().toInt()))
                  .toInt(),
              77);
    // The raw value is tested for null because toInt() would turn a null into 0 and hide the
    // difference between "no service" and "service 0".
    EXPECT_TRUE(value(QStringLiteral("select fin_uslugi_id from fin_agreement_pricing where fin_agreement_pricing_id = %1")
                          .arg(item.GetID().toInt()))
                    .isNull());

    // Without an emptied cache the values could come from what was saved a moment ago, and the
    // read from the table would not be tested.
    GetDMObject(session, &TpdFinEntAgreementPricingUslugi::staticMetaObject, false)->ClearCache();
    std::unique_ptr<TPDObject> back(
        TPDObject::CreateById(&TpdFinEntAgreementPricingUslugi::staticMetaObject, session, service.GetID()));
    // The cast yields null if CreateById built an object of another class, and the assertion then
    // stops the test before the pointer is used.
    auto *price = qobject_cast<TpdFinEntAgreementPricingUslugi *>(back.get());
    ASSERT_TRUE(price);
    EXPECT_EQ(price->FinUslugiId().toInt(), 77);
    // The sum agrees with the price and quantity set above: 2 x 10.5 = 21.
    EXPECT_EQ(price->PSum(), 21);
    EXPECT_EQ(price->Name(), QStringLiteral("Декларирование"));
}

// The search does not stay within one counterparty: the previous contract of c, which belongs to
// 9302, is b of 9301. Newest means the latest one left after the edited contract is taken out, so
// for a the answer is c, although c begins later than a.
TEST_F(EnterpriseContractsTest, ThePreviousContractIsTheNewestOther)
{
    const qint64 a = addContract(day(1, 1, 2024), day(31, 12, 2024), 9301);
    const qint64 b = addContract(day(1, 1, 2025), day(31, 12, 2025), 9301);
    const qint64 c = addContract(day(1, 1, 2026), day(31, 12, 2026), 9302);
    // The last case edits id 0, which none of the three contracts has. Nothing is left out then,
    // and c comes first.
    const struct
    {
        qint64 edited;
        qint64 previous;
    } cases[] = {{c, b}, {b, c}, {a, c}, {0, c}};
    for (const auto &k : cases) {
        TFinEntContractParam param;
        param.DocID = id(k.edited);
        contracts()->OpenPrevious(param);
        const QList<qint64> ids = fetchIds(contracts(), &TpdFinEntContract::staticMetaObject);
        // first() must not be called on an empty list, so an empty result ends the test here.
        ASSERT_FALSE(ids.isEmpty()) << k.edited;
        // The query may return more than one contract, and its order decides which is the previous
        // one. That is why these ids are not sorted, and why the edited contract is looked for in
        // the whole list.
        EXPECT_EQ(ids.first(), k.previous) << k.edited;
        EXPECT_FALSE(ids.contains(k.edited)) << k.edited;
    }
}

// An overlap means dat_end after the start and dat_beg before the end, and a missing bound drops
// its half of the test. For 1 January to 1 June 2025, mid (1 June 2024 to 31 May 2025) passes
// both, while y2024 ends a day too early.
TEST_F(EnterpriseContractsTest, TheWorkPeriodQueryNeedsAnOverlapWithEachSetBound)
{
    // The expected lists below name the contracts in the order they are made here, while
    // inWorkPeriod sorts by id. The comparison thus relies on ids growing from one contract to the
    // next.
    const qint64 y2024 = addContract(day(1, 1, 2024), day(31, 12, 2024), 9301);
    const qint64 mid = addContract(day(1, 6, 2024), day(31, 5, 2025), 9301);
    const qint64 y2025 = addContract(day(1, 1, 2025), day(31, 12, 2025), 9301);
    const qint64 other = addContract(day(1, 1, 2025), day(31, 12, 2025), 9302);
    const TDateTime none(NoDate);
    const struct
    {
        const char *what;
        TDateTime beg, end;
        const char *where;
        QList<qint64> ids;
    } cases[] = {
        {"no period", none, none, "", {y2024, mid, y2025, other}},
        {"no period, extra condition", none, none, "org_id = 9301", {y2024, mid, y2025}},
        // dat_end must lie after the start: a contract ending on it is out.
        {"start", day(31, 12, 2024), none, "", {mid, y2025, other}},
        // dat_beg must lie before the end: a contract beginning on it is out.
        {"end", none, day(1, 1, 2025), "0=0", {y2024, mid}},
        {"both", day(1, 1, 2025), day(1, 6, 2025), "org_id = 9301", {mid, y2025}},
    };
    // The condition may be empty, a neutral "0=0" or a real filter. The first two must not narrow
    // the result.
    for (const auto &c : cases)
        EXPECT_EQ(inWorkPeriod(c.beg, c.end, QString::fromUtf8(c.where)), c.ids) << c.what;

    // The bounds reach the statement as bound values.
    SetDateWPeriod(session, day(1, 1, 2025), day(1, 6, 2025));
    const auto statements = statementsDuring([&] { contracts()->OpenInWorkPeriod(QString()); });
    ASSERT_FALSE(statements.isEmpty());
    EXPECT_TRUE(statements.first().text.contains(QStringLiteral("dat_end > :PERIOD_BEGIN")));
    EXPECT_TRUE(statements.first().text.contains(QStringLiteral("dat_beg < :PERIOD_END")));
    // Both bounds lie in 2025, so a date written into the text with a four-digit year would show
    // up here.
    EXPECT_FALSE(statements.first().text.contains(QStringLiteral("2025")));
}

// The basis is picked by name but kept in the column as a number, 1 for the name used here. Stored
// rows depend on that pairing, so moving the names around would change what existing contracts
// say.
TEST_F(EnterpriseContractsTest, TheContractNumbersByNumAndDatBegAndStoresItsBasisAsAnIndex)
{
    EXPECT_EQ(contracts()->NumberFieldName(), QStringLiteral("num"));
    EXPECT_EQ(contracts()->DateFieldName(), QStringLiteral("dat_beg"));
    TpdFinEntContract contract(session);
    contract.SetNum(7);
    contract.ReasonContract()->SetName(QStringLiteral("Приказа"));
    contract.SetDocOsnNum(QStringLiteral("15-к"));
    contract.SetFyears(2024);
    contract.Save();
    session->Commit();
    // There is no where clause, so this query and the next rely on the contract above being the
    // sole row of the table.
    EXPECT_EQ(value(QStringLiteral("select reason_contract from fin_ent_contract")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select num from fin_ent_contract")).toDouble(), 7);

    GetDMObject(session, &TpdFinEntContract::staticMetaObject, false)->ClearCache();
    // The cast is unchecked, so the class passed to CreateById has to be the one cast to.
    std::unique_ptr<TpdFinEntContract> back(static_cast<TpdFinEntContract *>(
        TPDObject::CreateById(&TpdFinEntContract::staticMetaObject, session, contract.GetID())));
    EXPECT_EQ(back->ReasonContract()->Name(), QStringLiteral("Приказа"));
    EXPECT_EQ(back->GetNumValue(), 7);
    EXPECT_EQ(back->Fyears(), 2024);
}

// The comparison after loading is exact, so a column or binding that kept fewer decimals, giving
// 12.35 or 12.346, would fail.
TEST_F(EnterpriseContractsTest, APriceTypeKeepsItsMarkUpToFourDecimals)
{
    TpdFinEntTypeCost cost(session);
    cost.SetKod(QStringLiteral("RETAIL"));
    cost.SetPercentUp(12.3456);
    cost.TypeCost()->SetName(QStringLiteral("Мелкий опт"));
    cost.Save();
    session->Commit();
    EXPECT_EQ(value(QStringLiteral("select type_cost from fin_ent_type_cost")).toInt(), 1);
    GetDMObject(session, &TpdFinEntTypeCost::staticMetaObject, false)->ClearCache();
    std::unique_ptr<TpdFinEntTypeCost> back(static_cast<TpdFinEntTypeCost *>(
        TPDObject::CreateById(&TpdFinEntTypeCost::staticMetaObject, session, cost.GetID())));
    EXPECT_EQ(back->PercentUp(), 12.3456);
    EXPECT_EQ(back->TypeCost()->Name(), QStringLiteral("Мелкий опт"));
}

// The list must choose the same contracts as the query on the mapper, but it hands them over as
// objects.
TEST_F(EnterpriseContractsTest, TheWorkPeriodListHoldsTheOverlappingContractsOfTheCondition)
{
    const qint64 y2024 = addContract(day(1, 1, 2024), day(31, 12, 2024), 9301);
    const qint64 y2025 = addContract(day(1, 1, 2025), day(31, 12, 2025), 9301);
    const qint64 other = addContract(day(1, 1, 2025), day(31, 12, 2025), 9302);
    // The ids are copied out while the list is alive, because the list is destroyed at the end of
    // the call.
    const auto listed = [&](TDateTime beg, TDateTime end, const QString &where) {
        SetDateWPeriod(session, beg, end);
        std::unique_ptr<TpdFinEntContractList> list(TpdFinEntContractList::CreateInWorkPeriod(session, where));
        QList<qint64> ids;
        for (int i = 0; i < list->Count(); ++i)
            ids << list->Item(i)->GetID().toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // March 2025 lies after the end of y2024, so that contract is out, and the neutral condition
    // lets both organisations in.
    EXPECT_EQ(listed(day(1, 3, 2025), day(31, 3, 2025), QStringLiteral("0=0")), (QList<qint64> {y2025, other}));
    EXPECT_EQ(listed(day(1, 3, 2025), day(31, 3, 2025), QStringLiteral("org_id = 9301")), QList<qint64> {y2025});
    // A period across the turn of the year touches the last month of y2024 and the first month of
    // y2025, so both are listed.
    EXPECT_EQ(listed(day(1, 12, 2024), day(31, 1, 2025), QStringLiteral("org_id = 9301")), (QList<qint64> {y2024, y2025}));
}

// A single generic check is run for a table of classes, so a new mapper is covered by adding its
// meta-object to the table.
TEST_F(EnterpriseContractsTest, EveryMapperOfTheStaffDocumentsAndTheEnterpriseBooksSavesLoadsAndDeletesItsRow)
{
    // The order matters: the classes share the reference rows, and deleting one document can
    // remove a row that a later class still needs.
    const QMetaObject *classes[] = {
        &TpdFinDoverDoc::staticMetaObject,        &TpdFinDoverLine::staticMetaObject,
        &TpdFinKomandirovkaDoc::staticMetaObject, &TpdFinEntTypeRaboty::staticMetaObject,
        &TpdFinEntRaboty::staticMetaObject,       &TpdFinEntDiscountRef::staticMetaObject,
        &TpdFinEntOrgDiscount::staticMetaObject,
        // Before the service contract, whose delete takes the finance contract the account names.
        &TpdFinEntAccountsDoc::staticMetaObject,  &TpdFinEntContract::staticMetaObject,
        &TpdFinEntAgreementPricing::staticMetaObject, &TpdFinEntAgreementPricingUslugi::staticMetaObject,
        &TpdFinEntTypeCost::staticMetaObject};
    // The reference rows have to exist before the first class is saved.
    addRoundTripReferences();
    for (const QMetaObject *cls : classes) {
        // The check is the same code for each class, so the class name in the trace is what tells
        // a failure apart.
        SCOPED_TRACE(cls->className());
        expectSavesLoadsAndDeletes(cls);
    }
}
