/* The fiscal registrar client: the records that follow what the registrars do. */
/* The cash rest of a registrar in one currency since its last Z report. */
CREATE TABLE fiscal_Rest (
  fiscal_Rest_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  fr_dat DATE,
  PSumm NUMBER(18,6),
  PSumm_Nde NUMBER(18,6),
  currency_kod VARCHAR2(3),
  register_num VARCHAR2(20),
  scs_report_id NUMBER(18,0) REFERENCES scs_report_to_airline,
  Section NUMBER(10,0),
  fiscal_dat DATE
);
CREATE INDEX fiscal_rest_i1 ON fiscal_Rest (scs_report_id);
