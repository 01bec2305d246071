// The sales reports: the report to an airline with the cashier report, and the inspector report.
#pragma once

#include "scs_pd_report_prov.h"
#include "scs_pd_report_to_airline.h"
