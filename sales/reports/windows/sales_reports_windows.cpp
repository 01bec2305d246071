// Registration of the sales reports' windows.
#include "sales_reports_windows.h"

void RegisterSalesReportsWindows()
{
}

void UnregisterSalesReportsWindows()
{
}
