// Airports, regions and service classes; the setting ANOKM.
#include "avia_airport.h"

#include "avia_sql.h"

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_pd_constants.h>
#include <refbooks/sprstd_text_lookup.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>

#include <memory>

using namespace avia;

namespace {

// Finds airports, regions and service classes in the database and turns the rows into objects and
// lists. A lookup gets the mapper registered for the class, opens a query on it and then reads the
// rows, either with Fill into a list or with one FetchNext into a single object, so the open has
// to come before the read. An airport can also be reloaded in place by code or id, after which its
// owner is marked modified. The duplicate tests leave out the object's own id. GetAnokm goes
// another way, through the constants cache of the session.
template<typename M>
M *mapperOf(TDMSession *session, const QMetaObject *cls)
{
    return static_cast<M *>(GetDMObject(session, cls, false));
}

TdmRegions *regionsMapper(TDMSession *session)
{
    return mapperOf<TdmRegions>(session, &TpdRegions::staticMetaObject);
}

TSQLpdAirport *airportMapper(TDMSession *session)
{
    return mapperOf<TSQLpdAirport>(session, &TpdAirport::staticMetaObject);
}

TSQLpdScsClass *classMapper(TDMSession *session)
{
    return mapperOf<TSQLpdScsClass>(session, &TpdScsClass::staticMetaObject);
}

// The list is made first because the mapper is taken from the list's own session. The caller's
// functor picks the query, and Fill then reads what it opened, so a functor that opens nothing
// would leave Fill without its rows.
template<typename L, typename Open>
L *airportListOf(TFWObject *owner, Open open)
{
    auto *list = new L(owner);
    TSQLpdAirport *mapper = airportMapper(list->Session());
    open(mapper);
    list->Fill(&TpdAirport::staticMetaObject, mapper);
    return list;
}

} // namespace

// ---- regions

void TpdRegions::Check()
{
    // The list is a temporary with no further use, so unique_ptr deletes it on the normal return
    // and also when the throw below leaves the method.
    std::unique_ptr<TpdRegionsList> list(TpdRegionsList::CreateByKod(GetSession(), m_kod));
    if (list->Count() > 0 && list->Item(0)->GetID() != GetID())
        throw EFWError(QStringLiteral("Код должен быть уникальным!"));
}

TpdRegionsList *TpdRegionsList::CreateByKod(TFWObject *owner, const QString &kod)
{
    auto *list = new TpdRegionsList(owner);
    TdmRegions *mapper = regionsMapper(list->Session());
    mapper->OpenByKod(kod);
    list->Fill(&TpdRegions::staticMetaObject, mapper);
    return list;
}

TdmRegions::TdmRegions(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdRegions::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"));
}

void TdmRegions::OpenByKod(const QString &kod)
{
    OpenByUpperText(this, QStringLiteral("Kod"), kod, QStringLiteral("upper(kod) = :TEXT_VALUE"));
}

// ---- airports

void TpdAirport::SetCodeSim(const QString &v)
{
    // Kod is overwritten only when SetStringField returns true and the object is idle; otherwise
    // the key keeps its value.
    if (SetStringField(m_codeSim, v) && IsIdle())
        SetKod(m_codeSim);
}

// The object is fetched on demand from the stored id, with m_city as its holder. The member has
// the base type TPDObject, hence the cast, which is unchecked and relies on the meta-object passed
// here.
TpdCity *TpdAirport::City()
{
    return static_cast<TpdCity *>(GetReferenceObject(&TpdCity::staticMetaObject, m_city, m_cityId));
}

TpdRegions *TpdAirport::OpzRegions()
{
    return static_cast<TpdRegions *>(GetReferenceObject(&TpdRegions::staticMetaObject, m_regions, m_regionsId));
}

// This getter and the three after it follow the chain without null tests, so they count on City(),
// Country() and Currency() returning an object even when no city is set.
QString TpdAirport::CityName()
{
    return City()->Name();
}

QString TpdAirport::CountryName()
{
    return City()->Country()->Name();
}

QString TpdAirport::CurrencyFullName()
{
    return City()->Country()->CurrencyFullName();
}

QString TpdAirport::CurrencyKod()
{
    return City()->Country()->Currency()->Kod();
}

QString TpdAirport::Kodes() const
{
    // The slash is a separator here, so "AAA" with "БББ" gives "AAA/БББ", while "AAA" alone gives
    // plain "AAA". KodAvia differs in the second case.
    const QString slash = !m_codeSim.isEmpty() && !m_codeRus.isEmpty() ? QStringLiteral("/") : QString();
    return m_codeSim + slash + m_codeRus;
}

QString TpdAirport::KodAvia() const
{
    if (m_codeSim.isEmpty() && m_codeRus.isEmpty())
        return QString();
    // The slash stays even when one code is missing: "AAA" alone gives "AAA/" and "БББ" alone
    // gives "/БББ", which shows which of the two codes is present.
    return m_codeSim + QLatin1Char('/') + m_codeRus;
}

// The cast yields null for an airport without a parent or with a parent of another type, and then
// nothing is marked.
void TpdAirport::markOwnerModified()
{
    if (auto *owner = qobject_cast<TPDObject *>(Parent()))
        owner->SetModified(true);
}

void TpdAirport::SetKodes(const QString &v)
{
    // The key mechanism: a reference reloads by the code, or clears for an empty text.
    SetKodValue(v);
}

void TpdAirport::SetKodAvia(const QString &v)
{
    if (!IsIdle())
        return;
    // The id is reset apart from the fields, and the modified flag is lowered last so that the
    // emptied airport does not count as edited. This path returns before markOwnerModified, unlike
    // a null id given to SetLocalID.
    if (v.isEmpty()) {
        RequireDMObject()->SetObjectID(this, TObjectID());
        Clear();
        SetModified(false);
        return;
    }
    // The comparison is with the joined form. For an airport showing "AAA/БББ" that same text
    // changes nothing, but the bare code "AAA" goes on to LoadByCode and reads the airport again.
    if (v == KodAvia())
        return;
    // Abort leaves the method, so the owner is marked only after a row was really read.
    if (!LoadByCode(v))
        Abort();
    markOwnerModified();
}

int TpdAirport::ListIndex() const
{
    auto *list = qobject_cast<TPDList *>(Parent());
    return list ? list->IndexOfChild(this) : -1;
}

void TpdAirport::SetLocalID(TObjectID id)
{
    // An equal id ends here as well, so giving the airport its current id neither reloads it nor
    // marks the owner.
    if (!IsIdle() || id == GetID())
        return;
    // The change time belongs to the airport being replaced, so it is reset before either branch
    // runs.
    SetChangeTimeRaw(TDateTime(0));
    if (id.isNull()) {
        RequireDMObject()->SetObjectID(this, TObjectID());
        Clear();
        SetModified(false);
    } else {
        Load(id);
    }
    markOwnerModified();
}

// One FetchNext reads one row into this object; if several airports match, the rest are not looked
// at. The result is false when no row was found.
bool TpdAirport::LoadByCode(const QString &code)
{
    TSQLpdAirport *mapper = airportMapper(GetSession());
    mapper->OpenByCode(code);
    return mapper->FetchNext(this);
}

// A key arrives as a variant and is used as text, so a reference by key accepts either of the two
// codes, just as LoadByCode does.
bool TpdAirport::LoadByKodValue(const QVariant &key)
{
    return LoadByCode(key.toString());
}

// The result of the load is dropped: an unknown code still returns a new airport, without data,
// and never null. Callers have to test the object's id, not the pointer.
TpdAirport *TpdAirport::CreateByCode(TFWObject *owner, const QString &code)
{
    auto *airport = new TpdAirport(owner);
    airport->LoadByCode(code);
    return airport;
}

// As with CreateByCode, a name that is not found gives an airport without data. Both the Name and
// the name_lat columns are searched.
TpdAirport *TpdAirport::CreateByName(TFWObject *owner, const QString &name)
{
    auto *airport = new TpdAirport(owner);
    TSQLpdAirport *mapper = airportMapper(airport->GetSession());
    mapper->OpenByName(name);
    mapper->FetchNext(airport);
    return airport;
}

bool TpdAirport::ExistsDuplicate(TDMSession *session, const QString &codeSim, const QString &codeRus,
                                 const QString &name, TObjectID ownId)
{
    return airportMapper(session)->ExistsDuplicate(codeSim, codeRus, name, ownId);
}

// The lambda holds orgId by reference. That is sound because airportListOf calls it before
// returning and does not keep it; the three factories below rely on the same.
TpdAirportList *TpdAirportList::CreateByOrg(TFWObject *owner, TObjectID orgId)
{
    return airportListOf<TpdAirportList>(owner, [&](TSQLpdAirport *m) { m->OpenByOrg(orgId); });
}

TpdAirportList *TpdAirportList::CreateByIdValue(TFWObject *owner, const QVariant &id)
{
    return airportListOf<TpdAirportList>(owner, [&](TSQLpdAirport *m) { m->OpenByIdValue(id); });
}

TpdAirportList *TpdAirportList::CreateByCityList(TFWObject *owner, const QString &cityList)
{
    return airportListOf<TpdAirportList>(owner, [&](TSQLpdAirport *m) { m->OpenByCityList(cityList); });
}

TpdAirportList *TpdAirportList::CreateByIdList(TFWObject *owner, const QString &idList)
{
    return airportListOf<TpdAirportList>(owner, [&](TSQLpdAirport *m) { m->OpenByIdList(idList); });
}

TSQLpdAirport::TSQLpdAirport(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdAirport::staticMetaObject;
    AddField(c, QStringLiteral("Code"), QStringLiteral("code"), QString(), 5);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"), QString(), 250);
    AddField(c, QStringLiteral("NameLat"), QStringLiteral("name_lat"), QString(), 250);
    // A reference field also names the table it points to; OPZ_REGIONS below is the table of
    // TdmRegions. Plain fields pass an empty text in that place when a number has to follow.
    AddField(c, QStringLiteral("CityID"), QStringLiteral("city_id"), QStringLiteral("CITY"));
    AddField(c, QStringLiteral("Rem"), QStringLiteral("Rem"), QString(), 250);
    AddField(c, QStringLiteral("CodeSim"), QStringLiteral("code_sim"), QString(), 3);
    AddField(c, QStringLiteral("CodeRus"), QStringLiteral("code_rus"), QString(), 3);
    AddField(c, QStringLiteral("OpzRegionsId"), QStringLiteral("opz_regions_id"), QStringLiteral("OPZ_REGIONS"));
}

void TSQLpdAirport::OpenByCityList(const QString &cityList)
{
    // The list becomes part of the SQL text instead of a bound value, so it has to pass through
    // checkedIdList. It must bring its own parentheses: "(5,7)" gives "city_id in (5,7)".
    openWhere(this, QStringLiteral("city_id in ") + checkedIdList(cityList, QStringLiteral("(0)")));
}

void TSQLpdAirport::OpenByIdValue(const QVariant &id)
{
    openByIdOrAll(this, QStringLiteral("airport_id"), id);
}

void TSQLpdAirport::OpenByCode(const QString &code)
{
    // Both columns are compared with the same named parameter, so the user need not say which kind
    // of code was typed.
    OpenByUpperText(this, QStringLiteral("CodeSim"), code,
                    QStringLiteral("upper(code_sim) = :TEXT_VALUE or upper(code_rus) = :TEXT_VALUE"));
}

void TSQLpdAirport::OpenByName(const QString &name)
{
    OpenByUpperText(this, QStringLiteral("Name"), name,
                    QStringLiteral("upper(name_lat) = :TEXT_VALUE or upper(Name) = :TEXT_VALUE"));
}

void TSQLpdAirport::OpenByOrg(TObjectID orgId)
{
    // A null organisation means no filter: the plain select runs with an empty condition and no
    // parameters. Otherwise the link table is read in a subquery, so an airport tied twice to the
    // organisation still comes once.
    if (orgId.isNull())
        OpenSQLWithParams(SelectSQL(), QString(), TSQLParams());
    else
        openWhere(this, QStringLiteral("airport_id in (select oa.airport_id from org_and_airport oa where oa.org_id = :ORG_ID)"),
                  {{QStringLiteral("ORG_ID"), idValue(orgId)}});
}

bool TSQLpdAirport::ExistsDuplicate(const QString &codeSim, const QString &codeRus, const QString &name,
                                    TObjectID ownId)
{
    QStringList terms;
    TBoundValues values;
    const auto term = [&](const QString &value, const QString &column, const QString &param) {
        // An empty value adds no term; otherwise two airports that both lack a Russian code would
        // count as duplicates.
        if (value.isEmpty())
            return;
        // The column and parameter names are fixed texts from the calls below, and the value
        // itself is bound. For the first call the term reads "upper(code_sim) = :CODE_SIM".
        terms << QStringLiteral("upper(%1) = :%2").arg(column, param);
        values << qMakePair(param, QVariant(value.toUpper()));
    };
    term(codeSim, QStringLiteral("code_sim"), QStringLiteral("CODE_SIM"));
    term(codeRus, QStringLiteral("code_rus"), QStringLiteral("CODE_RUS"));
    term(name, QStringLiteral("Name"), QStringLiteral("NAME_VALUE"));
    // Without this return the statement would contain "where ()", which is not valid SQL.
    if (terms.isEmpty())
        return false;
    values << qMakePair(QStringLiteral("OWN_ID"), idValue(ownId));
    // The parentheses matter because "and" binds tighter than "or": without them the own id would
    // be left out for the last term alone, and a saved airport would be reported as its own
    // duplicate.
    return anyRow(this, QStringLiteral("select airport_id from airport where (") + terms.join(QStringLiteral(" or "))
                            + QStringLiteral(") and airport_id <> :OWN_ID"),
                  values);
}

void TSQLpdAirport::OpenByIdList(const QString &idList)
{
    openWhere(this, QStringLiteral("airport_id in ") + checkedIdList(idList, QStringLiteral("(0)")));
}

// ---- service classes

void TpdScsClass::CheckUniqueCode()
{
    // The own id is passed so that a class already saved does not clash with itself. The test
    // reads the database, so unsaved codes in other objects are not seen.
    if (classMapper(GetSession())->CodeExists(m_codeSim, GetID()))
        throw EFWError(QStringLiteral("Код не уникален."));
}

// An unknown code gives a class without data, not null.
TpdScsClass *TpdScsClass::CreateByCode(TFWObject *owner, const QString &code)
{
    auto *cls = new TpdScsClass(owner);
    TSQLpdScsClass *mapper = classMapper(cls->GetSession());
    mapper->OpenByCode(code);
    mapper->FetchNext(cls);
    return cls;
}

TpdScsClassList *TpdScsClassList::CreateByCode(TFWObject *owner, const QString &code)
{
    auto *list = new TpdScsClassList(owner);
    TSQLpdScsClass *mapper = classMapper(list->Session());
    mapper->OpenByCode(code);
    list->Fill(&TpdScsClass::staticMetaObject, mapper);
    return list;
}

TSQLpdScsClass::TSQLpdScsClass(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsClass::staticMetaObject;
    AddField(c, QStringLiteral("CodeSim"), QStringLiteral("code_sim"), QString(), 10);
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

void TSQLpdScsClass::OpenByCode(const QString &code)
{
    // No upper() here, unlike in CodeExists: with "Y" stored, "y" opens no row, yet CodeExists
    // reports "y" as taken.
    openWhere(this, QStringLiteral("code_sim = :CODE_SIM"), {{QStringLiteral("CODE_SIM"), code}});
}

bool TSQLpdScsClass::CodeExists(const QString &code, TObjectID ownId)
{
    return anyRow(this, QStringLiteral("select ID from scs_class where upper(code_sim) = :CODE_SIM and ID <> :OWN_ID"),
                  {{QStringLiteral("CODE_SIM"), code.toUpper()}, {QStringLiteral("OWN_ID"), idValue(ownId)}});
}

// ---- the setting

bool GetAnokm(TDMSession *session)
{
    const QString line = QStringLiteral("ANOKM");
    TConstantsCache &cache = session->ConstantsCache();
    QString value = cache.Value(line);
    // An empty text counts as not cached. A setting whose text is empty is therefore read from the
    // database on each call, while "0" is served from the cache after the first.
    if (value.isEmpty()) {
        std::unique_ptr<TpdConstantsList> global(TpdConstantsList::CreateGlobal(session));
        value = global->ReadValue(line, 0);
        cache.Put(line, value);
    }
    // The comparison is with the text, not a number, so "01" or "true" gives false.
    return value == QLatin1String("1");
}
