// Cities: the row, its list and the mapper.
#include "sprstd_city.h"

#include "sprstd_text_lookup.h"
#include "sprstd_country.h"
#include "sprstd_ediz.h"

#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>

namespace {

// The mapper through which the static Create functions read: each makes its object first, takes
// that object's session, opens a query here and then fetches. The cast relies on TdmCity being
// registered as the mapper of TpdCity.
TdmCity *cityMapper(TDMSession *session)
{
    return static_cast<TdmCity *>(GetDMObject(session, &TpdCity::staticMetaObject, false));
}

} // namespace

TpdCity::TpdCity(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

void TpdCity::SetCodeSim(const QString &v)
{
    SetStringField(m_codeSim, v.toUpper());
    // A later SetName or SetCountryID on an idle city replaces this Kod again.
    if (IsIdle())
        SetKod(m_codeSim);
}

void TpdCity::SetName(const QString &v)
{
    SetStringField(m_name, v);
    kodFromName();
}

TObjectID TpdCity::CountryID()
{
    return ReferenceID(m_countryId, m_country);
}

void TpdCity::SetCountryID(TObjectID v)
{
    // The new country goes in first, because kodFromName reads its name through CountryName.
    SetReferenceID(m_countryId, m_country, v);
    kodFromName();
}

// Joins without a separator: "Paris" in "France" gives "ParisFrance". A city that is not idle
// keeps the Kod it has.
void TpdCity::kodFromName()
{
    if (IsIdle())
        SetKod(m_name + CountryName());
}

TpdCountry *TpdCity::Country()
{
    return static_cast<TpdCountry *>(GetReferenceObject(&TpdCountry::staticMetaObject, m_country, m_countryId));
}

QString TpdCity::CountryName()
{
    return Country()->Name();
}

QVariant TpdCity::GetKodValue() const
{
    // This can differ from Kod: after the code "par" and then the name "Paris", Kod is the joined
    // name while this still gives "PAR".
    return m_codeSim.isEmpty() ? m_name : m_codeSim;
}

TpdCity *TpdCity::CreateByName(TFWObject *owner, const QString &name)
{
    auto *city = new TpdCity(owner);
    TdmCity *mapper = cityMapper(city->GetSession());
    mapper->OpenByName(name);
    // The result is not tested, so the caller gets a city even when no row matches.
    mapper->FetchNext(city);
    return city;
}

TpdCityList *TpdCityList::CreateByID(TFWObject *owner, const QVariant &id)
{
    auto *list = new TpdCityList(owner);
    TdmCity *mapper = cityMapper(list->Session());
    mapper->OpenByIdOrAll(VariantToObjectID(id));
    list->Fill(&TpdCity::staticMetaObject, mapper);
    return list;
}

TdmCity::TdmCity(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdCity::staticMetaObject;
    AddField(c, QStringLiteral("CodeSim"), QStringLiteral("code_sim"), QString(), 3);
    AddField(c, QStringLiteral("NameLat"), QStringLiteral("Name_lat"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("CountryID"), QStringLiteral("country_id"), QStringLiteral("COUNTRY"));
}

void TdmCity::OpenByName(const QString &name)
{
    // The order by id makes the first row, the one CreateByName takes, the lowest id among cities
    // of the same name.
    OpenByUpperText(this, QStringLiteral("Name"), name, QStringLiteral("upper(Name) = :TEXT_VALUE order by city_id"));
}

void TdmCity::OpenByIdOrAll(TObjectID id)
{
    TSQLParams params;
    if (id.isNull()) {
        OpenSQLWithParams(SelectSQL() + QStringLiteral(" order by Name"), QString(), params);
        return;
    }
    TSQLParam *p = params.Add(QStringLiteral("CITY_ID"));
    p->DataType = TFieldType::Float;
    p->Value = QVariant::fromValue(id);
    // The where is appended directly, so the mapper's select text must not have one already.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where city_id = :CITY_ID"), QString(), params);
}

void RegisterGeographyClasses()
{
    RegisterClassOnce(&TpdCountry::staticMetaObject, QStringLiteral("Страна"), &TSQLpdCountry::staticMetaObject);
    RegisterClassOnce(&TpdCity::staticMetaObject, QStringLiteral("Города"), &TdmCity::staticMetaObject);
    RegisterEdizClasses();
}
