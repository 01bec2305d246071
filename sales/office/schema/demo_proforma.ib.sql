/* Demo rows of the ticket office's proformas: the lists "Проформа" and "Счета на предоплату" in
   the navigation tree (in the folder "Продажа билетов"), the proformas' business process with its
   dialog, two services, a client with a rouble account, and one proforma in work of today: tariffs
   in USD, paid in BYN at 3.2 — two tickets of 150 USD without VAT (960 BYN) and two service fees of
   10 USD with 20 % VAT (64 BYN, of which 10.67 VAT), 1024 BYN in all; a payment of 500 BYN leaves
   524 due. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-919001, -914000, 'Проформа', 'TFormScsSpProforma', 'scs_sp_.bpl', 11002, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-919002, -914000, 'Счета на предоплату', 'TFormScsSpProformaAgent', 'scs_sp_.bpl', 11012, 4);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (919001, 'NSCSPROFORMA', 3, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-919001, 'TFormScsSpProformaDlg', 919001, 'SCSPROFORMA', 'Проформа', 'TpdScsSpProforma', 0, 0, 0, 0,
  -919001, 11002);
/* The printout of a proforma (the sales reports' print form). */
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-941003, 8, -919001, 'Печать проформы', 'TFormScsRepProforma', 0, 0, 0);
/* The agent desk's prepayment invoices: a process of their own on the node "Счета на предоплату". */
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-919002, 'TFormScsSpProformaDlg', 919001, 'SCSPROFAGENT', 'Счета на предоплату', 'TpdScsSpProforma', 0, 0, 0,
  0, -919002, 11012);
/* The services: a ticket priced by its line, and a service fee of 30 BYN with 20 % VAT. */
INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id)
  VALUES (-919001, 'TICKET', 'Авиабилет', 0, 0, 0, -1);
INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id)
  VALUES (-919002, 'SERV', 'Сервисный сбор', 20, 0, 30, -1);
INSERT INTO org (org_id, name) VALUES (-919001, 'КЛИЕНТ ДЕМО');
INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id, bank_id)
  VALUES (-919001, 'BY86DEMO30120000000000009191', 'Расчетный счет', -919001, -1, -1);
INSERT INTO scs_sp_proforma (scs_sp_proforma_id, status, flow_process_in_id, num, dat, dat_end, currency_id, course,
  currency_prod_id, CoursePay, CrossCourse, percent_nds, org_id, org_plat_id, bank_acc_in_id, bank_acc_out_id, info,
  psum_opl, psum_rent)
  VALUES (-919001, 1, -919001, 1, CURRENT_DATE, CURRENT_DATE + 10, -2, 3.2, -1, 1, 3.2, 0, -919001, -919001, -1,
  -919001, 'Группа в Москву', 500, 524);
INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info,
  percent_nds, cost_tarif_s_nds_curr, cost_tarif_nobl_nds_curr, cost_tax_curr, cost_tarif_s_nds_nde,
  cost_tarif_nobl_nds_nde, cost_tax_nde, psum_nde, psum_nds_nde, psum_s_nds_nde, kod_avia, fio_pass, Orig_dist)
  VALUES (-919001, -919001, 2, -919001, 'Билеты Минск - Москва', 0, 0, 150, 0, 0, 480, 0, 960, 0, 960, 'SU',
  'IVANOV/IVAN', 'MSQ-SVO');
INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info,
  percent_nds, cost_tarif_s_nds_curr, cost_tarif_nobl_nds_curr, cost_tax_curr, cost_tarif_s_nds_nde,
  cost_tarif_nobl_nds_nde, cost_tax_nde, psum_nde, psum_nds_nde, psum_s_nds_nde, kod_avia, fio_pass, Orig_dist)
  VALUES (-919002, -919001, 2, -919002, 'Сервисный сбор', 20, 10, 0, 0, 32, 0, 0, 53.33, 10.67, 64, NULL, NULL, NULL);
/* The payment of the proforma: 500 BYN in cash. */
INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_proforma_id, cur_fare_id, currency_id,
  Psum, psum_curr_opl, Kurs, scs_type_pay_id, num_doc, dat_doc, org_id, add_dat)
  VALUES (-919001, -919001, -1, -1, 500, 500, 1, -1, '1', CURRENT_DATE, -919001, CURRENT_DATE);
/* A prepayment invoice of the agent desk, not yet priced: number 2 of the same numerator. */
INSERT INTO scs_sp_proforma (scs_sp_proforma_id, status, flow_process_in_id, num, dat, dat_end, currency_id, course,
  currency_prod_id, CoursePay, CrossCourse, percent_nds, org_id, org_plat_id, bank_acc_in_id, bank_acc_out_id, info,
  psum_opl, psum_rent)
  VALUES (-919002, 1, -919002, 2, CURRENT_DATE, CURRENT_DATE + 10, -2, 3.2, -1, 1, 3.2, 0, -919001, -919001, -1,
  -919001, 'Предоплата тура', 0, 0);
