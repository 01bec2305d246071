/* The ticket sale model: sales and their taxes, the books that classify a ticket, the registers. */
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

/* Operation types: 1 sale, 2 refund, 3 annulment, 4 a sale with a main parent sale. */
CREATE TABLE scs_type_operation (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0),
  link_id NUMERIC(18,0),
  code INTEGER,
  code_sim VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* Which operation type of a sale goes with which operation type of the document it comes from. */
CREATE TABLE scs_type_operation_rule (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  scs_type_operation_in_id NUMERIC(18,0),
  scs_type_operation_out_id NUMERIC(18,0)
);

/* The business process a sale gets by its blank form, operation type, reservation system and e-ticket flag. */
CREATE TABLE scs_service (
  scs_service_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  flow_process_in_id NUMERIC(18,0),
  scs_type_operation_id NUMERIC(18,0),
  bso_form_id NUMERIC(18,0),
  is_not_found NUMERIC(1,0),
  is_for_sabre NUMERIC(1,0),
  is_for_amadeus NUMERIC(1,0),
  is_for_sirena NUMERIC(1,0),
  is_for_galileo NUMERIC(1,0),
  is_for_gabriel NUMERIC(1,0),
  is_eticket NUMERIC(1,0)
);
CREATE INDEX scs_service_i1 ON scs_service (bso_form_id, scs_type_operation_id);

/* The validators of the agency's organisations with their validity periods. */
CREATE TABLE scs_validator_org (
  scs_validator_org_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  org_id NUMERIC(18,0),
  dat_begin TIMESTAMP,
  dat_end TIMESTAMP,
  validator VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kod INTEGER,
  is_auto_load NUMERIC(1,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  val_part1 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  val_part2 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  rem VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX scs_validator_org_i1 ON scs_validator_org (validator);

/* Tax and fee types by the code printed on tickets. */
CREATE TABLE scs_type_tax (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0),
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  code NUMERIC(18,6),
  short_name VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  date_close TIMESTAMP,
  formula VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  analitic VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX scs_type_tax_i1 ON scs_type_tax (short_name);

/* Blank types by the leading characters of ticket and blank numbers. */
CREATE TABLE scs_typebso_num (
  scs_typebso_num_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  bso_type_id NUMERIC(18,0),
  num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pcount NUMERIC(2,0),
  alien NUMERIC(1,0),
  num_ticket NUMERIC(1,0),
  num_blank NUMERIC(1,0),
  e_ticket NUMERIC(1,0)
);

/* Sales registers. */
CREATE TABLE scs_reestr (
  reestr_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  kod NUMERIC(18,6),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  short_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  currency_id NUMERIC(18,0)
);
CREATE INDEX scs_reestr_i1 ON scs_reestr (kod);

/* Inspector registers. */
CREATE TABLE scs_reestr_proverka (
  scs_reestr_proverka_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  kod NUMERIC(18,6),
  short_name VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* The rules that name an inspector register for an operation type, blank type, currency and payment type (0 or empty: any). */
CREATE TABLE scs_reestr_proverka_service (
  scs_reestr_proverka_service_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  kod NUMERIC(18,6),
  short_name VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  scs_type_operation_id NUMERIC(18,0),
  type_id NUMERIC(18,0),
  currency_id NUMERIC(18,0),
  scs_type_pay_id NUMERIC(18,0),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_reestr_proverka_id NUMERIC(18,0)
);
