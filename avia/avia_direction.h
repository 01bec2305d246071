// Directions (a numbered chain of up to ten airports) and the countries they cross.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <QPointer>

class TpdAirport;
class TpdAirportList;
class TpdCountry;
class TpdCountryRouteList;
Q_MOC_INCLUDE(<avia/avia_airport.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_country.h>)

// A direction: position 0 is the departure airport, positions 1 to 9 the airports that follow.
// The airports of the positions live in an airport list of twenty entries (10 to 19 stay
// empty), made on first use from the stored ids; the list is what saving reads.
class TpdNaprRoute : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Направления")
    Q_PROPERTY(TObjectID AirportOutID READ AirportOutID WRITE SetAirportOutID)
    Q_PROPERTY(TObjectID AirportIn1ID READ AirportIn1ID WRITE SetAirportIn1ID)
    Q_PROPERTY(TObjectID AirportIn2ID READ AirportIn2ID WRITE SetAirportIn2ID)
    Q_PROPERTY(TObjectID AirportIn3ID READ AirportIn3ID WRITE SetAirportIn3ID)
    Q_PROPERTY(TObjectID AirportIn4ID READ AirportIn4ID WRITE SetAirportIn4ID)
    Q_PROPERTY(TObjectID AirportIn5ID READ AirportIn5ID WRITE SetAirportIn5ID)
    Q_PROPERTY(TObjectID AirportIn6ID READ AirportIn6ID WRITE SetAirportIn6ID)
    Q_PROPERTY(TObjectID AirportIn7ID READ AirportIn7ID WRITE SetAirportIn7ID)
    Q_PROPERTY(TObjectID AirportIn8ID READ AirportIn8ID WRITE SetAirportIn8ID)
    Q_PROPERTY(TObjectID AirportIn9ID READ AirportIn9ID WRITE SetAirportIn9ID)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TDate DatClose READ DatClose WRITE SetDatClose)
    Q_PROPERTY(QString Country READ Country WRITE SetCountry)
    Q_PROPERTY(QString Num READ Num WRITE SetNum)
    Q_PROPERTY(TObjectID LinkID READ LinkID WRITE SetLinkID)
    Q_PROPERTY(TObjectID LinkName READ LinkID WRITE SetLinkName)
    Q_PROPERTY(QString AirportOutName READ AirportOutName)
    Q_PROPERTY(QString AirportIn1Name READ AirportIn1Name)
    Q_PROPERTY(QString AirportIn2Name READ AirportIn2Name)
    Q_PROPERTY(QString AirportIn3Name READ AirportIn3Name)
    Q_PROPERTY(QString AirportIn4Name READ AirportIn4Name)
    Q_PROPERTY(QString AirportIn5Name READ AirportIn5Name)
    Q_PROPERTY(QString AirportIn6Name READ AirportIn6Name)
    Q_PROPERTY(QString AirportIn7Name READ AirportIn7Name)
    Q_PROPERTY(QString AirportIn8Name READ AirportIn8Name)
    Q_PROPERTY(QString AirportIn9Name READ AirportIn9Name)
    Q_PROPERTY(TpdAirportList *AirportList READ AirportList)
    Q_PROPERTY(TpdCountryRouteList *CountryList READ CountryList)
    Q_PROPERTY(QString CountryName READ Country)
public:
    static constexpr int StoredPositions = 10;
    static constexpr int Positions = 20;

    Q_INVOKABLE explicit TpdNaprRoute(TFWObject *owner = nullptr);

#define ZELMAR_NAPR_POSITION(getter, setter, name, n)                                                    \
    TObjectID getter() { return GetAirportID(n); }                                                      \
    void setter(TObjectID v) { setStoredAirport(n, v); }                                                 \
    QString name() { return AirportName(n); }
    ZELMAR_NAPR_POSITION(AirportOutID, SetAirportOutID, AirportOutName, 0)
    ZELMAR_NAPR_POSITION(AirportIn1ID, SetAirportIn1ID, AirportIn1Name, 1)
    ZELMAR_NAPR_POSITION(AirportIn2ID, SetAirportIn2ID, AirportIn2Name, 2)
    ZELMAR_NAPR_POSITION(AirportIn3ID, SetAirportIn3ID, AirportIn3Name, 3)
    ZELMAR_NAPR_POSITION(AirportIn4ID, SetAirportIn4ID, AirportIn4Name, 4)
    ZELMAR_NAPR_POSITION(AirportIn5ID, SetAirportIn5ID, AirportIn5Name, 5)
    ZELMAR_NAPR_POSITION(AirportIn6ID, SetAirportIn6ID, AirportIn6Name, 6)
    ZELMAR_NAPR_POSITION(AirportIn7ID, SetAirportIn7ID, AirportIn7Name, 7)
    ZELMAR_NAPR_POSITION(AirportIn8ID, SetAirportIn8ID, AirportIn8Name, 8)
    ZELMAR_NAPR_POSITION(AirportIn9ID, SetAirportIn9ID, AirportIn9Name, 9)
#undef ZELMAR_NAPR_POSITION

    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TDate DatClose() const { return m_datClose; }
    void SetDatClose(TDate v) { SetDateField(m_datClose, v); }
    QString Country() const { return m_country; }
    void SetCountry(const QString &v) { SetStringField(m_country, v); }
    QString Num() const { return m_num; }
    void SetNum(const QString &v) { SetStringField(m_num, v, true); }
    TObjectID LinkID() const { return m_linkId; }
    void SetLinkID(TObjectID v) { SetIDField(m_linkId, v); }
    // On an idle object: a non-zero id must name a direction (else a silent abort).
    void SetLinkName(TObjectID v);

    // The KodAvia text of the airport at the position (0 to 9).
    QString AirportName(int position);
    TpdAirportList *AirportList();
    // The direction's country rows, made on first use under the session.
    TpdCountryRouteList *CountryList();
    // Forgets the country rows, so that the next use reads them again.
    void DropCountryList() { m_countryList = nullptr; }

    // The airport id at the position; 0 when empty or past the end.
    TObjectID GetAirportID(int position);
    // Puts the airport of the id into the position; a position past the end is ignored.
    void SetAirport(int position, TObjectID id);
    // Info: the names of the positions' airports joined with "-".
    void BuildInfo();
    // Whether another direction has the same airports position by position.
    bool ExistsSameAirports();

    // The direction was read through its link: it is never written back.
    bool LinkFollowed = false;

    QVariant GetKodValue() const override { return m_num; }
    bool LoadByKodValue(const QVariant &key) override;
    void Save() override;
    // Deletes the country rows first.
    void Delete() override;

private:
    void setStoredAirport(int position, TObjectID id);

    TObjectID m_stored[StoredPositions];
    TpdAirportList *m_airports = nullptr;
    QPointer<TpdCountryRouteList> m_countryList;
    QString m_info;
    TDate m_datClose;
    QString m_country;
    QString m_num;
    TObjectID m_linkId;
};

class TpdNaprRouteList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdNaprRouteList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The directions tied to the flight number; every direction when none is.
    static TpdNaprRouteList *CreateByRoute(TFWObject *owner, TObjectID routeId);
    TpdNaprRoute *GetItem(int index) override { return static_cast<TpdNaprRoute *>(TPDList::GetItem(index)); }
};

class TSQLNaprRoute : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLNaprRoute(TDMSession *session);
    QString TableName() const override { return QStringLiteral("napr_route"); }
    QString IdFieldName() const override { return QStringLiteral("napr_route_id"); }
    // Reads the direction and, in its place, the direction its link names.
    bool FetchByID(TPDObject *object) override;
    bool ExistsSameAirports(const QList<TObjectID> &airports, TObjectID ownId);
    void OpenByNum(const QString &num);
    void OpenByRoute(TObjectID routeId);
};

// A country crossed by a direction, with the distance flown over it.
class TpdCountryRoute : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Страны в направлениях")
    Q_PROPERTY(TObjectID RouteID READ RouteID WRITE SetRouteID)
    Q_PROPERTY(TObjectID CountryID READ CountryID WRITE SetCountryID)
    Q_PROPERTY(double KM READ KM WRITE SetKM)
    Q_PROPERTY(TpdNaprRoute *Route READ Route)
    Q_PROPERTY(TpdCountry *Country READ Country)
    Q_PROPERTY(QString CountryKod READ CountryKod)
    Q_PROPERTY(QString CountryKodDigital READ CountryKodDigital)
    Q_PROPERTY(QString CountryName READ CountryName)
    Q_PROPERTY(QString CountryCurrency READ CountryCurrency)
public:
    Q_INVOKABLE explicit TpdCountryRoute(TFWObject *owner = nullptr) : TPDObject(owner) {}
    TObjectID RouteID() { return ReferenceID(m_routeId, m_route); }
    void SetRouteID(TObjectID v) { SetReferenceID(m_routeId, m_route, v); }
    TObjectID CountryID() { return ReferenceID(m_countryId, m_country); }
    void SetCountryID(TObjectID v) { SetReferenceID(m_countryId, m_country, v); }
    double KM() const { return m_km; }
    void SetKM(double v) { SetFloatField(m_km, v); }
    TpdNaprRoute *Route();
    TpdCountry *Country();
    QString CountryKod();
    QString CountryKodDigital();
    QString CountryName();
    // The name of the country's currency.
    QString CountryCurrency();

private:
    TObjectID m_routeId;
    TPDObject *m_route = nullptr;
    TObjectID m_countryId;
    TPDObject *m_country = nullptr;
    double m_km = 0;
};

class TpdCountryRouteList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdCountryRouteList(TFWObject *owner = nullptr) : TPDList(owner) {}
    static TpdCountryRouteList *CreateByDirection(TFWObject *owner, TObjectID directionId);
    TpdCountryRoute *GetItem(int index) override { return static_cast<TpdCountryRoute *>(TPDList::GetItem(index)); }
};

class TSQLCountryRoute : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLCountryRoute(TDMSession *session);
    QString TableName() const override { return QStringLiteral("country_of_route"); }
    QString IdFieldName() const override { return QStringLiteral("county_of_route_id"); }
    void OpenByDirection(TObjectID directionId);
};
