// The blank write-off export procedures of a cashier report: the new-model blanks of its sales
// are written off the organisation ("WriteOffSales") or off each cashier ("WriteOffSalesMol").
// GUI-free.
#pragma once

#include <core/base/fw_types.h>

class TDMSession;

// One outgoing blank document of the organisation for the report's blanks; the id of the last
// document made, or the report id when nothing was written off.
TObjectID ScsWriteOffSales(TDMSession *session, TObjectID reportId, TObjectID nextProcessId);
// One outgoing blank document per cashier of the report's sales, with the cashier's subdivision.
TObjectID ScsWriteOffSalesMol(TDMSession *session, TObjectID reportId, TObjectID nextProcessId);
