// Registration of the ticket office's payment engine.
#include "sales_office.h"
#include "scs_office_close.h"
#include "scs_office_open.h"
#include "scs_office_post.h"

#include <finance/model/finance_model.h>
#include <sales/importers/sales_importers.h>
#include <sales/reports/sales_reports.h>

#include "scs_office_web_exchange.h"
#include "scs_office_web_loads.h"

void RegisterSalesOfficeClasses()
{
    RegisterFinanceModelClasses();
    RegisterSalesImportersClasses();
    RegisterSalesReportsClasses();
    // The scheduled procedures of the ticket exchange with the web service.
    RegisterScsWebExchangeProcs();
    // The close procedures of the ticket office's documents.
    RegisterScsOfficeCloseProcs();
    // Its posting procedures.
    RegisterScsOfficePostProcs();
    // Its open procedures.
    RegisterScsOfficeOpenProcs();
    // The Sabre and Amadeus AIR readers of the tickets received from the web service.
    RegisterScsWebTicketReaders();
}
