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
  kol_bso INTEGER
);
/* A sale of the ticket model refers to the report that holds it. */
ALTER TABLE scs_sale ADD FOREIGN KEY (scs_report_to_airline_id) REFERENCES scs_report_to_airline;
