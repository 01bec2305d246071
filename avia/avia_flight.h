// Flights, flight types and direction types, with their lists and mappers.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>
#include <refbooks/sprstd_org.h>

// Declares the flight, the two small reference books it points to, the lists of flights and flight
// types, and the mappers that read them. An object exposes its fields as Qt properties, and the
// mapper names those properties when it ties them to columns, so property names are part of the
// storage contract. A flight holds its references as an id with an object pointer beside it, and
// the object getters work from that pair. The static Create methods of the lists go through the
// matching OpenBy method of a mapper.
class TpdAirport;
class TpdCity;

// The properties below return pointers to classes that are only forward-declared here; moc's
// generated code needs their full definitions, and this macro makes it include those headers.
// TpdOrg needs no such line because its header is included directly.
Q_MOC_INCLUDE(<avia/avia_airport.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_city.h>)

// A direction type; its key is the short name.
class TpdDirectionType : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Тип направления")
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    // Q_INVOKABLE makes the constructor callable through the meta-object, so an instance can be
    // created from its staticMetaObject alone.
    Q_INVOKABLE explicit TpdDirectionType(TFWObject *owner = nullptr) : TpdBaseNsi(owner) {}
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // This must return the same value that LoadByKodValue searches by, here the short name.
    QVariant GetKodValue() const override { return m_shortName; }
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_shortName;
    QString m_name;
};

// The mapper of direction_type. It adds the short name and the name to whatever fields its base
// class maps.
class TSQLpdDirectionType : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdDirectionType(TDMSession *session);
    QString TableName() const override { return QStringLiteral("direction_type"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
    // Opens the rows with this short name; the caller then fetches from the mapper.
    void OpenByShortName(const QString &text);
};

// A flight type; its key is Kod.
class TpdFlightType : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Типы рейсов")
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    // GetKodValue and LoadByKodValue are not overridden here, unlike in the direction type, so the
    // key handling is that of the base class.
    Q_INVOKABLE explicit TpdFlightType(TFWObject *owner = nullptr) : TpdBaseNsi(owner) {}
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_shortName;
    QString m_name;
};

// A list of flight types, filled in CreateByIdList from the flight type mapper.
class TpdFlightTypeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlightTypeList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The types whose id is in the parenthesised id list, or with exclude, those not in it.
    static TpdFlightTypeList *CreateByIdList(TFWObject *owner, const QString &idList, bool exclude);
    // The cast is unchecked, so nothing but flight types may be put into this list.
    TpdFlightType *GetItem(int index) override { return static_cast<TpdFlightType *>(TPDList::GetItem(index)); }
};

class TSQLpdFlightType : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdFlightType(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flight_type"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
    // The list must carry its own parentheses, as in "(3,7)", because it directly follows "in" or
    // "not in".
    void OpenByIdList(const QString &idList, bool exclude);
};

// A numbered flight of a carrier between two cities and two airports. Its key is Num; Kod
// reads the number, joined with "/" and the carrier when the carrier was set before it.
class TpdFlight : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Рейсы")
    Q_PROPERTY(int Num READ Num WRITE SetNum)
    Q_PROPERTY(TObjectID FlightTypeID READ FlightTypeID WRITE SetFlightTypeID)
    Q_PROPERTY(TObjectID CityOrigID READ CityOrigID WRITE SetCityOrigID)
    Q_PROPERTY(TObjectID CityDestID READ CityDestID WRITE SetCityDestID)
    Q_PROPERTY(TObjectID AirportOrigID READ GetAirportOrigID WRITE SetAirportOrigID)
    Q_PROPERTY(TObjectID AirportDestID READ GetAirportDestID WRITE SetAirportDestID)
    Q_PROPERTY(TObjectID DirectionTypeID READ DirectionTypeID WRITE SetDirectionTypeID)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(QString Carrier READ Carrier WRITE SetCarrier)
    Q_PROPERTY(QString CodeShare READ CodeShare WRITE SetCodeShare)
    Q_PROPERTY(int KolStop READ KolStop WRITE SetKolStop)
    Q_PROPERTY(TDate DateClose READ DateClose WRITE SetDateClose)
    Q_PROPERTY(TpdFlightType *FlightType READ FlightType)
    Q_PROPERTY(TpdCity *CityOrig READ CityOrig)
    Q_PROPERTY(TpdCity *CityDest READ CityDest)
    Q_PROPERTY(TpdAirport *AirportOrig READ GetAirportOrig)
    Q_PROPERTY(TpdAirport *AirportDest READ GetAirportDest)
    Q_PROPERTY(TpdDirectionType *DirectionType READ DirectionType)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString FlightTypeShortName READ FlightTypeShortName)
    Q_PROPERTY(QString FlightTypeName READ FlightTypeName)
    Q_PROPERTY(QString CityOrigName READ CityOrigName)
    Q_PROPERTY(QString CityOrigCodeSim READ CityOrigCodeSim)
    Q_PROPERTY(QString CityDestName READ CityDestName)
    Q_PROPERTY(QString CityDestCodeSim READ CityDestCodeSim)
    Q_PROPERTY(QString AirportOrigName READ AirportOrigName)
    Q_PROPERTY(QString AirportDestName READ AirportDestName)
    Q_PROPERTY(QString DirectionTypeName READ DirectionTypeName)
    Q_PROPERTY(QString DirectionTypeShortName READ DirectionTypeShortName)
    Q_PROPERTY(QString FlightDesc READ FlightDesc)
public:
    Q_INVOKABLE explicit TpdFlight(TFWObject *owner = nullptr) : TpdBaseNsi(owner) {}

    // 0 until a number is set or loaded.
    int Num() const { return m_num; }
    // Fails with "Номер рейса не может быть больше 99999" above 99999.
    void SetNum(int v);
    // Reading and writing an id passes the object pointer along as well, so that the two can be
    // kept in step. Do not assign the id member directly: the pointer could go on naming the
    // former object.
    TObjectID FlightTypeID() { return ReferenceID(m_flightTypeId, m_flightType); }
    void SetFlightTypeID(TObjectID v) { SetReferenceID(m_flightTypeId, m_flightType, v); }
    TObjectID CityOrigID() { return ReferenceID(m_cityOrigId, m_cityOrig); }
    void SetCityOrigID(TObjectID v) { SetReferenceID(m_cityOrigId, m_cityOrig, v); }
    TObjectID CityDestID() { return ReferenceID(m_cityDestId, m_cityDest); }
    void SetCityDestID(TObjectID v) { SetReferenceID(m_cityDestId, m_cityDest, v); }
    // The airport getters carry a Get prefix, but the properties are AirportOrigID and
    // AirportDestID; the mapper uses the property names.
    TObjectID GetAirportOrigID() { return ReferenceID(m_airportOrigId, m_airportOrig); }
    void SetAirportOrigID(TObjectID v) { SetReferenceID(m_airportOrigId, m_airportOrig, v); }
    TObjectID GetAirportDestID() { return ReferenceID(m_airportDestId, m_airportDest); }
    void SetAirportDestID(TObjectID v) { SetReferenceID(m_airportDestId, m_airportDest, v); }
    TObjectID DirectionTypeID() { return ReferenceID(m_directionTypeId, m_directionType); }
    void SetDirectionTypeID(TObjectID v) { SetReferenceID(m_directionTypeId, m_directionType, v); }
    // The organisation (the consolidator).
    TObjectID OrgID() { return ReferenceID(m_orgId, m_org); }
    void SetOrgID(TObjectID v) { SetReferenceID(m_orgId, m_org, v); }
    QString Carrier() const { return m_carrier; }
    // Kod is not rebuilt here. To get the carrier into Kod of an idle flight, set the carrier
    // first and the number after it.
    void SetCarrier(const QString &v) { SetStringField(m_carrier, v); }
    QString CodeShare() const { return m_codeShare; }
    void SetCodeShare(const QString &v) { SetStringField(m_codeShare, v); }
    int KolStop() const { return m_kolStop; }
    void SetKolStop(int v) { SetIntegerField(m_kolStop, v); }
    TDate DateClose() const { return m_dateClose; }
    void SetDateClose(TDate v) { SetDateField(m_dateClose, v); }

    // The object getters are not const because they hand the pointer member to GetReferenceObject,
    // which may fill it.
    TpdFlightType *FlightType();
    TpdCity *CityOrig();
    TpdCity *CityDest();
    TpdAirport *GetAirportOrig();
    TpdAirport *GetAirportDest();
    TpdDirectionType *DirectionType();
    TpdOrg *Org();
    // Shortcuts to texts of the referenced objects, declared as read-only properties so that they
    // can be read by name like the flight's own fields.
    QString FlightTypeShortName();
    QString FlightTypeName();
    QString CityOrigName();
    QString CityOrigCodeSim();
    QString CityDestName();
    QString CityDestCodeSim();
    QString AirportOrigName();
    QString AirportDestName();
    QString DirectionTypeName();
    QString DirectionTypeShortName();
    // "SVO-LED (Шереметьево-Пулково)"; empty unless both airports are set.
    QString FlightDesc();

    // The key is the bare number, without the carrier, so flights of two carriers with the same
    // number have equal keys.
    QVariant GetKodValue() const override { return m_num; }
    // Loads the first flight found with the number; false when there is none or the key does not
    // convert to an integer.
    bool LoadByKodValue(const QVariant &key) override;

private:
    int m_num = 0;
    // Each id from here down to the organisation is followed by the pointer to its object. The
    // pointers are of the base type TPDObject, and the getters cast them to the concrete class.
    TObjectID m_flightTypeId;
    TPDObject *m_flightType = nullptr;
    TObjectID m_cityOrigId;
    TPDObject *m_cityOrig = nullptr;
    TObjectID m_cityDestId;
    TPDObject *m_cityDest = nullptr;
    TObjectID m_airportOrigId;
    TPDObject *m_airportOrig = nullptr;
    TObjectID m_airportDestId;
    TPDObject *m_airportDest = nullptr;
    TObjectID m_directionTypeId;
    TPDObject *m_directionType = nullptr;
    TObjectID m_orgId;
    TPDObject *m_org = nullptr;
    QString m_carrier;
    QString m_codeShare;
    int m_kolStop = 0;
    TDate m_dateClose;
};

// A list of flights. Each factory creates a new list under the given owner and fills it before
// returning.
class TpdFlightList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlightList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // Unlike a single load by key, this returns all flights with the number; a number that does
    // not convert gives an empty list.
    static TpdFlightList *CreateByNum(TFWObject *owner, const QVariant &num);
    // A city id of 0 lists every flight, as in the mapper's method; CreateByAirportOrig treats 0
    // the same way.
    static TpdFlightList *CreateByCityOrig(TFWObject *owner, const QVariant &cityId);
    static TpdFlightList *CreateByAirportOrig(TFWObject *owner, const QVariant &airportId);
    // A parenthesised list of city ids and one of single-quoted carrier codes.
    static TpdFlightList *CreateByCitiesAndCarriers(TFWObject *owner, const QString &cityList,
                                                    const QString &carrierList);
    // An unchecked cast: the list may hold flights only.
    TpdFlight *GetItem(int index) override { return static_cast<TpdFlight *>(TPDList::GetItem(index)); }
};

// The mapper of the flight table. Its OpenBy methods open a result that the caller must read
// through Fill or FetchNext.
class TSQLpdFlight : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdFlight(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flight"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
    // Every flight for 0.
    void OpenByCityOrig(const QVariant &cityId);
    void OpenByNum(const QVariant &num);
    // A flight qualifies when either its origin or its destination is among the cities and its
    // carrier is among the codes.
    void OpenByCitiesAndCarriers(const QString &cityList, const QString &carrierList);
    // Every flight for 0.
    void OpenByAirportOrig(const QVariant &airportId);
};
