// Payment types, the services received and the priced services on Firebird: the lookups by
// short name and key, the code and kind setters, the next child code and the checks before posting.
#include "finance_fixture.h"

#include <finance/model/fin_next_child_kod.h>
#include <finance/model/fin_pd_services.h>

#include <core/base/tests/core_test_util.h>
#include <refbooks/sprstd_currency.h>

#include <memory>

using zelmar::testing::FinanceTest;
using zelmar::testing::failureText;

TEST_F(FinanceTest, PaymentTypesAreFoundByShortNameNameOrCode)
{
    exec(QStringLiteral(
        "insert into scs_type_pay (scs_type_pay_id, kod, short_name, name, code) values (21, 'OLD', 'CA', 'Наличные', 1);\n"
        "insert into scs_type_pay (scs_type_pay_id, short_name, name, code) values (22, 'IN', 'Инвойс', 5);\n"
        // A short name that reads as a number wins over the code of another type.
        "insert into scs_type_pay (scs_type_pay_id, short_name, name, code) values (23, '7', 'Семь', 3);\n"
        "insert into scs_type_pay (scs_type_pay_id, short_name, name, code) values (24, 'EX', 'Обмен', 7);\n"));
    const struct
    {
        const char *key;
        qint64 found;
    } keys[] = {{"5", 22}, {"7", 23}, {"инвойс", 22}, {"ex", 24}, {"9", 0}, {"xyz", 0}};
    for (const auto &k : keys) {
        TpdTypePay type(session);
        EXPECT_EQ(type.LoadByKodValue(QString::fromUtf8(k.key)), k.found != 0) << k.key;
        EXPECT_EQ(type.GetID().toInt(), k.found) << k.key;
    }

    std::unique_ptr<TpdTypePay> cash(TpdTypePay::CreateByShortName(session, QStringLiteral("ca")));
    EXPECT_EQ(cash->GetID().toInt(), 21);
    EXPECT_EQ(cash->GetKodValue().toString(), QStringLiteral("1"));
    // Applied again to the same object it reloads it, and empties it when nothing matches.
    EXPECT_TRUE(cash->LoadByShortName(QStringLiteral("in")));
    EXPECT_EQ(cash->GetID().toInt(), 22);
    QString failure = failureText([&] { EXPECT_FALSE(cash->LoadByShortName(QStringLiteral("zz"))); });
    EXPECT_EQ(failure, QString());
    EXPECT_FALSE(cash->HasID());
    EXPECT_TRUE(cash->ShortName().isEmpty());

    // The code copies the short name into Kod only on an idle object.
    TpdTypePay loaded(session);
    loaded.Load(id(21));
    EXPECT_EQ(loaded.Kod(), QStringLiteral("OLD"));
    loaded.SetCode(2);
    EXPECT_EQ(loaded.Kod(), QStringLiteral("CA"));
}

TEST_F(FinanceTest, TheKindOfAdditionalInformationIsSetByItsText)
{
    TpdTypePay type(session);
    EXPECT_EQ(type.TypeAddInfList().size(), 6);
    EXPECT_EQ(type.TypeAddInfName(), QString());
    const struct
    {
        const char *text;
        double kind;
    } cases[] = {{"Кредитная карточка", 3}, {"Неизвестно", 3}, {"кредитная карточка", 3}, {"Доп. документ", 5},
                 {"", 0}};
    for (const auto &c : cases) {
        type.SetTypeAddInfName(QString::fromUtf8(c.text));
        EXPECT_EQ(type.TypeAddInf(), c.kind) << c.text;
    }
    type.SetTypeAddInf(6);
    EXPECT_FALSE(failureText([&] { type.TypeAddInfName(); }).isEmpty());
}

// One table of parents and children; GetNextChildKod of the services received is the shared
// helper that the articles' tree uses too.
TEST_F(FinanceTest, TheNextChildCodeFollowsTheLargestNumberOfTheChildren)
{
    exec(QStringLiteral(
        "insert into fin_raboty (fin_raboty_id, kod, type_zap) values (1, '03', 1);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id) values (2, '03:01', 0, 1);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id) values (3, '03:09', 0, 1);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap) values (4, '04', 1);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id) values (5, '05:01', 0, 4);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id) values (6, '05:07', 0, 4);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap) values (7, null, 1);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap) values (8, null, 1);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id) values (9, '5', 0, 8);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id) values (10, '10', 0, 8);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap) values (11, '06', 1);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id) values (12, '03:ab', 0, 11);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap) values (13, '03', 1);\n"));
    const struct
    {
        qint64 parent;
        const char *next;
    } cases[] = {
        {1, "03:10"}, {13, "03:02"}, {4, "04:08"}, {7, "02"}, {8, "11"},
        // A child code that is no integer counts 0, and the counter of a parent with children
        // starts at 0.
        {11, "06:01"},
    };
    for (const auto &c : cases) {
        TpdRaboty parent(session);
        parent.Load(id(c.parent));
        QString kod;
        parent.GetNextChildKod(kod);
        EXPECT_EQ(kod, QLatin1String(c.next)) << c.parent;
    }
    const struct
    {
        const char *kod;
        int suffix;
    } suffixes[] = {{"03.04", 4}, {"03:ab", 0}, {"12", 12}, {"01:02.3", 3}, {"", 0}};
    for (const auto &s : suffixes)
        EXPECT_EQ(FinKodSuffix(QLatin1String(s.kod)), s.suffix) << s.kod;
}

TEST_F(FinanceTest, APricedServiceNeedsAUniqueCodeAndACurrencyForItsPrice)
{
    exec(QStringLiteral("insert into currency (currency_id, kod, name, round_to) values (9101, 'USD', 'Доллар США', 2);\n"
                        "insert into scs_sp_uslugi (scs_sp_uslugi_id, kod, name) values (31, 'K1', 'Сбор');\n"));
    const struct
    {
        const char *kod;
        double price;
        qint64 currency;
        qint64 ownId;
        const char *failure;
    } cases[] = {
        {"k1", 0, 0, 0, "Код не уникален."},
        {"K1", 10, 0, 31, "Укажите валюту услуги"},
        {"K1", 0, 0, 31, ""},
        {"K2", 0, 0, 0, ""},
        {"K2", 10, 0, 0, "Укажите валюту услуги"},
        {"K2", 10, 9101, 0, ""},
    };
    for (const auto &c : cases) {
        TpdScsSpUslugi service(session);
        if (c.ownId)
            service.Load(id(c.ownId));
        service.SetKod(QLatin1String(c.kod));
        service.SetPSum(c.price);
        service.SetCurrencyId(id(c.currency));
        EXPECT_EQ(failureText([&] { service.CheckBeforePost(); }), QString::fromUtf8(c.failure))
            << c.kod << " " << c.price;
        // The list form's check before posting is the same.
        EXPECT_EQ(failureText([&] { service.CheckKod(); }), QString::fromUtf8(c.failure));
    }
    TpdScsSpUslugi priced(session);
    priced.SetCurrencyId(id(9101));
    EXPECT_EQ(priced.Currency()->Kod(), QStringLiteral("USD"));
}
