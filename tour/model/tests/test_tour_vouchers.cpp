// Vouchers, orders and booking requests on Firebird: the derived sums, the cross rate and the
// sum to pay under both rate settings, the paid sum, the order copy, the template fill, the
// tourists' links and the delete that keeps shared tourists; the authorised employees' check.
#include "tour_fixture.h"

#include <tour/model/tour_pd_price.h>
#include <tour/model/tour_pd_responc.h>
#include <tour/model/tour_pd_tour.h>
#include <tour/model/tour_pd_tourist.h>
#include <tour/model/tour_pd_voucher.h>

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/sd_session.h>

#include <QSet>

#include <functional>

using namespace zelmar::testing;

namespace {

// BYN is the national currency. On 1 January 2026 a USD is worth 2.5 BYN and a EUR 3.0 BYN;
// GBP stands at 0.123456 BYN, PLN has no rate at all. EUR rounds cash to whole units up to
// 1000 and to tens above.
constexpr qint64 Eur = 9602, Gbp = 9603, Byn = 9604, Pln = 9605;
// The SQL in this file repeats these ids as literals, so a changed constant has to be changed in
// the statements as well.
constexpr qint64 Cash = 9651, Card = 9652, TourService = 9661, Visa = 9662, Minsk = 9671;

// SetUp runs the list from top to bottom, so each currency stands before the rate row that names
// it. BYN gets no rate row, since it is the currency the other rates are expressed in. The
// Cyrillic texts are why SetUp reads the rows as UTF-8.
const char *const Rows[] = {
    "insert into currency (currency_id, kod, name, nde, round_to, koef, round_d1, round_d2, "
    "round_bound)"
    " values (9602, 'EUR', 'Евро', null, 2, 1, 1, 10, 1000)",
    "insert into currency (currency_id, kod, name, round_to, koef) values (9603, 'GBP', 'Фунт', 2, "
    "1)",
    "insert into currency (currency_id, kod, name, nde, round_to, koef) values (9604, 'BYN', "
    "'Рубль', 'Н', 2, 1)",
    "insert into currency (currency_id, kod, name, round_to, koef) values (9605, 'PLN', 'Злотый', "
    "2, 1)",
    "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9681, "
    "'2026-01-01', 9601, 2, 2.5, 1)",
    "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9682, "
    "'2026-01-01', 9602, 2, 3.0, 1)",
    "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9683, "
    "'2026-01-01', 9603, 2, 0.123456, 1)",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (9651, 'CA', "
    "'CA', 1, 'Наличные')",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (9652, 'CC', "
    "'CC', 2, 'Карта')",
    "insert into scs_sp_uslugi (scs_sp_uslugi_id, name, psum) values (9661, 'Тур', 0)",
    "insert into scs_sp_uslugi (scs_sp_uslugi_id, name, psum) values (9662, 'Виза', 0)",
    "insert into city (city_id, name) values (9671, 'Минск')",
};

// A new fixture object serves each test. The helpers hand out objects by unique_ptr and build them
// on the fixture's session, so they should stay locals of the test body, which are destroyed
// before TearDown runs.
class VoucherTest : public TourTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first, as the statements and settings below already work through
        // the session.
        TourTest::SetUp();
        for (const char *row : Rows)
            exec(QString::fromUtf8(row));
        // These two settings are inputs to the expected numbers: rates are read against BYN, and a
        // tourist's price given without a currency falls back to USD.
        SetNdeCurrencyID(session, id(Byn));
        SetBaseCurrencyID(session, id(Usd));
        // The constant names the service whose payments count towards a voucher's paid sum. It has
        // to match the id of the TourService row; payments for the other service, 9662, are then
        // left out.
        SetConstValue(session, QStringLiteral("TOUR_SCS_SP_USLUGI_ID"), QStringLiteral("9661"));
        // The direction of the rates is set explicitly, so a test that needs the reverse reading
        // turns it on itself.
        SetUseReverseCourse(session, false);
    }
    void TearDown() override
    {
        // The hook outlives a single test, while the function put into it captures that test's
        // locals by reference. Clearing it here covers a test that ends before its own reset; a
        // hook left behind would refer to destroyed objects.
        TourLinkLookupHook() = nullptr;
        TourTest::TearDown();
    }

    // A new voucher in USD paid in the currency, contracted on 1 February 2026.
    std::unique_ptr<TpdTourVoucher> voucher(qint64 payCurrency = 0)
    {
        // The voucher is not saved, so it has no row of its own. Tests that need an id for links
        // or SQL use stored() instead.
        std::unique_ptr<TpdTourVoucher> v(new TpdTourVoucher(session));
        v->SetDat(day(1, 2));
        v->SetCurrencyId(id(Usd));
        // With 0 the payment currency stays unset, which is a case of its own: the sum to pay is
        // then not rounded.
        if (payCurrency)
            v->SetCurrency2Id(id(payCurrency));
        // The contract date is set after both currencies, so the cross rate worked out at this
        // point has all its inputs. The rate in force is the latest one up to that date: 1
        // February takes the rows of 1 January.
        v->SetDatBso(day(1, 2));
        return v;
    }
    // Serves vouchers, orders and demands alike, as long as T takes a session and has these
    // setters. It saves at once, so the result has an id, but it sets neither a payment currency
    // nor a contract date.
    template <typename T = TpdTourVoucher> std::unique_ptr<T> stored(int num)
    {
        std::unique_ptr<T> v(new T(session));
        v->SetDat(day(1, 2));
        v->SetCurrencyId(id(Usd));
        v->SetNum(num);
        v->Save();
        return v;
    }
    // The first name is the same for each tourist, and the expected full name "Глава Иван" depends
    // on it. The tourist is saved at once, so it can be linked or looked up by passport straight
    // away.
    std::unique_ptr<TpdTourTourist> tourist(const QString &last, const QString &passport)
    {
        std::unique_ptr<TpdTourTourist> t(new TpdTourTourist(session));
        t->SetNameLast(last);
        t->SetNameFirst(QStringLiteral("Иван"));
        t->SetPasportNum(passport);
        t->Save();
        return t;
    }
    int links(const QString &where)
    {
        // The condition is appended as it stands, so the caller passes a complete one with its
        // values already filled in.
        return count(QStringLiteral("select count(*) from tour_voucher_tourist where ") + where);
    }
};

} // namespace

// Each case sets only some of the sums and lets the setters derive the rest. The net is the tour
// price less the commission and not the discounted sum less the commission: in the first case 1000
// − 100 = 900, where 900 − 100 would give 800.
TEST_F(VoucherTest, TheSumSettersDeriveThePriceTheCommissionAndTheNet)
{
    struct Case
    {
        const char *name;
        // The edit is a function because the order of the setter calls belongs to the case: a
        // commission sum set before the price would have nothing to be measured against.
        std::function<void(TpdTourVoucher &)> edit;
        double psum, pSumCom, psumNetto, com;
    };
    // 1000 less 100 discount is 900 to pay; 10 % of 1000 is a commission of 100, net 900.
    // A commission of 50 on 1000 is 5 %, net 950. Without a price the rate stays 7 %.
    const Case cases[] = {
        {"price, discount and rate",
            [](TpdTourVoucher &v) {
                // The rate and the discount are set while the price is still 0, so the last call
                // has to derive everything from them: 1000 × 10 / 100 = 100 commission and 1000 −
                // 100 = 900 to pay.
                v.SetCom(10);
                v.SetPsumDiscount(100);
                v.SetPSumTour(1000);
            },
            900, 100, 900, 10},
        {"a commission sum gives the rate",
            [](TpdTourVoucher &v) {
                // The price has to be there first, because the rate is the commission divided by
                // it: 50 / 1000 × 100 = 5.
                v.SetPSumTour(1000);
                v.SetPSumCom(50);
            },
            1000, 50, 950, 5},
        {"a commission sum without a price keeps the rate",
            [](TpdTourVoucher &v) {
                // With a price of 0 the rate cannot be worked out by division, so the 7 stays. The
                // net is still derived, 0 − 50 = −50, and may be negative.
                v.SetCom(7);
                v.SetPSumCom(50);
            },
            0, 50, -50, 7},
        {"a rate of 12.5 % on 333.33 keeps the six decimals of the commission",
            [](TpdTourVoucher &v) {
                // 333.33 × 12.5 / 100 = 41.66625 and 333.33 − 41.66625 = 291.66375. Rounding the
                // commission to cents would give 41.67 and a net of 291.66.
                v.SetCom(12.5);
                v.SetPSumTour(333.33);
            },
            333.33, 41.66625, 291.66375, 12.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new voucher for each case keeps the rate or discount of one case out of the next.
        std::unique_ptr<TpdTourVoucher> v = voucher();
        c.edit(*v);
        EXPECT_DOUBLE_EQ(v->Psum(), c.psum);
        EXPECT_DOUBLE_EQ(v->PSumCom(), c.pSumCom);
        EXPECT_DOUBLE_EQ(v->PsumNetto(), c.psumNetto);
        EXPECT_DOUBLE_EQ(v->Com(), c.com);
    }
}

// The cross rate is the tour currency's rate divided by the payment currency's, rounded to five
// decimals, and the sum to pay is built on that rounded rate. Setting the contract date or the sum
// is enough to refresh the result; no separate call is needed.
TEST_F(VoucherTest, TheCrossRateAndTheSumToPayFollowTheRatesOfTheContractDate)
{
    // 100 USD = 250 BYN = 83.33 EUR: one USD is 2.5 / 3.0 = 0.833333 EUR, stored as 0.83333.
    std::unique_ptr<TpdTourVoucher> v = voucher(Eur);
    // The new sum is multiplied by the rate already derived in voucher(): 100 × 0.83333 = 83.333,
    // rounded to cents as 83.33.
    v->SetPsum(100);
    EXPECT_DOUBLE_EQ(v->CrossCourse(), 0.83333);
    EXPECT_DOUBLE_EQ(v->Pay(), 83.33);

    // GBP at 0.123456 BYN paid in BYN: 0.123456 rounds to 0.12346, 1000 GBP are 123.46 BYN.
    std::unique_ptr<TpdTourVoucher> g(new TpdTourVoucher(session));
    // This voucher is put together by hand because voucher() fixes the tour currency to USD.
    g->SetDat(day(1, 2));
    g->SetCurrencyId(id(Gbp));
    // BYN has no rate row and counts as 1 because it is the national currency, so the ratio is
    // 0.123456 / 1.
    g->SetCurrency2Id(id(Byn));
    g->SetDatBso(day(1, 2));
    g->SetPsum(1000);
    // The rounding shows only in this check: 1000 × 0.123456 = 123.456 would also come to 123.46
    // in the sum to pay.
    EXPECT_DOUBLE_EQ(g->CrossCourse(), 0.12346);
    EXPECT_DOUBLE_EQ(g->Pay(), 123.46);

    // A payment currency without a rate gives a rate and a sum of 0.
    std::unique_ptr<TpdTourVoucher> p = voucher(Pln);
    p->SetPsum(100);
    // The missing rate would be the divisor here, so 0 stands in for a ratio that cannot be
    // formed.
    EXPECT_DOUBLE_EQ(p->CrossCourse(), 0);
    EXPECT_DOUBLE_EQ(p->Pay(), 0);

    // Before any rate (31 December 2025) the tour currency's rate is 0 as well.
    v->SetDatBso(day(31, 12, 2025));
    // Only the contract date has changed. The rows begin on 1 January 2026, so neither currency
    // has a rate on this day, and the sum of 100 yields 0 to pay.
    EXPECT_DOUBLE_EQ(v->CrossCourse(), 0);
    EXPECT_DOUBLE_EQ(v->Pay(), 0);
}

// The setting decides which rate is the divisor: off, it is tour by payment currency; on, payment
// by tour currency.
TEST_F(VoucherTest, TheReverseRateSettingTurnsTheRatioAround)
{
    // With the setting on, the rows hold units per BYN: 0.4 USD and 0.25 EUR a BYN, so a USD
    // is 2.5 BYN = 0.625 EUR and 100 USD are 62.50 EUR. The plain ratio would give 1.6.
    SetUseReverseCourse(session, true);
    // The rows are changed before the voucher is built, since its setters read the rates. With the
    // setting on the ratio is 0.25 / 0.4 = 0.625.
    exec(QStringLiteral("update currency_kurs set kurs = 0.4 where id = 9681"));
    exec(QStringLiteral("update currency_kurs set kurs = 0.25 where id = 9682"));
    std::unique_ptr<TpdTourVoucher> v = voucher(Eur);
    v->SetPsum(100);
    EXPECT_DOUBLE_EQ(v->CrossCourse(), 0.625);
    EXPECT_DOUBLE_EQ(v->Pay(), 62.5);

    // The same rows read with the setting off: 0.4 / 0.25 = 1.6, 100 USD are 160 EUR.
    SetUseReverseCourse(session, false);
    v->SetDatBso(day(2, 2));
    // The new contract date made the voucher derive its rate again under the changed setting. 2
    // February still falls under the rows of 1 January, so only the direction differs from the
    // first half.
    EXPECT_DOUBLE_EQ(v->CrossCourse(), 1.6);
    EXPECT_DOUBLE_EQ(v->Pay(), 160);
}

// The small cash step applies only when the payment type is cash and a payment currency is set;
// the cases take away one of these conditions at a time.
TEST_F(VoucherTest, CashRoundsTheSumToPayByTheStepsOfThePaymentCurrency)
{
    struct Case
    {
        const char *name;
        // A 0 in either id means that the field is left unset.
        qint64 typePay;
        qint64 payCurrency;
        double pay;
    };
    // 0.83333 × 100 = 83.333: cash in EUR rounds to the whole step 1 → 83; a card or no type
    // round to the cents → 83.33; without a payment currency the product stays as it is.
    const Case cases[] = {
        {"cash", Cash, Eur, 83},
        {"card", Card, Eur, 83.33},
        {"no payment type", 0, Eur, 83.33},
        {"no payment currency", Cash, 0, 83.333},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TpdTourVoucher> v = voucher(c.payCurrency);
        // The rate is given by hand so that the case without a payment currency multiplies by the
        // same number as the others. It comes after voucher(), because setting the contract date
        // or the payment currency would derive the rate again and replace it.
        v->SetCrossCourse(0.83333);
        if (c.typePay)
            v->SetTypePayID(id(c.typePay));
        // The sum is set last, when the rate and the payment type are both in place for the
        // calculation.
        v->SetPsum(100);
        EXPECT_DOUBLE_EQ(v->Pay(), c.pay);
    }
    // Above the bound of 1000 the cash step is 10: 0.83333 × 1500 = 1249.995 → 1250.
    std::unique_ptr<TpdTourVoucher> big = voucher(Eur);
    // No rate is given by hand this time: EUR and the contract date have already produced 0.83333.
    big->SetTypePayID(id(Cash));
    big->SetPsum(1500);
    EXPECT_DOUBLE_EQ(big->Pay(), 1250);
}

// The minimum is filled from the count only while it is 0, so a later change of the count cannot
// overwrite it.
TEST_F(VoucherTest, CountsAreStoredAsTheirAbsoluteValuesAndTheGroupMinimumFollowsOnce)
{
    std::unique_ptr<TpdTourVoucher> v = voucher();
    v->SetKolEkz(-3);
    EXPECT_DOUBLE_EQ(v->KolEkz(), 3);
    // The sign is dropped before the minimum is taken over, so the minimum becomes 3 and not −3.
    v->SetCountHumen(-3);
    EXPECT_DOUBLE_EQ(v->CountHumen(), 3);
    EXPECT_DOUBLE_EQ(v->MinCountHumen(), 3) << "a minimum of 0 takes the count";
    v->SetCountHumen(5);
    EXPECT_DOUBLE_EQ(v->MinCountHumen(), 3) << "a minimum already set stays";
    // Setting the minimum directly replaces the earlier 3 and drops the sign as well.
    v->SetMinCountHumen(-4);
    EXPECT_DOUBLE_EQ(v->MinCountHumen(), 4);
}

// A change of the tour currency recomputes the sum to pay from the rate that is already there; it
// does not look up a new rate.
TEST_F(VoucherTest, TheTourCurrencyKeepsTheCrossRateAndRecomputesTheSumToPay)
{
    std::unique_ptr<TpdTourVoucher> v = voucher(Eur);
    v->SetPsum(100);
    // A deliberately wrong sum is put in, since 83.33 already stood there and an unchanged value
    // would not show that the next call recomputes it.
    v->SetPay(1);
    // A rate looked up again for GBP would be 0.123456 / 3.0 = 0.04115, far from the 0.83333
    // expected below.
    v->SetCurrencyId(id(Gbp));
    EXPECT_DOUBLE_EQ(v->CrossCourse(), 0.83333)
        << "the rate follows only the contract date and the payment currency";
    EXPECT_DOUBLE_EQ(v->Pay(), 83.33);
    // A departure date of a voucher without tour lines changes nothing else.
    v->SetDatDeparture(day(10, 3));
    EXPECT_DOUBLE_EQ(v->Pay(), 83.33);
}

// A load must fill the fields without the derivations the setters carry; otherwise opening an old
// voucher would change its stored sums.
TEST_F(VoucherTest, ALoadRunsNoSetterEffect)
{
    // Stored sums that do not agree with each other stay as stored.
    exec(QStringLiteral("insert into tour_voucher (tour_voucher_id, dat, num, currency_id, "
                        "currency2_id, dat_bso, PSumTour,"
                        " PsumDiscount, Com, PSumCom, PsumNetto, Psum, Pay, cross_course, "
                        "count_humen, min_count_humen)"
                        " values (9801, '2026-02-01', 1, 9601, 9602, '2026-02-01', 1000, 100, 10, "
                        "30, 20, 123, 7, 0.5, 4, 0)"));
    // Had the setters run, the sum would be 1000 − 100 = 900 instead of 123, the commission 100
    // instead of 30, and the group minimum 4 instead of 0.
    std::unique_ptr<TpdTourVoucher> v = load<TpdTourVoucher>(9801);
    EXPECT_DOUBLE_EQ(v->Psum(), 123);
    EXPECT_DOUBLE_EQ(v->PSumCom(), 30);
    EXPECT_DOUBLE_EQ(v->PsumNetto(), 20);
    EXPECT_DOUBLE_EQ(v->Pay(), 7);
    EXPECT_DOUBLE_EQ(v->CrossCourse(), 0.5);
    EXPECT_DOUBLE_EQ(v->MinCountHumen(), 0);
    EXPECT_FALSE(v->Modified());
}

// The voucher lists all its payments, but the paid sum adds up only those for the service named by
// the constant set in SetUp.
TEST_F(VoucherTest, OnlyPaymentsForTheTourServiceArePaid)
{
    std::unique_ptr<TpdTourVoucher> v = stored(1);
    v->SetCurrency2Id(id(Usd));
    v->Save();
    // The voucher has been saved by now, so the payments can carry its id, and both are written
    // before the test first asks for the list.
    exec(QStringLiteral("insert into fin_pay (fin_pay_id, tour_voucher_id, scs_sp_uslugi_id, Psum) "
                        "values (9811, %1, 9661, 100)")
             .arg(v->GetID().toInt()));
    exec(QStringLiteral("insert into fin_pay (fin_pay_id, tour_voucher_id, scs_sp_uslugi_id, Psum) "
                        "values (9812, %1, 9662, 40)")
             .arg(v->GetID().toInt()));
    EXPECT_EQ(v->Pays()->Count(), 2);
    // The visa payment of 40 is in the list but not in the sum, which would otherwise be 140.
    EXPECT_DOUBLE_EQ(v->Payed(), 100);
    EXPECT_FALSE(v->PayedTxt().isEmpty());
}

// The copy keeps the sums and the tour lines, while whatever identifies the source or describes
// its progress starts afresh.
TEST_F(VoucherTest, ACopiedOrderIsANewOrderInWorkWithTheTourLinesOnly)
{
    // The working date differs from the source's date of 1 February, so the contract date checked
    // below can only come from the working date.
    SetDateWork(session, day(5, 3));
    std::unique_ptr<TpdTourOrder> src = stored<TpdTourOrder>(7);
    // The number text, status, example mark and comment all get values a new order must not have,
    // so that any of them carried over would show. The price of 1000 is the one that has to come
    // across.
    src->SetNumStr(QStringLiteral("B-7"));
    src->SetStatus(2);
    src->SetIsExample(1);
    src->SetComment(QStringLiteral("Постоянный клиент"));
    src->SetPSumTour(1000);
    src->Save();
    for (const char *name : {"Море", "Горы"}) {
        std::unique_ptr<TpdTourTour> line(new TpdTourTour(session));
        line->SetName(QString::fromUtf8(name));
        // The lines point to the order by its id, which is why the order is saved before the loop.
        line->SetVoucherID(src->GetID());
        line->Save();
    }
    tourist(QStringLiteral("Петров"), QStringLiteral("MP111"))
        ->AddToVoucher(1, src->GetID(), 100, id(Usd));

    std::unique_ptr<TpdTourOrder> copy(new TpdTourOrder(session));
    // CopyFrom also saves: the copy has an id afterwards without a call to Save here, and its tour
    // lines are already in the table.
    copy->CopyFrom(src.get());
    // The check is fatal because the queries below are built with this id.
    ASSERT_TRUE(copy->HasID());
    EXPECT_NE(copy->GetID(), src->GetID());
    EXPECT_NE(copy->Num(), 7);
    EXPECT_TRUE(copy->NumStr().isEmpty());
    EXPECT_EQ(copy->Status(), 1);
    EXPECT_EQ(copy->IsExample(), 0);
    EXPECT_TRUE(copy->Comment().isEmpty());
    EXPECT_EQ(copy->EmployesId(), ConstantsCurrentUserID());
    EXPECT_EQ(copy->DatBso(), day(5, 3));
    EXPECT_DOUBLE_EQ(copy->PSumTour(), 1000);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_tour where tour_voucher_id = %1")
                        .arg(copy->GetID().toInt())),
        2);
    // The source still has its two lines, so the copy received rows of its own and did not take
    // over the existing ones.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_tour where tour_voucher_id = %1")
                        .arg(src->GetID().toInt())),
        2);
    EXPECT_EQ(links(QStringLiteral("tour_voucher_id = %1").arg(copy->GetID().toInt())), 0)
        << "no tourists are copied";
}

// Without force, a field the user has filled wins over the template; with force, the template
// wins. Empty fields are filled in both cases.
TEST_F(VoucherTest, ATemplateFillsTheEmptyFieldsOrAllWhenForced)
{
    std::unique_ptr<TpdTourTour> tpl(new TpdTourTour(session));
    tpl->SetName(QStringLiteral("Шаблон"));
    tpl->SetMarshrut(QStringLiteral("Минск - Анталья"));
    // 0.125 is exactly one eighth in binary, so the stored and copied value can be compared
    // without a rounding error.
    tpl->SetTimeFlight(TDateTime(0.125));
    tpl->SetIsTemplate(1);
    tpl->Save();
    std::unique_ptr<TpdTourVoucher> v = stored(1);
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "empty fields only");
        std::unique_ptr<TpdTourTour> line(new TpdTourTour(session));
        // Only the name is filled beforehand, so it alone differs between the two rounds; the
        // route and the flight time come from the template each time.
        line->SetName(QStringLiteral("Свой тур"));
        // The fill also ties the line to the voucher and saves it, so the voucher must already
        // have an id.
        v->FillTourFromTemplate(line.get(), force, tpl->GetID());
        ASSERT_TRUE(line->HasID());
        EXPECT_EQ(line->VoucherID(), v->GetID());
        EXPECT_EQ(line->Name(), force ? QStringLiteral("Шаблон") : QStringLiteral("Свой тур"));
        EXPECT_EQ(line->Marshrut(), QStringLiteral("Минск - Анталья"));
        EXPECT_DOUBLE_EQ(line->TimeFlight().value, 0.125);
        EXPECT_TRUE(line->Modified()) << "the save keeps the line's modified mark";
    }
    std::unique_ptr<TpdTourTour> untouched(new TpdTourTour(session));
    // Force is on and there is still no effect: the null template id ends the call before the line
    // is filled or saved.
    v->FillTourFromTemplate(untouched.get(), true, TObjectID());
    EXPECT_FALSE(untouched->HasID()) << "no template, no fill";
}

// Both kinds of link share one table, but a booking request is found by its own column and the
// voucher column stays null there. A list that used the wrong column would miss its tourist.
TEST_F(VoucherTest, ADemandListsItsTouristsByDemandAndAVoucherByVoucher)
{
    std::unique_ptr<TpdTourDemand> demand = stored<TpdTourDemand>(1);
    std::unique_ptr<TpdTourVoucher> v = stored(2);
    std::unique_ptr<TpdTourTourist> a = tourist(QStringLiteral("Антонов"), QStringLiteral("MP201"));
    std::unique_ptr<TpdTourTourist> b = tourist(QStringLiteral("Борисов"), QStringLiteral("MP202"));
    a->AddToDemand(1, demand->GetID(), 0, TObjectID());
    b->AddToVoucher(1, v->GetID(), 0, TObjectID());
    EXPECT_EQ(idsOf(demand->LinesTourist()), QList<qint64> {a->GetID().toInt()});
    EXPECT_EQ(idsOf(v->LinesTourist()), QList<qint64> {b->GetID().toInt()});
    // A list created on request has to pick the same tourists as the one the demand holds itself.
    EXPECT_EQ(idsOf(demand->CreateTouristLines(session)), QList<qint64> {a->GetID().toInt()});
}

// The text and its parsed form are kept apart: a failed parse loses only the parsed form.
TEST_F(VoucherTest, AMalformedXmlTextLeavesTheParsedCopyEmpty)
{
    std::unique_ptr<TpdTourVoucher> v = voucher();
    // The tourist element is never closed, so the joined text does not parse.
    v->SetXMLFile(QStringList {QStringLiteral("<order><tourist>"), QStringLiteral("</order>")});
    EXPECT_EQ(v->XmlDocument(), nullptr);
    EXPECT_EQ(v->XMLFile().size(), 2) << "the text itself is kept";
    // Neither line is a complete document by itself; only the two joined together parse. The
    // earlier failure does not stand in the way of a later text.
    v->SetXMLFile(QStringList {QStringLiteral("<order>"), QStringLiteral("<tourist/></order>")});
    EXPECT_NE(v->XmlDocument(), nullptr);
}

// The delete takes the voucher's links with their price records, its payments, supplements and
// tour lines. The tourists stay, whether or not another voucher uses them.
TEST_F(VoucherTest, TheDeleteKeepsATouristThatAnotherVoucherShares)
{
    std::unique_ptr<TpdTourVoucher> first = stored(1);
    std::unique_ptr<TpdTourVoucher> other = stored(2);
    std::unique_ptr<TpdTourTourist> shared
        = tourist(QStringLiteral("Общий"), QStringLiteral("MP301"));
    std::unique_ptr<TpdTourTourist> own = tourist(QStringLiteral("Свой"), QStringLiteral("MP302"));
    // Each attachment writes a price record of its own, so the shared tourist has two, 100 for the
    // first voucher and 70 for the other. The different sums tell later which record survived.
    shared->AddToVoucher(1, first->GetID(), 100, id(Usd));
    own->AddToVoucher(0, first->GetID(), 50, id(Usd));
    shared->AddToVoucher(1, other->GetID(), 70, id(Usd));
    const int firstId = int(first->GetID().toInt());
    exec(QStringLiteral("insert into fin_pay (fin_pay_id, tour_voucher_id, scs_sp_uslugi_id, Psum) "
                        "values (9821, %1, 9661, 100)")
             .arg(firstId));
    exec(QStringLiteral("insert into tour_dop_sogl (tour_dop_sogl_id, tour_voucher_id, "
                        "txt_dop_sogl) values (9822, %1, 'Доп.')")
             .arg(firstId));
    std::unique_ptr<TpdTourTour> line(new TpdTourTour(session));
    line->SetVoucherID(first->GetID());
    line->Save();
    // Records without a tour_spo_id are the ones made for links. The starting count has to be
    // certain, or the count after the delete would prove nothing.
    ASSERT_EQ(
        count(QStringLiteral("select count(*) from tour_price where tour_spo_id is null")), 3);

    // The voucher is loaded anew, because the payment, supplement, tour line and links were all
    // added after the first object was saved.
    std::unique_ptr<TpdTourVoucher> doomed = load<TpdTourVoucher>(firstId);
    doomed->Delete();

    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_voucher where tour_voucher_id = %1")
                        .arg(firstId)),
        0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_tourist")), 2)
        << "no tourist row goes";
    EXPECT_EQ(links(QStringLiteral("tour_voucher_id = %1").arg(firstId)), 0);
    EXPECT_EQ(links(QStringLiteral("tour_voucher_id = %1").arg(other->GetID().toInt())), 1);
    EXPECT_EQ(
        count(
            QStringLiteral("select count(*) from fin_pay where tour_voucher_id = %1").arg(firstId)),
        0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_dop_sogl where tour_voucher_id = %1")
                        .arg(firstId)),
        0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_tour where tour_voucher_id = %1")
                        .arg(firstId)),
        0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_price where tour_spo_id is null")), 1)
        << "the two price records of the deleted links go, the other voucher's stays";
    // With 100 and 50 gone, the one record left has to be the other voucher's 70.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select psum_avia_tran from tour_price where tour_spo_id is null"))
            .toDouble(),
        70);
}

TEST_F(VoucherTest, TouristFields)
{
    std::unique_ptr<TpdTourTourist> t(new TpdTourTourist(session));
    EXPECT_EQ(t->Sex()->Name(), QStringLiteral("MR"));
    // Without a head of family the name is a prompt to choose a tourist, not an empty text.
    EXPECT_EQ(t->NameFullParent(), QStringLiteral("Выберите туриста"));
    t->SetCityID(id(Minsk));
    // The trailing spaces belong to the expected text, although only the city is filled in.
    EXPECT_EQ(t->AddressInfo(), QStringLiteral("Минск    "));
    t->SetNameLast(QStringLiteral("Сидоров"));
    // The tourist needs an id before it is offered as its own head. Unsaved, its id would be null
    // and the check below would hold without any refusal.
    t->Save();
    t->SetParentID(t->GetID());
    EXPECT_TRUE(t->ParentID().isNull()) << "a tourist is never its own head of family";
    std::unique_ptr<TpdTourTourist> head
        = tourist(QStringLiteral("Глава"), QStringLiteral("MP401"));
    t->SetParentID(head->GetID());
    EXPECT_EQ(t->NameFullParent(), QStringLiteral("Глава Иван"));
}

// A repeated attachment is ignored as a whole: it neither adds rows nor changes those of the first
// one.
TEST_F(VoucherTest, AddingToAVoucherTwiceMakesOneLinkAndOnePrice)
{
    std::unique_ptr<TpdTourVoucher> v = stored(1);
    std::unique_ptr<TpdTourTourist> t(new TpdTourTourist(session));
    t->SetNameLast(QStringLiteral("Новый"));
    // The tourist has no row yet, and a link needs its id, so the call saves it before writing the
    // price and the link.
    t->AddToVoucher(1, v->GetID(), 250.5, TObjectID());
    ASSERT_TRUE(t->HasID()) << "a new tourist is saved first";
    EXPECT_TRUE(t->Modified());
    // The main mark, sum and currency all differ from the first call, so anything overwritten
    // would show in the checks below.
    t->AddToVoucher(0, v->GetID(), 999, id(Eur));
    EXPECT_EQ(links(QStringLiteral("tour_tourist_id = %1").arg(t->GetID().toInt())), 1);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from tour_price where tour_spo_id is null")), 1);
    EXPECT_EQ(value(QStringLiteral("select main_tourist from tour_voucher_tourist")).toInt(), 1)
        << "the first link stays";
    EXPECT_EQ(value(QStringLiteral("select cur_avia_tran_id from tour_price")).toInt(), Usd)
        << "currency 0 takes the base currency";
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select psum_avia_tran from tour_price")).toDouble(), 250.5);
    EXPECT_TRUE(TpdTourTourist::CheckIsMainTourist(t.get(), v->GetID()));
    // A 0 takes the main mark away but leaves the link, so the tourist still counts as being in an
    // order.
    TpdTourTourist::ChangeMainTourist(t.get(), 0, v->GetID());
    EXPECT_FALSE(TpdTourTourist::CheckIsMainTourist(t.get(), v->GetID()));
    EXPECT_TRUE(t->CheckIsInOrder());
    // The price of the link is the tourist's price for its voucher.
    std::unique_ptr<TpdTourTourist> again = load<TpdTourTourist>(t->GetID().toInt());
    // The tourist has been loaded afresh, so the price comes from the stored link and not from
    // values left in the first object.
    ASSERT_NE(again->Price(), nullptr);
    EXPECT_DOUBLE_EQ(again->Price()->PSumAviaTran(), 250.5);
    t->DelFromVoucher(v->GetID());
    EXPECT_EQ(links(QStringLiteral("tour_tourist_id = %1").arg(t->GetID().toInt())), 0);
}

// The lookup and the insert are separate steps, so another link can appear between them. The
// refused insert must then leave no price record without a link behind.
TEST_F(VoucherTest, ALinkMadeMeanwhileIsTakenAndTheOwnPriceRolledBack)
{
    std::unique_ptr<TpdTourVoucher> v = stored(1);
    std::unique_ptr<TpdTourTourist> t = tourist(QStringLiteral("Гонкин"), QStringLiteral("MP501"));
    // Another desk writes its price and link after this one looked for the link and found none
    // (its rows stand in the same transaction here: the second attachment would wait on the
    // tourist row this desk has just saved).
    TourLinkLookupHook() = [&]() {
        // The price goes in before the link, which refers to it by its id 9831.
        exec(QStringLiteral("insert into tour_price (tour_price_id, cur_avia_tran_id, "
                            "psum_avia_tran) values (9831, 9601, 80)"));
        // The fixed id and the cleared main mark set this link apart from the one the desk would
        // write itself.
        exec(QStringLiteral("insert into tour_voucher_tourist (tour_voucher_tourist_id, "
                            "tour_voucher_id, tour_tourist_id,"
                            " tour_price_id, main_tourist) values (9832, %1, %2, 9831, 0)")
                 .arg(v->GetID().toInt())
                 .arg(t->GetID().toInt()));
    };
    // The call finds no link, the hook writes one, and the index refuses the desk's own insert.
    // Its price of 100 is undone and the existing link with 80 is taken, without an error reaching
    // the caller.
    t->AddToVoucher(1, v->GetID(), 100, id(Usd));
    // The hook is cleared at once, so the attachment to a booking request below does not run it
    // with the same fixed ids.
    TourLinkLookupHook() = nullptr;
    EXPECT_EQ(links(QStringLiteral("tour_tourist_id = %1").arg(t->GetID().toInt())), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_price where tour_spo_id is null")), 1)
        << "this desk's price record is rolled back with its link";
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select psum_avia_tran from tour_price where tour_spo_id is null"))
            .toDouble(),
        80);
    EXPECT_EQ(
        value(QStringLiteral("select tour_voucher_tourist_id from tour_voucher_tourist")).toInt(),
        9832);
    // The same pair through a booking request is one more link, as the voucher is null there.
    t->AddToDemand(0, v->GetID(), 0, id(Usd));
    EXPECT_EQ(links(QStringLiteral("tour_tourist_id = %1").arg(t->GetID().toInt())), 2);
}

TEST_F(VoucherTest, TwoAttachmentsLinkingTheSamePairMakeOneLink)
{
    std::unique_ptr<TpdTourVoucher> v = stored(1);
    std::unique_ptr<TpdTourTourist> t = tourist(QStringLiteral("Гонкин"), QStringLiteral("MP502"));
    // The second attachment sees only committed rows, so the voucher and the tourist have to be
    // committed before it can load and link them.
    session->Commit();
    // The second attachment links the pair first and commits; this desk then finds its link.
    std::unique_ptr<TpdTourTourist> there(static_cast<TpdTourTourist *>(
        TPDObject::CreateById(&TpdTourTourist::staticMetaObject, second, t->GetID())));
    there->AddToVoucher(0, v->GetID(), 80, id(Usd));
    // The commit makes the other link visible to this desk, whose lookup then finds it and writes
    // nothing.
    second->Commit();
    // The tourist is read again, since the object in hand was filled before the other attachment
    // worked on the same row.
    t = load<TpdTourTourist>(t->GetID().toInt());
    t->AddToVoucher(1, v->GetID(), 100, id(Usd));
    EXPECT_EQ(links(QStringLiteral("tour_tourist_id = %1").arg(t->GetID().toInt())), 1);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from tour_price where tour_spo_id is null")), 1);
    // A link written behind the desks' back is refused by the index.
    EXPECT_FALSE(failure([&] {
        // Raw SQL skips the lookup in AddToVoucher, so only the database stands between this row
        // and a duplicate. A non-empty error text means that the insert was refused.
        exec(QStringLiteral(
            "insert into tour_voucher_tourist (tour_voucher_tourist_id, tour_voucher_id,"
            " tour_tourist_id) values (9841, %1, %2)")
                 .arg(v->GetID().toInt())
                 .arg(t->GetID().toInt()));
    }).isEmpty());
}

TEST_F(VoucherTest, ATouristIsFoundByPassportAndByName)
{
    // The local name hides the fixture's stored() for the rest of this test.
    std::unique_ptr<TpdTourTourist> stored
        = tourist(QStringLiteral("О'Брайен"), QStringLiteral("MP601"));
    std::unique_ptr<TpdTourTourist> probe(new TpdTourTourist(session));
    probe->SetNameLast(QStringLiteral("Проба"));
    // A miss returns false and leaves the object as it was, so a form half filled in by the user
    // keeps its entries.
    EXPECT_FALSE(probe->LoadByPasportNum(QStringLiteral("MP999")));
    EXPECT_EQ(probe->NameLast(), QStringLiteral("Проба"));
    EXPECT_FALSE(probe->HasID());
    // A hit turns the same object into the stored tourist: it takes over that row's id, and the
    // name typed before is replaced.
    EXPECT_TRUE(probe->LoadByPasportNum(QStringLiteral("MP601")));
    EXPECT_EQ(probe->GetID(), stored->GetID());
    EXPECT_EQ(probe->NameLast(), QStringLiteral("О'Брайен"));
    // The name is bound: a quote in it is a letter like any other.
    std::unique_ptr<TpdTourTouristList> found(
        TpdTourTouristList::CreateLikeName(session, QStringLiteral("о'бра")));
    // The search text is in small letters and shorter than the name, so the match ignores case and
    // accepts part of a name.
    EXPECT_EQ(idsOf(found.get()), QList<qint64> {stored->GetID().toInt()});
    std::unique_ptr<TpdTourTouristList> none(
        TpdTourTouristList::CreateLikeName(session, QStringLiteral("x' or 1=1 or name_last = '")));
    // Pasted into the statement, this text would match every tourist; as a bound value it is
    // merely a name that nobody has.
    EXPECT_EQ(none->Count(), 0);
}

// CheckFilled reports an incomplete record by an exception, and an empty text from failure() means
// that none was thrown.
TEST_F(VoucherTest, AnAuthorisedEmployeeNeedsNamePostAndDocument)
{
    TpdTourResponcPerson p(session);
    p.SetFio(QStringLiteral("Иванова А.А."));
    p.SetPost(QStringLiteral("директор"));
    // The name and the post are there but the document is not, and one missing field is enough for
    // the refusal.
    EXPECT_EQ(failure([&] { p.CheckFilled(); }), QStringLiteral("Запись не заполнена."));
    p.SetDocInfo(QStringLiteral("Устава"));
    EXPECT_EQ(failure([&] { p.CheckFilled(); }), QString()) << "the genitive name may be empty";
    p.Save();
    // The query needs no condition, as this test saves a single person.
    EXPECT_EQ(value(QStringLiteral("select doc_info from tour_responc_person")).toString(),
        QStringLiteral("Устава"));
}
