// Banks, the bank accounts of organisations and correspondent accounts.
#include "sprstd_bank.h"

#include "sprstd_city.h"
#include "sprstd_country.h"
#include "sprstd_currency.h"
#include "sprstd_org.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/sql/sql_factory.h>

#include <memory>

namespace {

// The cast is unchecked. It relies on RegisterBankClasses having bound TpdOrgBankAcc to
// TdmOrgBankAcc, and a different mapper bound there must still derive from TdmOrgBankAcc.
TdmOrgBankAcc *accountMapper(TDMSession *session)
{
    return static_cast<TdmOrgBankAcc *>(GetDMObject(session, &TpdOrgBankAcc::staticMetaObject, false));
}

// The common path of the account lists: the callback chooses the query, the rest is the same for
// each. The list is made first because the session is taken from it.
TpdOrgBankAccList *fillAccounts(TFWObject *owner, const std::function<void(TdmOrgBankAcc *)> &open)
{
    auto *list = new TpdOrgBankAccList(owner);
    TdmOrgBankAcc *dm = accountMapper(list->Session());
    open(dm);
    list->Fill(&TpdOrgBankAcc::staticMetaObject, dm);
    return list;
}

// A code built from the parts is stored, never taken as a typed key.
void setOwnKod(TpdBaseNsi *object, const QString &kod)
{
    const bool reference = object->IsReference;
    object->IsReference = false;
    object->SetKod(kod);
    // Puts the caller's setting back, so a reference object reacts to typed codes again after its
    // code was built.
    object->IsReference = reference;
}

// Wraps an id for binding to a query parameter, keeping TObjectID as the stored type.
QVariant id(TObjectID v)
{
    return QVariant::fromValue(v);
}

} // namespace

// ---- banks

TpdBanks::TpdBanks(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

// Choosing a city also sets the country, which is looked up by query. This happens only when the
// id really changes and the object is idle; otherwise the country is left as it is.
void TpdBanks::SetCityId(TObjectID v)
{
    if (!SetIDField(m_cityId, v) || !IsIdle())
        return;
    const QVariant country = v.isNull()
        ? QVariant()
        : NamedScalar(GetSession(), &TpdBanks::staticMetaObject, QStringLiteral("GetCityCountry"), id(v),
              QStringLiteral("CityID"));
    // A null city, or one for which the query finds no country, clears the country, so the old one
    // does not stay beside the new city.
    SetCountryId(country.isValid() && !country.isNull() ? StrToID(country.toString()) : TObjectID());
}

namespace {

// Runs one of the named lookup queries for a bank, passing the id under the given parameter name.
// A null id gives an empty text without a query, and spaces around the result are cut off.
QString bankText(TpdBanks *bank, const char *query, TObjectID value, const char *name)
{
    if (value.isNull())
        return QString();
    return NamedScalar(bank->GetSession(), &TpdBanks::staticMetaObject, QLatin1String(query), id(value),
                       QLatin1String(name))
        .toString()
        .trimmed();
}

} // namespace

// The four name methods keep nothing between calls, so each call with a set id runs its query
// again. They follow a changed id at once and do not create the TpdCity or TpdCountry object.
QString TpdBanks::CityName()
{
    return bankText(this, "GetCityName", m_cityId, "CityID");
}

QString TpdBanks::CityNameLat()
{
    return bankText(this, "GetCityNameLat", m_cityId, "CityID");
}

QString TpdBanks::CountryName()
{
    return bankText(this, "GetCountryName", m_countryId, "CountryID");
}

QString TpdBanks::CountryNameLat()
{
    return bankText(this, "GetCountryNameLat", m_countryId, "CountryID");
}

// Fails when the code is already taken. An empty code and a record with a link id are exempt, and
// a mapper that does not offer IDMBaseNsi leaves the code unchecked.
void TpdBanks::CheckKod()
{
    if (m_kod.isEmpty() || !LinkID().isNull())
        return;
    auto *nsi = dynamic_cast<IDMBaseNsi *>(GetDMObjectOf(GetSession(), this));
    // The record's own id goes along, so that the mapper can tell its row from another one with
    // the same code.
    if (nsi && nsi->KodExists(m_kod, GetID()))
        throw EFWError(QStringLiteral("Код не уникален."));
}

// ---- accounts

TpdOrgBankAcc::TpdOrgBankAcc(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

// Returns the id of the first account in the list, or a null id when there is none. Accounts
// without a currency match as well, so the one returned need not carry the requested currency. The
// list is only a helper and is freed on return.
TObjectID TpdOrgBankAcc::GetIdByOrgAndCurrency(TDMSession *session, TObjectID orgId, TObjectID currencyId)
{
    std::unique_ptr<TpdOrgBankAccList> list(TpdOrgBankAccList::CreateByOrgCurrency(session, orgId, currencyId));
    return list->Count() > 0 ? list->Item(0)->GetID() : TObjectID();
}

TpdOrgBankAcc *TpdOrgBankAcc::CreateByOrgAndCurrency(TFWObject *owner, TObjectID orgId, TObjectID currencyId)
{
    auto *acc = static_cast<TpdOrgBankAcc *>(TPDObject::Create(&TpdOrgBankAcc::staticMetaObject, owner));
    TdmOrgBankAcc *dm = accountMapper(acc->GetSession());
    dm->OpenByOrgCurrency(orgId, currencyId);
    // The result of FetchNext is not passed on: when no account matches, the caller still gets an
    // object, one that no row has filled.
    dm->FetchNext(acc);
    return acc;
}

// Fills this object from the first account with exactly this number, whatever its currency, and
// returns false when there is none. The comparison respects letter case, unlike the one behind
// LoadByKodValue.
bool TpdOrgBankAcc::LoadByAccount(const QString &account)
{
    TdmOrgBankAcc *dm = accountMapper(GetSession());
    dm->OpenByAccount(account);
    return dm->FetchNext(this);
}

TObjectID TpdOrgBankAcc::GetOrgId()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdOrgBankAcc::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

namespace {

// A read-only reference held by id: made on first use, made again when the id moved on.
template<class T>
T *referenceById(TPDObject *owner, T *&field, TObjectID id)
{
    // When the id moves from 5 to 7, the held object still has id 5, so it is deleted and one for
    // 7 is loaded. A pointer from an earlier call must therefore not be kept across a change of
    // the id.
    if (field && field->GetID() != id) {
        delete field;
        field = nullptr;
    }
    if (!field) {
        field = static_cast<T *>(TPDObject::Create(&T::staticMetaObject, owner));
        field->IsReference = true;
        // With a null id the object is made but not loaded, so callers get an empty record and
        // need no null check.
        if (!id.isNull())
            field->Load(id);
    }
    return field;
}

} // namespace

TpdCity *TpdBanks::GetCity()
{
    return referenceById(this, m_city, m_cityId);
}

TpdCountry *TpdBanks::GetCountry()
{
    return referenceById(this, m_country, m_countryId);
}

TpdCurrency *TpdOrgBankAcc::GetCurrency()
{
    return referenceById(this, m_currency, m_currencyId);
}

TpdOrg *TpdOrgBankAcc::GetOrg()
{
    return GetReference(m_org, m_orgId);
}

// Builds the account's code as number, slash, bank code: "123" at bank "77" gives "123/77", and
// without a bank "123/". It has to run after each change of either part, which the two setters see
// to.
void TpdOrgBankAcc::rebuildKod()
{
    const QString bankKod = GetBankId().isNull() ? QString() : GetBank()->Kod();
    setOwnKod(this, m_bankAcc + QLatin1Char('/') + bankKod);
}

// Does more than store the number. On an idle object it rebuilds the code, and if CanReloadByKod
// agrees it treats the number as a search key and replaces the whole record with the account
// found. Outside the idle state it stops after storing the value and setting the modified mark.
void TpdOrgBankAcc::SetBankAcc(const QString &v)
{
    if (v == m_bankAcc)
        return;
    m_bankAcc = v;
    SetModified(true);
    if (!IsIdle())
        return;
    rebuildKod();
    if (!CanReloadByKod())
        return;
    // An emptied number means that no account is chosen. The modified mark set above is taken
    // back, because a cleared record holds nothing to save.
    if (v.isEmpty()) {
        Clear();
        SetModified(false);
    } else if (!LoadByAccount(v)) {
        Abort();
    }
    // The object that holds this account now refers to a different one, so it counts as changed
    // too. The cast gives null when the parent is absent or is not a TPDObject, and then nothing
    // is marked.
    if (auto *holder = qobject_cast<TPDObject *>(TFWObject::Parent()))
        holder->SetModified(true);
}

// The bank's code is part of the account's code, so a new bank means a rebuild, but only while the
// object is idle.
void TpdOrgBankAcc::SetBankId(TObjectID v)
{
    if (SetReference(m_bankId, m_bank, v) && IsIdle())
        rebuildKod();
}

// The key is a list with the account number first and the currency id second. LoadByKodValue reads
// the parts by position, so the order must be changed in both places or in neither.
QVariant TpdOrgBankAcc::GetKodValue() const
{
    return QVariantList{m_bankAcc, QVariant::fromValue(m_currencyId)};
}

bool TpdOrgBankAcc::LoadByKodValue(const QVariant &key)
{
    const QVariantList parts = key.toList();
    TdmOrgBankAcc *dm = accountMapper(GetSession());
    // value() gives an invalid QVariant for a missing part, so a short key searches with an empty
    // number or a default id and does not read past the end of the list.
    dm->OpenByAccountCurrency(parts.value(0).toString(), parts.value(1).value<TObjectID>());
    return dm->FetchNext(this);
}

// ---- correspondent accounts

TpdBankAccCorr::TpdBankAccCorr(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

// Joins the account number, the bank's code and the correspondent bank's Swift, not its code.
// Number "123", bank "77" and Swift "ABC" give "123/77/ABC". Missing parts stay empty but keep
// their slashes, as in "123//", so the positions do not shift.
void TpdBankAccCorr::rebuildKod()
{
    const QString bankKod = BankID().isNull() ? QString() : Bank()->Kod();
    const QString swift = BankCorrID().isNull() ? QString() : BankCorr()->Swift();
    setOwnKod(this, m_accCorr + QLatin1Char('/') + bankKod + QLatin1Char('/') + swift);
}

void TpdBankAccCorr::SetBankID(TObjectID v)
{
    if (SetReference(m_bankId, m_bank, v) && IsIdle())
        rebuildKod();
}

void TpdBankAccCorr::SetBankAccID(TObjectID v)
{
    if (SetReference(m_bankAccId, m_bankAcc, v) && IsIdle())
        rebuildKod();
}

void TpdBankAccCorr::SetBankCorrID(TObjectID v)
{
    if (SetReference(m_bankCorrId, m_bankCorr, v) && IsIdle())
        rebuildKod();
}

// Unlike TpdOrgBankAcc::SetBankAcc, a new number here only rebuilds the code and does not look up
// another record.
void TpdBankAccCorr::SetAccCorr(const QString &v)
{
    if (SetStringField(m_accCorr, v) && IsIdle())
        rebuildKod();
}

// This and the following bank texts are read from the referenced bank at each call, with no copy
// kept here. They turn into empty texts when there is no bank object.
QString TpdOrgBankAcc::BankKod()
{
    return GetBank() ? GetBank()->Kod() : QString();
}

QString TpdOrgBankAcc::BankName()
{
    return GetBank() ? GetBank()->Name() : QString();
}

QString TpdOrgBankAcc::BankShortName()
{
    return GetBank() ? GetBank()->ShortName() : QString();
}

QString TpdOrgBankAcc::BankSwift()
{
    return GetBank() ? GetBank()->Swift() : QString();
}

QString TpdOrgBankAcc::BankAdress()
{
    return GetBank() ? GetBank()->Adress() : QString();
}

// Goes on to TpdBanks::CityName, so it costs a query on each call when the bank has a city.
// BankCountryName works the same way.
QString TpdOrgBankAcc::BankCityName()
{
    return GetBank() ? GetBank()->CityName() : QString();
}

QString TpdOrgBankAcc::BankCountryName()
{
    return GetBank() ? GetBank()->CountryName() : QString();
}

QString TpdOrgBankAcc::BankKorrKod()
{
    return GetBankKorr() ? GetBankKorr()->Kod() : QString();
}

QString TpdOrgBankAcc::BankKorrName()
{
    return GetBankKorr() ? GetBankKorr()->Name() : QString();
}

// Asks for the code by query and not through GetCurrency, so that no TpdCurrency object is created
// and loaded for one text.
QString TpdOrgBankAcc::CurrencyKod()
{
    if (m_currencyId.isNull())
        return QString();
    return NamedScalar(GetSession(), &TpdOrgBankAcc::staticMetaObject, QStringLiteral("GetCurrencyKod"),
                       id(m_currencyId), QStringLiteral("CurrencyID"))
        .toString()
        .trimmed();
}

// ---- lists

TpdBanksList::TpdBanksList(TFWObject *owner)
    : TPDList(owner)
{
}

// The text is put into upper case here, so the named query has to compare it with upper-case
// values if letter case is not to matter. No wildcard is added; it must come with the text or
// stand in the query.
TpdBanksList *TpdBanksList::CreateLike(TFWObject *owner, const QString &queryName, const QString &text)
{
    return static_cast<TpdBanksList *>(TPDList::CreateBySQLFile(&TpdBanksList::staticMetaObject, owner,
                                                                &TpdBanks::staticMetaObject, text.toUpper(),
                                                                QStringLiteral("aName"), queryName));
}

TpdOrgBankAccList::TpdOrgBankAccList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdOrgBankAccList *TpdOrgBankAccList::CreateByOrg(TFWObject *owner, TObjectID orgId)
{
    return fillAccounts(owner, [orgId](TdmOrgBankAcc *dm) { dm->OpenByOrg(orgId); });
}

TpdOrgBankAccList *TpdOrgBankAccList::CreateByBank(TFWObject *owner, TObjectID bankId)
{
    return fillAccounts(owner, [bankId](TdmOrgBankAcc *dm) { dm->OpenByBank(bankId); });
}

TpdOrgBankAccList *TpdOrgBankAccList::CreateByOrgCurrency(TFWObject *owner, TObjectID orgId, TObjectID currencyId)
{
    return fillAccounts(owner, [=](TdmOrgBankAcc *dm) { dm->OpenByOrgCurrency(orgId, currencyId); });
}

TpdOrgBankAccList *TpdOrgBankAccList::CreateByBankKod(TFWObject *owner, const QString &bankKod, TObjectID currencyId,
                                                      TObjectID orgId)
{
    return fillAccounts(owner, [=](TdmOrgBankAcc *dm) { dm->OpenByBankKod(bankKod, currencyId, orgId); });
}

TpdBankAccCorrList::TpdBankAccCorrList(TFWObject *owner)
    : TPDList(owner)
{
}

// ---- mappers

TSQLpdBanks::TSQLpdBanks(TDMSession *session)
    : TdmBaseNsi(session)
{
    // The fields are tied together by name: first the property of TpdBanks, then the column. The
    // names are plain strings, so renaming a property or a column means changing it here too.
    const QMetaObject *c = &TpdBanks::staticMetaObject;
    AddField(c, QStringLiteral("Adress"), QStringLiteral("Adress"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Swift"), QStringLiteral("Swift"));
    AddField(c, QStringLiteral("CityId"), QStringLiteral("city_id"), QStringLiteral("city"));
    AddField(c, QStringLiteral("CountryId"), QStringLiteral("country_id"), QStringLiteral("country"));
    AddField(c, QStringLiteral("IsKorrBank"), QStringLiteral("is_korr_bank"));
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"));
    AddField(c, QStringLiteral("AdressEng"), QStringLiteral("AdressEng"));
    AddField(c, QStringLiteral("NameEng"), QStringLiteral("NameEng"));
}

TdmOrgBankAcc::TdmOrgBankAcc(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdOrgBankAcc::staticMetaObject;
    AddField(c, QStringLiteral("BankAcc"), QStringLiteral("bank_acc"), QString(), 50);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("LinkID"), QStringLiteral("link_id"));
    AddField(c, QStringLiteral("BankId"), QStringLiteral("bank_id"), QStringLiteral("bank"));
}

// Every account query of this mapper passes through here, so NotBlockedCondition is added to each.
// The parentheses keep the caller's condition whole: without them "a or b" followed by "and c"
// would read as "a or (b and c)", and rows matching a would escape the added condition.
void TdmOrgBankAcc::openAccounts(const QString &condition, const TBoundValues &values)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("(") + condition + QStringLiteral(")") + NotBlockedCondition()),
        values);
}

void TdmOrgBankAcc::OpenByOrg(TObjectID orgId)
{
    openAccounts(QStringLiteral("org_id = :ORG_ID"), {{QStringLiteral("ORG_ID"), id(orgId)}});
}

void TdmOrgBankAcc::OpenByBank(TObjectID bankId)
{
    openAccounts(QStringLiteral("bank_id = :BANK_ID"), {{QStringLiteral("BANK_ID"), id(bankId)}});
}

void TdmOrgBankAcc::OpenByAccount(const QString &account)
{
    openAccounts(QStringLiteral("bank_acc = :ACC"), {{QStringLiteral("ACC"), account}});
}

void TdmOrgBankAcc::OpenByOrgCurrency(TObjectID orgId, TObjectID currencyId)
{
    // No currency means any currency, so the currency test is dropped completely.
    if (currencyId.isNull()) {
        OpenByOrg(orgId);
        return;
    }
    // An account whose currency is 0 or null fits every request. Asking for organisation 7 and
    // currency 3 finds its accounts with currency 3, 0 and null, but not those with currency 4.
    openAccounts(QStringLiteral("org_id = :ORG_ID and (currency_id = :CUR_ID or currency_id = 0 or currency_id is null)"),
        {{QStringLiteral("ORG_ID"), id(orgId)}, {QStringLiteral("CUR_ID"), id(currencyId)}});
}

void TdmOrgBankAcc::OpenByAccountCurrency(const QString &account, TObjectID currencyId)
{
    // Both sides are in upper case, so letter case does not matter. The currency must match
    // exactly; accounts without one are not accepted here as they are in OpenByOrgCurrency.
    openAccounts(QStringLiteral("upper(bank_acc) = :ACC and currency_id = :CUR_ID"),
        {{QStringLiteral("ACC"), account.toUpper()}, {QStringLiteral("CUR_ID"), id(currencyId)}});
}

// The currency is a fixed part of the filter, while an empty bank code or a null organisation
// leaves its test out. Each added condition brings its bound value in the same step, so
// placeholders and values stay matched: a bank code without an organisation gives two of each.
void TdmOrgBankAcc::OpenByBankKod(const QString &bankKod, TObjectID currencyId, TObjectID orgId)
{
    QString condition = QStringLiteral("currency_id = :CUR_ID");
    TBoundValues values{{QStringLiteral("CUR_ID"), id(currencyId)}};
    if (!bankKod.isEmpty()) {
        // "in" rather than "=" lets the query work when several banks share the code.
        condition += QStringLiteral(" and bank_id in (select bank_id from bank where kod = :BANK_KOD)");
        values.append({QStringLiteral("BANK_KOD"), bankKod});
    }
    if (!orgId.isNull()) {
        condition += QStringLiteral(" and org_id = :ORG_ID");
        values.append({QStringLiteral("ORG_ID"), id(orgId)});
    }
    openAccounts(condition, values);
}

TdmBankAccCorr::TdmBankAccCorr(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdBankAccCorr::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("BankID"), QStringLiteral("bank_id"), QStringLiteral("bank"));
    AddField(c, QStringLiteral("BankAccID"), QStringLiteral("bank_acc_id"), QStringLiteral("org_bank_acc"));
    // Both BankID and BankCorrID refer to bank: one row joins two banks in different roles.
    AddField(c, QStringLiteral("BankCorrID"), QStringLiteral("bank_corr_id"), QStringLiteral("bank"));
    AddField(c, QStringLiteral("AccCorr"), QStringLiteral("acc_corr"));
}

// Has to run before accounts are opened or loaded, since their methods get the mapper through the
// bindings made here.
void RegisterBankClasses()
{
    RegisterClassOnce(&TpdBanks::staticMetaObject, QStringLiteral("Банки"), &TSQLpdBanks::staticMetaObject);
    RegisterClassOnce(&TpdOrgBankAcc::staticMetaObject, QStringLiteral("Банковские счета организации"),
        &TdmOrgBankAcc::staticMetaObject);
    RegisterClassOnce(&TpdBankAccCorr::staticMetaObject, QStringLiteral("Корреспондентские счета"), &TdmBankAccCorr::staticMetaObject);
}
