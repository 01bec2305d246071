/* Demo rows of the cashier report dialog: a fiscal sub-division with its cashier Петрова Анна, the
   node "Отчеты кассира" (10104) in the folder "Отчеты по продажам" whose list opens the reports of
   its processes, the business process of the cashier reports whose dialog is
   "TFormScsReportDlgKassir" (with its numerator), and two days of her reports on the registrar
   SIM0001: yesterday's, its shift closed with 50 USD and 15 EUR left in the drawer, and today's,
   open, with one ticket in it. The ticket has no payment: the payment types' book (cash is -1)
   loads after these rows. */
INSERT INTO pdr (pdr_id, name, num, is_fiscal) VALUES (-922501, 'Касса отчетов кассира', 3, 1);
INSERT INTO people (id, name) VALUES (-922501, 'Петрова Анна');
INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (-922501, -922501, '301', -922501, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-922501, -921000, 'Отчеты кассира', 'TFormScsReport', 'scs_.bpl', 10104, 5);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (922501, 'NSCSKASSIRREPORT', 2, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-922501, 'TFormScsReportDlgKassir', 922501, 'SCSKASSIRREPORT', 'Отчет кассира', 'TpdScsReportKassir', 1, 1, 0,
  0, -922501, 10104);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-922502, 'TFormScsReportDlgKassirBase', 922501, 'SCSKASSIRREPORTBASE', 'Отчет кассира (базовая форма)',
  'TpdScsReportKassir', 1, 1, 0, 0, -922501, 10104);
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, pdr_id, mol_id, num, in_report, kol_bso, dat_begin, dat_end,
  status, flow_process_in_id, fr_num, fr_open_dat, fr_dat, info)
  VALUES (-922501, -922501, -922501, 1, 0, 0, CURRENT_DATE - 1, CURRENT_DATE - 1, 1, -922501, 'SIM0001',
  CURRENT_DATE - 1, CURRENT_DATE - 1, 'Смена закрыта Z-отчетом');
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, pdr_id, mol_id, num, in_report, kol_bso, dat_begin, dat_end,
  status, flow_process_in_id, fr_num, fr_open_dat, info)
  VALUES (-922502, -922501, -922501, 2, 0, 1, CURRENT_DATE, CURRENT_DATE, 1, -922501, 'SIM0001', CURRENT_DATE,
  'Смена открыта');
INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in,
  psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out)
  VALUES (-922501, -922501, -2, -922501, 0, 80, 30, 50);
INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in,
  psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out)
  VALUES (-922502, -922501, -3, -922501, 0, 15, 0, 15);
INSERT INTO scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, rem, dat, ticket_status, scs_report_to_kassir_id,
  cur_fare_id, mol_id, pdr_id)
  VALUES (-922501, 2105559001, 'B2', '2105559001', 'SIDOROV/SERGEI', 'Билет Минск - Вена', CURRENT_DATE, 6, -922502, -2,
  -922501, -922501);
