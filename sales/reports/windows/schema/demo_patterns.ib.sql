/* The sales reports on report patterns: the folder "Отчеты по шаблонам" in "Отчеты по продажам" with
   one node per report; a node names its report definition by minus the definition's number, and
   the two forms of navigation number 11130 have a node each. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-942000, -921000, 'Отчеты по шаблонам', 0, 20, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-942000, -10, -942000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-942001, -2, -942000, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11126, -942000, 'Отчет по рейсам', 'TFormRepScsTolvaneInt', 'scs_.bpl', -942001, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-10105, -942000, 'Итоговый отчет', 'TFormScsReportTotalInt', 'scs_.bpl', -942002, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11128, -942000, 'Финансовый отчет', 'TFormScsReportFinInt', 'scs_.bpl', -942003, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11130, -942000, 'Финансовый отчет кассира', 'TFormScsReportFinKassirInt', 'scs_sp_.bpl', -942004, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11129, -942000, 'Сводный отчет', 'TFormScsReportSummaryInt', 'scs_.bpl', -942005, 5);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-942011, -942000, 'Сводный отчет  проверяющего', 'TFormScsReportSummaryProvInt', 'scs_.bpl', -942006, 6);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11123, -942000, 'Реестр билетов', 'TFormReportScsReestrAudInt', 'scs_.bpl', -942007, 7);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11125, -942000, 'Реестр билетов кассира', 'TFormReportScsReestrKassirInt', 'scs_sp_.bpl', -942008, 8);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11124, -942000, 'Отчет проверяющего', 'TFormReportScsReestrProvInt', 'scs_.bpl', -942009, 9);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11127, -942000, 'Отчет ТКП', 'TFormReportScsTKPInt', 'scs_.bpl', -942010, 10);
