/* Demo rows of the ticket office's executive accounts: the list "Исполнительный счёт" in the
   folder "Продажа билетов", the business process of the accounts with its transfer to the process
   of moved accounts, the pay type that bills by account, the client ООО "Демо-Клиент" and two
   accounts in USD: number 1 in work with two tickets (230 and 180, no VAT: 410 not subject to it)
   and number 2 closed. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-916001, -914000, 'Исполнительный счёт', 'TFormScsSpAccount', 'scs_sp_.bpl', 11003, 5);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (916001, 'NSCSSPACCOUNT', 3, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-916001, 'TFormScsSpAccountDlg', 916001, 'SCSACCOUNT', 'Исполнительные счета', 'TpdScsSpAccount', 0, 0, 0, 0,
  -916001, 11003);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-916002, 'TFormScsSpAccountTransferDlg', 916001, 'SCSACCTR', 'Переброшенные счета', 'TpdScsSpAccount', 0, 0,
  0, 0, -916001, 11003);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, kod_next_process, disable)
  VALUES (-916001, 0, -916001, 'Переброска', 'TransferMoneyControl', 'SCSACCTR', 0);
/* The printout of an executive account (the sales reports' print form). */
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-941004, 8, -916001, 'Печать исполнительного счета', 'TFormRepScsSpAccount', 0, 0, 0);
INSERT INTO scs_type_pay (scs_type_pay_id, kod, code, short_name, name, type_add_inf, is_create_invoice, is_confirm_pay,
  type_kassa_check)
  VALUES (-916001, 'IN', 916, 'IN', 'По счёту', 2, 1, 0, 0);
INSERT INTO org (org_id, name) VALUES (-916001, 'ООО "Демо-Клиент"');
/* The billed tickets and their payments by account. */
INSERT INTO scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, dat, ticket_status, cur_fare_id, psum_fare,
  psum_total, orig_dist, e_ticket)
  VALUES (-916001, 2105559001, '555', '2105559001', 'SIDOROV/PETR MR', CURRENT_DATE, 6, -2, 200, 230, 'MSQ SVO', 1);
INSERT INTO scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, dat, ticket_status, cur_fare_id, psum_fare,
  psum_total, orig_dist, e_ticket)
  VALUES (-916002, 2105559002, '555', '2105559002', 'SIDOROVA/OLGA MRS', CURRENT_DATE, 6, -2, 150, 180, 'MSQ LED', 1);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, kurs, course,
  add_inf, add_num)
  VALUES (-916001, -916001, -916001, -2, -2, 230, 230, 1, 1, 'Исполнительный счёт № 1', '-916001');
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, kurs, course,
  add_inf, add_num)
  VALUES (-916002, -916002, -916001, -2, -2, 180, 180, 1, 1, 'Исполнительный счёт № 1', '-916002');
/* The accounts: one in work with its lines, one closed. */
INSERT INTO scs_sp_account (scs_sp_account_id, status, flow_process_in_id, dat, num, currency_id, course, org_id,
  psum_curr, psum_nds_curr, psum_s_nds_curr, opl_psum_curr, info, owner)
  VALUES (-916001, 1, -916001, CURRENT_DATE, 1, -2, 1, -916001, 0, 0, 410, 0, 'Билеты за март', 'SYSDBA');
INSERT INTO scs_sp_account (scs_sp_account_id, status, flow_process_in_id, dat, num, currency_id, course, org_id,
  psum_curr, psum_nds_curr, psum_s_nds_curr, opl_psum_curr, info, num_bso, owner)
  VALUES (-916002, 2, -916001, CURRENT_DATE, 2, -2, 1, -916001, 0, 0, 0, 0, 'Закрытый счёт', 'ИС 000125', 'SYSDBA');
INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_sp_account_id, scs_pay_id, lines_accounts, psum_curr,
  percent_nds, psum_nds_curr, psum_s_nds_curr, psum_nobl_nds_curr, opl_psum_curr)
  VALUES (-916001, -916001, -916001, '2105559001', 0, 0, 0, 230, 230, 0);
INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_sp_account_id, scs_pay_id, lines_accounts, psum_curr,
  percent_nds, psum_nds_curr, psum_s_nds_curr, psum_nobl_nds_curr, opl_psum_curr)
  VALUES (-916002, -916001, -916002, '2105559002', 0, 0, 0, 180, 180, 0);
