// The named texts that find persons, banks and accounts by a typed pattern, on Firebird.
#include "org_fixture.h"

#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>

#include <memory>

using zelmar::testing::OrgTest;

namespace {

// The ids of a list, in list order.
QList<qint64> idsOf(TPDList *list)
{
    // The ids keep the list's own order and QList equality compares position by position, so an
    // expectation with two ids also checks the sort order of the named text.
    QList<qint64> ids;
    for (int i = 0; i < list->Count(); ++i)
        ids << list->Item(i)->GetID().toInt();
    return ids;
}

} // namespace

// The rows cross each other on purpose: every filter value used below cuts a pair of matching rows
// down to one. A filter that stopped working would show up as an extra id in the result.
TEST_F(OrgTest, LikeListsOfPersonsBanksAndAccounts)
{
    exec(QStringLiteral("insert into org (org_id, name) values (1, 'ПЕРВАЯ')"));
    exec(QStringLiteral("insert into org (org_id, name) values (2, 'ВТОРАЯ')"));
    exec(QStringLiteral("insert into people (id, name, org_id) values (10, 'Иванов И.И.', 1)"));
    exec(QStringLiteral("insert into people (id, name, org_id) values (11, 'Иванова А.А.', 2)"));
    exec(QStringLiteral("insert into people (id, name, org_id) values (12, 'Петров П.П.', 1)"));
    exec(QStringLiteral("insert into bank (bank_id, kod, name, short_name, swift) values (20, '153', 'Банк один', 'ОДИН', 'AKBBBY2X')"));
    exec(QStringLiteral("insert into bank (bank_id, kod, name, short_name, swift) values (21, '154', 'Банк два', 'ДВА', 'PJCBBY2X')"));
    // Both account numbers contain ABC, while organisation and bank differ. The number alone
    // therefore finds 30 and 31, and either of the other two filters leaves a single account.
    exec(QStringLiteral("insert into org_bank_acc (bank_acc_id, bank_acc, org_id, bank_id) values (30, 'BY01ABC', 1, 20)"));
    exec(QStringLiteral("insert into org_bank_acc (bank_acc_id, bank_acc, org_id, bank_id) values (31, 'BY02ABC', 2, 21)"));
    exec(QStringLiteral("insert into bank_acc_corr (bank_acc_corr_id, acc_corr, bank_id) values (40, '3010ABC', 20)"));
    exec(QStringLiteral("insert into bank_acc_corr (bank_acc_corr_id, acc_corr, bank_id) values (41, '3011ABC', 21)"));

    // Values and parameter names are paired by position, so the two lists must be kept in the same
    // order. The unique_ptr owns the created list, and idsOf copies the ids out before the list is
    // destroyed.
    auto people = [&](const QString &name, qint64 org) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdPeopleList::staticMetaObject, session,
            &TpdPeople::staticMetaObject, QVariantList{name, QVariant::fromValue(TObjectID::fromInt(org))},
            QStringList{QStringLiteral("aName"), QStringLiteral("OrgID")}, QStringLiteral("CreateLikeName")));
        return idsOf(list.get());
    };
    // the pattern inside the name, within the organisation when one is given
    EXPECT_EQ(people(QStringLiteral("ИВАНОВ"), 0), (QList<qint64>{10, 11}));
    // Person 11 matches the text too, but belongs to organisation 2 and drops out. Person 12 is in
    // organisation 1 but does not match the text.
    EXPECT_EQ(people(QStringLiteral("ИВАНОВ"), 1), QList<qint64>{10});
    // No match gives an empty list, not a null pointer, since idsOf reads the result without a
    // check.
    EXPECT_TRUE(people(QStringLiteral("СИДОРОВ"), 0).isEmpty());

    // The caller names the text to run, so one helper covers the search by code, by name and by
    // SWIFT.
    auto banks = [&](const char *query, const QString &text) {
        std::unique_ptr<TpdBanksList> list(TpdBanksList::CreateLike(session, QLatin1String(query), text));
        return idsOf(list.get());
    };
    // "15" is part of both 153 and 154, so a partial code finds both banks, and the third digit
    // then narrows the result to bank 20.
    EXPECT_EQ(banks("CreateLikeKod", QStringLiteral("15")), (QList<qint64>{20, 21}));
    EXPECT_EQ(banks("CreateLikeKod", QStringLiteral("153")), QList<qint64>{20});
    EXPECT_EQ(banks("CreateLikeName", QStringLiteral("два")), QList<qint64>{21});
    // The pattern is typed in lower case and the stored value is PJCBBY2X, so this search must
    // ignore case.
    EXPECT_EQ(banks("CreateLikeSwift", QStringLiteral("pjcb")), QList<qint64>{21});
    // the typed text is a value, never part of the statement
    EXPECT_TRUE(banks("CreateLikeName", QStringLiteral("' or '1'='1")).isEmpty());

    // Three values go with three names, again by position. The bank is given here by its code, not
    // by its id as in the correspondent accounts below.
    auto accounts = [&](const QString &number, const QString &bankKod, qint64 org) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdOrgBankAccList::staticMetaObject, session,
            &TpdOrgBankAcc::staticMetaObject,
            QVariantList{number, bankKod, QVariant::fromValue(TObjectID::fromInt(org))},
            QStringList{QStringLiteral("BankAcc"), QStringLiteral("BankKod"), QStringLiteral("OrgID")},
            QStringLiteral("CreateLikeBankAcc")));
        return idsOf(list.get());
    };
    // A null bank code and organisation id 0 each leave their filter off, so only the number
    // decides.
    EXPECT_EQ(accounts(QStringLiteral("ABC"), QString(), 0), (QList<qint64>{30, 31}));
    // Code 154 belongs to bank 21, which holds account 31; account 30 matches the number but lies
    // in bank 20.
    EXPECT_EQ(accounts(QStringLiteral("ABC"), QStringLiteral("154"), 0), QList<qint64>{31});
    EXPECT_EQ(accounts(QStringLiteral("ABC"), QString(), 1), QList<qint64>{30});

    // The second value is a bank id, and 0 again means any bank. With 21 only account 41 remains,
    // although 3010ABC contains the typed text as well.
    auto corr = [&](const QString &number, qint64 bank) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdBankAccCorrList::staticMetaObject, session,
            &TpdBankAccCorr::staticMetaObject, QVariantList{number, QVariant::fromValue(TObjectID::fromInt(bank))},
            QStringList{QStringLiteral("aName"), QStringLiteral("aBankID")}, QStringLiteral("CreateLikeNameBankID")));
        return idsOf(list.get());
    };
    EXPECT_EQ(corr(QStringLiteral("ABC"), 0), (QList<qint64>{40, 41}));
    EXPECT_EQ(corr(QStringLiteral("ABC"), 21), QList<qint64>{41});
}

// The account is never saved: setting the ids of a bank and a currency is enough for it to show
// their texts.
TEST_F(OrgTest, AccountShowsItsBankAndKeepsTypedText)
{
    exec(QStringLiteral("insert into country (country_id, kod, name, name_lat) values (5, 'BY', 'Беларусь', 'Belarus')"));
    exec(QStringLiteral("insert into city (city_id, kod, name, name_lat, country_id) values (6, 'MSQ', 'Минск', 'Minsk', 5)"));
    exec(QStringLiteral("insert into currency (currency_id, kod, name) values (7, 'USD', 'Доллар')"));
    // The bank row carries both the city and the country, so the account reaches those names in
    // two steps, from its bank id to the bank and from there to 6 and 5.
    exec(QStringLiteral("insert into bank (bank_id, kod, name, city_id, country_id) values (20, '153', 'Банк один', 6, 5)"));
    TpdOrgBankAcc acc(session);
    acc.SetBankId(TObjectID::fromInt(20));
    acc.SetCurrencyId(TObjectID::fromInt(7));
    EXPECT_EQ(acc.BankKod(), QStringLiteral("153"));
    EXPECT_EQ(acc.BankCityName(), QStringLiteral("Минск"));
    EXPECT_EQ(acc.BankCountryName(), QStringLiteral("Беларусь"));
    EXPECT_EQ(acc.GetBank()->CityNameLat(), QStringLiteral("Minsk"));
    EXPECT_EQ(acc.CurrencyKod(), QStringLiteral("USD"));
    // a typed code is kept for the window and changes nothing of the bank
    acc.SetBankKod(QStringLiteral("999"));
    // The typed 999 and the bank's own 153 are held apart: the bank stays the one chosen by
    // SetBankId, and BankKod goes on reading from it.
    EXPECT_EQ(acc.TypedBankText(), QStringLiteral("999"));
    EXPECT_EQ(acc.BankKod(), QStringLiteral("153"));
}
