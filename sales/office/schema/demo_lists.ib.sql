/* Demo rows of the ticket office's sale lists: the nodes "Продажа билетов", "Поиск бланка",
   "Поиск билета", "Поиск билетов" and "Билеты Сирена" in the folder "Продажа билетов", the
   business process of their tickets (opened in the dialog "Билет Sabre") and of the Sirena rows,
   the operation types of a refund, an annulment and an addition, the ticket template condition,
   and an open cashier report of the cashier Кассиров Константин for today with a ticket of each
   operation in USD: a sale (IVANOV/PETR) with its joined blank, a refund (Ivanova/Olga), an
   annulment (PETROV-IVANOV/ILYA) and a sale to O'BRIEN/SEAN; one Sirena row. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-918101, -914000, 'Продажа билетов', 'TFormSale1', 'scs_.bpl', 10101, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-918102, -914000, 'Поиск бланка', 'TFormSaleFilter', 'scs_.bpl', 51012, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-918103, -914000, 'Поиск билета', 'TFormSaleFilter2', 'scs_.bpl', 11120, 5);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-918104, -914000, 'Поиск билетов', 'TFormScsSaleSearch', 'scs_.bpl', 51015, 6);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-918105, -914000, 'Билеты Сирена', 'TFormScsSaleSirena', 'scs_.bpl', 10109, 7);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (918101, 'NSCSSALELIST', 5, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-918101, 'TFormScsSpSaleSabreDlg', 918101, 'SCSSALELIST', 'Продажа билетов', 'TpdSaleSP', 1, 0, 0, 0,
  -918101, 10101);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto, tree_id,
  tree_num)
  VALUES (-918105, '', 'SCSSIRENA', 'Билеты Сирена', 'TpdScsSaleSirena', 0, 0, 0, 0, -918105, 10109);
INSERT INTO scs_type_operation (id, kod, code, code_sim, name) VALUES (-918002, 'R', 2, 'R', 'Возврат');
INSERT INTO scs_type_operation (id, kod, code, code_sim, name) VALUES (-918003, 'V', 3, 'V', 'Аннулирование');
INSERT INTO scs_type_operation (id, kod, code, code_sim, name) VALUES (-918004, 'A', 4, 'A', 'Присоединение');
/* "В шаблон" of "Поиск билетов" puts the template into this condition. */
INSERT INTO flow_condition (flow_condition_id, tree_num, name, code, type_condition, type_object, is_auto, is_blocked,
  is_can_del, is_can_open, is_tree_admin, icon_index)
  VALUES (-918001, 51015, 'Шаблон', 'TEMPLATE', 0, 0, 0, 0, 0, 1, 0, 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded)
  VALUES (-918001, 'SCS_SALE_TEMPLATE_COND_ID', 0, '-918001', 0);
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, pdr_id, num, in_report, kol_bso, dat_begin,
  dat_end, status)
  VALUES (-918101, -1, -1, 3, 0, 0, CURRENT_DATE, CURRENT_DATE, 1);
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, ch, kod_avia, sabre_num, sabre_ch, e_ticket,
  fio_pass, num_bron, dat, ticket_status, scs_report_to_kassir_id, mol_id, cur_fare_id, cur_fare_decl_id,
  type_operation_id, psum_fare, psum_fare_decl, psum_tax, psum_total, kurs_fare, orig_dist, type_opl_txt, owner,
  bso_type_id, alien, is_conj, file_sabre)
  VALUES (-918101, 1, -918101, 6281000101, 3, '628', '6281000101', 3, 0, 'IVANOV/PETR MR', 'QWE123', CURRENT_DATE, 6,
  -918101, -1, -2, -2, -914001, 150, 150, 20, 170, 1, 'MSQ FRA MSQ', 'CA', 'SYSDBA', -908001, 0, 1,
  'BELAVIA TICKET 628 6281000101 IVANOV/PETR MR MSQ FRA MSQ');
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, ch, kod_avia, sabre_num, sabre_ch, e_ticket,
  fio_pass, num_bron, dat, ticket_status, scs_report_to_kassir_id, mol_id, cur_fare_id, cur_fare_decl_id,
  type_operation_id, psum_fare, psum_fare_decl, psum_tax, psum_total, kurs_fare, orig_dist, type_opl_txt, owner,
  bso_type_id, alien, is_conj, main_id)
  VALUES (-918102, 1, -918101, 6281000102, 4, '628', '6281000102', 4, 0, 'IVANOV/PETR MR', 'QWE123', CURRENT_DATE, 4,
  -918101, -1, -2, -2, -918004, 0, 0, 0, 0, 1, 'FRA LHR', '', 'SYSDBA', -908001, 0, 1, -918101);
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, ch, kod_avia, sabre_num, sabre_ch, e_ticket,
  fio_pass, num_bron, dat, ticket_status, scs_report_to_kassir_id, mol_id, cur_fare_id, cur_fare_decl_id,
  type_operation_id, psum_fare, psum_fare_decl, psum_tax, psum_total, kurs_fare, orig_dist, type_opl_txt, owner,
  bso_type_id, alien, is_conj)
  VALUES (-918103, 1, -918101, 6281000103, 5, '628', '6281000103', 5, 0, 'Ivanova/Olga Mrs', 'ASD456', CURRENT_DATE, 5,
  -918101, -1, -2, -2, -918002, 90, 90, 10, 100, 1, 'MSQ VNO', 'CA', 'SYSDBA', -908001, 0, 0);
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, ch, kod_avia, sabre_num, sabre_ch, e_ticket,
  fio_pass, num_bron, dat, ticket_status, scs_report_to_kassir_id, mol_id, cur_fare_id, cur_fare_decl_id,
  type_operation_id, psum_fare, psum_fare_decl, psum_tax, psum_total, kurs_fare, orig_dist, type_opl_txt, owner,
  bso_type_id, alien, is_conj)
  VALUES (-918104, 1, -918101, 6281000104, 6, '628', '2460000000', 3, 0, 'PETROV-IVANOV/ILYA MR', 'ZXC789',
  CURRENT_DATE, 4, -918101, -1, -2, -2, -918003, 0, 0, 0, 0, 1, '', '', 'SYSDBA', -908001, 0, 0);
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, ch, kod_avia, sabre_num, sabre_ch, e_ticket,
  fio_pass, num_bron, dat, ticket_status, scs_report_to_kassir_id, mol_id, cur_fare_id, cur_fare_decl_id,
  type_operation_id, psum_fare, psum_fare_decl, psum_tax, psum_total, kurs_fare, orig_dist, type_opl_txt, owner,
  bso_type_id, alien, is_conj)
  VALUES (-918105, 1, -918101, 6281000105, 0, '628', '6281000105', 0, 0, 'O''BRIEN/SEAN MR', 'QWE999', CURRENT_DATE, 6,
  -918101, -1, -2, -2, -914001, 210, 210, 30, 240, 1, 'MSQ DUB', 'CA', 'SYSDBA', -908001, 0, 0);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, mol_id, psum, psum_fare,
  kurs, course, num_check, dat_pay)
  VALUES (-918101, -918101, -1, -2, -2, -1, 170, 170, 1, 1, 0, CURRENT_DATE);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, mol_id, psum, psum_fare,
  kurs, course, num_check, dat_pay)
  VALUES (-918103, -918103, -1, -2, -2, -1, 100, 100, 1, 1, 0, CURRENT_DATE);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, mol_id, psum, psum_fare,
  kurs, course, num_check, dat_pay)
  VALUES (-918105, -918105, -1, -2, -2, -1, 240, 240, 1, 1, 0, CURRENT_DATE);
INSERT INTO scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd, num_coup)
  VALUES (-918101, -918101, -914001, -2, -2, 1, 20, 20, 0, 0);
INSERT INTO scs_sale_sirena (scs_sale_sirena_id, status, flow_process_in_id, coup_ser, coup_num, trans_num, rec_type,
  avs_code, kass, sale_date, ak_code, reis, klass, fl_date, porti, porto, pass_kol, tar, sum_org, curr_code)
  VALUES (-918101, 1, -918105, 'A', '1234567890', 1, 1, 'MSQ001', 'KASSA1', CURRENT_DATE, 'B2', 951, 'Y',
  CURRENT_DATE + 5, 'MSQ', 'LED', 1, 120, 135, 'USD');
