/* The cashier reports: one per holder, currency and settlement kind and period, with a line
   per currency; the allocation money documents refer to the line that contains them. */

CREATE TABLE fin_kassir_doc (
  fin_kassir_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  numstr VARCHAR(60) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_beg TIMESTAMP,
  type_opl NUMERIC(18,6),
  mol_id NUMERIC(18,0) REFERENCES employes,
  bank_acc_org_id NUMERIC(18,0) REFERENCES org_bank_acc,
  currency_id NUMERIC(18,0) REFERENCES currency,
  org_sobstv_id NUMERIC(18,0) REFERENCES org
);
CREATE INDEX fin_kassir_doc_i1 ON fin_kassir_doc (currency_id, type_opl, dat);

CREATE TABLE fin_kassir_line (
  fin_kassir_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  fin_kassir_doc_id NUMERIC(18,0) REFERENCES fin_kassir_doc (fin_kassir_doc_id),
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  psum_curr_in NUMERIC(18,6),
  psum_curr_oborot_in NUMERIC(18,6),
  psum_curr_oborot_out NUMERIC(18,6),
  psum_curr_out NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  mol_id NUMERIC(18,0) REFERENCES employes,
  num NUMERIC(18,6),
  dat TIMESTAMP
);

/* The money documents (made before) name the cashier-report line that holds them. */
ALTER TABLE fin_money_doc ADD FOREIGN KEY (fin_kassir_line_id) REFERENCES fin_kassir_line;
