/* The ticket sale model: sales with their coupons, taxes, payments and source records, the books that classify a ticket, the registers. */
/* Operation types: 1 sale, 2 refund, 3 annulment, 4 a sale with a main parent sale. */
CREATE TABLE scs_type_operation (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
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
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  scs_type_operation_id NUMBER(18,0) REFERENCES scs_type_operation,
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
  org_id NUMBER(18,0) REFERENCES org,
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
  condition_id NUMBER(18,0) REFERENCES flow_condition,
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
  currency_id NUMBER(18,0) REFERENCES currency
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
  scs_type_operation_id NUMBER(18,0) REFERENCES scs_type_operation,
  type_id NUMBER(18,0),
  currency_id NUMBER(18,0) REFERENCES currency,
  scs_type_pay_id NUMBER(18,0) REFERENCES scs_type_pay,
  info VARCHAR2(250),
  scs_reestr_proverka_id NUMBER(18,0) REFERENCES scs_reestr_proverka
);

/* Credit checks (card slips) of the ticket office and of the finance model. */
CREATE TABLE scs_sp_credit_check (
  scs_sp_credit_check_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  num_credit_check VARCHAR2(250),
  bill_number VARCHAR2(250),
  dat_oper DATE,
  psum_curr NUMBER(18,6),
  psum_ost_curr NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  money_control_id NUMBER(18,0) REFERENCES money_control,
  money_doc_contract_id NUMBER(18,0) REFERENCES fin_money_doc_contract,
  transaction_type INTEGER,
  order_number VARCHAR2(10),
  confirmation_date DATE,
  protocol_type VARCHAR2(10),
  card_type VARCHAR2(50),
  card_subtype VARCHAR2(50),
  cvc2_exist VARCHAR2(1),
  last_name VARCHAR2(50),
  first_name VARCHAR2(50),
  middle_name VARCHAR2(50),
  address VARCHAR2(100),
  email VARCHAR2(50),
  approval_code VARCHAR2(20),
  response_code VARCHAR2(20),
  Recommendation VARCHAR2(250),
  ErrorMessage VARCHAR2(250),
  FComment VARCHAR2(250),
  currency_rate NUMBER(18,6),
  country_code VARCHAR2(20),
  ipaddress VARCHAR2(20),
  Bankissuer VARCHAR2(250),
  proc_sys_code VARCHAR2(250),
  proc_sys_code_desc VARCHAR2(250),
  proc_sys_name VARCHAR2(250),
  status NUMBER(18,0),
  scs_report_to_kassir_id NUMBER(18,0),
  dat DATE,
  psum NUMBER(18,6)
);
CREATE INDEX scs_sp_credit_check_i1 ON scs_sp_credit_check (scs_report_to_kassir_id);

/* Issued tickets and other blanks of every sale variant. */
CREATE TABLE scs_sale (
  scs_sale_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  status NUMBER(18,0),
  flow_process_in_id NUMBER(18,0),
  condition_id NUMBER(18,0),
  percent_nds NUMBER(18,6),
  reestr_id NUMBER(18,0),
  rd NUMBER(18,6),
  doc_id NUMBER(18,0),
  bso_type_id NUMBER(18,0),
  type_operation_id NUMBER(18,0),
  cur_fare_decl_id NUMBER(18,0),
  cur_fare_id NUMBER(18,0),
  org_id NUMBER(18,0),
  pdr_id NUMBER(18,0),
  mol_id NUMBER(18,0),
  dat DATE,
  kod_avia VARCHAR2(10),
  cpn NUMBER(18,6),
  num NUMBER(18,6),
  ch NUMBER(10,0),
  airl_ticket_exch_conj VARCHAR2(10),
  num_ticket_exch_conj NUMBER(18,6),
  psum_fare_decl NUMBER(18,6),
  kurs_fare NUMBER(18,6),
  psum_fare NUMBER(18,6),
  psum_fare_readonly NUMBER(18,6),
  psum_tax NUMBER(18,6),
  psum_total NUMBER(18,6),
  com NUMBER(18,6),
  psum_com NUMBER(18,6),
  rem VARCHAR2(500),
  fio_pass VARCHAR2(100),
  airl_pass_ticket VARCHAR2(10),
  num_pass_ticket NUMBER(18,6),
  excess_piece NUMBER(18,6),
  excess_weight NUMBER(18,6),
  orig_dist VARCHAR2(50),
  rate NUMBER(18,6),
  type_service VARCHAR2(50),
  main_id NUMBER(18,0),
  is_conj NUMBER(10,0),
  changetime DATE,
  owner VARCHAR2(32),
  tax_1 NUMBER(18,6),
  tax_2 NUMBER(18,6),
  tax_3 NUMBER(18,6),
  tax_4 NUMBER(18,6),
  tarif VARCHAR2(250),
  scs_report_to_airline_id NUMBER(18,0),
  alien NUMBER(10,0),
  psum_total_readonly NUMBER(18,6),
  course NUMBER(18,6),
  num_bron VARCHAR2(50),
  kod_oper VARCHAR2(20),
  proreyt_info VARCHAR2(500),
  pr_print VARCHAR2(20),
  file_sabre VARCHAR2(4000),
  sabre_ch NUMBER(10,0),
  sabre_num VARCHAR2(30),
  isi VARCHAR2(10),
  num_iata VARCHAR2(20),
  ticket_status NUMBER(10,0),
  it VARCHAR2(20),
  eit VARCHAR2(20),
  pit VARCHAR2(20),
  conj_ticket VARCHAR2(50),
  or_dest VARCHAR2(20),
  tour_code VARCHAR2(50),
  ex_issue VARCHAR2(250),
  original_issue VARCHAR2(250),
  type_pay VARCHAR2(50),
  num_old VARCHAR2(30),
  city_name VARCHAR2(100),
  rem2 VARCHAR2(250),
  type_opl_txt VARCHAR2(100),
  scs_reestr_proverka_id NUMBER(18,0),
  num_pz_in_reestr NUMBER(18,6),
  psum_spkomis NUMBER(18,6),
  scs_report_to_kassir_id NUMBER(18,0),
  validator VARCHAR2(50),
  validator_id NUMBER(18,0),
  e_ticket NUMBER(10,0),
  sabre_rem VARCHAR2(500),
  prov_status NUMBER(10,0),
  roe VARCHAR2(20),
  total_fc VARCHAR2(1000),
  issued_in_con_with VARCHAR2(100),
  psum_tax_on_mco NUMBER(18,6),
  psum_other_charges NUMBER(18,6),
  info1 VARCHAR2(250),
  info2 VARCHAR2(250),
  info3 VARCHAR2(250),
  report_prov_id NUMBER(18,0)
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
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  scs_sale_id NUMBER(18,0) REFERENCES scs_sale (scs_sale_id),
  discount_id NUMBER(18,0),
  farebasis_id NUMBER(18,0),
  carrier VARCHAR2(3),
  num_flight NUMBER(18,6),
  class VARCHAR2(1),
  date_orig DATE,
  time_orig DATE,
  not_valid_before DATE,
  not_valid_after DATE,
  allow VARCHAR2(5),
  num_coup NUMBER(18,6),
  type_coup NUMBER(10,0),
  farebasis_code VARCHAR2(250),
  stopover_code VARCHAR2(1),
  status VARCHAR2(250),
  ptime DATE,
  airport_id NUMBER(18,0) REFERENCES airport,
  airport_to_id NUMBER(18,0) REFERENCES airport,
  psum_fare NUMBER(18,6),
  psum NUMBER(18,6),
  recipient VARCHAR2(20),
  endorsement VARCHAR2(20),
  coupon_value NUMBER(18,6),
  coupon_info VARCHAR2(500),
  num_platf_from VARCHAR2(250),
  num_platf_to VARCHAR2(250)
);
CREATE INDEX scs_sale_detail_i1 ON scs_sale_detail (scs_sale_id);

/* Taxes of the sales. */
CREATE TABLE scs_tax (
  tax_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  currency_id NUMBER(18,0) REFERENCES currency,
  cur_fare_id NUMBER(18,0) REFERENCES currency,
  scs_sale_id NUMBER(18,0) REFERENCES scs_sale (scs_sale_id),
  type_tax_id NUMBER(18,0) REFERENCES scs_type_tax,
  kurs NUMBER(18,6),
  psum NUMBER(18,6),
  psum_fare NUMBER(18,6),
  pd NUMBER(10,0),
  num_coup NUMBER(18,6)
);
CREATE INDEX scs_tax_i1 ON scs_tax (scs_sale_id);

/* Breakdown of the combined taxes of the sales. */
CREATE TABLE scs_tax_detail (
  scs_tax_detail_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  type_tax_id NUMBER(18,0) REFERENCES scs_type_tax,
  psum NUMBER(18,6),
  psum_fare NUMBER(18,6),
  kurs NUMBER(18,6),
  pd NUMBER(10,0),
  currency_id NUMBER(18,0) REFERENCES currency,
  cur_fare_id NUMBER(18,0) REFERENCES currency,
  scs_sale_id NUMBER(18,0) REFERENCES scs_sale (scs_sale_id),
  num_coup NUMBER(18,6)
);
CREATE INDEX scs_tax_detail_i1 ON scs_tax_detail (scs_sale_id);

/* Payments of the sales. */
CREATE TABLE scs_pay (
  scs_pay_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  scs_sale_id NUMBER(18,0) REFERENCES scs_sale (scs_sale_id),
  scs_type_pay_id NUMBER(18,0) REFERENCES scs_type_pay,
  currency_id NUMBER(18,0) REFERENCES currency,
  cur_fare_id NUMBER(18,0) REFERENCES currency,
  report_id NUMBER(18,0),
  org_id NUMBER(18,0) REFERENCES org,
  pdr_id NUMBER(18,0) REFERENCES pdr,
  mol_id NUMBER(18,0) REFERENCES employes,
  psum NUMBER(18,6),
  psum_fare NUMBER(18,6),
  kurs NUMBER(18,6),
  doc_num VARCHAR2(20),
  dat_pay DATE,
  reason VARCHAR2(500),
  add_inf VARCHAR2(250),
  add_num VARCHAR2(20),
  add_dat DATE,
  course NUMBER(18,6),
  num_check NUMBER(10,0),
  type_opl NUMBER(10,0),
  scs_credit_check_id NUMBER(18,0) REFERENCES scs_sp_credit_check
);
CREATE INDEX scs_pay_i1 ON scs_pay (scs_sale_id);
CREATE INDEX scs_pay_i2 ON scs_pay (report_id);

/* Source-file records of the sales: the lines of the reservation-system file. */
CREATE TABLE scs_sale_advanced (
  scs_sale_advanced_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  scs_sale_id NUMBER(18,0) REFERENCES scs_sale (scs_sale_id),
  file_xml CLOB,
  file_in VARCHAR2(5000),
  gds_type NUMBER(10,0)
);
CREATE INDEX scs_sale_advanced_i1 ON scs_sale_advanced (scs_sale_id);

/* Sale records in the layout of the Sirena reservation system, one per ticket. */
CREATE TABLE scs_sale_sirena (
  scs_sale_sirena_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  COUP_SER VARCHAR2(1),
  COUP_NUM VARCHAR2(10),
  TRANS_NUM NUMBER(1,0),
  REC_TYPE NUMBER(1,0),
  AVS_CODE VARCHAR2(20),
  KASS VARCHAR2(20),
  SALE_DATE DATE,
  PART_NUM NUMBER(1,0),
  PACK_NUM NUMBER(1,0),
  PEND_AVS DATE,
  AK_CODE VARCHAR2(2),
  REIS NUMBER(5,0),
  KLASS VARCHAR2(20),
  FL_DATE DATE,
  PORTI VARCHAR2(3),
  PORTO VARCHAR2(3),
  PRIV_CODE VARCHAR2(20),
  PRIV_PERC NUMBER(3,0),
  PASS_KOL NUMBER(1,0),
  RAVS_CODE VARCHAR2(20),
  RKASS VARCHAR2(20),
  RSALE_DATE DATE,
  SCOUP_SER VARCHAR2(20),
  SCOUP_NUM VARCHAR2(20),
  STRANS_NUM VARCHAR2(20),
  PAVS_CODE VARCHAR2(20),
  PCOUP_SER VARCHAR2(20),
  PCOUP_NUM VARCHAR2(20),
  PSALE_DATE DATE,
  TAR NUMBER(18,6),
  SUM_ORG NUMBER(18,6),
  CKS NUMBER(18,6),
  CURR_CODE VARCHAR2(3),
  ORG_CODE VARCHAR2(20),
  PEN_PERC NUMBER(10,0),
  PEN NUMBER(18,6),
  AGS NUMBER(18,6),
  CODE_PS VARCHAR2(20),
  TAX_TCH NUMBER(18,6),
  SAK_CODE VARCHAR2(20),
  REFUS_TYPE NUMBER(1,0),
  TAK_CODE VARCHAR2(3),
  TCOUP_SER VARCHAR2(3),
  TCOUP_NUM VARCHAR2(10),
  TTRANS_NUM VARCHAR2(1),
  COAM NUMBER(18,6),
  COAM_ORG NUMBER(18,6),
  COAM_PERC NUMBER(18,6),
  COAM_DOK VARCHAR2(20),
  SERV_TYPE NUMBER(1,0),
  KCOUP_SER VARCHAR2(3),
  KCOUP_NUM VARCHAR2(10),
  PRINT_CODE VARCHAR2(20),
  SERV_CODE VARCHAR2(20)
);

/* Refund certificates: the money paid back for refunded tickets, one per cashier report and kind of refund. */
CREATE TABLE scs_sp_spravka (
  scs_sp_spravka_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  changetime DATE,
  Owner VARCHAR2(32),
  Dat DATE,
  Num NUMBER(18,6),
  psum_vozvrat NUMBER(18,6),
  psum_uderg NUMBER(18,6),
  psum_tax NUMBER(18,6),
  Info VARCHAR2(250),
  psum_tarif NUMBER(18,6),
  Address VARCHAR2(250),
  Passport VARCHAR2(250),
  Fio VARCHAR2(250),
  currency_id NUMBER(18,0) REFERENCES currency,
  mol_id NUMBER(18,0) REFERENCES employes
);

/* Lines of the refund certificates: the refunded ticket's sale, its receipt sale and the sums. */
CREATE TABLE scs_sp_spravka_line (
  scs_sp_spravka_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  scs_sp_spravka_id NUMBER(18,0) REFERENCES scs_sp_spravka,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  psum_vozvrat NUMBER(18,6),
  psum_uderg NUMBER(18,6),
  psum_tax NUMBER(18,6),
  psum_tarif NUMBER(18,6),
  scs_sale_bso_id NUMBER(18,0) REFERENCES scs_sale,
  scs_sale_kvit_id NUMBER(18,0) REFERENCES scs_sale
);
CREATE INDEX scs_sp_spravka_line_i1 ON scs_sp_spravka_line (scs_sale_bso_id);
CREATE INDEX scs_sp_spravka_line_i2 ON scs_sp_spravka_line (scs_sp_spravka_id);
