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
CREATE INDEX fiscal_rest_i2 ON fiscal_Rest (register_num);
/* An operation a registrar recorded, with the check it printed. */
CREATE TABLE fiscal_operations (
  fiscal_operations_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  ChangeTime DATE,
  Owner VARCHAR2(32),
  type_oper NUMBER(10,0),
  fr_dat DATE,
  PSumm NUMBER(18,6),
  PSumm_NDE NUMBER(18,6),
  Course NUMBER(18,6),
  currency_kod VARCHAR2(3),
  register_num VARCHAR2(20),
  num_check NUMBER(10,0),
  fiscal_rest_id NUMBER(18,0) REFERENCES fiscal_Rest,
  report_id NUMBER(18,0) REFERENCES scs_report_to_airline,
  fin_check_id NUMBER(18,0) REFERENCES fin_check,
  type_opl NUMBER(10,0),
  ftype NUMBER(10,0),
  info VARCHAR2(500)
);
CREATE INDEX fiscal_operations_i1 ON fiscal_operations (fin_check_id);
CREATE INDEX fiscal_operations_i2 ON fiscal_operations (register_num);
CREATE INDEX fiscal_operations_i3 ON fiscal_operations (fiscal_rest_id);
CREATE INDEX fiscal_operations_i4 ON fiscal_operations (report_id);
