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
