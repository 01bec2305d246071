/* Agency agreements, report schedules and invoices to agents. */
/* Agency agreements. */
CREATE TABLE scs_contract_doc (
  scs_contract_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  num NUMBER(18,6),
  dat DATE,
  org_id NUMBER(18,0) REFERENCES org,
  currency_id NUMBER(18,0) REFERENCES currency,
  info VARCHAR2(250),
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  type_report NUMBER(10,0),
  dat_beg DATE,
  dat_end DATE,
  opl_day NUMBER(18,6),
  fine NUMBER(18,6),
  fine_max NUMBER(18,6),
  day_report NUMBER(18,6)
);
CREATE INDEX scs_contract_doc_i1 ON scs_contract_doc (org_id);
CREATE INDEX scs_contract_doc_i2 ON scs_contract_doc (contract_id);

/* Report-receipt schedule. */
CREATE TABLE scs_diagram_report (
  scs_diagram_report_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  org_id NUMBER(18,0) REFERENCES org,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  violation_days NUMBER(18,6),
  violation_info VARCHAR2(500),
  dat_beg DATE,
  dat_end DATE,
  dat_contract DATE,
  dat_fact DATE
);
CREATE INDEX scs_diagram_report_i1 ON scs_diagram_report (contract_id);

/* Invoices to agents, debit and credit. */
CREATE TABLE scs_invoise_doc (
  scs_invoise_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  dat_prov DATE,
  org_id NUMBER(18,0) REFERENCES org,
  contract_id NUMBER(18,0) REFERENCES scs_contract_doc,
  dat_report DATE,
  fine_dat DATE,
  fine NUMBER(18,6),
  fine_max NUMBER(18,6),
  info VARCHAR2(500),
  psum_report NUMBER(18,6),
  psum NUMBER(18,6),
  psum_komis NUMBER(18,6),
  psum_old NUMBER(18,6),
  money_control_id NUMBER(18,0) REFERENCES money_control,
  scs_report_to_airline_id NUMBER(18,0) REFERENCES scs_report_to_airline
);
CREATE INDEX scs_invoise_doc_i1 ON scs_invoise_doc (contract_id);
CREATE INDEX scs_invoise_doc_i2 ON scs_invoise_doc (scs_report_to_airline_id);

/* Certificates of sales made from sales reports. */
CREATE TABLE scs_buch_spr_doc (
  scs_buch_spr_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  org_id NUMBER(18,0) REFERENCES org,
  scs_report_to_airline_id NUMBER(18,0) REFERENCES scs_report_to_airline,
  pdr_id NUMBER(18,0) REFERENCES pdr,
  dat_prov DATE
);
CREATE INDEX scs_buch_spr_doc_i1 ON scs_buch_spr_doc (scs_report_to_airline_id);

/* Lines of the certificates: the sums of one currency and their national amounts. */
CREATE TABLE scs_buch_spr_line (
  scs_buch_spr_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  scs_buch_spr_doc_id NUMBER(18,0) REFERENCES scs_buch_spr_doc,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  org_id NUMBER(18,0) REFERENCES org,
  currency_id NUMBER(18,0) REFERENCES currency,
  psum_tarif NUMBER(18,6),
  psum_tarif_nde NUMBER(18,6),
  psum_komis NUMBER(18,6),
  psum_komis_nde NUMBER(18,6),
  psum_okrugl NUMBER(18,6),
  psum_okrugl_nde NUMBER(18,6),
  psum_tax NUMBER(18,6),
  psum_tax_nde NUMBER(18,6),
  psum_strah NUMBER(18,6),
  psum_strah_nde NUMBER(18,6),
  psum_old NUMBER(18,6),
  psum_old_nde NUMBER(18,6),
  psum_fine NUMBER(18,6),
  psum_fine_nde NUMBER(18,6),
  psum_cks NUMBER(18,6),
  psum_cks_nde NUMBER(18,6)
);
CREATE INDEX scs_buch_spr_line_i1 ON scs_buch_spr_line (scs_buch_spr_doc_id);
