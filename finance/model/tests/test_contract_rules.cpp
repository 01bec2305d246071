// The rules of the contract on Firebird: the sums and their exact storage, the dates, the
// fixed lists, the texts typed for references, and the composed texts.
#include "finance_fixture.h"

#include <finance/model/fin_contract.h>

#include <core/base/tests/core_test_util.h>
#include <core/model/fw.h>
#include <core/model/fw_pick_object.h>
#include <core/script/fw_script.h>
#include <refbooks/sprstd_currency.h>

#include <memory>

using zelmar::testing::FinanceTest;
using zelmar::testing::failureText;

namespace {

// Contract 101 (number 4, counterparty 9301) with enclosures 111 and 112; contract 102 of
// counterparty 9302.
const char *const Rows = R"(
insert into currency (currency_id, kod, name, round_to) values (9101, 'USD', 'Доллар США', 2);
insert into org (org_id, kod, name) values (9301, 'ALFA', 'Альфа');
insert into org (org_id, kod, name) values (9302, 'BETA', 'Бета');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, org_kontr_id, num_contract, name, rem) values (101, 1, null, 4, '2010-01-10', 9301, '12', 'Поставка', 'Договор');
insert into fin_contract (contract_id, type_zap, parent_id, num, org_kontr_id, name) values (102, 1, null, 5, 9302, 'Аренда');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, org_kontr_id, num_contract, name, rem, psum, psum_nds, psum_doc, day_pay, psum_opl) values (111, 0, 101, 1, '2010-02-01 10:30:00', 9301, '12/1', 'Приложение', 'Прил.', 100, 20, 0, 5, 50);
insert into fin_contract (contract_id, type_zap, parent_id, num, org_kontr_id) values (112, 0, 101, 2, 9301);
)";

} // namespace

TEST_F(FinanceTest, ContractSumsFollowTheSumAndTheRate)
{
    // The setters keep the sums in step: 20% of 100 is 20, which gives 120 with VAT, and a rate
    // lowered to 10 brings them to 10 and 110 without the sum being set again.
    TpdContract contract(session);
    contract.SetPercentNds(20);
    contract.SetPSum(100);
    EXPECT_EQ(contract.PSumNds(), 20);
    EXPECT_EQ(contract.PSumAccount(), 120);
    contract.SetPSumOpl(50);
    // The rest is the paid sum minus the sum with VAT, 50 - 120 = -70, so a negative value is what
    // remains to be paid.
    EXPECT_EQ(contract.PSumOst(), -70);
    contract.SetPercentNds(10);
    EXPECT_EQ(contract.PSumNds(), 10);
    EXPECT_EQ(contract.PSumAccount(), 110);
    // Setting the day of payment resets the paid sum, here from 50 to 0, so code that sets both
    // must set the paid sum last.
    contract.SetDayPay(3);
    EXPECT_EQ(contract.PSumOpl(), 0);

    // Loading: the VAT sum gives the sum with VAT, and the paid sum read after the day of
    // payment stays.
    exec(QString::fromUtf8(Rows));
    TpdContract loaded(session);
    loaded.Load(id(111));
    EXPECT_EQ(loaded.PSumAccount(), 120);
    EXPECT_EQ(loaded.PSumOpl(), 50);
    EXPECT_EQ(loaded.PSumOst(), -70);
}

TEST_F(FinanceTest, ContractMoneyIsStoredExactlyAndComparedRounded)
{
    exec(QString::fromUtf8(Rows));
    // Adding 0.1, 0.2 and 0.3 as doubles gives slightly more than 0.6, so this total is compared
    // further down after rounding and not directly.
    double total = 0;
    for (double part : {0.1, 0.2, 0.3}) {
        std::unique_ptr<TpdContract> enclosure(new TpdContract(session));
        enclosure->SetParentId(id(102));
        // As a script or a grid sets it: through the published property.
        enclosure->setProperty("PSum", part);
        enclosure->Save();
        total += enclosure->PSum();
    }
    // The comparison is made by the server with a decimal literal, so it finds the row only if the
    // stored value is exactly 0.1.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_contract where psum = 0.1")).toInt(), 1);
    // A script's arithmetic leaves binary noise (0.3 - 0.2 is 0.09999999999999998): the
    // stored sum is still 0.1.
    TFWScript script;
    script.SetText(QStringLiteral("PSum = 0.3 - 0.2;"));
    script.Execute();
    TpdContract scripted(session);
    scripted.setProperty("PSum", script.Variable(QStringLiteral("PSum")));
    // This contract has no parent, so it raises the count of rows with 0.1 from one to two but
    // stays out of the sum taken under contract 102.
    scripted.Save();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_contract where psum = 0.1")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select sum(psum) from fin_contract where parent_id = 102")).toString(),
              QStringLiteral("0.600000"));
    TpdCurrency usd(session);
    usd.Load(id(9101));
    // The currency rounds to 2 digits, its round_to, so both sides become 0.60.
    EXPECT_EQ(usd.RoundSum(total), usd.RoundSum(0.6));
    // Halves go away from zero on both sides. 2.675 has no exact double and lies just below the
    // half, yet must give 2.68; 0.125 is an exact half and gives 0.13, where rounding to even
    // would give 0.12.
    const struct
    {
        double value;
        double rounded;
    } cases[] = {{2.675, 2.68}, {-2.675, -2.68}, {-1.006, -1.01}, {0.125, 0.13}};
    for (const auto &c : cases)
        EXPECT_EQ(fwRoundTo(2, c.value), c.rounded) << c.value;
}

TEST_F(FinanceTest, ContractDatesAreStoredThenChecked)
{
    TpdContract contract(session);
    // With no start date yet there is nothing to compare, so the end date is accepted.
    contract.SetDatEnd(day(10, 1, 2024));
    EXPECT_EQ(failureText([&] { contract.SetDatBeg(day(20, 1, 2024)); }),
              QStringLiteral("Начальная дата должна быть меньше конечной"));
    // The setter raises after it has stored the value, so a caller who catches the error still
    // holds the wrong date. The next check relies on this: 15 January is refused against the
    // stored 20 January, and 25 January is accepted.
    EXPECT_EQ(contract.DatBeg(), day(20, 1, 2024));
    EXPECT_EQ(failureText([&] { contract.SetDatEnd(day(15, 1, 2024)); }),
              QStringLiteral("Конечная дата должна быть больше начальной"));
    EXPECT_EQ(contract.DatEnd(), day(15, 1, 2024));
    EXPECT_EQ(failureText([&] { contract.SetDatEnd(day(25, 1, 2024)); }), QString());
    // A date below zero counts as no date and is stored as null.
    contract.SetDatClose(TDateTime(-5));
    EXPECT_TRUE(contract.DatClose().isNull());
    contract.SetDatEnd(TDateTime(-5));
    EXPECT_TRUE(contract.DatEnd().isNull());
}

TEST_F(FinanceTest, ContractListsSetTheirIndexesByText)
{
    TpdContract contract(session);
    // The cases share one contract and depend on their order: an unknown or empty text keeps the
    // index set before it, so 3 stays after the second case and 5 after the fourth. Letter case
    // does not matter.
    const struct
    {
        const char *text;
        int pay;
    } periods[] = {{"ЕЖЕМЕСЯЧНО", 3}, {"раз в век", 3}, {"ежегодно", 5}, {"", 5}};
    for (const auto &p : periods) {
        contract.SetPayPeriodText(QString::fromUtf8(p.text));
        EXPECT_EQ(contract.PayPeriod(), p.pay) << p.text;
    }
    contract.SetDelivePeriodText(QStringLiteral("Еженедельно"));
    EXPECT_EQ(contract.DelivePeriod(), 2);
    EXPECT_EQ(contract.DelivePeriodText(), QStringLiteral("еженедельно"));
    // A -1 stored by an older program reads as no period; other indexes outside the list fail.
    contract.SetDelivePeriod(-1);
    EXPECT_EQ(contract.DelivePeriodText(), QString());
    // The setter takes an index outside the list without complaint; the failure comes later, when
    // the text is read.
    contract.SetPayPeriod(9);
    EXPECT_FALSE(failureText([&] { contract.PayPeriodText(); }).isEmpty());

    contract.SetConditionPayName(QStringLiteral("Ежемесячно"));
    EXPECT_EQ(contract.ConditionPay(), 3);
    contract.SetConditionPayName(QStringLiteral("ежемесячно"));
    EXPECT_EQ(contract.ConditionPay(), 3);
    EXPECT_EQ(contract.ConditionPayName(), QStringLiteral("Ежемесячно"));
    contract.SetConditionPay(4);
    EXPECT_FALSE(failureText([&] { contract.ConditionPayName(); }).isEmpty());

    // The data set works on the contract itself: a name chosen in it changes TypeOpl, and an index
    // set on the contract changes the name it shows.
    contract.TypeOplDataSet()->SetName(QStringLiteral("Предоплата"));
    EXPECT_EQ(contract.TypeOpl(), 1);
    contract.SetTypeOpl(0);
    EXPECT_EQ(contract.TypeOplDataSet()->Name(), QStringLiteral("По факту"));
    EXPECT_EQ(contract.FormulaOrgList().split(QLatin1Char('\n')).size(), 3);
}

TEST_F(FinanceTest, TextsTypedForReferencesLoadByCode)
{
    exec(QString::fromUtf8(Rows));
    TpdContract contract(session);
    // Codes are matched without regard to case, and the getter then returns the stored spelling.
    contract.SetCurrencyKod(QStringLiteral("usd"));
    EXPECT_EQ(contract.CurrencyID().toInt(), 9101);
    EXPECT_EQ(contract.CurrencyKod(), QStringLiteral("USD"));
    // Despite its name the setter expects the organisation's code, while the getter returns its
    // name: BETA goes in and the Russian name comes out.
    contract.SetOrgKontrName(QStringLiteral("beta"));
    EXPECT_EQ(contract.OrgKontrID().toInt(), 9302);
    EXPECT_EQ(contract.OrgKontrName().toUpper(), QStringLiteral("БЕТА"));
    // An unknown code changes nothing and ends the edit silently; an empty one clears.
    EXPECT_TRUE(failureText([&] { contract.SetOrgKontrName(QStringLiteral("GAMMA")); }).startsWith(QLatin1String("<abort>")));
    EXPECT_EQ(contract.OrgKontrID().toInt(), 9302);
    contract.SetCurrencyKod(QString());
    EXPECT_TRUE(contract.CurrencyID().isNull());
    contract.SetOrgName(QStringLiteral("ALFA"));
    EXPECT_EQ(contract.OrgID().toInt(), 9301);
}

TEST_F(FinanceTest, ContractTextsAreComposedFromTheRecordAndItsParent)
{
    // With no contracts stored the numbering starts at 1. This object is not saved, so it does not
    // affect the number of the next one.
    TpdContract onlyOne(session);
    onlyOne.InitNew();
    EXPECT_EQ(onlyOne.Num(), 1);
    exec(QString::fromUtf8(Rows));
    TpdContract first(session);
    first.InitNew();
    // The highest number among the top-level contracts is 5, so the next is 6.
    EXPECT_EQ(first.Num(), 6);
    EXPECT_EQ(first.ContractInfo(), QString());
    first.SetRem(QStringLiteral("Договор"));
    EXPECT_EQ(first.ContractInfo(), QStringLiteral("Договор"));

    TpdContract enclosure(session);
    enclosure.Load(id(111));
    TpdContract contract(session);
    contract.Load(id(101));
    // The code joins the parent's number and the enclosure's own, 4 and 1, into 4.1. The
    // enclosure's date carries a time, 10:30:00, which ContractInfo drops and the longer texts
    // keep; the contract's date has none, so none is printed.
    const struct
    {
        const char *what;
        QString text;
        const char *expected;
    } cases[] = {
        {"Kod", enclosure.Kod(), "4.1"},
        {"contract Kod", contract.Kod(), "4"},
        {"ContractInfo", enclosure.ContractInfo(), "Прил. № 12/1 от 01.02.2010"},
        {"contract ContractInfo", contract.ContractInfo(), "Договор № 12 от 10.01.2010"},
        {"EnclosureOnlyInfo", enclosure.EnclosureOnlyInfo(), "№ 12/1 от 01.02.2010 10:30:00"},
        {"ContractEnclosureName", enclosure.ContractEnclosureName(), "Приложение. Поставка"},
        {"ContractName", enclosure.ContractName(),
         "Договор № 12 от 10.01.2010  Прил. № 12/1 от 01.02.2010 10:30:00 Приложение"},
        {"GetParentNumInfo", enclosure.GetParentNumInfo(), "№ 12 от 10.01.2010"},
        {"GetParentFullInfo", enclosure.GetParentFullInfo(), "№ 12 от 10.01.2010 Поставка"},
        {"GetFullInfo", enclosure.GetFullInfo(), "Приложение № 12/1 от 01.02.2010 10:30:00 "},
        {"GetNumPathInfo", enclosure.GetNumPathInfo(), "№ 12/1 от 01.02.2010 10:30:00/№ 12 от 10.01.2010"},
        {"contract GetParentNumInfo", contract.GetParentNumInfo(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected)) << c.what;

    // A new enclosure takes the next number under its contract and the contract's counterparty.
    TpdContract added(session);
    // The parent must be set before InitNew, which takes the number and the counterparty from it:
    // enclosures 1 and 2 exist under contract 101, so this one becomes 3.
    added.SetParentId(id(101));
    added.InitNew();
    EXPECT_EQ(added.Num(), 3);
    EXPECT_EQ(added.Kod(), QStringLiteral("4.3"));
    EXPECT_EQ(added.OrgKontrID().toInt(), 9301);
    // Moved under a contract of another counterparty, a stored enclosure keeps its parent.
    EXPECT_EQ(failureText([&] { enclosure.SetParentId(id(102)); }), QStringLiteral("Не совпадает организация."));
    // Unlike the date setters, this one checks before it assigns: the enclosure belongs to 9301
    // and contract 102 to 9302, so the old parent stays.
    EXPECT_EQ(enclosure.ParentId().toInt(), 101);
}
