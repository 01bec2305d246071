/* The accounting entries: periods with their carried-over balances, and the entries. */
CREATE TABLE wire_period (
  wire_period_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP
);
CREATE INDEX wire_period_i1 ON wire_period (dat_beg);

/* One entry: a sum moved from the credit account to the debit account, with five analytics per
   side; certificate entries name their certificate, opening balances their period. */
CREATE TABLE wire (
  wire_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  spravka_doc_id NUMERIC(18,0) REFERENCES fin_spravka_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  debet_id NUMERIC(18,0) REFERENCES fin_balance_article,
  credit_id NUMERIC(18,0) REFERENCES fin_balance_article,
  currency_id NUMERIC(18,0) REFERENCES currency,
  kurs NUMERIC(18,6),
  psum_cur NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  overview VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ad1 NUMERIC(18,0) REFERENCES wire_nsi,
  ad2 NUMERIC(18,0) REFERENCES wire_nsi,
  ad3 NUMERIC(18,0) REFERENCES wire_nsi,
  ad4 NUMERIC(18,0) REFERENCES wire_nsi,
  ad5 NUMERIC(18,0) REFERENCES wire_nsi,
  ak1 NUMERIC(18,0) REFERENCES wire_nsi,
  ak2 NUMERIC(18,0) REFERENCES wire_nsi,
  ak3 NUMERIC(18,0) REFERENCES wire_nsi,
  ak4 NUMERIC(18,0) REFERENCES wire_nsi,
  ak5 NUMERIC(18,0) REFERENCES wire_nsi,
  doc_in_id NUMERIC(18,0),
  doc_line_in_id NUMERIC(18,0),
  wire_period_id NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in
);
CREATE INDEX wire_i1 ON wire (doc_in_id, flow_process_in_id);
CREATE INDEX wire_i2 ON wire (debet_id, dat);
CREATE INDEX wire_i3 ON wire (credit_id, dat);
CREATE INDEX wire_i4 ON wire (spravka_doc_id);
CREATE INDEX wire_i5 ON wire (wire_period_id);

/* The accounting operations belong to a business process (fin_type_calc is made by the finance
   schema, which runs first). */
ALTER TABLE fin_type_calc ADD flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in;
CREATE INDEX fin_type_calc_i1 ON fin_type_calc (flow_process_in_id);

/* The entry templates of the operations: free texts with field references. */
ALTER TABLE fin_balance_setting ADD dat BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD dt BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD kt BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD currency BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD kurs BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD psum_curr BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD psum_nde BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD info BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ad1 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ad2 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ad3 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ad4 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ad5 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ak1 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ak2 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ak3 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ak4 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD ak5 BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD condition_columns BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD condition_symbol BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD condition_values BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251;
ALTER TABLE fin_balance_setting ADD line VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL;
ALTER TABLE fin_balance_setting ADD filter_sql VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL;

/* The field values of a posted document and of its line groups that the entry templates read:
   one row per field, the analytic item the value stands for when the field has one. */
CREATE TABLE wire_doc_detail (
  wire_doc_detail_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  doc_in_id NUMERIC(18,0),
  doc_line_in_id NUMERIC(18,0),
  currency_id NUMERIC(18,0) REFERENCES currency,
  doc_info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name_pd VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fvalue VARCHAR(4000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  wire_nsi_id NUMERIC(18,0) REFERENCES wire_nsi,
  wire_nsi_in_id NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  table_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX wire_doc_detail_i1 ON wire_doc_detail (doc_in_id, flow_process_in_id, doc_line_in_id);

/* Certificates of entries: journal-order, accountable person, and the account and currency of a correction. */
ALTER TABLE fin_spravka_doc ADD journal_order VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL;
ALTER TABLE fin_spravka_doc ADD mol_id NUMERIC(18,0) REFERENCES employes;
ALTER TABLE fin_spravka_doc ADD bal_art_id NUMERIC(18,0) REFERENCES fin_balance_article;
ALTER TABLE fin_spravka_doc ADD currency_id NUMERIC(18,0) REFERENCES currency;

/* The exchange-rate-difference document of the accounting entries: an analytic dictionary of
   the document and the analytic items of its lines. */
ALTER TABLE fin_kurs_razn_doc ADD wire_nsi_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an1_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an2_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an3_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an4_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an5_id NUMERIC(18,0) REFERENCES wire_nsi;
