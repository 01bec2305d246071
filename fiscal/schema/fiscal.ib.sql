/* The fiscal registrar client: the records that follow what the registrars do. */
/* The cash rest of a registrar in one currency since its last Z report. */
CREATE TABLE fiscal_Rest (
  fiscal_Rest_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  fr_dat TIMESTAMP,
  PSumm NUMERIC(18,6),
  PSumm_Nde NUMERIC(18,6),
  currency_kod VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  register_num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_report_id NUMERIC(18,0) REFERENCES scs_report_to_airline,
  Section INTEGER,
  fiscal_dat TIMESTAMP
);
CREATE INDEX fiscal_rest_i1 ON fiscal_Rest (scs_report_id);
