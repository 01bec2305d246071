/* The cashier reports: one per holder, currency and settlement kind and period, with a line
   per currency; the allocation money documents refer to the line that contains them. */

CREATE TABLE fin_kassir_doc (
  fin_kassir_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  numstr VARCHAR2(60),
  dat_beg DATE,
  type_opl NUMBER(18,6),
  mol_id NUMBER(18,0) REFERENCES employes,
  bank_acc_org_id NUMBER(18,0) REFERENCES org_bank_acc,
  currency_id NUMBER(18,0) REFERENCES currency,
  org_sobstv_id NUMBER(18,0) REFERENCES org
);
CREATE INDEX fin_kassir_doc_i1 ON fin_kassir_doc (currency_id, type_opl, dat);

CREATE TABLE fin_kassir_line (
  fin_kassir_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  fin_kassir_doc_id NUMBER(18,0) REFERENCES fin_kassir_doc (fin_kassir_doc_id),
  changetime DATE,
  owner VARCHAR2(32),
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  psum_curr_in NUMBER(18,6),
  psum_curr_oborot_in NUMBER(18,6),
  psum_curr_oborot_out NUMBER(18,6),
  psum_curr_out NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  mol_id NUMBER(18,0) REFERENCES employes,
  num NUMBER(18,6),
  dat DATE
);

/* The money documents (made before) name the cashier-report line that holds them. */
ALTER TABLE fin_money_doc ADD FOREIGN KEY (fin_kassir_line_id) REFERENCES fin_kassir_line;
