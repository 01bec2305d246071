// The posting procedures of the ticket office's documents: an executive account, the cash and
// card payments of a cashier report, the cash of sales without a blank and the lines of a
// bank-check document become primary documents of the next business process. GUI-free.
#pragma once

// Registers the ticket office's twenty export procedures with the export factory, in their fixed
// order: the seven postings, then the cash orders, the blank write-off and the account transfer;
// a name already registered there is left as it is.
void RegisterScsOfficePostProcs();
