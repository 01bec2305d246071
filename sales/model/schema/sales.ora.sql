/* What the airline side uses of the ticket sale model: sales and their taxes. */
/* Issued tickets (sales and refunds). */
CREATE TABLE scs_sale (
  scs_sale_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  cur_fare_id NUMBER(18,0),
  type_operation_id NUMBER(18,0),
  psum_total NUMBER(18,6),
  psum_com NUMBER(18,6),
  psum_fare NUMBER(18,6),
  tax1 NUMBER(18,6),
  tax2 NUMBER(18,6),
  tax_other NUMBER(18,6),
  tax4 NUMBER(18,6),
  dat DATE,
  airline_code VARCHAR2(250),
  blank_num VARCHAR2(250),
  scs_report_to_airline_id NUMBER(18,0),
  scs_report_kassir_id NUMBER(18,0)
);
CREATE INDEX scs_sale_i1 ON scs_sale (scs_report_to_airline_id);
CREATE INDEX scs_sale_i2 ON scs_sale (scs_report_kassir_id);

/* Taxes of the sales. */
CREATE TABLE scs_sale_tax (
  scs_sale_tax_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  scs_sale_id NUMBER(18,0),
  psum_fare NUMBER(18,6),
  pd NUMBER(10,0),
  analitic_code VARCHAR2(250)
);
CREATE INDEX scs_sale_tax_i1 ON scs_sale_tax (scs_sale_id);
