/* Demo rows of the accounting entries: the folder "Бухгалтерия" with the period list "Периоды";
   the dictionary "Контрагенты" with two items, the accounts 50, 60, 62 and 90 (60 and 62 keep
   their counterparty as analytics 1); a process "Кассовые проводки" with two operations and
   their templates; the entries of 2024 and 2025 in national currency, and two periods: 2024 and
   2025 onwards, the latter opened by the balances carried over from 2024; the rows are the
   administrator's, and both groups of the folder read and write the rows of the group of
   ADMIN. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-950000, -1, 'Бухгалтерия', 0, 650, 0);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1246, -950000, 'Периоды', 'TFormWirePeriod', 'wire_.bpl', 1246, 1);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-950001, -10, -950000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-950002, -2, -950000, '1', '1', '0');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-950003, -950001, -1, '1', '1');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-950004, -950002, -1, '1', '1');
INSERT INTO wire_nsi (wire_nsi_id, parent_id, kod, name, not_active, table_name)
  VALUES (-950100, NULL, 'KONTR', 'Контрагенты', 0, '');
INSERT INTO wire_nsi (wire_nsi_id, parent_id, kod, name, not_active, table_name)
  VALUES (-950101, -950100, '1', 'ООО Альфа', 0, '');
INSERT INTO wire_nsi (wire_nsi_id, parent_id, kod, name, not_active, table_name)
  VALUES (-950102, -950100, '2', 'ООО Бета', 0, '');
INSERT INTO fin_balance_article (balance_article_id, name, short_name, type_bal, type_zap, kod, currency, an1_id)
  VALUES (-950201, 'Касса', '50', 1, 0, '50', '', NULL);
INSERT INTO fin_balance_article (balance_article_id, name, short_name, type_bal, type_zap, kod, currency, an1_id)
  VALUES (-950202, 'Расчёты с поставщиками', '60', 0, 0, '60', '', -950100);
INSERT INTO fin_balance_article (balance_article_id, name, short_name, type_bal, type_zap, kod, currency, an1_id)
  VALUES (-950203, 'Расчёты с покупателями', '62', 0, 0, '62', '', -950100);
INSERT INTO fin_balance_article (balance_article_id, name, short_name, type_bal, type_zap, kod, currency, an1_id)
  VALUES (-950204, 'Продажи', '90', 2, 0, '90', '', NULL);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-950301, 'WIREKASSA', 'Кассовые проводки', 'TpdFinSpravkaDoc', 0, 0, 0, 0);
INSERT INTO fin_type_calc (type_calc_id, name, short_name, kod, info, flow_process_in_id)
  VALUES (-950401, 'Приход в кассу', 'ПКО', 1, 'Оплата покупателя наличными', -950301);
INSERT INTO fin_type_calc (type_calc_id, name, short_name, kod, info, flow_process_in_id)
  VALUES (-950402, 'Выдача из кассы', 'РКО', 2, 'Оплата поставщику наличными', -950301);
INSERT INTO fin_balance_setting (balance_setting_id, type_calc_id, dat, dt, kt, currency, psum_curr, znak, info, ad1,
  ak1, line)
  VALUES (-950501, -950401, '[Dat]', '50', '62', '[CurrencyId]', '[PSum]', '+', 'Приход от [OrgName]', '', '[OrgId]', '');
INSERT INTO fin_balance_setting (balance_setting_id, type_calc_id, dat, dt, kt, currency, psum_curr, znak, info, ad1,
  ak1, line)
  VALUES (-950502, -950402, '[Dat]', '60', '50', '[CurrencyId]', '[PSum]', '+', 'Выдано [OrgName]', '[OrgId]', '', '');
INSERT INTO wire_period (wire_period_id, owner, changetime, dat_beg, dat_end)
  VALUES (-950701, 'ADMIN', '2025-01-02 09:00:00', '2024-01-01', '2024-12-31');
INSERT INTO wire_period (wire_period_id, owner, changetime, dat_beg, dat_end)
  VALUES (-950702, 'ADMIN', '2025-01-02 09:00:00', '2025-01-01', '3000-01-01');
INSERT INTO wire (wire_id, owner, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, overview, ad1, ak1,
  flow_process_in_id)
  VALUES (-950601, 'ADMIN', '2024-01-10', -950201, -950203, -1, 1, 100, 100, 'Приход от ООО Альфа', NULL, -950101, -950301);
INSERT INTO wire (wire_id, owner, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, overview, ad1, ak1,
  flow_process_in_id)
  VALUES (-950602, 'ADMIN', '2024-02-15', -950202, -950201, -1, 1, 30, 30, 'Выдано ООО Бета', -950102, NULL, -950301);
INSERT INTO wire (wire_id, owner, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, overview, ad1, ak1,
  wire_period_id)
  VALUES (-950603, 'ADMIN', '2025-01-01', -950201, -950203, -1, 0, 100, 100, 'Остатки на дату', NULL, -950101, -950702);
INSERT INTO wire (wire_id, owner, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, overview, ad1, ak1,
  wire_period_id)
  VALUES (-950604, 'ADMIN', '2025-01-01', -950202, -950201, -1, 0, 30, 30, 'Остатки на дату', -950102, NULL, -950702);
INSERT INTO wire (wire_id, owner, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, overview, ad1, ak1,
  flow_process_in_id)
  VALUES (-950605, 'ADMIN', '2025-01-10', -950201, -950204, -1, 1, 20, 20, 'Наличная продажа', NULL, NULL, -950301);
