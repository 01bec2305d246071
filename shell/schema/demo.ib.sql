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
/* flow35w: the small books of the business processes and the procedure rows, in the administration folder. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-19003, -6100, 'Задачи', 'TFormTask', '', 19003, 910);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-19002, -6100, 'Программы', 'TFormFlowProgram', '', 19002, 911);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1001, -6100, 'Тип бизнес-процесса', 'TFormFlowType', '', 1001, 912);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6110, -6100, 'Процедуры', 'TFormFlowProcessOut', '', 6110, 913);
