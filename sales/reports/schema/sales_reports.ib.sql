/* The sales reports: reports to airlines, cashier reports (mol_id set) and inspector reports. */
CREATE TABLE scs_report_to_airline (
  scs_report_to_airline_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  org_id NUMERIC(18,0) REFERENCES org,
  pdr_id NUMERIC(18,0) REFERENCES pdr,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  num NUMERIC(18,6),
  dat_begin TIMESTAMP,
  dat_end TIMESTAMP,
  dat_report TIMESTAMP,
  kol_bso INTEGER,
  in_report INTEGER,
  mol_id NUMERIC(18,0),
  fr_dat TIMESTAMP,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  kod_avia VARCHAR(5),
  fr_open_dat TIMESTAMP,
  fr_num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  flow_monitor_line_id NUMERIC(18,0),
  guid VARCHAR(50)
);
CREATE INDEX scs_report_to_airline_i1 ON scs_report_to_airline (kod_avia);
CREATE INDEX scs_report_to_airline_i2 ON scs_report_to_airline (mol_id);
CREATE INDEX scs_report_to_airline_i3 ON scs_report_to_airline (fr_num);

/* The sale's payments name the report they entered (the sale tables are made first). */
ALTER TABLE scs_pay ADD FOREIGN KEY (report_id) REFERENCES scs_report_to_airline;

/* The cash book: one sheet per currency and date. */
CREATE TABLE scs_money_kassa_book (
  scs_money_kassa_book_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  num NUMERIC(18,6),
  dat TIMESTAMP,
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,10),
  psum_curr_in NUMERIC(18,6),
  psum_curr_oborot_in NUMERIC(18,6),
  psum_curr_oborot_out NUMERIC(18,6),
  psum_curr_out NUMERIC(18,6),
  psum_nde_in NUMERIC(18,6),
  psum_nde_oborot_in NUMERIC(18,6),
  psum_nde_oborot_out NUMERIC(18,6),
  psum_nde_out NUMERIC(18,6),
  psum_course_razn NUMERIC(18,6),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  flow_monitor_line_id NUMERIC(18,0),
  guid VARCHAR(50)
);
CREATE INDEX scs_money_kassa_book_i1 ON scs_money_kassa_book (currency_id, dat);

/* The cash rows of the cashier reports, one per report and currency; a row taken into a cash-book
   sheet names it. */
CREATE TABLE scs_money_kassir (
  scs_money_kassir_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  scs_report_to_airline_id NUMERIC(18,0) REFERENCES scs_report_to_airline,
  scs_money_kassa_book_id NUMERIC(18,0) REFERENCES scs_money_kassa_book,
  currency_id NUMERIC(18,0) REFERENCES currency,
  mol_id NUMERIC(18,0) REFERENCES employes,
  psum_curr_in NUMERIC(18,6),
  psum_curr_oborot_in NUMERIC(18,6),
  psum_curr_oborot_out NUMERIC(18,6),
  psum_curr_out NUMERIC(18,6),
  psum_nde_in NUMERIC(18,6),
  psum_nde_oborot_in NUMERIC(18,6),
  psum_nde_oborot_out NUMERIC(18,6),
  psum_nde_out NUMERIC(18,6),
  psum_course_razn NUMERIC(18,6),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition
);
CREATE INDEX scs_money_kassir_i1 ON scs_money_kassir (scs_report_to_airline_id);
CREATE INDEX scs_money_kassir_i2 ON scs_money_kassir (scs_money_kassa_book_id);
CREATE INDEX scs_money_kassir_i3 ON scs_money_kassir (currency_id);
CREATE INDEX scs_money_kassir_i4 ON scs_money_kassir (mol_id);

/* The currency settings of the cashier reports: the currencies a kind of report shows and the
   balance articles and sub-divisions of the postings of cash in a currency. */
CREATE TABLE scs_report_kassir_currency (
  scs_report_kassir_currency_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  currency_id NUMERIC(18,0) REFERENCES currency,
  balance_article_id NUMERIC(18,0) REFERENCES fin_balance_article,
  balance_article_ob_id NUMERIC(18,0) REFERENCES fin_balance_article,
  type_report INTEGER,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  pdr_sr_id NUMERIC(18,0) REFERENCES pdr,
  pdr_ob_id NUMERIC(18,0) REFERENCES pdr,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX scs_report_kassir_currency_i1 ON scs_report_kassir_currency (currency_id);
