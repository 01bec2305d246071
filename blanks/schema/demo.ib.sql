/* Demo rows of the blank module: a numerator per document kind, the four blank forms and the
   write-off reason of sold tickets. */
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908001, 'BSO_IN_1', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908001 WHERE ID = 1;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908002, 'BSO_IN_2', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908002 WHERE ID = 2;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908003, 'BSO_IN_3', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908003 WHERE ID = 3;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908004, 'BSO_IN_4', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908004 WHERE ID = 4;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908005, 'BSO_IN_5', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908005 WHERE ID = 5;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908006, 'BSO_IN_6', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908006 WHERE ID = 6;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908007, 'BSO_OUT_1', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908007 WHERE ID = -1;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908008, 'BSO_OUT_2', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908008 WHERE ID = -2;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908009, 'BSO_OUT_3', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908009 WHERE ID = -3;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908010, 'BSO_OUT_4', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908010 WHERE ID = -4;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908011, 'BSO_OUT_5', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908011 WHERE ID = -5;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908012, 'BSO_OUT_6', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908012 WHERE ID = -6;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908013, 'BSO_OUT_7', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908013 WHERE ID = -7;
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908014, 'BSO_OUT_8', 0, 0);
UPDATE bso_doc_type SET sequences_id = 908014 WHERE ID = -8;
INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет');
INSERT INTO bso_form (ID, name) VALUES (2, 'Багажная квитанция');
INSERT INTO bso_form (ID, name) VALUES (3, 'Ордер разных сборов (MCO)');
INSERT INTO bso_form (ID, name) VALUES (4, 'Грузовая накладная');
INSERT INTO bso_reason_woff (ID, kod, name) VALUES (908101, '1', 'Продажа билета');
/* The folder "Бланки строгой отчетности" with the blank windows: the reference books, the
   settings, the stock cards of both models and the new-model document list. The new-model card
   comes before the old one, so that the choosers of book 10003 open it. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-908000, -1, 'Бланки строгой отчетности', 0, 320, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-908001, -10, -908000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-908002, -2, -908000, '1', '1', '0');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-908001, -908001, -1, '1', '1');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-908002, -908002, -1, '1', '1');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6047, -908000, 'Формы БСО', 'TFormBsoForm', 'bso_.bpl', 6047, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6025, -908000, 'Типы БСО', 'TFormBsoType', 'bso_.bpl', 6025, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6043, -908000, 'Причины списания БСО', 'TFormBsoReasonWOff', 'bso_.bpl', 6043, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-10007, -908000, 'Настройка БСО', 'TFormBsoConst', 'bso_.bpl', 10007, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6018, -908000, 'Движение БСО', 'TFormBsoDocNew', 'bso_new_.bpl', 6018, 5);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-10003, -908000, 'Картотека БСО', 'TFormBsoCardNew', 'bso_new_.bpl', 10003, 6);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908003, -908000, 'Картотека БСО (по МОЛ)', 'TFormBsoCard', 'bso_.bpl', 10003, 7);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-10004, -908000, 'Картотека БСО по организациям', 'TFormBsoCardOrg', 'bso_.bpl', 10004, 8);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-10006, -908000, 'Картотека БСО по внутренним подразделениям', 'TFormBsoCardPdr', 'bso_.bpl', 10006, 9);
/* The blank reports: the stock at a date of the old model, and the report-pattern reports of the
   new model whose folders the bundle ships (their nodes carry the definitions' numbers). */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-51002, -908000, 'Акт проверки наличия БСО', 'TFormRepActPresence', 'bso_.bpl', 51002, 10);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-51015, -908000, 'Ведомость наличия БСО', 'TFormRepVedPresence', 'bso_.bpl', 51015, 11);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-51024, -908000, 'Инвентаризационная опись', 'TFormInventarizationOpis', 'bso_.bpl', 51024, 12);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908010, -908000, 'Ведомость наличия БСО (новый учет)', 'TFormBsoRepPresenceInt', 'bso_new_.bpl', -8119, 13);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908011, -908000, 'Движение бланка', 'TFormBSORepMoveNumInt', 'bso_new_.bpl', -8120, 14);
/* An airline with its ticket type, and an agency holding blanks. */
INSERT INTO org (org_id, name) VALUES (-908001, 'АВИАКОМПАНИЯ ДЕМО');
INSERT INTO org (org_id, name) VALUES (-908002, 'АГЕНТСТВО ДЕМО');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)
  VALUES (-908001, 'TKT/628', 1, 'TKT', 'Электронный билет', 1, 4, '628', -908001);
/* The old model's stock: an arrival of yesterday with a pack of the cashier and one of the agency. */
INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, pcount, doc_type_id)
  VALUES (-908001, 2, 1, CURRENT_DATE - 1, -908002, -1, -1, 150, 1);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, org_id, pdr_id, mol_id)
  VALUES (-908001, '628', 6281000000, 6281000099, 100, -908001, CURRENT_DATE - 1, -908001, CURRENT_DATE - 1,
  -908001, -908002, -1, -1);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, org_id)
  VALUES (-908002, '628', 6281000100, 6281000149, 50, -908001, CURRENT_DATE - 1, -908001, CURRENT_DATE - 1,
  -908001, -908002);
/* The new model: the incoming process of the document list's node with its numbering, and a
   closed arrival of yesterday whose line made a free pack of the cashier. */
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908020, 'BSO_NEW_IN', 1, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-6018, 'TFormBsoDocDlg', 908020, 'BSONEWIN', 'Приход БСО', 'TpdBSODocNew', 0, 0, 0, 0, -6018, 6018);
INSERT INTO bso_doc_new (bso_doc_id, status, flow_process_in_id, num_reg, dat_reg, org_src_id, pdr_tgt_id, mol_tgt_id,
  pcount, psum, currency_id, is_checked)
  VALUES (-908001, 2, -6018, 1, CURRENT_DATE - 1, -908001, -1, -1, 100, 200, -1, 0);
INSERT INTO bso_doc_line (bso_line_id, doc_id, type_id, series, start_num, end_num, start_num_str, end_num_str,
  length_num, pcount, cost, cost_old, pdr_id, mol_id)
  VALUES (-908001, -908001, -908001, '628', 6282000000, 6282000099, '6282000000', '6282000099', 10, 100, 2, 0, -1, -1);
INSERT INTO bso_obj_new (obj_id, bso_line_id, start_num, end_num, pcount, start_num_str, end_num_str)
  VALUES (-908001, -908001, 6282000000, 6282000099, 100, '6282000000', '6282000099');
/* An arrival of today still in work, with a line of numbers still to be received. */
INSERT INTO bso_doc_new (bso_doc_id, status, flow_process_in_id, num_reg, dat_reg, org_src_id, pdr_tgt_id, mol_tgt_id,
  pcount, psum, currency_id, is_checked)
  VALUES (-908002, 1, -6018, 2, CURRENT_DATE, -908001, -1, -1, 50, 100, -1, 0);
INSERT INTO bso_doc_line (bso_line_id, doc_id, type_id, series, start_num, end_num, start_num_str, end_num_str,
  length_num, pcount, cost, cost_old, pdr_id, mol_id)
  VALUES (-908002, -908002, -908001, '628', 6282000100, 6282000149, '6282000100', '6282000149', 10, 50, 2, 0, -1, -1);
UPDATE sequences SET fvalue = 2 WHERE id = 908020;
/* The close procedures a real office has: closing an arrival makes its packs; the issue and the
   move processes of the same list, with their numbering, fit the packs they take. */
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-908001, 4, -6018, 'Создание пачек БСО приход', 'CreateBsoObj', 0, 0, 0);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908021, 'BSO_NEW_OUT', 0, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-908021, 'TFormBsoDocOutDlg', 908021, 'BSONEWOUT', 'Выбытие БСО', 'TpdBSODocOutNew', 0, 0, 0, 0, -6018, 6018);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-908002, 4, -908021, 'Создание пачек БСО списание', 'CreateBsoObjOut', 0, 0, 0);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (908022, 'BSO_NEW_MOVE', 0, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-908022, 'TFormBsoDocMoveDlg', 908022, 'BSONEWMOVE', 'Перемещение БСО', 'TpdBSODocMoveNew', 0, 0, 0, 0,
  -6018, 6018);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-908003, 4, -908022, 'Создание пачек БСО перемещение', 'CreateBsoObjMove', 0, 0, 0);
/* The old-model document windows: the incoming and outgoing lists with a process of each, the
   list of the document kinds; the arrival of yesterday comes under the incoming process and an
   internal move of today from the cashier is in work. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6033, -908000, 'Поступление БСО', 'TFormBsoDocIn', 'bso_.bpl', 6033, 15);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-10002, -908000, 'Выбытие БСО', 'TFormBsoDocOut', 'bso_.bpl', 10002, 16);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6041, -908000, 'Типы документов БСО', 'TFormBsoDocType', 'bso_.bpl', 6041, 17);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-6033, 'TFormInDetailsOrg', 908001, 'BSOINORG', 'Поступление БСО от организации', 'TpdBSODocInOrg', 0, 0, 0,
  0, -6033, 6033);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-10002, 'TFormOutDetailsPdr', 908007, 'BSOOUTPDR', 'Внутреннее перемещение БСО', 'TpdBSODocOutPdr', 0, 0, 0,
  0, -10002, 10002);
UPDATE bso_doc SET flow_process_in_id = -6033 WHERE doc_id = -908001;
INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, pdr_src_id, mol_src_id, pcount, doc_type_id, flow_process_in_id)
  VALUES (-908002, 1, 1, CURRENT_DATE, -1, -1, 0, -1, -10002);
UPDATE sequences SET fvalue = 1 WHERE id IN (908001, 908007);
