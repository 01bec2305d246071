/* Cashier reports: the payment checks of one registrar and date. */
CREATE TABLE fin_check_report (
  fin_check_report_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  pdr_id NUMERIC(18,0) REFERENCES pdr,
  mol_id NUMERIC(18,0) REFERENCES employes,
  fr_num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fr_dat TIMESTAMP,
  fr_open_dat TIMESTAMP
);
CREATE INDEX fin_check_report_i1 ON fin_check_report (dat, fr_num);

/* Payment checks: what a client pays for tickets and tour services, in cash or by card. */
CREATE TABLE fin_check (
  fin_check_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  fin_check_type_id NUMERIC(18,0) REFERENCES base_nsi,
  fin_check_report_id NUMERIC(18,0) REFERENCES fin_check_report,
  type_opl INTEGER,
  check_xml_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  check_xml_hash VARCHAR(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Accepted NUMERIC(18,6),
  cur_pay_id NUMERIC(18,0) REFERENCES currency,
  CoursePay NUMERIC(18,6),
  CrossCourse NUMERIC(18,6),
  COMISSION_COURSE NUMERIC(18,2),
  org_id NUMERIC(18,0) REFERENCES org,
  people_client_id NUMERIC(18,0) REFERENCES people,
  people_client_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  employee_id NUMERIC(18,0) REFERENCES employes
);
CREATE INDEX fin_check_i1 ON fin_check (fin_check_report_id);

/* The lines of a payment check: each paid item with its cost and the amount to pay. */
CREATE TABLE fin_check_line (
  fin_check_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_check_id NUMERIC(18,0) REFERENCES fin_check,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  Psum NUMERIC(18,6),
  PsumPay NUMERIC(18,6),
  PsumCom NUMERIC(18,6),
  PsumComPay NUMERIC(18,6),
  Dat TIMESTAMP,
  name VARCHAR(200) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info1 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info2 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  sale_id NUMERIC(18,0),
  sale_table VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX fin_check_line_i1 ON fin_check_line (fin_check_id);
CREATE INDEX fin_check_line_i2 ON fin_check_line (sale_id);

/* Payments for services: price and quantity in the fare currency, the sum in the currency paid. */
CREATE TABLE fin_pay (
  fin_pay_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  cur_fare_id NUMERIC(18,0) REFERENCES currency,
  currency_id NUMERIC(18,0) REFERENCES currency,
  PCost NUMERIC(18,6),
  PCount NUMERIC(18,6),
  Psum NUMERIC(18,6),
  psum_curr_opl NUMERIC(18,6),
  course NUMERIC(18,6),
  kurs NUMERIC(18,6),
  type_pay_id NUMERIC(18,0) REFERENCES scs_type_pay,
  num_doc VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_doc TIMESTAMP,
  bank_doc VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_id NUMERIC(18,0) REFERENCES org,
  add_inf VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  add_num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Reason VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  add_dat TIMESTAMP,
  scs_sp_uslugi_id NUMERIC(18,0) REFERENCES scs_sp_uslugi,
  parent_id NUMERIC(18,0) REFERENCES fin_pay
);
CREATE INDEX fin_pay_i1 ON fin_pay (parent_id);

/* Export registers: one export of the finance documents of a period. */
CREATE TABLE fin_doc_reestr (
  doc_reestr_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  Num NUMERIC(18,6),
  Dat TIMESTAMP,
  dat_begin TIMESTAMP,
  dat_end TIMESTAMP,
  Info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* Client orders for work or goods, with their price, discount, payment and debt. */
CREATE TABLE fin_order (
  fin_order_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  dat_end TIMESTAMP,
  dat_plan TIMESTAMP,
  plan_time VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_fakt TIMESTAMP,
  dat_settling TIMESTAMP,
  org_id NUMERIC(18,0) REFERENCES org,
  employes_id NUMERIC(18,0) REFERENCES people,
  client_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  client_phone VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  member_id NUMERIC(18,0) REFERENCES employes,
  pdr_id NUMERIC(18,0) REFERENCES pdr,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  Folder VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  rem VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Discount NUMERIC(18,6),
  psum_price NUMERIC(18,6),
  psum_discount NUMERIC(18,6),
  psum_opl NUMERIC(18,6),
  psum_paid NUMERIC(18,6),
  psum_for_discount NUMERIC(18,6),
  psum_for_discount_calc NUMERIC(18,6),
  X INTEGER
);
