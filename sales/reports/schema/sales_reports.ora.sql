/* The sales reports: reports to airlines, cashier reports (mol_id set) and inspector reports. */
CREATE TABLE scs_report_to_airline (
  scs_report_to_airline_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  org_id NUMBER(18,0) REFERENCES org,
  pdr_id NUMBER(18,0) REFERENCES pdr,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  num NUMBER(18,6),
  dat_begin DATE,
  dat_end DATE,
  dat_report DATE,
  kol_bso NUMBER(18,0),
  in_report NUMBER(10,0),
  mol_id NUMBER(18,0),
  fr_dat DATE,
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  kod_avia VARCHAR2(5),
  fr_open_dat DATE,
  fr_num VARCHAR2(20),
  info VARCHAR2(500),
  owner VARCHAR2(32),
  changetime DATE,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  flow_monitor_line_id NUMBER(18,0),
  guid VARCHAR2(50)
);
CREATE INDEX scs_report_to_airline_i1 ON scs_report_to_airline (kod_avia);
CREATE INDEX scs_report_to_airline_i2 ON scs_report_to_airline (mol_id);
CREATE INDEX scs_report_to_airline_i3 ON scs_report_to_airline (fr_num);

/* The sale's payments name the report they entered (the sale tables are made first). */
ALTER TABLE scs_pay ADD FOREIGN KEY (report_id) REFERENCES scs_report_to_airline;

/* The cash book: one sheet per currency and date. */
CREATE TABLE scs_money_kassa_book (
  scs_money_kassa_book_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  num NUMBER(18,6),
  dat DATE,
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,10),
  psum_curr_in NUMBER(18,6),
  psum_curr_oborot_in NUMBER(18,6),
  psum_curr_oborot_out NUMBER(18,6),
  psum_curr_out NUMBER(18,6),
  psum_nde_in NUMBER(18,6),
  psum_nde_oborot_in NUMBER(18,6),
  psum_nde_oborot_out NUMBER(18,6),
  psum_nde_out NUMBER(18,6),
  psum_course_razn NUMBER(18,6),
  owner VARCHAR2(32),
  changetime DATE,
  flow_monitor_line_id NUMBER(18,0),
  guid VARCHAR2(50)
);
CREATE INDEX scs_money_kassa_book_i1 ON scs_money_kassa_book (currency_id, dat);

/* The cash rows of the cashier reports, one per report and currency; a row taken into a cash-book
   sheet names it. */
CREATE TABLE scs_money_kassir (
  scs_money_kassir_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  scs_report_to_airline_id NUMBER(18,0) REFERENCES scs_report_to_airline,
  scs_money_kassa_book_id NUMBER(18,0) REFERENCES scs_money_kassa_book,
  currency_id NUMBER(18,0) REFERENCES currency,
  mol_id NUMBER(18,0) REFERENCES employes,
  psum_curr_in NUMBER(18,6),
  psum_curr_oborot_in NUMBER(18,6),
  psum_curr_oborot_out NUMBER(18,6),
  psum_curr_out NUMBER(18,6),
  psum_nde_in NUMBER(18,6),
  psum_nde_oborot_in NUMBER(18,6),
  psum_nde_oborot_out NUMBER(18,6),
  psum_nde_out NUMBER(18,6),
  psum_course_razn NUMBER(18,6),
  owner VARCHAR2(32),
  changetime DATE,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition
);
CREATE INDEX scs_money_kassir_i1 ON scs_money_kassir (scs_report_to_airline_id);
CREATE INDEX scs_money_kassir_i2 ON scs_money_kassir (scs_money_kassa_book_id);
CREATE INDEX scs_money_kassir_i3 ON scs_money_kassir (currency_id);
CREATE INDEX scs_money_kassir_i4 ON scs_money_kassir (mol_id);

/* The currency settings of the cashier reports: the currencies a kind of report shows and the
   balance articles and sub-divisions of the postings of cash in a currency. */
CREATE TABLE scs_report_kassir_currency (
  scs_report_kassir_currency_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  currency_id NUMBER(18,0) REFERENCES currency,
  balance_article_id NUMBER(18,0) REFERENCES fin_balance_article,
  balance_article_ob_id NUMBER(18,0) REFERENCES fin_balance_article,
  type_report NUMBER(10,0),
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  pdr_sr_id NUMBER(18,0) REFERENCES pdr,
  pdr_ob_id NUMBER(18,0) REFERENCES pdr,
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX scs_report_kassir_currency_i1 ON scs_report_kassir_currency (currency_id);
