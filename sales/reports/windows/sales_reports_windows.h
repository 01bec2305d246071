// Registration of the sales reports' windows: the register lists, the BSP export and import
// forms, the blank-number dialog and the report windows of the sales reports.
#pragma once

void RegisterSalesReportsWindows();
void UnregisterSalesReportsWindows();
