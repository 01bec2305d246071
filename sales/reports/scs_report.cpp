// Sales reports.
#include "scs_report.h"

#include <sales/model/scs_sale.h>

TpdSaleList *TpdScsReport::GetSales()
{
    if (!m_sales)
        m_sales = loadSales();
    return m_sales;
}

TpdSaleList *TpdScsReport::loadSales()
{
    return TpdSaleList::CreateSalesAndRefundsOfReport(this, &TpdSale::staticMetaObject, GetID());
}

TpdSaleList *TpdScsReportKassir::loadSales()
{
    return TpdSaleList::CreateByReportKassirID(this, GetID());
}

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
}
