// Banks, the bank accounts of organisations and correspondent accounts.
#pragma once

#include "sprstd_bound.h"

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TpdCity;
class TpdCountry;
class TpdCurrency;
class TpdOrg;
Q_MOC_INCLUDE(<refbooks/sprstd_city.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_country.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

// A bank. Its code is its own Kod, also its key; choosing a city takes the city's country.
// The city and the country are held by id.
class TpdBanks : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Банки")
    Q_PROPERTY(QString Adress READ Adress WRITE SetAdress)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString Swift READ Swift WRITE SetSwift)
    Q_PROPERTY(TObjectID CityId READ CityId WRITE SetCityId)
    Q_PROPERTY(TObjectID CountryId READ CountryId WRITE SetCountryId)
    Q_PROPERTY(int IsKorrBank READ IsKorrBank WRITE SetIsKorrBank)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString AdressEng READ AdressEng WRITE SetAdressEng)
    Q_PROPERTY(QString NameEng READ NameEng WRITE SetNameEng)
    Q_PROPERTY(QString Bik READ Bik WRITE SetBik STORED false)
    Q_PROPERTY(QString CityName READ CityName STORED false)
    Q_PROPERTY(QString CityNameLat READ CityNameLat STORED false)
    Q_PROPERTY(QString CountryName READ CountryName STORED false)
    Q_PROPERTY(QString CountryNameLat READ CountryNameLat STORED false)
    Q_PROPERTY(TpdCity *City READ GetCity STORED false)
    Q_PROPERTY(TpdCountry *Country READ GetCountry STORED false)
public:
    Q_INVOKABLE explicit TpdBanks(TFWObject *owner = nullptr);

    // The names of the bank's city and country, read from their books.
    QString CityName();
    QString CityNameLat();
    QString CountryName();
    QString CountryNameLat();
    // The city and the country as read-only reference objects, loaded on first use and
    // again when the id changes.
    TpdCity *GetCity();
    TpdCountry *GetCountry();

    QString Adress() const { return m_adress; }
    void SetAdress(const QString &v) { SetStringField(m_adress, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    QString Swift() const { return m_swift; }
    void SetSwift(const QString &v) { SetStringField(m_swift, v); }
    TObjectID CityId() const { return m_cityId; }
    // On an idle bank a new city brings its country.
    void SetCityId(TObjectID v);
    TObjectID CountryId() const { return m_countryId; }
    void SetCountryId(TObjectID v) { SetIDField(m_countryId, v); }
    int IsKorrBank() const { return m_isKorrBank; }
    void SetIsKorrBank(int v) { SetIntegerField(m_isKorrBank, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    QString AdressEng() const { return m_adressEng; }
    void SetAdressEng(const QString &v) { SetStringField(m_adressEng, v); }
    QString NameEng() const { return m_nameEng; }
    void SetNameEng(const QString &v) { SetStringField(m_nameEng, v); }
    // Shown by the banks list, never stored.
    QString Bik() const { return m_bik; }
    void SetBik(const QString &v) { m_bik = v; }

    QVariant GetKodValue() const override { return m_kod; }
    void AssignKod(const QVariant &key) override { SetKod(key.toString()); }
    // Fails with "Код не уникален." when another bank has the code; an empty code is not
    // checked.
    void CheckKod() override;

private:
    QString m_adress;
    QString m_name;
    QString m_kod;
    QString m_swift;
    TObjectID m_cityId;
    TObjectID m_countryId;
    TpdCity *m_city = nullptr;
    TpdCountry *m_country = nullptr;
    int m_isKorrBank = 0;
    QString m_shortName;
    QString m_adressEng;
    QString m_nameEng;
    QString m_bik;
};

// An account of an organisation at a bank. Its code is the number, "/" and its bank's code,
// rebuilt while the account is idle. The correspondent fields are not stored.
class TpdOrgBankAcc : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Банковские счета организации")
    Q_PROPERTY(QString BankAcc READ BankAcc WRITE SetBankAcc)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID OrgId READ GetOrgId WRITE SetOrgId)
    Q_PROPERTY(TObjectID CurrencyId READ GetCurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TObjectID BankId READ GetBankId WRITE SetBankId)
    Q_PROPERTY(TpdOrg *Org READ GetOrg)
    Q_PROPERTY(TpdBanks *Bank READ GetBank)
    Q_PROPERTY(QString BankAccKor READ BankAccKor WRITE SetBankAccKor STORED false)
    Q_PROPERTY(TObjectID BankKorrId READ GetBankKorrId WRITE SetBankKorrId STORED false)
    Q_PROPERTY(TpdBanks *BankKorr READ GetBankKorr)
    Q_PROPERTY(QString BankKod READ BankKod WRITE SetBankKod STORED false)
    Q_PROPERTY(QString BankName READ BankName WRITE SetBankName STORED false)
    Q_PROPERTY(QString BankShortName READ BankShortName STORED false)
    Q_PROPERTY(QString BankSwift READ BankSwift STORED false)
    Q_PROPERTY(QString BankAdress READ BankAdress STORED false)
    Q_PROPERTY(QString BankCityName READ BankCityName STORED false)
    Q_PROPERTY(QString BankCountryName READ BankCountryName STORED false)
    Q_PROPERTY(QString BankKorrKod READ BankKorrKod STORED false)
    Q_PROPERTY(QString BankKorrName READ BankKorrName STORED false)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod STORED false)
    Q_PROPERTY(TpdCurrency *Currency READ GetCurrency STORED false)
public:
    Q_INVOKABLE explicit TpdOrgBankAcc(TFWObject *owner = nullptr);

    // The bank's details as the account lists show them. A code or name written here is not
    // stored: it is kept as the text typed (TypedBankText) for the window that looks the bank up.
    QString BankKod();
    void SetBankKod(const QString &v) { m_typed = v; }
    QString BankName();
    void SetBankName(const QString &v) { m_typed = v; }
    QString TypedBankText() const { return m_typed; }
    QString BankShortName();
    QString BankSwift();
    QString BankAdress();
    QString BankCityName();
    QString BankCountryName();
    QString BankKorrKod();
    QString BankKorrName();
    QString CurrencyKod();

    // The first account of the organisation in the currency (or without one); 0 when none.
    static TObjectID GetIdByOrgAndCurrency(TDMSession *session, TObjectID orgId, TObjectID currencyId);
    static TpdOrgBankAcc *CreateByOrgAndCurrency(TFWObject *owner, TObjectID orgId, TObjectID currencyId);
    bool LoadByAccount(const QString &account);

    QString BankAcc() const { return m_bankAcc; }
    // The typed number: on a reference an empty text clears the account, another loads the
    // account of that number.
    void SetBankAcc(const QString &v);
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    TObjectID GetOrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *GetOrg();
    TObjectID GetCurrencyId() const { return m_currencyId; }
    void SetCurrencyId(TObjectID v) { SetIDField(m_currencyId, v); }
    // The account's currency as a read-only reference object, loaded on first use.
    TpdCurrency *GetCurrency();
    TObjectID GetBankId() { return ReferenceID(m_bankId, m_bank); }
    void SetBankId(TObjectID v);
    TpdBanks *GetBank() { return GetReference(m_bank, m_bankId); }
    QString BankAccKor() const { return m_bankAccKor; }
    void SetBankAccKor(const QString &v) { m_bankAccKor = v; }
    TObjectID GetBankKorrId() { return ReferenceID(m_bankKorrId, m_bankKorr); }
    void SetBankKorrId(TObjectID v) { SetReference(m_bankKorrId, m_bankKorr, v); }
    TpdBanks *GetBankKorr() { return GetReference(m_bankKorr, m_bankKorrId); }

    // The pair [BankAcc, CurrencyId].
    QVariant GetKodValue() const override;
    bool LoadByKodValue(const QVariant &key) override;

private:
    void rebuildKod();

    QString m_bankAcc;
    QString m_name;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_bankId;
    TpdBanks *m_bank = nullptr;
    QString m_bankAccKor;
    TObjectID m_bankKorrId;
    TpdBanks *m_bankKorr = nullptr;
    QString m_typed;
};

// A correspondent account: the bank (and optionally an account) of a beneficiary, the
// correspondent bank and the number there. Its code is AccCorr/bank code/SWIFT.
class TpdBankAccCorr : public TpdBaseNsi
{
    Q_OBJECT
    Q_PROPERTY(TObjectID BankID READ BankID WRITE SetBankID)
    Q_PROPERTY(TObjectID BankAccID READ BankAccID WRITE SetBankAccID)
    Q_PROPERTY(TObjectID BankCorrID READ BankCorrID WRITE SetBankCorrID)
    Q_PROPERTY(QString AccCorr READ AccCorr WRITE SetAccCorr)
    Q_PROPERTY(TpdBanks *Bank READ Bank)
    Q_PROPERTY(TpdOrgBankAcc *BankAcc READ BankAcc)
    Q_PROPERTY(TpdBanks *BankCorr READ BankCorr)
    Q_PROPERTY(QString BankName READ BankName STORED false)
    Q_PROPERTY(QString BankCorrName READ BankCorrName STORED false)
    Q_PROPERTY(QString BankAccNumber READ BankAccNumber STORED false)
public:
    Q_INVOKABLE explicit TpdBankAccCorr(TFWObject *owner = nullptr);

    QString BankName() { return Bank() ? Bank()->Name() : QString(); }
    QString BankCorrName() { return BankCorr() ? BankCorr()->Name() : QString(); }
    QString BankAccNumber() { return BankAcc() ? BankAcc()->BankAcc() : QString(); }

    TObjectID BankID() { return ReferenceID(m_bankId, m_bank); }
    void SetBankID(TObjectID v);
    TObjectID BankAccID() { return ReferenceID(m_bankAccId, m_bankAcc); }
    void SetBankAccID(TObjectID v);
    TObjectID BankCorrID() { return ReferenceID(m_bankCorrId, m_bankCorr); }
    void SetBankCorrID(TObjectID v);
    QString AccCorr() const { return m_accCorr; }
    void SetAccCorr(const QString &v);
    TpdBanks *Bank() { return GetReference(m_bank, m_bankId); }
    TpdOrgBankAcc *BankAcc() { return GetReference(m_bankAcc, m_bankAccId); }
    TpdBanks *BankCorr() { return GetReference(m_bankCorr, m_bankCorrId); }

private:
    void rebuildKod();

    TObjectID m_bankId;
    TpdBanks *m_bank = nullptr;
    TObjectID m_bankAccId;
    TpdOrgBankAcc *m_bankAcc = nullptr;
    TObjectID m_bankCorrId;
    TpdBanks *m_bankCorr = nullptr;
    QString m_accCorr;
};

class TpdBanksList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBanksList(TFWObject *owner = nullptr);
    // The banks of a named text of the table bank ("CreateLikeKod", "CreateLikeName",
    // "CreateLikeSwift") for the typed text, upper-cased.
    static TpdBanksList *CreateLike(TFWObject *owner, const QString &queryName, const QString &text);
    TpdBanks *Current() const { return static_cast<TpdBanks *>(GetCurrent()); }
};

class TpdOrgBankAccList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOrgBankAccList(TFWObject *owner = nullptr);
    static TpdOrgBankAccList *CreateByOrg(TFWObject *owner, TObjectID orgId);
    static TpdOrgBankAccList *CreateByBank(TFWObject *owner, TObjectID bankId);
    static TpdOrgBankAccList *CreateByOrgCurrency(TFWObject *owner, TObjectID orgId, TObjectID currencyId);
    static TpdOrgBankAccList *CreateByBankKod(TFWObject *owner, const QString &bankKod, TObjectID currencyId,
                                              TObjectID orgId);
    TpdOrgBankAcc *Current() const { return static_cast<TpdOrgBankAcc *>(GetCurrent()); }
    TpdOrgBankAcc *GetItemAt(int index) const { return static_cast<TpdOrgBankAcc *>(Item(index)); }
};

class TpdBankAccCorrList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBankAccCorrList(TFWObject *owner = nullptr);
};

class TSQLpdBanks : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdBanks(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bank"); }
    QString IdFieldName() const override { return QStringLiteral("bank_id"); }
};

// Every account query leaves out the rows in a deleted state.
class TdmOrgBankAcc : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmOrgBankAcc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("org_bank_acc"); }
    QString IdFieldName() const override { return QStringLiteral("bank_acc_id"); }

    void OpenByOrg(TObjectID orgId);
    void OpenByBank(TObjectID bankId);
    void OpenByAccount(const QString &account);
    void OpenByOrgCurrency(TObjectID orgId, TObjectID currencyId);
    void OpenByAccountCurrency(const QString &account, TObjectID currencyId);
    void OpenByBankKod(const QString &bankKod, TObjectID currencyId, TObjectID orgId);

private:
    void openAccounts(const QString &condition, const TBoundValues &values);
};

class TdmBankAccCorr : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmBankAccCorr(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bank_acc_corr"); }
    QString IdFieldName() const override { return QStringLiteral("bank_acc_corr_id"); }
};

void RegisterBankClasses();
