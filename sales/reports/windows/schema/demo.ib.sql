/* Demo rows of the sales reports' windows: the folder "Отчеты по продажам" with its rights; the
   windows' nodes follow under it. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-921000, -1, 'Отчеты по продажам', 0, 340, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-921000, -10, -921000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-921001, -2, -921000, '1', '1', '0');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-921000, -921000, -1, '1', '1');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-921001, -921001, -1, '1', '1');
