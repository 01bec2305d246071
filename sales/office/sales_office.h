// Registration of the ticket office's payment engine.
#pragma once

// The classes the payment routines use (finance, sales reports, the ticket sale model and the
// importers); a second call registers nothing twice.
void RegisterSalesOfficeClasses();
