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
