/* The enterprise price lists with the current prices, the work lines of accounts and orders,
   and the payment lines of cash accounts. After the orders, which the work lines refer to. */

/* Price lists of works of a sub-division, applying from dat_beg on. */
CREATE TABLE fin_ent_price_doc (
  fin_ent_price_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  numstr VARCHAR(60) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_beg TIMESTAMP,
  pdr_id NUMERIC(18,0) REFERENCES pdr
);
CREATE INDEX fin_ent_price_doc_i1 ON fin_ent_price_doc (dat_beg);

/* The works of a price list with their price without VAT and the VAT. */
CREATE TABLE fin_ent_price_line (
  fin_ent_price_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_ent_price_doc_id NUMERIC(18,0) REFERENCES fin_ent_price_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  fin_ent_raboty_id NUMERIC(18,0) REFERENCES fin_ent_raboty,
  cost_nde NUMERIC(18,6),
  percent_nds NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  psum_curr_sprecl NUMERIC(18,6),
  cost_curr NUMERIC(18,6)
);
CREATE INDEX fin_ent_price_line_i1 ON fin_ent_price_line (fin_ent_raboty_id);

/* The current prices: one row per line of the last closed price list. */
CREATE TABLE fin_ent_price (
  fin_ent_price_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  fin_ent_raboty_id NUMERIC(18,0) REFERENCES fin_ent_raboty,
  ediz_id NUMERIC(18,0) REFERENCES ediz,
  cost_nde NUMERIC(18,6),
  percent_nds NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  psum_curr_sprecl NUMERIC(18,6),
  cost_curr NUMERIC(18,6),
  dat_end TIMESTAMP
);
CREATE INDEX fin_ent_price_i1 ON fin_ent_price (fin_ent_raboty_id);

/* Work lines of accounts to customers and of enterprise orders; x is the order's marker. */
CREATE TABLE fin_ent_accounts_line (
  fin_ent_accounts_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_ent_accounts_doc_id NUMERIC(18,0) REFERENCES fin_ent_accounts_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  fin_ent_raboty_id NUMERIC(18,0) REFERENCES fin_ent_raboty,
  reg_num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  reg_dat TIMESTAMP,
  employes_id NUMERIC(18,0) REFERENCES employes,
  employes2_id NUMERIC(18,0) REFERENCES employes,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  cost NUMERIC(18,6),
  kol NUMERIC(18,6),
  psum NUMERIC(18,6),
  percent_nds NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  pay_dat TIMESTAMP,
  proizv_line_id NUMERIC(18,0),
  fin_order_id NUMERIC(18,0) REFERENCES fin_order,
  discount NUMERIC(18,6),
  cost_price NUMERIC(18,6),
  costmodified INTEGER,
  x INTEGER
);
CREATE INDEX fin_ent_accounts_line_i1 ON fin_ent_accounts_line (fin_ent_accounts_doc_id);
CREATE INDEX fin_ent_accounts_line_i2 ON fin_ent_accounts_line (fin_order_id);

/* Payments of cash accounts, one currency a line. */
CREATE TABLE fin_ent_accounts_doc_opl (
  fin_ent_accounts_doc_opl_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_ent_accounts_doc_id NUMERIC(18,0) REFERENCES fin_ent_accounts_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  currency_id NUMERIC(18,0) REFERENCES currency,
  psum_opl_curr NUMERIC(18,6),
  psum_opl_nde NUMERIC(18,6),
  course NUMERIC(18,6)
);
CREATE INDEX fin_ent_accounts_doc_opl_i1 ON fin_ent_accounts_doc_opl (fin_ent_accounts_doc_id);

/* Enterprise orders: the account they were billed into, and the extra charge instead of
   discounts. */
ALTER TABLE fin_order ADD accounts_id NUMERIC(18,0);
ALTER TABLE fin_order ADD extra INTEGER;

/* The references of the accounts to customers. */
ALTER TABLE fin_ent_accounts_doc ADD FOREIGN KEY (org_id) REFERENCES org;
ALTER TABLE fin_ent_accounts_doc ADD FOREIGN KEY (contract_id) REFERENCES fin_contract;
ALTER TABLE fin_ent_accounts_doc ADD FOREIGN KEY (money_control_id) REFERENCES money_control;
ALTER TABLE fin_ent_accounts_doc ADD FOREIGN KEY (pdr_id) REFERENCES pdr;
ALTER TABLE fin_ent_accounts_doc ADD FOREIGN KEY (base_nsi_purpose_id) REFERENCES base_nsi;
