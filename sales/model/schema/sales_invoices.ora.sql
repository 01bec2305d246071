/* The ticket office's invoices: proformas with their service lines, executive invoices with their lines. */
CREATE TABLE scs_sp_proforma (
  scs_sp_proforma_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  pdr_id NUMBER(18,0) REFERENCES pdr,
  info VARCHAR2(500),
  org_plat_id NUMBER(18,0) REFERENCES org,
  org_id NUMBER(18,0) REFERENCES org,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  dat_end DATE,
  bank_acc_in_id NUMBER(18,0) REFERENCES org_bank_acc,
  bank_acc_out_id NUMBER(18,0) REFERENCES org_bank_acc,
  money_control_id NUMBER(18,0) REFERENCES money_control,
  currency_prod_id NUMBER(18,0) REFERENCES currency,
  percent_nds NUMBER(18,6),
  bank_acc_corr_id NUMBER(18,0) REFERENCES bank_acc_corr,
  psum_opl NUMBER(18,6),
  psum_rent NUMBER(18,6),
  CoursePay NUMBER(18,6),
  CrossCourse NUMBER(18,6),
  people_client_id NUMBER(18,0) REFERENCES people,
  employee_id NUMBER(18,0) REFERENCES employes
);
CREATE INDEX scs_sp_proforma_i1 ON scs_sp_proforma (money_control_id);
CREATE INDEX scs_sp_proforma_i2 ON scs_sp_proforma (org_id, currency_prod_id);

/* The service lines of the proformas. */
CREATE TABLE scs_sp_proforma_line (
  scs_sp_proforma_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  scs_sp_proforma_id NUMBER(18,0) REFERENCES scs_sp_proforma,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  kol NUMBER(18,6),
  scs_sp_uslugi_id NUMBER(18,0) REFERENCES scs_sp_uslugi,
  info VARCHAR2(250),
  percent_nds NUMBER(18,6),
  cost_tarif_s_nds_curr NUMBER(18,6),
  cost_tarif_nobl_nds_curr NUMBER(18,6),
  cost_tax_curr NUMBER(18,6),
  cost_tarif_s_nds_nde NUMBER(18,6),
  cost_tarif_nobl_nds_nde NUMBER(18,6),
  cost_tax_nde NUMBER(18,6),
  psum_nde NUMBER(18,6),
  psum_nds_nde NUMBER(18,6),
  psum_s_nds_nde NUMBER(18,6),
  kod_avia VARCHAR2(250),
  fio_pass VARCHAR2(250),
  Orig_dist VARCHAR2(250)
);
CREATE INDEX scs_sp_proforma_line_i1 ON scs_sp_proforma_line (scs_sp_proforma_id);

/* The executive invoices of the ticket office: bills to client organisations for tickets paid by an invoice-creating pay type. */
CREATE TABLE scs_sp_account (
  scs_sp_account_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  psum_curr NUMBER(18,6),
  psum_nds_curr NUMBER(18,6),
  psum_s_nds_curr NUMBER(18,6),
  pdr_id NUMBER(18,0) REFERENCES pdr,
  Info VARCHAR2(250),
  org_id NUMBER(18,0) REFERENCES org,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  num_prof NUMBER(18,6),
  dat_prof DATE,
  psum_nerasp NUMBER(18,6),
  opl_psum_curr NUMBER(18,6),
  opl_psum_nde NUMBER(18,6),
  pr_psum_curr NUMBER(18,6),
  pr_psum_nde NUMBER(18,6),
  bank_acc_in_id NUMBER(18,0) REFERENCES org_bank_acc,
  bank_acc_out_id NUMBER(18,0) REFERENCES org_bank_acc,
  MONEY_CONTROL_ID NUMBER(18,0) REFERENCES money_control,
  BALANCE_ARTICLE_ID NUMBER(18,0),
  num_bso VARCHAR2(250),
  account_parent_ID NUMBER(18,0) REFERENCES scs_sp_account,
  account_child_ID NUMBER(18,0) REFERENCES scs_sp_account,
  BALANCE_ARTICLE_KT_ID NUMBER(18,0),
  dat_wire DATE,
  bank_acc_corr_id NUMBER(18,0) REFERENCES bank_acc_corr,
  scs_sp_proforma_id NUMBER(18,0) REFERENCES scs_sp_proforma,
  people_client_id NUMBER(18,0) REFERENCES people,
  employee_id NUMBER(18,0) REFERENCES employes,
  num_pay VARCHAR2(20),
  dat_pay DATE
);
CREATE INDEX scs_sp_account_i1 ON scs_sp_account (MONEY_CONTROL_ID);
CREATE INDEX scs_sp_account_i2 ON scs_sp_account (org_id, currency_id, dat);

/* The lines of the executive invoices, one per invoiced payment. */
CREATE TABLE scs_sp_account_line (
  scs_sp_account_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  scs_sp_account_id NUMBER(18,0) REFERENCES scs_sp_account,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  psum_curr NUMBER(18,6),
  percent_nds NUMBER(18,6),
  psum_nds_curr NUMBER(18,6),
  psum_s_nds_curr NUMBER(18,6),
  psum_nde NUMBER(18,6),
  psum_nds_nde NUMBER(18,6),
  psum_s_nds_nde NUMBER(18,6),
  psum_nobl_nds_curr NUMBER(18,6),
  psum_nobl_nds_nde NUMBER(18,6),
  scs_pay_id NUMBER(18,0) REFERENCES scs_pay,
  lines_accounts VARCHAR2(250),
  opl_psum_curr NUMBER(18,6),
  opl_psum_nde NUMBER(18,6)
);
CREATE INDEX scs_sp_account_line_i1 ON scs_sp_account_line (scs_sp_account_id);
CREATE INDEX scs_sp_account_line_i2 ON scs_sp_account_line (scs_pay_id);

/* Transfer lists of checks: payment lines of agent invoices of one currency and pay type. */
CREATE TABLE scs_sp_list_check (
  scs_sp_list_check_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  Owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  Dat DATE,
  Num NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  org_id NUMBER(18,0) REFERENCES org,
  Psum NUMBER(18,6),
  Kol NUMBER(18,6),
  Info VARCHAR2(250),
  scs_type_pay_id NUMBER(18,0)
);

/* The extra services of the agent invoices, taken from proformas or entered by hand. */
CREATE TABLE scs_sp_account_line_dop_uslugi (
  scs_sp_account_line_dop_uslugi NUMBER(18,0) NOT NULL PRIMARY KEY,
  Changetime DATE,
  owner VARCHAR2(32),
  scs_sp_uslugi_id NUMBER(18,0) REFERENCES scs_sp_uslugi,
  scs_sp_account_id NUMBER(18,0) REFERENCES scs_sp_account,
  Cost NUMBER(18,6),
  Kol NUMBER(18,6),
  PSum NUMBER(18,6),
  percent_nds NUMBER(18,6),
  psum_nds NUMBER(18,6),
  tax_percent NUMBER(18,6),
  psum_tax NUMBER(18,6),
  info VARCHAR2(250)
);
CREATE INDEX scs_sp_acc_line_dop_uslugi_i1 ON scs_sp_account_line_dop_uslugi (scs_sp_account_id);

/* The payment lines of the agent invoices; a line on a transfer list names it. */
CREATE TABLE scs_sp_account_line_oplata (
  scs_sp_account_line_oplata_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  scs_sp_list_check_id NUMBER(18,0) REFERENCES scs_sp_list_check,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  scs_sp_account_id NUMBER(18,0) REFERENCES scs_sp_account,
  cur_fare_id NUMBER(18,0) REFERENCES currency,
  currency_id NUMBER(18,0) REFERENCES currency,
  Psum NUMBER(18,6),
  psum_curr_opl NUMBER(18,6),
  Kurs NUMBER(18,6),
  scs_type_pay_id NUMBER(18,0),
  num_doc VARCHAR2(250),
  dat_doc DATE,
  bank_doc VARCHAR2(250),
  org_id NUMBER(18,0) REFERENCES org,
  add_inf VARCHAR2(250),
  scs_sp_credit_check_id NUMBER(18,0) REFERENCES scs_sp_credit_check,
  add_num VARCHAR2(20),
  Reason VARCHAR2(250),
  add_dat DATE,
  scs_sp_proforma_id NUMBER(18,0) REFERENCES scs_sp_proforma
);
CREATE INDEX scs_sp_acc_line_oplata_i1 ON scs_sp_account_line_oplata (scs_sp_account_id);
CREATE INDEX scs_sp_acc_line_oplata_i2 ON scs_sp_account_line_oplata (scs_sp_proforma_id);
CREATE INDEX scs_sp_acc_line_oplata_i3 ON scs_sp_account_line_oplata (scs_sp_list_check_id);
