/* Cashier reports: the payment checks of one registrar and date. */
CREATE TABLE fin_check_report (
  fin_check_report_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  pdr_id NUMBER(18,0) REFERENCES pdr,
  mol_id NUMBER(18,0) REFERENCES employes,
  fr_num VARCHAR2(20),
  fr_dat DATE,
  fr_open_dat DATE
);
CREATE INDEX fin_check_report_i1 ON fin_check_report (dat, fr_num);

/* Payment checks: what a client pays for tickets and tour services, in cash or by card. */
CREATE TABLE fin_check (
  fin_check_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  fin_check_type_id NUMBER(18,0) REFERENCES base_nsi,
  fin_check_report_id NUMBER(18,0) REFERENCES fin_check_report,
  type_opl NUMBER(10,0),
  check_xml_name VARCHAR2(250),
  check_xml_hash VARCHAR2(64),
  Accepted NUMBER(18,6),
  cur_pay_id NUMBER(18,0) REFERENCES currency,
  CoursePay NUMBER(18,6),
  CrossCourse NUMBER(18,6),
  COMISSION_COURSE NUMBER(18,2),
  org_id NUMBER(18,0) REFERENCES org,
  people_client_id NUMBER(18,0) REFERENCES people,
  people_client_name VARCHAR2(250),
  employee_id NUMBER(18,0) REFERENCES employes
);
CREATE INDEX fin_check_i1 ON fin_check (fin_check_report_id);

/* The lines of a payment check: each paid item with its cost and the amount to pay. */
CREATE TABLE fin_check_line (
  fin_check_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  fin_check_id NUMBER(18,0) REFERENCES fin_check,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  Psum NUMBER(18,6),
  PsumPay NUMBER(18,6),
  PsumCom NUMBER(18,6),
  PsumComPay NUMBER(18,6),
  Dat DATE,
  name VARCHAR2(200),
  num VARCHAR2(20),
  info1 VARCHAR2(250),
  info2 VARCHAR2(250),
  sale_id NUMBER(18,0),
  sale_table VARCHAR2(20)
);
CREATE INDEX fin_check_line_i1 ON fin_check_line (fin_check_id);
CREATE INDEX fin_check_line_i2 ON fin_check_line (sale_id);

/* Payments for services: price and quantity in the fare currency, the sum in the currency paid. */
CREATE TABLE fin_pay (
  fin_pay_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  cur_fare_id NUMBER(18,0) REFERENCES currency,
  currency_id NUMBER(18,0) REFERENCES currency,
  PCost NUMBER(18,6),
  PCount NUMBER(18,6),
  Psum NUMBER(18,6),
  psum_curr_opl NUMBER(18,6),
  course NUMBER(18,6),
  kurs NUMBER(18,6),
  type_pay_id NUMBER(18,0) REFERENCES scs_type_pay,
  num_doc VARCHAR2(50),
  dat_doc DATE,
  bank_doc VARCHAR2(250),
  org_id NUMBER(18,0) REFERENCES org,
  add_inf VARCHAR2(250),
  add_num VARCHAR2(20),
  info VARCHAR2(500),
  Reason VARCHAR2(250),
  add_dat DATE,
  scs_sp_uslugi_id NUMBER(18,0) REFERENCES scs_sp_uslugi,
  parent_id NUMBER(18,0) REFERENCES fin_pay
);
CREATE INDEX fin_pay_i1 ON fin_pay (parent_id);

/* Export registers: one export of the finance documents of a period. */
CREATE TABLE fin_doc_reestr (
  doc_reestr_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  Num NUMBER(18,6),
  Dat DATE,
  dat_begin DATE,
  dat_end DATE,
  Info VARCHAR2(500)
);

/* Client orders for work or goods, with their price, discount, payment and debt. */
CREATE TABLE fin_order (
  fin_order_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  dat_end DATE,
  dat_plan DATE,
  plan_time VARCHAR2(20),
  dat_fakt DATE,
  dat_settling DATE,
  org_id NUMBER(18,0) REFERENCES org,
  employes_id NUMBER(18,0) REFERENCES people,
  client_name VARCHAR2(250),
  client_phone VARCHAR2(100),
  member_id NUMBER(18,0) REFERENCES employes,
  pdr_id NUMBER(18,0) REFERENCES pdr,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  Folder VARCHAR2(500),
  rem VARCHAR2(2000),
  Discount NUMBER(18,6),
  psum_price NUMBER(18,6),
  psum_discount NUMBER(18,6),
  psum_opl NUMBER(18,6),
  psum_paid NUMBER(18,6),
  psum_for_discount NUMBER(18,6),
  psum_for_discount_calc NUMBER(18,6),
  X NUMBER(10,0)
);
