// The business processes of the agent invoices.
#include "scs_agent_pd_common.h"

#include <flow/flow_pd_process_in.h>

SCS_AGENT_PD_COMMON_KEYS(SCS_DEFINE_SETTING)
