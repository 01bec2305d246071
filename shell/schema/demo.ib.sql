/* The demo database: navigation-tree nodes of the windows the client has. The root node
   comes with the schema; the windows' own nodes are added here as they arrive. */
UPDATE tree SET description = 'Демонстрационная база' WHERE tree_id = -1;
/* The administration folder, seen by the administrators only: users and groups, rights. */
INSERT INTO tree (tree_id, parent_id, name, num, forder) VALUES (-6100, -1, 'Администрирование', 0, 900);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-6100, -2, -6100, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6105, -6100, 'Пользователи и группы', 'TFormUserGroupDetails', '', 6105, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6119, -6100, 'Настройка прав', 'TFormZelmarTreeRights', '', 6119, 2);
/* doc39a: the change-log viewer of documents, opened by the document lists' log command. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1022, -6100, 'Лог изменения документов', 'TFormFlowDocLog', '', 1022, 3);
/* const28b: the settings editor of the administrators. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6122, -6100, 'Константы', 'TFormBaseConstants3', '', 6122, 3);
/* flow37w: the exchange windows (registers, queues, mailing list), for the administrators. */
INSERT INTO tree (tree_id, parent_id, name, num, forder) VALUES (-1009, -1, 'Обмен данными', 0, 800);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-1009, -2, -1009, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1010, -1009, 'Очередь на экспорт', 'TFormFlowExport', '', 1010, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1015, -1009, 'Очередь на импорт', 'TFormFlowImport', '', 1015, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1013, -1009, 'Экспорт в', 'TFormSysExportTo', '', 1013, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1012, -1009, 'Экспорт от', 'TFormSysExportFrom', '', 1012, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1033, -1009, 'Список адресов', 'TFlowMailExport', '', 1033, 5);
-- ui28a: the help browser, the auto-login browser and the DBF export
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-220012, -6100, 'Web-браузер', 'TFormBrowser', '', 220012, 3, '');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-22006, -6100, 'Браузер', 'TFormBrowserAutoLog', '', 22006, 4, '');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6118, -6100, 'Выгрузка в DBF', 'TFormBaseExpDbf', '', 6118, 5);
/* ref2930: the reference books of currencies, countries, cities and units of measure, in a
   folder of their own seen by the administrators. */
INSERT INTO tree (tree_id, parent_id, name, num, forder) VALUES (-2930, -1, 'Справочники', 0, 600);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-2930, -2, -2930, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6009, -2930, 'Валюты', 'TFormCurrency', '', 6009, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6026, -2930, 'Страны', 'TFormCountry', '', 6026, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6028, -2930, 'Города', 'TFormCity', '', 6028, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7011, -2930, 'Единицы измерения', 'TFormEDIZ', '', 7011, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7012, -2930, 'Соотношение единиц измерения', 'TFormEdizRecalc', '', 7012, 5);
/* flow35w: the small books of the business processes and the procedure rows, in the administration folder. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-19003, -6100, 'Задачи', 'TFormTask', '', 19003, 910);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-19002, -6100, 'Программы', 'TFormFlowProgram', '', 19002, 911);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1001, -6100, 'Тип бизнес-процесса', 'TFormFlowType', '', 1001, 912);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6110, -6100, 'Процедуры', 'TFormFlowProcessOut', '', 6110, 913);
