// Directions and their country rows.
#include "avia_direction.h"

#include "avia_airport.h"
#include "avia_sql.h"

#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_text_lookup.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>

#include <memory>

using namespace avia;

namespace {

// Keeps a direction as a row of airports by position, and reads, compares, saves and deletes it
// together with its country rows. The ids from the database sit in m_stored; the first call that
// needs airport objects builds a list from them, and later reads and changes go through that list.
// The mapper binds the positions to columns through two parallel arrays and reads by id through
// fetchFollowing. Save does nothing once LinkFollowed is set, and Delete removes the country rows
// before the direction itself.
TSQLNaprRoute *directionMapper(TDMSession *session)
{
    return static_cast<TSQLNaprRoute *>(GetDMObject(session, &TpdNaprRoute::staticMetaObject, false));
}

// The index is the position: 0 is airport_out_id and 1 to 9 are the airport_in columns. Adding a
// position means extending both arrays, since a missing entry would compile and leave a null name.
const char *const PositionColumns[TpdNaprRoute::StoredPositions] = {
    "airport_out_id", "airport_in1_id", "airport_in2_id", "airport_in3_id", "airport_in4_id",
    "airport_in5_id", "airport_in6_id", "airport_in7_id", "airport_in8_id", "airport_in9_id"};

// The order must match PositionColumns, because the mapper pairs the entries by index: entry 3
// ties AirportIn3ID to airport_in3_id.
const char *const PositionProperties[TpdNaprRoute::StoredPositions] = {
    "AirportOutID", "AirportIn1ID", "AirportIn2ID", "AirportIn3ID", "AirportIn4ID",
    "AirportIn5ID", "AirportIn6ID", "AirportIn7ID", "AirportIn8ID", "AirportIn9ID"};

} // namespace

// ---- directions

TpdNaprRoute::TpdNaprRoute(TFWObject *owner)
    : TPDObject(owner)
{
}

void TpdNaprRoute::setStoredAirport(int position, TObjectID id)
{
    m_stored[position] = id;
    // With no list built yet, the stored id is enough, since AirportList reads it later.
    if (!m_airports)
        return;
    // The first position set during a load drops the list, and the following ones return above.
    // Airport pointers taken from AirportList earlier are dead after this, so callers must not
    // keep them across a reload.
    if (Loading) {
        // A reload makes the positions anew from the stored ids.
        delete m_airports;
        m_airports = nullptr;
    } else {
        SetAirport(position, id);
    }
}

TpdAirportList *TpdNaprRoute::AirportList()
{
    if (!m_airports) {
        auto *list = new TpdAirportList(this);
        for (int i = 0; i < Positions; ++i) {
            // Passing the list as parent is what puts the airport into it. Empty positions get an
            // airport too, so that the index in the list stays equal to the position.
            auto *airport = new TpdAirport(list);
            if (i < StoredPositions && !m_stored[i].isNull())
                airport->Load(m_stored[i]);
        }
        // The member is set last, so an exception from Load does not leave a half-filled list to
        // be taken for the finished one.
        m_airports = list;
    }
    return m_airports;
}

// The position is not checked here, unlike in GetAirportID and SetAirport, so the caller must pass
// one that exists in the list.
QString TpdNaprRoute::AirportName(int position)
{
    TpdAirport *airport = AirportList()->GetItem(position);
    // An airport without an id is loaded once more from its stored id. The bound on position
    // protects m_stored, which is shorter than the list may be.
    if (!airport->HasID() && position < StoredPositions && !m_stored[position].isNull())
        airport->Load(m_stored[position]);
    return airport->KodAvia();
}

// The id comes from the airport object, not from m_stored, so a change made through SetAirport is
// seen. The first call builds the whole list and loads its stored airports.
TObjectID TpdNaprRoute::GetAirportID(int position)
{
    if (position < 0 || position >= AirportList()->Count())
        return TObjectID();
    return AirportList()->GetItem(position)->GetID();
}

void TpdNaprRoute::SetAirport(int position, TObjectID id)
{
    if (position < 0 || position >= AirportList()->Count())
        return;
    AirportList()->GetItem(position)->SetLocalID(id);
}

void TpdNaprRoute::BuildInfo()
{
    QString info;
    for (int i = 0; i < AirportList()->Count(); ++i) {
        const QString name = AirportList()->GetItem(i)->Name();
        // Unnamed positions are skipped without leaving a double dash: "A", empty, "B" gives
        // "A-B".
        if (name.isEmpty())
            continue;
        if (!info.isEmpty())
            info += QLatin1Char('-');
        info += name;
    }
    SetInfo(info);
}

// The ids are compared position by position, so the same airports in another order are not a
// match.
bool TpdNaprRoute::ExistsSameAirports()
{
    QList<TObjectID> ids;
    for (int i = 0; i < StoredPositions; ++i)
        ids << GetAirportID(i);
    return directionMapper(GetSession())->ExistsSameAirports(ids, GetID());
}

TpdCountryRouteList *TpdNaprRoute::CountryList()
{
    // The rows are read once, for the id the direction has at that moment, and then kept.
    if (!m_countryList)
        m_countryList = TpdCountryRouteList::CreateByDirection(GetSession(), GetID());
    return m_countryList;
}

void TpdNaprRoute::SetLinkName(TObjectID v)
{
    if (!IsIdle())
        return;
    // The target is loaded into a temporary object just to see that it exists; Abort then leaves
    // before SetLinkID, and the old link stays. A null id skips the test and clears the link.
    if (!v.isNull()) {
        std::unique_ptr<TpdNaprRoute> target(new TpdNaprRoute(GetSession()));
        target->Load(v);
        if (!target->HasID())
            Abort();
    }
    SetLinkID(v);
}

bool TpdNaprRoute::LoadByKodValue(const QVariant &key)
{
    TSQLNaprRoute *mapper = directionMapper(GetSession());
    mapper->OpenByNum(key.toString());
    return mapper->FetchNext(this);
}

void TpdNaprRoute::Save()
{
    // The return is silent, so the caller gets no sign that nothing was written.
    if (LinkFollowed)
        return;
    TPDObject::Save();
}

void TpdNaprRoute::Delete()
{
    // Country rows refer to the direction through napr_route_id, so they go first. A direction
    // without an id has no saved rows to remove.
    if (HasID())
        CountryList()->DeleteAllAndSave();
    TPDObject::Delete();
}

TpdNaprRouteList *TpdNaprRouteList::CreateByRoute(TFWObject *owner, TObjectID routeId)
{
    auto *list = new TpdNaprRouteList(owner);
    TSQLNaprRoute *mapper = directionMapper(list->Session());
    mapper->OpenByRoute(routeId);
    list->Fill(&TpdNaprRoute::staticMetaObject, mapper);
    // A route with no directions tied to it gets the full set, so callers cannot tell from the
    // list whether the route had its own. The second Fill adds to a list that is still empty, so
    // nothing comes twice.
    if (list->Count() == 0) {
        mapper->OpenAll();
        list->Fill(&TpdNaprRoute::staticMetaObject, mapper);
    }
    return list;
}

TSQLNaprRoute::TSQLNaprRoute(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdNaprRoute::staticMetaObject;
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 1000);
    for (int i = 0; i < TpdNaprRoute::StoredPositions; ++i)
        AddField(c, QString::fromLatin1(PositionProperties[i]), QString::fromLatin1(PositionColumns[i]),
                 QStringLiteral("airport"));
    AddField(c, QStringLiteral("DatClose"), QStringLiteral("dat_close"));
    AddField(c, QStringLiteral("Country"), QStringLiteral("country_of_flight1"), QString(), 1000);
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"));
    AddField(c, QStringLiteral("LinkID"), QStringLiteral("link_id"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

bool TSQLNaprRoute::FetchByID(TPDObject *object)
{
    // The lambda names the base class explicitly; a plain FetchByID call would be virtual and come
    // back to this method without end.
    return fetchFollowing<TpdNaprRoute>(this, object, [this](TPDObject *o) { return TSQLObject3::FetchByID(o); });
}

bool TSQLNaprRoute::ExistsSameAirports(const QList<TObjectID> &airports, TObjectID ownId)
{
    // The own-id condition comes first, so the terms added below can all begin with "and".
    QString sql = QStringLiteral("select napr_route_id from napr_route where napr_route_id <> :OWN_ID");
    TBoundValues values{{QStringLiteral("OWN_ID"), idValue(ownId)}};
    for (int i = 0; i < TpdNaprRoute::StoredPositions; ++i) {
        const QString column = QString::fromLatin1(PositionColumns[i]);
        // A list shorter than the stored positions is treated as if it ended in empty ones.
        const TObjectID id = i < airports.size() ? airports.at(i) : TObjectID();
        if (id.isNull()) {
            // In SQL "= null" is never true, so an empty position needs "is null". Ids 5, none, 8
            // give "airport_out_id = :P0 and airport_in1_id is null and airport_in2_id = :P2",
            // with the remaining columns null; a longer route that starts the same way is
            // therefore no match.
            sql += QStringLiteral(" and %1 is null").arg(column);
        } else {
            const QString param = QStringLiteral("P%1").arg(i);
            sql += QStringLiteral(" and %1 = :%2").arg(column, param);
            values << qMakePair(param, idValue(id));
        }
    }
    return anyRow(this, sql, values);
}

void TSQLNaprRoute::OpenByNum(const QString &num)
{
    OpenByUpperText(this, QStringLiteral("Num"), num, QStringLiteral("upper(num) = :TEXT_VALUE"));
}

void TSQLNaprRoute::OpenByRoute(TObjectID routeId)
{
    // The subquery returns a direction once, even if the link table ties it to the route twice.
    openWhere(this,
              QStringLiteral("napr_route_id in (select rn.napr_route_id from opz_route_and_napr_route rn where rn.route_id = :ROUTE_ID)"),
              {{QStringLiteral("ROUTE_ID"), idValue(routeId)}});
}

// ---- country rows

TpdNaprRoute *TpdCountryRoute::Route()
{
    return static_cast<TpdNaprRoute *>(GetReferenceObject(&TpdNaprRoute::staticMetaObject, m_route, m_routeId));
}

TpdCountry *TpdCountryRoute::Country()
{
    return static_cast<TpdCountry *>(GetReferenceObject(&TpdCountry::staticMetaObject, m_country, m_countryId));
}

// These four getters do not test for null and rely on Country() and Currency() returning an
// object.
QString TpdCountryRoute::CountryKod() { return Country()->Kod(); }
QString TpdCountryRoute::CountryKodDigital() { return Country()->KodDigital(); }
QString TpdCountryRoute::CountryName() { return Country()->Name(); }
QString TpdCountryRoute::CountryCurrency() { return Country()->Currency()->Name(); }

TpdCountryRouteList *TpdCountryRouteList::CreateByDirection(TFWObject *owner, TObjectID directionId)
{
    auto *list = new TpdCountryRouteList(owner);
    auto *mapper = static_cast<TSQLCountryRoute *>(GetDMObject(list->Session(), &TpdCountryRoute::staticMetaObject, false));
    // The query has to be opened before Fill, which reads from this mapper.
    mapper->OpenByDirection(directionId);
    list->Fill(&TpdCountryRoute::staticMetaObject, mapper);
    return list;
}

TSQLCountryRoute::TSQLCountryRoute(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdCountryRoute::staticMetaObject;
    AddField(c, QStringLiteral("RouteID"), QStringLiteral("napr_route_id"), QStringLiteral("napr_route"));
    AddField(c, QStringLiteral("CountryID"), QStringLiteral("country_id"), QStringLiteral("country"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("KM"), QStringLiteral("km"));
}

void TSQLCountryRoute::OpenByDirection(TObjectID directionId)
{
    openWhere(this, QStringLiteral("napr_route_id = :ROUTE_ID"), {{QStringLiteral("ROUTE_ID"), idValue(directionId)}});
}
