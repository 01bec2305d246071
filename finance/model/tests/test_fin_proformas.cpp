// Proformas and service rates on Firebird: the header's setter chain, the pricing of the lines
// from the rates and unit conversions, the copy, the texts and the queries.
#include "finance_fixture.h"

#include <finance/model/fin_dm_sql_proforma.h>
#include <finance/model/fin_pd_services.h>
#include <finance/model/fin_proforma.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <flow/flow_doc.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sum_object.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN is the national currency, USD 3.0 and EUR 4.0. The own organisation 9301 has accounts
// 601 in BYN and 602 in USD; the customer 9302 has 611 in BYN and 612 in USD; its person 9501.
// Units 9201 (piece) and 9202 (pack of 12 pieces). Services 9601 and 9602 in pieces, priced in
// USD by price type 9701 at 10 and 50. Debt-control records of 9302: 801 taken by no invoice,
// 802 taken by one.
const char *const ProformaRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9102, 'EUR', 'Евро', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9211, '2024-01-01', 9101, 2, 3.0, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9212, '2024-01-01', 9102, 2, 4.0, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into org (org_id, kod, name) values (9303, 'BETA', 'Бета');
insert into org_bank_acc (bank_acc_id, bank_acc, org_id, currency_id) values (601, '3012000000601', 9301, 9104);
insert into org_bank_acc (bank_acc_id, bank_acc, org_id, currency_id) values (602, '3012000000602', 9301, 9101);
insert into org_bank_acc (bank_acc_id, bank_acc, org_id, currency_id) values (611, '3012000000611', 9302, 9104);
insert into org_bank_acc (bank_acc_id, bank_acc, org_id, currency_id) values (612, '3012000000612', 9302, 9101);
insert into people (id, name, org_id) values (9501, 'Иванов', 9302);
insert into ediz (ediz_id, kod) values (9201, 'ШТ');
insert into ediz (ediz_id, kod) values (9202, 'УП');
insert into ediz_recalc (ed_iz_recalc_id, nominator_id, denominator_id, numerator, denominator) values (9251, 9201, 9202, 12, 1);
insert into fin_uslugi (fin_uslugi_id, kod, name, ediz_id) values (9601, 'S1', 'Перевозка', 9201);
insert into fin_uslugi (fin_uslugi_id, kod, name, ediz_id) values (9602, 'S2', 'Хранение', 9201);
insert into fin_type_cost (fin_type_cost_id, kod, name) values (9701, 'R', 'Розница');
insert into fin_uslugi_cost (fin_uslugi_cost_id, cost_curr, currency_id, fin_type_cost_id, fin_uslugi_id) values (9801, 10, 9101, 9701, 9601);
insert into fin_uslugi_cost (fin_uslugi_cost_id, cost_curr, currency_id, fin_type_cost_id, fin_uslugi_id) values (9802, 50, 9101, 9701, 9602);
insert into flow_process_in (id, kod, name) values (7011, 'PRF', 'Проформы');
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x) values (801, 9302, 1, 0, 0, 9101, 0);
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x, id_account) values (802, 9302, 1, 0, 0, 9101, 0, 5)
)";

// The header and line tests start from a proforma in one of these currencies, built by
// makeProforma, and addLine appends lines to it. A line finds its price by the header's currency
// and price type together with its own service, so the header has to be complete before a service
// is chosen. The rows above leave gaps on purpose of the cases: USD has accounts and service
// rates, BYN accounts but no rates, EUR neither. The later tests save or insert proformas and read
// them back through new objects, lists and a mapper query.
constexpr qint64 PrfUsd = 9101, PrfEur = 9102, PrfByn = 9104;

class FinProformaTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(ProformaRows));
        SetNdeCurrencyID(session, id(PrfByn));
        SetBaseCurrencyID(session, id(PrfByn));
        // This constant makes 9301 the own organisation. A new proforma looks among its accounts
        // for one in the proforma's currency.
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
    }

    // A proforma in work dated 5 March 2024 in the currency at price type 9701.
    TpdFinProforma *makeProforma(qint64 currency)
    {
        // The caller owns the returned proforma; the tests put it into a unique_ptr at once.
        auto *p = new TpdFinProforma(session);
        p->SetFlowProcessInID(id(7011));
        p->SetStatus(FlowStatus::InWork);
        p->SetNum(5);
        p->SetDat(day(5, 3, 2024));
        // Choosing the currency also picks the own account: 602 for USD and 601 for BYN.
        p->SetCurrencyId(id(currency));
        p->SetTypeCostId(id(9701));
        return p;
    }
    TpdFinProformaLine *addLine(TpdFinProforma *p)
    {
        // The line is created by the proforma's own list and callers do not delete it. The list
        // hands it out by a more general type, hence the cast.
        return static_cast<TpdFinProformaLine *>(p->Lines()->AddNew());
    }
};

} // namespace

TEST_F(FinProformaTest, TheContactPersonFillsCustomerPayerAndThePayersAccount)
{
    std::unique_ptr<TpdFinProforma> p(makeProforma(PrfUsd));
    EXPECT_EQ(p->BankAccInId(), id(602));
    // One setter starts the chain. Person 9501 belongs to 9302, which becomes customer and also
    // payer, and the payer's account is the one of 9302 in the proforma's USD, 612.
    p->SetPeopleClientId(id(9501));
    EXPECT_EQ(p->OrgId(), id(9302));
    EXPECT_EQ(p->OrgPlatId(), id(9302));
    EXPECT_EQ(p->BankAccOutId(), id(612));
    EXPECT_EQ(p->BankAccOutBankAcc(), QStringLiteral("3012000000612"));

    // Another currency re-picks the own account and clears the payer's, which has one in it.
    p->SetCurrencyId(id(PrfByn));
    // The two accounts behave differently on a currency change. The own one moves to 601, while
    // the payer's becomes null although 611 would fit.
    EXPECT_EQ(p->BankAccInId(), id(601));
    EXPECT_TRUE(p->BankAccOutId().isNull());

    // A customer chosen later leaves the payer alone.
    p->SetOrgId(id(9303));
    EXPECT_EQ(p->OrgPlatId(), id(9302));
}

TEST_F(FinProformaTest, HeaderSetters)
{
    const struct
    {
        const char *what;
        // A case is a pair of steps on a proforma of its own: change acts on it and expect checks
        // the outcome, so no case depends on the one before.
        std::function<void(TpdFinProforma *)> change;
        std::function<void(TpdFinProforma *)> expect;
    } cases[] = {
        {"a validity end a day before the date becomes the date", [](TpdFinProforma *p) { p->SetDatEnd(day(4, 3, 2024)); },
         [](TpdFinProforma *p) { EXPECT_EQ(p->DatEnd().toDate(), QDate(2024, 3, 5)); }},
        {"a later validity end stays", [](TpdFinProforma *p) { p->SetDatEnd(day(9, 3, 2024)); },
         [](TpdFinProforma *p) { EXPECT_EQ(p->DatEnd().toDate(), QDate(2024, 3, 9)); }},
        {"a typed account number replaces the payer's account",
         [](TpdFinProforma *p) { p->SetBankAccOutBankAcc(QStringLiteral("3012000000611")); },
         [](TpdFinProforma *p) { EXPECT_EQ(p->BankAccOutId(), TObjectID::fromInt(611)); }},
        {"an unknown account number ends the edit silently and keeps the account",
         [](TpdFinProforma *p) {
             // An account is set first so that keeping it can be told from never having had one.
             // The exception is caught inside this step, which lets the expect step look at the
             // object afterwards.
             p->SetBankAccOutId(TObjectID::fromInt(612));
             EXPECT_THROW(p->SetBankAccOutBankAcc(QStringLiteral("999")), EAbort);
         },
         [](TpdFinProforma *p) { EXPECT_EQ(p->BankAccOutId(), TObjectID::fromInt(612)); }},
        {"an empty account number clears the account",
         [](TpdFinProforma *p) {
             // Without an account to begin with, the null expected below would prove nothing.
             p->SetBankAccOutId(TObjectID::fromInt(612));
             p->SetBankAccOutBankAcc(QString());
         },
         [](TpdFinProforma *p) { EXPECT_TRUE(p->BankAccOutId().isNull()); }},
        {"number and date", [](TpdFinProforma *) {},
         [](TpdFinProforma *p) { EXPECT_EQ(p->DatNum(), QStringLiteral("№5 от 05.03.2024")); }},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TpdFinProforma> p(makeProforma(PrfUsd));
        c.change(p.get());
        // The EXPECT checks in the table carry no text of their own; the trace adds the case's
        // name to their failures.
        SCOPED_TRACE(c.what);
        c.expect(p.get());
    }
}

TEST_F(FinProformaTest, ALoadedValidityEndBeforeTheDateBecomesTheDate)
{
    // Inserting by SQL goes round SetDatEnd, so the end of 1 March before the date of 5 March
    // reaches the object through Load, and it is the loading that has to raise it.
    exec(QStringLiteral("insert into fin_proforma (fin_proforma_id, status, dat, dat_end, contract_id) values (9901, 1, '2024-03-05', '2024-03-01', null)"));
    std::unique_ptr<TpdFinProforma> p(new TpdFinProforma(session));
    p->Load(id(9901));
    EXPECT_EQ(p->DatEnd().toDate(), QDate(2024, 3, 5));
}

TEST_F(FinProformaTest, LinesArePricedFromTheRateInTheLinesUnit)
{
    const struct
    {
        const char *what;
        qint64 currency;
        // The steps run on a new line, after which its unit and price are compared. In the EUR
        // case the service still brings its unit, but the price stays 0: the rate of 10 USD is not
        // converted through the exchange rates.
        std::function<void(TpdFinProformaLine *)> steps;
        qint64 unit;
        double cost;
    } cases[] = {
        {"the service brings its unit and its rate", PrfUsd, [](TpdFinProformaLine *l) { l->SetUslugiId(TObjectID::fromInt(9601)); },
         9201, 10},
        {"a pack of 12 costs 12 times the piece", PrfUsd,
         [](TpdFinProformaLine *l) {
             l->SetUslugiId(TObjectID::fromInt(9601));
             // The conversion row gives 12 pieces to 1 pack, so the piece rate of 10 becomes 10 x
             // 12 / 1 = 120.
             l->SetEdIzId(TObjectID::fromInt(9202));
         },
         9202, 120},
        {"a conversion that is missing leaves the rate as it is", PrfUsd,
         [](TpdFinProformaLine *l) {
             l->SetUslugiId(TObjectID::fromInt(9601));
             l->SetEdIzId(TObjectID::fromInt(9202));
             // Going to the pack and back must end at the piece rate of 10. A price left at 120,
             // or multiplied by 12 once more, would show up here.
             l->SetEdIzId(TObjectID::fromInt(9201));
         },
         9201, 10},
        {"a new service on a line with a unit keeps unit and price", PrfUsd,
         [](TpdFinProformaLine *l) {
             l->SetUslugiId(TObjectID::fromInt(9601));
             l->SetEdIzId(TObjectID::fromInt(9202));
             // Service 9602 has a rate of 50 in pieces. As the line already has a unit, neither
             // that unit nor that rate is taken: the result is still 120 for a pack, not 50 or
             // 600.
             l->SetUslugiId(TObjectID::fromInt(9602));
         },
         9202, 120},
        {"no rate in the currency leaves the price", PrfEur,
         [](TpdFinProformaLine *l) { l->SetUslugiId(TObjectID::fromInt(9601)); }, 9201, 0},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TpdFinProforma> p(makeProforma(c.currency));
        TpdFinProformaLine *line = addLine(p.get());
        // The quantity is set before the price is known, so the sum has to follow later price
        // changes: for a pack at 120 it ends at 240.
        line->Sum()->SetKol(2);
        c.steps(line);
        EXPECT_EQ(line->EdIzId(), id(c.unit)) << c.what;
        EXPECT_DOUBLE_EQ(line->Sum()->PCost(), c.cost) << c.what;
        EXPECT_DOUBLE_EQ(line->Sum()->PSum(), 2 * c.cost) << c.what;
    }
}

TEST_F(FinProformaTest, ACopyHasANewNumberAndEqualLines)
{
    std::unique_ptr<TpdFinProforma> src(makeProforma(PrfUsd));
    src->SetOrgId(id(9302));
    // Two different quantities let the comparison below notice lines that were swapped or copied
    // twice. At a rate of 10 USD they stand for amounts of 20 and 30 before Nds.
    for (const double kol : {2.0, 3.0}) {
        TpdFinProformaLine *line = addLine(src.get());
        line->SetUslugiId(id(9601));
        line->Sum()->SetKol(kol);
        line->Sum()->SetNds(20);
        line->SetUslugaInfo(QStringLiteral("Перевозка груза"));
    }
    // The recalculation follows the last change of quantity and Nds, so the amounts saved and
    // compared below rest on both.
    src->Recalc();
    src->SetModified(true);
    src->Save();
    session->Commit();

    std::unique_ptr<TpdFinProforma> copy(new TpdFinProforma(session));
    copy->CopyFrom(src.get());
    // The source was given number 5 explicitly, and even so the copy does not take it over.
    EXPECT_NE(copy->Num(), src->Num());
    EXPECT_EQ(copy->OrgId(), id(9302));
    copy->SetModified(true);
    copy->Save();
    // If the copy had been saved over the source, the comparisons below would set the source
    // against itself and pass.
    ASSERT_NE(copy->GetID(), src->GetID());

    // A third object is loaded, so the amounts compared are those stored for the copy, not values
    // still in memory.
    std::unique_ptr<TpdFinProforma> back(new TpdFinProforma(session));
    back->Load(copy->GetID());
    ASSERT_EQ(back->Lines()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        TSumObjectWithNde *a = src->Line(i)->SumNde();
        TSumObjectWithNde *b = back->Line(i)->SumNde();
        EXPECT_DOUBLE_EQ(b->Kol(), a->Kol()) << i;
        EXPECT_DOUBLE_EQ(b->PCost(), a->PCost()) << i;
        EXPECT_DOUBLE_EQ(b->Nds(), a->Nds()) << i;
        EXPECT_DOUBLE_EQ(b->PSum(), a->PSum()) << i;
        EXPECT_DOUBLE_EQ(b->PSumNds(), a->PSumNds()) << i;
        EXPECT_EQ(back->Line(i)->UslugaInfo(), QStringLiteral("Перевозка груза")) << i;
        EXPECT_EQ(back->Line(i)->UslugiId(), id(9601)) << i;
    }
    // The source keeps its own lines.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_proforma_line where fin_proforma_id = ")
                    + QString::number(src->GetID().toInt()))
                  .toInt(),
              2);
}

TEST_F(FinProformaTest, NotInvoicedProformasOfACustomer)
{
    // Only 9911 qualifies: its debt-control record 801 has no id_account. Record 802 behind 9912
    // has one, and 9913 is in status 1 with no record at all.
    exec(QStringLiteral(
        "insert into fin_proforma (fin_proforma_id, status, org_id, money_control_id) values (9911, 2, 9302, 801);\n"
        "insert into fin_proforma (fin_proforma_id, status, org_id, money_control_id) values (9912, 2, 9302, 802);\n"
        "insert into fin_proforma (fin_proforma_id, status, org_id, money_control_id) values (9913, 1, 9302, null)"));
    std::unique_ptr<TpdFinProformaList> list(TpdFinProformaList::CreateByOrgNotInvoiced(session, id(9302)));
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0)->GetID(), id(9911));
    std::unique_ptr<TpdFinProformaList> other(TpdFinProformaList::CreateByOrgNotInvoiced(session, id(9303)));
    // A customer without proformas gives an empty list, not a null pointer.
    EXPECT_EQ(other->Count(), 0);

    auto *m = mapper<TdmFinProforma>(&TpdFinProforma::staticMetaObject);
    // This query goes by the debt-control record alone, so it finds 9912, which the list above
    // left out as invoiced.
    m->OpenByMoneyControl(id(802));
    EXPECT_EQ(fetchIds(m, &TpdFinProforma::staticMetaObject), (QList<qint64>{9912}));
}

TEST_F(FinProformaTest, ServiceRatesStoreTheirSixColumns)
{
    std::unique_ptr<TpdFinUslugiCost> rate(new TpdFinUslugiCost(session));
    // Six decimals have to survive storing; a rate is not cut to the two digits of its currency.
    rate->SetCostCur(12.345678);
    rate->SetCurrencyId(id(PrfEur));
    rate->SetTypeCostId(id(9701));
    rate->SetUslugiId(id(9602));
    rate->Save();
    std::unique_ptr<TpdFinUslugiCostList> rates(
        TpdFinUslugiCostList::CreateByKeys(session, id(PrfEur), id(9701), id(9602)));
    ASSERT_EQ(rates->Count(), 1);
    TpdFinUslugiCost *back = rates->GetItem(0);
    EXPECT_DOUBLE_EQ(back->CostCur(), 12.345678);
    // Only the id of the service was set and stored; the object is reached from it.
    EXPECT_EQ(back->Uslugi()->GetID(), id(9602));
    // The owner is filled although the test never sets it.
    EXPECT_FALSE(back->Owner().isEmpty());
    // Removing the currency object must clear the id as well, or the two would disagree.
    back->SetCurrency(nullptr);
    EXPECT_TRUE(back->CurrencyId().isNull());
}
