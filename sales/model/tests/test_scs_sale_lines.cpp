// Coupons, taxes and payments of a sale on Firebird: what their setters check, look up and
// recalculate, how card numbers are stored, and the refusals of payments.
#include "sales_fixture.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_discount.h>
#include <sales/model/scs_pd_farebasis.h>
#include <sales/model/scs_pd_sp_credit_check.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_ids.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_common.h>
#include <fiscal/fiscal.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <sales/reports/sales_reports.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// Pay types: CC (fiscal check, card data), IN (invoice), EX (exchanged document), PT (fiscal check).
constexpr qint64 PayCard = 9701, PayInvoice = 9702, PayExchange = 9703, PayPt = 9704;
// The accounting currency of these tests: SetUp registers it with SetNdeCurrencyID, and the rates
// in LineRows are read as BYN per foreign unit, 3.0 for USD and 3.3 for EUR.
constexpr qint64 Byn = 9706;
// These ids must match the literal ids in LineRows, because the SQL there repeats the numbers
// instead of using the constants.
constexpr qint64 AirMsq = 9721, AirFra = 9722;
constexpr qint64 FareYrt = 9751, DiscountCh = 9752, DiscountChd = 9753;
// Processes of sales without a blank: of an incoming type, an outgoing type, the rounding one, untyped.
constexpr qint64 ProcIn = 9761, ProcOut = 9762, ProcRound = 9763, ProcBare = 9764;
// Cashier reports: closed shift, open shift with fiscal rests.
constexpr qint64 KassirClosed = 9771, KassirOpen = 9772;

// SetUp runs these statements in array order, so a row has to follow the rows it refers to:
// currencies before their rates, org and org_params before org_params_values, flow_type before
// flow_process_in. EUR (9882) has two rates, 3.3 from 1 March and 4.0 from 20 March, so the sale
// date decides the cross rate. Code SU hangs on the closed parameter 9715, which makes it a code
// that exists in the data but must not be found.
const char *const LineRows[] = {
    "UPDATE currency SET round_to = 2 WHERE currency_id IN (9881, 9882)",
    "INSERT INTO currency (currency_id, kod, name, nde, round_to) VALUES (9706, 'BYN', 'Белорусский рубль', 'Н', 2)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9707, '2026-03-01', 9881, 2, 3.0, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9708, '2026-03-01', 9882, 2, 3.3, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9709, '2026-03-20', 9882, 2, 4.0, 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) VALUES (9701, 'CC', 'CC', 2, 'Карта', 1, 3)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, is_create_invoice) VALUES (9702, 'IN', 'IN', 3, 'Счёт', 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9703, 'EX', 'EX', 4, 'Обмен')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9704, 'PT', 'PT', 5, 'Терминал', 1)",
    "INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9705, 'X7', 'X7', 7, 'Сбор вида 7', '7')",
    "INSERT INTO org (org_id, name) VALUES (9711, 'БЕЛАВИА')",
    "INSERT INTO org (org_id, name) VALUES (9712, 'SUA CARGO')",
    "INSERT INTO org (org_id, name) VALUES (9713, 'AEROFLOT (CLOSED CODE)')",
    "INSERT INTO org_params (org_params_id, kod, name_rus) VALUES (9714, 'KOD', 'Код перевозчика')",
    "INSERT INTO org_params (org_params_id, kod, name_rus, fl_close) VALUES (9715, 'KOD', 'Старый код', 1)",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9716, 9714, 9711, 'B2')",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9717, 9714, 9712, 'SUA')",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9718, 9715, 9713, 'SU')",
    "INSERT INTO airport (airport_id, code_sim, name) VALUES (9721, 'MSQ', 'Минск')",
    "INSERT INTO airport (airport_id, code_sim, name) VALUES (9722, 'FRA', 'Франкфурт')",
    "INSERT INTO flight (id, num, airport_orig_id, airport_dest_id, carrier) VALUES (9731, 891, 9721, 9722, 'B2')",
    "INSERT INTO scs_class (id, code_sim, name) VALUES (9741, 'Y', 'Эконом')",
    "INSERT INTO scs_farebasis (ID, code_sim, scs_class) VALUES (9751, 'YRT', 'Y')",
    "INSERT INTO scs_discount (ID, code_sim, rate) VALUES (9752, 'CH', 50)",
    "INSERT INTO scs_discount (ID, code_sim, rate) VALUES (9753, 'CHD', 25)",
    "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9765, 'Приход', 1)",
    "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9766, 'Расход', 2)",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (9761, 'IN', 'Приход без бланка', 9765)",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (9762, 'OUT', 'Расход без бланка', 9766)",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9763, 'ROUND', 'Округление')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9764, 'BARE', 'Без типа')",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report, fr_dat) VALUES (9771, 0, '2026-03-10 21:00:00')",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report) VALUES (9772, 0)",
    "INSERT INTO fiscal_Rest (fiscal_Rest_id, currency_kod, register_num, scs_report_id, Section) VALUES (9781, 'EUR', 'FR-1', 9772, 3)",
};

// Each test starts from the rows and settings of SetUp and builds its own sale through the helpers
// below. The helpers call the setters in a fixed order, since the setters look up and recalculate
// as they go.
class ScsSaleLines : public SalesTest
{
protected:
    // The order matters here: the base fixture comes first because the calls below use its
    // session, and the rows must be inserted before the settings that point at them and before the
    // rounding process is loaded.
    void SetUp() override
    {
        SalesTest::SetUp();
        RegisterSalesReportsClasses();
        RegisterFiscalClasses();
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/fiscal/sql/"));
        for (const char *sql : LineRows)
            exec(QString::fromUtf8(sql));
        // Has to come after the insert of currency 9706. Cross rates in the tests come out as a
        // ratio of two BYN rates, for example 3.0 / 3.3 for USD in a EUR sale.
        SetNdeCurrencyID(session, id(Byn));
        // The values 1 and 2 are the kod of flow_type rows 9765 and 9766. The cash direction of a
        // sale without a blank is found by matching its process type against these two settings.
        SetScsKodInType(session, 1);
        SetScsKodOutType(session, 2);
        // ProcRound and ProcBare both have no flow type. Registering the first as the rounding
        // process is what tells them apart in the cash direction test.
        std::unique_ptr<TpdProcessIn> round(load<TpdProcessIn>(ProcRound));
        SetScsRoundProcess(session, round.get());
    }
    void TearDown() override
    {
        // FiscalMode() hands out a flag that lives outside the fixture object, so a test that
        // switches it on would otherwise change the pay type rules for the tests that run after
        // it. Resetting it here also covers a test that stops early on an ASSERT.
        FiscalMode() = false;
        SalesTest::TearDown();
    }

    // A sale of the class in the currency on 10 March 2026; a passenger blank of B2.
    std::unique_ptr<TpdSale> sale(qint64 operation = OpSale, qint64 currency = Eur, TPDClass cls = nullptr)
    {
        // Creating through the metaobject lets a test ask for TpdSaleSP while the helper still
        // returns a TpdSale. The static_cast holds only if the class passed in is TpdSale or
        // derives from it.
        std::unique_ptr<TpdSale> s(static_cast<TpdSale *>(TPDObject::Create(cls ? cls : &TpdSale::staticMetaObject, session)));
        s->SetKodAvia(QStringLiteral("628"));
        s->SetNum(4412345678);
        s->SetBsoTypeID(id(Type628));
        s->SetTypeOperationID(id(operation));
        s->SetCurFareID(id(currency));
        // The date lies between the two EUR rates of LineRows, so a fresh sale converts with 3.3
        // and not with 4.0.
        s->SetDat(day(10, 3, 2026));
        return s;
    }
    // The coupon is created by the sale's own list and returned as a plain pointer, which callers
    // use only while the sale is alive and do not delete. It starts with type 1; tests that need
    // another type set it afterwards.
    static TpdSaleDetail *coupon(TpdSale *s, int num)
    {
        auto *c = static_cast<TpdSaleDetail *>(s->GetDetailList()->AddNew());
        c->SetNumCoup(num);
        c->SetTypeCoup(1);
        return c;
    }
    // Does not set a currency, so the tax keeps the one it takes from the sale. The type and the
    // paid-earlier mark pd are set before the sum, so the recalculation started by the sum already
    // sees them.
    static TpdTax *tax(TpdSale *s, qint64 type, double sum, int pd = 0)
    {
        auto *t = static_cast<TpdTax *>(s->GetTaxList()->AddNew());
        t->SetTypeTaxID(id(type));
        t->SetPD(pd);
        t->SetPSum(sum);
        return t;
    }
    // The currency goes in before the sum so that the conversion to the fare currency has its
    // rate. Entering the sum also updates the sale's Tax4, so adding a payment changes the sale as
    // well.
    static TpdPay *pay(TpdSale *s, qint64 type, qint64 currency, double sum)
    {
        auto *p = static_cast<TpdPay *>(s->GetPayList()->AddNew());
        p->SetScsTypePayID(id(type));
        p->SetCurrencyID(id(currency));
        p->SetPsum(sum);
        return p;
    }
    // Masking happens when a number is entered, so this setting has to be written before
    // SetAddNum. Changing it later does not touch a number already held by a payment.
    void cutCardNumbers(bool on)
    {
        ScsWriteText(session, {ScsKeyCutCreditCardNum, ScsScope::Global}, ScsFlag::Write(on));
    }
};

// --- coupons ---------------------------------------------------------------------------------

TEST_F(ScsSaleLines, AFareBasisCodeSplitsIntoItsFareBasisAndDiscount)
{
    auto s = sale();
    TpdSaleDetail *c = coupon(s.get(), 1);
    c->SetClass1(QStringLiteral("Y"));
    // The fare basis part matches in any letter case (yrtCH), the discount part only as written
    // (YRTch gives no discount). The rest after YRT is matched as a whole, so YRTCHD finds CHD and
    // does not stop at CH. An unknown fare basis leaves the discount empty too, although QOWCH
    // ends in CH.
    const struct
    {
        const char *code;
        qint64 fareBasis, discount;
    } cases[] = {
        {"YRTCH", FareYrt, DiscountCh},
        {"yrtCH", FareYrt, DiscountCh},
        {"YRTch", FareYrt, 0},
        {"YRTCHD", FareYrt, DiscountChd},
        {"YRT", FareYrt, 0},
        {"QOWCH", 0, 0},
    };
    // One coupon goes through all the cases, so each pass also shows that ids of the previous code
    // are dropped: YRTch must lose the CH found for yrtCH, and QOWCH must lose YRT.
    for (const auto &k : cases) {
        c->SetFareBasisCode(QString::fromLatin1(k.code));
        EXPECT_EQ(c->FareBasistID().toInt(), k.fareBasis) << k.code;
        EXPECT_EQ(c->DiscountID().toInt(), k.discount) << k.code;
        // The text stays as typed, even when its case differs from the books or nothing was found.
        EXPECT_EQ(c->FareBasisCode(), QString::fromLatin1(k.code)) << k.code;
    }
    // Choosing the ids writes the code from the books.
    c->SetFareBasistID(id(FareYrt));
    // The code is put together from both ids, YRT + CHD. The last loop case left both ids empty,
    // so nothing here comes from an earlier match.
    c->SetDiscountID(id(DiscountChd));
    EXPECT_EQ(c->FareBasisCode(), QStringLiteral("YRTCHD"));
}

// Voiding one coupon acts on the coupons that share its number, not just on the one renamed. The
// operation decides the type they end with.
TEST_F(ScsSaleLines, VoidOnARefundClearsEveryCouponOfThatNumberAndLeavesNo)
{
    for (qint64 operation : {OpRefund, OpSale}) {
        auto s = sale(operation);
        TpdSaleDetail *first = coupon(s.get(), 1);
        TpdSaleDetail *twin = coupon(s.get(), 1);
        TpdSaleDetail *second = coupon(s.get(), 2);
        for (TpdSaleDetail *c : {first, twin, second}) {
            c->SetCarrier(QStringLiteral("B2"));
            c->SetClass1(QStringLiteral("Y"));
            c->SetAllow(QStringLiteral("20K"));
            c->SetAirportID(id(AirMsq));
        }
        // The type is changed through the name of the coupon's type object, and that setter works
        // back on the coupon and its siblings in the list.
        first->TypeCoupon()->SetName(QStringLiteral("V-Void"));
        // A void in a refund ends with type 5, in a sale with type 0. The other fields are emptied
        // in both cases.
        const int cleared = operation == OpRefund ? 5 : 0;
        // Only first was renamed; twin is checked as well because it has the same coupon number 1.
        for (TpdSaleDetail *c : {first, twin}) {
            EXPECT_TRUE(c->Carrier().isEmpty());
            EXPECT_TRUE(c->Class1().isEmpty());
            EXPECT_TRUE(c->Allow().isEmpty());
            EXPECT_TRUE(c->AirportID().isNull());
            EXPECT_EQ(c->TypeCoup(), cleared) << operation;
        }
        // Coupon number 2 is the control: a clearing that ignored the number would empty it too.
        EXPECT_EQ(second->Carrier(), QStringLiteral("B2"));
        EXPECT_EQ(second->TypeCoup(), 1);
    }
}

TEST_F(ScsSaleLines, NoToFlightOnAPassengerBlankCopiesThePreviousCouponAndSetsTheStatus)
{
    // The electronic ticket flag affects only the status expected at the end: ET for 1, OK for 0.
    // The copied fields are the same in both passes.
    for (int eTicket : {1, 0}) {
        auto s = sale();
        s->SetETicket(eTicket);
        TpdSaleDetail *first = coupon(s.get(), 1);
        first->SetClass1(QStringLiteral("Y"));
        first->SetAllow(QStringLiteral("20K"));
        first->SetFareBasisCode(QStringLiteral("YRTCH"));
        TpdSaleDetail *second = coupon(s.get(), 2);
        // The helper made the coupon with type 1, so type 5 is set first; the copy being tested
        // belongs to the change from 5 to a flight coupon.
        second->SetTypeCoup(5);
        second->TypeCoupon()->SetName(QStringLiteral("F-Flight"));
        EXPECT_EQ(second->Class1(), QStringLiteral("Y"));
        EXPECT_EQ(second->Allow(), QStringLiteral("20K"));
        EXPECT_EQ(second->FareBasisCode(), QStringLiteral("YRTCH"));
        // The ids are copied together with the code, so the second coupon matches the books just
        // as the first one does.
        EXPECT_EQ(second->FareBasistID(), id(FareYrt));
        EXPECT_EQ(second->DiscountID(), id(DiscountCh));
        EXPECT_EQ(second->Status(), eTicket ? QStringLiteral("ET") : QStringLiteral("OK"));
    }
}

TEST_F(ScsSaleLines, AFlightNumberTakesTheAirportsAndTheCarrierOfTheFlight)
{
    auto s = sale();
    TpdSaleDetail *c = coupon(s.get(), 1);
    // Looks up flight row 9731 by its number and takes MSQ, FRA and carrier B2 from it, with no
    // other field of the coupon entered.
    c->SetNumFlight(891);
    EXPECT_EQ(c->AirportID(), id(AirMsq));
    EXPECT_EQ(c->AirportToID(), id(AirFra));
    EXPECT_EQ(c->Carrier(), QStringLiteral("B2"));
    // Zero clears the number but is not a lookup: airports and carrier from the earlier flight
    // stay, so they are not lost when a number is removed.
    c->SetNumFlight(0);
    EXPECT_EQ(c->NumFlight(), 0);
    EXPECT_EQ(c->AirportID(), id(AirMsq));
    EXPECT_EQ(c->Carrier(), QStringLiteral("B2"));

    TpdSaleDetail *plain = coupon(s.get(), 2);
    // SetNumFlight2 stores the same number as SetNumFlight but looks nothing up. Use it where the
    // airports and the carrier must not be overwritten.
    plain->SetNumFlight2(891);
    EXPECT_EQ(plain->NumFlight(), 891);
    EXPECT_TRUE(plain->AirportID().isNull());
    EXPECT_TRUE(plain->Carrier().isEmpty());
}

TEST_F(ScsSaleLines, CarrierAndClassAreCheckedAndKeptWhenUnknown)
{
    auto s = sale();
    TpdSaleDetail *c = coupon(s.get(), 1);
    // An empty carrier is accepted. SU is refused because its only value hangs on a parameter with
    // fl_close = 1, while SUA shows that a longer code passes and that SU is not matched as the
    // start of it.
    const struct
    {
        const char *carrier;
        const char *error;
    } carriers[] = {{"B2", ""}, {"", ""}, {"XX", "Перевозчик XX не найден"}, {"SU", "Перевозчик SU не найден"}, {"SUA", ""}};
    for (const auto &k : carriers) {
        EXPECT_EQ(failure([&] { c->SetCarrier(QString::fromLatin1(k.carrier)); }), QString::fromUtf8(k.error)) << k.carrier;
        // Checked after the refused codes as well: the setter throws, yet the coupon already holds
        // the new value. A caller that catches the error must not expect the old carrier back.
        EXPECT_EQ(c->Carrier(), QString::fromLatin1(k.carrier));
    }
    EXPECT_EQ(failure([&] { c->SetClass1(QStringLiteral("Z")); }), QStringLiteral("Класс обслуживания не найден"));
    EXPECT_EQ(c->Class1(), QStringLiteral("Z"));
    EXPECT_TRUE(failure([&] { c->SetClass1(QStringLiteral("Y")); }).isEmpty());

    // Stored values are read without the checks.
    failure([&] { c->SetCarrier(QStringLiteral("XX")); });
    // The coupon still holds the unknown XX from the line above, and saving does not repeat the
    // carrier check.
    s->Save();
    // Without this the load could hand back objects already in memory, and the test would not show
    // that a stored XX can be read without an error.
    session->ClearCaches();
    auto back = load<TpdSale>(s->GetID().toInt());
    EXPECT_EQ(back->GetDetailList()->GetItem(0)->Carrier(), QStringLiteral("XX"));
}

TEST_F(ScsSaleLines, TheFilterAirportOfACouponIsThePreviousArrival)
{
    auto s = sale();
    TpdSaleDetail *first = coupon(s.get(), 1);
    first->SetAirportID(id(AirMsq));
    first->SetAirportToID(id(AirFra));
    // The previous coupon is the one with the number before it: coupon 2 gets FRA, the arrival of
    // coupon 1, while coupon 1 has nothing before it and gives null.
    TpdSaleDetail *second = coupon(s.get(), 2);
    EXPECT_EQ(second->FilterAirportToID(), id(AirFra));
    EXPECT_TRUE(first->FilterAirportToID().isNull());
    // This coupon has number 2 but belongs to no sale, so there is no list to search. The answer
    // must be a null id, not a failure.
    TpdSaleDetail loose(session);
    loose.SetNumCoup(2);
    EXPECT_TRUE(loose.FilterAirportToID().isNull());
}

TEST_F(ScsSaleLines, PropagationReachesTheLaterFlightCouponsOnly)
{
    auto s = sale();
    TpdSaleDetail *first = coupon(s.get(), 1);
    TpdSaleDetail *second = coupon(s.get(), 2);
    TpdSaleDetail *surface = coupon(s.get(), 3);
    // Type 2 makes coupon 3 something other than a flight coupon, so propagation has to pass over
    // it.
    surface->SetTypeCoup(2);
    second->SetClass1(QStringLiteral("Y"));
    second->SetFareBasisCode(QStringLiteral("YRTCH"));
    // At this point the only coupon after the second is the skipped one, so the calls change
    // nothing. Coupon 1 stays empty because values are carried forward, not back.
    second->PropagateClass();
    second->PropagateFareBasis();
    EXPECT_TRUE(first->Class1().isEmpty());
    EXPECT_TRUE(surface->FareBasisCode().isEmpty());
    // Added behind the skipped coupon, so the second round shows that propagation goes on past
    // coupon 3 instead of stopping there.
    TpdSaleDetail *fourth = coupon(s.get(), 4);
    // The two calls come in the opposite order to the first round; the class and the fare basis
    // are carried independently of each other.
    second->PropagateFareBasis();
    second->PropagateClass();
    EXPECT_EQ(fourth->Class1(), QStringLiteral("Y"));
    EXPECT_EQ(fourth->FareBasisCode(), QStringLiteral("YRTCH"));
    EXPECT_EQ(fourth->DiscountID(), id(DiscountCh));
}

// --- taxes -----------------------------------------------------------------------------------

TEST_F(ScsSaleLines, TheTaxTotalsLeaveOutWhatWasPaidEarlier)
{
    // Taxes and sale are both in USD, so the rate is 1 and the totals are plain sums: 10 + 20 + 5
    // + 7 = 42, and 22 without the 20 paid earlier.
    auto s = sale(OpSale, Usd);
    tax(s.get(), 9802, 10);     // YR, kind 5
    tax(s.get(), 9801, 20, 1);  // YQ, kind 6, paid earlier
    tax(s.get(), 9805, 5);      // AY, kind "9"
    tax(s.get(), 9806, 7);      // XT, no kind
    TpdTaxList *taxes = s->GetTaxList();
    EXPECT_DOUBLE_EQ(taxes->GetSumPSumFare(), 42);
    EXPECT_DOUBLE_EQ(taxes->GetSumPSumFareUnpaid(), 22);
    // The second argument multiplies the total: the one tax of kind 5 is 10, and 10 × 2 = 20.
    EXPECT_DOUBLE_EQ(taxes->SumOfKind(TTypeAnalitic::taFive, 2), 20);
    // The kind 6 tax is the one marked as paid earlier, so SumOfKind leaves it out just as the
    // unpaid total does.
    EXPECT_DOUBLE_EQ(taxes->SumOfKind(TTypeAnalitic::taSix, 1), 0);
    // Kind "9" (5) and the tax without a kind (7) are both counted as taOther, giving 12. A tax
    // with an empty kind therefore does not show up under taNone, which stays 0.
    EXPECT_DOUBLE_EQ(taxes->SumOfKind(TTypeAnalitic::taOther, 1), 12);
    EXPECT_DOUBLE_EQ(taxes->SumOfKind(TTypeAnalitic::taNone, 1), 0);
    const struct
    {
        qint64 type;
        TTypeAnalitic kind;
    } kinds[] = {{9705, TTypeAnalitic::taOther}, {9806, TTypeAnalitic::taOther}, {9802, TTypeAnalitic::taFive},
                 {9801, TTypeAnalitic::taSix},   {9803, TTypeAnalitic::taOne}};
    for (const auto &k : kinds) {
        // A tax outside a sale is enough here, since the kind is worked out from the tax type
        // alone. A kind without its own enum value, such as 7, falls into taOther.
        TpdTax line(session);
        line.SetTypeTaxID(id(k.type));
        EXPECT_EQ(int(line.TypeAnalitic()), int(k.kind)) << k.type;
    }
}

TEST_F(ScsSaleLines, ARateOfZeroBecomesOneAndTheFareSumIsTheRoundedSum)
{
    auto s = sale(OpSale, Eur);
    // No currency was given, so the tax takes EUR from the sale. The sum is rounded to the
    // currency's two places on entry, 12.344 to 12.34, and the fare sum is built from the rounded
    // value.
    TpdTax *t = tax(s.get(), 9802, 12.344);
    EXPECT_EQ(t->CurrencyID(), id(Eur));
    // A rate of 0 would turn the fare sum into 0, so the setter stores 1 instead.
    t->SetKurs(0);
    EXPECT_EQ(t->Kurs(), 1);
    EXPECT_DOUBLE_EQ(t->PSum(), 12.34);
    EXPECT_DOUBLE_EQ(t->PSumFare(), 12.34);
    // An entered fare sum of a sale's tax is computed again.
    t->SetPSumFare(99);
    EXPECT_DOUBLE_EQ(t->PSumFare(), 12.34);
}

TEST_F(ScsSaleLines, ATaxAPaymentAndADeclaredFareInUsdOfAEurSaleConvertUnderBothSettings)
{
    // One USD is 3.0 BYN and one EUR 3.3 BYN: 100 USD are 300 / 3.3 = 90.909… EUR. With the
    // reverse setting the rates are stored as units per BYN (1 / 3.0 and 1 / 3.3).
    ScsWriteText(session, {ScsKeyNotRoundTaxCurDigit, ScsScope::Global}, ScsFlag::Write(true));
    // Both passes must end in the same money. Direct multiplies by 3.0 / 3.3 = 0.909…, reverse
    // divides by 3.3 / 3.0 = 1.1, and 100 USD come to 90.91 EUR either way.
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse" : "direct");
        SetUseReverseCourse(session, reverse);
        // Turns the stored rates into units per BYN to match the setting. The literal 1e0 makes
        // Firebird divide in double precision. It runs before the sale is built, because the rates
        // are read when a currency is set.
        if (reverse)
            exec(QStringLiteral("UPDATE currency_kurs SET kurs = 1e0 / kurs"));
        auto s = sale(OpSale, Eur);
        // The sum starts at 0 and is entered after the currency, so the rate can be checked first
        // and the 100 is converted once, as USD.
        TpdTax *t = tax(s.get(), 9802, 0);
        t->SetCurrencyID(id(Usd));
        // Kurs itself differs between the settings, so code that uses it must know the setting
        // before it multiplies or divides.
        EXPECT_NEAR(t->Kurs(), reverse ? 3.3 / 3.0 : 3.0 / 3.3, 1e-6);
        t->SetPSum(100);
        EXPECT_DOUBLE_EQ(t->PSumFare(), 90.91);

        TpdPay *p = pay(s.get(), PayCash, Usd, 100);
        EXPECT_DOUBLE_EQ(p->PSumFare(), 90.91);

        // The declared fare is held in its own currency, and Recalc turns it into PsumFare in the
        // currency of the sale. It has to give the same 90.91 as the tax and the payment.
        s->SetCurFareDeclID(id(Usd));
        s->SetPsumFareDecl(100);
        s->Recalc(true);
        EXPECT_NEAR(s->PsumFare(), 90.91, 0.005);
        // Taking the reciprocal a second time brings the rates back to BYN per unit, so the table
        // matches the direct setting again.
        if (reverse)
            exec(QStringLiteral("UPDATE currency_kurs SET kurs = 1e0 / kurs"));
    }
    // The last pass left the reverse setting on, while the rates are direct again; the two have to
    // agree.
    SetUseReverseCourse(session, false);
}

// The special rounding is given to EUR, the currency of the sale, and not to USD, the currency of
// the tax. A result of 91.0 therefore shows whose rules are applied to the fare sum.
TEST_F(ScsSaleLines, AForeignTaxTakesTheCrossRateAndRoundsInTheSaleCurrency)
{
    exec(QStringLiteral("UPDATE currency SET round_d1 = 0.5, round_d2 = 1, round_bound = 1000 WHERE currency_id = 9882"));
    // With the setting off, 90.909… is rounded by the currency's own rounding fields to 91.0. With
    // it on, only the number of decimal places counts, which gives 90.91.
    for (bool plainDigits : {false, true}) {
        ScsWriteText(session, {ScsKeyNotRoundTaxCurDigit, ScsScope::Global}, ScsFlag::Write(plainDigits));
        auto s = sale(OpSale, Eur);
        TpdTax *t = tax(s.get(), 9802, 0);
        t->SetCurrencyID(id(Usd));
        EXPECT_EQ(t->CurFareID(), id(Eur));
        EXPECT_NEAR(t->Kurs(), 3.0 / 3.3, 1e-6);
        t->SetPSum(100);
        EXPECT_DOUBLE_EQ(t->PSumFare(), plainDigits ? 90.91 : 91.0) << plainDigits;
        // Recalculating the whole list has to arrive at the same sum as entering the tax did, so
        // repeated recalculation must not round an already rounded value further.
        s->GetTaxList()->RecalcAll();
        EXPECT_DOUBLE_EQ(t->PSumFare(), plainDigits ? 90.91 : 91.0) << plainDigits;
    }
}

// Without a sale there is no fare currency to convert into, so entering a sum leaves the fare sum
// alone. Within a sale the opposite holds: an entered fare sum is overwritten.
TEST_F(ScsSaleLines, ATaxOutsideASaleKeepsItsFareSum)
{
    TpdTax t(session);
    t.SetCurrencyID(id(Usd));
    t.SetPSumFare(33.3);
    t.SetPSum(5);
    EXPECT_DOUBLE_EQ(t.PSumFare(), 33.3);
    TpdTaxDetail d(session);
    d.SetPSumFare(7.7);
    d.SetPsum(2);
    EXPECT_DOUBLE_EQ(d.PSumFare(), 7.7);
}

// --- payments --------------------------------------------------------------------------------

TEST_F(ScsSaleLines, AnExchangedDocumentGivesItsNumberAndItsText)
{
    // The text is read as 3 digits of the blank code, 10 of the number, one digit after it and the
    // coupons. With a slash that digit is missing and 0 is put in its place, so 6282105551234/12
    // becomes 6282105551234012. The letter A stands for all four coupons and is stored as 1234.
    const struct
    {
        const char *text;
        const char *addNum;
        const char *info;
    } cases[] = {
        {"6282105551234312", "6282105551234312", "БСО № 628 2105551234 3 купоны - 12"},
        {"6282105551234/12", "6282105551234012", "БСО № 628 2105551234 0 купоны - 12"},
        {"62821055512343A", "628210555123431234", "БСО № 628 2105551234 3 купоны - 1234"},
    };
    auto s = sale();
    TpdPay *p = pay(s.get(), PayExchange, Eur, 0);
    for (const auto &k : cases) {
        QString info;
        p->SetExchangeDocument(QString::fromLatin1(k.text), info);
        EXPECT_EQ(p->AddNum(), QString::fromLatin1(k.addNum)) << k.text;
        EXPECT_EQ(info, QString::fromUtf8(k.info)) << k.text;
        // The text returned to the caller and the one kept in the payment must be the same; the
        // payment is reused, so each case also replaces the data of the one before.
        EXPECT_EQ(p->AddInf(), info) << k.text;
    }
}

TEST_F(ScsSaleLines, ACardNumberIsNeverStoredWholeAndNeverReachesTheMonitor)
{
    const QString typed = QStringLiteral("VI4111111111111111");
    // For a card type the first six and last four digits stay and the rest becomes X. With cutting
    // on, only the last four are kept. KreditNum drops the first two characters of what is stored,
    // which is why the cut 1111 gives 11. A type without card data keeps the text as typed and has
    // no card number.
    const struct
    {
        qint64 type;
        bool cut;
        const char *stored;
        const char *kreditNum;
    } cases[] = {
        {PayCard, false, "VI411111XXXXXX1111", "411111XXXXXX1111"},
        {PayCard, true, "1111", "11"},
        {PayExchange, false, "VI4111111111111111", ""},
    };
    for (const auto &k : cases) {
        // Must precede SetAddNum, which picks the form of the number at the moment it is entered.
        cutCardNumbers(k.cut);
        auto s = sale();
        TpdPay *p = pay(s.get(), k.type, Eur, 10);
        p->SetAddNum(typed);
        EXPECT_EQ(p->AddNum(), QString::fromLatin1(k.stored)) << k.type << k.cut;
        EXPECT_EQ(p->KreditNum(), QString::fromLatin1(k.kreditNum)) << k.type << k.cut;
    }
    // Spaces and hyphens are removed before masking, so a number typed in groups gives the same
    // form as one typed without breaks.
    EXPECT_EQ(TpdPay::CardNumberForStorage(QStringLiteral("CA 4111-1111-1111-1111"), false),
              QStringLiteral("CA411111XXXXXX1111"));
    // Masking a masked number must leave it as it is, since a value read from the database can be
    // passed through the setter again.
    EXPECT_EQ(TpdPay::CardNumberForStorage(QStringLiteral("VI411111XXXXXX1111"), false),
              QStringLiteral("VI411111XXXXXX1111"));

    // Saved and read back, on every statement the monitor sees, the number stays masked.
    cutCardNumbers(false);
    auto s = sale();
    TpdPay *p = pay(s.get(), PayCard, Eur, 10);
    QStringList seen;
    // Attached before the number is entered, so it sees the lookups of the setter as well as the
    // statements of Save. Both the SQL text and the parameter values are collected, because a
    // number can travel in either; params may be null.
    TSQLMonitorListener listener([&](QObject *, const QString &text, const QString &, const TSQLParams *params, TPDObject *) {
        seen << text;
        for (int i = 0; params && i < params->Count(); ++i)
            seen << params->Item(i)->Value.toString();
    });
    p->SetAddNum(typed);
    s->Save();
    session->ClearCaches();
    auto back = load<TpdSale>(s->GetID().toInt());
    EXPECT_EQ(back->GetPayList()->GetItem(0)->AddNum(), QStringLiteral("VI411111XXXXXX1111"));
    // Reads the column directly, which shows that the row itself holds the masked text and that
    // the getter is not what hides the digits.
    EXPECT_EQ(value(QStringLiteral("select add_num from scs_pay where scs_sale_id = ") + IDToStr(s->GetID())).toString(),
              QStringLiteral("VI411111XXXXXX1111"));
    // Without a collected statement the loop below would pass without checking anything.
    EXPECT_FALSE(seen.isEmpty());
    for (const QString &text : seen)
        EXPECT_FALSE(text.contains(QStringLiteral("4111111111111111"))) << text.toStdString();
}

TEST_F(ScsSaleLines, AnInvalidPaymentGathersEveryText)
{
    // A payment with no type, currency or rate reports all three problems at once, joined by line
    // breaks, instead of stopping at the first.
    TpdPay bare(session);
    EXPECT_FALSE(bare.IsValid());
    EXPECT_EQ(bare.ErrorMessage(),
              QStringLiteral("Не выбран тип оплаты.\r\nНе выбрана валюта для оплаты.\r\nКурс равен 0!"));

    auto s = sale();
    s->Save();
    TpdPay *a = pay(s.get(), PayCash, Eur, 10);
    TpdPay *b = pay(s.get(), PayCash, Eur, 5);
    // Both payments have the same type and currency; they are saved before the check, and the
    // stored pair is then reported as a duplicate.
    s->Save();
    EXPECT_FALSE(b->IsValid());
    EXPECT_EQ(b->ErrorMessage(), QStringLiteral("\r\nДублирование типов оплаты запрещено!"));
    EXPECT_FALSE(s->GetPayList()->IsValid());
    // Each of the two payments reports the duplicate, and each text begins with a line break. The
    // list joins them, so the message appears twice.
    EXPECT_EQ(s->GetPayList()->GetErrorText(), QStringLiteral("\r\nДублирование типов оплаты запрещено!\r\n"
                                                              "Дублирование типов оплаты запрещено!"));
    // Changing the type of one payment removes the conflict for both, and the text of the list
    // becomes empty again.
    b->SetScsTypePayID(id(PayExchange));
    s->Save();
    EXPECT_TRUE(a->IsValid());
    EXPECT_TRUE(s->GetPayList()->IsValid());
    EXPECT_TRUE(s->GetPayList()->GetErrorText().isEmpty());
}

TEST_F(ScsSaleLines, APaymentAddedToAStoredSaleIsSavedAsItsPayment)
{
    auto s = sale();
    // The first save gives the sale its id and row. The second then has to store a new payment
    // under a sale that already exists and link it by that id.
    s->Save();
    pay(s.get(), PayCash, Eur, 10);
    s->Save();
    session->ClearCaches();
    auto back = load<TpdSale>(s->GetID().toInt());
    ASSERT_EQ(back->GetPayList()->Count(), 1);
    EXPECT_EQ(back->GetPayList()->GetItem(0)->ScsSaleID(), s->GetID());
    EXPECT_DOUBLE_EQ(back->GetPayList()->GetItem(0)->PSumFare(), 10);
}

TEST_F(ScsSaleLines, APaymentGivesItsCreditCardSlip)
{
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, psum_curr) "
                        "VALUES (9985, '000123', 42.5)"));
    auto s = sale();
    // A payment without a slip id still gives an object, one without an id. Callers test HasID()
    // and not the pointer.
    TpdPay *p = pay(s.get(), PayCash, Eur, 42.5);
    // no slip: an empty one
    EXPECT_FALSE(p->ScsCreditCheck()->HasID());
    p->SetScsCreditCheckID(id(9985));
    EXPECT_EQ(p->ScsCreditCheck()->NumCreditCheck(), QStringLiteral("000123"));
    s->Save();
    session->ClearCaches();
    auto back = load<TpdSale>(s->GetID().toInt());
    ASSERT_EQ(back->GetPayList()->Count(), 1);
    TpdPay *stored = back->GetPayList()->GetItem(0);
    // Read by property name, the way generic code reaches it. qvariant_cast gives a null pointer
    // if the property is missing or has another type, so the ASSERT guards the lines that follow.
    auto *slip = qvariant_cast<TpdScsSpCreditCheck *>(stored->property("ScsCreditCheck"));
    ASSERT_NE(slip, nullptr);
    EXPECT_EQ(slip->GetID(), id(9985));
    EXPECT_DOUBLE_EQ(slip->PsumCurr(), 42.5);
    // another slip id drops the loaded one
    stored->SetScsCreditCheckID(TObjectID());
    EXPECT_FALSE(stored->ScsCreditCheck()->HasID());
}

TEST_F(ScsSaleLines, AFiscalPaymentWithoutCheckInAClosedShiftIsInvalid)
{
    auto s = sale(OpSale, Eur, &TpdSaleSP::staticMetaObject);
    // Report 9771 has a closing date in fr_dat, which is what makes its shift closed; 9772 has
    // none.
    s->SetReportID(id(KassirClosed));
    TpdPay *card = pay(s.get(), PayCard, Eur, 10);
    s->Save();
    EXPECT_FALSE(card->IsValid());
    EXPECT_EQ(card->ErrorMessage(), QStringLiteral("\r\nДобавление данных типов оплаты в отчет с закрытой сменой запрещено!"));
    // A check number lifts the refusal: the payment was already printed, so it is no longer a new
    // one added to a closed shift.
    card->SetNumCheck(17);
    EXPECT_TRUE(card->IsValid());
    // In an open shift the same payment is valid with no check number, so it takes both a closed
    // shift and a missing check to make it invalid.
    s->SetReportID(id(KassirOpen));
    card->SetNumCheck(0);
    EXPECT_TRUE(card->IsValid());
}

// An accepted change of type clears the number, the text and the reason. The refusal has to be
// decided before that clearing, or the user would lose the data of a type that stayed.
TEST_F(ScsSaleLines, ARefusedFiscalPayTypeChangesNothing)
{
    auto s = sale(OpSale, Eur, &TpdSaleSP::staticMetaObject);
    s->SetReportID(id(KassirOpen));
    TpdPay *p = pay(s.get(), PayInvoice, Eur, 10);
    p->SetAddNum(QStringLiteral("123456"));
    p->SetAddInf(QStringLiteral("Исполнительный счёт № 7 от 10.03.2026"));
    p->SetReason(QStringLiteral("по договору"));
    // Switched on only after the payment is filled. Fiscal mode, a fiscal pay type and a report
    // with a row in fiscal_Rest (9772 has one) together lead to the refusal.
    FiscalMode() = true;
    p->SetScsTypePayID(id(PayCard));
    // The refusal raises no error here: the setter returns and the type is simply the old one, so
    // a caller has to read the type back to learn the outcome.
    EXPECT_EQ(p->ScsTypePayID(), id(PayInvoice));
    EXPECT_EQ(p->AddNum(), QStringLiteral("123456"));
    EXPECT_EQ(p->AddInf(), QStringLiteral("Исполнительный счёт № 7 от 10.03.2026"));
    EXPECT_EQ(p->Reason(), QStringLiteral("по договору"));
    // A report without fiscal rests takes the fiscal type, and the change clears the data.
    s->SetReportID(id(KassirClosed));
    p->SetScsTypePayID(id(PayCard));
    EXPECT_EQ(p->ScsTypePayID(), id(PayCard));
    EXPECT_TRUE(p->AddNum().isEmpty());
    EXPECT_TRUE(p->AddInf().isEmpty());
    EXPECT_TRUE(p->Reason().isEmpty());
}

TEST_F(ScsSaleLines, ASecondFiscalPaymentOfASaleIsRefused)
{
    auto s = sale();
    pay(s.get(), PayCard, Eur, 10);
    TpdPay *second = pay(s.get(), PayCash, Eur, 5);
    // The sale already has a card payment with a fiscal check, so PT, also fiscal, is not taken
    // and cash remains. Fiscal mode is not switched on in this test; this rule works without it.
    second->SetScsTypePayID(id(PayPt));
    EXPECT_EQ(second->ScsTypePayID(), id(PayCash));
    // EX prints no fiscal check, so the same payment may change to it next to the card.
    second->SetScsTypePayID(id(PayExchange));
    EXPECT_EQ(second->ScsTypePayID(), id(PayExchange));
}

TEST_F(ScsSaleLines, APrintedFiscalPaymentCannotBeDeleted)
{
    auto s = sale();
    TpdPay *card = pay(s.get(), PayCard, Eur, 10);
    TpdPay *cash = pay(s.get(), PayCash, Eur, 5);
    s->Save();
    // The check numbers are set after the save and not stored, so the refusal goes by the value
    // held in the object.
    card->SetNumCheck(42);
    cash->SetNumCheck(43);
    EXPECT_EQ(failure([&] { card->Delete(); }), QStringLiteral("Невозможно удалить, напечатан чек."));
    // Cash has a check number too, yet it can be deleted: the number alone does not block it, the
    // pay type counts as well. One row, the card's, is left.
    EXPECT_TRUE(failure([&] { cash->Delete(); }).isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_pay where scs_sale_id = ") + IDToStr(s->GetID())).toInt(), 1);
}

TEST_F(ScsSaleLines, TheChangeIsTheTax4OfCashAndOfALoneCard)
{
    auto s = sale();
    s->SetPsumTotal(100);
    // 120 paid against a total of 100 leaves 20, which the sale keeps as Tax4 and the cash payment
    // reports as its change.
    TpdPay *cash = pay(s.get(), PayCash, Eur, 120);
    EXPECT_DOUBLE_EQ(s->Tax4(), 20);
    EXPECT_DOUBLE_EQ(cash->GetChangeAmount(), 20);
    TpdPay *card = pay(s.get(), PayCard, Eur, 0);
    EXPECT_DOUBLE_EQ(card->GetChangeAmount(), 0);
    // A cash payment of 0 stays in the list, and the card still counts as the only one paying: 130
    // - 100 = 30. While the cash held money, the card gave no change.
    cash->SetPsum(0);
    card->SetPsum(130);
    EXPECT_DOUBLE_EQ(s->Tax4(), 30);
    EXPECT_DOUBLE_EQ(card->GetChangeAmount(), 30);
    TpdPay *dollars = pay(s.get(), PayExchange, Usd, 10);
    // An exchanged document gives no change, whatever the sale's Tax4 is.
    EXPECT_DOUBLE_EQ(dollars->GetChangeAmount(), 0);
    // The group follows from the pay type: cash, card, and everything else here under the second
    // group.
    EXPECT_EQ(cash->GetPayGroup(), QStringLiteral("1. НАЛИЧНЫЕ РАСЧЁТЫ"));
    EXPECT_EQ(card->GetPayGroup(), QStringLiteral("3. КРЕДИТНЫЕ КАРТЫ"));
    EXPECT_EQ(dollars->GetPayGroup(), QStringLiteral("2. БЕЗНАЛИЧНЫЕ РАСЧЁТЫ"));
    EXPECT_EQ(cash->GetBlankMark(), QStringLiteral("1"));
}

// With a blank number the operation decides. Without one the flow type of the process decides,
// then the rounding process, and if neither gives an answer an error is raised instead of a guess.
TEST_F(ScsSaleLines, TheCashDirectionFollowsTheBlankTheOperationAndTheProcess)
{
    const struct
    {
        const char *what;
        // A double because the ten-digit number does not fit into 32 bits; integers of this size
        // are held exactly. A value of 0 means the sale has no blank.
        double num;
        qint64 operation, process;
        double sum;
        const char *direction;
    } cases[] = {
        {"blank, sale", 4412345678, OpSale, ProcBare, 10, "ПРИХОД"},
        {"blank, refund", 4412345678, OpRefund, ProcBare, 10, "РАСХОД"},
        {"no blank, incoming process type", 0, OpSale, ProcIn, 10, "ПРИХОД"},
        {"no blank, outgoing process type", 0, OpSale, ProcOut, 10, "РАСХОД"},
        {"no blank, rounding process, positive", 0, OpSale, ProcRound, 10, "ПРИХОД"},
        {"no blank, rounding process, negative", 0, OpRefund, ProcRound, -10, "РАСХОД"},
        {"no blank, no rule", 0, OpSale, ProcBare, 10, ""},
    };
    for (const auto &k : cases) {
        auto s = sale(k.operation);
        s->SetNum(k.num);
        s->SetFlowProcessInID(id(k.process));
        TpdPay *p = pay(s.get(), PayCash, Eur, k.sum);
        QString direction;
        // On an error the assignment does not take place, so direction stays empty and can be
        // compared for the failing case as well.
        const QString error = failure([&] { direction = p->GetCashDirection(); });
        EXPECT_EQ(direction, QString::fromUtf8(k.direction)) << k.what;
        // Tests the first character of the expected text: an empty direction means that the error
        // is expected.
        EXPECT_EQ(error, *k.direction ? QString()
                                      : QStringLiteral("В одном из бизнес для создания для операций без бланка не указан тип"))
            << k.what;
        EXPECT_EQ(p->GetBlankMark(), k.num != 0 ? QStringLiteral("1") : QStringLiteral("x")) << k.what;
    }
}

TEST_F(ScsSaleLines, AForeignPaymentConvertsAndSetsTheSalesChangeWithTheCursorKept)
{
    auto s = sale(OpSale, Eur);
    s->SetPsumTotal(80);
    s->SetPSumOtherCharges(5);
    pay(s.get(), PayCash, Eur, 10);
    TpdPayList *pays = s->GetPayList();
    pays->SetCursor(0);
    auto *p = static_cast<TpdPay *>(pays->AddNew());
    // Adding a payment may move the cursor, so it is put back to 0 here. The setters below
    // recalculate over the whole list and must leave it there, or code walking the list would jump
    // to another payment.
    pays->SetCursor(0);
    p->SetScsTypePayID(id(PayExchange));
    p->SetCurrencyID(id(Usd));
    p->SetPsum(100);
    EXPECT_NEAR(p->Kurs(), 3.0 / 3.3, 1e-6);
    // Course is the BYN rate of the payment currency, while Kurs is the cross rate to the sale
    // currency, 3.0 / 3.3.
    EXPECT_DOUBLE_EQ(p->Course(), 3.0);
    EXPECT_DOUBLE_EQ(p->PSumFare(), 90.91);
    // The charges count as owed too: 10 + 90.91 paid, less 80 and 5, leaves 15.91.
    EXPECT_DOUBLE_EQ(s->Tax4(), 15.91);
    EXPECT_EQ(pays->Cursor(), 0);
    // A later date takes that day's rates.
    s->SetDat(day(25, 3, 2026));
    // On 25 March EUR is 4.0 and USD still 3.0, so the rate is 0.75 and 100 USD give 75 EUR. With
    // the 10 in cash that is 85, exactly what is owed, and Tax4 drops to 0.
    pays->RecalcAll();
    EXPECT_DOUBLE_EQ(p->Kurs(), 0.75);
    EXPECT_DOUBLE_EQ(p->PSumFare(), 75);
    EXPECT_DOUBLE_EQ(s->Tax4(), 85 - 80 - 5);
    EXPECT_DOUBLE_EQ(pays->GetSumPSumFare(), 85);
    EXPECT_EQ(pays->Cursor(), 0);
}

TEST_F(ScsSaleLines, ACashierSidePaymentBelongsToTheCashierSideSale)
{
    auto s = sale(OpSale, Eur, &TpdSaleSP::staticMetaObject);
    s->SetReportID(id(KassirOpen));
    // The sale has to be in the database with its report before the separate payment below can
    // find it by id.
    s->Save();
    auto *p = static_cast<TpdPay *>(s->GetPayList()->AddNew());
    p->SetScsSaleID(s->GetID());
    // This payment is in no list and knows the sale only by its id. It must load it as TpdSaleSP,
    // since a plain TpdSale would not be the cashier-side class the cast below asks for.
    TpdPaySp loose(session);
    loose.SetScsSaleID(s->GetID());
    ASSERT_NE(loose.GetScsSale(), nullptr);
    EXPECT_TRUE(qobject_cast<TpdSaleSP *>(loose.GetScsSale()));
    EXPECT_EQ(loose.GetScsSale()->GetReportID(), id(KassirOpen));
    EXPECT_EQ(TPDObject::GetClassCaption(&TpdPaySp::staticMetaObject), QStringLiteral("Оплата по билетам для SP"));
    // The revision of a derived class is that of its base with its own added, so a change in
    // TpdPay also changes the revision of TpdPaySp.
    EXPECT_EQ(TPDObject::GetRevision(&TpdPaySp::staticMetaObject),
              TPDObject::GetRevision(&TpdPay::staticMetaObject) + QStringLiteral(".$Revision:1.0$"));
}

// Two desks hold one sale: a coupon line saved from the copy read before the other desk's
// committed change is refused and the row keeps that change; read again, it is stored.
TEST_F(ScsSaleLines, AStaleCouponLineIsRefusedAndKeepsTheOtherDesksChange)
{
    auto s = sale();
    coupon(s.get(), 1)->SetCouponInfo(QStringLiteral("первый"));
    s->Save();
    // The second session sees only committed rows, so without this commit it could not load the
    // sale.
    session->Commit();
    const auto saleIn = [&](TDMSession *in) {
        return std::unique_ptr<TpdSale>(static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, in, s->GetID())));
    };
    std::unique_ptr<TpdSale> theirs = saleIn(second);
    ASSERT_EQ(theirs->GetDetailList()->Count(), 1);
    TpdSaleDetail *mine = s->GetDetailList()->GetItem(0);
    const QString info = QStringLiteral("select coupon_info from scs_sale_detail where id = ") + IDToStr(mine->GetID());

    // A stale copy is recognised by its change time. Two saves within one clock tick would carry
    // the same time and the conflict would go unnoticed.
    WaitForTheClockToPass(mine->ChangeTime());
    mine->SetCouponInfo(QStringLiteral("купон A"));
    mine->Save();
    // Committed before the other desk saves, so that its save meets a finished change and not a
    // row still locked by an open transaction.
    session->Commit();

    TpdSaleDetail *stale = theirs->GetDetailList()->GetItem(0);
    stale->SetCouponInfo(QStringLiteral("купон B"));
    EXPECT_EQ(failure([&] { stale->Save(); }), QStringLiteral("Запись изменена другим пользователем"));
    // Ends the transaction of the failed save, so that the reload below starts a new one and sees
    // the committed text.
    second->Rollback();
    EXPECT_EQ(scalar(info).toString(), QStringLiteral("купон A"));

    // A new load is needed: the copy in theirs still carries the old change time and would be
    // refused again.
    std::unique_ptr<TpdSale> fresh = saleIn(second);
    TpdSaleDetail *again = fresh->GetDetailList()->GetItem(0);
    EXPECT_EQ(again->CouponInfo(), QStringLiteral("купон A"));
    again->SetCouponInfo(QStringLiteral("купон B"));
    EXPECT_EQ(failure([&] { again->Save(); }), QString());
    second->Commit();
    EXPECT_EQ(scalar(info).toString(), QStringLiteral("купон B"));
}

} // namespace

