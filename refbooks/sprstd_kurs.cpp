// Rate types, rates, monthly rates and the rate types of tasks: rows, lists and mappers.
#include "sprstd_kurs.h"
#include "sprstd_text_lookup.h"

#include "sprstd_constants.h"
#include "sprstd_currency.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_session.h>

#include <memory>

namespace {

using TKursBound = QList<QPair<QString, QVariant>>;

// Wraps an id under its own type so it can stand in a list of bound values; VariantToObjectID
// takes it back out of a query result.
QVariant idValue(TObjectID id)
{
    return QVariant::fromValue(id);
}

QVariant dateValue(TDateTime date)
{
    return QVariant::fromValue(date);
}

// The cast is unchecked: it holds because RegisterKursClasses binds TpdCurrencyKurs to this mapper
// class, so registration has to come before the first lookup.
TSQLpdCurrencyKurs *kursMapper(TDMSession *session)
{
    return static_cast<TSQLpdCurrencyKurs *>(GetDMObject(session, &TpdCurrencyKurs::staticMetaObject, false));
}

// Shared by the list factories that differ only in their condition. `where` is the bare condition,
// without the keyword or an ordering: OpenWhere adds both, so the rows come by date, then by id.
TpdCurrencyKursList *listOf(TDMSession *session, const QString &where, const TKursBound &values)
{
    auto *list = new TpdCurrencyKursList(session);
    TSQLpdCurrencyKurs *mapper = kursMapper(session);
    // Opening comes before Fill, which takes its rows from the result the mapper has open.
    mapper->OpenWhere(where, values);
    list->Fill(&TpdCurrencyKurs::staticMetaObject, mapper);
    return list;
}

// A value of a one-row, one-column select on a query of its own.
QVariant scalarOf(TSQLObjectBase *mapper, const QString &sql, const TKursBound &values)
{
    TSQLParams params;
    AddBoundParams(params, values);
    // The separate query keeps this lookup away from whatever result the mapper itself has open.
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    mapper->OpenSQLWithParams(sql, QString(), params, query.get());
    // Stays an invalid QVariant when there is no row. Its isNull() is true, so callers handle "no
    // row" and a SQL NULL with one test.
    QVariant value;
    if (!query->Eof())
        value = query->FieldValue(0);
    query->Close();
    return value;
}

// The order is part of the stored data: the task mapper saves the ValueIndex of the choice in
// type_oper, so moving or inserting a name changes what existing rows mean.
const QStringList &typeOperNames()
{
    static const QStringList names{QStringLiteral("продажа (>)"), QStringLiteral("покупка (<)"),
                                   QStringLiteral("обмен")};
    return names;
}

// Serves both the dated and the monthly rate. The whole name is compared without regard to case,
// so "KURS_BASE" finds its entry and "kurs" does not catch it. On false `caption` is left
// untouched, which lets callers fall through to the base class.
bool captionOfRate(const QString &name, QString &caption)
{
    static const QList<QPair<QString, QString>> captions{
        {QStringLiteral("dat"), QStringLiteral("дата")},
        {QStringLiteral("currency_id"), QStringLiteral("ид валюты")},
        {QStringLiteral("kurs"), QStringLiteral("курс")},
        {QStringLiteral("kurs_base"), QStringLiteral("курс к базовой")},
        {QStringLiteral("koef"), QStringLiteral("коэффициент")},
    };
    for (const auto &[n, c] : captions) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            caption = c;
            return true;
        }
    }
    return false;
}

} // namespace

// --- TpdKursType ---------------------------------------------------------------------------

TpdKursType::TpdKursType(TFWObject *owner)
    : TPDObject(owner)
{
}

// The currency is held as a pair, an id and an object. Getter, setter and Currency() hand both
// members to the base helpers together, so neither should be changed on its own.
TObjectID TpdKursType::CurrencyId()
{
    return ReferenceID(m_currencyId, m_currency);
}

void TpdKursType::SetCurrencyId(TObjectID v)
{
    SetReferenceID(m_currencyId, m_currency, v);
}

// The metaobject passed in decides the class of the object returned, so it and the cast have to
// name the same class.
TpdCurrency *TpdKursType::Currency()
{
    return static_cast<TpdCurrency *>(GetReferenceObject(&TpdCurrency::staticMetaObject, m_currency, m_currencyId));
}

// The key is matched against the name, not against Kod, and without regard to case. When several
// types share a name, the one with the lowest id is loaded, because OpenByName orders by id; false
// means that no row matched.
bool TpdKursType::LoadByKodValue(const QVariant &key)
{
    auto *mapper = static_cast<TSQLpdKursType *>(GetDMObjectOf(GetSession(), this));
    mapper->OpenByName(key.toString());
    return mapper->FetchNext(this);
}

// --- TpdCurrencyKurs -----------------------------------------------------------------------

TpdCurrencyKurs::TpdCurrencyKurs(TFWObject *owner)
    : TPDObject(owner)
{
}

TObjectID TpdCurrencyKurs::CurrencyID()
{
    return ReferenceID(m_currencyId, m_currency);
}

// The rate type depends on the currency as well as on its code, so a real change of currency looks
// the type up again. While the object is not idle the value is just stored, and the type id has to
// be supplied separately.
void TpdCurrencyKurs::SetCurrencyID(TObjectID v)
{
    if (SetReferenceID(m_currencyId, m_currency, v) && IsIdle())
        ResolveKursType();
}

// Code and type id are two forms of one choice, and this direction derives the id from the code.
// ResolveKursType writes the id member directly, so the change does not bounce back through
// SetKursTypeID.
void TpdCurrencyKurs::SetKursTypeKod(int v)
{
    if (SetIntegerField(m_kursTypeKod, v) && IsIdle())
        ResolveKursType();
}

TObjectID TpdCurrencyKurs::KursTypeID()
{
    return ReferenceID(m_kursTypeId, m_kursType);
}

// The opposite direction: the code is copied from the chosen type, so picking a type whose Kod is
// 3 leaves 3 in m_kursTypeKod. It is written with SetIntegerField, since SetKursTypeKod would
// start a lookup that could replace the type just chosen.
void TpdCurrencyKurs::SetKursTypeID(TObjectID v)
{
    if (SetReferenceID(m_kursTypeId, m_kursType, v) && IsIdle())
        SetIntegerField(m_kursTypeKod, KursType()->Kod());
}

TpdCurrency *TpdCurrencyKurs::Currency()
{
    return static_cast<TpdCurrency *>(GetReferenceObject(&TpdCurrency::staticMetaObject, m_currency, m_currencyId));
}

TpdKursType *TpdCurrencyKurs::KursType()
{
    return static_cast<TpdKursType *>(GetReferenceObject(&TpdKursType::staticMetaObject, m_kursType, m_kursTypeId));
}

QString TpdCurrencyKurs::CurrencyKod()
{
    return Currency()->Kod();
}

QString TpdCurrencyKurs::CurrencyName()
{
    return Currency()->Name();
}

QString TpdCurrencyKurs::CurrencyType()
{
    return Currency()->CurrencyType();
}

// The rate for one unit of the currency: a rate of 855 quoted for 100 units gives 8.55. A zero in
// either value gives 0, which also keeps the division away from a zero divisor.
double TpdCurrencyKurs::CurrencyKursNDEonItem() const
{
    if (m_kurs == 0 || m_koef == 0)
        return 0;
    return m_kurs / m_koef;
}

bool TpdCurrencyKurs::GetPropertyCaption(const QString &name, QString &caption) const
{
    return captionOfRate(name, caption) || TPDObject::GetPropertyCaption(name, caption);
}

// `id` works both ways: on entry it is the row to leave out of the search, on success it becomes
// the row found. On false it keeps its value.
bool TpdCurrencyKurs::FindRate(int kursTypeKod, TObjectID &id, TDateTime date, TObjectID currencyId)
{
    const TObjectID found = kursMapper(GetSession())->FindRateID(kursTypeKod, id, date, currencyId);
    if (found.isNull())
        return false;
    id = found;
    return true;
}

// Looks for another rate with the same date, type code and currency. The object's own id is
// excluded, so a stored rate does not clash with itself; a local copy is passed because FindRate
// may overwrite it.
bool TpdCurrencyKurs::IsUnique()
{
    TObjectID id = GetID();
    return !FindRate(m_kursTypeKod, id, m_dat, CurrencyID());
}

// Finds the type id for the current code, first with the rate's own currency and then with an
// empty currency id as a fallback. The first row found wins; if neither pass finds one, the
// reference stays as it was.
void TpdCurrencyKurs::ResolveKursType()
{
    TDMSession *session = GetSession();
    auto *mapper = static_cast<TSQLObjectBase *>(::GetDMObject(session, &TpdKursType::staticMetaObject, false));
    // The order sets the priority: a type found for the currency itself goes before one found with
    // the empty id.
    const TObjectID ids[] = {CurrencyID(), TObjectID()};
    for (const TObjectID currencyId : ids) {
        std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
        // Values and names are matched by position: the currency id goes to CurrencyId, the code
        // to Kod. Reordering one list means reordering the other.
        OpenSQLFile(session, &TpdKursType::staticMetaObject, query.get(),
                    QVariantList{idValue(currencyId), m_kursTypeKod},
                    QStringList{QStringLiteral("CurrencyId"), QStringLiteral("Kod")},
                    QStringLiteral("KursTypeByKodCurrencyId"));
        if (!query->Eof()) {
            // The id is copied out before the query is closed, while its row is still current.
            const TObjectID id = VariantToObjectID(query->FieldByName(QStringLiteral("ID")));
            query->Close();
            // Set on the members rather than through SetKursTypeID, which would load the type
            // object just to write back the code the search began with.
            SetReferenceID(m_kursTypeId, m_kursType, id);
            return;
        }
        query->Close();
    }
}

// --- TpdCurrencyKursMonth ------------------------------------------------------------------

TpdCurrencyKursMonth::TpdCurrencyKursMonth(TFWObject *owner)
    : TPDObject(owner)
{
}

TObjectID TpdCurrencyKursMonth::CurrencyID()
{
    return ReferenceID(m_currencyId, m_currency);
}

// A monthly rate carries no rate type, so unlike in TpdCurrencyKurs nothing has to be looked up
// after the change.
void TpdCurrencyKursMonth::SetCurrencyID(TObjectID v)
{
    SetReferenceID(m_currencyId, m_currency, v);
}

TpdCurrency *TpdCurrencyKursMonth::Currency()
{
    return static_cast<TpdCurrency *>(GetReferenceObject(&TpdCurrency::staticMetaObject, m_currency, m_currencyId));
}

bool TpdCurrencyKursMonth::GetPropertyCaption(const QString &name, QString &caption) const
{
    return captionOfRate(name, caption) || TPDObject::GetPropertyCaption(name, caption);
}

// --- TpdCourseTypeTask ---------------------------------------------------------------------

TpdCourseTypeTask::TpdCourseTypeTask(TFWObject *owner)
    : TPDObject(owner)
{
}

TObjectID TpdCourseTypeTask::KursTypeId()
{
    return ReferenceID(m_kursTypeId, m_kursType);
}

void TpdCourseTypeTask::SetKursTypeId(TObjectID v)
{
    SetReferenceID(m_kursTypeId, m_kursType, v);
}

TpdKursType *TpdCourseTypeTask::KursType()
{
    return static_cast<TpdKursType *>(GetReferenceObject(&TpdKursType::staticMetaObject, m_kursType, m_kursTypeId));
}

// Created on first use with this object as its owner, then reused, so the selected index survives
// between calls. The mapper reaches the same object through the path "TypeOper.ValueIndex".
TPickObject *TpdCourseTypeTask::TypeOper()
{
    if (!m_typeOper)
        m_typeOper = new TPickObject(this, typeOperNames());
    return m_typeOper;
}

// --- lists ---------------------------------------------------------------------------------

TpdCurrencyKursList *TpdCurrencyKursList::CreateByTypeOnDate(TDMSession *session, TDateTime date,
                                                             TObjectID currencyId, TObjectID kursTypeId)
{
    // Takes the exact day only: with no rate on `date` the list is empty, and no earlier rate is
    // substituted.
    return listOf(session,
                  QStringLiteral("currency_id = :CUR_ID and kurs_type_id = :KURS_TYPE_ID and dat = :DAT"),
                  {{QStringLiteral("CUR_ID"), idValue(currencyId)},
                   {QStringLiteral("KURS_TYPE_ID"), idValue(kursTypeId)},
                   {QStringLiteral("DAT"), dateValue(date)}});
}

TpdCurrencyKursList *TpdCurrencyKursList::CreateByCurrencyOnDate(TDMSession *session, TObjectID currencyId,
                                                                 TDateTime date)
{
    // The latest day is found per currency, not per rate type. With type 1 rated on the 1st and
    // 5th and type 2 on the 3rd, asking for the 6th gives only type 1's row of the 5th. With
    // nothing on or before the date, max() is NULL, the comparison matches no row and the list is
    // empty. The currency is bound twice, once for each placeholder.
    return listOf(session,
                  QStringLiteral("currency_id = :CUR_ID and dat = (select max(k2.dat) from currency_kurs k2 "
                                 "where k2.currency_id = :CUR_ID2 and k2.dat <= :DAT)"),
                  {{QStringLiteral("CUR_ID"), idValue(currencyId)},
                   {QStringLiteral("CUR_ID2"), idValue(currencyId)},
                   {QStringLiteral("DAT"), dateValue(date)}});
}

TpdCurrencyKursList *TpdCurrencyKursList::CreateByPeriod(TDMSession *session, int kursTypeKod, TDateTime first,
                                                         TDateTime last, TObjectID currencyId)
{
    QString where = QStringLiteral("currency_id = :CUR_ID and kurs_type_kod = :KOD");
    TKursBound values{{QStringLiteral("CUR_ID"), idValue(currencyId)}, {QStringLiteral("KOD"), kursTypeKod}};
    // A date whose value is zero or less leaves that side of the period open; given bounds are
    // inclusive. Condition and value are added together, so every placeholder in the text has its
    // value.
    if (first.value > 0) {
        where += QStringLiteral(" and dat >= :DAT_BEG");
        values.append({QStringLiteral("DAT_BEG"), dateValue(first)});
    }
    if (last.value > 0) {
        where += QStringLiteral(" and dat <= :DAT_END");
        values.append({QStringLiteral("DAT_END"), dateValue(last)});
    }
    return listOf(session, where, values);
}

// Builds the full sheet of rates for a day: the stored rows first, then an empty row for each
// pairing of currency and type code that has none.
TpdCurrencyKursList *TpdCurrencyKursList::CreateForDate(TDMSession *session, TDateTime date)
{
    auto *list = static_cast<TpdCurrencyKursList *>(
        TPDList::CreateBySQLFile(&TpdCurrencyKursList::staticMetaObject, session,
                                 &TpdCurrencyKurs::staticMetaObject, dateValue(date), QStringLiteral("Dat"),
                                 QStringLiteral("CreateForDate")));
    // "0=0" is a condition that holds for every row, there to carry the ordering. The types are
    // freed when the method returns, so the rows below take ids and codes from them and keep no
    // pointer.
    std::unique_ptr<TPDList> types(TPDList::CreateWhere(session, QStringLiteral("0=0 order by id"),
                                                        &TpdKursType::staticMetaObject,
                                                        &TpdKursTypeList::staticMetaObject));
    for (int i = 0; i < types->Count(); ++i) {
        auto *type = static_cast<TpdKursType *>(types->Item(i));
        const TObjectID currencyId = type->CurrencyId();
        // A type without a currency cannot say which currency its row would be for, so it gets
        // none.
        if (currencyId.isNull())
            continue;
        bool present = false;
        // The count is read afresh for each type, so rows added in earlier passes are searched
        // too: two types with the same currency and code share one placeholder.
        for (int j = 0; j < list->Count() && !present; ++j) {
            auto *row = static_cast<TpdCurrencyKurs *>(list->Item(j));
            present = row->CurrencyID() == currencyId && row->KursTypeKod() == type->Kod();
        }
        if (present)
            continue;
        // A placeholder: stored only when the user fills it in, then as a new row.
        auto *row = static_cast<TpdCurrencyKurs *>(list->AddNew());
        // All three values come from the same type, so none has to be derived from another while
        // the row is being filled.
        row->Loading = true;
        row->SetCurrencyID(currencyId);
        row->SetKursTypeKod(type->Kod());
        row->SetKursTypeID(type->GetID());
        row->Loading = false;
        // The index is unique within the loop and shifted by one to keep 0 out: if the first and
        // third types lack a rate, their rows get keys 1 and 3.
        row->SetTempKey(i + 1);
        // Comes after the setters, so that filling the placeholder does not count as an edit by
        // the user.
        row->SetModified(false);
    }
    // Clears the list's own mark as well, since adding placeholders is not a change to be saved.
    list->SetModified(false);
    return list;
}

// --- mappers -------------------------------------------------------------------------------

TSQLpdKursType::TSQLpdKursType(TDMSession *session)
    : TSQLObject3(session)
{
    // Each line ties a property, named as text, to its column. The compiler does not check these
    // names, so renaming a property means changing it here too.
    const QMetaObject *c = &TpdKursType::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 250);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"));
}

// Ordering by id makes the result repeatable when several types have the same name; LoadByKodValue
// takes the first row.
void TSQLpdKursType::OpenByName(const QString &name)
{
    OpenByUpperText(this, QStringLiteral("Name"), name, QStringLiteral("upper(Name) = :TEXT_VALUE order by id"));
}

TSQLpdCurrencyKurs::TSQLpdCurrencyKurs(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdCurrencyKurs::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    // The code and the type id are both stored, and searches use one or the other: CreateByPeriod
    // and FindRateID go by code, CreateByTypeOnDate and LatestDat by id. A row where they disagree
    // would be found by one group under a different type than by the other.
    AddField(c, QStringLiteral("KursTypeKod"), QStringLiteral("kurs_type_kod"));
    AddField(c, QStringLiteral("KursTypeID"), QStringLiteral("kurs_type_id"), QStringLiteral("KURS_TYPES"));
    AddField(c, QStringLiteral("Kurs"), QStringLiteral("Kurs"));
    AddField(c, QStringLiteral("KursBase"), QStringLiteral("kurs_base"));
    AddField(c, QStringLiteral("Koef"), QStringLiteral("Koef"));
}

// `where` becomes part of the SQL text, so changing values belong in `values` under their
// placeholder names. The condition must not bring its own ordering, as one is appended. The result
// is opened on the mapper itself, ready for a list's Fill.
void TSQLpdCurrencyKurs::OpenWhere(const QString &where, const TKursBound &values)
{
    TSQLParams params;
    AddBoundParams(params, values);
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where ") + where + QStringLiteral(" order by dat, id"), QString(),
                      params);
}

TObjectID TSQLpdCurrencyKurs::FindRateID(int kursTypeKod, TObjectID ownId, TDateTime date, TObjectID currencyId)
{
    const QVariant v = scalarOf(this,
                                QStringLiteral("select id from currency_kurs where dat = :DAT and kurs_type_kod = :KOD "
                                               "and currency_id = :CUR_ID and id <> :OWN_ID"),
                                {{QStringLiteral("DAT"), dateValue(date)},
                                 {QStringLiteral("KOD"), kursTypeKod},
                                 {QStringLiteral("CUR_ID"), idValue(currencyId)},
                                 {QStringLiteral("OWN_ID"), idValue(ownId)}});
    // No matching row gives an empty id, which FindRate reads as "not found".
    return v.isNull() ? TObjectID() : VariantToObjectID(v);
}

// Gives the base rate of the latest day on or before `date`. If that day has several types, the
// lowest code wins, then the lowest id: codes 2 and 5 on one day give the rate of code 2.
bool TSQLpdCurrencyKurs::LatestKursBase(TObjectID currencyId, TDateTime date, double &kursBase)
{
    TSQLParams params;
    AddBoundParams(params, {{QStringLiteral("CUR_ID"), idValue(currencyId)},
                  {QStringLiteral("CUR_ID2"), idValue(currencyId)},
                  {QStringLiteral("DAT"), dateValue(date)}});
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select kurs_base from currency_kurs where currency_id = :CUR_ID and dat = "
                                     "(select max(k2.dat) from currency_kurs k2 where k2.currency_id = :CUR_ID2 "
                                     "and k2.dat <= :DAT) order by kurs_type_kod, id"),
                      QString(), params, query.get());
    const bool found = !query->Eof();
    // The output is set to 0 when nothing is found, so the return value is what tells a missing
    // rate from a stored zero.
    kursBase = found ? query->FieldValue(0).toDouble() : 0;
    query->Close();
    return found;
}

// An aggregate without grouping returns one row even when nothing matches; its NULL then becomes a
// default TDateTime.
TDateTime TSQLpdCurrencyKurs::LatestDat(TObjectID currencyId, TObjectID kursTypeId)
{
    const QVariant v = scalarOf(this,
                                QStringLiteral("select max(dat) from currency_kurs where currency_id = :CUR_ID "
                                               "and kurs_type_id = :KURS_TYPE_ID"),
                                {{QStringLiteral("CUR_ID"), idValue(currencyId)},
                                 {QStringLiteral("KURS_TYPE_ID"), idValue(kursTypeId)}});
    if (v.isNull())
        return TDateTime();
    // The result of max() may arrive as a date with time, a plain date or a number, so the type is
    // checked before converting. Anything that is neither of the first two is read as TDateTime's
    // own numeric value.
    if (v.metaType().id() == QMetaType::QDateTime)
        return TDateTime::fromDateTime(v.toDateTime());
    if (v.metaType().id() == QMetaType::QDate)
        return TDateTime::fromDate(v.toDate());
    return TDateTime(v.toDouble());
}

TSQLpdCurrencyKursMonth::TSQLpdCurrencyKursMonth(TDMSession *session)
    : TSQLObject(session)
{
}

// This mapper has no AddField table: columns are moved by hand, so a new column needs a line both
// here and in SaveFields, under the same name.
void TSQLpdCurrencyKursMonth::LoadFields(TPDObject *object)
{
    auto *rate = static_cast<TpdCurrencyKursMonth *>(object);
    rate->SetCurrencyID(GetObjectID(QStringLiteral("currency_id")));
    rate->SetDat(GetDateTime(QStringLiteral("dat")));
    rate->SetKurs(GetFloat(QStringLiteral("kurs")));
    rate->SetKursBase(GetFloat(QStringLiteral("kurs_base")));
    rate->SetKoef(GetInteger(QStringLiteral("koef")));
}

void TSQLpdCurrencyKursMonth::SaveFields(TPDObject *object)
{
    auto *rate = static_cast<TpdCurrencyKursMonth *>(object);
    SetObjectID(QStringLiteral("currency_id"), rate->CurrencyID());
    SetDateTime(QStringLiteral("dat"), rate->Dat());
    SetFloat(QStringLiteral("kurs"), rate->Kurs());
    SetFloat(QStringLiteral("kurs_base"), rate->KursBase());
    SetInteger(QStringLiteral("koef"), rate->Koef());
    SetString(QStringLiteral("owner"), rate->Owner());
    SetDateTime(QStringLiteral("changetime"), rate->ChangeTime());
}

TdmCourseTypeTask::TdmCourseTypeTask(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdCourseTypeTask::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 250);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    // The column here is kurs_types_id, whereas the rates table calls its own kurs_type_id; SQL
    // written for one does not fit the other.
    AddField(c, QStringLiteral("KursTypeId"), QStringLiteral("kurs_types_id"), QStringLiteral("KURS_TYPES"));
    AddField(c, QStringLiteral("Task"), QStringLiteral("task"));
    // A dotted path: what is stored is the index inside the TypeOper object, not the caption shown
    // to the user.
    AddField(c, QStringLiteral("TypeOper.ValueIndex"), QStringLiteral("type_oper"), QString(), 1);
}

// Has to run before rates or types are loaded, since the mappers are looked up by these bindings.
// Repeated calls are harmless: the first three go through RegisterClassOnce, and the last checks
// for an existing binding itself.
void RegisterKursClasses()
{
    RegisterClassOnce(&TpdKursType::staticMetaObject, QStringLiteral("Вид курса"), &TSQLpdKursType::staticMetaObject);
    RegisterClassOnce(&TpdCurrencyKurs::staticMetaObject, QStringLiteral("Курсы валют"),
                      &TSQLpdCurrencyKurs::staticMetaObject);
    RegisterClassOnce(&TpdCourseTypeTask::staticMetaObject, QStringLiteral("Настройка курсов"), &TdmCourseTypeTask::staticMetaObject);
    // The monthly rate stays out of the class registry: only its mapper is bound.
    TSQLObjectFactory *factory = TSQLObjectFactory::Instance();
    if (!factory->GetDMClass(&TpdCurrencyKursMonth::staticMetaObject))
        factory->RegisterClasses(&TpdCurrencyKursMonth::staticMetaObject, &TSQLpdCurrencyKursMonth::staticMetaObject);
}
