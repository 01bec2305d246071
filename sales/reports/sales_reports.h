// Registration of the sales-report classes that the airline side uses.
#pragma once

// The report to an airline and the cashier report (one table, one mapper); a second call
// registers nothing twice.
void RegisterSalesReportsClasses();
