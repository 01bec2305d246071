// Registration of the sales-report classes.
#include "sales_reports.h"

#include "scs_report.h"

#include <core/sql/sql_factory.h>

void RegisterSalesReportsClasses()
{
    RegisterClassOnce(&TpdScsReport::staticMetaObject, QStringLiteral("Отчеты авиакомпаниям"),
                      &TdmScsReport::staticMetaObject);
    RegisterClassOnce(&TpdScsReportKassir::staticMetaObject, QStringLiteral("Отчеты кассиров"),
                      &TdmScsReport::staticMetaObject);
}
