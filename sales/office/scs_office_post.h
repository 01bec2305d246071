// The posting procedures of the ticket office's documents: an executive account, the cash and
// card payments of a cashier report, the cash of sales without a blank and the lines of a
// bank-check document become primary documents of the next business process. GUI-free.
#pragma once

// Registers the seven posting procedures with the export factory, in their fixed order; a name
// already registered there is left as it is.
void RegisterScsOfficePostProcs();
