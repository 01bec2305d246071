// Balance settings: operations, templates and their mappers.
#include "fin_type_calc_new.h"

#include <finance/model/fin_pd_balance_settings.h>
#include <flow/flow_sql.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/sql/sql_params.h>

#include <memory>

// --- the operation -----------------------------------------------------------------------------------

TObjectID TpdFinTypeCalcNew::FinProcessInId()
{
    // The result is written back into the stored id, so even a plain read of this property can
    // change the field.
    m_finProcessInId = PDObjectID(m_finProcessIn, m_finProcessInId);
    return m_finProcessInId;
}

void TpdFinTypeCalcNew::SetFinProcessInId(TObjectID v)
{
    SetReference(m_finProcessInId, m_finProcessIn, v);
}

TpdFinProcessIn *TpdFinTypeCalcNew::FinProcessIn()
{
    return GetReference(m_finProcessIn, m_finProcessInId);
}

TpdBalanceSettingNewList *TpdFinTypeCalcNew::BalanceSettingNewList()
{
    // The list is created with this operation as its owner, and TypeCalcNewID() relies on that
    // chain: it climbs from a template to its list and from there to the operation.
    if (!m_settings)
        m_settings = TpdBalanceSettingNewList::CreateByTypeCalc(this, this, GetID());
    return m_settings;
}

void TpdFinTypeCalcNew::CopySettingsFrom(TpdFinTypeCalcNew *source)
{
    Assign(source);
    BalanceSettingNewList()->DeleteAll();
    SetModified(true);
    // Saved before any template is added, so the operation is stored before its id is written into
    // the copies.
    Save();
    TpdBalanceSettingNewList *own = BalanceSettingNewList();
    TpdBalanceSettingNewList *theirs = source->BalanceSettingNewList();
    for (int i = 0; i < theirs->Count(); ++i) {
        auto *copy = static_cast<TpdBalanceSettingNew *>(own->AddNew());
        copy->Assign(theirs->ItemAt(i));
        // Must follow Assign, so that whatever operation id the source template brought over is
        // replaced before the save.
        copy->SetTypeCalcNewID(GetID());
        copy->Save();
    }
}

void TpdFinTypeCalcNew::CopyFromEx(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists,
                                   bool byKey)
{
    auto *operation = qobject_cast<TpdFinTypeCalcNew *>(source);
    // A plain copy, a null source or a source of another class goes through the inherited copy and
    // skips the handling of process and templates.
    if (!byKey || !operation) {
        TPDObject::CopyFromEx(source, typeInfo, asNew, skipLists, byKey);
        return;
    }
    const TObjectID process = operation->FinProcessInId();
    const bool sourceModified = operation->GetModified();
    // Shared by the failing and the normal exit. The modified mark is restored last, because
    // setting the process back may itself mark the source as changed.
    auto giveBack = [&] {
        operation->SetFinProcessInId(process);
        operation->SetModified(sourceModified);
    };
    // The source is emptied for the duration of the copy, so the inherited copy finds no process
    // to carry over. Until giveBack runs, anything else that reads the source sees it without one.
    operation->SetFinProcessInId(TObjectID());
    try {
        TPDObject::CopyFromEx(source, typeInfo, asNew, skipLists, byKey);
        // The operation is saved first, so that GetID() below yields the id its templates have to
        // store.
        SaveKeepModified();
        TpdBalanceSettingNewList *settings = BalanceSettingNewList();
        for (int i = 0; i < settings->Count(); ++i)
            settings->ItemAt(i)->SetTypeCalcNewID(GetID());
        settings->SaveAll();
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
}

// --- the template --------------------------------------------------------------------------------------

TObjectID TpdBalanceSettingNew::TypeCalcNewID()
{
    // Reading has a side effect: a template that stores operation A but sits in the list of
    // operation B returns B and keeps B from then on. If that operation's id is still null, the
    // null replaces the stored id too.
    if (qobject_cast<TpdBalanceSettingNewList *>(Parent()))
        if (auto *operation = qobject_cast<TpdFinTypeCalcNew *>(Parent()->Parent()))
            SetTypeCalcNewID(operation->GetID());
    return m_typeCalcNewId;
}

TpdBalanceSettingNewList *TpdBalanceSettingNewList::CreateByTypeCalc(TFWObject *owner, TpdFinTypeCalcNew *operation,
                                                                     TObjectID operationId)
{
    // Templates are selected by operationId alone.
    Q_UNUSED(operation);
    // Holds the list until the final release, so an exception from the mapper check, the query or
    // the filling frees it.
    std::unique_ptr<TpdBalanceSettingNewList> list(new TpdBalanceSettingNewList(owner));
    // Set even when the id is null and nothing is loaded, because CopySettingsFrom casts what
    // AddNew() returns to this class.
    list->SetPDClass(&TpdBalanceSettingNew::staticMetaObject);
    if (!operationId.isNull()) {
        TDMObject *mapper = GetDMObject(list->Session(), &TpdBalanceSettingNew::staticMetaObject, false);
        // A cross-cast from the mapper base to the interface; it gives null when the class is
        // served by a mapper that does not implement IdmBalanceSettingNew.
        auto *templates = dynamic_cast<IdmBalanceSettingNew *>(mapper);
        if (!templates)
            throw EFWError(QStringLiteral("TpdBalanceSettingNewList.CreateByTypeCalc: no template mapper"));
        // Opens the query first, since Fill then builds the list from this same mapper.
        templates->OpenByTypeCalc(operationId);
        list->Fill(&TpdBalanceSettingNew::staticMetaObject, mapper);
    }
    return list.release();
}

// --- the mappers ---------------------------------------------------------------------------------------------

TdmFinTypeCalcNew::TdmFinTypeCalcNew(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFinTypeCalcNew::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"), QString(), 20);
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("FinProcessInId"), QStringLiteral("flow_process_in_id"), QStringLiteral("flow_process_in"));
}

TSQLBalanceSettingNew::TSQLBalanceSettingNew(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdBalanceSettingNew::staticMetaObject;
    // The templates are free texts of any length; the sign, the lines mark and the filter keep
    // their column sizes.
    const struct
    {
        // Spelled as in Q_PROPERTY, case included ("Dat" but "dt"), because Qt looks properties up
        // case-sensitively.
        const char *property;
        const char *column;
        // Zero means no fixed length: "Dat" with 0 becomes a memo below, while "Znak" with 5 keeps
        // the field as AddField made it.
        int size;
    } columns[] = {
        {"Dat", "dat", 0},          {"dt", "dt", 0},
        {"kt", "kt", 0},            {"Currency", "currency", 0},
        {"Kurs", "Kurs", 0},        {"PsummCurr", "psum_Curr", 0},
        {"PSumNde", "psum_nde", 0}, {"Znak", "znak", 5},
        {"Info", "info", 0},        {"ad1", "ad1", 0},
        {"ad2", "ad2", 0},          {"ad3", "ad3", 0},
        {"ad4", "ad4", 0},          {"ad5", "ad5", 0},
        {"ak1", "ak1", 0},          {"ak2", "ak2", 0},
        {"ak3", "ak3", 0},          {"ak4", "ak4", 0},
        {"ak5", "ak5", 0},          {"ConditionColumns", "condition_columns", 0},
        {"ConditionSymbol", "condition_symbol", 0}, {"ConditionValues", "condition_values", 0},
        {"LinesDoc", "line", 1},    {"FilterSql", "filter_sql", 2000},
    };
    for (const auto &column : columns) {
        TSQLParam *p = AddField(c, QLatin1String(column.property), QLatin1String(column.column), QString(), column.size);
        if (column.size == 0) {
            p->DataType = TFieldType::Memo;
            p->Size = 0;
        }
    }
    // A plain id, as the finance model maps the same column: the table has no foreign key on it.
    AddField(c, QStringLiteral("TypeCalcNewID"), QStringLiteral("type_calc_id"), QString());
}

void TSQLBalanceSettingNew::OpenByTypeCalc(TObjectID operationId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("TYPE_CALC_ID"), operationId);
    // The condition is appended to SelectSQL(), which therefore must not end in a where clause of
    // its own. Ordering by id gives the templates a repeatable sequence, which CopySettingsFrom
    // follows when it adds its copies.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where type_calc_id = :TYPE_CALC_ID order by balance_setting_id"),
                      QString(), params);
}
