// Flights, flight types and direction types.
#include "avia_flight.h"

#include "avia_airport.h"
#include "avia_sql.h"

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_text_lookup.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/sql/sql_params.h>

using namespace avia;

namespace {

// Loads flights, flight types and direction types from their tables and builds texts from the
// objects a flight refers to. A list factory creates the list, takes the mapper from the list's
// session, has the mapper open a query and then lets Fill read it, so the query must be open
// before Fill runs. Loading by key takes the same path for a single object: open, then one
// FetchNext. The mapper constructors tie property names to columns, while the OpenBy methods
// supply the conditions.
TSQLpdFlight *flightMapper(TDMSession *session)
{
    return static_cast<TSQLpdFlight *>(GetDMObject(session, &TpdFlight::staticMetaObject, false));
}

// The shared path of the flight list factories: open receives the mapper and must leave a query
// open on it, because Fill reads from that mapper straight afterwards. The list is created first
// since its session selects the mapper.
template<typename Open>
TpdFlightList *flightListOf(TFWObject *owner, Open open)
{
    auto *list = new TpdFlightList(owner);
    TSQLpdFlight *mapper = flightMapper(list->Session());
    open(mapper);
    list->Fill(&TpdFlight::staticMetaObject, mapper);
    return list;
}

// Both names are declared with Q_PROPERTY in the two classes that use this helper, so a renamed
// property has to be renamed here as well.
void addShortNameAndName(TSQLObject3 *mapper, const QMetaObject *cls)
{
    mapper->AddField(cls, QStringLiteral("ShortName"), QStringLiteral("short_name"), QString(), 250);
    mapper->AddField(cls, QStringLiteral("Name"), QStringLiteral("Name"), QString(), 250);
}

} // namespace

// ---- direction types

bool TpdDirectionType::LoadByKodValue(const QVariant &key)
{
    // When several rows share the short name, the first one the query returns is loaded; with no
    // row the result is false.
    auto *mapper = static_cast<TSQLpdDirectionType *>(RequireDMObject());
    mapper->OpenByShortName(key.toString());
    return mapper->FetchNext(this);
}

TSQLpdDirectionType::TSQLpdDirectionType(TDMSession *session)
    : TdmBaseNsi(session)
{
    addShortNameAndName(this, &TpdDirectionType::staticMetaObject);
}

void TSQLpdDirectionType::OpenByShortName(const QString &text)
{
    // The condition upper-cases the column, so the bound text matches only if it is in upper case
    // too.
    OpenByUpperText(this, QStringLiteral("ShortName"), text, QStringLiteral("upper(short_name) = :TEXT_VALUE"));
}

// ---- flight types

TpdFlightTypeList *TpdFlightTypeList::CreateByIdList(TFWObject *owner, const QString &idList, bool exclude)
{
    // The list is made before the mapper is looked up because the lookup needs the list's session.
    auto *list = new TpdFlightTypeList(owner);
    auto *mapper = static_cast<TSQLpdFlightType *>(GetDMObject(list->Session(), &TpdFlightType::staticMetaObject, false));
    mapper->OpenByIdList(idList, exclude);
    list->Fill(&TpdFlightType::staticMetaObject, mapper);
    return list;
}

TSQLpdFlightType::TSQLpdFlightType(TDMSession *session)
    : TdmBaseNsi(session)
{
    addShortNameAndName(this, &TpdFlightType::staticMetaObject);
}

void TSQLpdFlightType::OpenByIdList(const QString &idList, bool exclude)
{
    // The ids become part of the SQL text instead of a bound parameter, which is why they go
    // through checkedIdList before they are joined to the condition.
    const QString list = checkedIdList(idList, QStringLiteral("(0)"));
    // If checkedIdList returns "(3,7)" as it is, the condition reads "ID in (3,7)", or "ID not in
    // (3,7)" with exclude.
    openWhere(this, QStringLiteral("ID ") + (exclude ? QStringLiteral("not in ") : QStringLiteral("in ")) + list);
}

// ---- flights

void TpdFlight::SetNum(int v)
{
    // 99999 itself is accepted; 100000 throws before the flight is changed.
    if (v > 99999)
        throw EFWError(QStringLiteral("Номер рейса не может быть больше 99999"));
    // A new flight holds 0, so setting 0 on it ends here and leaves Kod as it was.
    if (v == m_num)
        return;
    // A true result from SetKodValue ends the call: the number, Kod and the modified mark are then
    // not touched here.
    if (SetKodValue(v))
        return;
    // Kod is rebuilt only while the object is idle, from the carrier held at this moment: 123 with
    // carrier "SU" gives "123/SU", and without a carrier "123".
    m_num = v;
    if (IsIdle())
        SetKod(m_carrier.isEmpty() ? QString::number(v) : QString::number(v) + QLatin1Char('/') + m_carrier);
    SetModified(true);
}

bool TpdFlight::LoadByKodValue(const QVariant &key)
{
    TSQLpdFlight *mapper = flightMapper(GetSession());
    // A key that is no integer makes OpenByNum open an empty result, so the load returns false
    // instead of failing.
    mapper->OpenByNum(key);
    return mapper->FetchNext(this);
}

TpdFlightType *TpdFlight::FlightType()
{
    // The pointer and the id are handed over as a pair; the members must stay paired like this, or
    // the object returned would not belong to the id.
    return static_cast<TpdFlightType *>(
        GetReferenceObject(&TpdFlightType::staticMetaObject, m_flightType, m_flightTypeId));
}

TpdCity *TpdFlight::CityOrig()
{
    return static_cast<TpdCity *>(GetReferenceObject(&TpdCity::staticMetaObject, m_cityOrig, m_cityOrigId));
}

TpdCity *TpdFlight::CityDest()
{
    return static_cast<TpdCity *>(GetReferenceObject(&TpdCity::staticMetaObject, m_cityDest, m_cityDestId));
}

TpdAirport *TpdFlight::GetAirportOrig()
{
    return static_cast<TpdAirport *>(
        GetReferenceObject(&TpdAirport::staticMetaObject, m_airportOrig, m_airportOrigId));
}

TpdAirport *TpdFlight::GetAirportDest()
{
    return static_cast<TpdAirport *>(
        GetReferenceObject(&TpdAirport::staticMetaObject, m_airportDest, m_airportDestId));
}

TpdDirectionType *TpdFlight::DirectionType()
{
    return static_cast<TpdDirectionType *>(
        GetReferenceObject(&TpdDirectionType::staticMetaObject, m_directionType, m_directionTypeId));
}

TpdOrg *TpdFlight::Org()
{
    return static_cast<TpdOrg *>(GetReferenceObject(&TpdOrg::staticMetaObject, m_org, m_orgId));
}

// The flight stores none of these names: each getter goes through the referenced object on every
// call.
QString TpdFlight::FlightTypeShortName() { return FlightType()->ShortName(); }
QString TpdFlight::FlightTypeName() { return FlightType()->Name(); }
QString TpdFlight::CityOrigName() { return CityOrig()->Name(); }
QString TpdFlight::CityOrigCodeSim() { return CityOrig()->CodeSim(); }
QString TpdFlight::CityDestName() { return CityDest()->Name(); }
QString TpdFlight::CityDestCodeSim() { return CityDest()->CodeSim(); }
QString TpdFlight::AirportOrigName() { return GetAirportOrig()->Name(); }
QString TpdFlight::AirportDestName() { return GetAirportDest()->Name(); }
QString TpdFlight::DirectionTypeName() { return DirectionType()->Name(); }
QString TpdFlight::DirectionTypeShortName() { return DirectionType()->ShortName(); }

QString TpdFlight::FlightDesc()
{
    // The ids are tested before the airports are requested, so a flight lacking either airport
    // asks for no object.
    if (GetAirportOrigID().isNull() || GetAirportDestID().isNull())
        return QString();
    TpdAirport *from = GetAirportOrig();
    TpdAirport *to = GetAirportDest();
    return from->CodeSim() + QLatin1Char('-') + to->CodeSim() + QStringLiteral(" (") + from->Name()
        + QLatin1Char('-') + to->Name() + QLatin1Char(')');
}

TpdFlightList *TpdFlightList::CreateByNum(TFWObject *owner, const QVariant &num)
{
    return flightListOf(owner, [&](TSQLpdFlight *m) { m->OpenByNum(num); });
}

TpdFlightList *TpdFlightList::CreateByCityOrig(TFWObject *owner, const QVariant &cityId)
{
    return flightListOf(owner, [&](TSQLpdFlight *m) { m->OpenByCityOrig(cityId); });
}

TpdFlightList *TpdFlightList::CreateByAirportOrig(TFWObject *owner, const QVariant &airportId)
{
    return flightListOf(owner, [&](TSQLpdFlight *m) { m->OpenByAirportOrig(airportId); });
}

TpdFlightList *TpdFlightList::CreateByCitiesAndCarriers(TFWObject *owner, const QString &cityList,
                                                        const QString &carrierList)
{
    // The lambda holds both strings by reference, which is fine because flightListOf calls it
    // before returning.
    return flightListOf(owner, [&](TSQLpdFlight *m) { m->OpenByCitiesAndCarriers(cityList, carrierList); });
}

TSQLpdFlight::TSQLpdFlight(TDMSession *session)
    : TdmBaseNsi(session)
{
    // The first name is the property of TpdFlight and the second its column. Both cities refer to
    // the city table and both airports to the airport table, so the column alone tells origin from
    // destination.
    const QMetaObject *c = &TpdFlight::staticMetaObject;
    AddField(c, QStringLiteral("Num"), QStringLiteral("Num"));
    AddField(c, QStringLiteral("FlightTypeID"), QStringLiteral("type_id"), QStringLiteral("flight_type"));
    AddField(c, QStringLiteral("CityOrigID"), QStringLiteral("city_orig_id"), QStringLiteral("city"));
    AddField(c, QStringLiteral("CityDestID"), QStringLiteral("city_dest_id"), QStringLiteral("city"));
    AddField(c, QStringLiteral("AirportOrigID"), QStringLiteral("airport_orig_id"), QStringLiteral("airport"));
    AddField(c, QStringLiteral("AirportDestID"), QStringLiteral("airport_dest_id"), QStringLiteral("airport"));
    AddField(c, QStringLiteral("DirectionTypeID"), QStringLiteral("direction_type_id"), QStringLiteral("direction_type"));
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"));
    AddField(c, QStringLiteral("Carrier"), QStringLiteral("Carrier"), QString(), 250);
    AddField(c, QStringLiteral("CodeShare"), QStringLiteral("code_share"), QString(), 3);
    AddField(c, QStringLiteral("KolStop"), QStringLiteral("KolStop"));
    AddField(c, QStringLiteral("DateClose"), QStringLiteral("DateClose"));
}

void TSQLpdFlight::OpenByCityOrig(const QVariant &cityId)
{
    openByIdOrAll(this, QStringLiteral("city_orig_id"), cityId);
}

void TSQLpdFlight::OpenByNum(const QVariant &num)
{
    bool ok = false;
    // Text such as "12a" and an invalid QVariant both leave ok false.
    const int value = num.toInt(&ok);
    if (!ok) {
        // A number no flight can carry opens nothing.
        openWhere(this, QStringLiteral("1 = 0"));
        return;
    }
    openWhere(this, QStringLiteral("num = :NUM_VALUE"), {{QStringLiteral("NUM_VALUE"), value}});
}

void TSQLpdFlight::OpenByCitiesAndCarriers(const QString &cityList, const QString &carrierList)
{
    const QString cities = checkedIdList(cityList, QStringLiteral("(0)"));
    const QString carriers = checkedCodeList(carrierList, QStringLiteral("('')"));
    // The parentheses keep "or" together, since "and" binds tighter in SQL: without them, flights
    // leaving the cities would pass with any carrier. Both lists go in with one arg call, so a
    // percent sign in the first is not taken for a placeholder. The carrier column is upper-cased,
    // so the codes must be in upper case to match.
    openWhere(this, QStringLiteral("(city_orig_id in %1 or city_dest_id in %1) and upper(carrier) in %2").arg(cities, carriers));
}

void TSQLpdFlight::OpenByAirportOrig(const QVariant &airportId)
{
    openByIdOrAll(this, QStringLiteral("airport_orig_id"), airportId);
}
