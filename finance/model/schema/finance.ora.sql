/* What the airline side uses of the finance domain: contracts, debt control, penalty documents. */
/* Finance contracts: heads (type_zap 1) and their enclosures. */
CREATE TABLE fin_contract (
  fin_contract_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  type_zap NUMBER(10,0),
  parent_id NUMBER(18,0),
  num_contract VARCHAR2(50),
  dat DATE,
  num NUMBER(18,6),
  name VARCHAR2(250),
  org_kontr_id NUMBER(18,0),
  dat_beg DATE,
  dat_end DATE,
  formula_org VARCHAR2(250),
  currency_id NUMBER(18,0),
  rem VARCHAR2(250),
  psum_account NUMBER(18,6)
);
CREATE INDEX fin_contract_i1 ON fin_contract (parent_id);

/* Debt-control records. */
CREATE TABLE money_control (
  money_control_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  parent_id NUMBER(18,0),
  flow_process_in_id NUMBER(18,0),
  currency_id NUMBER(18,0),
  kurs NUMBER(18,6),
  psum_account NUMBER(18,6),
  psum_opl NUMBER(18,6),
  psum_ost NUMBER(18,6),
  x NUMBER(18,6),
  org_id NUMBER(18,0),
  type_dk NUMBER(10,0),
  fine_dat_end DATE,
  fine NUMBER(18,6),
  fine_max NUMBER(18,6),
  contract_id NUMBER(18,0),
  id_account NUMBER(18,0),
  table_name VARCHAR2(50),
  info VARCHAR2(500),
  num_doc VARCHAR2(50),
  dat_invoice DATE,
  own_org_id NUMBER(18,0),
  type_opl NUMBER(10,0)
);
CREATE INDEX money_control_i1 ON money_control (parent_id);

/* Penalty documents. */
CREATE TABLE fin_money_fine_doc (
  fin_money_fine_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0),
  flow_process_in_id NUMBER(18,0),
  condition_id NUMBER(18,0),
  dat DATE,
  num NUMBER(18,6),
  currency_id NUMBER(18,0),
  course NUMBER(18,6),
  contract_id NUMBER(18,0),
  org_id NUMBER(18,0),
  info VARCHAR2(500),
  psum_invoice NUMBER(18,6),
  dat_invoice DATE,
  fine NUMBER(18,6),
  fine_dat DATE,
  fine_max NUMBER(18,6),
  doc_id NUMBER(18,0),
  num_invoice VARCHAR2(50),
  pr_doc NUMBER(10,0),
  psum_opl NUMBER(18,6),
  psum NUMBER(18,6)
);
CREATE INDEX fin_money_fine_doc_i1 ON fin_money_fine_doc (doc_id);

/* Lines of the penalty documents. */
CREATE TABLE fin_money_fine_line (
  fin_money_fine_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  fin_money_fine_doc_id NUMBER(18,0),
  line_condition_id NUMBER(18,0),
  psum NUMBER(18,6)
);
CREATE INDEX fin_money_fine_line_i1 ON fin_money_fine_line (fin_money_fine_doc_id);

/* Primary documents made by the posting procedures. */
CREATE TABLE primary_doc (
  primary_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0),
  flow_process_in_id NUMBER(18,0),
  condition_id NUMBER(18,0),
  dat DATE,
  num NUMBER(18,6),
  org_rec_id NUMBER(18,0),
  org_sup_id NUMBER(18,0),
  dat_reg DATE,
  num_reg NUMBER(18,6),
  doc_id NUMBER(18,0),
  rem VARCHAR2(500)
);
CREATE INDEX primary_doc_i1 ON primary_doc (doc_id);

/* Details of the primary documents. */
CREATE TABLE primary_doc_detail (
  primary_doc_detail_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  primary_doc_id NUMBER(18,0),
  line_condition_id NUMBER(18,0),
  currency_id NUMBER(18,0),
  psum NUMBER(18,6),
  psum_nde NUMBER(18,6),
  psum_uch NUMBER(18,6),
  psum_uch_nde NUMBER(18,6),
  tax1 NUMBER(18,6),
  tax1_nde NUMBER(18,6),
  tax2 NUMBER(18,6),
  tax2_nde NUMBER(18,6),
  tax3 NUMBER(18,6),
  tax3_nde NUMBER(18,6),
  tax4 NUMBER(18,6),
  tax4_nde NUMBER(18,6),
  psum2 NUMBER(18,6),
  psum2_nde NUMBER(18,6),
  psum3 NUMBER(18,6),
  psum3_nde NUMBER(18,6)
);
CREATE INDEX primary_doc_detail_i1 ON primary_doc_detail (primary_doc_id);

/* Reconciliation acts with an agent. */
CREATE TABLE act_sverki_doc (
  act_sverki_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0),
  flow_process_in_id NUMBER(18,0),
  condition_id NUMBER(18,0),
  dat DATE,
  num NUMBER(18,6),
  org_id NUMBER(18,0),
  contract_id NUMBER(18,0),
  dat_beg DATE,
  dat_end DATE
);

/* Lines of the reconciliation acts: one debt-control record each. */
CREATE TABLE act_sverki_line (
  act_sverki_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  act_sverki_doc_id NUMBER(18,0),
  line_condition_id NUMBER(18,0),
  money_control_id NUMBER(18,0)
);
CREATE INDEX act_sverki_line_i1 ON act_sverki_line (act_sverki_doc_id);
