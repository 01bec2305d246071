// Banks, organisations' accounts and correspondent accounts on Firebird.
#include "org_fixture.h"

#include <refbooks/sprstd_bank.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_path.h>

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_currency.h>

#include <memory>

using zelmar::testing::OrgTest;

namespace {

// Saves banks and accounts in one call each and hands back their ids, so the tests can link rows
// without keeping the objects.
class Banks
{
public:
    explicit Banks(TDMSession *s)
        : session(s)
    {
    }
    TObjectID bank(const QString &kod, const QString &swift = QString())
    {
        TpdBanks b(session);
        // The name joins the code and the SWIFT, so a bank saved without a code still gets a name
        // of its own.
        b.SetName(QStringLiteral("Банк ") + kod + swift);
        b.SetKod(kod);
        b.SetSwift(swift);
        b.Save();
        return b.GetID();
    }
    // A null bank or currency is stored as such; the tests use this for accounts open to any
    // currency.
    TObjectID account(TObjectID org, const QString &number, TObjectID bank = TObjectID(),
                      TObjectID currency = TObjectID())
    {
        TpdOrgBankAcc a(session);
        a.SetOrgId(org);
        a.SetBankId(bank);
        a.SetCurrencyId(currency);
        a.SetBankAcc(number);
        a.Save();
        return a.GetID();
    }
    TDMSession *session;
};

// Checks how an account's code is put together: the account number, a slash and the code of its
// bank.
TEST_F(OrgTest, BankAccountCodes)
{
    Banks b(session);
    const TObjectID bank153 = b.bank(QStringLiteral("153"), QStringLiteral("AKBBBY2X"));
    const TObjectID noCode = b.bank(QString(), QStringLiteral("PJCBBY2X"));
    const TObjectID corr = b.bank(QStringLiteral("900"), QStringLiteral("ABCDUS33"));
    const TObjectID corr2 = b.bank(QStringLiteral("901"), QStringLiteral("COBADEFFXXX"));
    struct Case
    {
        TObjectID bank;
        const char *kod;
    };
    // A bank without a code and no bank at all give the same result: the slash stays with nothing
    // after it.
    for (const Case &c : {Case{bank153, "301/153"}, Case{noCode, "301/"}, Case{TObjectID(), "301/"}}) {
        TpdOrgBankAcc acc(session);
        acc.SetBankId(c.bank);
        acc.SetBankAcc(QStringLiteral("301"));
        EXPECT_EQ(acc.Kod(), QString::fromLatin1(c.kod));
    }
    TpdBankAccCorr ca(session);
    ca.SetAccCorr(QStringLiteral("302"));
    ca.SetBankID(bank153);
    ca.SetBankCorrID(corr);
    // The middle part is the code of the account's own bank, but the last part is the SWIFT of the
    // correspondent bank, not its code 900.
    EXPECT_EQ(ca.Kod(), QStringLiteral("302/153/ABCDUS33"));
    ca.SetBankCorrID(corr2);
    // The code has been read once already, so this also shows that it follows a changed
    // correspondent, and that an eleven-character SWIFT is kept whole.
    EXPECT_EQ(ca.Kod(), QStringLiteral("302/153/COBADEFFXXX"));
    ca.Save();
    // A fresh object proves that the code can be rebuilt from the saved row alone.
    TpdBankAccCorr loaded(session);
    loaded.Load(ca.GetID());
    EXPECT_EQ(loaded.Kod(), QStringLiteral("302/153/COBADEFFXXX"));
}

TEST_F(OrgTest, BankAccountsOfAnOrganisationByCurrency)
{
    Banks b(session);
    exec(QStringLiteral("insert into currency (currency_id, kod, name) values (1, 'USD', 'Доллар')"));
    exec(QStringLiteral("insert into currency (currency_id, kod, name) values (2, 'EUR', 'Евро')"));
    const TObjectID o = org(QStringLiteral("Счета"));
    const TObjectID usd = b.account(o, QStringLiteral("100"), TObjectID(), TObjectID::fromInt(1));
    const TObjectID eur = b.account(o, QStringLiteral("200"), TObjectID(), TObjectID::fromInt(2));
    // Has no currency and is therefore expected in the list of every currency asked for below.
    const TObjectID any = b.account(o, QStringLiteral("300"));
    // Same currency but another organisation: it must not turn up in any of the lists.
    b.account(org(QStringLiteral("Другая")), QStringLiteral("400"), TObjectID(), TObjectID::fromInt(1));

    auto ids = [&](TObjectID currency) {
        std::unique_ptr<TpdOrgBankAccList> list(TpdOrgBankAccList::CreateByOrgCurrency(session, o, currency));
        QList<qint64> out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->GetItemAt(i)->GetID().raw;
        // Sorted on both sides of the comparison, so the test does not depend on the order in
        // which the list returns its rows.
        std::sort(out.begin(), out.end());
        return out;
    };
    QList<qint64> all{usd.raw, eur.raw, any.raw};
    std::sort(all.begin(), all.end());
    // A null currency means no filter: all three accounts of the organisation come back.
    EXPECT_EQ(ids(TObjectID()), all);
    // Currency 1 brings its own account 100 and the currency-free 300, but not 200, which is in
    // currency 2.
    QList<qint64> inUsd{usd.raw, any.raw};
    std::sort(inUsd.begin(), inUsd.end());
    EXPECT_EQ(ids(TObjectID::fromInt(1)), inUsd);
    const TObjectID first = TpdOrgBankAcc::GetIdByOrgAndCurrency(session, o, TObjectID::fromInt(2));
    // Both the account in currency 2 and the one without a currency fit, and the test does not fix
    // which is found first.
    EXPECT_TRUE(first == eur || first == any);
    std::unique_ptr<TpdOrgBankAcc> made(TpdOrgBankAcc::CreateByOrgAndCurrency(session, o, TObjectID::fromInt(2)));
    EXPECT_TRUE(made->GetID() == eur || made->GetID() == any);
    // An organisation that does not exist gives a null id, not an exception.
    EXPECT_TRUE(TpdOrgBankAcc::GetIdByOrgAndCurrency(session, TObjectID::fromInt(99), TObjectID()).isNull());

    TpdOrgBankAcc byKey(session);
    // The key is a pair in this order: account number, then currency id.
    EXPECT_TRUE(byKey.LoadByKodValue(QVariantList{QStringLiteral("100"), QVariant::fromValue(TObjectID::fromInt(1))}));
    EXPECT_EQ(byKey.GetID(), usd);
    std::unique_ptr<TpdOrgBankAccList> byKod(
        TpdOrgBankAccList::CreateByBankKod(session, QString(), TObjectID::fromInt(1), o));
    // One account is expected here, whereas the list by organisation and currency held two for the
    // same currency.
    EXPECT_EQ(byKod->Count(), 1);
}

// An account whose state counts as deleted stays in the table but must be missing from every way
// of finding it tried here.
TEST_F(OrgTest, BankAccountInADeletedStateIsNeverReturned)
{
    Banks b(session);
    const TObjectID o = org(QStringLiteral("Удаления"));
    const TObjectID bank = b.bank(QStringLiteral("153"));
    b.account(o, QStringLiteral("500"), bank);
    const TObjectID gone = b.account(o, QStringLiteral("501"), bank);
    exec(QStringLiteral("insert into flow_condition (flow_condition_id, name, type_condition, type_object) "
                        "values (3, 'Удалена', 1, 2)"));
    // The state is set by a statement after the account was saved, so the row itself is still
    // there for the lookups to skip.
    exec(QStringLiteral("update org_bank_acc set condition_id = 3 where bank_acc_id = %1").arg(IDToStr(gone)));
    std::unique_ptr<TpdOrgBankAccList> ofOrg(TpdOrgBankAccList::CreateByOrg(session, o));
    // Two accounts were saved for this organisation and bank; only 500 may remain in either list.
    EXPECT_EQ(ofOrg->Count(), 1);
    std::unique_ptr<TpdOrgBankAccList> ofBank(TpdOrgBankAccList::CreateByBank(session, bank));
    EXPECT_EQ(ofBank->Count(), 1);
    TpdOrgBankAcc acc(session);
    EXPECT_FALSE(acc.LoadByAccount(QStringLiteral("501")));
    // The control case: the lookup by number does work for an account that is not deleted.
    EXPECT_TRUE(acc.LoadByAccount(QStringLiteral("500")));
}

// Typing a number into a referenced account looks up another account; it does not rename the one
// referred to.
TEST_F(OrgTest, BankAccountNumberTypedIntoAReference)
{
    Banks b(session);
    const TObjectID o = org(QStringLiteral("Ссылки"));
    const TObjectID first = b.account(o, QStringLiteral("600"));
    const TObjectID second = b.account(o, QStringLiteral("601"));
    TpdBankAccCorr holder(session);
    holder.SetBankAccID(first);
    TpdOrgBankAcc *ref = holder.BankAcc();
    ASSERT_EQ(ref->GetID(), first);
    ref->SetBankAcc(QStringLiteral("601"));
    // The same reference object now stands for the second account, found by its number 601.
    EXPECT_EQ(ref->GetID(), second);
    EXPECT_THROW(ref->SetBankAcc(QStringLiteral("нет такого")), EAbort);
    // The unknown number raises EAbort, yet the typed text stays in the field.
    EXPECT_EQ(ref->BankAcc(), QStringLiteral("нет такого"));
    ref->SetBankAcc(QString());
    // Clearing the number drops the reference, and the object must not look modified afterwards.
    EXPECT_FALSE(ref->HasID());
    EXPECT_FALSE(ref->GetModified());
}

TEST_F(OrgTest, BankCityCountryCodeAndBik)
{
    exec(QStringLiteral("insert into country (country_id, name) values (1, 'Беларусь')"));
    exec(QStringLiteral("insert into country (country_id, name) values (2, 'Германия')"));
    exec(QStringLiteral("insert into city (city_id, name, country_id) values (10, 'Минск', 1)"));
    TpdBanks bank(session);
    bank.SetName(QStringLiteral("Беларусбанк"));
    bank.SetKod(QStringLiteral("795"));
    bank.SetSwift(QStringLiteral("AKBBBY2X"));
    bank.SetBik(QStringLiteral("AKBBBY2X"));
    bank.SetCityId(TObjectID::fromInt(10));
    // No country has been set yet: it is taken from the city, Минск, which belongs to country 1.
    EXPECT_EQ(bank.CountryId(), TObjectID::fromInt(1));
    // Deliberately contradicts the city, to show that a country set by hand is saved and not
    // replaced by the city's on loading.
    bank.SetCountryId(TObjectID::fromInt(2));
    bank.Save();
    TpdBanks loaded(session);
    loaded.Load(bank.GetID());
    EXPECT_EQ(loaded.CountryId(), TObjectID::fromInt(2));
    EXPECT_EQ(loaded.CityId(), TObjectID::fromInt(10));
    // The value set above is not there after a reload, unlike the code, the city and the country.
    EXPECT_EQ(loaded.Bik(), QString());
    EXPECT_EQ(loaded.GetKodValue().toString(), QStringLiteral("795"));

    TpdBanks twin(session);
    twin.SetKod(QStringLiteral("795"));
    try {
        // Code 795 is already saved, so the check of this unsaved twin has to fail. FAIL leaves
        // the test by returning, so it does not end in the handler below.
        twin.CheckKod();
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Код не уникален."));
    }
    TpdBanks uncoded(session);
    // Banks without a code are exempt from the uniqueness check.
    EXPECT_NO_THROW(uncoded.CheckKod());
    TpdBanks byKey(session);
    EXPECT_TRUE(byKey.LoadByKodValue(QStringLiteral("795")));
    EXPECT_EQ(byKey.GetID(), bank.GetID());
}

TEST_F(OrgTest, BankAndAccountReferencesReadByPath)
{
    exec(QStringLiteral("insert into country (country_id, name) values (1, 'Беларусь')"));
    exec(QStringLiteral("insert into country (country_id, name) values (2, 'Германия')"));
    exec(QStringLiteral("insert into city (city_id, name, country_id) values (10, 'Минск', 1)"));
    exec(QStringLiteral("insert into city (city_id, name, country_id) values (20, 'Берлин', 2)"));
    exec(QStringLiteral("insert into currency (currency_id, kod, name) values (933, 'BYN', 'Рубль')"));
    TpdBanks bank(session);
    bank.SetKod(QStringLiteral("795"));
    // Only the city is set; the country read by path below has to come from it.
    bank.SetCityId(TObjectID::fromInt(10));
    bank.Save();
    Banks b(session);
    TpdOrgBankAcc account(session);
    // The account is saved without an organisation and then loaded, so its bank and currency are
    // known only by their ids until a path asks for them.
    account.Load(b.account(TObjectID(), QStringLiteral("3012"), bank.GetID(), TObjectID::fromInt(933)));

    EXPECT_EQ(GetPDPropValue(&account, QStringLiteral("Bank.City.Name")).toString(), QStringLiteral("Минск"));
    EXPECT_EQ(GetPDPropValue(&account, QStringLiteral("Bank.Country.Name")).toString(), QStringLiteral("Беларусь"));
    EXPECT_EQ(GetPDPropValue(&account, QStringLiteral("Currency.Kod")).toString(), QStringLiteral("BYN"));
    // another city is read when the id changes; the references are never saved
    account.GetBank()->SetCityId(TObjectID::fromInt(20));
    // The city was already read once through this path, so a reference kept from before would
    // still say Минск; the country has to move with it.
    EXPECT_EQ(GetPDPropValue(&account, QStringLiteral("Bank.City.Name")).toString(), QStringLiteral("Берлин"));
    EXPECT_EQ(GetPDPropValue(&account, QStringLiteral("Bank.Country.Name")).toString(), QStringLiteral("Германия"));
    EXPECT_TRUE(account.GetCurrency()->IsReference);
}

} // namespace
