/* Demo rows of the ticket office's refund certificates: the list "Справка на возврат" in the
   navigation tree (in the folder "Продажа билетов"), its business
   process, the processes of the short blank-entry dialogs, and one certificate of the cashier
   Кассиров Константин for today in USD: a refunded ticket (fare 80, taxes 20) with its MCO receipt
   (15 withheld), 85 paid back. The holders of the folder's rights read and change everyone's rows
   (EVERYONE, -1), as the other modules' nodes do. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-914101, -914000, 'Справка на возврат', 'TFormScsSpSpravka', 'scs_sp_.bpl', 1107, 1);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (914101, 'NSCSSPRAVKA', 1, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-914101, 'TFormScsSpravkaDlg', 914101, 'SCSSPRAVKA', 'Справка на возврат', 'TpdScsSpSpravka', 0, 0, 0, 0,
  -914101, 1107);
/* The short blank-entry dialogs' processes: a plain entry, an annulment and a refund. */
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-914102, 'TFormScsSpSaleDlgShot', 'SCSSHOT', 'Упрощенный ввод бланка', 'TpdSaleSP', 0, 0, 0, 0);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-914103, 'TFormScsSpSaleDlgShotAnn', 'SCSSHOTANN', 'Аннулирование упрощенным вводом бланка', 'TpdSaleSP',
  0, 0, 0, 0);
INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-914104, 'TFormScsSpSaleDlgShotRefund', 'SCSSHOTREF', 'Возврат упрощенным вводом бланка', 'TpdSaleSP',
  0, 0, 0, 0);
/* The cashier's report of the day and its two sales: the refunded ticket and the MCO receipt. */
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, pdr_id, num, in_report, kol_bso, dat_begin,
  dat_end, status)
  VALUES (-914101, -1, -1, 2, 0, 0, CURRENT_DATE, CURRENT_DATE, 1);
INSERT INTO scs_sale (scs_sale_id, flow_process_in_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, fio_pass, dat,
  ticket_status, scs_report_to_kassir_id, cur_fare_id, cur_fare_decl_id, psum_fare, psum_fare_decl, psum_total,
  kurs_fare, e_ticket, alien, bso_type_id, status)
  VALUES (-914101, -914104, 6281000050, 0, 0, '628', '6281000050', 0, 'IVANOV/IVAN', CURRENT_DATE, 4, -914101, -2, -2,
  -80, -80, 100, 1, 1, 0, -908001, 1);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, mol_id, psum, psum_fare,
  kurs, course, num_check, dat_pay)
  VALUES (-914101, -914101, -1, -2, -2, -1, 100, 100, 1, 1, 0, CURRENT_DATE);
INSERT INTO scs_sale (scs_sale_id, flow_process_in_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, fio_pass, dat,
  ticket_status, scs_report_to_kassir_id, cur_fare_id, cur_fare_decl_id, psum_fare, psum_fare_decl, psum_total,
  kurs_fare, e_ticket, alien, bso_type_id, status)
  VALUES (-914102, -914102, 6281000051, 1, 0, '628', '6281000051', 1, 'IVANOV/IVAN', CURRENT_DATE, 4, -914101, -2, -2,
  15, 15, 15, 1, 1, 0, -908001, 1);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, mol_id, psum, psum_fare,
  kurs, course, num_check, dat_pay)
  VALUES (-914102, -914102, -1, -2, -2, -1, 15, 15, 1, 1, 0, CURRENT_DATE);
INSERT INTO scs_sp_spravka (scs_sp_spravka_id, status, flow_process_in_id, dat, num, currency_id, mol_id, fio, passport,
  address, info, psum_vozvrat, psum_uderg, psum_tax, psum_tarif)
  VALUES (-914101, 1, -914101, CURRENT_DATE, 1, -2, -1, 'Иванов Иван', 'MP1234567', 'Минск, пр. Независимости 1',
  'Возврат билета 628 6281000050', 85, 15, 20, 80);
INSERT INTO scs_sp_spravka_line (scs_sp_spravka_line_id, scs_sp_spravka_id, psum_vozvrat, psum_uderg, psum_tax,
  psum_tarif, scs_sale_bso_id, scs_sale_kvit_id)
  VALUES (-914101, -914101, 85, 15, 20, 80, -914101, -914102);
