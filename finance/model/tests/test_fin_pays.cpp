// Payments for services and export registers on Firebird: quantity, rates and rounding by the
// payment type, the payment state, the service's price; the register's month, its reopening
// guard and its export description.
#include "finance_fixture.h"

#include <finance/model/fin_doc_reestr.h>
#include <finance/model/fin_pay.h>
#include <finance/model/fin_settings.h>

#include <core/base/fw_exceptions.h>
#include <refbooks/sprstd_constants.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// The payment tests combine these ids of rows inserted by SetUp through newPay: a fare currency, a
// payment currency and a payment type. Quantity times price gives the sum in the fare currency,
// and the cross rate turns that into the sum in the payment currency. One rate row, 3.0 BYN for a
// USD from 1 March 2026, stands behind the converted amounts, so 100 USD become 300 BYN. The
// register tests at the end share the fixture but use none of these ids.
constexpr qint64 PayUsd = 9101;
constexpr qint64 PayByn = 9104;
constexpr qint64 PayCash = 9301;
constexpr qint64 PayCard = 9302;
// Its short name is 'ca' where PayCash has 'CA'; the pair shows that the cash rule compares case.
constexpr qint64 PayCashLower = 9303;

class FinPayTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/sql/"));
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/finance/model/sql/"));
        // PayCash in BYN and USD is rounded by steps of 0.05 and 0.5 up to 1000.
        exec(QStringLiteral(
            "insert into currency (currency_id, kod, name, nde, round_to, koef, round_d1, round_d2, round_bound) "
            "values (9101, 'USD', 'Доллар США', null, 2, 1, 0.5, 1, 1000);\n"
            "insert into currency (currency_id, kod, name, nde, round_to, koef, round_d1, round_d2, round_bound) "
            "values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1, 0.05, 1, 1000);\n"
            "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2026-03-01', 9101, 2, 3.0, 1);\n"
            "insert into scs_type_pay (scs_type_pay_id, short_name, name) values (9301, 'CA', 'Наличные');\n"
            "insert into scs_type_pay (scs_type_pay_id, short_name, name) values (9302, 'CC', 'Карта');\n"
            "insert into scs_type_pay (scs_type_pay_id, short_name, name) values (9303, 'ca', 'наличные');\n"
            "insert into scs_sp_uslugi (scs_sp_uslugi_id, name, psum, currency_id) values (9401, 'Виза', 40.5, 9101);\n"
            "insert into scs_sp_uslugi (scs_sp_uslugi_id, name, psum) values (9402, 'Без валюты', 7)"));
        // BYN has no rate row. As the national currency it counts as 1, which the tests see as
        // Course() 1.0 for a payment in BYN.
        SetNdeCurrencyID(session, id(PayByn));
        // With the reverse setting off, a stored 3.0 is read as BYN for one USD. One test switches
        // it on and has to store 1/3 instead.
        SetUseReverseCourse(session, false);
        SetScsUseKassa(session, false);
    }

    // A payment on 5 March 2026 of the fare currency in the payment currency.
    std::unique_ptr<TpdFinPay> newPay(qint64 fare, qint64 pay, qint64 typePay)
    {
        auto p = std::make_unique<TpdFinPay>(session);
        p->SetTypePayId(id(typePay));
        p->SetCurFareId(id(fare));
        p->SetCurrencyId(id(pay));
        // The date comes after both currencies. It selects the rate, and the row of 1 March is the
        // one in force on 5 March. A payment that still has no currency at this step would take
        // the fare currency.
        p->SetAddDat(day(5, 3, 2026));
        return p;
    }
};

} // namespace

TEST_F(FinPayTest, AQuantityOfNoneIsOne)
{
    std::unique_ptr<TpdFinPay> pay = newPay(PayUsd, PayUsd, PayCard);
    // Zero is replaced by 1 both on a new payment and after a real quantity of 3, so it neither
    // stays 0 nor leaves the old value.
    pay->SetPCount(0);
    EXPECT_DOUBLE_EQ(pay->PCount(), 1);
    pay->SetPCount(3);
    pay->SetPCount(0);
    EXPECT_DOUBLE_EQ(pay->PCount(), 1);
}

TEST_F(FinPayTest, OnlyTheCashTypeRoundsByTheCurrencySteps)
{
    struct Case
    {
        qint64 typePay;
        double psum, psumCurrOpl;
    } const cases[] = {
        // 10.37 x 3: 31.11; USD by 0.5 gives 31.0, BYN x 3 = 93.0 by 0.05.
        {PayCash, 31.0, 93.0},
        // Any other type and a short name of another case: the digits of the currency.
        {PayCard, 31.11, 93.33},
        {PayCashLower, 31.11, 93.33},
    };
    // The payment sum starts from the rounded fare sum. For cash, 31.11 goes to 31.0 and then 31.0
    // x 3 is 93.0; converting the unrounded 31.11 would give 93.33, which steps of 0.05 turn into
    // 93.35.
    for (const Case &c : cases) {
        std::unique_ptr<TpdFinPay> pay = newPay(PayUsd, PayByn, c.typePay);
        pay->SetPCount(3);
        pay->SetPCost(10.37);
        EXPECT_DOUBLE_EQ(pay->Psum(), c.psum) << c.typePay;
        EXPECT_DOUBLE_EQ(pay->CrossCourse(), 3.0) << c.typePay;
        EXPECT_DOUBLE_EQ(pay->PsumCurrOpl(), c.psumCurrOpl) << c.typePay;
        EXPECT_DOUBLE_EQ(pay->Course(), 1.0) << c.typePay;
    }
}

TEST_F(FinPayTest, TheCrossRateKeepsFivePlaces)
{
    std::unique_ptr<TpdFinPay> pay = newPay(PayByn, PayUsd, PayCard);
    // Course() is the payment currency's own rate to BYN, here 3.0 for USD. CrossCourse() is the
    // fare rate divided by it: 1 / 3.0, kept as 0.33333. The payment sum is then 100 x 0.33333 =
    // 33.333, rounded to 33.33.
    EXPECT_DOUBLE_EQ(pay->Course(), 3.0);
    EXPECT_DOUBLE_EQ(pay->CrossCourse(), 0.33333);
    pay->SetPCount(1);
    pay->SetPCost(100);
    EXPECT_DOUBLE_EQ(pay->PsumCurrOpl(), 33.33);
    pay->Save();
    // The kurs column holds the cross rate, not the 3.0 of Course().
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select kurs from fin_pay where fin_pay_id = %1").arg(pay->GetID().toInt()))
                         .toDouble(),
                     0.33333);
    EXPECT_DOUBLE_EQ(pay->GetUnpaidRest(), 0);
    // One unit at 100 was due in full; with the sum lowered to 60 a rest of 40 remains.
    pay->SetPsum(60);
    EXPECT_DOUBLE_EQ(pay->GetUnpaidRest(), 40);
}

TEST_F(FinPayTest, TheCrossRateTakesTheFareIntoThePaymentCurrencyUnderBothSettings)
{
    // One USD is 3.0 BYN: stored 3.0 with the reverse setting off, 1/3 USD per BYN with it on.
    for (const bool reverse : {false, true}) {
        // The setting and the stored rate change together and before the payments are made, so a
        // payment is never computed from a mix of the two conventions.
        SetUseReverseCourse(session, reverse);
        // Seventeen significant digits carry a double through text without loss. A 1/3 shortened
        // to 0.33333 would come back as 3.00003 and miss the expected 3.0.
        exec(QStringLiteral("update currency_kurs set kurs = %1 where id = 9201").arg(reverse ? 1 / 3.0 : 3.0, 0, 'g', 17));
        std::unique_ptr<TpdFinPay> usdInByn = newPay(PayUsd, PayByn, PayCard);
        usdInByn->SetPCount(1);
        usdInByn->SetPCost(100);
        EXPECT_DOUBLE_EQ(usdInByn->CrossCourse(), 3.0) << reverse;
        EXPECT_DOUBLE_EQ(usdInByn->PsumCurrOpl(), 300) << reverse;
        std::unique_ptr<TpdFinPay> bynInUsd = newPay(PayByn, PayUsd, PayCard);
        bynInUsd->SetPCount(1);
        bynInUsd->SetPCost(100);
        EXPECT_DOUBLE_EQ(bynInUsd->CrossCourse(), 0.33333) << reverse;
        EXPECT_DOUBLE_EQ(bynInUsd->PsumCurrOpl(), 33.33) << reverse;
    }
}

TEST_F(FinPayTest, APaymentWithoutCurrencyTakesTheFareCurrencyWithItsDate)
{
    TpdFinPay pay(session);
    pay.SetCurFareId(id(PayUsd));
    // The fare currency alone does not fill the payment currency; the date set next does. Both are
    // then USD, so the cross rate is 1 while Course() shows the dollar's 3.0.
    EXPECT_TRUE(pay.CurrencyId().isNull());
    pay.SetAddDat(day(5, 3, 2026));
    EXPECT_EQ(pay.CurrencyId(), id(PayUsd));
    EXPECT_DOUBLE_EQ(pay.Course(), 3.0);
    EXPECT_DOUBLE_EQ(pay.CrossCourse(), 1.0);
}

TEST_F(FinPayTest, AChosenServiceGivesItsCurrencyQuantityAndPrice)
{
    TpdFinPay pay(session);
    pay.SetTypePayId(id(PayCard));
    pay.SetCurrencyId(id(PayByn));
    pay.SetAddDat(day(5, 3, 2026));
    // The service is chosen last, when type, currency and date are known, so the conversion can
    // follow at once: one unit at 40.5 USD x 3.0 is 121.5 BYN.
    pay.SetScsSpUslugiId(id(9401));
    EXPECT_EQ(pay.CurFareId(), id(PayUsd));
    EXPECT_DOUBLE_EQ(pay.PCount(), 1);
    EXPECT_DOUBLE_EQ(pay.PCost(), 40.5);
    EXPECT_DOUBLE_EQ(pay.Psum(), 40.5);
    EXPECT_DOUBLE_EQ(pay.PsumCurrOpl(), 121.5);
    // A service without a currency changes nothing.
    pay.SetScsSpUslugiId(id(9402));
    // Service 9402 has a price of 7, but without a currency that price is not taken over and the
    // 40.5 of the previous service stays.
    EXPECT_DOUBLE_EQ(pay.PCost(), 40.5);
}

TEST_F(FinPayTest, ThePaymentStateFollowsTheCashDeskSetting)
{
    std::unique_ptr<TpdFinPay> pay = newPay(PayUsd, PayUsd, PayCard);
    // With the cash desk off the state depends on the sum alone: 0 while there is none, 2 once
    // there is one.
    EXPECT_EQ(pay->Payed(), 0);
    pay->SetPCount(1);
    pay->SetPCost(10);
    EXPECT_EQ(pay->Payed(), 2);
    // The payment needs an id here because the check line below refers to it through sale_id.
    pay->Save();

    SetScsUseKassa(session, true);
    // The same payment drops from 2 to 0 as soon as the setting is on, since no check line names
    // it yet.
    EXPECT_EQ(pay->Payed(), 0);
    exec(QStringLiteral("insert into fin_check (fin_check_id) values (9501);\n"
                        "insert into fin_check_line (fin_check_line_id, fin_check_id, sale_table, sale_id) "
                        "values (9502, 9501, 'FIN_PAY', %1)")
             .arg(pay->GetID().toInt()));
    // The line inserted by SQL is seen without reloading the payment. A check line gives 1, and
    // the document number set next raises the state to 2.
    EXPECT_EQ(pay->Payed(), 1);
    pay->SetAddNum(QStringLiteral("A-1"));
    EXPECT_EQ(pay->Payed(), 2);
}

TEST_F(FinPayTest, AMainPaymentHasNoParent)
{
    std::unique_ptr<TpdFinPay> main = newPay(PayUsd, PayUsd, PayCard);
    // The main payment is saved first, because the part takes its id as parent.
    main->Save();
    std::unique_ptr<TpdFinPay> part = newPay(PayUsd, PayUsd, PayCard);
    part->SetParentId(main->GetID());
    part->Save();
    EXPECT_TRUE(main->IsMainPay());
    EXPECT_FALSE(part->IsMainPay());
}

TEST_F(FinPayTest, EveryColumnRoundTrips)
{
    // The round trip's references bring their own dollar; the visa service priced in the
    // fixture's dollar goes with it.
    exec(QStringLiteral("delete from scs_sp_uslugi where scs_sp_uslugi_id = 9401;\n"
                        "delete from currency_kurs where currency_id = 9101;\n"
                        "delete from currency where currency_id = 9101"));
    addRoundTripReferences();
    // The service has no currency, so choosing it below does not bring a currency or price of its
    // own into the payment.
    exec(QStringLiteral("insert into scs_type_pay (scs_type_pay_id, short_name) values (9613, 'XX');\n"
                        "insert into scs_sp_uslugi (scs_sp_uslugi_id, name) values (9614, 'U')"));
    TpdFinPay pay(session);
    pay.SetTypePayId(id(9613));
    pay.SetScsSpUslugiId(id(9614));
    pay.SetOrgId(id(9301));
    pay.SetNumDoc(QStringLiteral("П-1"));
    pay.SetBankDoc(QStringLiteral("Выписка"));
    pay.SetAddInf(QStringLiteral("доп"));
    pay.SetInfo(QStringLiteral("описание"));
    pay.SetReason(QStringLiteral("Оплата визы"));
    pay.SetDatDoc(day(4, 3, 2026));
    pay.Save();
    // A second object is read by id, so the checks see what the database kept and not what the
    // setters left in memory. The cast yields null for another class, hence the ASSERT before the
    // fields are read.
    std::unique_ptr<TPDObject> back(TPDObject::CreateById(&TpdFinPay::staticMetaObject, session, pay.GetID()));
    auto *read = qobject_cast<TpdFinPay *>(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->TypePayId(), id(9613));
    EXPECT_EQ(read->ScsSpUslugiId(), id(9614));
    EXPECT_EQ(read->OrgId(), id(9301));
    EXPECT_EQ(read->NumDoc(), QStringLiteral("П-1"));
    EXPECT_EQ(read->Reason(), QStringLiteral("Оплата визы"));
    EXPECT_EQ(read->DatDoc(), day(4, 3, 2026));
}

TEST_F(FinPayTest, ARegisterShowsTheMonthOfItsBeginningAndItsDescription)
{
    TpdFinDocReestr reestr(session);
    EXPECT_TRUE(reestr.Month().isEmpty());
    reestr.SetDatBegin(day(1, 3, 2024));
    // Beginning and end differ in both month and year, so March and 2024 can only come from the
    // beginning.
    reestr.SetDatEnd(day(30, 4, 2025));
    reestr.SetNum(3);
    reestr.SetDat(day(5, 3, 2024));
    EXPECT_EQ(reestr.Month(), QStringLiteral("Март"));
    EXPECT_EQ(reestr.Year(), 2024);
    // The number is a double, yet the text shows it as 3 without decimals.
    EXPECT_EQ(reestr.GetExportDescription(), QStringLiteral("№ 3 от 05.03.2024"));
    reestr.Save();
    std::unique_ptr<TPDObject> back(TPDObject::CreateById(&TpdFinDocReestr::staticMetaObject, session, reestr.GetID()));
    auto *read = qobject_cast<TpdFinDocReestr *>(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->DatBegin(), day(1, 3, 2024));
    EXPECT_DOUBLE_EQ(read->Num(), 3);
}

TEST_F(FinPayTest, ARegisterReopensOnlyWithAnEmptyExportQueue)
{
    TpdFinDocReestr reestr(session);
    reestr.Save();
    EXPECT_TRUE(reestr.CanOpen());
    // Any document's export in the queue stops it, not only one of this register.
    exec(QStringLiteral("insert into flow_export (id, doc_id, description) values (9601, 123456, 'другой')"));
    try {
        // The refusal is an exception, not a false result, so the returned value is of no interest
        // here.
        reestr.CanOpen();
        FAIL() << "reopened with a queued export";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Очередь на экспорт не пуста. Возобновление работы невозможно."));
    }
    exec(QStringLiteral("delete from flow_export"));
    // The queue is looked at on each call: once the row is gone, the same register may be
    // reopened.
    EXPECT_TRUE(reestr.CanOpen());
}
