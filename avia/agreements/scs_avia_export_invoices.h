// Invoices to the agent made from a sales report to the airline, one per settlement currency.
#pragma once

#include <core/base/fw_types.h>

class TDMSession;

// "ExportScsReportToAviaInv": net sums per currency group, plus a commission invoice in the
// agreement's commission currency when no group is in it. An odd process code makes debit
// invoices (saved when the report sum is not below the commission), an even code credit
// invoices (saved when it is). Answers the last invoice's id (0 when it was not saved), or the
// report's id when the report has no sales. A process code that is no number fails before
// anything is saved.
TObjectID ExportScsReportToAviaInv(TDMSession *session, TObjectID processId, TObjectID reportId);
// "ExportScsReportToAviaInvPredst": per group an invoice in the commission currency with the
// group's unconverted sums: sales for an odd code (debit), refunds for an even one (credit,
// saved when its report sum is below its commission).
TObjectID ExportScsReportToAviaInvPredst(TDMSession *session, TObjectID processId, TObjectID reportId);

// Registers both procedures with the export factory, once.
void RegisterReportInvoiceProcs();
