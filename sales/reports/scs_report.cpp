// Sales reports.
#include "scs_report.h"

#include <sales/model/scs_mapper.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>

#include <memory>

// Loads and caches the sales of a report, counts a cashier report's numbered sales, finds a
// cashier's report by day, and maps the report fields to columns. GetSales fills m_sales on first
// use through loadSales, which each kind of report defines with its own query, and later calls
// return the same list. DropSales empties the cache, so it has to be called when the stored sales
// have changed and must be read again.
TpdSaleList *TpdScsReport::GetSales()
{
    if (!m_sales)
        m_sales = loadSales();
    return m_sales;
}

// Pointers to the list or its sales obtained earlier are invalid after this. Calling it with
// nothing loaded is harmless, as deleting a null pointer does nothing.
void TpdScsReport::DropSales()
{
    delete m_sales;
    m_sales = nullptr;
}

TpdSaleList *TpdScsReport::loadSales()
{
    return TpdSaleList::CreateSalesAndRefundsOfReport(this, &TpdSale::staticMetaObject, GetID());
}

TpdSaleList *TpdScsReportKassir::loadSales()
{
    return TpdSaleSpList::CreateByReportKassirID(this, GetID());
}

TpdSaleList *TpdScsReportProv::loadSales()
{
    return TpdSaleProvList::CreateByReportProv(this, GetID());
}

// Counts in the database, so sales changed only in memory are not seen. A missing number is
// treated like 0: of the numbers 101, none, 0 and 102, two count. The result is set on the report
// but not saved here.
void TpdScsReportKassir::CalcKolBso()
{
    auto *mapper = ScsMapperOf<TSQLObjectBase>(GetSession(), &TpdScsReport::staticMetaObject);
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    mapper->OpenSQLWithParams(QStringLiteral("select count(*) from scs_sale where scs_report_to_kassir_id = ")
                                  + IDToStr(GetID()) + QStringLiteral(" and coalesce(num, 0) <> 0"),
                              QString(), TSQLParams(), query.get());
    SetKolBso(query->Eof() ? 0 : query->FieldValue(0).toInt());
    query->Close();
}

// Finds the cashier's report that begins on the given day, leaving out one id, so that a report
// can look for another one besides itself. If several fit, the lowest id wins. If none does, the
// caller still gets a report object, but an unfilled one.
TpdScsReportKassir *TpdScsReportKassir::CreateByMolDat(TFWObject *owner, TObjectID molId, TDateTime dat,
                                                       TObjectID leaveOut)
{
    auto *report = new TpdScsReportKassir(owner);
    auto *mapper = ScsMapperOf<TSQLObjectBase>(report->GetSession(), &TpdScsReportKassir::staticMetaObject);
    const QDate day = dat.toDate();
    TSQLParams params;
    // The day is a half-open range, so the time of day does not matter: for 14:30 on the 5th it
    // runs from midnight of the 5th up to, but not including, midnight of the 6th.
    AddParam(params, QStringLiteral("DAY_FROM"), TFieldType::DateTime, QDateTime(day, QTime(0, 0)));
    AddParam(params, QStringLiteral("DAY_TO"), TFieldType::DateTime, QDateTime(day.addDays(1), QTime(0, 0)));
    mapper->OpenSQLWithParams(mapper->SelectSQL() + QStringLiteral(" where mol_id = ") + IDToStr(molId)
                                  + QStringLiteral(" and dat_begin >= :DAY_FROM and dat_begin < :DAY_TO")
                                  + QStringLiteral(" and scs_report_to_airline_id <> ") + IDToStr(leaveOut)
                                  + QStringLiteral(" order by scs_report_to_airline_id"),
                              QString(), params);
    // Only the first row is wanted, so the dataset is closed at once.
    if (mapper->FetchNext(report))
        mapper->Dataset()->Close();
    return report;
}

// Ties properties to columns by name. ProcessStatusID is the one to watch, since its column is
// called status.
TdmScsReport::TdmScsReport(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsReport::staticMetaObject;
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("PdrID"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("ContractID"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"));
    AddField(c, QStringLiteral("DatBegin"), QStringLiteral("dat_begin"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("DatReport"), QStringLiteral("dat_report"));
    AddField(c, QStringLiteral("KolBso"), QStringLiteral("kol_bso"));
    AddField(c, QStringLiteral("MolID"), QStringLiteral("mol_id"));
    AddField(c, QStringLiteral("FrDat"), QStringLiteral("fr_dat"));
    AddField(c, QStringLiteral("ProcessStatusID"), QStringLiteral("status"));
    AddField(c, QStringLiteral("FlowProcessInID"), QStringLiteral("flow_process_in_id"), QStringLiteral("FLOW_PROCESS_IN"));
    AddField(c, QStringLiteral("KodAvia"), QStringLiteral("kod_avia"), QString(), 5);
}
