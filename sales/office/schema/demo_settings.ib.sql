/* Demo rows of the ticket-office settings: the folder "Настройки продаж" with the window of
   ticket loading and the window of ticket printing, and their values: the agency code, the
   limit of executive-account lines, the switches of the loaded tickets, the shift of the Sabre
   number, the numerator of the cashier's reports and the administrator's own print offsets and
   cashier codes. The blank numerator, the printers and the Sabre folder are those of the loaded
   tickets' demo rows. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-915000, -1, 'Настройки продаж', 0, 330, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-915000, -10, -915000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-915001, -2, -915000, '1', '1', '0');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-915000, -915000, -1, '1', '1');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-915001, -915001, -1, '1', '1');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915001, -915000, 'Настройка печати и загрузки билетов', 'TFormSabreConstants', 'scs_sp_.bpl', 51094, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-915002, -915000, 'Настройка билетопечати', 'TScsSpConstants', 'scs_sp_.bpl', 51095, 2);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (915001, 'KASSIR_REPORTS', 12, 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-915001, 'KOD_AGENTA', 0, '12345675', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-915002, 'MAX_ISP', 0, '20', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-915003, 'SABRE_NUM_SHIFT', 0, '0', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-915004, 'IS_FILL_VALIDATOR', 0, '-1', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-915005, 'IS_DISABLE_EDIT', 0, '0', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-915006, 'CAN_DELETE_SALE', 0, '0', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-915007, 'KASSIR_NUM', 0, '915001', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-915008, 'LEFT_SABRE', 1, -3, '2.5', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-915009, 'RIGHT_SABRE', 1, -3, '1', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-915010, 'SABRE_KASSIR', 1, -3, 'A1', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-915011, 'SCS_KOD_OPERATOR', 1, -3, '01', 0);
