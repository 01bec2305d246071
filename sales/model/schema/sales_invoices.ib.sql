/* The ticket office's invoices: proformas with their service lines, executive invoices with their lines. */
CREATE TABLE scs_sp_proforma (
  scs_sp_proforma_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  pdr_id NUMERIC(18,0) REFERENCES pdr,
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_plat_id NUMERIC(18,0) REFERENCES org,
  org_id NUMERIC(18,0) REFERENCES org,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  dat_end TIMESTAMP,
  bank_acc_in_id NUMERIC(18,0) REFERENCES org_bank_acc,
  bank_acc_out_id NUMERIC(18,0) REFERENCES org_bank_acc,
  money_control_id NUMERIC(18,0) REFERENCES money_control,
  currency_prod_id NUMERIC(18,0) REFERENCES currency,
  percent_nds NUMERIC(18,6),
  bank_acc_corr_id NUMERIC(18,0) REFERENCES bank_acc_corr,
  psum_opl NUMERIC(18,6),
  psum_rent NUMERIC(18,6),
  CoursePay NUMERIC(18,6),
  CrossCourse NUMERIC(18,6),
  people_client_id NUMERIC(18,0) REFERENCES people,
  employee_id NUMERIC(18,0) REFERENCES employes
);
CREATE INDEX scs_sp_proforma_i1 ON scs_sp_proforma (money_control_id);
CREATE INDEX scs_sp_proforma_i2 ON scs_sp_proforma (org_id, currency_prod_id);

/* The service lines of the proformas. */
CREATE TABLE scs_sp_proforma_line (
  scs_sp_proforma_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_sp_proforma_id NUMERIC(18,0) REFERENCES scs_sp_proforma,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  kol NUMERIC(18,6),
  scs_sp_uslugi_id NUMERIC(18,0) REFERENCES scs_sp_uslugi,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  percent_nds NUMERIC(18,6),
  cost_tarif_s_nds_curr NUMERIC(18,6),
  cost_tarif_nobl_nds_curr NUMERIC(18,6),
  cost_tax_curr NUMERIC(18,6),
  cost_tarif_s_nds_nde NUMERIC(18,6),
  cost_tarif_nobl_nds_nde NUMERIC(18,6),
  cost_tax_nde NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  psum_nds_nde NUMERIC(18,6),
  psum_s_nds_nde NUMERIC(18,6),
  kod_avia VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fio_pass VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Orig_dist VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX scs_sp_proforma_line_i1 ON scs_sp_proforma_line (scs_sp_proforma_id);

/* The executive invoices of the ticket office: bills to client organisations for tickets paid by an invoice-creating pay type. */
CREATE TABLE scs_sp_account (
  scs_sp_account_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  psum_curr NUMERIC(18,6),
  psum_nds_curr NUMERIC(18,6),
  psum_s_nds_curr NUMERIC(18,6),
  pdr_id NUMERIC(18,0) REFERENCES pdr,
  Info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_id NUMERIC(18,0) REFERENCES org,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  num_prof NUMERIC(18,6),
  dat_prof TIMESTAMP,
  psum_nerasp NUMERIC(18,6),
  opl_psum_curr NUMERIC(18,6),
  opl_psum_nde NUMERIC(18,6),
  pr_psum_curr NUMERIC(18,6),
  pr_psum_nde NUMERIC(18,6),
  bank_acc_in_id NUMERIC(18,0) REFERENCES org_bank_acc,
  bank_acc_out_id NUMERIC(18,0) REFERENCES org_bank_acc,
  MONEY_CONTROL_ID NUMERIC(18,0) REFERENCES money_control,
  BALANCE_ARTICLE_ID NUMERIC(18,0),
  num_bso VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  account_parent_ID NUMERIC(18,0) REFERENCES scs_sp_account,
  account_child_ID NUMERIC(18,0) REFERENCES scs_sp_account,
  BALANCE_ARTICLE_KT_ID NUMERIC(18,0),
  dat_wire TIMESTAMP,
  bank_acc_corr_id NUMERIC(18,0) REFERENCES bank_acc_corr,
  scs_sp_proforma_id NUMERIC(18,0) REFERENCES scs_sp_proforma,
  people_client_id NUMERIC(18,0) REFERENCES people,
  employee_id NUMERIC(18,0) REFERENCES employes,
  num_pay VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_pay TIMESTAMP
);
CREATE INDEX scs_sp_account_i1 ON scs_sp_account (MONEY_CONTROL_ID);
CREATE INDEX scs_sp_account_i2 ON scs_sp_account (org_id, currency_id, dat);

/* The lines of the executive invoices, one per invoiced payment. */
CREATE TABLE scs_sp_account_line (
  scs_sp_account_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_sp_account_id NUMERIC(18,0) REFERENCES scs_sp_account,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  psum_curr NUMERIC(18,6),
  percent_nds NUMERIC(18,6),
  psum_nds_curr NUMERIC(18,6),
  psum_s_nds_curr NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  psum_nds_nde NUMERIC(18,6),
  psum_s_nds_nde NUMERIC(18,6),
  psum_nobl_nds_curr NUMERIC(18,6),
  psum_nobl_nds_nde NUMERIC(18,6),
  scs_pay_id NUMERIC(18,0) REFERENCES scs_pay,
  lines_accounts VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  opl_psum_curr NUMERIC(18,6),
  opl_psum_nde NUMERIC(18,6)
);
CREATE INDEX scs_sp_account_line_i1 ON scs_sp_account_line (scs_sp_account_id);
CREATE INDEX scs_sp_account_line_i2 ON scs_sp_account_line (scs_pay_id);

/* Transfer lists of checks: payment lines of agent invoices of one currency and pay type. */
CREATE TABLE scs_sp_list_check (
  scs_sp_list_check_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  Owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  Dat TIMESTAMP,
  Num NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  org_id NUMERIC(18,0) REFERENCES org,
  Psum NUMERIC(18,6),
  Kol NUMERIC(18,6),
  Info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_type_pay_id NUMERIC(18,0)
);

/* The extra services of the agent invoices, taken from proformas or entered by hand. */
CREATE TABLE scs_sp_account_line_dop_uslugi (
  scs_sp_account_line_dop_uslugi NUMERIC(18,0) NOT NULL PRIMARY KEY,
  Changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_sp_uslugi_id NUMERIC(18,0) REFERENCES scs_sp_uslugi,
  scs_sp_account_id NUMERIC(18,0) REFERENCES scs_sp_account,
  Cost NUMERIC(18,6),
  Kol NUMERIC(18,6),
  PSum NUMERIC(18,6),
  percent_nds NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  tax_percent NUMERIC(18,6),
  psum_tax NUMERIC(18,6),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX scs_sp_acc_line_dop_uslugi_i1 ON scs_sp_account_line_dop_uslugi (scs_sp_account_id);

/* The payment lines of the agent invoices; a line on a transfer list names it. */
CREATE TABLE scs_sp_account_line_oplata (
  scs_sp_account_line_oplata_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_sp_list_check_id NUMERIC(18,0) REFERENCES scs_sp_list_check,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  scs_sp_account_id NUMERIC(18,0) REFERENCES scs_sp_account,
  cur_fare_id NUMERIC(18,0) REFERENCES currency,
  currency_id NUMERIC(18,0) REFERENCES currency,
  Psum NUMERIC(18,6),
  psum_curr_opl NUMERIC(18,6),
  Kurs NUMERIC(18,6),
  scs_type_pay_id NUMERIC(18,0),
  num_doc VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_doc TIMESTAMP,
  bank_doc VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_id NUMERIC(18,0) REFERENCES org,
  add_inf VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_sp_credit_check_id NUMERIC(18,0) REFERENCES scs_sp_credit_check,
  add_num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Reason VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  add_dat TIMESTAMP,
  scs_sp_proforma_id NUMERIC(18,0) REFERENCES scs_sp_proforma
);
CREATE INDEX scs_sp_acc_line_oplata_i1 ON scs_sp_account_line_oplata (scs_sp_account_id);
CREATE INDEX scs_sp_acc_line_oplata_i2 ON scs_sp_account_line_oplata (scs_sp_proforma_id);
CREATE INDEX scs_sp_acc_line_oplata_i3 ON scs_sp_account_line_oplata (scs_sp_list_check_id);
