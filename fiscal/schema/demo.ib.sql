/* Demo rows of the fiscal registrar client: a fiscal cash desk with its cashier, the registrar
   SIM0001 of the simulator initialised in the database and in fiscal mode (its five rests), the
   registrar groups, and the registrar parameters window in the navigation tree. */
INSERT INTO pdr (pdr_id, name, num, is_fiscal) VALUES (-912001, 'Касса с фискальным регистратором', 2, 1);
INSERT INTO people (id, name) VALUES (-912001, 'Фискалова Фаина');
INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (-912001, -912001, '201', -912001, 2);
INSERT INTO user_groups (group_id, name, ftype, description, can_change_pass)
  VALUES (-912010, 'FRADMINISTRATORS', '1', 'Администраторы фискального регистратора', 0);
INSERT INTO user_groups (group_id, name, ftype, description, can_change_pass)
  VALUES (-912011, 'FRPOWERUSERS', '1', 'Опытные пользователи фискального регистратора', 0);
INSERT INTO user_groups (group_id, name, ftype, description, employes_id, can_change_pass)
  VALUES (-912012, 'FRKASSIR', '0', 'Кассир фискальной кассы', -912001, 1);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-912001, -1, -912010);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-912002, -1, -912011);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-912003, -1, -912012);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-912004, -10, -912012);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-912005, -912011, -912012);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-912006, -912010, -3);
INSERT INTO currency (currency_id, kod, kod_digital, name, nde, base, tobase, round_to, inword1, inword3, inword5,
  inword1_100, inword3_100, inword5_100)
  VALUES (-912005, 'GBP', 826, 'Фунт стерлингов', '', '', 1, 2, 'фунт', 'фунта', 'фунтов', 'пенни', 'пенни', 'пенни');
INSERT INTO fiscal_Rest (fiscal_Rest_id, PSumm, PSumm_Nde, currency_kod, register_num, Section, fiscal_dat)
  VALUES (-912001, 0, 0, 'BYR', 'SIM0001', 1, '2024-01-01 09:00:00');
INSERT INTO fiscal_Rest (fiscal_Rest_id, PSumm, PSumm_Nde, currency_kod, register_num, Section, fiscal_dat)
  VALUES (-912002, 0, 0, 'USD', 'SIM0001', 2, '2024-01-01 09:00:00');
INSERT INTO fiscal_Rest (fiscal_Rest_id, PSumm, PSumm_Nde, currency_kod, register_num, Section, fiscal_dat)
  VALUES (-912003, 0, 0, 'EUR', 'SIM0001', 3, '2024-01-01 09:00:00');
INSERT INTO fiscal_Rest (fiscal_Rest_id, PSumm, PSumm_Nde, currency_kod, register_num, Section, fiscal_dat)
  VALUES (-912004, 0, 0, 'RUB', 'SIM0001', 4, '2024-01-01 09:00:00');
INSERT INTO fiscal_Rest (fiscal_Rest_id, PSumm, PSumm_Nde, currency_kod, register_num, Section, fiscal_dat)
  VALUES (-912005, 0, 0, 'GBP', 'SIM0001', 5, '2024-01-01 09:00:00');
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-912000, -1, 'Фискальный регистратор', 0, 330, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-912000, -10, -912000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-912001, -2, -912000, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12020, -912000, 'Параметры фискального регистратора', 'TFormBaseSalesRegisterParams', 'fin_.bpl', 12020, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12016, -912000, 'Чеки', 'TFormFinCheck', 'fin_.bpl', 12016, 2);
/* The business process of the payment checks, so that the list of checks shows its documents,
   and a check of the cash desk: a service paid in cash, not yet in a cash report. */
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (912016, 'NFINCHECK', 1, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-12016, 'TFormFinCheckDlg', 912016, 'FINCHECK', 'Чеки', 'TpdFinCheck', 0, 0, 0, 0, -12016, 12016);
INSERT INTO fin_check (fin_check_id, status, flow_process_in_id, dat, num, currency_id, course, type_opl, Accepted,
  cur_pay_id, CoursePay, CrossCourse, people_client_name, employee_id)
  VALUES (-912001, 1, -12016, CURRENT_DATE, 1, -2, 1, 0, 50, -2, 1, 1, 'Иванов Иван', -912001);
INSERT INTO fin_check_line (fin_check_line_id, fin_check_id, Psum, PsumPay, PsumCom, PsumComPay, Dat, name, num)
  VALUES (-912001, -912001, 45, 45, 0, 0, CURRENT_DATE, 'Сервисный сбор', '1');
/* The ticket office's side of the cash desk: its lists of payment checks ("Квитанции на оплату",
   in fiscal mode and outside it) under the registrar's node, each with the process of its checks
   and a check waiting to be printed (one paying a ticket); the cashier's report of the day on the
   registrar SIM0001 with that ticket paid in cash under receipt number 1. The registrar's records
   and rests stay as the simulator starts, so that the login check finds them agreeing. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-912107, -912000, 'Квитанции на оплату', 'TFormScsCheck', 'scs_.bpl', 12107, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-912108, -912000, 'Квитанции на оплату без ФР', 'TFormScsCheckNotFiscal', 'scs_.bpl', 12108, 4);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (912107, 'NSCSCHECK', 2, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-912107, 'TFormScsCheckDlg', 912107, 'SCSCHECK', 'Квитанции кассы билетов', 'TpdFinCheck', 0, 0, 0, 0,
  -912107, 12107);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-912108, 'TFormScsCheckDlg', 912107, 'SCSCHECKNF', 'Квитанции кассы билетов без ФР', 'TpdFinCheck', 0, 0, 0,
  0, -912108, 12108);
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check)
  VALUES (-912101, 'CA', 'CA', 1, 'Наличные', 1);
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, num, in_report, kol_bso, dat_begin, dat_end, status,
  fr_num, fr_open_dat)
  VALUES (-912101, -912001, 1, 0, 0, CURRENT_DATE, CURRENT_DATE, 1, 'SIM0001', CURRENT_TIMESTAMP);
INSERT INTO scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, rem, dat, ticket_status, scs_report_to_kassir_id,
  cur_fare_id)
  VALUES (-912101, 2105551234, 'B2', '2105551234', 'IVANOV/IVAN', 'Билет Минск - Франкфурт', CURRENT_DATE, 6, -912101, -2);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, report_id, mol_id, psum,
  psum_fare, kurs, course, num_check, dat_pay)
  VALUES (-912101, -912101, -912101, -2, -2, -912101, -912001, 120, 120, 1, 1, 1, CURRENT_DATE);
INSERT INTO fin_check (fin_check_id, status, flow_process_in_id, dat, num, currency_id, course, type_opl, Accepted,
  cur_pay_id, CoursePay, CrossCourse, people_client_name, employee_id)
  VALUES (-912107, 5, -912107, CURRENT_DATE, 1, -2, 1, 0, 120, -2, 1, 1, 'IVANOV/IVAN', -912001);
INSERT INTO fin_check_line (fin_check_line_id, fin_check_id, Psum, PsumPay, PsumCom, PsumComPay, Dat, name, num,
  sale_id, sale_table)
  VALUES (-912107, -912107, 120, 120, 0, 0, CURRENT_DATE, 'Билет', '2105551234', -912101, 'SCS_SALE');
INSERT INTO fin_check (fin_check_id, status, flow_process_in_id, dat, num, currency_id, course, type_opl, Accepted,
  cur_pay_id, CoursePay, CrossCourse, people_client_name, employee_id)
  VALUES (-912108, 5, -912108, CURRENT_DATE, 2, -2, 1, 0, 35, -2, 1, 1, 'PETROV/PETR', -912001);
INSERT INTO fin_check_line (fin_check_line_id, fin_check_id, Psum, PsumPay, PsumCom, PsumComPay, Dat, name, num)
  VALUES (-912108, -912108, 35, 35, 0, 0, CURRENT_DATE, 'Сервисный сбор', '2');
