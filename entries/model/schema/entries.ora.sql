/* The accounting entries: periods with their carried-over balances, and the entries. */
CREATE TABLE wire_period (
  wire_period_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  dat_beg DATE,
  dat_end DATE
);
CREATE INDEX wire_period_i1 ON wire_period (dat_beg);

/* One entry: a sum moved from the credit account to the debit account, with five analytics per
   side; certificate entries name their certificate, opening balances their period. */
CREATE TABLE wire (
  wire_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  spravka_doc_id NUMBER(18,0) REFERENCES fin_spravka_doc,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  debet_id NUMBER(18,0) REFERENCES fin_balance_article,
  credit_id NUMBER(18,0) REFERENCES fin_balance_article,
  currency_id NUMBER(18,0) REFERENCES currency,
  kurs NUMBER(18,6),
  psum_cur NUMBER(18,6),
  psum_nde NUMBER(18,6),
  overview VARCHAR2(250),
  ad1 NUMBER(18,0) REFERENCES wire_nsi,
  ad2 NUMBER(18,0) REFERENCES wire_nsi,
  ad3 NUMBER(18,0) REFERENCES wire_nsi,
  ad4 NUMBER(18,0) REFERENCES wire_nsi,
  ad5 NUMBER(18,0) REFERENCES wire_nsi,
  ak1 NUMBER(18,0) REFERENCES wire_nsi,
  ak2 NUMBER(18,0) REFERENCES wire_nsi,
  ak3 NUMBER(18,0) REFERENCES wire_nsi,
  ak4 NUMBER(18,0) REFERENCES wire_nsi,
  ak5 NUMBER(18,0) REFERENCES wire_nsi,
  doc_in_id NUMBER(18,0),
  doc_line_in_id NUMBER(18,0),
  wire_period_id NUMBER(18,0),
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in
);
CREATE INDEX wire_i1 ON wire (doc_in_id, flow_process_in_id);
CREATE INDEX wire_i2 ON wire (debet_id, dat);
CREATE INDEX wire_i3 ON wire (credit_id, dat);
CREATE INDEX wire_i4 ON wire (spravka_doc_id);
CREATE INDEX wire_i5 ON wire (wire_period_id);

/* The accounting operations belong to a business process (fin_type_calc is made by the finance
   schema, which runs first). */
ALTER TABLE fin_type_calc ADD (flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in);
CREATE INDEX fin_type_calc_i1 ON fin_type_calc (flow_process_in_id);

/* The entry templates of the operations: free texts with field references. */
ALTER TABLE fin_balance_setting ADD (dat CLOB);
ALTER TABLE fin_balance_setting ADD (dt CLOB);
ALTER TABLE fin_balance_setting ADD (kt CLOB);
ALTER TABLE fin_balance_setting ADD (currency CLOB);
ALTER TABLE fin_balance_setting ADD (kurs CLOB);
ALTER TABLE fin_balance_setting ADD (psum_curr CLOB);
ALTER TABLE fin_balance_setting ADD (psum_nde CLOB);
ALTER TABLE fin_balance_setting ADD (info CLOB);
ALTER TABLE fin_balance_setting ADD (ad1 CLOB);
ALTER TABLE fin_balance_setting ADD (ad2 CLOB);
ALTER TABLE fin_balance_setting ADD (ad3 CLOB);
ALTER TABLE fin_balance_setting ADD (ad4 CLOB);
ALTER TABLE fin_balance_setting ADD (ad5 CLOB);
ALTER TABLE fin_balance_setting ADD (ak1 CLOB);
ALTER TABLE fin_balance_setting ADD (ak2 CLOB);
ALTER TABLE fin_balance_setting ADD (ak3 CLOB);
ALTER TABLE fin_balance_setting ADD (ak4 CLOB);
ALTER TABLE fin_balance_setting ADD (ak5 CLOB);
ALTER TABLE fin_balance_setting ADD (condition_columns CLOB);
ALTER TABLE fin_balance_setting ADD (condition_symbol CLOB);
ALTER TABLE fin_balance_setting ADD (condition_values CLOB);
ALTER TABLE fin_balance_setting ADD (line VARCHAR2(1));
ALTER TABLE fin_balance_setting ADD (filter_sql VARCHAR2(2000));

/* The field values of a posted document and of its line groups that the entry templates read:
   one row per field, the analytic item the value stands for when the field has one. */
CREATE TABLE wire_doc_detail (
  wire_doc_detail_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  doc_in_id NUMBER(18,0),
  doc_line_in_id NUMBER(18,0),
  currency_id NUMBER(18,0) REFERENCES currency,
  doc_info VARCHAR2(250),
  name_pd VARCHAR2(250),
  fvalue VARCHAR2(4000),
  wire_nsi_id NUMBER(18,0) REFERENCES wire_nsi,
  wire_nsi_in_id NUMBER(18,0),
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  table_name VARCHAR2(250)
);
CREATE INDEX wire_doc_detail_i1 ON wire_doc_detail (doc_in_id, flow_process_in_id, doc_line_in_id);

/* Certificates of entries: journal-order, accountable person, and the account and currency of a correction. */
ALTER TABLE fin_spravka_doc ADD (journal_order VARCHAR2(250));
ALTER TABLE fin_spravka_doc ADD (mol_id NUMBER(18,0) REFERENCES employes);
ALTER TABLE fin_spravka_doc ADD (bal_art_id NUMBER(18,0) REFERENCES fin_balance_article);
ALTER TABLE fin_spravka_doc ADD (currency_id NUMBER(18,0) REFERENCES currency);

/* The exchange-rate-difference document of the accounting entries: an analytic dictionary of
   the document and the analytic items of its lines. */
ALTER TABLE fin_kurs_razn_doc ADD (wire_nsi_id NUMBER(18,0) REFERENCES wire_nsi);
ALTER TABLE fin_kurs_razn_line ADD (an1_id NUMBER(18,0) REFERENCES wire_nsi);
ALTER TABLE fin_kurs_razn_line ADD (an2_id NUMBER(18,0) REFERENCES wire_nsi);
ALTER TABLE fin_kurs_razn_line ADD (an3_id NUMBER(18,0) REFERENCES wire_nsi);
ALTER TABLE fin_kurs_razn_line ADD (an4_id NUMBER(18,0) REFERENCES wire_nsi);
ALTER TABLE fin_kurs_razn_line ADD (an5_id NUMBER(18,0) REFERENCES wire_nsi);
