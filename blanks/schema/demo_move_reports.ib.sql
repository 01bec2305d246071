/* The blank reports of a period: their nodes in the folder "Бланки строгой отчетности", and a
   write-off of yesterday by the cashier, so that the movement, the write-off acts and both
   summaries have rows to show. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908090, -908000, 'Ведомость движения БСО', 'TFormBsoRepMove', 'bso_.bpl', 51016, 40);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908091, -908000, 'Реестр приходных (расходных) ордеров', 'TFormBsoRepOrder', 'bso_.bpl', 51049, 41);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908092, -908000, 'Приходно-расходная книга по учёту БСО', 'TFormBsoRepBuck', 'bso_.bpl', 51046, 42);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908093, -908000, 'Карточка-справка', 'TFormBsoRepCard', 'bso_.bpl', 51027, 43);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908094, -908000, 'Акт на списание использованных БСО', 'TFormBsoRepWOff', 'bso_.bpl', 51089, 44);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908095, -908000, 'Акт на списание БСО по МОЛам и агентам', 'TFormBsoRepWOff2', 'bso_.bpl', 10010, 45);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908096, -908000, 'Движение бланка (старый учет)', 'TFormRepNum', 'bso_.bpl', 6044, 46);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908097, -908000, 'Итоговая ведомость движения БСО', 'TFormBsoMoveResult', 'bso_.bpl', 10008, 47);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908098, -908000, 'Итоговая ведомость списанных бланков за период', 'TFormBsoRepOutResult', 'bso_.bpl',
  10009, 48);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-908099, -908000, 'Перемещения БСО', 'TFormBsoRepNumMovement', 'bso_.bpl', 51017, 49);
/* The cashier's pack 6281000200-6281000299 of the day before yesterday; yesterday's closed
   write-off took 6281000200-6281000204 off it. */
INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, pcount, doc_type_id)
  VALUES (-908090, 2, 2, CURRENT_DATE - 2, -908002, -1, -1, 100, 1);
INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_src_id, mol_src_id, pcount, doc_type_id)
  VALUES (-908091, 2, 1, CURRENT_DATE - 1, -908002, -1, -1, 5, -3);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, dat_out, doc_out_id, range, org_id, pdr_id, mol_id)
  VALUES (-908090, '628', 6281000200, 6281000299, 100, -908001, CURRENT_DATE - 2, -908090, CURRENT_DATE - 2,
  -908090, CURRENT_DATE - 1, -908091, '6281000200-6281000204', -908002, -1, -1);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, parent_id)
  VALUES (-908091, '628', 6281000200, 6281000204, 5, -908001, CURRENT_DATE - 1, -908091, CURRENT_DATE - 1,
  -908091, -908090);
INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,
  doc_in_id, parent_id, org_id, pdr_id, mol_id)
  VALUES (-908092, '628', 6281000205, 6281000299, 95, -908001, CURRENT_DATE - 1, -908091, CURRENT_DATE - 2,
  -908090, -908090, -908002, -1, -1);
