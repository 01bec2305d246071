/* Demo rows of the agent desk's invoices: the list "Инвойс агента/Agent invoice", the list of
   payment lines "Линии оплаты по инвойсу" in the folder "Продажа билетов", with the printed
   invoice "Исполнительный счет" as the invoices' print form; the business process of the agent invoices and the processes of the
   cashier's sales and refunds by invoice; two services and the client ООО "Демо-Агент-Клиент".
   Invoice number 1 of today in USD bills two service lines: a service charge of 2 × 30 = 60 with
   20 % VAT inside (60 × 20 / 120 = 10) and a hotel booking of 1 × 140 without VAT, 200 in all. It
   is paid 120 in cash and 50 by card, each payment with its sale record "Invoice № 1" in the
   cashier's report of the day: 170 paid, 30 still due. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-917001, -914000, 'Инвойс агента/Agent invoice', 'TFormScsSpAccountAgent', 'scs_agent_.bpl', 11003, 6);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-917002, -914000, 'Линии оплаты по инвойсу', 'TFormScsSpAccountLineOplata', 'scs_agent_.bpl', 10202, 7);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (917001, 'NSCSAGENTACCOUNT', 2, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-917001, 'TFormScsSpAccountDlgAgent', 917001, 'SCSAGENT', 'Инвойсы агента', 'TpdScsSpAccountAgent', 0, 0, 0,
  0, -917001, 11003);
/* The printed invoice is the print form of an invoice, not a window of its own in the tree. */
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-917001, 8, -917001, 'Исполнительный счет', 'TFormScsAgentAccount', 0, 0, 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-917002, 'SALEINVOICE', 'Продажа по инвойсу', 'TpdSaleSP', 0, 0, 0, 0);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-917003, 'REFUNDINVOICE', 'Возврат по инвойсу', 'TpdSaleSP', 0, 0, 0, 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-917001, 'SALE_INVOICE', 0, '-917002', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-917002, 'REFUND_INVOICE', 0, '-917003', 0);
INSERT INTO org (org_id, name) VALUES (-917001, 'ООО "Демо-Агент-Клиент"');
INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id)
  VALUES (-917001, 'SERV', 'Сервисный сбор', 20, 0, 30, -2);
INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id)
  VALUES (-917002, 'HOTEL', 'Бронирование гостиницы', 0, 0, 140, -2);
/* The invoice, its services and its payments. */
INSERT INTO scs_sp_account (scs_sp_account_id, status, flow_process_in_id, dat, num, currency_id, course, org_id,
  psum_curr, psum_nds_curr, psum_s_nds_curr, opl_psum_curr, info, owner)
  VALUES (-917001, 1, -917001, CURRENT_DATE, 1, -2, 1, -917001, 190, 10, 200, 170, 'Услуги за март', 'SYSDBA');
INSERT INTO scs_sp_account_line_dop_uslugi (scs_sp_account_line_dop_uslugi, scs_sp_account_id, scs_sp_uslugi_id, info,
  kol, cost, psum, percent_nds, psum_nds, tax_percent, psum_tax)
  VALUES (-917001, -917001, -917001, 'Сервисный сбор за два билета', 2, 30, 60, 20, 10, 0, 0);
INSERT INTO scs_sp_account_line_dop_uslugi (scs_sp_account_line_dop_uslugi, scs_sp_account_id, scs_sp_uslugi_id, info,
  kol, cost, psum, percent_nds, psum_nds, tax_percent, psum_tax)
  VALUES (-917002, -917001, -917002, 'Гостиница на две ночи', 1, 140, 140, 0, 0, 0, 0);
/* The card payment's type; the finance desk's rows, loaded later, keep it. */
INSERT INTO scs_type_pay (scs_type_pay_id, kod, code, short_name, name, type_add_inf, is_create_invoice, is_confirm_pay,
  type_kassa_check)
  SELECT -2, 'CC', 2, 'CC', 'Кредитная карточка', 3, 0, 0, 1 FROM rdb$database
  WHERE NOT EXISTS (SELECT 1 FROM scs_type_pay WHERE scs_type_pay_id = -2);
INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, currency_id,
  psum, psum_curr_opl, kurs, scs_type_pay_id, add_dat, dat_doc)
  VALUES (-917001, -917001, -2, -2, 120, 120, 1, -1, CURRENT_DATE, CURRENT_DATE);
INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, currency_id,
  psum, psum_curr_opl, kurs, scs_type_pay_id, add_dat, dat_doc, add_num)
  VALUES (-917002, -917001, -2, -2, 50, 50, 1, -2, CURRENT_DATE, CURRENT_DATE, '4111');
/* The payments' sale records in the cashier's report of the day, each named by its payment line. */
INSERT INTO scs_sale (scs_sale_id, flow_process_in_id, dat, status, scs_report_to_kassir_id, cur_fare_id, psum_fare,
  psum_total, rem, rem2)
  VALUES (-917001, -917002, CURRENT_DATE, 1, -914101, -2, 120, 120, 'Invoice № 1', '-917001');
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, mol_id, psum, psum_fare,
  kurs, course, dat_pay)
  VALUES (-917001, -917001, -1, -2, -2, -1, 120, 120, 1, 1, CURRENT_DATE);
INSERT INTO scs_sale (scs_sale_id, flow_process_in_id, dat, status, scs_report_to_kassir_id, cur_fare_id, psum_fare,
  psum_total, rem, rem2)
  VALUES (-917002, -917002, CURRENT_DATE, 1, -914101, -2, 50, 50, 'Invoice № 1', '-917002');
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, mol_id, psum, psum_fare,
  kurs, course, dat_pay)
  VALUES (-917002, -917002, -2, -2, -2, -1, 50, 50, 1, 1, CURRENT_DATE);
