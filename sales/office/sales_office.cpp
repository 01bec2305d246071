// Registration of the ticket office's payment engine.
#include "sales_office.h"
#include "scs_office_close.h"
#include "scs_office_post.h"

#include <finance/model/finance_model.h>
#include <sales/importers/sales_importers.h>
#include <sales/reports/sales_reports.h>

void RegisterSalesOfficeClasses()
{
    RegisterFinanceModelClasses();
    RegisterSalesImportersClasses();
    RegisterSalesReportsClasses();
    // The close procedures of the ticket office's documents.
    RegisterScsOfficeCloseProcs();
    // Its posting procedures.
    RegisterScsOfficePostProcs();
}
