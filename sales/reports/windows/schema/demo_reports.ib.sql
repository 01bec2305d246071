/* Demo rows of the airline report list: the node "Отчёты по продаже для А/К" (10102) in the folder
   "Отчеты по продажам", the report process with its numerator and its print form, the
   spreadsheet variant's process, the cashiers' report process, and the reports of two airlines
   (628 closed, 555 in work) of the demo agency with their sales and the cashier reports they
   took them from. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-921501, -921000, 'Отчёты по продаже для А/К', 'TFormScsReport', 'scs_.bpl', 10102, 4);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (921501, 'NSCSREPORT', 2, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-921501, 'TFormScsReportDlg', 921501, 'SCSREPORT', 'Отчет по продаже для авиакомпаний', 'TpdScsReport',
  0, 0, 0, 0, -921501, 10102);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-921502, 'TFormScsReportDlgCvr', 921501, 'SCSREPORTXLS', 'Отчет по продаже', 'TpdScsReport',
  0, 0, 0, 0, -921501, 10102);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-921503, 'SCSREPORTKASSIRDEMO', 'Отчет кассира (демо)', 'TpdScsReportKassir', 0, 0, 0, 0);
/* The printed report, offered among the print forms of the report process. */
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, file_path, in_ext, disable, close_doc)
  VALUES (-921501, 8, -921501, 'Отчет по продаже для авиакомпании', 'TFormBaseReportPattern', 'ScsReportToAirline.fr3',
  0, 0, 0);
INSERT INTO org (org_id, name, kod) VALUES (-921501, 'АГЕНТСТВО ОТЧЕТОВ ДЕМО', 'BY77001');
/* The cashier reports of the cashier of the main office, closed and taken into the airline reports. */
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, pdr_id, org_id, num, in_report, kol_bso, dat_begin,
  dat_end, status, flow_process_in_id, owner)
  VALUES (-921601, -1, -1, -921501, 1, 1, 2, CURRENT_DATE - 20, CURRENT_DATE - 20, 2, -921503, 'SYSDBA');
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, pdr_id, org_id, num, in_report, kol_bso, dat_begin,
  dat_end, status, flow_process_in_id, owner)
  VALUES (-921602, -1, -1, -921501, 2, 1, 1, CURRENT_DATE - 5, CURRENT_DATE - 5, 2, -921503, 'SYSDBA');
/* The airline reports: 628 for the month before the last days (closed), 555 for the last days (in work). */
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, pdr_id, org_id, num, in_report, kol_bso,
  dat_begin, dat_end, dat_report, status, flow_process_in_id, info, owner)
  VALUES (-921501, '628', -1, -921501, 1, 0, 2, CURRENT_DATE - 30, CURRENT_DATE - 11, CURRENT_DATE - 10, 2, -921501,
  'Отчет Белавиа', 'SYSDBA');
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, pdr_id, org_id, num, in_report, kol_bso,
  dat_begin, dat_end, dat_report, status, flow_process_in_id, info, owner)
  VALUES (-921502, '555', -1, -921501, 2, 0, 1, CURRENT_DATE - 10, CURRENT_DATE, CURRENT_DATE, 1, -921501,
  'Отчет Аэрофлот', 'SYSDBA');
/* The sales of the reports, each with its cash payment in USD. */
INSERT INTO scs_sale (scs_sale_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, fio_pass, dat, ticket_status,
  scs_report_to_kassir_id, scs_report_to_airline_id, org_id, pdr_id, mol_id, cur_fare_id, cur_fare_decl_id, psum_fare,
  psum_fare_decl, psum_tax, psum_total, kurs_fare, e_ticket, alien, status, owner)
  VALUES (-921501, 6281000101, 1, 0, '628', '6281000101', 1, 'PETROV/PETR', CURRENT_DATE - 20, 4, -921601, -921501,
  -921501, -1, -1, -2, -2, 180, 180, 20, 200, 1, 1, 0, 1, 'SYSDBA');
INSERT INTO scs_sale (scs_sale_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, fio_pass, dat, ticket_status,
  scs_report_to_kassir_id, scs_report_to_airline_id, org_id, pdr_id, mol_id, cur_fare_id, cur_fare_decl_id, psum_fare,
  psum_fare_decl, psum_tax, psum_total, kurs_fare, e_ticket, alien, status, owner)
  VALUES (-921502, 6281000102, 2, 0, '628', '6281000102', 2, 'SIDOROVA/ANNA', CURRENT_DATE - 20, 4, -921601, -921501,
  -921501, -1, -1, -2, -2, 90, 90, 10, 100, 1, 1, 0, 1, 'SYSDBA');
INSERT INTO scs_sale (scs_sale_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, fio_pass, dat, ticket_status,
  scs_report_to_kassir_id, scs_report_to_airline_id, org_id, pdr_id, mol_id, cur_fare_id, cur_fare_decl_id, psum_fare,
  psum_fare_decl, psum_tax, psum_total, kurs_fare, e_ticket, alien, status, owner)
  VALUES (-921503, 5554200101, 3, 0, '555', '5554200101', 3, 'IVANOV/IVAN', CURRENT_DATE - 5, 4, -921602, -921502,
  -921501, -1, -1, -2, -2, 270, 270, 30, 300, 1, 1, 0, 1, 'SYSDBA');
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, currency_id, cur_fare_id, mol_id, psum, psum_fare, kurs, course, num_check,
  dat_pay)
  VALUES (-921501, -921501, -2, -2, -1, 200, 200, 1, 1, 0, CURRENT_DATE - 20);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, currency_id, cur_fare_id, mol_id, psum, psum_fare, kurs, course, num_check,
  dat_pay)
  VALUES (-921502, -921502, -2, -2, -1, 100, 100, 1, 1, 0, CURRENT_DATE - 20);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, currency_id, cur_fare_id, mol_id, psum, psum_fare, kurs, course, num_check,
  dat_pay)
  VALUES (-921503, -921503, -2, -2, -1, 300, 300, 1, 1, 0, CURRENT_DATE - 5);
