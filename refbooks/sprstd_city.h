// Cities: the book row (IATA city code), its list and its mapper.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TpdCountry;
Q_MOC_INCLUDE(<refbooks/sprstd_country.h>)

// One city. Kod follows what was typed last: the letter code, or the name joined directly
// with the country's name when the name or the country changed.
class TpdCity : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString CodeSim READ CodeSim WRITE SetCodeSim)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString NameLat READ NameLat WRITE SetNameLat)
    Q_PROPERTY(TObjectID CountryID READ CountryID WRITE SetCountryID)
    Q_PROPERTY(TpdCountry *Country READ Country)
    Q_PROPERTY(QString CountryName READ CountryName)
public:
    Q_INVOKABLE explicit TpdCity(TFWObject *owner = nullptr);

    QString CodeSim() const { return m_codeSim; }
    // Stored in upper case; an idle city takes it as its Kod.
    void SetCodeSim(const QString &v);
    QString Name() const { return m_name; }
    void SetName(const QString &v);
    QString NameLat() const { return m_nameLat; }
    void SetNameLat(const QString &v) { SetStringField(m_nameLat, v); }
    TObjectID CountryID();
    void SetCountryID(TObjectID v);
    TpdCountry *Country();
    QString CountryName();

    // CodeSim, or Name when there is no letter code.
    QVariant GetKodValue() const override;

    // A city under the owner read from the first row of that name (letters compared in upper
    // case); empty when none matches.
    static TpdCity *CreateByName(TFWObject *owner, const QString &name);

private:
    void kodFromName();

    QString m_codeSim;
    QString m_name;
    QString m_nameLat;
    TObjectID m_countryId;
    TPDObject *m_country = nullptr;
};

class TpdCityList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdCityList(TFWObject *owner = nullptr) : TPDList(owner) {}

    // The city of that id; every city for 0.
    static TpdCityList *CreateByID(TFWObject *owner, const QVariant &id);

    TpdCity *GetItem(int index) override { return static_cast<TpdCity *>(TPDList::GetItem(index)); }
};

// The mapper of TpdCity: the table city.
class TdmCity : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmCity(TDMSession *session);
    QString TableName() const override { return QStringLiteral("city"); }
    QString IdFieldName() const override { return QStringLiteral("city_id"); }

    void OpenByName(const QString &name);
    // The city of the id, or every city for 0.
    void OpenByIdOrAll(TObjectID id);
};

// Registers the countries, cities and units of measure with their mappers.
void RegisterGeographyClasses();
