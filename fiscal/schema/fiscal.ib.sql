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
CREATE INDEX fiscal_rest_i2 ON fiscal_Rest (register_num);
/* An operation a registrar recorded, with the check it printed. */
CREATE TABLE fiscal_operations (
  fiscal_operations_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  ChangeTime TIMESTAMP,
  Owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_oper INTEGER,
  fr_dat TIMESTAMP,
  PSumm NUMERIC(18,6),
  PSumm_NDE NUMERIC(18,6),
  Course NUMERIC(18,6),
  currency_kod VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  register_num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_check INTEGER,
  fiscal_rest_id NUMERIC(18,0) REFERENCES fiscal_Rest,
  report_id NUMERIC(18,0) REFERENCES scs_report_to_airline,
  fin_check_id NUMERIC(18,0) REFERENCES fin_check,
  type_opl INTEGER,
  ftype INTEGER,
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX fiscal_operations_i1 ON fiscal_operations (fin_check_id);
CREATE INDEX fiscal_operations_i2 ON fiscal_operations (register_num);
CREATE INDEX fiscal_operations_i3 ON fiscal_operations (fiscal_rest_id);
CREATE INDEX fiscal_operations_i4 ON fiscal_operations (report_id);
