// Registration of the sales-report classes.
#include "sales_reports.h"

#include "scs_report.h"

#include <sales/model/scs_report_hooks.h>

#include <core/sql/sql_factory.h>

void RegisterSalesReportsClasses()
{
    RegisterClassOnce(&TpdScsReport::staticMetaObject, QStringLiteral("Отчеты авиакомпаниям"),
                      &TdmScsReport::staticMetaObject);
    RegisterClassOnce(&TpdScsReportKassir::staticMetaObject, QStringLiteral("Отчеты кассиров"),
                      &TdmScsReport::staticMetaObject);
    RegisterClassOnce(&TpdScsReportProv::staticMetaObject, QStringLiteral("Отчеты инспектора"),
                      &TdmScsReport::staticMetaObject);
    TScsReportHooks &hooks = ScsReportHooks();
    hooks.CalcKolBso = [](TPDObject *report) {
        if (auto *kassir = qobject_cast<TpdScsReportKassir *>(report))
            kassir->CalcKolBso();
    };
    hooks.CreateByMolDat = [](TFWObject *owner, TObjectID molId, TDateTime dat, TObjectID leaveOut) -> TPDObject * {
        return TpdScsReportKassir::CreateByMolDat(owner, molId, dat, leaveOut);
    };
    hooks.DropTicketLines = [](TPDObject *report) {
        if (auto *r = qobject_cast<TpdScsReport *>(report))
            r->DropSales();
    };
}
