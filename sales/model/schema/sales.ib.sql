/* What the airline side uses of the ticket sale model: sales and their taxes. */
/* Issued tickets (sales and refunds). */
CREATE TABLE scs_sale (
  scs_sale_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  cur_fare_id NUMERIC(18,0),
  type_operation_id NUMERIC(18,0),
  psum_total NUMERIC(18,6),
  psum_com NUMERIC(18,6),
  psum_fare NUMERIC(18,6),
  tax1 NUMERIC(18,6),
  tax2 NUMERIC(18,6),
  tax_other NUMERIC(18,6),
  tax4 NUMERIC(18,6),
  dat TIMESTAMP,
  airline_code VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  blank_num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_report_to_airline_id NUMERIC(18,0),
  scs_report_kassir_id NUMERIC(18,0)
);
CREATE INDEX scs_sale_i1 ON scs_sale (scs_report_to_airline_id);
CREATE INDEX scs_sale_i2 ON scs_sale (scs_report_kassir_id);

/* Taxes of the sales. */
CREATE TABLE scs_sale_tax (
  scs_sale_tax_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  scs_sale_id NUMERIC(18,0),
  psum_fare NUMERIC(18,6),
  pd INTEGER,
  analitic_code VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX scs_sale_tax_i1 ON scs_sale_tax (scs_sale_id);
