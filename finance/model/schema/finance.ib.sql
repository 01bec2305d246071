/* What the airline side uses of the finance domain: contracts, debt control, penalty documents. */
/* Finance contracts: heads (type_zap 1) and their enclosures. */
CREATE TABLE fin_contract (
  fin_contract_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  type_zap INTEGER,
  parent_id NUMERIC(18,0),
  num_contract VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_kontr_id NUMERIC(18,0),
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP,
  formula_org VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  currency_id NUMERIC(18,0),
  rem VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum_account NUMERIC(18,6)
);
CREATE INDEX fin_contract_i1 ON fin_contract (parent_id);

/* Debt-control records. */
CREATE TABLE money_control (
  money_control_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  parent_id NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0),
  currency_id NUMERIC(18,0),
  kurs NUMERIC(18,6),
  psum_account NUMERIC(18,6),
  psum_opl NUMERIC(18,6),
  psum_ost NUMERIC(18,6),
  x NUMERIC(18,6),
  org_id NUMERIC(18,0),
  type_dk INTEGER,
  fine_dat_end TIMESTAMP,
  fine NUMERIC(18,6),
  fine_max NUMERIC(18,6),
  contract_id NUMERIC(18,0),
  id_account NUMERIC(18,0),
  table_name VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_doc VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_invoice TIMESTAMP,
  own_org_id NUMERIC(18,0),
  type_opl INTEGER
);
CREATE INDEX money_control_i1 ON money_control (parent_id);

/* Penalty documents. */
CREATE TABLE fin_money_fine_doc (
  fin_money_fine_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0),
  condition_id NUMERIC(18,0),
  dat TIMESTAMP,
  num NUMERIC(18,6),
  currency_id NUMERIC(18,0),
  course NUMERIC(18,6),
  contract_id NUMERIC(18,0),
  org_id NUMERIC(18,0),
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum_invoice NUMERIC(18,6),
  dat_invoice TIMESTAMP,
  fine NUMERIC(18,6),
  fine_dat TIMESTAMP,
  fine_max NUMERIC(18,6),
  doc_id NUMERIC(18,0),
  num_invoice VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pr_doc INTEGER,
  psum_opl NUMERIC(18,6),
  psum NUMERIC(18,6)
);
CREATE INDEX fin_money_fine_doc_i1 ON fin_money_fine_doc (doc_id);

/* Lines of the penalty documents. */
CREATE TABLE fin_money_fine_line (
  fin_money_fine_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_money_fine_doc_id NUMERIC(18,0),
  line_condition_id NUMERIC(18,0),
  psum NUMERIC(18,6)
);
CREATE INDEX fin_money_fine_line_i1 ON fin_money_fine_line (fin_money_fine_doc_id);

/* Primary documents made by the posting procedures. */
CREATE TABLE primary_doc (
  primary_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0),
  condition_id NUMERIC(18,0),
  dat TIMESTAMP,
  num NUMERIC(18,6),
  org_rec_id NUMERIC(18,0),
  org_sup_id NUMERIC(18,0),
  dat_reg TIMESTAMP,
  num_reg NUMERIC(18,6),
  doc_id NUMERIC(18,0),
  rem VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX primary_doc_i1 ON primary_doc (doc_id);

/* Details of the primary documents. */
CREATE TABLE primary_doc_detail (
  primary_doc_detail_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  primary_doc_id NUMERIC(18,0),
  line_condition_id NUMERIC(18,0),
  currency_id NUMERIC(18,0),
  psum NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  psum_uch NUMERIC(18,6),
  psum_uch_nde NUMERIC(18,6),
  tax1 NUMERIC(18,6),
  tax1_nde NUMERIC(18,6),
  tax2 NUMERIC(18,6),
  tax2_nde NUMERIC(18,6),
  tax3 NUMERIC(18,6),
  tax3_nde NUMERIC(18,6),
  tax4 NUMERIC(18,6),
  tax4_nde NUMERIC(18,6),
  psum2 NUMERIC(18,6),
  psum2_nde NUMERIC(18,6),
  psum3 NUMERIC(18,6),
  psum3_nde NUMERIC(18,6)
);
CREATE INDEX primary_doc_detail_i1 ON primary_doc_detail (primary_doc_id);

/* Reconciliation acts with an agent. */
CREATE TABLE act_sverki_doc (
  act_sverki_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0),
  condition_id NUMERIC(18,0),
  dat TIMESTAMP,
  num NUMERIC(18,6),
  org_id NUMERIC(18,0),
  contract_id NUMERIC(18,0),
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP
);

/* Lines of the reconciliation acts: one debt-control record each. */
CREATE TABLE act_sverki_line (
  act_sverki_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  act_sverki_doc_id NUMERIC(18,0),
  line_condition_id NUMERIC(18,0),
  money_control_id NUMERIC(18,0)
);
CREATE INDEX act_sverki_line_i1 ON act_sverki_line (act_sverki_doc_id);
