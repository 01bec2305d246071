/* The ticket sale model: sales with their coupons, taxes, payments and source records, the books that classify a ticket, the registers. */
/* Operation types: 1 sale, 2 refund, 3 annulment, 4 a sale with a main parent sale. */
CREATE TABLE scs_type_operation (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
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
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  scs_type_operation_id NUMERIC(18,0) REFERENCES scs_type_operation,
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
  org_id NUMERIC(18,0) REFERENCES org,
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
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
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
  currency_id NUMERIC(18,0) REFERENCES currency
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
  scs_type_operation_id NUMERIC(18,0) REFERENCES scs_type_operation,
  type_id NUMERIC(18,0),
  currency_id NUMERIC(18,0) REFERENCES currency,
  scs_type_pay_id NUMERIC(18,0) REFERENCES scs_type_pay,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_reestr_proverka_id NUMERIC(18,0) REFERENCES scs_reestr_proverka
);

/* Credit checks (card slips) of the ticket office and of the finance model. */
CREATE TABLE scs_sp_credit_check (
  scs_sp_credit_check_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  num_credit_check VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  bill_number VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_oper TIMESTAMP,
  psum_curr NUMERIC(18,6),
  psum_ost_curr NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  money_control_id NUMERIC(18,0) REFERENCES money_control,
  money_doc_contract_id NUMERIC(18,0) REFERENCES fin_money_doc_contract,
  transaction_type INTEGER,
  order_number VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  confirmation_date TIMESTAMP,
  protocol_type VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  card_type VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  card_subtype VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  cvc2_exist VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  last_name VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  first_name VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  middle_name VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  address VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  email VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  approval_code VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  response_code VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Recommendation VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ErrorMessage VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  FComment VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  currency_rate NUMERIC(18,6),
  country_code VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ipaddress VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Bankissuer VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  proc_sys_code VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  proc_sys_code_desc VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  proc_sys_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0),
  scs_report_to_kassir_id NUMERIC(18,0),
  dat TIMESTAMP,
  psum NUMERIC(18,6)
);
CREATE INDEX scs_sp_credit_check_i1 ON scs_sp_credit_check (scs_report_to_kassir_id);

/* Issued tickets and other blanks of every sale variant. */
CREATE TABLE scs_sale (
  scs_sale_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  status NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0),
  condition_id NUMERIC(18,0),
  percent_nds NUMERIC(18,6),
  reestr_id NUMERIC(18,0),
  rd NUMERIC(18,6),
  doc_id NUMERIC(18,0),
  bso_type_id NUMERIC(18,0),
  type_operation_id NUMERIC(18,0),
  cur_fare_decl_id NUMERIC(18,0),
  cur_fare_id NUMERIC(18,0),
  org_id NUMERIC(18,0),
  pdr_id NUMERIC(18,0),
  mol_id NUMERIC(18,0),
  dat TIMESTAMP,
  kod_avia VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  cpn NUMERIC(18,6),
  num NUMERIC(18,6),
  ch INTEGER,
  airl_ticket_exch_conj VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_ticket_exch_conj NUMERIC(18,6),
  psum_fare_decl NUMERIC(18,6),
  kurs_fare NUMERIC(18,6),
  psum_fare NUMERIC(18,6),
  psum_fare_readonly NUMERIC(18,6),
  psum_tax NUMERIC(18,6),
  psum_total NUMERIC(18,6),
  com NUMERIC(18,6),
  psum_com NUMERIC(18,6),
  rem VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fio_pass VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  airl_pass_ticket VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_pass_ticket NUMERIC(18,6),
  excess_piece NUMERIC(18,6),
  excess_weight NUMERIC(18,6),
  orig_dist VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  rate NUMERIC(18,6),
  type_service VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  main_id NUMERIC(18,0),
  is_conj INTEGER,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  tax_1 NUMERIC(18,6),
  tax_2 NUMERIC(18,6),
  tax_3 NUMERIC(18,6),
  tax_4 NUMERIC(18,6),
  tarif VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_report_to_airline_id NUMERIC(18,0),
  alien INTEGER,
  psum_total_readonly NUMERIC(18,6),
  course NUMERIC(18,6),
  num_bron VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kod_oper VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  proreyt_info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pr_print VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  file_sabre VARCHAR(4000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  sabre_ch INTEGER,
  sabre_num VARCHAR(30) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  isi VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_iata VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ticket_status INTEGER,
  it VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  eit VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pit VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  conj_ticket VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  or_dest VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  tour_code VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ex_issue VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  original_issue VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_pay VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_old VARCHAR(30) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  city_name VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  rem2 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_opl_txt VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_reestr_proverka_id NUMERIC(18,0),
  num_pz_in_reestr NUMERIC(18,6),
  psum_spkomis NUMERIC(18,6),
  scs_report_to_kassir_id NUMERIC(18,0),
  validator VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  validator_id NUMERIC(18,0),
  e_ticket INTEGER,
  sabre_rem VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  prov_status INTEGER,
  roe VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  total_fc VARCHAR(1000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  issued_in_con_with VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum_tax_on_mco NUMERIC(18,6),
  psum_other_charges NUMERIC(18,6),
  info1 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info2 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info3 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  report_prov_id NUMERIC(18,0)
);
CREATE INDEX scs_sale_i1 ON scs_sale (scs_report_to_airline_id);
CREATE INDEX scs_sale_i2 ON scs_sale (scs_report_to_kassir_id);
CREATE INDEX scs_sale_i3 ON scs_sale (report_prov_id);
CREATE INDEX scs_sale_i4 ON scs_sale (main_id);
CREATE INDEX scs_sale_i5 ON scs_sale (dat);
CREATE INDEX scs_sale_i6 ON scs_sale (kod_avia, num);
CREATE INDEX scs_sale_i7 ON scs_sale (sabre_num);
CREATE INDEX scs_sale_i8 ON scs_sale (doc_id);

/* Coupons of the sales. */
CREATE TABLE scs_sale_detail (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  scs_sale_id NUMERIC(18,0) REFERENCES scs_sale (scs_sale_id),
  discount_id NUMERIC(18,0),
  farebasis_id NUMERIC(18,0),
  carrier VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_flight NUMERIC(18,6),
  class VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  date_orig TIMESTAMP,
  time_orig TIMESTAMP,
  not_valid_before TIMESTAMP,
  not_valid_after TIMESTAMP,
  allow VARCHAR(5) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_coup NUMERIC(18,6),
  type_coup INTEGER,
  farebasis_code VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  stopover_code VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ptime TIMESTAMP,
  airport_id NUMERIC(18,0) REFERENCES airport,
  airport_to_id NUMERIC(18,0) REFERENCES airport,
  psum_fare NUMERIC(18,6),
  psum NUMERIC(18,6),
  recipient VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  endorsement VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  coupon_value NUMERIC(18,6),
  coupon_info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_platf_from VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_platf_to VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX scs_sale_detail_i1 ON scs_sale_detail (scs_sale_id);

/* Taxes of the sales. */
CREATE TABLE scs_tax (
  tax_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  currency_id NUMERIC(18,0) REFERENCES currency,
  cur_fare_id NUMERIC(18,0) REFERENCES currency,
  scs_sale_id NUMERIC(18,0) REFERENCES scs_sale (scs_sale_id),
  type_tax_id NUMERIC(18,0) REFERENCES scs_type_tax,
  kurs NUMERIC(18,6),
  psum NUMERIC(18,6),
  psum_fare NUMERIC(18,6),
  pd INTEGER,
  num_coup NUMERIC(18,6)
);
CREATE INDEX scs_tax_i1 ON scs_tax (scs_sale_id);

/* Breakdown of the combined taxes of the sales. */
CREATE TABLE scs_tax_detail (
  scs_tax_detail_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  type_tax_id NUMERIC(18,0) REFERENCES scs_type_tax,
  psum NUMERIC(18,6),
  psum_fare NUMERIC(18,6),
  kurs NUMERIC(18,6),
  pd INTEGER,
  currency_id NUMERIC(18,0) REFERENCES currency,
  cur_fare_id NUMERIC(18,0) REFERENCES currency,
  scs_sale_id NUMERIC(18,0) REFERENCES scs_sale (scs_sale_id),
  num_coup NUMERIC(18,6)
);
CREATE INDEX scs_tax_detail_i1 ON scs_tax_detail (scs_sale_id);

/* Payments of the sales. */
CREATE TABLE scs_pay (
  scs_pay_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  scs_sale_id NUMERIC(18,0) REFERENCES scs_sale (scs_sale_id),
  scs_type_pay_id NUMERIC(18,0) REFERENCES scs_type_pay,
  currency_id NUMERIC(18,0) REFERENCES currency,
  cur_fare_id NUMERIC(18,0) REFERENCES currency,
  report_id NUMERIC(18,0),
  org_id NUMERIC(18,0) REFERENCES org,
  pdr_id NUMERIC(18,0) REFERENCES pdr,
  mol_id NUMERIC(18,0) REFERENCES employes,
  psum NUMERIC(18,6),
  psum_fare NUMERIC(18,6),
  kurs NUMERIC(18,6),
  doc_num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_pay TIMESTAMP,
  reason VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  add_inf VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  add_num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  add_dat TIMESTAMP,
  course NUMERIC(18,6),
  num_check INTEGER,
  type_opl INTEGER,
  scs_credit_check_id NUMERIC(18,0) REFERENCES scs_sp_credit_check
);
CREATE INDEX scs_pay_i1 ON scs_pay (scs_sale_id);
CREATE INDEX scs_pay_i2 ON scs_pay (report_id);

/* Source-file records of the sales: the lines of the reservation-system file. */
CREATE TABLE scs_sale_advanced (
  scs_sale_advanced_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  scs_sale_id NUMERIC(18,0) REFERENCES scs_sale (scs_sale_id),
  file_xml BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1251,
  file_in VARCHAR(5000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  gds_type INTEGER
);
CREATE INDEX scs_sale_advanced_i1 ON scs_sale_advanced (scs_sale_id);

/* Sale records in the layout of the Sirena reservation system, one per ticket. */
CREATE TABLE scs_sale_sirena (
  scs_sale_sirena_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  COUP_SER VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  COUP_NUM VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  TRANS_NUM NUMERIC(1,0),
  REC_TYPE NUMERIC(1,0),
  AVS_CODE VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  KASS VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  SALE_DATE TIMESTAMP,
  PART_NUM NUMERIC(1,0),
  PACK_NUM NUMERIC(1,0),
  PEND_AVS TIMESTAMP,
  AK_CODE VARCHAR(2) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  REIS NUMERIC(5,0),
  KLASS VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  FL_DATE TIMESTAMP,
  PORTI VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PORTO VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PRIV_CODE VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PRIV_PERC NUMERIC(3,0),
  PASS_KOL NUMERIC(1,0),
  RAVS_CODE VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  RKASS VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  RSALE_DATE TIMESTAMP,
  SCOUP_SER VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  SCOUP_NUM VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  STRANS_NUM VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PAVS_CODE VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PCOUP_SER VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PCOUP_NUM VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PSALE_DATE TIMESTAMP,
  TAR NUMERIC(18,6),
  SUM_ORG NUMERIC(18,6),
  CKS NUMERIC(18,6),
  CURR_CODE VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ORG_CODE VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PEN_PERC INTEGER,
  PEN NUMERIC(18,6),
  AGS NUMERIC(18,6),
  CODE_PS VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  TAX_TCH NUMERIC(18,6),
  SAK_CODE VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  REFUS_TYPE NUMERIC(1,0),
  TAK_CODE VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  TCOUP_SER VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  TCOUP_NUM VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  TTRANS_NUM VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  COAM NUMERIC(18,6),
  COAM_ORG NUMERIC(18,6),
  COAM_PERC NUMERIC(18,6),
  COAM_DOK VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  SERV_TYPE NUMERIC(1,0),
  KCOUP_SER VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  KCOUP_NUM VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PRINT_CODE VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  SERV_CODE VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* Refund certificates: the money paid back for refunded tickets, one per cashier report and kind of refund. */
CREATE TABLE scs_sp_spravka (
  scs_sp_spravka_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  changetime TIMESTAMP,
  Owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Dat TIMESTAMP,
  Num NUMERIC(18,6),
  psum_vozvrat NUMERIC(18,6),
  psum_uderg NUMERIC(18,6),
  psum_tax NUMERIC(18,6),
  Info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum_tarif NUMERIC(18,6),
  Address VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Passport VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Fio VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  currency_id NUMERIC(18,0) REFERENCES currency,
  mol_id NUMERIC(18,0) REFERENCES employes
);

/* Lines of the refund certificates: the refunded ticket's sale, its receipt sale and the sums. */
CREATE TABLE scs_sp_spravka_line (
  scs_sp_spravka_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_sp_spravka_id NUMERIC(18,0) REFERENCES scs_sp_spravka,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  psum_vozvrat NUMERIC(18,6),
  psum_uderg NUMERIC(18,6),
  psum_tax NUMERIC(18,6),
  psum_tarif NUMERIC(18,6),
  scs_sale_bso_id NUMERIC(18,0) REFERENCES scs_sale,
  scs_sale_kvit_id NUMERIC(18,0) REFERENCES scs_sale
);
CREATE INDEX scs_sp_spravka_line_i1 ON scs_sp_spravka_line (scs_sale_bso_id);
CREATE INDEX scs_sp_spravka_line_i2 ON scs_sp_spravka_line (scs_sp_spravka_id);
