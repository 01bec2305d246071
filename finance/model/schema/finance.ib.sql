/* The finance domain model: reference books, contracts, the balance records and query, certificates,
   debt control and the documents of the airline side. */
/* Contracts (no parent; type_zap 1 once they have enclosures) and their enclosures (type_zap 0). */
CREATE TABLE fin_contract (
  contract_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  type_zap NUMERIC(18,0),
  parent_id NUMERIC(18,0),
  num NUMERIC(18,6),
  dat TIMESTAMP,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  org_id NUMERIC(18,0) REFERENCES org,
  org_kontr_id NUMERIC(18,0) REFERENCES org,
  text VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_end TIMESTAMP,
  condition_pay NUMERIC(18,6),
  day_pay NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  psum NUMERIC(18,6),
  dat_close TIMESTAMP,
  rem VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_contract VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_article_id NUMERIC(18,0),
  formula_org VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_beg TIMESTAMP,
  post_dat TIMESTAMP,
  post_period NUMERIC(2,0),
  post_day_posle_opl NUMERIC(18,0),
  post_fine NUMERIC(18,6),
  opl_dat TIMESTAMP,
  opl_period NUMERIC(2,0),
  opl_day_posle_post NUMERIC(18,0),
  opl_fine NUMERIC(18,6),
  psum_doc NUMERIC(18,6),
  psum_opl NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  percent_nds NUMERIC(18,6),
  psum_doc_podtv NUMERIC(18,6),
  type_opl NUMERIC(1,0)
);
CREATE INDEX fin_contract_i1 ON fin_contract (parent_id);
CREATE INDEX fin_contract_i2 ON fin_contract (org_kontr_id);

/* Enclosure marks of contracts, read by the enclosure test (no mapper writes them). */
CREATE TABLE fin_contract_enclosure (
  contract_id NUMERIC(18,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX fin_contract_enclosure_i1 ON fin_contract_enclosure (contract_id);

/* Services received: a tree of folders (type_zap 1) and elements under hierarchical codes. */
CREATE TABLE fin_raboty (
  fin_raboty_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kod VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_zap NUMERIC(18,0),
  znak NUMERIC(18,0),
  short_name VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ediz_id NUMERIC(18,0) REFERENCES ediz,
  parent_id NUMERIC(18,0)
);
CREATE INDEX fin_raboty_i1 ON fin_raboty (parent_id);

/* Services rendered. */
CREATE TABLE fin_uslugi (
  fin_uslugi_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ediz_id NUMERIC(18,0) REFERENCES ediz,
  percent_nds NUMERIC(18,6)
);

/* Priced services of the ticket office. */
CREATE TABLE scs_sp_uslugi (
  scs_sp_uslugi_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  percent_nds NUMERIC(18,6),
  percent_tax NUMERIC(18,6),
  ediz_id NUMERIC(18,0) REFERENCES ediz,
  psum NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency
);

/* Payment types, found by their short names. */
CREATE TABLE scs_type_pay (
  scs_type_pay_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  code NUMERIC(5,0),
  short_name VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_add_inf NUMERIC(18,6),
  date_close TIMESTAMP,
  is_create_invoice NUMERIC(1,0),
  is_confirm_pay NUMERIC(1,0),
  type_kassa_check NUMERIC(1,0)
);

/* Analytics items of the financial articles. */
CREATE TABLE fin_analytics (
  fin_analytics_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ftype VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_article_id NUMERIC(18,0)
);

/* Services of the bank and cash task: a bank account (type_zap 0) or an accountable person (1) bound to a balance account. The key of a service is its id. */
CREATE TABLE bank_service (
  bank_service_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  currency_id NUMERIC(18,0) REFERENCES currency,
  balance_article_id NUMERIC(18,0),
  bank_acc_id NUMERIC(18,0) REFERENCES org_bank_acc,
  type_zap INTEGER,
  mol_id NUMERIC(18,0)
);
CREATE INDEX bank_service_i1 ON bank_service (bank_acc_id);

/* Own organisations with their trading parameters. */
CREATE TABLE main_org (
  main_org_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_id NUMERIC(18,0) REFERENCES org,
  storage_num NUMERIC(4,0),
  use_nds NUMERIC(1,0),
  currency_id NUMERIC(18,0) REFERENCES currency,
  type_message NUMERIC(1,0),
  num_price VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_price_opt VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  course NUMERIC(18,6),
  dostavka INTEGER,
  use_ved NUMERIC(1,0)
);

/* Goods and materials: a tree of folders and items under their article numbers. */
CREATE TABLE tmc (
  tmc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  short_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_zap INTEGER,
  ediz_id NUMERIC(18,0),
  parent_id NUMERIC(18,0),
  article_id NUMERIC(18,0),
  average_cost VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX tmc_i1 ON tmc (parent_id);

/* Dictionaries of analytics of the accounting entries (root rows) and their items. */
CREATE TABLE wire_nsi (
  wire_nsi_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  parent_id NUMERIC(18,0),
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  id_in NUMERIC(18,0),
  link_id NUMERIC(18,0),
  not_active INTEGER,
  table_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX wire_nsi_i1 ON wire_nsi (parent_id);

/* Balance accounts (and financial articles) in the filters of navigation-tree nodes. */
CREATE TABLE fin_connected_filter (
  fin_connected_filter_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  balance_article_id NUMERIC(18,0),
  num_tree INTEGER,
  fin_article_id NUMERIC(18,0),
  filter_fin_article_id NUMERIC(18,0)
);

/* Budget lines: four quarter sums of a financial article in a currency for a year. */
CREATE TABLE fin_smeta (
  smetal_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_article_id NUMERIC(18,0),
  currency_id NUMERIC(18,0),
  years INTEGER,
  p_sum1 NUMERIC(18,6),
  p_sum2 NUMERIC(18,6),
  p_sum3 NUMERIC(18,6),
  p_sum4 NUMERIC(18,6)
);

/* Accounting certificates. */
CREATE TABLE fin_spravka_doc (
  spravka_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* Lines of the accounting certificates: a sum moved from the credit side (the _ob_ columns) to the debit side. */
CREATE TABLE fin_spravka_line (
  spravka_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  spravka_doc_id NUMERIC(18,0),
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  currency_id NUMERIC(18,0) REFERENCES currency,
  pr_balance NUMERIC(5,0),
  psum NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  kurs NUMERIC(18,6),
  org_id NUMERIC(18,0) REFERENCES org,
  org_ob_id NUMERIC(18,0) REFERENCES org,
  mol_sr_id NUMERIC(18,0) REFERENCES employes,
  mol_ob_id NUMERIC(18,0) REFERENCES employes,
  fin_contract_sr_id NUMERIC(18,0) REFERENCES fin_contract,
  fin_contract_ob_id NUMERIC(18,0) REFERENCES fin_contract,
  balance_article_sr_id NUMERIC(18,0),
  balance_article_ob_id NUMERIC(18,0),
  fin_article_id NUMERIC(18,0),
  fin_article_ob_id NUMERIC(18,0),
  fin_analitica_id NUMERIC(18,0),
  fin_analitica_ob_id NUMERIC(18,0),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info_ob VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX fin_spravka_line_i1 ON fin_spravka_line (spravka_doc_id);

/* Types of financial calculation (accounting operations). */
CREATE TABLE fin_type_calc (
  type_calc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  short_name VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kod NUMERIC(18,6),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* Price types. */
CREATE TABLE fin_type_cost (
  fin_type_cost_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* Balance records: a sum debited to one balance article (sr) and credited to another (ob). */
CREATE TABLE fin_balance (
  balance_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  primary_doc_detail_id NUMERIC(18,0),
  primary_doc_article_id NUMERIC(18,0),
  balance_article_sr_id NUMERIC(18,0),
  balance_article_ob_id NUMERIC(18,0),
  balance_setting_id NUMERIC(18,0),
  currency_id NUMERIC(18,0),
  org_id NUMERIC(18,0),
  contract_id NUMERIC(18,0),
  enclosure_id NUMERIC(18,0),
  fin_article_id NUMERIC(18,0),
  fin_analitica_id NUMERIC(18,0),
  mol_id NUMERIC(18,0),
  dat TIMESTAMP,
  kurs NUMERIC(18,6),
  psum_sr NUMERIC(18,6),
  psum_ob NUMERIC(18,6),
  psum_sr_nde NUMERIC(18,6),
  psum_ob_nde NUMERIC(18,6),
  doc_info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  doc_process VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX fin_balance_i1 ON fin_balance (primary_doc_detail_id);
CREATE INDEX fin_balance_i2 ON fin_balance (balance_article_sr_id, dat);
CREATE INDEX fin_balance_i3 ON fin_balance (balance_article_ob_id, dat);

/* Additional analytics items. */
CREATE TABLE fin_analitica (
  fin_analitica_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ftype VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
/* Debt-control records. */
CREATE TABLE money_control (
  money_control_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  parent_id NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  psum_account NUMERIC(18,6),
  psum_opl NUMERIC(18,6),
  psum_ost NUMERIC(18,6),
  x NUMERIC(18,6),
  org_id NUMERIC(18,0) REFERENCES org,
  type_dk NUMERIC(1,0),
  fine_dat_end TIMESTAMP,
  fine NUMERIC(18,6),
  fine_max NUMERIC(18,6),
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  id_account NUMERIC(18,0),
  table_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_doc VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_invoice TIMESTAMP,
  org_sobstv_id NUMERIC(18,0) REFERENCES org,
  type_opl NUMERIC(1,0),
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_article_id NUMERIC(18,0),
  dat_opl TIMESTAMP
);
CREATE INDEX money_control_i1 ON money_control (parent_id);
CREATE INDEX money_control_i2 ON money_control (org_id, type_dk);
CREATE INDEX money_control_i3 ON money_control (contract_id);

/* Penalty documents. */
CREATE TABLE fin_money_fine_doc (
  fin_money_fine_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  org_id NUMERIC(18,0) REFERENCES org,
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum_invoice NUMERIC(18,6),
  dat_invoice TIMESTAMP,
  fine NUMERIC(18,6),
  fine_dat TIMESTAMP,
  fine_max NUMERIC(18,6),
  doc_id NUMERIC(18,0),
  num_invoice VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pr_doc INTEGER,
  psum_opl NUMERIC(18,6),
  psum_fine NUMERIC(18,6),
  money_control_id NUMERIC(18,0) REFERENCES money_control
);
CREATE INDEX fin_money_fine_doc_i1 ON fin_money_fine_doc (doc_id);

/* Lines of the penalty documents. */
CREATE TABLE fin_money_fine_line (
  fin_money_fine_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_money_fine_doc_id NUMERIC(18,0) REFERENCES fin_money_fine_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  org_id NUMERIC(18,0) REFERENCES org,
  currency_id NUMERIC(18,0) REFERENCES currency,
  money_doc_contract_id NUMERIC(18,0),
  money_control_id NUMERIC(18,0) REFERENCES money_control,
  dat_fine_beg TIMESTAMP,
  fine_day NUMERIC(18,6),
  fine NUMERIC(18,6),
  psum_fine NUMERIC(18,6),
  dat_opl TIMESTAMP,
  psum_opl NUMERIC(18,6),
  psum_fine_max NUMERIC(18,6),
  psum_rest NUMERIC(18,6)
);
CREATE INDEX fin_money_fine_line_i2 ON fin_money_fine_line (money_control_id);
CREATE INDEX fin_money_fine_line_i1 ON fin_money_fine_line (fin_money_fine_doc_id);

/* Primary documents: the uniform posting record made from a closed source document. */
CREATE TABLE fin_primary_doc (
  primary_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  doc_id NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0),
  status NUMERIC(18,0),
  dat_reg TIMESTAMP,
  num_reg NUMERIC(18,6),
  dat TIMESTAMP,
  num NUMERIC(18,6),
  org_rec_id NUMERIC(18,0),
  org_sup_id NUMERIC(18,0),
  rem VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_doc INTEGER,
  contract_id NUMERIC(18,0),
  mol_tgt_id NUMERIC(18,0),
  mol_src_id NUMERIC(18,0),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX fin_primary_doc_i1 ON fin_primary_doc (doc_id);
CREATE INDEX fin_primary_doc_i2 ON fin_primary_doc (dat_reg);

/* Lines of the primary documents: operation type, the two balance articles and the sums. */
CREATE TABLE fin_primary_doc_detail (
  primary_doc_detail_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  primary_doc_id NUMERIC(18,0),
  primary_doc_article_id NUMERIC(18,0),
  balance_article_sr_id NUMERIC(18,0),
  balance_article_ob_id NUMERIC(18,0),
  currency_id NUMERIC(18,0),
  fin_article_id NUMERIC(18,0),
  fin_analitica_id NUMERIC(18,0),
  psum NUMERIC(18,6),
  psum_uch NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  nalog1 NUMERIC(18,6),
  nalog2 NUMERIC(18,6),
  nalog3 NUMERIC(18,6),
  nalog4 NUMERIC(18,6),
  psum_nde NUMERIC(18,6),
  psum_uch_nde NUMERIC(18,6),
  psum_nds_nde NUMERIC(18,6),
  nalog1_nde NUMERIC(18,6),
  nalog2_nde NUMERIC(18,6),
  nalog3_nde NUMERIC(18,6),
  nalog4_nde NUMERIC(18,6),
  psum2 NUMERIC(18,6),
  psum2_nde NUMERIC(18,6),
  psum3 NUMERIC(18,6),
  psum3_nde NUMERIC(18,6),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_dk INTEGER,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX fin_primary_doc_detail_i1 ON fin_primary_doc_detail (primary_doc_id);

/* Operation types of the primary-document lines: a tree of folders (type_zap 1) and elements. */
CREATE TABLE fin_primary_doc_article (
  primary_doc_article_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  kod NUMERIC(18,6),
  short_name VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  parent_id NUMERIC(18,0),
  type_zap INTEGER,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX fin_primary_doc_article_i1 ON fin_primary_doc_article (parent_id);

/* Balance settings: per operation type of a calculation type, the two accounts and the formulas. */
CREATE TABLE fin_balance_setting (
  balance_setting_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  type_calc_id NUMERIC(18,0),
  kod INTEGER,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  short_name VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  primary_doc_article_id NUMERIC(18,0),
  balance_article_sr_id NUMERIC(18,0),
  balance_article_ob_id NUMERIC(18,0),
  formula_sr VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  formula_ob VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  znak VARCHAR(5) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_dk INTEGER,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX fin_balance_setting_i1 ON fin_balance_setting (type_calc_id);

/* Balance rules: a business process bound to a balance setting. */
CREATE TABLE fin_balance_rule (
  balance_rule_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  flow_process_in_id NUMERIC(18,0),
  balance_setting_id NUMERIC(18,0),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX fin_balance_rule_i1 ON fin_balance_rule (flow_process_in_id);

/* Reconciliation acts with an agent. */
CREATE TABLE act_sverki_doc (
  act_sverki_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  org_id NUMERIC(18,0) REFERENCES org,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP,
  org_tree_id NUMERIC(18,0) REFERENCES org_tree,
  dat_dolg_end TIMESTAMP,
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  employes_id NUMERIC(18,0) REFERENCES employes
);
CREATE INDEX act_sverki_doc_i1 ON act_sverki_doc (org_id, dat_end);

/* Lines of the reconciliation acts: invoices (a debt-control record), payments (a money-document line)
   and corrections. */
CREATE TABLE act_sverki_line (
  act_sverki_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  act_sverki_doc_id NUMERIC(18,0) REFERENCES act_sverki_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  money_control_id NUMERIC(18,0) REFERENCES money_control,
  money_doc_contract_id NUMERIC(18,0),
  money_doc_id NUMERIC(18,0),
  info VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum_account NUMERIC(18,6),
  psum_account_nds NUMERIC(18,6),
  percent_account_nds NUMERIC(18,6),
  psum_opl_curr_dog NUMERIC(18,6),
  psum_opl_curr NUMERIC(18,6),
  currency_opl_id NUMERIC(18,0) REFERENCES currency,
  currency_dog_id NUMERIC(18,0) REFERENCES currency,
  course_opl_dog NUMERIC(18,6),
  dat_line TIMESTAMP,
  num_doc VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_id NUMERIC(18,0) REFERENCES org
);
CREATE INDEX act_sverki_line_i1 ON act_sverki_line (act_sverki_doc_id);

/* Turnover rows of the reconciliation acts, one per currency. */
CREATE TABLE act_sverki_doc_oborot (
  act_sverki_doc_oborot_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  act_sverki_doc_id NUMERIC(18,0) REFERENCES act_sverki_doc,
  currency_id NUMERIC(18,0) REFERENCES currency,
  org_id NUMERIC(18,0) REFERENCES org,
  balance_in NUMERIC(18,6),
  oborot_dt NUMERIC(18,6),
  oborot_kt NUMERIC(18,6),
  balance_out NUMERIC(18,6)
);
CREATE INDEX act_sverki_doc_oborot_i1 ON act_sverki_doc_oborot (act_sverki_doc_id);

/* Money documents of cash and bank (the allocation documents and the conversions). */
CREATE TABLE fin_money_doc (
  money_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  numstr VARCHAR(60) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  psum NUMERIC(18,6),
  psum_doc NUMERIC(18,6),
  dat_wire TIMESTAMP,
  org_sobstv_id NUMERIC(18,0) REFERENCES org,
  fin_article_id NUMERIC(18,0),
  psum_curr NUMERIC(18,6),
  type_opl INTEGER,
  org_id NUMERIC(18,0) REFERENCES org,
  rem VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  foundation VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  mol_src_id NUMERIC(18,0) REFERENCES employes,
  mol_tgt_id NUMERIC(18,0) REFERENCES employes,
  parent_doc_id NUMERIC(18,0),
  currency1_id NUMERIC(18,0) REFERENCES currency,
  psum_nds NUMERIC(18,6),
  course_to NUMERIC(18,6),
  org_after_id NUMERIC(18,0),
  bank_acc_org VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  bank_kod_org NUMERIC(18,6),
  bank_acc_org_id NUMERIC(18,0) REFERENCES org_bank_acc,
  bank_acc_id NUMERIC(18,0) REFERENCES org_bank_acc,
  pdr_src_id NUMERIC(18,0) REFERENCES pdr,
  mol_src_status NUMERIC(18,6),
  pdr_tgt_id NUMERIC(18,0) REFERENCES pdr,
  mol_tgt_status NUMERIC(18,6),
  rate_nds NUMERIC(18,6),
  info_fio VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  passport VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  doc_id NUMERIC(18,0),
  balance_article_id NUMERIC(18,0),
  balance_article_mol_id NUMERIC(18,0),
  fin_analytics_id NUMERIC(18,0) REFERENCES fin_analytics,
  psum_ost NUMERIC(18,6),
  fin_kassir_line_id NUMERIC(18,0),
  distrib VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  employes VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  doc_id_pay NUMERIC(18,0),
  x NUMERIC(18,6),
  bank_com NUMERIC(18,6),
  psum_bank_com NUMERIC(18,6),
  money_doc_parent_id NUMERIC(18,0)
);
CREATE INDEX fin_money_doc_i1 ON fin_money_doc (dat_wire);

/* Lines of the money documents: the payments of debt-control records and their movements. */
CREATE TABLE fin_money_doc_contract (
  money_doc_contract_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  money_doc_id NUMERIC(18,0) REFERENCES fin_money_doc,
  money_control_id NUMERIC(18,0) REFERENCES money_control,
  money_oborot_id NUMERIC(18,0),
  fin_article_id NUMERIC(18,0),
  dat TIMESTAMP,
  psum_in NUMERIC(18,6),
  psum_out NUMERIC(18,6),
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_id NUMERIC(18,0) REFERENCES org,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,10),
  psum_cur NUMERIC(18,6),
  percent_nds NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  psum_money_control_in NUMERIC(18,6),
  balance_article_id NUMERIC(18,0),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  add_info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  full_info VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum_ost NUMERIC(18,6),
  type_opl INTEGER,
  summa_bank_percent NUMERIC(18,6),
  parent_id NUMERIC(18,0),
  psum_nde NUMERIC(18,6),
  kurs_for_nde NUMERIC(18,10),
  base_nsi_info_id NUMERIC(18,0) REFERENCES base_nsi,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition
);
CREATE INDEX fin_money_doc_contract_i1 ON fin_money_doc_contract (money_doc_id);
CREATE INDEX fin_money_doc_contract_i2 ON fin_money_doc_contract (money_control_id);
CREATE INDEX fin_money_doc_contract_i3 ON fin_money_doc_contract (money_oborot_id);

/* The money turnover register: movements (pr_oborot 1) and stored rests (pr_oborot 0). */
CREATE TABLE fin_money_oborot (
  money_oborot_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  pr_oborot NUMERIC(18,6),
  dat TIMESTAMP,
  psum_in NUMERIC(18,6),
  psum_out NUMERIC(18,6),
  currency_id NUMERIC(18,0),
  bank_racc_id NUMERIC(18,0),
  pdr_id NUMERIC(18,0),
  mol_id NUMERIC(18,0),
  status_mol NUMERIC(18,6),
  doc_id NUMERIC(18,0),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX fin_money_oborot_i1 ON fin_money_oborot (dat);
CREATE INDEX fin_money_oborot_i2 ON fin_money_oborot (doc_id);

/* Financial articles: a tree of income (znak 1) and expense (znak -1) items. */
CREATE TABLE fin_article (
  fin_article_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  znak INTEGER,
  parent_id NUMERIC(18,0),
  type_zap INTEGER,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  short_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  balance_article_id NUMERIC(18,0)
);
CREATE INDEX fin_article_i1 ON fin_article (parent_id);

/* Services of the budget by financial article. */
CREATE TABLE fin_budget_article_service (
  fin_budget_article_service_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  fin_article_id NUMERIC(18,0)
);

/* Balance articles (ledger accounts) and the accounts of the accounting entries. */
CREATE TABLE fin_balance_article (
  balance_article_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  short_name VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_bal NUMERIC(5,0),
  type_zap NUMERIC(5,0),
  parent_id NUMERIC(18,0),
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  accounts_owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  account_gl_book VARCHAR(6) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  account_kr_credit VARCHAR(6) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  account_kr_debet VARCHAR(6) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  currency VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  an1_id NUMERIC(18,0),
  an2_id NUMERIC(18,0),
  an3_id NUMERIC(18,0),
  an4_id NUMERIC(18,0),
  an5_id NUMERIC(18,0)
);
CREATE INDEX fin_balance_article_i1 ON fin_balance_article (parent_id);
/* Price types of the enterprise module, with their mark-ups and groups of organisations. */
CREATE TABLE fin_ent_type_cost (
  fin_ent_type_cost_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  percent_up NUMERIC(18,4),
  type_cost NUMERIC(1,0),
  is_base NUMERIC(1,0),
  org_tree_id NUMERIC(18,0) REFERENCES org_tree,
  round_to INTEGER
);

/* Kinds of discounts and mark-ups with their per cent or sum for a group of organisations. */
CREATE TABLE fin_discount_type (
  fin_discount_type_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  description VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  discount_type INTEGER,
  percent NUMERIC(18,6),
  psum NUMERIC(18,6),
  org_tree_id NUMERIC(18,0) REFERENCES org_tree
);

/* Foundation texts offered to money documents. */
CREATE TABLE fin_foundation (
  fin_foundation_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* The finance extension of the business process: its type of calculation and default article
   (flow_process_in is made by the flow schema, which runs first). */
ALTER TABLE flow_process_in ADD type_calc_id NUMERIC(18,0) REFERENCES fin_type_calc (type_calc_id);
ALTER TABLE flow_process_in ADD fin_article_id NUMERIC(18,0) REFERENCES fin_article (fin_article_id);

/* References to the tables made further down, and of the trees to their parents. */
ALTER TABLE fin_balance_article ADD FOREIGN KEY (parent_id) REFERENCES fin_balance_article;
ALTER TABLE fin_raboty ADD FOREIGN KEY (parent_id) REFERENCES fin_raboty;

/* References of the tables made before to the tables made further down in this script. */
ALTER TABLE act_sverki_line ADD FOREIGN KEY (money_doc_contract_id) REFERENCES fin_money_doc_contract;
ALTER TABLE act_sverki_line ADD FOREIGN KEY (money_doc_id) REFERENCES fin_money_doc;
ALTER TABLE fin_analytics ADD FOREIGN KEY (fin_article_id) REFERENCES fin_article;
ALTER TABLE fin_money_doc_contract ADD FOREIGN KEY (balance_article_id) REFERENCES fin_balance_article;
ALTER TABLE fin_money_doc_contract ADD FOREIGN KEY (fin_article_id) REFERENCES fin_article;
ALTER TABLE fin_money_fine_line ADD FOREIGN KEY (money_doc_contract_id) REFERENCES fin_money_doc_contract;

/* References to the articles, balance articles and analytics made further down. */
ALTER TABLE bank_service ADD FOREIGN KEY (balance_article_id) REFERENCES fin_balance_article;
ALTER TABLE fin_contract ADD FOREIGN KEY (fin_article_id) REFERENCES fin_article;
ALTER TABLE fin_spravka_line ADD FOREIGN KEY (balance_article_ob_id) REFERENCES fin_balance_article;
ALTER TABLE fin_spravka_line ADD FOREIGN KEY (balance_article_sr_id) REFERENCES fin_balance_article;
ALTER TABLE fin_spravka_line ADD FOREIGN KEY (fin_analitica_id) REFERENCES fin_analitica;
ALTER TABLE fin_spravka_line ADD FOREIGN KEY (fin_analitica_ob_id) REFERENCES fin_analitica;
ALTER TABLE fin_spravka_line ADD FOREIGN KEY (fin_article_id) REFERENCES fin_article;
ALTER TABLE fin_spravka_line ADD FOREIGN KEY (fin_article_ob_id) REFERENCES fin_article;

/* References of the money documents and debt-control records to the tables made further down and to their parent documents. */
ALTER TABLE fin_money_doc ADD FOREIGN KEY (balance_article_id) REFERENCES fin_balance_article;
ALTER TABLE fin_money_doc ADD FOREIGN KEY (balance_article_mol_id) REFERENCES fin_balance_article;
ALTER TABLE fin_money_doc ADD FOREIGN KEY (fin_article_id) REFERENCES fin_article;
ALTER TABLE fin_money_doc ADD FOREIGN KEY (money_doc_parent_id) REFERENCES fin_money_doc;
ALTER TABLE money_control ADD FOREIGN KEY (fin_article_id) REFERENCES fin_article;
