/* Tables of the strict-accountability blanks: the reference books, and the packs and documents of
   the old model, and the documents, lines and packs of the new model. */
/* Blank forms: the ticket model and the importers tell kinds of blank apart by their fixed ids. */
CREATE TABLE bso_form (
  ID NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* Kinds of old-model documents (fixed ids 1 to 6 incoming, -1 to -8 outgoing) with their numerators. */
CREATE TABLE bso_doc_type (
  ID NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  sequences_id NUMERIC(18,0),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* Write-off reasons. */
CREATE TABLE bso_reason_woff (
  ID NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX bso_reason_woff_kod ON bso_reason_woff (kod);

/* Blank types; kod is code_sim/kod_avia, code the key value. */
CREATE TABLE bso_type (
  type_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  code INTEGER,
  code_sim VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  form_bso_id NUMERIC(18,0) REFERENCES bso_form (ID),
  count_coupon INTEGER,
  kod_avia VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_id NUMERIC(18,0) REFERENCES org (org_id),
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in (id)
);
CREATE INDEX bso_type_code ON bso_type (code);
CREATE INDEX bso_type_kod ON bso_type (kod);

/* Documents of the old model. */
CREATE TABLE bso_doc (
  doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  status NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in (id),
  num_in VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_in TIMESTAMP,
  num_reg INTEGER,
  dat_reg TIMESTAMP,
  org_id NUMERIC(18,0) REFERENCES org (org_id),
  org_dop_id NUMERIC(18,0) REFERENCES org (org_id),
  pdr_src_id NUMERIC(18,0) REFERENCES pdr (pdr_id),
  pdr_tgt_id NUMERIC(18,0) REFERENCES pdr (pdr_id),
  mol_src_id NUMERIC(18,0) REFERENCES employes (id),
  mol_tgt_id NUMERIC(18,0) REFERENCES employes (id),
  pcount INTEGER,
  psum_cur NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  psum_nds_cur NUMERIC(18,6),
  psum_nds_nde NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency (currency_id),
  kurs NUMERIC(18,6),
  doc_type_id NUMERIC(18,0) REFERENCES bso_doc_type (ID),
  changetime TIMESTAMP,
  reason_woff_id NUMERIC(18,0) REFERENCES bso_reason_woff (ID),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX bso_doc_dat_reg ON bso_doc (dat_reg);

/* Packs of the old model: a forest of number ranges, split by issuing; a pack without doc_out_id is
   in stock. The numbers are whole numbers. */
CREATE TABLE bso_obj (
  obj_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  control INTEGER,
  kod_avia VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  start_num DOUBLE PRECISION,
  end_num DOUBLE PRECISION,
  dat_create TIMESTAMP,
  doc_create_id NUMERIC(18,0) REFERENCES bso_doc (doc_id),
  dat_out TIMESTAMP,
  doc_out_id NUMERIC(18,0) REFERENCES bso_doc (doc_id),
  pcount DOUBLE PRECISION,
  type_id NUMERIC(18,0) REFERENCES bso_type (type_id),
  psum_nde NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency (currency_id),
  psum_cur NUMERIC(18,6),
  kurs NUMERIC(18,6),
  parent_id NUMERIC(18,0) REFERENCES bso_obj (obj_id),
  pdr_id NUMERIC(18,0) REFERENCES pdr (pdr_id),
  mol_id NUMERIC(18,0) REFERENCES employes (id),
  psum_nds_cur NUMERIC(18,6),
  psum_nds_nde NUMERIC(18,6),
  range VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum_cur_err NUMERIC(18,6),
  psum_nde_err NUMERIC(18,6),
  psum_nds_cur_err NUMERIC(18,6),
  psum_nds_nde_err NUMERIC(18,6),
  flow_history BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  nds NUMERIC(18,6),
  dat_in TIMESTAMP,
  doc_in_id NUMERIC(18,0) REFERENCES bso_doc (doc_id),
  org_id NUMERIC(18,0) REFERENCES org (org_id)
);
CREATE INDEX bso_obj_kod_range ON bso_obj (kod_avia, start_num, end_num);
/* The packs not issued (or issued by a document) of an airline code by the end of their
   range, and the packs of an airline code by their issue date: the look-up of the pack that
   holds a number reads only these. */
CREATE INDEX bso_obj_held ON bso_obj (doc_out_id, kod_avia, end_num);
CREATE INDEX bso_obj_kod_out ON bso_obj (kod_avia, dat_out);
/* The references above are indexed by their foreign keys (parent_id, doc_create_id, doc_in_id,
   doc_out_id, mol_id among them). */

/* System data: the document kinds, without numerators (the installation assigns them). */
INSERT INTO bso_doc_type (ID, name) VALUES (1, 'Поступление на организацию');
INSERT INTO bso_doc_type (ID, name) VALUES (2, 'Поступление на подразделение');
INSERT INTO bso_doc_type (ID, name) VALUES (3, 'Начальные остатки БСО по подразделению');
INSERT INTO bso_doc_type (ID, name) VALUES (4, 'Начальные остатки БСО по организации');
INSERT INTO bso_doc_type (ID, name) VALUES (5, 'Оприходование БСО на внутреннее подразделение');
INSERT INTO bso_doc_type (ID, name) VALUES (6, 'Оприходование на организацию');
INSERT INTO bso_doc_type (ID, name) VALUES (-1, 'Выбытие БСО с подразделения');
INSERT INTO bso_doc_type (ID, name) VALUES (-2, 'Выбытие БСО с организации');
INSERT INTO bso_doc_type (ID, name) VALUES (-3, 'Списание БСО с подразделения');
INSERT INTO bso_doc_type (ID, name) VALUES (-4, 'Списание БСО с организации');
INSERT INTO bso_doc_type (ID, name) VALUES (-5, 'Списание БСО с подразделения');
INSERT INTO bso_doc_type (ID, name) VALUES (-6, 'Списание БСО с организации');
INSERT INTO bso_doc_type (ID, name) VALUES (-7, 'Списание БСО по номерам');
INSERT INTO bso_doc_type (ID, name) VALUES (-8, 'Выбитие БСО на подразделение другой организации');

/* Documents of the new model: incoming, outgoing and move documents in one table. */
CREATE TABLE bso_doc_new (
  bso_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  Changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in (id),
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  num_reg INTEGER,
  dat_reg TIMESTAMP,
  dat_wire TIMESTAMP,
  doc_id NUMERIC(18,0),
  org_src_id NUMERIC(18,0) REFERENCES org (org_id),
  org_tgt_id NUMERIC(18,0) REFERENCES org (org_id),
  mol_src_id NUMERIC(18,0) REFERENCES employes (id),
  pdr_src_id NUMERIC(18,0) REFERENCES pdr (pdr_id),
  mol_tgt_id NUMERIC(18,0) REFERENCES employes (id),
  pdr_tgt_id NUMERIC(18,0) REFERENCES pdr (pdr_id),
  pcount DOUBLE PRECISION,
  psum DOUBLE PRECISION,
  psum_old DOUBLE PRECISION,
  currency_id NUMERIC(18,0) REFERENCES currency (currency_id),
  REASON_WOFF_ID NUMERIC(18,0) REFERENCES bso_reason_woff (ID),
  Info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  balance_article_dt_id NUMERIC(18,0) REFERENCES fin_balance_article (balance_article_id),
  balance_article_kt_id NUMERIC(18,0) REFERENCES fin_balance_article (balance_article_id),
  fin_analytics_id NUMERIC(18,0) REFERENCES fin_analytics (fin_analytics_id),
  is_checked INTEGER
);
CREATE INDEX bso_doc_new_dat_reg ON bso_doc_new (dat_reg);
CREATE INDEX bso_doc_new_doc_id ON bso_doc_new (doc_id);

/* Lines of the new-model documents: one range of one type and series each, and its holder. */
CREATE TABLE bso_doc_line (
  bso_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  doc_id NUMERIC(18,0) REFERENCES bso_doc_new (bso_doc_id),
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  type_id NUMERIC(18,0) REFERENCES bso_type (type_id),
  Series VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  start_num DOUBLE PRECISION,
  end_num DOUBLE PRECISION,
  start_num_str VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  end_num_str VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  length_num INTEGER,
  pcount DOUBLE PRECISION,
  cost DOUBLE PRECISION,
  cost_old DOUBLE PRECISION,
  org_id NUMERIC(18,0) REFERENCES org (org_id),
  pdr_id NUMERIC(18,0) REFERENCES pdr (pdr_id),
  mol_id NUMERIC(18,0) REFERENCES employes (id),
  bso_obj_out_id NUMERIC(18,0),
  Info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX bso_doc_line_range ON bso_doc_line (start_num, end_num);

/* Packs of the new model: a range created by a line, free or bound to the document that took it.
   The numbers are whole numbers (every setter rounds them), so the plain columns are indexed
   and compared with bound whole numbers. */
CREATE TABLE bso_obj_new (
  obj_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  bso_line_id NUMERIC(18,0) REFERENCES bso_doc_line (bso_line_id),
  start_num DOUBLE PRECISION,
  end_num DOUBLE PRECISION,
  pcount DOUBLE PRECISION,
  start_num_str VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  end_num_str VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  doc_out_id NUMERIC(18,0) REFERENCES bso_doc_new (bso_doc_id),
  child_id NUMERIC(18,0) REFERENCES bso_obj_new (obj_id),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX bso_obj_new_start ON bso_obj_new (start_num);
CREATE INDEX bso_obj_new_end ON bso_obj_new (end_num);
/* bso_line_id, doc_out_id and child_id are indexed by their foreign keys. */

/* The sales tables name blank types and forms (the sale tables are made first). */
ALTER TABLE scs_reestr_proverka_service ADD FOREIGN KEY (type_id) REFERENCES bso_type;
ALTER TABLE scs_service ADD FOREIGN KEY (bso_form_id) REFERENCES bso_form;
ALTER TABLE scs_typebso_num ADD FOREIGN KEY (bso_type_id) REFERENCES bso_type;
