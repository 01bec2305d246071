// Small reference books: buildings and hotels, vehicles, delivery types, vehicle owners and
// purposes of acquisition.
#include "sprstd_small_lists.h"

#include "sprstd_city.h"
#include "sprstd_org.h"
#include "sprstd_text_lookup.h"

#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_params.h>
#include <core/system/form_pd_base_nsi.h>

namespace {

// The cast is unchecked, so Mapper must be the mapper class that RegisterSmallListsClasses pairs
// with cls, or a base of it. The callers use the result at once, without a null test.
template <typename Mapper>
Mapper *mapperOf(TDMSession *session, const QMetaObject *cls)
{
    return static_cast<Mapper *>(GetDMObject(session, cls, false));
}

// Rows whose reference column holds the id; a null id asks for the rows without one.
void openByReference(TSQLObject2 *mapper, const QString &column, TObjectID id)
{
    // Stays empty in the null branch, whose SQL names no placeholder.
    TSQLParams params;
    QString condition;
    // In SQL an equality with NULL is true for no row, so a null id needs its own "is null"
    // condition; comparing it with :REF_ID would open an empty result.
    if (id.isNull()) {
        condition = column + QStringLiteral(" is null");
    } else {
        AddIdParam(params, QStringLiteral("REF_ID"), id);
        condition = column + QStringLiteral(" = :REF_ID");
    }
    // The column goes into the SQL as text, so it must be a name fixed in the code, while the id
    // travels as a parameter. Id 7 with org_id on TSQLObjectPriobretenia gives "... where org_id =
    // :REF_ID order by object_priobretenia_id" with REF_ID 7. The appended "where" relies on
    // SelectSQL() ending without a condition. Sorting by the key keeps the order the same from one
    // opening to the next.
    mapper->OpenSQLWithParams(mapper->SelectSQL() + QStringLiteral(" where ") + condition + QStringLiteral(" order by ")
                                  + mapper->IdFieldName(),
                              QString(), params);
}

// The list of the rows of the reference; when there are none, the rows without a reference.
template <typename List, typename Mapper>
List *listByReferenceOrNone(TFWObject *owner, const QMetaObject *cls, const QString &column, TObjectID id)
{
    // The list comes first because the mapper is taken from its session.
    auto *list = new List(owner);
    Mapper *mapper = mapperOf<Mapper>(list->Session(), cls);
    openByReference(mapper, column, id);
    list->Fill(cls, mapper);
    // The fallback replaces and does not add: an organisation with 2 rows gets those 2, one with 0
    // gets the rows whose column is null. The test of the id avoids running the same query twice
    // when the caller already asked for the null rows. The list is empty at this point, so the two
    // sets cannot mix.
    if (list->Count() == 0 && !id.isNull()) {
        openByReference(mapper, column, TObjectID());
        list->Fill(cls, mapper);
    }
    return list;
}

} // namespace

// --- buildings ------------------------------------------------------------------------------------

TpdBuilding::TpdBuilding(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

// m_cityId and m_city form a pair that this getter, the setter and City() hand to the base helpers
// together. Writing one of them directly could leave the id and the object in disagreement.
TObjectID TpdBuilding::CityID()
{
    return ReferenceID(m_cityId, m_city);
}

void TpdBuilding::SetCityID(TObjectID v)
{
    SetReferenceID(m_cityId, m_city, v);
}

// The cast holds because the meta-object passed is that of TpdCity; the two must change together.
TpdCity *TpdBuilding::City()
{
    return static_cast<TpdCity *>(GetReferenceObject(&TpdCity::staticMetaObject, m_city, m_cityId));
}

TObjectID TpdBuilding::BaseNsiHotelTypeId()
{
    return ReferenceID(m_hotelTypeId, m_hotelType);
}

void TpdBuilding::SetBaseNsiHotelTypeId(TObjectID v)
{
    SetReferenceID(m_hotelTypeId, m_hotelType, v);
}

// The category has no class of its own: it is a TpdFormBaseNsi row, and GetBaseNsiTable tells
// which small list this property belongs to.
TpdFormBaseNsi *TpdBuilding::BaseNsiHotelType()
{
    return static_cast<TpdFormBaseNsi *>(
        GetReferenceObject(&TpdFormBaseNsi::staticMetaObject, m_hotelType, m_hotelTypeId));
}

// Overwrites tableName on every call. The comparison is case-sensitive, and any other name yields
// a null string, so a further small-list property of the building needs its own branch here.
void TpdBuilding::GetBaseNsiTable(const QString &kindName, QString &tableName)
{
    tableName = kindName == QLatin1String("BaseNsiHotelType") ? QStringLiteral("HOTEL_TYPE") : QString();
}

// The query is opened before Fill, which reads from the mapper. There is no fallback as in
// listByReferenceOrNone: a contract without buildings gives an empty list.
TpdBuildingList *TpdBuildingList::CreateByContract(TFWObject *owner, TObjectID orgId, TObjectID contractId)
{
    auto *list = new TpdBuildingList(owner);
    auto *mapper = mapperOf<TSQLBuilding>(list->Session(), &TpdBuilding::staticMetaObject);
    mapper->OpenByContract(orgId, contractId);
    list->Fill(&TpdBuilding::staticMetaObject, mapper);
    return list;
}

TSQLBuilding::TSQLBuilding(TDMSession *session)
    : TdmBaseNsi(session)
{
    // Properties are named as text, so the compiler does not notice a name that no longer matches
    // its Q_PROPERTY; a rename in the header must be repeated here.
    const QMetaObject *c = &TpdBuilding::staticMetaObject;
    AddField(c, QStringLiteral("Adress"), QStringLiteral("adress"));
    AddField(c, QStringLiteral("Floor"), QStringLiteral("floor"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 500);
    AddField(c, QStringLiteral("CityID"), QStringLiteral("city_id"), QStringLiteral("City"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("InfoUrl"), QStringLiteral("info_url"));
    // Maps Info1 to info1 and so on up to Info5 to info5. The upper bound has to agree with the
    // size of the array behind these properties.
    for (int i = 1; i <= 5; ++i)
        AddField(c, QStringLiteral("Info%1").arg(i), QStringLiteral("info%1").arg(i));
    AddField(c, QStringLiteral("BaseNsiHotelTypeId"), QStringLiteral("base_nsi_hotel_type_id"), QStringLiteral("BASE_NSI"));
}

// The "in" subquery returns a building once even when several contract_doc rows name it, where a
// join would repeat it. Both ids must match in the same contract_doc row.
void TSQLBuilding::OpenByContract(TObjectID orgId, TObjectID contractId)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("ORG_ID"), orgId);
    AddIdParam(params, QStringLiteral("CONTRACT_ID"), contractId);
    OpenSQLWithParams(SelectSQL()
                          + QStringLiteral(" where building_id in (select building_id from contract_doc"
                                           " where org_id = :ORG_ID and contract_id = :CONTRACT_ID)"
                                           " order by name"),
                      QString(), params);
}

// --- vehicles --------------------------------------------------------------------------------------

TpdCurrier::TpdCurrier(TFWObject *owner)
    : TPDObject(owner)
{
}

// The same pair rule as for a building's city: m_orgId goes to the helpers together with m_org.
TObjectID TpdCurrier::OrgId()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdCurrier::SetOrgId(TObjectID v)
{
    SetReferenceID(m_orgId, m_org, v);
}

TpdOrg *TpdCurrier::Org()
{
    return static_cast<TpdOrg *>(GetReferenceObject(&TpdOrg::staticMetaObject, m_org, m_orgId));
}

TObjectID TpdCurrier::BaseNsiCurrierTypeId()
{
    return ReferenceID(m_typeId, m_type);
}

void TpdCurrier::SetBaseNsiCurrierTypeId(TObjectID v)
{
    SetReferenceID(m_typeId, m_type, v);
}

// The kind of vehicle is a row of the general small-list class, which is why BASE_NSI stands as
// its reference in the mapper.
TpdFormBaseNsi *TpdCurrier::BaseNsiCurrierType()
{
    return static_cast<TpdFormBaseNsi *>(GetReferenceObject(&TpdFormBaseNsi::staticMetaObject, m_type, m_typeId));
}

TSQLCurrier::TSQLCurrier(TDMSession *session)
    : TSQLObject3(session)
{
    // TpdCurrier itself declares neither Owner nor ChangeTime, so these two names have to resolve
    // to inherited properties.
    const QMetaObject *c = &TpdCurrier::staticMetaObject;
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"), QString(), 32);
    // Not to be confused with Owner below: OwnerAuto is kept in owner_auto, Owner in owner.
    AddField(c, QStringLiteral("OwnerAuto"), QStringLiteral("owner_auto"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("BaseNsiCurrierTypeId"), QStringLiteral("base_nsi_currier_type_id"),
             QStringLiteral("BASE_NSI"));
    // Property and column differ here, so SQL written by hand must say fauto.
    AddField(c, QStringLiteral("Auto"), QStringLiteral("fauto"));
}

// --- delivery types -------------------------------------------------------------------------------

TpdTypeDostavka::TpdTypeDostavka(TFWObject *owner)
    : TPDObject(owner)
{
}

// Fills this object from the first row and returns whether there was one. Since OpenByKod sorts by
// key, the type with the lowest id wins when several share a code. A numeric key is searched by
// its text.
bool TpdTypeDostavka::LoadByKodValue(const QVariant &key)
{
    auto *mapper = mapperOf<TSQLTypeDostavka>(GetSession(), &TpdTypeDostavka::staticMetaObject);
    mapper->OpenByKod(key.toString());
    return mapper->FetchNext(this);
}

TSQLTypeDostavka::TSQLTypeDostavka(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdTypeDostavka::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"));
}

void TSQLTypeDostavka::OpenByKod(const QString &kod)
{
    // The sort order is part of the condition text, and the placeholder must keep the name that
    // OpenByUpperText binds.
    OpenByUpperText(this, QStringLiteral("Kod"), kod,
                    QStringLiteral("upper(kod) = :TEXT_VALUE order by st_type_dostavka_id"));
}

// --- vehicle owners -------------------------------------------------------------------------------

TpdOwnerAuto::TpdOwnerAuto(TFWObject *owner)
    : TPDObject(owner)
{
}

TObjectID TpdOwnerAuto::OrgPoluhId()
{
    return ReferenceID(m_orgPoluhId, m_orgPoluh);
}

void TpdOwnerAuto::SetOrgPoluhId(TObjectID v)
{
    SetReferenceID(m_orgPoluhId, m_orgPoluh, v);
}

TpdOrg *TpdOwnerAuto::OrgPoluh()
{
    return static_cast<TpdOrg *>(GetReferenceObject(&TpdOrg::staticMetaObject, m_orgPoluh, m_orgPoluhId));
}

// The column name is repeated in TSQLOwnerAuto::OpenByConsignee, so a renamed column has to be
// changed in both places.
TpdOwnerAutoList *TpdOwnerAutoList::CreateByConsignee(TFWObject *owner, TObjectID orgId)
{
    return listByReferenceOrNone<TpdOwnerAutoList, TSQLOwnerAuto>(owner, &TpdOwnerAuto::staticMetaObject,
                                                                  QStringLiteral("org_poluh_id"), orgId);
}

TSQLOwnerAuto::TSQLOwnerAuto(TDMSession *session)
    : TSQLObject3(session)
{
    // OrgOwnerAuto is plain text, while OrgPoluhId is an id that refers to ORG; the two do not
    // describe the same organisation field.
    const QMetaObject *c = &TpdOwnerAuto::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("Automobile"), QStringLiteral("automobile"));
    AddField(c, QStringLiteral("OrgOwnerAuto"), QStringLiteral("org_owner_auto"));
    AddField(c, QStringLiteral("OrgPoluhId"), QStringLiteral("org_poluh_id"), QStringLiteral("ORG"));
}

// Runs a single query, so an organisation without owners gets an empty result; falling back to the
// general rows is left to CreateByConsignee.
void TSQLOwnerAuto::OpenByConsignee(TObjectID orgId)
{
    openByReference(this, QStringLiteral("org_poluh_id"), orgId);
}

// --- purposes of acquisition ------------------------------------------------------------------------

TpdObjectPriobretenia::TpdObjectPriobretenia(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

TObjectID TpdObjectPriobretenia::OrgId()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdObjectPriobretenia::SetOrgId(TObjectID v)
{
    SetReferenceID(m_orgId, m_org, v);
}

TpdOrg *TpdObjectPriobretenia::Org()
{
    return static_cast<TpdOrg *>(GetReferenceObject(&TpdOrg::staticMetaObject, m_org, m_orgId));
}

// A purpose with a null org_id acts as shared: it is offered to an organisation as long as that
// one has no purpose of its own.
TpdObjectPriobreteniaList *TpdObjectPriobreteniaList::CreateByOrg(TFWObject *owner, TObjectID orgId)
{
    return listByReferenceOrNone<TpdObjectPriobreteniaList, TSQLObjectPriobretenia>(
        owner, &TpdObjectPriobretenia::staticMetaObject, QStringLiteral("org_id"), orgId);
}

TSQLObjectPriobretenia::TSQLObjectPriobretenia(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdObjectPriobretenia::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
}

// No fallback here either; a caller who wants the shared purposes as a substitute uses
// CreateByOrg.
void TSQLObjectPriobretenia::OpenByOrg(TObjectID orgId)
{
    openByReference(this, QStringLiteral("org_id"), orgId);
}

// Pairs each domain class with its caption and its mapper class. The mapper type named here and
// the one given to mapperOf must agree, because that cast is not checked at run time.
void RegisterSmallListsClasses()
{
    RegisterClassOnce(&TpdBuilding::staticMetaObject, QStringLiteral("Здание"), &TSQLBuilding::staticMetaObject);
    RegisterClassOnce(&TpdCurrier::staticMetaObject, QStringLiteral("Перевозчик"), &TSQLCurrier::staticMetaObject);
    RegisterClassOnce(&TpdTypeDostavka::staticMetaObject, QStringLiteral("Тип доставки"),
                      &TSQLTypeDostavka::staticMetaObject);
    RegisterClassOnce(&TpdOwnerAuto::staticMetaObject, QStringLiteral("Владелец транспорта"),
                      &TSQLOwnerAuto::staticMetaObject);
    RegisterClassOnce(&TpdObjectPriobretenia::staticMetaObject, QStringLiteral("Цель приобретения"),
                      &TSQLObjectPriobretenia::staticMetaObject);
}
