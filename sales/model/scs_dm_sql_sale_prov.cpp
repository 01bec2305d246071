// The inspector sale's own statements: its report's sales by check state, the look-up of a
// typed number and the clearing of a report.
#include "scs_dm_sql_sale.h"

#include "scs_mapper.h"
#include "scs_sale.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/sql/sql_params.h>

#include <functional>
#include <memory>

namespace {

// Selects, moves and releases the sales of an inspector report, working on scs_sale through
// report_prov_id. The list constructors share one path: provList takes the mapper from the new
// list's session, lets the given function open a query on it and fills the list from that same
// mapper. CreateForReportProv differs, as it finds its sales with a named SQL template and then
// writes the report's id into those that lack it.
QString ofReportProv(TObjectID reportProvId)
{
    return QStringLiteral(" where report_prov_id = ") + IDToStr(reportProvId);
}

} // namespace

void TSqlSaleProv::OpenByReportProv(TObjectID reportProvId)
{
    open(SelectSQL() + ofReportProv(reportProvId));
}

// These sales are a part of what OpenUncheckedByReportProv gives. A sale in a register with status
// 0 or null is found by both, one outside any register only by the other.
void TSqlSaleProv::OpenRegisteredUncheckedByReportProv(TObjectID reportProvId)
{
    open(SelectSQL() + ofReportProv(reportProvId)
         + QStringLiteral(" and scs_reestr_proverka_id is not null and (prov_status is null or prov_status = 0)"));
}

void TSqlSaleProv::OpenUncheckedByReportProv(TObjectID reportProvId)
{
    // The outer brackets keep the "or" inside the report's condition; without them unchecked sales
    // of other reports would come too. A sale with status 1 but no register still counts as
    // unchecked here.
    open(SelectSQL() + ofReportProv(reportProvId)
         + QStringLiteral(" and (scs_reestr_proverka_id is null or (prov_status is null or prov_status = 0))"));
}

void TSqlSaleProv::OpenCheckedByReportProv(TObjectID reportProvId)
{
    open(SelectSQL() + ofReportProv(reportProvId)
         + QStringLiteral(" and scs_reestr_proverka_id is not null and prov_status = 1"));
}

void TSqlSaleProv::OpenByNumInReportProv(double num, TObjectID reportProvId, TObjectID typeOperationId)
{
    TSQLParams p;
    // The number is bound as a parameter, so it never has to be written out as text in the
    // statement.
    AddParam(p, QStringLiteral("NUM"), TFieldType::Float, num);
    QString sql = SelectSQL() + QStringLiteral(" where num = :NUM and report_prov_id = ") + IDToStr(reportProvId);
    // A null operation type leaves the condition out, and sales of every type with that number
    // match.
    if (!typeOperationId.isNull())
        sql += QStringLiteral(" and TYPE_OPERATION_ID = ") + IDToStr(typeOperationId);
    open(sql, p);
}

void TSqlSaleProv::ClearReportProv(TObjectID reportProvId)
{
    // The where clause sees report_prov_id as it stood before the update, so setting it to null in
    // the same statement is possible. Afterwards the former sales can no longer be found by the
    // report's id.
    exec(QStringLiteral(" update scs_sale set prov_status = 0, report_prov_id = null") + ofReportProv(reportProvId));
}

void TSqlSaleProv::PutIntoReportProv(TObjectID reportProvId, const QStringList &saleIds)
{
    // Without ids there is nothing to move, and no statement is run.
    if (saleIds.isEmpty())
        return;
    // A long list is split inside the condition but stays one update: 3,200 ids need at least
    // three "in" lists, joined by "or".
    exec(QStringLiteral(" update scs_sale set report_prov_id = ") + IDToStr(reportProvId) + QStringLiteral(" where ")
         + ScsInCondition(QStringLiteral("scs_sale_id"), saleIds));
}

// --- the inspector sale's constructors ----------------------------------------------------------

namespace {

// The mapper is asked for by the inspector sale's class, because each sale class reads ReportID
// from a column of its own.
TDMObject *provMapper(TDMSession *session)
{
    return GetDMObject(session, &TpdSaleProv::staticMetaObject, false);
}

// A mapper of the wrong kind ends in an error here, so callers need no null check.
ISqlSaleProv *provQueries(TDMObject *mapper)
{
    return ScsVariantQueries<ISqlSaleProv>(mapper, "ISqlSaleProv");
}

TpdSaleProvList *provList(TFWObject *owner, const std::function<void(ISqlSaleProv *)> &open)
{
    auto *list = new TpdSaleProvList(owner);
    TDMObject *mapper = provMapper(list->Session());
    // The query must be open before Fill, which reads the rows from this same mapper.
    open(provQueries(mapper));
    list->Fill(&TpdSaleProv::staticMetaObject, mapper);
    return list;
}

} // namespace

void TpdSaleProv::ClearReportProv(TFWObject *owner, TObjectID reportProvId)
{
    // The probe object serves only to reach the owner's session; it is deleted on return and also
    // when the update fails.
    std::unique_ptr<TpdSaleProv> probe(new TpdSaleProv(owner));
    provQueries(provMapper(probe->GetSession()))->ClearReportProv(reportProvId);
}

bool TpdSaleProv::LoadByNumInReportProv(double num, TObjectID reportProvId, TObjectID typeOperationId)
{
    TDMObject *mapper = provMapper(GetSession());
    provQueries(mapper)->OpenByNumInReportProv(num, reportProvId, typeOperationId);
    // Only the first row is taken into this object, and false means that no sale matched. The
    // query sets no order, so with several matches it is not fixed which one is loaded.
    return mapper->FetchNext(this);
}

TpdSaleProvList *TpdSaleProvList::CreateByReportProv(TFWObject *owner, TObjectID reportProvId)
{
    return provList(owner, [&](ISqlSaleProv *m) { m->OpenByReportProv(reportProvId); });
}

TpdSaleProvList *TpdSaleProvList::CreateRegisteredUnchecked(TFWObject *owner, TObjectID reportProvId)
{
    return provList(owner, [&](ISqlSaleProv *m) { m->OpenRegisteredUncheckedByReportProv(reportProvId); });
}

TpdSaleProvList *TpdSaleProvList::CreateUnchecked(TFWObject *owner, TObjectID reportProvId)
{
    return provList(owner, [&](ISqlSaleProv *m) { m->OpenUncheckedByReportProv(reportProvId); });
}

TpdSaleProvList *TpdSaleProvList::CreateChecked(TFWObject *owner, TObjectID reportProvId)
{
    return provList(owner, [&](ISqlSaleProv *m) { m->OpenCheckedByReportProv(reportProvId); });
}

TpdSaleProvList *TpdSaleProvList::CreateForReportProv(TFWObject *owner, const QString &kodAvia, TObjectID orgId,
                                                      TObjectID pdrId, TObjectID reportProvId, TDateTime datBeg,
                                                      TDateTime datEnd)
{
    // Values and names are paired by position, so both lists must keep the same order; the
    // report's id goes in last, under the name ID. The unique_ptr deletes the list if a later step
    // throws.
    std::unique_ptr<TpdSaleProvList> list(static_cast<TpdSaleProvList *>(TPDList::CreateBySQLFile(
        &TpdSaleProvList::staticMetaObject, owner, &TpdSaleProv::staticMetaObject,
        QVariantList {QVariant::fromValue(datBeg), QVariant::fromValue(datEnd), kodAvia, QVariant::fromValue(orgId),
                      QVariant::fromValue(pdrId), QVariant::fromValue(reportProvId)},
        QStringList {QStringLiteral("DatBeg"), QStringLiteral("DatEnd"), QStringLiteral("KodAvia"),
                     QStringLiteral("OrgID"), QStringLiteral("PdrID"), QStringLiteral("ID")},
        QStringLiteral("InsertSalesToReportProv"))));
    // The report is filled with the sales found: one statement, so that no sale's own side
    // effects of joining an airline report (log row, ticket status) run; the objects read as stored.
    QStringList ids;
    QList<TpdSale *> joining;
    for (int i = 0; i < list->Count(); ++i) {
        TpdSale *sale = list->GetItem(i);
        // Sales already in the report are left out of the update. For report 5, found sales with
        // ReportID 5 and 7 give one id to write, that of the second.
        if (sale->GetReportID() != reportProvId) {
            ids << IDToStr(sale->GetID());
            joining << sale;
        }
    }
    if (!ids.isEmpty()) {
        // The rows are written before the objects change, so a failing statement leaves the
        // objects with their former report.
        provQueries(provMapper(list->Session()))->PutIntoReportProv(reportProvId, ids);
        for (TpdSale *sale : joining) {
            // The loading state is on only around the setter, to keep its side effects from
            // running.
            sale->SetLoading(true);
            sale->SetReportID(reportProvId);
            sale->SetLoading(false);
            // The row already holds the new report, so the object is not left marked as having
            // something to save.
            sale->SetModified(false);
        }
    }
    return list.release();
}
