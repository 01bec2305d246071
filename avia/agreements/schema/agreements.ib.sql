/* Agency agreements, report schedules and invoices to agents. */
/* Agency agreements. */
CREATE TABLE scs_contract_doc (
  scs_contract_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  num NUMERIC(18,6),
  dat TIMESTAMP,
  org_id NUMERIC(18,0) REFERENCES org,
  currency_id NUMERIC(18,0) REFERENCES currency,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  type_report INTEGER,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP,
  opl_day NUMERIC(18,6),
  fine NUMERIC(18,6),
  fine_max NUMERIC(18,6),
  day_report NUMERIC(18,6)
);
CREATE INDEX scs_contract_doc_i1 ON scs_contract_doc (org_id);
CREATE INDEX scs_contract_doc_i2 ON scs_contract_doc (contract_id);

/* Report-receipt schedule. */
CREATE TABLE scs_diagram_report (
  scs_diagram_report_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_id NUMERIC(18,0) REFERENCES org,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  violation_days NUMERIC(18,6),
  violation_info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP,
  dat_contract TIMESTAMP,
  dat_fact TIMESTAMP
);
CREATE INDEX scs_diagram_report_i1 ON scs_diagram_report (contract_id);

/* Invoices to agents, debit and credit. */
CREATE TABLE scs_invoise_doc (
  scs_invoise_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  dat_prov TIMESTAMP,
  org_id NUMERIC(18,0) REFERENCES org,
  contract_id NUMERIC(18,0) REFERENCES scs_contract_doc,
  dat_report TIMESTAMP,
  fine_dat TIMESTAMP,
  fine NUMERIC(18,6),
  fine_max NUMERIC(18,6),
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum_report NUMERIC(18,6),
  psum NUMERIC(18,6),
  psum_komis NUMERIC(18,6),
  psum_old NUMERIC(18,6),
  money_control_id NUMERIC(18,0) REFERENCES money_control,
  scs_report_to_airline_id NUMERIC(18,0) REFERENCES scs_report_to_airline
);
CREATE INDEX scs_invoise_doc_i1 ON scs_invoise_doc (contract_id);
CREATE INDEX scs_invoise_doc_i2 ON scs_invoise_doc (scs_report_to_airline_id);

/* Certificates of sales made from sales reports. */
CREATE TABLE scs_buch_spr_doc (
  scs_buch_spr_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  org_id NUMERIC(18,0) REFERENCES org,
  scs_report_to_airline_id NUMERIC(18,0) REFERENCES scs_report_to_airline,
  pdr_id NUMERIC(18,0) REFERENCES pdr,
  dat_prov TIMESTAMP
);
CREATE INDEX scs_buch_spr_doc_i1 ON scs_buch_spr_doc (scs_report_to_airline_id);

/* Lines of the certificates: the sums of one currency and their national amounts. */
CREATE TABLE scs_buch_spr_line (
  scs_buch_spr_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_buch_spr_doc_id NUMERIC(18,0) REFERENCES scs_buch_spr_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  org_id NUMERIC(18,0) REFERENCES org,
  currency_id NUMERIC(18,0) REFERENCES currency,
  psum_tarif NUMERIC(18,6),
  psum_tarif_nde NUMERIC(18,6),
  psum_komis NUMERIC(18,6),
  psum_komis_nde NUMERIC(18,6),
  psum_okrugl NUMERIC(18,6),
  psum_okrugl_nde NUMERIC(18,6),
  psum_tax NUMERIC(18,6),
  psum_tax_nde NUMERIC(18,6),
  psum_strah NUMERIC(18,6),
  psum_strah_nde NUMERIC(18,6),
  psum_old NUMERIC(18,6),
  psum_old_nde NUMERIC(18,6),
  psum_fine NUMERIC(18,6),
  psum_fine_nde NUMERIC(18,6),
  psum_cks NUMERIC(18,6),
  psum_cks_nde NUMERIC(18,6)
);
CREATE INDEX scs_buch_spr_line_i1 ON scs_buch_spr_line (scs_buch_spr_doc_id);
