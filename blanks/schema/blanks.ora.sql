/* Tables of the strict-accountability blanks: the reference books, and the packs and documents of
   the old model, and the documents, lines and packs of the new model. */
/* Blank forms: the ticket model and the importers tell kinds of blank apart by their fixed ids. */
CREATE TABLE bso_form (
  ID NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE
);

/* Kinds of old-model documents (fixed ids 1 to 6 incoming, -1 to -8 outgoing) with their numerators. */
CREATE TABLE bso_doc_type (
  ID NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  sequences_id NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);

/* Write-off reasons. */
CREATE TABLE bso_reason_woff (
  ID NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250)
);
CREATE INDEX bso_reason_woff_kod ON bso_reason_woff (kod);

/* Blank types; kod is code_sim/kod_avia, code the key value. */
CREATE TABLE bso_type (
  type_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  code INTEGER,
  code_sim VARCHAR2(20),
  name VARCHAR2(250),
  form_bso_id NUMBER(18,0) REFERENCES bso_form (ID),
  count_coupon INTEGER,
  kod_avia VARCHAR2(20),
  org_id NUMBER(18,0) REFERENCES org (org_id),
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in (id)
);
CREATE INDEX bso_type_code ON bso_type (code);
CREATE INDEX bso_type_kod ON bso_type (kod);

/* Documents of the old model. */
CREATE TABLE bso_doc (
  doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  status NUMBER(18,0),
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in (id),
  num_in VARCHAR2(50),
  dat_in DATE,
  num_reg INTEGER,
  dat_reg DATE,
  org_id NUMBER(18,0) REFERENCES org (org_id),
  org_dop_id NUMBER(18,0) REFERENCES org (org_id),
  pdr_src_id NUMBER(18,0) REFERENCES pdr (pdr_id),
  pdr_tgt_id NUMBER(18,0) REFERENCES pdr (pdr_id),
  mol_src_id NUMBER(18,0) REFERENCES employes (id),
  mol_tgt_id NUMBER(18,0) REFERENCES employes (id),
  pcount INTEGER,
  psum_cur NUMBER(18,6),
  psum_nde NUMBER(18,6),
  psum_nds_cur NUMBER(18,6),
  psum_nds_nde NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency (currency_id),
  kurs NUMBER(18,6),
  doc_type_id NUMBER(18,0) REFERENCES bso_doc_type (ID),
  changetime DATE,
  reason_woff_id NUMBER(18,0) REFERENCES bso_reason_woff (ID),
  owner VARCHAR2(32)
);
CREATE INDEX bso_doc_dat_reg ON bso_doc (dat_reg);

/* Packs of the old model: a forest of number ranges, split by issuing; a pack without doc_out_id is
   in stock. The numbers are whole numbers. */
CREATE TABLE bso_obj (
  obj_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  control INTEGER,
  kod_avia VARCHAR2(20),
  start_num FLOAT,
  end_num FLOAT,
  dat_create DATE,
  doc_create_id NUMBER(18,0) REFERENCES bso_doc (doc_id),
  dat_out DATE,
  doc_out_id NUMBER(18,0) REFERENCES bso_doc (doc_id),
  pcount FLOAT,
  type_id NUMBER(18,0) REFERENCES bso_type (type_id),
  psum_nde NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency (currency_id),
  psum_cur NUMBER(18,6),
  kurs NUMBER(18,6),
  parent_id NUMBER(18,0) REFERENCES bso_obj (obj_id),
  pdr_id NUMBER(18,0) REFERENCES pdr (pdr_id),
  mol_id NUMBER(18,0) REFERENCES employes (id),
  psum_nds_cur NUMBER(18,6),
  psum_nds_nde NUMBER(18,6),
  range VARCHAR2(250),
  psum_cur_err NUMBER(18,6),
  psum_nde_err NUMBER(18,6),
  psum_nds_cur_err NUMBER(18,6),
  psum_nds_nde_err NUMBER(18,6),
  flow_history CLOB,
  owner VARCHAR2(32),
  changetime DATE,
  nds NUMBER(18,6),
  dat_in DATE,
  doc_in_id NUMBER(18,0) REFERENCES bso_doc (doc_id),
  org_id NUMBER(18,0) REFERENCES org (org_id)
);
CREATE INDEX bso_obj_kod_range ON bso_obj (kod_avia, start_num, end_num);
/* The packs not issued (or issued by a document) of an airline code by the end of their
   range, and the packs of an airline code by their issue date: the look-up of the pack that
   holds a number reads only these. */
CREATE INDEX bso_obj_held ON bso_obj (doc_out_id, kod_avia, end_num);
CREATE INDEX bso_obj_kod_out ON bso_obj (kod_avia, dat_out);
/* Oracle does not index foreign keys by itself. */
CREATE INDEX bso_obj_parent ON bso_obj (parent_id);
CREATE INDEX bso_obj_doc_create ON bso_obj (doc_create_id);
CREATE INDEX bso_obj_doc_in ON bso_obj (doc_in_id);
CREATE INDEX bso_obj_doc_out ON bso_obj (doc_out_id);
CREATE INDEX bso_obj_mol ON bso_obj (mol_id);
CREATE INDEX bso_doc_doc_type ON bso_doc (doc_type_id);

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
  bso_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  Changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in (id),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  num_reg INTEGER,
  dat_reg DATE,
  dat_wire DATE,
  doc_id NUMBER(18,0),
  org_src_id NUMBER(18,0) REFERENCES org (org_id),
  org_tgt_id NUMBER(18,0) REFERENCES org (org_id),
  mol_src_id NUMBER(18,0) REFERENCES employes (id),
  pdr_src_id NUMBER(18,0) REFERENCES pdr (pdr_id),
  mol_tgt_id NUMBER(18,0) REFERENCES employes (id),
  pdr_tgt_id NUMBER(18,0) REFERENCES pdr (pdr_id),
  pcount FLOAT,
  psum FLOAT,
  psum_old FLOAT,
  currency_id NUMBER(18,0) REFERENCES currency (currency_id),
  REASON_WOFF_ID NUMBER(18,0) REFERENCES bso_reason_woff (ID),
  Info VARCHAR2(250),
  balance_article_dt_id NUMBER(18,0) REFERENCES fin_balance_article (balance_article_id),
  balance_article_kt_id NUMBER(18,0) REFERENCES fin_balance_article (balance_article_id),
  fin_analytics_id NUMBER(18,0) REFERENCES fin_analytics (fin_analytics_id),
  is_checked INTEGER
);
CREATE INDEX bso_doc_new_dat_reg ON bso_doc_new (dat_reg);
CREATE INDEX bso_doc_new_doc_id ON bso_doc_new (doc_id);

/* Lines of the new-model documents: one range of one type and series each, and its holder. */
CREATE TABLE bso_doc_line (
  bso_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  doc_id NUMBER(18,0) REFERENCES bso_doc_new (bso_doc_id),
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  type_id NUMBER(18,0) REFERENCES bso_type (type_id),
  Series VARCHAR2(20),
  start_num FLOAT,
  end_num FLOAT,
  start_num_str VARCHAR2(20),
  end_num_str VARCHAR2(20),
  length_num INTEGER,
  pcount FLOAT,
  cost FLOAT,
  cost_old FLOAT,
  org_id NUMBER(18,0) REFERENCES org (org_id),
  pdr_id NUMBER(18,0) REFERENCES pdr (pdr_id),
  mol_id NUMBER(18,0) REFERENCES employes (id),
  bso_obj_out_id NUMBER(18,0),
  Info VARCHAR2(250)
);
CREATE INDEX bso_doc_line_range ON bso_doc_line (start_num, end_num);

/* Packs of the new model: a range created by a line, free or bound to the document that took it.
   The numbers are whole numbers (every setter rounds them), so the plain columns are indexed
   and compared with bound whole numbers. */
CREATE TABLE bso_obj_new (
  obj_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  bso_line_id NUMBER(18,0) REFERENCES bso_doc_line (bso_line_id),
  start_num FLOAT,
  end_num FLOAT,
  pcount FLOAT,
  start_num_str VARCHAR2(20),
  end_num_str VARCHAR2(20),
  doc_out_id NUMBER(18,0) REFERENCES bso_doc_new (bso_doc_id),
  child_id NUMBER(18,0) REFERENCES bso_obj_new (obj_id),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX bso_obj_new_start ON bso_obj_new (start_num);
CREATE INDEX bso_obj_new_end ON bso_obj_new (end_num);
/* Oracle does not index foreign keys by itself. */
CREATE INDEX bso_doc_line_doc ON bso_doc_line (doc_id);
CREATE INDEX bso_obj_new_line ON bso_obj_new (bso_line_id);
CREATE INDEX bso_obj_new_doc_out ON bso_obj_new (doc_out_id);
CREATE INDEX bso_obj_new_child ON bso_obj_new (child_id);

/* The sales tables name blank types and forms (the sale tables are made first). */
ALTER TABLE scs_reestr_proverka_service ADD FOREIGN KEY (type_id) REFERENCES bso_type;
ALTER TABLE scs_service ADD FOREIGN KEY (bso_form_id) REFERENCES bso_form;
ALTER TABLE scs_typebso_num ADD FOREIGN KEY (bso_type_id) REFERENCES bso_type;
