// Countries: the book row (ISO 3166-1 codes), its lists and its mapper.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TpdCurrency;
class TpdFormBaseNsi;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<core/system/form_pd_base_nsi.h>)

// One country: Kod holds the two-letter code, KodAlpha3 the three-letter and KodDigital the
// numeric one; a key matches either the two-letter or the numeric code. KM is a working figure
// of country routes, kept in memory only.
class TpdCountry : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ListCaption", "Страны")
    Q_PROPERTY(QString KodDigital READ KodDigital WRITE SetKodDigital)
    Q_PROPERTY(QString KodAlpha3 READ KodAlpha3 WRITE SetKodAlpha3)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString NameFull READ NameFull WRITE SetNameFull)
    Q_PROPERTY(QString NameLat READ NameLat WRITE SetNameLat)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(double KM READ KM WRITE SetKM)
    Q_PROPERTY(TObjectID BaseNsiPartOfWorldId READ BaseNsiPartOfWorldId WRITE SetBaseNsiPartOfWorldId)
    Q_PROPERTY(TObjectID BaseNsiLocationId READ BaseNsiLocationId WRITE SetBaseNsiLocationId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(QString CurrencyName READ CurrencyName)
    Q_PROPERTY(QString CurrencyFullName READ CurrencyFullName WRITE SetCurrencyFullName)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPartOfWorld READ BaseNsiPartOfWorld)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiLocation READ BaseNsiLocation)
public:
    Q_INVOKABLE explicit TpdCountry(TFWObject *owner = nullptr);

    QString KodDigital() const { return m_kodDigital; }
    void SetKodDigital(const QString &v) { SetStringField(m_kodDigital, v); }
    QString KodAlpha3() const { return m_kodAlpha3; }
    void SetKodAlpha3(const QString &v) { SetStringField(m_kodAlpha3, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString NameFull() const { return m_nameFull; }
    void SetNameFull(const QString &v) { SetStringField(m_nameFull, v); }
    QString NameLat() const { return m_nameLat; }
    void SetNameLat(const QString &v) { SetStringField(m_nameLat, v); }
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    // The same under the name other modules use.
    TObjectID CurrencyID() { return CurrencyId(); }
    void SetCurrencyID(TObjectID v) { SetCurrencyId(v); }
    double KM() const { return m_km; }
    void SetKM(double v) { SetFloatField(m_km, v); }
    TObjectID BaseNsiPartOfWorldId();
    void SetBaseNsiPartOfWorldId(TObjectID v);
    TObjectID BaseNsiLocationId();
    void SetBaseNsiLocationId(TObjectID v);
    TpdCurrency *Currency();
    QString CurrencyName();
    QString CurrencyFullName();
    // While idle: an empty text clears the currency; another code loads that currency into
    // the held currency object and marks the country modified.
    void SetCurrencyFullName(const QString &text);
    TpdFormBaseNsi *BaseNsiPartOfWorld();
    TpdFormBaseNsi *BaseNsiLocation();

    // Reads the first country of that name (letters compared in upper case).
    Q_INVOKABLE bool LoadByName(const QString &name);
    // The inherited copy, then KM, which the mapper does not carry.
    void CopyFrom(TPDObject *source, bool byKey, bool asNew) override;
    void GetBaseNsiTable(const QString &kindName, QString &tableName) override;

private:
    QString m_kodDigital;
    QString m_kodAlpha3;
    QString m_name;
    QString m_nameFull;
    QString m_nameLat;
    TObjectID m_currencyId;
    TPDObject *m_currency = nullptr;
    double m_km = 0;
    TObjectID m_partOfWorldId;
    TPDObject *m_partOfWorld = nullptr;
    TObjectID m_locationId;
    TPDObject *m_location = nullptr;
};

class TpdCountryList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdCountryList(TFWObject *owner = nullptr) : TPDList(owner) {}

    // The countries of a direction route (table country_of_route).
    static TpdCountryList *CreateByRoute(TFWObject *owner, TObjectID routeId);
    static TpdCountryList *CreateNotInRoute(TFWObject *owner, TObjectID routeId);
    // The countries of a calculation document (table tae_calc_ano); all when it has none.
    static TpdCountryList *CreateByTaeCalcDoc(TFWObject *owner, TObjectID docId);

    TpdCountry *GetItem(int index) override { return static_cast<TpdCountry *>(TPDList::GetItem(index)); }
};

// The mapper of TpdCountry: the table country.
class TSQLpdCountry : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdCountry(TDMSession *session);
    QString TableName() const override { return QStringLiteral("country"); }
    QString IdFieldName() const override { return QStringLiteral("country_id"); }

    // By the two-letter or the numeric code.
    void OpenByKod(const QString &kod) override;
    void OpenByName(const QString &name);
    void OpenByRoute(TObjectID routeId, bool inRoute);
    void OpenByTaeCalcDoc(TObjectID docId);
};
