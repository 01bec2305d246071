/* What the airline side uses of the sales reports: the report to an airline. */
/* Sales reports to airlines (and cashier reports). */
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
  status NUMBER(18,0),
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  kod_avia VARCHAR2(5)
);

/* The sale's payments name the report they entered (the sale tables are made first). */
ALTER TABLE scs_pay ADD FOREIGN KEY (report_id) REFERENCES scs_report_to_airline;
