/* Proformas: the bills handed to a customer before payment, priced from the service rates. */
CREATE TABLE fin_proforma (
  fin_proforma_id NUMBER(18,0) NOT NULL PRIMARY KEY,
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
  dat_end DATE,
  Info VARCHAR2(250),
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  org_plat_id NUMBER(18,0) REFERENCES org,
  org_id NUMBER(18,0) REFERENCES org,
  money_control_id NUMBER(18,0) REFERENCES money_control,
  bank_acc_in_id NUMBER(18,0) REFERENCES org_bank_acc,
  bank_acc_out_id NUMBER(18,0) REFERENCES org_bank_acc,
  fin_type_cost_id NUMBER(18,0) REFERENCES fin_type_cost,
  people_client_id NUMBER(18,0) REFERENCES people,
  employee_id NUMBER(18,0) REFERENCES employes
);
CREATE INDEX fin_proforma_i1 ON fin_proforma (money_control_id);

/* The service lines of a proforma. */
CREATE TABLE fin_proforma_line (
  fin_proforma_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  fin_proforma_id NUMBER(18,0) REFERENCES fin_proforma,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  psum_curr NUMBER(18,6),
  percent_nds NUMBER(18,6),
  psum_nds_curr NUMBER(18,6),
  psum_s_nds_curr NUMBER(18,6),
  psum_nde NUMBER(18,6),
  psum_nds_nde NUMBER(18,6),
  psum_s_nds_nde NUMBER(18,6),
  kol NUMBER(18,6),
  cost_curr NUMBER(18,6),
  usluga_info VARCHAR2(500),
  fin_uslugi_id NUMBER(18,0) REFERENCES fin_uslugi,
  ediz_id NUMBER(18,0) REFERENCES ediz
);
CREATE INDEX fin_proforma_line_i1 ON fin_proforma_line (fin_proforma_id);

/* The price of one unit of a service in a price type and currency. */
CREATE TABLE fin_uslugi_cost (
  fin_uslugi_cost_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  cost_curr NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  fin_type_cost_id NUMBER(18,0) REFERENCES fin_type_cost,
  fin_uslugi_id NUMBER(18,0) REFERENCES fin_uslugi
);
CREATE INDEX fin_uslugi_cost_i1 ON fin_uslugi_cost (fin_uslugi_id, fin_type_cost_id, currency_id);

/* Invoices received (both calculation modes) and issued; the process tells them apart. */
CREATE TABLE fin_account (
  acc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  fin_article_id NUMBER(18,0) REFERENCES fin_article,
  process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  num_reg VARCHAR2(50),
  num NUMBER(18,6),
  dat DATE,
  dat_wire DATE,
  org_from_id NUMBER(18,0) REFERENCES org,
  org_to_id NUMBER(18,0) REFERENCES org,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  currency_id NUMBER(18,0) REFERENCES currency,
  psum NUMBER(18,6),
  psum_nde NUMBER(18,6),
  rate_nds NUMBER(18,6),
  psum_nds NUMBER(18,6),
  psum_nds_nde NUMBER(18,6),
  rem VARCHAR2(250),
  bl_serie VARCHAR2(20),
  bl_num VARCHAR2(20),
  money_control_id NUMBER(18,0) REFERENCES money_control,
  BALANCE_ARTICLE_ID NUMBER(18,0) REFERENCES fin_balance_article,
  BALANCE_ARTICLE_KT_ID NUMBER(18,0) REFERENCES fin_balance_article,
  fin_analytics_id NUMBER(18,0) REFERENCES fin_analytics,
  fin_proforma_id NUMBER(18,0) REFERENCES fin_proforma
);
CREATE INDEX fin_account_i1 ON fin_account (dat_wire);
CREATE INDEX fin_account_i2 ON fin_account (money_control_id);

/* The lines of the invoices. */
CREATE TABLE fin_account_line (
  acc_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  acc_id NUMBER(18,0),
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  fin_article_id NUMBER(18,0) REFERENCES fin_article,
  Kol NUMBER(18,6),
  psum_uh NUMBER(18,6),
  psum_nds_nde NUMBER(18,6),
  psum_nds NUMBER(18,6),
  psum NUMBER(18,6),
  psum_nde NUMBER(18,6),
  rate_nds NUMBER(18,6),
  primary_doc_article_id NUMBER(18,0),
  lines_accounts VARCHAR2(1000),
  BALANCE_ARTICLE_ID NUMBER(18,0) REFERENCES fin_balance_article,
  fin_raboty_id NUMBER(18,0) REFERENCES fin_raboty,
  fin_uslugi_id NUMBER(18,0) REFERENCES fin_uslugi
);
CREATE INDEX fin_account_line_i1 ON fin_account_line (acc_id);
