// The open procedures of the ticket office's documents: each undoes, or refuses to undo, what a
// close or export procedure made when a closed document is reopened. GUI-free.
#pragma once

#include <core/base/fw_types.h>

class TpdProcessIn;
class TpdSaleSP;
class TpdScsSpAccountAgent;

// Registers the ten open procedures with the open factory, in their fixed order; a name already
// registered there is left as it is. None of them commits or rolls back: the reopening is one
// transaction of the engine's caller, and a refusal keeps the document closed.
void RegisterScsOfficeOpenProcs();

// What an agent invoice's cash payments and its sales' cash leave over: the cash paid on the
// invoice, less the commission sums of its sales paid by one cash payment alone, less the
// lines' own cash payments; and the report of the invoice's sales (that of the last line).
struct TScsAgentCashRest
{
    double Difference = 0;
    TObjectID ReportID;
};
TScsAgentCashRest ScsAgentCashRest(TpdScsSpAccountAgent *invoice);

// The invoice's additional sale of the report for the total (rounded by the caller), of the
// process, paid by one cash payment of the total; saved with the payment.
TpdSaleSP *ScsCreateAgentAddSale(TpdScsSpAccountAgent *invoice, TObjectID reportId, double total,
                                 TpdProcessIn *process);
