/* Demo rows of the sales reports' windows: the folder "Отчеты по продажам" with its rights; the
   windows' nodes follow under it. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-921000, -1, 'Отчеты по продажам', 0, 340, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-921000, -10, -921000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-921001, -2, -921000, '1', '1', '0');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-921000, -921000, -1, '1', '1');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-921001, -921001, -1, '1', '1');
/* The register lists under the folder: the airline registers (10005), the inspector's registers
   (10111) and the rules that choose them (11105), with two registers of each kind and two rules
   that fit any sale, the second only for a remark of its own. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-921101, -921000, 'Реестр', 'TFormScsReestr', 'scs_.bpl', 10005, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-921102, -921000, 'Реестр проверяющего', 'TFormScsReestrProverka', 'scs_.bpl', 10111, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-921103, -921000, 'Настройка реестров проверяющего', 'TFormScsReestrProverkaService', 'scs_.bpl', 11105, 3);
INSERT INTO scs_reestr (reestr_id, kod, short_name, name, owner) VALUES (-921201, 1, 'Билеты', 'Реестр билетов', 'SYSDBA');
INSERT INTO scs_reestr (reestr_id, kod, short_name, name, owner) VALUES (-921202, 2, 'Возвраты', 'Реестр возвратов', 'SYSDBA');
INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name, owner, info)
  VALUES (-921301, 1, 'Проверено', 'Реестр проверенных бланков', 'SYSDBA', 'Все продажи');
INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name, owner, info)
  VALUES (-921302, 2, 'Особые', 'Реестр особых бланков', 'SYSDBA', 'По примечанию');
INSERT INTO scs_reestr_proverka_service (scs_reestr_proverka_service_id, scs_reestr_proverka_id, info, owner)
  VALUES (-921401, -921301, '', 'SYSDBA');
INSERT INTO scs_reestr_proverka_service (scs_reestr_proverka_service_id, scs_reestr_proverka_id, info, owner)
  VALUES (-921402, -921302, 'Особые', 'SYSDBA');
