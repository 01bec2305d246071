/* Proformas: the bills handed to a customer before payment, priced from the service rates. */
CREATE TABLE fin_proforma (
  fin_proforma_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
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
  dat_end TIMESTAMP,
  Info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  org_plat_id NUMERIC(18,0) REFERENCES org,
  org_id NUMERIC(18,0) REFERENCES org,
  money_control_id NUMERIC(18,0) REFERENCES money_control,
  bank_acc_in_id NUMERIC(18,0) REFERENCES org_bank_acc,
  bank_acc_out_id NUMERIC(18,0) REFERENCES org_bank_acc,
  fin_type_cost_id NUMERIC(18,0) REFERENCES fin_type_cost,
  people_client_id NUMERIC(18,0) REFERENCES people,
  employee_id NUMERIC(18,0) REFERENCES employes
);
CREATE INDEX fin_proforma_i1 ON fin_proforma (money_control_id);

/* The service lines of a proforma. */
CREATE TABLE fin_proforma_line (
  fin_proforma_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_proforma_id NUMERIC(18,0) REFERENCES fin_proforma,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  psum_curr NUMERIC(18,6),
  percent_nds NUMERIC(18,6),
  psum_nds_curr NUMERIC(18,6),
  psum_s_nds_curr NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  psum_nds_nde NUMERIC(18,6),
  psum_s_nds_nde NUMERIC(18,6),
  kol NUMERIC(18,6),
  cost_curr NUMERIC(18,6),
  usluga_info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_uslugi_id NUMERIC(18,0) REFERENCES fin_uslugi,
  ediz_id NUMERIC(18,0) REFERENCES ediz
);
CREATE INDEX fin_proforma_line_i1 ON fin_proforma_line (fin_proforma_id);

/* The price of one unit of a service in a price type and currency. */
CREATE TABLE fin_uslugi_cost (
  fin_uslugi_cost_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  cost_curr NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  fin_type_cost_id NUMERIC(18,0) REFERENCES fin_type_cost,
  fin_uslugi_id NUMERIC(18,0) REFERENCES fin_uslugi
);
CREATE INDEX fin_uslugi_cost_i1 ON fin_uslugi_cost (fin_uslugi_id, fin_type_cost_id, currency_id);

/* Invoices received (both calculation modes) and issued; the process tells them apart. */
CREATE TABLE fin_account (
  acc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  fin_article_id NUMERIC(18,0) REFERENCES fin_article,
  process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  num_reg VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num NUMERIC(18,6),
  dat TIMESTAMP,
  dat_wire TIMESTAMP,
  org_from_id NUMERIC(18,0) REFERENCES org,
  org_to_id NUMERIC(18,0) REFERENCES org,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  currency_id NUMERIC(18,0) REFERENCES currency,
  psum NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  rate_nds NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  psum_nds_nde NUMERIC(18,6),
  rem VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  bl_serie VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  bl_num VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  money_control_id NUMERIC(18,0) REFERENCES money_control,
  BALANCE_ARTICLE_ID NUMERIC(18,0) REFERENCES fin_balance_article,
  BALANCE_ARTICLE_KT_ID NUMERIC(18,0) REFERENCES fin_balance_article,
  fin_analytics_id NUMERIC(18,0) REFERENCES fin_analytics,
  fin_proforma_id NUMERIC(18,0) REFERENCES fin_proforma
);
CREATE INDEX fin_account_i1 ON fin_account (dat_wire);
CREATE INDEX fin_account_i2 ON fin_account (money_control_id);

/* The lines of the invoices. */
CREATE TABLE fin_account_line (
  acc_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  acc_id NUMERIC(18,0),
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  fin_article_id NUMERIC(18,0) REFERENCES fin_article,
  Kol NUMERIC(18,6),
  psum_uh NUMERIC(18,6),
  psum_nds_nde NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  psum NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  rate_nds NUMERIC(18,6),
  primary_doc_article_id NUMERIC(18,0),
  lines_accounts VARCHAR(1000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  BALANCE_ARTICLE_ID NUMERIC(18,0) REFERENCES fin_balance_article,
  fin_raboty_id NUMERIC(18,0) REFERENCES fin_raboty,
  fin_uslugi_id NUMERIC(18,0) REFERENCES fin_uslugi
);
CREATE INDEX fin_account_line_i1 ON fin_account_line (acc_id);
