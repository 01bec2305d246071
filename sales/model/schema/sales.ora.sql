/* The ticket sale model: sales and their taxes, the books that classify a ticket, the registers. */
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

/* Operation types: 1 sale, 2 refund, 3 annulment, 4 a sale with a main parent sale. */
CREATE TABLE scs_type_operation (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0),
  link_id NUMBER(18,0),
  code NUMBER(10,0),
  code_sim VARCHAR2(250),
  name VARCHAR2(250)
);

/* Which operation type of a sale goes with which operation type of the document it comes from. */
CREATE TABLE scs_type_operation_rule (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  scs_type_operation_in_id NUMBER(18,0),
  scs_type_operation_out_id NUMBER(18,0)
);

/* The business process a sale gets by its blank form, operation type, reservation system and e-ticket flag. */
CREATE TABLE scs_service (
  scs_service_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  flow_process_in_id NUMBER(18,0),
  scs_type_operation_id NUMBER(18,0),
  bso_form_id NUMBER(18,0),
  is_not_found NUMBER(1,0),
  is_for_sabre NUMBER(1,0),
  is_for_amadeus NUMBER(1,0),
  is_for_sirena NUMBER(1,0),
  is_for_galileo NUMBER(1,0),
  is_for_gabriel NUMBER(1,0),
  is_eticket NUMBER(1,0)
);
CREATE INDEX scs_service_i1 ON scs_service (bso_form_id, scs_type_operation_id);

/* The validators of the agency's organisations with their validity periods. */
CREATE TABLE scs_validator_org (
  scs_validator_org_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  org_id NUMBER(18,0),
  dat_begin DATE,
  dat_end DATE,
  validator VARCHAR2(250),
  kod NUMBER(10,0),
  is_auto_load NUMBER(1,0),
  name VARCHAR2(250),
  val_part1 VARCHAR2(250),
  val_part2 VARCHAR2(250),
  rem VARCHAR2(250)
);
CREATE INDEX scs_validator_org_i1 ON scs_validator_org (validator);

/* Tax and fee types by the code printed on tickets. */
CREATE TABLE scs_type_tax (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0),
  link_id NUMBER(18,0),
  name VARCHAR2(250),
  code NUMBER(18,6),
  short_name VARCHAR2(10),
  date_close DATE,
  formula VARCHAR2(250),
  analitic VARCHAR2(250)
);
CREATE INDEX scs_type_tax_i1 ON scs_type_tax (short_name);

/* Blank types by the leading characters of ticket and blank numbers. */
CREATE TABLE scs_typebso_num (
  scs_typebso_num_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  bso_type_id NUMBER(18,0),
  num VARCHAR2(250),
  pcount NUMBER(2,0),
  alien NUMBER(1,0),
  num_ticket NUMBER(1,0),
  num_blank NUMBER(1,0),
  e_ticket NUMBER(1,0)
);

/* Sales registers. */
CREATE TABLE scs_reestr (
  reestr_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  kod NUMBER(18,6),
  name VARCHAR2(250),
  short_name VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE,
  currency_id NUMBER(18,0)
);
CREATE INDEX scs_reestr_i1 ON scs_reestr (kod);

/* Inspector registers. */
CREATE TABLE scs_reestr_proverka (
  scs_reestr_proverka_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  kod NUMBER(18,6),
  short_name VARCHAR2(20),
  name VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE,
  info VARCHAR2(250)
);

/* The rules that name an inspector register for an operation type, blank type, currency and payment type (0 or empty: any). */
CREATE TABLE scs_reestr_proverka_service (
  scs_reestr_proverka_service_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  kod NUMBER(18,6),
  short_name VARCHAR2(20),
  name VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE,
  scs_type_operation_id NUMBER(18,0),
  type_id NUMBER(18,0),
  currency_id NUMBER(18,0),
  scs_type_pay_id NUMBER(18,0),
  info VARCHAR2(250),
  scs_reestr_proverka_id NUMBER(18,0)
);
