// Organisations: the counterparties of the agency, their parameter values, accounts and people.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TpdOrgTree;
class TpdOrgParams;
class TpdOrgParamsValuesList;
class TpdOrgBankAccList;
class TpdPeopleList;

// An organisation. Its name is kept upper-cased; the details that differ between kinds of
// organisations are parameter values (GetParamValue by the parameter's code) of which the
// common ones are published as properties. The country and the city are held by id; their
// names and the city's letter code are read through the named texts of the table org.
class TpdOrg : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Организация")
    Q_PROPERTY(TObjectID CountryID READ CountryID WRITE SetCountryID)
    Q_PROPERTY(TObjectID CityID READ CityID WRITE SetCityID)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString CountryName READ CountryName)
    Q_PROPERTY(QString CityName READ CityName)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString WholeName READ WholeName WRITE SetWholeName STORED false)
    Q_PROPERTY(QString UNN READ UNN WRITE SetUNN STORED false)
    Q_PROPERTY(QString OKPO READ OKPO WRITE SetOKPO STORED false)
    Q_PROPERTY(QString ZipCode READ ZipCode WRITE SetZipCode STORED false)
    Q_PROPERTY(QString MailAddress READ MailAddress WRITE SetMailAddress STORED false)
    Q_PROPERTY(QString PhoneFax READ PhoneFax WRITE SetPhoneFax STORED false)
    Q_PROPERTY(QString Email READ Email WRITE SetEmail STORED false)
    Q_PROPERTY(QString InfoContakt1 READ InfoContakt1 WRITE SetInfoContakt1 STORED false)
    Q_PROPERTY(QString InfoContakt2 READ InfoContakt2 WRITE SetInfoContakt2 STORED false)
    Q_PROPERTY(QString InfoContakt3 READ InfoContakt3 WRITE SetInfoContakt3 STORED false)
    Q_PROPERTY(QString InfoContakt4 READ InfoContakt4 WRITE SetInfoContakt4 STORED false)
    Q_PROPERTY(QString Licence READ Licence WRITE SetLicence STORED false)
    Q_PROPERTY(QString KodParam READ KodParam STORED false)
    Q_PROPERTY(qint64 KodAgent READ KodAgent STORED false)
    Q_PROPERTY(QString KodAgentStr READ KodAgentStr STORED false)
public:
    Q_INVOKABLE explicit TpdOrg(TFWObject *owner = nullptr);

    // The first organisation of the code (compared upper-cased); no id when none.
    static TpdOrg *CreateByKod(TFWObject *owner, const QString &kod);
    bool LoadByKod(const QString &kod);
    bool LoadByName(const QString &name);
    // Whether no organisation other than the one with the id has the name (upper-cased).
    static bool NameIsFree(TDMSession *session, const QString &name, TObjectID id);

    TObjectID CountryID() const { return m_countryId; }
    void SetCountryID(TObjectID v) { SetIDField(m_countryId, v); }
    TObjectID CityID() const { return m_cityId; }
    void SetCityID(TObjectID v) { SetIDField(m_cityId, v); }
    QString Name() const { return m_name; }
    // A typed name on a reference object reloads it by name; otherwise stored upper-cased.
    void SetName(const QString &v);
    QString CountryName();
    QString CityName();
    // Stored as given, no key entry and no uniqueness check.
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }

    QString WholeName() { return GetParamValue(QStringLiteral("OrgName")); }
    void SetWholeName(const QString &v) { SetParamValue(QStringLiteral("OrgName"), v); }
    QString UNN() { return GetParamValue(QStringLiteral("UNN")); }
    void SetUNN(const QString &v) { SetParamValue(QStringLiteral("UNN"), v); }
    QString OKPO() { return GetParamValue(QStringLiteral("OKPO")); }
    void SetOKPO(const QString &v) { SetParamValue(QStringLiteral("OKPO"), v); }
    QString ZipCode() { return GetParamValue(QStringLiteral("ZipCode")); }
    void SetZipCode(const QString &v) { SetParamValue(QStringLiteral("ZipCode"), v); }
    QString MailAddress() { return GetParamValue(QStringLiteral("MailAddress")); }
    void SetMailAddress(const QString &v) { SetParamValue(QStringLiteral("MailAddress"), v); }
    QString PhoneFax() { return GetParamValue(QStringLiteral("PhoneFax")); }
    void SetPhoneFax(const QString &v) { SetParamValue(QStringLiteral("PhoneFax"), v); }
    QString Email() { return GetParamValue(QStringLiteral("Email")); }
    void SetEmail(const QString &v) { SetParamValue(QStringLiteral("Email"), v); }
    QString InfoContakt1() { return GetParamValue(QStringLiteral("InfoContakt")); }
    void SetInfoContakt1(const QString &v) { SetParamValue(QStringLiteral("InfoContakt"), v); }
    QString InfoContakt2() { return GetParamValue(QStringLiteral("InfoContakt2")); }
    void SetInfoContakt2(const QString &v) { SetParamValue(QStringLiteral("InfoContakt2"), v); }
    QString InfoContakt3() { return GetParamValue(QStringLiteral("InfoContakt3")); }
    void SetInfoContakt3(const QString &v) { SetParamValue(QStringLiteral("InfoContakt3"), v); }
    QString InfoContakt4() { return GetParamValue(QStringLiteral("InfoContakt4")); }
    void SetInfoContakt4(const QString &v) { SetParamValue(QStringLiteral("InfoContakt4"), v); }
    QString Licence() { return GetParamValue(QStringLiteral("Licence")); }
    void SetLicence(const QString &v) { SetParamValue(QStringLiteral("Licence"), v); }
    // The parameters other modules read: "Kod" (an airline's two-letter code) and "KodAgent"
    // (the agent's code, as text and as a number, 0 when it is none).
    QString KodParam() { return GetParamValue(QStringLiteral("Kod")); }
    QString KodAgentStr() { return GetParamValue(QStringLiteral("KodAgent")); }
    qint64 KodAgent() { return KodAgentStr().trimmed().toLongLong(); }

    // The value of the parameter of that code (any letter case asked; stored codes are
    // upper case), empty when the organisation has none.
    QString GetParamValue(const QString &code);
    // Sets an existing value on an idle organisation; nothing is created.
    void SetParamValue(const QString &code, const QString &text);
    // The values without those of closed parameters, read once and kept.
    TpdOrgParamsValuesList *GetParamsValues();
    TpdOrgBankAccList *GetBankAccounts();
    TpdPeopleList *GetPeople();
    // The letter code of the city named as the organisation's city.
    QString GetCityCode();

    // The key [Name, Kod].
    QVariant GetKodValue() const override;
    void AssignKod(const QVariant &key) override { SetName(key.toString()); }
    // By the name of the key array (or a plain text), then by its code.
    bool LoadByKodValue(const QVariant &key) override;
    bool GetPropertyCaption(const QString &name, QString &caption) const override;
    void GetDisplayText(QString &text) const override { text = m_name; }
    int GetBookNumber() const { return 6001; }
    // Removes the memberships, the accounts, every parameter value and then the row;
    // commits nothing.
    void Delete() override;
    // The copy into another session: the organisation goes into the group that stands for
    // the source's root group there, with its open parameter values.
    void AssignNested(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists) override;

private:
    TpdOrgTree *targetGroup(TpdOrgTree *sourceRoot, bool fromDefault);
    TObjectID targetParam(TpdOrgParams *source);
    QString namedText(const QString &query, const QVariant &value, const QString &name);

    TObjectID m_countryId;
    TObjectID m_cityId;
    QString m_name;
    QString m_kod;
    TpdOrgParamsValuesList *m_values = nullptr;
    TpdOrgBankAccList *m_accounts = nullptr;
    TpdPeopleList *m_people = nullptr;
};

class TpdOrgList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOrgList(TFWObject *owner = nullptr);

    // The members of the group (rows without code, GUID and state).
    static TpdOrgList *CreateByTree(TFWObject *owner, TpdOrgTree *group);
    // The organisations of the ids of the list's items; an empty list gives an empty list.
    static TpdOrgList *CreateByIds(TFWObject *owner, TPDList *list);
    // Organisations with at least one agency agreement.
    static TpdOrgList *CreateWithAgreements(TFWObject *owner);
    // With 0 the organisations that have sub-divisions, else the one of the sub-division.
    static TpdOrgList *CreateHavingPdr(TFWObject *owner, TObjectID pdrId);

    TpdOrg *GetItemAt(int index) const { return static_cast<TpdOrg *>(Item(index)); }
    TpdOrg *Current() const { return static_cast<TpdOrg *>(GetCurrent()); }
};

// The mapper of the organisations (table org).
class TSQLpdOrg : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdOrg(TDMSession *session);
    QString TableName() const override { return QStringLiteral("org"); }
    QString IdFieldName() const override { return QStringLiteral("org_id"); }

    void OpenByKod(const QString &kod) override;
    void OpenByName(const QString &name);
    void OpenByTree(TpdOrgTree *group);
    bool KodIsFree(const QString &kod, TObjectID id);
    bool NameIsFree(const QString &name, TObjectID id);
    void OpenWithAgreements();
    // Only numbers reach the IN list.
    void OpenByIds(TPDList *list);
    void OpenHavingPdr(TObjectID pdrId);
};

// Registers the organisation, group, parameter, staff and bank classes with their mappers;
// a second call registers nothing twice.
void RegisterOrgClasses();
