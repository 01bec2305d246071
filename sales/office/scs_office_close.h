// The close procedures of the ticket office's documents: credit checks and their debt records
// behind card payments, the cashier's cash rests, the refund cash orders, the entries of a
// cashier report, the old-model blank write-off, the debts of executive accounts and proformas,
// and the documents that follow from an agent invoice. GUI-free.
#pragma once

#include <core/base/fw_types.h>

class TDMSession;

// Registers the fourteen procedures with the close factory, in their fixed order; a name
// already registered is left as it is. None of them commits or rolls back: the engine's close
// is one transaction.
void RegisterScsOfficeCloseProcs();

// A global id setting of the sales module (an organisation, a pay type) read by its key.
TObjectID ScsOfficeSettingId(TDMSession *session, const char *key);
