// Countries: the row, its lists and the mapper.
#include "sprstd_country.h"

#include "sprstd_text_lookup.h"
#include "sprstd_currency.h"

#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/system/form_pd_base_nsi.h>

#include <functional>

namespace {

// Reads countries from their table and links each to a currency, a part of the world and a
// location. A link is kept as an id plus a held object, and the accessors pass both to shared
// reference helpers. Lookups and lists go through the session's mapper: an Open method has to run
// first, then FetchNext or Fill turns the selected rows into objects.
TSQLpdCountry *countryMapper(TDMSession *session)
{
    return static_cast<TSQLpdCountry *>(GetDMObject(session, &TpdCountry::staticMetaObject, false));
}

// A list under the owner, filled by the mapper of its session after open ran on it.
TpdCountryList *listOf(TFWObject *owner, const std::function<void(TSQLpdCountry *)> &open)
{
    auto *list = new TpdCountryList(owner);
    TSQLpdCountry *mapper = countryMapper(list->Session());
    // Fill reads the rows that open has selected, so open has to run first and on the mapper of
    // the list's own session.
    open(mapper);
    list->Fill(&TpdCountry::staticMetaObject, mapper);
    return list;
}

} // namespace

TpdCountry::TpdCountry(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

TObjectID TpdCountry::CurrencyId()
{
    // The held object goes in with the id because SetCurrencyFullName can load another currency
    // into it without writing m_currencyId.
    return ReferenceID(m_currencyId, m_currency);
}

void TpdCountry::SetCurrencyId(TObjectID v)
{
    SetReferenceID(m_currencyId, m_currency, v);
}

TObjectID TpdCountry::BaseNsiPartOfWorldId()
{
    return ReferenceID(m_partOfWorldId, m_partOfWorld);
}

void TpdCountry::SetBaseNsiPartOfWorldId(TObjectID v)
{
    SetReferenceID(m_partOfWorldId, m_partOfWorld, v);
}

TObjectID TpdCountry::BaseNsiLocationId()
{
    return ReferenceID(m_locationId, m_location);
}

void TpdCountry::SetBaseNsiLocationId(TObjectID v)
{
    SetReferenceID(m_locationId, m_location, v);
}

TpdCurrency *TpdCountry::Currency()
{
    return static_cast<TpdCurrency *>(GetReferenceObject(&TpdCurrency::staticMetaObject, m_currency, m_currencyId));
}

QString TpdCountry::CurrencyName()
{
    return Currency()->Name();
}

QString TpdCountry::CurrencyFullName()
{
    return Currency()->FullName();
}

void TpdCountry::SetCurrencyFullName(const QString &text)
{
    if (!IsIdle())
        return;
    if (text.isEmpty()) {
        SetCurrencyId(TObjectID());
        return;
    }
    TpdCurrency *currency = Currency();
    // The text is compared as a bare code, not as the "code - name" text that CurrencyFullName
    // returns. An equal code skips the read and leaves the country unmodified.
    if (text != currency->Kod()) {
        currency->LoadByKod(text);
        // The load changes the currency object and no field of the country, so the country is
        // marked explicitly.
        SetModified(true);
    }
}

TpdFormBaseNsi *TpdCountry::BaseNsiPartOfWorld()
{
    return static_cast<TpdFormBaseNsi *>(
        GetReferenceObject(&TpdFormBaseNsi::staticMetaObject, m_partOfWorld, m_partOfWorldId));
}

TpdFormBaseNsi *TpdCountry::BaseNsiLocation()
{
    return static_cast<TpdFormBaseNsi *>(GetReferenceObject(&TpdFormBaseNsi::staticMetaObject, m_location, m_locationId));
}

// Names may repeat: the query sorts by country_id, so the matching row with the lowest id is the
// one read.
bool TpdCountry::LoadByName(const QString &name)
{
    TSQLpdCountry *mapper = countryMapper(GetSession());
    mapper->OpenByName(name);
    return mapper->FetchNext(this);
}

void TpdCountry::CopyFrom(TPDObject *source, bool byKey, bool asNew)
{
    TpdBaseNsi::CopyFrom(source, byKey, asNew);
    if (auto *country = qobject_cast<TpdCountry *>(source))
        SetKM(country->KM());
}

// Both references share the class TpdFormBaseNsi, so the property name tells their tables apart.
// The match is case-sensitive, and another name yields an empty table name.
void TpdCountry::GetBaseNsiTable(const QString &kindName, QString &tableName)
{
    if (kindName == QLatin1String("BaseNsiPartOfWorld"))
        tableName = QStringLiteral("SPRSTD_PART_OF_WORLD");
    else if (kindName == QLatin1String("BaseNsiLocation"))
        tableName = QStringLiteral("SPRSTD_LOCATION");
    else
        tableName.clear();
}

TpdCountryList *TpdCountryList::CreateByRoute(TFWObject *owner, TObjectID routeId)
{
    return listOf(owner, [routeId](TSQLpdCountry *m) { m->OpenByRoute(routeId, true); });
}

TpdCountryList *TpdCountryList::CreateNotInRoute(TFWObject *owner, TObjectID routeId)
{
    return listOf(owner, [routeId](TSQLpdCountry *m) { m->OpenByRoute(routeId, false); });
}

TpdCountryList *TpdCountryList::CreateByTaeCalcDoc(TFWObject *owner, TObjectID docId)
{
    return listOf(owner, [docId](TSQLpdCountry *m) { m->OpenByTaeCalcDoc(docId); });
}

TSQLpdCountry::TSQLpdCountry(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdCountry::staticMetaObject;
    AddField(c, QStringLiteral("KodDigital"), QStringLiteral("kod_digital"), QString(), 3);
    AddField(c, QStringLiteral("KodAlpha3"), QStringLiteral("kod_alpha3"), QString(), 3);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("NameFull"), QStringLiteral("NameFull"));
    AddField(c, QStringLiteral("NameLat"), QStringLiteral("name_lat"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("BaseNsiPartOfWorldId"), QStringLiteral("base_nsi_part_world_id"),
             QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiLocationId"), QStringLiteral("base_nsi_location_id"), QStringLiteral("BASE_NSI"));
}

// A row with Kod RU and kod_digital 643 is found by either text. If several rows match, the lowest
// country_id comes first.
void TSQLpdCountry::OpenByKod(const QString &kod)
{
    OpenByUpperText(this, QStringLiteral("Kod"), kod,
                    QStringLiteral("cast(:TEXT_VALUE as varchar(250)) in (upper(Kod), upper(kod_digital)) "
                                   "order by country_id"));
}

void TSQLpdCountry::OpenByName(const QString &name)
{
    OpenByUpperText(this, QStringLiteral("Name"), name,
                    QStringLiteral("upper(Name) = :TEXT_VALUE order by country_id"));
}

void TSQLpdCountry::OpenByRoute(TObjectID routeId, bool inRoute)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("ROUTE_ID"), routeId);
    // The null filter matters for the negated form: a single null in the subquery would make "not
    // in" unknown for the countries outside the route, and the list would come out empty. A route
    // without countries gives the whole book when negated.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where country_id ") + (inRoute ? QString() : QStringLiteral("not "))
                          + QStringLiteral("in (select r.country_id from country_of_route r where r.napr_route_id = "
                                           ":ROUTE_ID and r.country_id is not null) order by Name"),
                      QString(), params);
}

void TSQLpdCountry::OpenByTaeCalcDoc(TObjectID docId)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("DOC_ID"), docId);
    AddIdParam(params, QStringLiteral("DOC_ID2"), docId);
    // The second condition counts rows, not countries: a document whose rows all have a null
    // country_id gets an empty list. The document id is bound twice, once for each placeholder.
    OpenSQLWithParams(SelectSQL()
                          + QStringLiteral(" where country_id in (select a.country_id from tae_calc_ano a where "
                                           "a.tae_calc_doc_id = :DOC_ID) or not exists (select 1 from tae_calc_ano a2 "
                                           "where a2.tae_calc_doc_id = :DOC_ID2) order by Name"),
                      QString(), params);
}
