/* The expense budget and the calculation types under "Финансы": a node each (id minus its
   number), two budget years and a calculation type with two balance settings. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12082, -930000, 'Смета раходов', 'TFormSmeta', 'fin_.bpl', 12082, 40);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12019, -930000, 'Типы финансовых расчётов (учетные операции)', 'TFormTypeCalc', 'fin_.bpl', 12019, 41);
INSERT INTO fin_smeta (smetal_id, owner, fin_article_id, currency_id, years, p_sum1, p_sum2, p_sum3, p_sum4)
  VALUES (-933001, 'ADMIN', -930012, NULL, 2024, 1000, 1200, 1100, 1500);
INSERT INTO fin_smeta (smetal_id, owner, fin_article_id, currency_id, years, p_sum1, p_sum2, p_sum3, p_sum4)
  VALUES (-933002, 'ADMIN', -930013, NULL, 2024, 100, 120, 110, 150);
INSERT INTO fin_smeta (smetal_id, owner, fin_article_id, currency_id, years, p_sum1, p_sum2, p_sum3, p_sum4)
  VALUES (-933003, 'ADMIN', -930012, NULL, 2025, 1100, 1300, 1200, 1600);
INSERT INTO fin_type_calc (type_calc_id, name, short_name, kod, info, owner)
  VALUES (-933011, 'Продажа услуг', 'ПРОД', 1, 'Выручка и НДС', 'ADMIN');
INSERT INTO fin_balance_setting (balance_setting_id, type_calc_id, kod, name, formula_sr, formula_ob, znak, type_dk, owner)
  VALUES (-933012, -933011, 1, 'Выручка', 'psum', NULL, '+', 1, 'ADMIN');
INSERT INTO fin_balance_setting (balance_setting_id, type_calc_id, kod, name, formula_sr, formula_ob, znak, type_dk, owner)
  VALUES (-933013, -933011, 2, 'НДС', NULL, 'psum', '-', 2, 'ADMIN');
