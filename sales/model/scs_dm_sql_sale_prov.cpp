// The inspector sale's own statements: its report's sales by check state, the look-up of a
// typed number and the clearing of a report.
#include "scs_dm_sql_sale.h"

#include "scs_mapper.h"
#include "scs_sale.h"

#include <core/base/fw_ids.h>
#include <core/sql/sql_params.h>

#include <functional>
#include <memory>

namespace {

QString ofReportProv(TObjectID reportProvId)
{
    return QStringLiteral(" where report_prov_id = ") + IDToStr(reportProvId);
}

} // namespace

void TSQLpdSaleProv::OpenByReportProv(TObjectID reportProvId)
{
    open(SelectSQL() + ofReportProv(reportProvId));
}

void TSQLpdSaleProv::OpenRegisteredUncheckedByReportProv(TObjectID reportProvId)
{
    open(SelectSQL() + ofReportProv(reportProvId)
         + QStringLiteral(" and scs_reestr_proverka_id is not null and (prov_status is null or prov_status = 0)"));
}

void TSQLpdSaleProv::OpenUncheckedByReportProv(TObjectID reportProvId)
{
    open(SelectSQL() + ofReportProv(reportProvId)
         + QStringLiteral(" and (scs_reestr_proverka_id is null or (prov_status is null or prov_status = 0))"));
}

void TSQLpdSaleProv::OpenCheckedByReportProv(TObjectID reportProvId)
{
    open(SelectSQL() + ofReportProv(reportProvId)
         + QStringLiteral(" and scs_reestr_proverka_id is not null and prov_status = 1"));
}

void TSQLpdSaleProv::OpenByNumInReportProv(double num, TObjectID reportProvId, TObjectID typeOperationId)
{
    TSQLParams p;
    AddParam(p, QStringLiteral("NUM"), TFieldType::Float, num);
    QString sql = SelectSQL() + QStringLiteral(" where num = :NUM and report_prov_id = ") + IDToStr(reportProvId);
    if (!typeOperationId.isNull())
        sql += QStringLiteral(" and TYPE_OPERATION_ID = ") + IDToStr(typeOperationId);
    open(sql, p);
}

void TSQLpdSaleProv::ClearReportProv(TObjectID reportProvId)
{
    exec(QStringLiteral(" update scs_sale set prov_status = 0, report_prov_id = null") + ofReportProv(reportProvId));
}

// --- the inspector sale's constructors ----------------------------------------------------------

namespace {

TSQLpdSaleProv *provMapper(TDMSession *session)
{
    return ScsMapperOf<TSQLpdSaleProv>(session, &TpdSaleProv::staticMetaObject);
}

TpdSaleProvList *provList(TFWObject *owner, const std::function<void(TSQLpdSaleProv *)> &open)
{
    auto *list = new TpdSaleProvList(owner);
    TSQLpdSaleProv *mapper = provMapper(list->Session());
    open(mapper);
    list->Fill(&TpdSaleProv::staticMetaObject, mapper);
    return list;
}

} // namespace

void TpdSaleProv::ClearReportProv(TFWObject *owner, TObjectID reportProvId)
{
    std::unique_ptr<TpdSaleProv> probe(new TpdSaleProv(owner));
    provMapper(probe->GetSession())->ClearReportProv(reportProvId);
}

bool TpdSaleProv::LoadByNumInReportProv(double num, TObjectID reportProvId, TObjectID typeOperationId)
{
    TSQLpdSaleProv *mapper = provMapper(GetSession());
    mapper->OpenByNumInReportProv(num, reportProvId, typeOperationId);
    return mapper->FetchNext(this);
}

TpdSaleProvList *TpdSaleProvList::CreateByReportProv(TFWObject *owner, TObjectID reportProvId)
{
    return provList(owner, [&](TSQLpdSaleProv *m) { m->OpenByReportProv(reportProvId); });
}

TpdSaleProvList *TpdSaleProvList::CreateRegisteredUnchecked(TFWObject *owner, TObjectID reportProvId)
{
    return provList(owner, [&](TSQLpdSaleProv *m) { m->OpenRegisteredUncheckedByReportProv(reportProvId); });
}

TpdSaleProvList *TpdSaleProvList::CreateUnchecked(TFWObject *owner, TObjectID reportProvId)
{
    return provList(owner, [&](TSQLpdSaleProv *m) { m->OpenUncheckedByReportProv(reportProvId); });
}

TpdSaleProvList *TpdSaleProvList::CreateChecked(TFWObject *owner, TObjectID reportProvId)
{
    return provList(owner, [&](TSQLpdSaleProv *m) { m->OpenCheckedByReportProv(reportProvId); });
}
