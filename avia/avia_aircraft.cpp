// Aircraft types, boards, parameters, flight numbers, correspondences and performed flights.
#include "avia_aircraft.h"

#include "avia_airport.h"
#include "avia_sql.h"

#include <refbooks/sprstd_text_lookup.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>

#include <cmath>
#include <memory>

using namespace avia;

namespace {

// Loads, looks up and saves the aircraft and flight number records. An object method gets its
// class's mapper from the session through mapperOf, opens a query on it and then fetches one row
// into itself or fills a list, so the open call must come directly before the fetch. Mapper
// constructors bind property names to columns, and the object classes hold no SQL. Objects point
// to one another by id, and the referenced object is resolved when a getter first needs it.
template<typename M, typename C>
M *mapperOf(TDMSession *session)
{
    // The cast is unchecked: M has to be the mapper registered for C in RegisterAviaClasses.
    // Callers use the mapper and do not delete it.
    return static_cast<M *>(GetDMObject(session, &C::staticMetaObject, false));
}

} // namespace

// ---- aircraft types

TPickObject *TpdTypeVS::TypeObject()
{
    // The position in this list is what gets stored, so reordering or removing an entry would
    // change the meaning of rows already saved; a new value belongs at the end.
    if (!m_typeObject)
        m_typeObject = new TPickObject(this, {QStringLiteral("K-0"), QStringLiteral("K-1"), QStringLiteral("K-2"),
                                              QStringLiteral("K-3")});
    return m_typeObject;
}

bool TpdTypeVS::LoadByName(const QString &name)
{
    // The open call places the mapper on the matching rows and FetchNext copies the first one into
    // this object. Its result is passed on, so the caller must test it before using the fields.
    auto *mapper = mapperOf<TSQLPDTypeVS, TpdTypeVS>(GetSession());
    mapper->OpenByName(name);
    return mapper->FetchNext(this);
}

void TpdTypeVS::Save()
{
    // An object read through its link holds the values of the type it points to. Writing them
    // would overwrite the entry with a copy of its target, so the call returns quietly and the
    // caller gets no sign that nothing was stored.
    if (LinkFollowed)
        return;
    TPDObject::Save();
}

TSQLPDTypeVS::TSQLPDTypeVS(TDMSession *session)
    : TSQLObject3(session)
{
    // The first text is the property name, the second the column. Property names are plain
    // strings, so renaming a Q_PROPERTY in the header needs the same change here; the compiler
    // does not notice a mismatch.
    const QMetaObject *c = &TpdTypeVS::staticMetaObject;
    AddField(c, QStringLiteral("CodeSim"), QStringLiteral("code_sim"), QString(), 20);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"), QString(), 250);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("LinkID"), QStringLiteral("link_id"));
    AddField(c, QStringLiteral("Speed"), QStringLiteral("Speed"), QString(), 18, 6);
    // The dotted name reaches through TypeObject to its ValueIndex. As that getter creates the
    // pick object on demand, a freshly built type has one to receive the column too.
    AddField(c, QStringLiteral("TypeObject.ValueIndex"), QStringLiteral("pc_type_vs"));
}

bool TSQLPDTypeVS::FetchByID(TPDObject *object)
{
    // The lambda names TSQLObject3::FetchByID explicitly. A plain FetchByID(o) would be a virtual
    // call back into this override and recurse without end.
    return fetchFollowing<TpdTypeVS>(this, object, [this](TPDObject *o) { return TSQLObject3::FetchByID(o); });
}

void TSQLPDTypeVS::OpenByName(const QString &name)
{
    // The name goes on as given; the condition compares it with upper(Name), so the upper-casing
    // of the bound value is left to OpenByUpperText.
    OpenByUpperText(this, QStringLiteral("Name"), name, QStringLiteral("upper(Name) = :TEXT_VALUE"));
}

// ---- boards

TpdTypeVS *TpdNumBort::TypeVS()
{
    return static_cast<TpdTypeVS *>(GetReferenceObject(&TpdTypeVS::staticMetaObject, m_typeVs, m_typeVsId));
}

QString TpdNumBort::TypeVSName()
{
    return TypeVS()->Name();
}

TpdOpzParamsVs *TpdNumBort::OpzParamsVS()
{
    // CreateByBoard returns an object even when the board has no parameters, so that empty result
    // is kept as well and the query is not repeated on each call.
    if (!m_params)
        m_params = TpdOpzParamsVs::CreateByBoard(GetSession(), GetID());
    return m_params;
}

double TpdNumBort::KolichestvoKresel()
{
    // A board without a parameter row gives 0 here, the initial value of the field, and so does
    // VzletMassaMax.
    return OpzParamsVS()->KolichestvoKresel();
}

double TpdNumBort::VzletMassaMax()
{
    return OpzParamsVS()->VzletMassaMax();
}

// Takes the first matching row and does not look for a second one; ExistsDuplicate answers that
// question.
bool TpdNumBort::LoadByNum(const QString &num)
{
    auto *mapper = mapperOf<TSQLpdNumBort, TpdNumBort>(GetSession());
    mapper->OpenByNum(num);
    return mapper->FetchNext(this);
}

bool TpdNumBort::ExistsDuplicate(TDMSession *session, const QString &num, TObjectID ownId)
{
    return mapperOf<TSQLpdNumBort, TpdNumBort>(session)->ExistsNum(num, ownId);
}

// The list is built first because the session is taken from it, and the mapper must be open before
// Fill reads its rows.
TpdNumBortList *TpdNumBortList::CreateByType(TFWObject *owner, TObjectID typeId)
{
    auto *list = new TpdNumBortList(owner);
    auto *mapper = mapperOf<TSQLpdNumBort, TpdNumBort>(list->Session());
    mapper->OpenByType(typeId);
    list->Fill(&TpdNumBort::staticMetaObject, mapper);
    return list;
}

TSQLpdNumBort::TSQLpdNumBort(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdNumBort::staticMetaObject;
    AddField(c, QStringLiteral("NumBort"), QStringLiteral("num_bort"), QString(), 250);
    AddField(c, QStringLiteral("TypeVSId"), QStringLiteral("type_vs_id"), QStringLiteral("type_vs"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
}

bool TSQLpdNumBort::ExistsNum(const QString &num, TObjectID ownId)
{
    // The value is upper-cased here to match upper(num_bort): "ab-1" is compared as "AB-1". The id
    // condition leaves out the board itself, so board 7 checked with its own unchanged number does
    // not count as its own duplicate.
    return anyRow(this, QStringLiteral("select num_bort_id from num_bort where upper(num_bort) = :NUM_VALUE and num_bort_id <> :OWN_ID"),
                  {{QStringLiteral("NUM_VALUE"), num.toUpper()}, {QStringLiteral("OWN_ID"), idValue(ownId)}});
}

void TSQLpdNumBort::OpenByNum(const QString &num)
{
    OpenByUpperText(this, QStringLiteral("NumBort"), num, QStringLiteral("upper(num_bort) = :TEXT_VALUE"));
}

void TSQLpdNumBort::OpenByType(TObjectID typeId)
{
    // Neither dat_beg nor dat_end is tested, so boards outside their dates are included in the
    // condition as well.
    openWhere(this, QStringLiteral("type_vs_id = :TYPE_ID"), {{QStringLiteral("TYPE_ID"), idValue(typeId)}});
}

// ---- board parameters

TpdNumBort *TpdOpzParamsVs::NumBort()
{
    return static_cast<TpdNumBort *>(GetReferenceObject(&TpdNumBort::staticMetaObject, m_numBort, m_numBortId));
}

QString TpdOpzParamsVs::NumBortName()
{
    return NumBort()->NumBort();
}

void TpdOpzParamsVs::SetNumBortName(const QString &v)
{
    // NumBortId is a writable property of its own, so the name adds nothing while copying, and
    // looking it up could abort the copy halfway.
    if (Copying)
        return;
    if (v.isEmpty()) {
        // The empty id clears the reference without a query.
        SetNumBortId(TObjectID());
        return;
    }
    // The board serves just to turn the number into an id. The unique_ptr frees it on the abort
    // path too, and since the abort comes before SetNumBortId, the board set earlier stays in
    // place.
    std::unique_ptr<TpdNumBort> board(new TpdNumBort(GetSession()));
    if (!board->LoadByNum(v))
        Abort();
    SetNumBortId(board->GetID());
}

QString TpdOpzParamsVs::TypeVsName()
{
    return NumBort()->TypeVSName();
}

TpdOpzParamsVs *TpdOpzParamsVs::CreateByBoard(TFWObject *owner, TObjectID boardId)
{
    auto *params = new TpdOpzParamsVs(owner);
    auto *mapper = mapperOf<TdmOpzParamsVs, TpdOpzParamsVs>(params->GetSession());
    mapper->OpenByBoard(boardId);
    // The result is dropped because the caller gets an object in both cases; its ID tells whether
    // a row was found. If a board has several rows, the first is taken.
    mapper->FetchNext(params);
    return params;
}

TdmOpzParamsVs::TdmOpzParamsVs(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdOpzParamsVs::staticMetaObject;
    // For these three the property and the column have the same text, so one loop binds them.
    for (const char *name : {"Massa", "Ekonom", "Centr"})
        AddField(c, QString::fromLatin1(name), QString::fromLatin1(name), QString(), 18, 6);
    AddField(c, QStringLiteral("VzletMassaNorm"), QStringLiteral("vzlet_massa_norm"), QString(), 18, 6);
    AddField(c, QStringLiteral("VzletMassaMax"), QStringLiteral("vzlet_massa_max"), QString(), 18, 6);
    AddField(c, QStringLiteral("MassaPosadMax"), QStringLiteral("massa_posad_max"), QString(), 18, 0);
    AddField(c, QStringLiteral("Ru"), QStringLiteral("Ru"), QString(), 18, 6);
    AddField(c, QStringLiteral("NumBortId"), QStringLiteral("num_bort_id"), QStringLiteral("NUM_BORT"));
    AddField(c, QStringLiteral("KolichestvoKresel"), QStringLiteral("kolichestvo_kresel"), QString(), 18, 0);
    AddField(c, QStringLiteral("NarabotkaNach"), QStringLiteral("narabotka_nach"), QString(), 18, 6);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
}

void TdmOpzParamsVs::OpenByBoard(TObjectID boardId)
{
    openWhere(this, QStringLiteral("num_bort_id = :BOARD_ID"), {{QStringLiteral("BOARD_ID"), idValue(boardId)}});
}

// ---- flight numbers

void TpdRoute::CheckUnique()
{
    // The route's own id is passed so that it does not clash with itself. Save() below does not
    // make this check itself; a caller that wants it has to call it before saving.
    if (mapperOf<TSQLRoute, TpdRoute>(GetSession())->ExistsNum(m_numRoute, GetID()))
        throw EFWError(QStringLiteral("Запись не уникальна."));
}

bool TpdRoute::LoadByNum(const QString &num)
{
    auto *mapper = mapperOf<TSQLRoute, TpdRoute>(GetSession());
    mapper->OpenByNum(num);
    return mapper->FetchNext(this);
}

TpdRoute *TpdRoute::CreateByNum(TFWObject *owner, const QString &num)
{
    auto *route = new TpdRoute(owner);
    // The outcome of the search is not reported, so the caller has to look at the returned route's
    // ID to learn whether the number exists.
    route->LoadByNum(num);
    return route;
}

void TpdRoute::Save()
{
    // Same rule as for TpdTypeVS: a route read through its link holds another entry's values and
    // must not be written.
    if (LinkFollowed)
        return;
    TPDObject::Save();
}

TpdRouteList *TpdRouteList::CreateWithText(TFWObject *owner, const QString &text)
{
    auto *list = new TpdRouteList(owner);
    auto *mapper = mapperOf<TSQLRoute, TpdRoute>(list->Session());
    mapper->OpenSelectWith(text);
    list->Fill(&TpdRoute::staticMetaObject, mapper);
    return list;
}

TSQLRoute::TSQLRoute(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdRoute::staticMetaObject;
    AddField(c, QStringLiteral("NumRoute"), QStringLiteral("num_route"), QString(), 250);
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"));
    AddField(c, QStringLiteral("DatClose"), QStringLiteral("dat_close"));
    AddField(c, QStringLiteral("LinkID"), QStringLiteral("link_id"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

bool TSQLRoute::FetchByID(TPDObject *object)
{
    return fetchFollowing<TpdRoute>(this, object, [this](TPDObject *o) { return TSQLObject3::FetchByID(o); });
}

void TSQLRoute::OpenByNum(const QString &num)
{
    OpenByUpperText(this, QStringLiteral("NumRoute"), num, QStringLiteral("upper(num_route) = :TEXT_VALUE"));
}

void TSQLRoute::OpenSelectWith(const QString &text)
{
    // The text lands in the statement as it stands, after one space, and no parameters are bound.
    // It must therefore be a complete continuation of the select, such as "order by num_route".
    OpenSQLWithParams(SelectSQL() + QLatin1Char(' ') + text, QString(), TSQLParams());
}

bool TSQLRoute::ExistsNum(const QString &num, TObjectID ownId)
{
    // Works like the board check: both sides in upper case, the row with the given id left out.
    return anyRow(this, QStringLiteral("select route_id from route where upper(num_route) = :NUM_VALUE and route_id <> :OWN_ID"),
                  {{QStringLiteral("NUM_VALUE"), num.toUpper()}, {QStringLiteral("OWN_ID"), idValue(ownId)}});
}

// ---- correspondences

TpdRoute *TpdRouteSootv::RouteTo()
{
    // Each direction has its own id and cached object; mixing the pairs would return the other
    // flight number.
    return static_cast<TpdRoute *>(GetReferenceObject(&TpdRoute::staticMetaObject, m_routeTo, m_routeToId));
}

TpdRoute *TpdRouteSootv::RouteFrom()
{
    return static_cast<TpdRoute *>(GetReferenceObject(&TpdRoute::staticMetaObject, m_routeFrom, m_routeFromId));
}

QString TpdRouteSootv::RouteToName() { return RouteTo()->NumRoute(); }
QString TpdRouteSootv::RouteFromName() { return RouteFrom()->NumRoute(); }
QString TpdRouteSootv::RouteToInfo() { return RouteTo()->Info(); }
QString TpdRouteSootv::RouteFromInfo() { return RouteFrom()->Info(); }

TSQLERouteSootv::TSQLERouteSootv(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdRouteSootv::staticMetaObject;
    AddField(c, QStringLiteral("RouteToID"), QStringLiteral("route_to_id"), QStringLiteral("route"));
    AddField(c, QStringLiteral("RouteFromID"), QStringLiteral("route_from_id"), QStringLiteral("route"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"));
    AddField(c, QStringLiteral("Filters"), QStringLiteral("filters"), QString(), 1000);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

// ---- performed flights

QString TpdRoutePDO::RouteNum()
{
    return static_cast<TpdRoute *>(GetReferenceObject(&TpdRoute::staticMetaObject, m_route, m_routeId))->NumRoute();
}

QString TpdRoutePDO::AirportOutName()
{
    // The cast from TPDObject needs the full definition of TpdAirport, which is why avia_airport.h
    // is included in this file.
    return static_cast<TpdAirport *>(GetReferenceObject(&TpdAirport::staticMetaObject, m_airportOut, m_airportOutId))
        ->Name();
}

QString TpdRoutePDO::AirportInName()
{
    return static_cast<TpdAirport *>(GetReferenceObject(&TpdAirport::staticMetaObject, m_airportIn, m_airportInId))
        ->Name();
}

QString TpdRoutePDO::TypeVsName()
{
    // The type comes from the flight's own type_vs_id and not from the type of its board, so the
    // two can differ if the rows say so.
    return static_cast<TpdTypeVS *>(GetReferenceObject(&TpdTypeVS::staticMetaObject, m_typeVs, m_typeVsId))->Name();
}

QString TpdRoutePDO::BortNum()
{
    return static_cast<TpdNumBort *>(GetReferenceObject(&TpdNumBort::staticMetaObject, m_numBort, m_numBortId))
        ->NumBort();
}

// The dates go to the mapper unchanged; OpenByPeriod cuts them to whole days.
TpdRoutePDOList *TpdRoutePDOList::CreateByPeriod(TFWObject *owner, TDateTime from, TDateTime till)
{
    auto *list = new TpdRoutePDOList(owner);
    auto *mapper = mapperOf<TdmRoutePdo, TpdRoutePDO>(list->Session());
    mapper->OpenByPeriod(from, till);
    list->Fill(&TpdRoutePDO::staticMetaObject, mapper);
    return list;
}

TdmRoutePdo::TdmRoutePdo(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdRoutePDO::staticMetaObject;
    AddField(c, QStringLiteral("RouteId"), QStringLiteral("route_id"), QStringLiteral("route"));
    AddField(c, QStringLiteral("AirportOutId"), QStringLiteral("airport_out_id"), QStringLiteral("airport"));
    AddField(c, QStringLiteral("AirportInId"), QStringLiteral("airport_in_id"), QStringLiteral("airport"));
    AddField(c, QStringLiteral("TypeVsId"), QStringLiteral("type_vs_id"), QStringLiteral("type_vs"));
    AddField(c, QStringLiteral("NumBortId"), QStringLiteral("num_bort_id"), QStringLiteral("num_bort"));
    AddField(c, QStringLiteral("DatOut"), QStringLiteral("dat_out"));
    AddField(c, QStringLiteral("DatIn"), QStringLiteral("dat_in"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
}

void TdmRoutePdo::OpenByPeriod(TDateTime from, TDateTime till)
{
    // Whole days: a departure late on the last day belongs to the period.
    const TDateTime first(std::floor(from.value));
    // The end is exclusive and one day on. With till = 100.75 the bound is 101, so a departure at
    // 100.99 is included and one at 101.0 is not. Equal dates give exactly one day, and a till on
    // an earlier day than from matches nothing.
    const TDateTime afterLast(std::floor(till.value) + 1);
    openWhere(this, QStringLiteral("dat_out >= :DAT_FROM and dat_out < :DAT_TILL"),
              {{QStringLiteral("DAT_FROM"), QVariant::fromValue(first)},
               {QStringLiteral("DAT_TILL"), QVariant::fromValue(afterLast)}});
}
