// Registration of the sales-report classes.
#include "sales_reports.h"

#include "scs_pd_report_prov.h"
#include "scs_pd_report_to_airline.h"

#include <sales/model/scs_report_hooks.h>

#include <core/sql/sql_factory.h>

void RegisterSalesReportsClasses()
{
    RegisterClassOnce(&TpdScsReport::staticMetaObject, QStringLiteral("Отчёт по продаже"),
                      &TSQLScsReport::staticMetaObject);
    RegisterClassOnce(&TpdScsReportKassir::staticMetaObject, QStringLiteral("Отчеты кассиров"),
                      &TSQLScsReportKassir::staticMetaObject);
    RegisterClassOnce(&TpdScsReportProv::staticMetaObject, QStringLiteral("Отчет проверяющего"),
                      &TSQLScsReportProv::staticMetaObject);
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
            r->FreeLines();
    };
}
