/* The system data every new database starts with: the groups of everyone and of the
   administrators, the administrator (without a password: the first start sets it), their
   memberships, the rights on the root of the navigation tree, and the version of the program
   that made it (a database made from the schema of this version needs no update). */
INSERT INTO user_groups (group_id, name, ftype, description, can_change_pass)
  VALUES (-1, 'EVERYONE', '1', 'Все пользователи', 0);
INSERT INTO user_groups (group_id, name, ftype, description, can_change_pass)
  VALUES (-2, 'ADMINISTRATORS', '1', 'Администраторы', 0);
INSERT INTO user_groups (group_id, name, ftype, description, can_change_pass)
  VALUES (-3, 'ADMINISTRATOR', '0', 'Администратор', 1);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-1, -2, -3);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-2, -1, -3);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-3, -1, -2);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-1, -1, -1, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-2, -2, -1, '1', '1', '0');
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-1, 'OLD_VER_NUM', 0, '@ZELMAR_VERSION@', 0);
