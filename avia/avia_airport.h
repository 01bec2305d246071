// Airports, their regions and the service classes of a coupon, with their lists and mappers;
// the aviation setting ANOKM.
#pragma once

#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TpdCity;
class TpdRegions;
Q_MOC_INCLUDE(<refbooks/sprstd_city.h>)

// The by-code lookup that code-keyed mappers offer besides the base contract.
class IDMObjectKod
{
public:
    virtual ~IDMObjectKod() = default;
    // Opens the rows whose code equals the text, letters compared in upper case.
    virtual void OpenByKod(const QString &kod) = 0;
};
Q_DECLARE_INTERFACE(IDMObjectKod, "{5B0C3E51-7A63-4C1A-9E3B-2F7AB0D4C6E1}")

// A region into which airports are grouped.
class TpdRegions : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Регионы")
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    Q_INVOKABLE explicit TpdRegions(TFWObject *owner = nullptr) : TPDObject(owner) {}

    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

    // Fails with "Код должен быть уникальным!" when another region has the code (case ignored).
    void Check();

private:
    QString m_kod;
    QString m_name;
    QString m_info;
};

class TpdRegionsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdRegionsList(TFWObject *owner = nullptr) : TPDList(owner) {}
    static TpdRegionsList *CreateByKod(TFWObject *owner, const QString &kod);
    TpdRegions *GetItem(int index) override { return static_cast<TpdRegions *>(TPDList::GetItem(index)); }
};

class TdmRegions : public TSQLObject3, public IDMObjectKod
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectKod)
public:
    Q_INVOKABLE explicit TdmRegions(TDMSession *session);
    QString TableName() const override { return QStringLiteral("opz_regions"); }
    QString IdFieldName() const override { return QStringLiteral("opz_regions_id"); }
    void OpenByKod(const QString &kod) override;
};

// An airport. Its key is the IATA code: Kod follows CodeSim while the object is idle, and a
// key matches either the IATA or the Russian code, letters compared in upper case.
class TpdAirport : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Аэропорт")
    Q_PROPERTY(int Code READ Code WRITE SetCode)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString NameLat READ NameLat WRITE SetNameLat)
    Q_PROPERTY(TObjectID CityID READ CityID WRITE SetCityID)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(QString CodeSim READ CodeSim WRITE SetCodeSim)
    Q_PROPERTY(QString CodeRus READ CodeRus WRITE SetCodeRus)
    Q_PROPERTY(TObjectID OpzRegionsId READ OpzRegionsId WRITE SetOpzRegionsId)
    Q_PROPERTY(TpdCity *City READ City)
    Q_PROPERTY(TpdRegions *OpzRegions READ OpzRegions)
    Q_PROPERTY(QString CityName READ CityName)
    Q_PROPERTY(QString CountryName READ CountryName)
    Q_PROPERTY(QString CurrencyFullName READ CurrencyFullName)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod)
    Q_PROPERTY(QString Kodes READ Kodes WRITE SetKodes)
    Q_PROPERTY(QString KodAvia READ KodAvia WRITE SetKodAvia)
    Q_PROPERTY(int ListIndex READ ListIndex)
public:
    Q_INVOKABLE explicit TpdAirport(TFWObject *owner = nullptr) : TpdBaseNsi(owner) {}

    int Code() const { return m_code; }
    void SetCode(int v) { SetIntegerField(m_code, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString NameLat() const { return m_nameLat; }
    void SetNameLat(const QString &v) { SetStringField(m_nameLat, v); }
    TObjectID CityID() { return ReferenceID(m_cityId, m_city); }
    void SetCityID(TObjectID v) { SetReferenceID(m_cityId, m_city, v); }
    QString Rem() const { return m_rem; }
    void SetRem(const QString &v) { SetStringField(m_rem, v); }
    QString CodeSim() const { return m_codeSim; }
    void SetCodeSim(const QString &v);
    QString CodeRus() const { return m_codeRus; }
    void SetCodeRus(const QString &v) { SetStringField(m_codeRus, v); }
    TObjectID OpzRegionsId() { return ReferenceID(m_regionsId, m_regions); }
    void SetOpzRegionsId(TObjectID v) { SetReferenceID(m_regionsId, m_regions, v); }

    TpdCity *City();
    TpdRegions *OpzRegions();
    QString CityName();
    QString CountryName();
    QString CurrencyFullName();
    QString CurrencyKod();

    // CodeSim, "/" when both codes are set, CodeRus.
    QString Kodes() const;
    // A reference reloads by the code; empty clears it; an unknown code aborts silently.
    void SetKodes(const QString &v);
    // CodeSim + "/" + CodeRus; empty when both are empty.
    QString KodAvia() const;
    // On an idle object: empty empties the airport, another code loads the airport that has
    // it (a silent abort when none has) and marks the owner modified.
    void SetKodAvia(const QString &v);
    // The position in the owning list; -1 outside a list.
    int ListIndex() const;
    // Loads the airport of that id into this object (0 empties it) and marks the owner modified.
    void SetLocalID(TObjectID id);

    // Carried in memory for the airport's users; never stored.
    TObjectID RouteID;
    TObjectID FlTypeID;
    TObjectID DirTypeID;

    // Reads the first airport whose IATA or Russian code is the code (case ignored).
    bool LoadByCode(const QString &code);
    bool LoadByKodValue(const QVariant &key) override;

    static TpdAirport *CreateByCode(TFWObject *owner, const QString &code);
    static TpdAirport *CreateByName(TFWObject *owner, const QString &name);
    // Whether another airport has one of the non-empty codes or the name (case ignored).
    static bool ExistsDuplicate(TDMSession *session, const QString &codeSim, const QString &codeRus,
                                const QString &name, TObjectID ownId);

private:
    void markOwnerModified();

    int m_code = 0;
    QString m_name;
    QString m_nameLat;
    TObjectID m_cityId;
    TPDObject *m_city = nullptr;
    QString m_rem;
    QString m_codeSim;
    QString m_codeRus;
    TObjectID m_regionsId;
    TPDObject *m_regions = nullptr;
};

class TpdAirportList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdAirportList(TFWObject *owner = nullptr) : TPDList(owner) {}
    static TpdAirportList *CreateByOrg(TFWObject *owner, TObjectID orgId);
    static TpdAirportList *CreateByIdValue(TFWObject *owner, const QVariant &id);
    static TpdAirportList *CreateByCityList(TFWObject *owner, const QString &cityList);
    static TpdAirportList *CreateByIdList(TFWObject *owner, const QString &idList);
    TpdAirport *GetItem(int index) override { return static_cast<TpdAirport *>(TPDList::GetItem(index)); }
};

class TSQLpdAirport : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdAirport(TDMSession *session);
    QString TableName() const override { return QStringLiteral("airport"); }
    QString IdFieldName() const override { return QStringLiteral("airport_id"); }

    // A parenthesised list of city ids; the empty text opens nothing.
    void OpenByCityList(const QString &cityList);
    // The airport of the id; every airport for 0.
    void OpenByIdValue(const QVariant &id);
    void OpenByCode(const QString &code);
    void OpenByName(const QString &name);
    // The airports tied to the organisation; every airport for 0.
    void OpenByOrg(TObjectID orgId);
    bool ExistsDuplicate(const QString &codeSim, const QString &codeRus, const QString &name, TObjectID ownId);
    void OpenByIdList(const QString &idList);
    // A key of an airport follows the airport code rule.
    void OpenByKod(const QString &kod) override { OpenByCode(kod); }
};

// A service class of a coupon; its key is its id.
class TpdScsClass : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Класс обслуживания")
    Q_PROPERTY(QString CodeSim READ CodeSim WRITE SetCodeSim)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdScsClass(TFWObject *owner = nullptr) : TPDObject(owner) {}

    QString CodeSim() const { return m_codeSim; }
    void SetCodeSim(const QString &v) { SetStringField(m_codeSim, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

    // Fails with "Код не уникален." when another class has the letter (case ignored).
    void CheckUniqueCode();
    // The first class whose letter is exactly the code; empty when none.
    static TpdScsClass *CreateByCode(TFWObject *owner, const QString &code);

private:
    QString m_codeSim;
    QString m_name;
};

class TpdScsClassList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsClassList(TFWObject *owner = nullptr) : TPDList(owner) {}
    static TpdScsClassList *CreateByCode(TFWObject *owner, const QString &code);
    TpdScsClass *GetItem(int index) override { return static_cast<TpdScsClass *>(TPDList::GetItem(index)); }
};

class TSQLpdScsClass : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdScsClass(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_class"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
    // Letters compared exactly.
    void OpenByCode(const QString &code);
    // Letters compared in upper case.
    bool CodeExists(const QString &code, TObjectID ownId);
};

// The aviation setting ANOKM: true only when its text is exactly "1".
bool GetAnokm(TDMSession *session);
