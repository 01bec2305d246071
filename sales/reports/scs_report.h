// The sales reports: the report to an airline, the cashier report with its cash rows, currency
// settings, printout rows and cash book, the statement by check, and the inspector report.
#pragma once

#include "scs_agent_pd_report_kassir.h"
#include "scs_pd_money_doc_check.h"
#include "scs_pd_money_kassir.h"
#include "scs_pd_money_kassir_rep.h"
#include "scs_pd_report_kassir_currency.h"
#include "scs_pd_report_prov.h"
#include "scs_pd_report_to_airline.h"
#include "scs_pd_report_to_airline_kassir.h"
#include "scs_pd_report_to_airline_kassir_base.h"
#include "scs_pd_report_to_airline_kassir_cargo.h"
#include "scs_pd_sp_money_kassa_book.h"
