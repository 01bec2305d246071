// The business processes of the agent invoices in the constants store (global settings).
#pragma once

#include "scs_settings.h"

// Lists the process settings of the agent invoices once, as rows handed to whatever macro is given
// as X, so that declarations and definitions are generated from the same rows and cannot drift
// apart.
#define SCS_AGENT_PD_COMMON_KEYS(X)                                                                                    \
    X(FlowSpKomis, FLOW_SP_KOMIS, ProcessIn, Global)                                                                   \
    X(FlowDopUslugi, FLOW_DOP_USLUGI, ProcessIn, Global)                                                               \
    X(FlowKorrect, FLOW_KORRECT, ProcessIn, Global)                                                                    \
    X(SaleInvoice, SALE_INVOICE, ProcessIn, Global)                                                                    \
    X(RefundInvoice, REFUND_INVOICE, ProcessIn, Global)

// Only declares the settings; a single source file expands the same list with SCS_DEFINE_SETTING,
// which keeps the definitions out of every includer.
SCS_AGENT_PD_COMMON_KEYS(SCS_DECLARE_SETTING)
