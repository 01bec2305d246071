/* Demo rows of the cashier report list, the currencies of cashier reports and the inspector's
   report list, in the folder "Отчеты по продажам": the node "Отчёт кассира" (11004) with the
   process of its reports, two cashiers of the main sub-division with three days of closed
   reports each (the first cashier's earliest day already in the cash book), the node "Валюты для
   отчёта кассира" (1106) with the USD and EUR settings, and the node "Отчёт проверяющего" (10110)
   with an inspector's report of airline 555 whose sales stand in all three lists: one in a
   register unchecked, two waiting to be processed, two processed at positions 1 and 2. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11004, -921000, 'Отчёт кассира', 'TFormScsReportKassir', 'scs_sp_.bpl', 11004, 6);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1106, -921000, 'Валюты для отчёта кассира', 'TFormReportKassirCurrency', 'scs_sp_.bpl', 1106, 7);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-10110, -921000, 'Отчёт проверяющего', 'TFormScsReportProv', 'scs_.bpl', 10110, 8);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (-940001, 'NSCSKASSIRLISTDEMO', 6, 0);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (-940002, 'NSCSREPORTPROVDEMO', 1, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-940001, 'TFormScsReportDlgKassir', -940001, 'SCSKASSIRLISTDEMO', 'Отчет кассира (список)', 'TpdScsReportKassir',
  1, 1, 0, 0, -11004, 11004);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-940002, 'TFormScsReportDlgProv', -940002, 'SCSREPORTPROVDEMO', 'Отчет проверяющего', 'TpdScsReportProv',
  0, 0, 0, 0, -10110, 10110);
INSERT INTO flow_process_in (id, kod, name, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-940003, 'SCSKASSABOOKDEMO', 'Кассовая книга (демо)', 0, 0, 0, 0);
/* The two cashiers of the main sub-division. */
INSERT INTO people (id, name) VALUES (-940001, 'Ковалёва Ирина');
INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (-940001, -940001, '401', -1, 2);
INSERT INTO people (id, name) VALUES (-940002, 'Мороз Павел');
INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (-940002, -940002, '402', -1, 2);
/* Three closed days of each cashier, a USD row each: 100 in, then 40 and 25 taken in cash. */
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, pdr_id, mol_id, num, in_report, kol_bso, dat_begin, dat_end,
  status, flow_process_in_id, fr_num, owner)
  VALUES (-940101, -1, -940001, 1, 0, 0, CURRENT_DATE - 3, CURRENT_DATE - 3, 2, -940001, 'SIM0001', 'SYSDBA');
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, pdr_id, mol_id, num, in_report, kol_bso, dat_begin, dat_end,
  status, flow_process_in_id, fr_num, owner)
  VALUES (-940102, -1, -940001, 2, 0, 0, CURRENT_DATE - 2, CURRENT_DATE - 2, 2, -940001, 'SIM0001', 'SYSDBA');
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, pdr_id, mol_id, num, in_report, kol_bso, dat_begin, dat_end,
  status, flow_process_in_id, owner)
  VALUES (-940103, -1, -940001, 3, 0, 0, CURRENT_DATE - 1, CURRENT_DATE - 1, 2, -940001, 'SYSDBA');
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, pdr_id, mol_id, num, in_report, kol_bso, dat_begin, dat_end,
  status, flow_process_in_id, owner)
  VALUES (-940104, -1, -940002, 4, 0, 0, CURRENT_DATE - 3, CURRENT_DATE - 3, 2, -940001, 'SYSDBA');
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, pdr_id, mol_id, num, in_report, kol_bso, dat_begin, dat_end,
  status, flow_process_in_id, owner)
  VALUES (-940105, -1, -940002, 5, 0, 0, CURRENT_DATE - 2, CURRENT_DATE - 2, 2, -940001, 'SYSDBA');
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, pdr_id, mol_id, num, in_report, kol_bso, dat_begin, dat_end,
  status, flow_process_in_id, owner)
  VALUES (-940106, -1, -940002, 6, 0, 0, CURRENT_DATE - 1, CURRENT_DATE - 1, 2, -940001, 'SYSDBA');
/* The cash book sheet of the first cashier's earliest day. */
INSERT INTO scs_money_kassa_book (scs_money_kassa_book_id, currency_id, dat, status, num, flow_process_in_id)
  VALUES (-940101, -2, CURRENT_DATE - 3, 2, 1, -940003);
INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, scs_money_kassa_book_id, currency_id, mol_id,
  psum_curr_in, psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out)
  VALUES (-940101, -940101, -940101, -2, -940001, 100, 0, 0, 100);
INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in,
  psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out)
  VALUES (-940102, -940102, -2, -940001, 100, 40, 0, 140);
INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in,
  psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out)
  VALUES (-940103, -940103, -2, -940001, 140, 25, 0, 165);
INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in,
  psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out)
  VALUES (-940104, -940104, -2, -940002, 100, 0, 0, 100);
INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in,
  psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out)
  VALUES (-940105, -940105, -2, -940002, 100, 40, 0, 140);
INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in,
  psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out)
  VALUES (-940106, -940106, -2, -940002, 140, 25, 0, 165);
/* The currency settings: USD and EUR of the main sub-division, EUR also for the cargo report. */
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report, pdr_sr_id, pdr_ob_id, owner)
  VALUES (-940201, -2, 0, -1, -1, 'SYSDBA');
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report, pdr_sr_id, owner)
  VALUES (-940202, -3, 0, -1, 'SYSDBA');
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report, owner)
  VALUES (-940203, -3, 1, 'SYSDBA');
/* The inspector's report of 555 for the last ten days and its sales. */
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, pdr_id, org_id, num, in_report, kol_bso,
  dat_begin, dat_end, status, flow_process_in_id, info, owner)
  VALUES (-940301, '555', -1, -921501, 1, 0, 2, CURRENT_DATE - 10, CURRENT_DATE, 1, -940002, 'Проверка Аэрофлот', 'SYSDBA');
INSERT INTO scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, dat, cur_fare_id, pdr_id, org_id, report_prov_id,
  scs_reestr_proverka_id, prov_status, num_pz_in_reestr, psum_total)
  VALUES (-940301, 5559400001, '555', '5559400001', 'IVANOV/IVAN', CURRENT_DATE - 5, -2, -1, -921501, -940301, -921301, 0, 0, 120);
INSERT INTO scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, dat, cur_fare_id, pdr_id, org_id, report_prov_id,
  prov_status, psum_total)
  VALUES (-940302, 5559400002, '555', '5559400002', 'PETROV/PETR', CURRENT_DATE - 4, -2, -1, -921501, -940301, 0, 95);
INSERT INTO scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, dat, cur_fare_id, pdr_id, org_id, report_prov_id,
  prov_status, psum_total)
  VALUES (-940303, 5559400003, '555', '5559400003', 'SIDOROVA/OLGA', CURRENT_DATE - 4, -2, -1, -921501, -940301, 0, 80);
INSERT INTO scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, dat, cur_fare_id, pdr_id, org_id, report_prov_id,
  scs_reestr_proverka_id, prov_status, num_pz_in_reestr, psum_total)
  VALUES (-940304, 5559400004, '555', '5559400004', 'KOZLOV/OLEG', CURRENT_DATE - 3, -2, -1, -921501, -940301, -921301, 1, 1, 150);
INSERT INTO scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, dat, cur_fare_id, pdr_id, org_id, report_prov_id,
  scs_reestr_proverka_id, prov_status, num_pz_in_reestr, psum_total)
  VALUES (-940305, 5559400005, '555', '5559400005', 'KOZLOVA/ANNA', CURRENT_DATE - 3, -2, -1, -921501, -940301, -921301, 1, 2, 150);
