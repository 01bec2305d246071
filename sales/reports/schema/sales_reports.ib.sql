/* What the airline side uses of the sales reports: the report to an airline. */
/* Sales reports to airlines (and cashier reports). */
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
  status NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  kod_avia VARCHAR(5)
);

/* The sale's payments name the report they entered (the sale tables are made first). */
ALTER TABLE scs_pay ADD FOREIGN KEY (report_id) REFERENCES scs_report_to_airline;
