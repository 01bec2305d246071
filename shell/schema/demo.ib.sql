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
-- ui28a: the help browser, the auto-login browser and the DBF export
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-220012, -6100, 'Web-браузер', 'TFormBrowser', '', 220012, 3, '');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-22006, -6100, 'Браузер', 'TFormBrowserAutoLog', '', 22006, 4, '');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6118, -6100, 'Выгрузка в DBF', 'TFormBaseExpDbf', '', 6118, 5);
