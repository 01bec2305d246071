/* Demo rows of the card receipts and the cleared-cheque lists: the lists "Кредитные чеки" and
   "Передаточная опись чеков" in the folder "Продажа билетов", the list's business process with its
   print form, two card receipts of today in USD (one fully used, remainder 0; one with 0.01 still
   open), an agent invoice of today paid by card twice (60 and 40.50 USD) and the list of today
   with both payments for the bank "БАНК ДЕМО". */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-920001, -914000, 'Кредитные чеки', 'TFormScsSpCreditCheck', 'scs_sp_.bpl', 11008, 20);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-920002, -914000, 'Передаточная опись чеков', 'TFormScsAgentSpListCheck', 'scs_agent_.bpl', 10203, 21);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (920001, 'NSCSLISTCHECK', 1, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-920001, 'TFormScsAgentSpListCheckDlg', 920001, 'SCSLISTCHK', 'Передаточная опись чеков',
  'TpdScsAgentSpListCheck', 0, 0, 0, 0, -920002, 10203);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-920001, 8, -920001, 'Передаточная опись чеков', 'TFormScsAgentRepSpCheckList', 0, 0, 0);
INSERT INTO org (org_id, name) VALUES (-920001, 'БАНК ДЕМО');
INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, bill_number, dat_oper, psum_curr,
  psum_ost_curr, currency_id)
  VALUES (-920001, '100001', '1', CURRENT_DATE, 100, 0, -2);
INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, bill_number, dat_oper, psum_curr,
  psum_ost_curr, currency_id)
  VALUES (-920002, '100002', '2', CURRENT_DATE, 100.50, 0.01, -2);
INSERT INTO scs_sp_account (scs_sp_account_id, status, dat, num, currency_id, org_id, psum_curr, psum_s_nds_curr,
  opl_psum_curr)
  VALUES (-920001, 1, CURRENT_DATE, 920, -2, -914001, 100.50, 100.50, 100.50);
INSERT INTO scs_sp_list_check (scs_sp_list_check_id, status, flow_process_in_id, dat, num, currency_id, org_id, psum,
  kol, scs_type_pay_id)
  VALUES (-920001, 1, -920001, CURRENT_DATE, 1, -2, -920001, 100.50, 2, -2);
INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_list_check_id, scs_sp_account_id,
  cur_fare_id, currency_id, psum, psum_curr_opl, kurs, scs_type_pay_id, num_doc, dat_doc, bank_doc, org_id, add_inf,
  scs_sp_credit_check_id, add_num, add_dat)
  VALUES (-920001, -920001, -920001, -2, -2, 60, 60, 1, -2, '1', CURRENT_DATE, 'ПРИОРБАНК', -914001, 'IVANOV/IVAN',
  -920001, '100001', CURRENT_DATE);
INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_list_check_id, scs_sp_account_id,
  cur_fare_id, currency_id, psum, psum_curr_opl, kurs, scs_type_pay_id, num_doc, dat_doc, bank_doc, org_id, add_inf,
  scs_sp_credit_check_id, add_num, add_dat)
  VALUES (-920002, -920001, -920001, -2, -2, 40.50, 40.50, 1, -2, '1', CURRENT_DATE, 'БЕЛАРУСБАНК', -914001,
  'PETROV/PETR', -920002, '100002', CURRENT_DATE);
