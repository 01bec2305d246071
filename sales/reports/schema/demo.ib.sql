/* Demo rows of the sales reports: the ordinary cashier report's printout currencies among the demo
   currencies (BYN, USD, EUR, RUB). The printout wants five: the fifth is the registrar's GBP, set
   with the fiscal demo rows, which add that currency. */
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (-913001, -1, 0);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (-913002, -2, 0);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (-913003, -3, 0);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (-913004, -4, 0);
