// The close procedures of the ticket office's documents: credit checks and their debt records
// behind card payments, the cashier's cash rests, the refund cash orders, the entries of a
// cashier report, the old-model blank write-off, the debts of executive accounts and proformas,
// and the documents that follow from an agent invoice. GUI-free.
#pragma once

#include <core/base/fw_types.h>

class TDMSession;
class TpdProcessIn;
class TpdSaleSP;
class TpdScsSpAccountAgent;

// Registers the fourteen procedures with the close factory, in their fixed order; a name
// already registered is left as it is. None of them commits or rolls back: the engine's close
// is one transaction.
void RegisterScsOfficeCloseProcs();

// A global id setting of the sales module (an organisation, a pay type) read by its key.
TObjectID ScsOfficeSettingId(TDMSession *session, const char *key);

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
