/* The folder "Настройки продаж" with the reference books and the settings windows of the sales
   module, and demo rows in each book: commission settings of Aeroflot with a constant and a bonus
   commission, discounts, a divergence, fare bases, currency codes, settlement-file payment codes,
   a tax type of every analytic kind, blank-number prefixes, validators and a sale-process rule. */
/* The folder itself is made by demo_settings.ib.sql. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915101, -915000, 'Настройка комиссии', 'TFormScsComissionService', 'scs_.bpl', 11131, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915102, -915000, 'Скидки', 'TFormDiscount', 'scs_.bpl', 6034, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915103, -915000, 'Отклонение', 'TFormScsDivergence', 'scs_.bpl', 11011, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915104, -915000, 'Выгрузка в DBF', 'TFormScsExpDbf', 'scs_.bpl', 6120, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915105, -915000, 'Базовый тариф', 'TFormFareBasis', 'scs_.bpl', 6035, 5);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915106, -915000, 'Типы операций продажи билетов', 'TFormScsTypeOperation', 'scs_.bpl', 6030, 6);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915107, -915000, 'Настройка бизнес-процессов продажи', 'TFormScsService', 'scs_.bpl', 10106, 7);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915108, -915000, 'Коды валют', 'TFormScsCurrencyCode', 'scs_sp_.bpl', 11012, 8);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915109, -915000, 'Коды типов оплат', 'TFormScsTypePayCode', 'scs_sp_.bpl', 11013, 9);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915110, -915000, 'Соответствие типов оплаты "Зелмар3" и "ASIA"', 'TFormScsTypePayForBsp', 'scs_.bpl', 11111, 10);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915111, -915000, 'Типы такс', 'TFormTypeTax', 'scs_.bpl', 6036, 11);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915112, -915000, 'Соответствие типа и номера БСО', 'TFormScsTypeBsoNum', 'scs_.bpl', 11121, 12);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915113, -915000, 'Валидаторы агента', 'TFormScsValidatorOrg', 'scs_.bpl', 6020, 13);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915114, -915000, 'Настройка продаж', 'TFormScsConstants', 'scs_.bpl', 11101, 14);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915115, -915000, 'Константы', 'TFormAgentConstants', 'scs_agent_.bpl', 10204, 15);
/* Aeroflot's numeric airline code, which the commission settings take as their code. */
INSERT INTO org_params (org_params_id, name_rus, param, order_num, type_edit, fl_close, fl_readonly, fl_composite, kod)
  VALUES (-915100, 'Цифровой код', 'KODDIGITAL', 3, 0, 0, 0, 0, 'KODDIGITAL');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (-915100, -915100, -914001, '555');
INSERT INTO scs_comission_service (scs_comission_service_id, owner, changetime, avia_org_id, kod_avia, com_type)
  VALUES (-915100, 'ADMIN', '2026-01-05 10:00:00', -914001, '555', 0);
INSERT INTO scs_comission_service (scs_comission_service_id, owner, changetime, parent_id, avia_org_id, kod_avia, com_type,
  currency_id, psum, com, com_condition, carrier, orig_condition, orig_dist, country_condition, country_name, datbeg, datend)
  VALUES (-915101, 'ADMIN', '2026-01-05 10:00:00', -915100, -914001, '555', 1, -1, 0, 5, 1, 'SU', 2, 'MSQ-MOW', 0, 'Беларусь',
  '2026-01-01', '2026-12-31');
INSERT INTO scs_comission_service (scs_comission_service_id, owner, changetime, parent_id, avia_org_id, kod_avia, com_type,
  currency_id, psum, com, datbeg, datend)
  VALUES (-915102, 'ADMIN', '2026-01-05 10:00:00', -915100, -914001, '555', 2, -1, 100000, 1.5, '2026-01-01', '2026-12-31');
INSERT INTO scs_discount (id, owner, changetime, kod, name, code_sim, rate) VALUES (-915100, 'ADMIN', '2026-01-05 10:00:00', 'CH50', 'Детская', 'CH50', 50);
INSERT INTO scs_discount (id, owner, changetime, kod, name, code_sim, rate) VALUES (-915101, 'ADMIN', '2026-01-05 10:00:00', 'YTH25', 'Молодёжная', 'YTH25', 25);
INSERT INTO scs_divergence (scs_divergence_id, owner, changetime, divergence, currency_id, round_to)
  VALUES (-915100, 'ADMIN', '2026-01-05 10:00:00', 0.05, -1, 2);
INSERT INTO scs_farebasis (id, owner, changetime, kod, name, code_sim, scs_class)
  VALUES (-915100, 'ADMIN', '2026-01-05 10:00:00', 'YOW', 'Эконом в одну сторону', 'YOW', 'Y');
INSERT INTO scs_farebasis (id, owner, changetime, kod, name, code_sim, scs_class)
  VALUES (-915101, 'ADMIN', '2026-01-05 10:00:00', 'CRT', 'Бизнес туда и обратно', 'CRT', 'C');
INSERT INTO scs_currency_code (scs_currency_code_id, owner, changetime, kod, cod, currency_id)
  VALUES (-915100, 'ADMIN', '2026-01-05 10:00:00', 'BYN', 'BYN', -1);
INSERT INTO scs_type_pay_for_bsp (scs_type_pay_for_bsp_id, type_pay_bsp, scs_type_pay_id, owner, changetime)
  VALUES (-915100, 'CA', -1, 'ADMIN', '2026-01-05 10:00:00');
INSERT INTO scs_type_tax (id, owner, changetime, kod, short_name, code, name, analitic)
  VALUES (-915101, 'ADMIN', '2026-01-05 10:00:00', 'UA', 'UA', 915101, 'Аэропортовый сбор UA', '1');
INSERT INTO scs_type_tax (id, owner, changetime, kod, short_name, code, name, analitic)
  VALUES (-915102, 'ADMIN', '2026-01-05 10:00:00', 'IN', 'IN', 915102, 'Страховой сбор', '2');
INSERT INTO scs_type_tax (id, owner, changetime, kod, short_name, code, name, analitic)
  VALUES (-915103, 'ADMIN', '2026-01-05 10:00:00', 'AW', 'AW', 915103, 'Сбор за AWB', '3');
INSERT INTO scs_type_tax (id, owner, changetime, kod, short_name, code, name, analitic)
  VALUES (-915104, 'ADMIN', '2026-01-05 10:00:00', 'SV', 'SV', 915104, 'Сервисный сбор', '4');
INSERT INTO scs_type_tax (id, owner, changetime, kod, short_name, code, name, analitic)
  VALUES (-915105, 'ADMIN', '2026-01-05 10:00:00', 'XP', 'XP', 915105, 'Прочий сбор', '5');
INSERT INTO scs_type_tax (id, owner, changetime, kod, short_name, code, name, analitic)
  VALUES (-915106, 'ADMIN', '2026-01-05 10:00:00', 'YQF', 'YQF', 915106, 'Топливный сбор YQF', '6');
INSERT INTO scs_typebso_num (scs_typebso_num_id, owner, changetime, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket)
  VALUES (-915100, 'ADMIN', '2026-01-05 10:00:00', -914001, '5559', 13, 0, 1, 1, 1);
INSERT INTO scs_validator_org (scs_validator_org_id, owner, changetime, org_id, dat_begin, dat_end, validator, kod, is_auto_load,
  name, val_part1, val_part2, rem)
  VALUES (-915100, 'ADMIN', '2026-01-05 10:00:00', -914001, '2026-01-01', '2026-06-30', 'MSQ 12345678', 915100, 1,
  'Валидатор Минск', 'MSQ', '12345678', 'основной');
INSERT INTO scs_validator_org (scs_validator_org_id, owner, changetime, org_id, dat_begin, dat_end, validator, kod, is_auto_load,
  name, val_part1, val_part2, rem)
  VALUES (-915101, 'ADMIN', '2026-01-05 10:00:00', -914001, '2026-07-01', '2026-12-31', 'MSQ 12345678', 915101, 0,
  'Валидатор Минск (второе полугодие)', 'MSQ', '12345678', 'запасной');
INSERT INTO scs_type_operation (id, owner, changetime, kod, code, code_sim, name)
  VALUES (-915100, 'ADMIN', '2026-01-05 10:00:00', 'R', 2, 'R', 'Возврат');
INSERT INTO scs_service (scs_service_id, owner, changetime, flow_process_in_id, scs_type_operation_id, bso_form_id,
  is_not_found, is_for_sabre, is_for_amadeus, is_for_sirena, is_for_galileo, is_for_gabriel, is_eticket)
  VALUES (-915100, 'ADMIN', '2026-01-05 10:00:00', -914001, -915100, 1, 0, 1, 0, 0, 0, 0, 1);
/* The settings of the sales module shown by "Настройка продаж". */
INSERT INTO constants (id, kod, fvalue, indication) VALUES (-915100, 'BSP_FORMAT', '1', 0);
INSERT INTO constants (id, kod, fvalue, indication) VALUES (-915101, 'PERCENT_NDS', '20', 0);
INSERT INTO constants (id, kod, fvalue, indication) VALUES (-915102, 'ORG_CASH', '-914001', 0);
