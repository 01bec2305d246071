/* The finance domain model: reference books, contracts, the balance records and query, certificates,
   debt control and the documents of the airline side. */
/* Contracts (no parent; type_zap 1 once they have enclosures) and their enclosures (type_zap 0). */
CREATE TABLE fin_contract (
  contract_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  type_zap NUMBER(18,0),
  parent_id NUMBER(18,0),
  num NUMBER(18,6),
  dat DATE,
  name VARCHAR2(250),
  owner VARCHAR2(250),
  changetime DATE,
  org_id NUMBER(18,0) REFERENCES org,
  org_kontr_id NUMBER(18,0) REFERENCES org,
  text VARCHAR2(2000),
  dat_end DATE,
  condition_pay NUMBER(18,6),
  day_pay NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  psum NUMBER(18,6),
  dat_close DATE,
  rem VARCHAR2(250),
  num_contract VARCHAR2(250),
  fin_article_id NUMBER(18,0),
  formula_org VARCHAR2(250),
  dat_beg DATE,
  post_dat DATE,
  post_period NUMBER(2,0),
  post_day_posle_opl NUMBER(18,0),
  post_fine NUMBER(18,6),
  opl_dat DATE,
  opl_period NUMBER(2,0),
  opl_day_posle_post NUMBER(18,0),
  opl_fine NUMBER(18,6),
  psum_doc NUMBER(18,6),
  psum_opl NUMBER(18,6),
  psum_nds NUMBER(18,6),
  percent_nds NUMBER(18,6),
  psum_doc_podtv NUMBER(18,6),
  type_opl NUMBER(1,0)
);
CREATE INDEX fin_contract_i1 ON fin_contract (parent_id);
CREATE INDEX fin_contract_i2 ON fin_contract (org_kontr_id);

/* Enclosure marks of contracts, read by the enclosure test (no mapper writes them). */
CREATE TABLE fin_contract_enclosure (
  contract_id NUMBER(18,0),
  owner VARCHAR2(250)
);
CREATE INDEX fin_contract_enclosure_i1 ON fin_contract_enclosure (contract_id);

/* Services received: a tree of folders (type_zap 1) and elements under hierarchical codes. */
CREATE TABLE fin_raboty (
  fin_raboty_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  name VARCHAR2(250),
  kod VARCHAR2(20),
  type_zap NUMBER(18,0),
  znak NUMBER(18,0),
  short_name VARCHAR2(20),
  ediz_id NUMBER(18,0) REFERENCES ediz,
  parent_id NUMBER(18,0)
);
CREATE INDEX fin_raboty_i1 ON fin_raboty (parent_id);

/* Services rendered. */
CREATE TABLE fin_uslugi (
  fin_uslugi_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(500),
  ediz_id NUMBER(18,0) REFERENCES ediz,
  percent_nds NUMBER(18,6)
);

/* Priced services of the ticket office. */
CREATE TABLE scs_sp_uslugi (
  scs_sp_uslugi_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250),
  percent_nds NUMBER(18,6),
  percent_tax NUMBER(18,6),
  ediz_id NUMBER(18,0) REFERENCES ediz,
  psum NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency
);

/* Payment types, found by their short names. */
CREATE TABLE scs_type_pay (
  scs_type_pay_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  code NUMBER(5,0),
  short_name VARCHAR2(10),
  name VARCHAR2(250),
  type_add_inf NUMBER(18,6),
  date_close DATE,
  is_create_invoice NUMBER(1,0),
  is_confirm_pay NUMBER(1,0),
  type_kassa_check NUMBER(1,0)
);

/* Analytics items of the financial articles. */
CREATE TABLE fin_analytics (
  fin_analytics_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250),
  ftype VARCHAR2(250),
  fin_article_id NUMBER(18,0)
);

/* Services of the bank and cash task: a bank account (type_zap 0) or an accountable person (1) bound to a balance account. The key of a service is its id. */
CREATE TABLE bank_service (
  bank_service_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  currency_id NUMBER(18,0) REFERENCES currency,
  balance_article_id NUMBER(18,0),
  bank_acc_id NUMBER(18,0) REFERENCES org_bank_acc,
  type_zap NUMBER(10,0),
  mol_id NUMBER(18,0)
);
CREATE INDEX bank_service_i1 ON bank_service (bank_acc_id);

/* Own organisations with their trading parameters. */
CREATE TABLE main_org (
  main_org_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  org_id NUMBER(18,0) REFERENCES org,
  storage_num NUMBER(4,0),
  use_nds NUMBER(1,0),
  currency_id NUMBER(18,0) REFERENCES currency,
  type_message NUMBER(1,0),
  num_price VARCHAR2(32),
  num_price_opt VARCHAR2(32),
  course NUMBER(18,6),
  dostavka NUMBER(10,0),
  use_ved NUMBER(1,0)
);

/* Goods and materials: a tree of folders and items under their article numbers. */
CREATE TABLE tmc (
  tmc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  num VARCHAR2(250),
  short_name VARCHAR2(250),
  name VARCHAR2(250),
  type_zap NUMBER(10,0),
  ediz_id NUMBER(18,0),
  parent_id NUMBER(18,0),
  article_id NUMBER(18,0),
  average_cost VARCHAR2(1)
);
CREATE INDEX tmc_i1 ON tmc (parent_id);

/* Dictionaries of analytics of the accounting entries (root rows) and their items. */
CREATE TABLE wire_nsi (
  wire_nsi_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  parent_id NUMBER(18,0),
  kod VARCHAR2(250),
  name VARCHAR2(250),
  info VARCHAR2(250),
  id_in NUMBER(18,0),
  link_id NUMBER(18,0),
  not_active NUMBER(10,0),
  table_name VARCHAR2(250)
);
CREATE INDEX wire_nsi_i1 ON wire_nsi (parent_id);

/* Balance accounts (and financial articles) in the filters of navigation-tree nodes. */
CREATE TABLE fin_connected_filter (
  fin_connected_filter_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  balance_article_id NUMBER(18,0),
  num_tree NUMBER(10,0),
  fin_article_id NUMBER(18,0),
  filter_fin_article_id NUMBER(18,0)
);

/* Budget lines: four quarter sums of a financial article in a currency for a year. */
CREATE TABLE fin_smeta (
  smetal_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  fin_article_id NUMBER(18,0),
  currency_id NUMBER(18,0),
  years NUMBER(10,0),
  p_sum1 NUMBER(18,6),
  p_sum2 NUMBER(18,6),
  p_sum3 NUMBER(18,6),
  p_sum4 NUMBER(18,6)
);

/* Accounting certificates. */
CREATE TABLE fin_spravka_doc (
  spravka_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  info VARCHAR2(250)
);

/* Lines of the accounting certificates: a sum moved from the credit side (the _ob_ columns) to the debit side. */
CREATE TABLE fin_spravka_line (
  spravka_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  spravka_doc_id NUMBER(18,0),
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  currency_id NUMBER(18,0) REFERENCES currency,
  pr_balance NUMBER(5,0),
  psum NUMBER(18,6),
  psum_nde NUMBER(18,6),
  kurs NUMBER(18,6),
  org_id NUMBER(18,0) REFERENCES org,
  org_ob_id NUMBER(18,0) REFERENCES org,
  mol_sr_id NUMBER(18,0) REFERENCES employes,
  mol_ob_id NUMBER(18,0) REFERENCES employes,
  fin_contract_sr_id NUMBER(18,0) REFERENCES fin_contract,
  fin_contract_ob_id NUMBER(18,0) REFERENCES fin_contract,
  balance_article_sr_id NUMBER(18,0),
  balance_article_ob_id NUMBER(18,0),
  fin_article_id NUMBER(18,0),
  fin_article_ob_id NUMBER(18,0),
  fin_analitica_id NUMBER(18,0),
  fin_analitica_ob_id NUMBER(18,0),
  info VARCHAR2(250),
  info_ob VARCHAR2(250)
);
CREATE INDEX fin_spravka_line_i1 ON fin_spravka_line (spravka_doc_id);

/* Types of financial calculation (accounting operations). */
CREATE TABLE fin_type_calc (
  type_calc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  short_name VARCHAR2(20),
  kod NUMBER(18,6),
  info VARCHAR2(250),
  changetime DATE,
  owner VARCHAR2(32)
);

/* Price types. */
CREATE TABLE fin_type_cost (
  fin_type_cost_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250)
);

/* Balance records: a sum debited to one balance article (sr) and credited to another (ob). */
CREATE TABLE fin_balance (
  balance_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  primary_doc_detail_id NUMBER(18,0),
  primary_doc_article_id NUMBER(18,0),
  balance_article_sr_id NUMBER(18,0),
  balance_article_ob_id NUMBER(18,0),
  balance_setting_id NUMBER(18,0),
  currency_id NUMBER(18,0),
  org_id NUMBER(18,0),
  contract_id NUMBER(18,0),
  enclosure_id NUMBER(18,0),
  fin_article_id NUMBER(18,0),
  fin_analitica_id NUMBER(18,0),
  mol_id NUMBER(18,0),
  dat DATE,
  kurs NUMBER(18,6),
  psum_sr NUMBER(18,6),
  psum_ob NUMBER(18,6),
  psum_sr_nde NUMBER(18,6),
  psum_ob_nde NUMBER(18,6),
  doc_info VARCHAR2(250),
  doc_process VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX fin_balance_i1 ON fin_balance (primary_doc_detail_id);
CREATE INDEX fin_balance_i2 ON fin_balance (balance_article_sr_id, dat);
CREATE INDEX fin_balance_i3 ON fin_balance (balance_article_ob_id, dat);

/* Additional analytics items. */
CREATE TABLE fin_analitica (
  fin_analitica_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250),
  ftype VARCHAR2(250)
);
/* Debt-control records. */
CREATE TABLE money_control (
  money_control_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  parent_id NUMBER(18,0),
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  psum_account NUMBER(18,6),
  psum_opl NUMBER(18,6),
  psum_ost NUMBER(18,6),
  x NUMBER(18,6),
  org_id NUMBER(18,0) REFERENCES org,
  type_dk NUMBER(1,0),
  fine_dat_end DATE,
  fine NUMBER(18,6),
  fine_max NUMBER(18,6),
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  id_account NUMBER(18,0),
  table_name VARCHAR2(250),
  info VARCHAR2(250),
  num_doc VARCHAR2(250),
  dat_invoice DATE,
  org_sobstv_id NUMBER(18,0) REFERENCES org,
  type_opl NUMBER(1,0),
  changetime DATE,
  owner VARCHAR2(32),
  fin_article_id NUMBER(18,0),
  dat_opl DATE
);
CREATE INDEX money_control_i1 ON money_control (parent_id);
CREATE INDEX money_control_i2 ON money_control (org_id, type_dk);
CREATE INDEX money_control_i3 ON money_control (contract_id);

/* Penalty documents. */
CREATE TABLE fin_money_fine_doc (
  fin_money_fine_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  org_id NUMBER(18,0) REFERENCES org,
  info VARCHAR2(500),
  psum_invoice NUMBER(18,6),
  dat_invoice DATE,
  fine NUMBER(18,6),
  fine_dat DATE,
  fine_max NUMBER(18,6),
  doc_id NUMBER(18,0),
  num_invoice VARCHAR2(250),
  pr_doc NUMBER(10,0),
  psum_opl NUMBER(18,6),
  psum_fine NUMBER(18,6),
  money_control_id NUMBER(18,0) REFERENCES money_control
);
CREATE INDEX fin_money_fine_doc_i1 ON fin_money_fine_doc (doc_id);

/* Lines of the penalty documents. */
CREATE TABLE fin_money_fine_line (
  fin_money_fine_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  fin_money_fine_doc_id NUMBER(18,0) REFERENCES fin_money_fine_doc,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  org_id NUMBER(18,0) REFERENCES org,
  currency_id NUMBER(18,0) REFERENCES currency,
  money_doc_contract_id NUMBER(18,0),
  money_control_id NUMBER(18,0) REFERENCES money_control,
  dat_fine_beg DATE,
  fine_day NUMBER(18,6),
  fine NUMBER(18,6),
  psum_fine NUMBER(18,6),
  dat_opl DATE,
  psum_opl NUMBER(18,6),
  psum_fine_max NUMBER(18,6),
  psum_rest NUMBER(18,6)
);
CREATE INDEX fin_money_fine_line_i2 ON fin_money_fine_line (money_control_id);
CREATE INDEX fin_money_fine_line_i1 ON fin_money_fine_line (fin_money_fine_doc_id);

/* Primary documents: the uniform posting record made from a closed source document. */
CREATE TABLE fin_primary_doc (
  primary_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  doc_id NUMBER(18,0),
  flow_process_in_id NUMBER(18,0),
  status NUMBER(18,0),
  dat_reg DATE,
  num_reg NUMBER(18,6),
  dat DATE,
  num NUMBER(18,6),
  org_rec_id NUMBER(18,0),
  org_sup_id NUMBER(18,0),
  rem VARCHAR2(500),
  type_doc NUMBER(10,0),
  contract_id NUMBER(18,0),
  mol_tgt_id NUMBER(18,0),
  mol_src_id NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX fin_primary_doc_i1 ON fin_primary_doc (doc_id);
CREATE INDEX fin_primary_doc_i2 ON fin_primary_doc (dat_reg);

/* Lines of the primary documents: operation type, the two balance articles and the sums. */
CREATE TABLE fin_primary_doc_detail (
  primary_doc_detail_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  primary_doc_id NUMBER(18,0),
  primary_doc_article_id NUMBER(18,0),
  balance_article_sr_id NUMBER(18,0),
  balance_article_ob_id NUMBER(18,0),
  currency_id NUMBER(18,0),
  fin_article_id NUMBER(18,0),
  fin_analitica_id NUMBER(18,0),
  psum NUMBER(18,6),
  psum_uch NUMBER(18,6),
  psum_nds NUMBER(18,6),
  nalog1 NUMBER(18,6),
  nalog2 NUMBER(18,6),
  nalog3 NUMBER(18,6),
  nalog4 NUMBER(18,6),
  psum_nde NUMBER(18,6),
  psum_uch_nde NUMBER(18,6),
  psum_nds_nde NUMBER(18,6),
  nalog1_nde NUMBER(18,6),
  nalog2_nde NUMBER(18,6),
  nalog3_nde NUMBER(18,6),
  nalog4_nde NUMBER(18,6),
  psum2 NUMBER(18,6),
  psum2_nde NUMBER(18,6),
  psum3 NUMBER(18,6),
  psum3_nde NUMBER(18,6),
  info VARCHAR2(250),
  type_dk NUMBER(10,0),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX fin_primary_doc_detail_i1 ON fin_primary_doc_detail (primary_doc_id);

/* Operation types of the primary-document lines: a tree of folders (type_zap 1) and elements. */
CREATE TABLE fin_primary_doc_article (
  primary_doc_article_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  kod NUMBER(18,6),
  short_name VARCHAR2(20),
  name VARCHAR2(250),
  parent_id NUMBER(18,0),
  type_zap NUMBER(10,0),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX fin_primary_doc_article_i1 ON fin_primary_doc_article (parent_id);

/* Balance settings: per operation type of a calculation type, the two accounts and the formulas. */
CREATE TABLE fin_balance_setting (
  balance_setting_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  type_calc_id NUMBER(18,0),
  kod NUMBER(10,0),
  name VARCHAR2(250),
  short_name VARCHAR2(20),
  primary_doc_article_id NUMBER(18,0),
  balance_article_sr_id NUMBER(18,0),
  balance_article_ob_id NUMBER(18,0),
  formula_sr VARCHAR2(250),
  formula_ob VARCHAR2(250),
  znak VARCHAR2(5),
  type_dk NUMBER(10,0),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX fin_balance_setting_i1 ON fin_balance_setting (type_calc_id);

/* Balance rules: a business process bound to a balance setting. */
CREATE TABLE fin_balance_rule (
  balance_rule_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  flow_process_in_id NUMBER(18,0),
  balance_setting_id NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX fin_balance_rule_i1 ON fin_balance_rule (flow_process_in_id);

/* Reconciliation acts with an agent. */
CREATE TABLE act_sverki_doc (
  act_sverki_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  org_id NUMBER(18,0) REFERENCES org,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  dat_beg DATE,
  dat_end DATE,
  org_tree_id NUMBER(18,0) REFERENCES org_tree,
  dat_dolg_end DATE,
  info VARCHAR2(500),
  employes_id NUMBER(18,0) REFERENCES employes
);
CREATE INDEX act_sverki_doc_i1 ON act_sverki_doc (org_id, dat_end);

/* Lines of the reconciliation acts: invoices (a debt-control record), payments (a money-document line)
   and corrections. */
CREATE TABLE act_sverki_line (
  act_sverki_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  act_sverki_doc_id NUMBER(18,0) REFERENCES act_sverki_doc,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  money_control_id NUMBER(18,0) REFERENCES money_control,
  money_doc_contract_id NUMBER(18,0),
  money_doc_id NUMBER(18,0),
  info VARCHAR2(500),
  psum_account NUMBER(18,6),
  psum_account_nds NUMBER(18,6),
  percent_account_nds NUMBER(18,6),
  psum_opl_curr_dog NUMBER(18,6),
  psum_opl_curr NUMBER(18,6),
  currency_opl_id NUMBER(18,0) REFERENCES currency,
  currency_dog_id NUMBER(18,0) REFERENCES currency,
  course_opl_dog NUMBER(18,6),
  dat_line DATE,
  num_doc VARCHAR2(250),
  org_id NUMBER(18,0) REFERENCES org
);
CREATE INDEX act_sverki_line_i1 ON act_sverki_line (act_sverki_doc_id);

/* Turnover rows of the reconciliation acts, one per currency. */
CREATE TABLE act_sverki_doc_oborot (
  act_sverki_doc_oborot_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  act_sverki_doc_id NUMBER(18,0) REFERENCES act_sverki_doc,
  currency_id NUMBER(18,0) REFERENCES currency,
  org_id NUMBER(18,0) REFERENCES org,
  balance_in NUMBER(18,6),
  oborot_dt NUMBER(18,6),
  oborot_kt NUMBER(18,6),
  balance_out NUMBER(18,6)
);
CREATE INDEX act_sverki_doc_oborot_i1 ON act_sverki_doc_oborot (act_sverki_doc_id);

/* Money documents of cash and bank (the allocation documents and the conversions). */
CREATE TABLE fin_money_doc (
  money_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  numstr VARCHAR2(60),
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  psum NUMBER(18,6),
  psum_doc NUMBER(18,6),
  dat_wire DATE,
  org_sobstv_id NUMBER(18,0) REFERENCES org,
  fin_article_id NUMBER(18,0),
  psum_curr NUMBER(18,6),
  type_opl NUMBER(10,0),
  org_id NUMBER(18,0) REFERENCES org,
  rem VARCHAR2(2000),
  foundation VARCHAR2(250),
  mol_src_id NUMBER(18,0) REFERENCES employes,
  mol_tgt_id NUMBER(18,0) REFERENCES employes,
  parent_doc_id NUMBER(18,0),
  currency1_id NUMBER(18,0) REFERENCES currency,
  psum_nds NUMBER(18,6),
  course_to NUMBER(18,6),
  org_after_id NUMBER(18,0),
  bank_acc_org VARCHAR2(250),
  bank_kod_org NUMBER(18,6),
  bank_acc_org_id NUMBER(18,0) REFERENCES org_bank_acc,
  bank_acc_id NUMBER(18,0) REFERENCES org_bank_acc,
  pdr_src_id NUMBER(18,0) REFERENCES pdr,
  mol_src_status NUMBER(18,6),
  pdr_tgt_id NUMBER(18,0) REFERENCES pdr,
  mol_tgt_status NUMBER(18,6),
  rate_nds NUMBER(18,6),
  info_fio VARCHAR2(250),
  passport VARCHAR2(250),
  doc_id NUMBER(18,0),
  balance_article_id NUMBER(18,0),
  balance_article_mol_id NUMBER(18,0),
  fin_analytics_id NUMBER(18,0) REFERENCES fin_analytics,
  psum_ost NUMBER(18,6),
  fin_kassir_line_id NUMBER(18,0),
  distrib VARCHAR2(1),
  employes VARCHAR2(250),
  doc_id_pay NUMBER(18,0),
  x NUMBER(18,6),
  bank_com NUMBER(18,6),
  psum_bank_com NUMBER(18,6),
  money_doc_parent_id NUMBER(18,0)
);
CREATE INDEX fin_money_doc_i1 ON fin_money_doc (dat_wire);

/* Lines of the money documents: the payments of debt-control records and their movements. */
CREATE TABLE fin_money_doc_contract (
  money_doc_contract_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  money_doc_id NUMBER(18,0) REFERENCES fin_money_doc,
  money_control_id NUMBER(18,0) REFERENCES money_control,
  money_oborot_id NUMBER(18,0),
  fin_article_id NUMBER(18,0),
  dat DATE,
  psum_in NUMBER(18,6),
  psum_out NUMBER(18,6),
  changetime DATE,
  owner VARCHAR2(32),
  org_id NUMBER(18,0) REFERENCES org,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,10),
  psum_cur NUMBER(18,6),
  percent_nds NUMBER(18,6),
  psum_nds NUMBER(18,6),
  psum_money_control_in NUMBER(18,6),
  balance_article_id NUMBER(18,0),
  info VARCHAR2(250),
  add_info VARCHAR2(250),
  full_info VARCHAR2(2000),
  psum_ost NUMBER(18,6),
  type_opl NUMBER(10,0),
  summa_bank_percent NUMBER(18,6),
  parent_id NUMBER(18,0),
  psum_nde NUMBER(18,6),
  kurs_for_nde NUMBER(18,10),
  base_nsi_info_id NUMBER(18,0) REFERENCES base_nsi,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition
);
CREATE INDEX fin_money_doc_contract_i1 ON fin_money_doc_contract (money_doc_id);
CREATE INDEX fin_money_doc_contract_i2 ON fin_money_doc_contract (money_control_id);
CREATE INDEX fin_money_doc_contract_i3 ON fin_money_doc_contract (money_oborot_id);

/* The money turnover register: movements (pr_oborot 1) and stored rests (pr_oborot 0). */
CREATE TABLE fin_money_oborot (
  money_oborot_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  pr_oborot NUMBER(18,6),
  dat DATE,
  psum_in NUMBER(18,6),
  psum_out NUMBER(18,6),
  currency_id NUMBER(18,0),
  bank_racc_id NUMBER(18,0),
  pdr_id NUMBER(18,0),
  mol_id NUMBER(18,0),
  status_mol NUMBER(18,6),
  doc_id NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX fin_money_oborot_i1 ON fin_money_oborot (dat);
CREATE INDEX fin_money_oborot_i2 ON fin_money_oborot (doc_id);

/* Financial articles: a tree of income (znak 1) and expense (znak -1) items. */
CREATE TABLE fin_article (
  fin_article_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  znak NUMBER(10,0),
  parent_id NUMBER(18,0),
  type_zap NUMBER(10,0),
  kod VARCHAR2(250),
  name VARCHAR2(250),
  short_name VARCHAR2(250),
  owner VARCHAR2(250),
  changetime DATE,
  balance_article_id NUMBER(18,0)
);
CREATE INDEX fin_article_i1 ON fin_article (parent_id);

/* Services of the budget by financial article. */
CREATE TABLE fin_budget_article_service (
  fin_budget_article_service_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  fin_article_id NUMBER(18,0)
);

/* Balance articles (ledger accounts) and the accounts of the accounting entries. */
CREATE TABLE fin_balance_article (
  balance_article_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  short_name VARCHAR2(20),
  changetime DATE,
  owner VARCHAR2(32),
  type_bal NUMBER(5,0),
  type_zap NUMBER(5,0),
  parent_id NUMBER(18,0),
  kod VARCHAR2(250),
  accounts_owner VARCHAR2(250),
  account_gl_book VARCHAR2(6),
  account_kr_credit VARCHAR2(6),
  account_kr_debet VARCHAR2(6),
  currency VARCHAR2(1),
  an1_id NUMBER(18,0),
  an2_id NUMBER(18,0),
  an3_id NUMBER(18,0),
  an4_id NUMBER(18,0),
  an5_id NUMBER(18,0)
);
CREATE INDEX fin_balance_article_i1 ON fin_balance_article (parent_id);
/* Price types of the enterprise module, with their mark-ups and groups of organisations. */
CREATE TABLE fin_ent_type_cost (
  fin_ent_type_cost_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(50),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250),
  info VARCHAR2(250),
  percent_up NUMBER(18,4),
  type_cost NUMBER(1,0),
  is_base NUMBER(1,0),
  org_tree_id NUMBER(18,0) REFERENCES org_tree,
  round_to INTEGER
);

/* Kinds of discounts and mark-ups with their per cent or sum for a group of organisations. */
CREATE TABLE fin_discount_type (
  fin_discount_type_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  description VARCHAR2(250),
  discount_type INTEGER,
  percent NUMBER(18,6),
  psum NUMBER(18,6),
  org_tree_id NUMBER(18,0) REFERENCES org_tree
);

/* Foundation texts offered to money documents. */
CREATE TABLE fin_foundation (
  fin_foundation_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  kod VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE
);

/* The finance extension of the business process: its type of calculation and default article
   (flow_process_in is made by the flow schema, which runs first). */
ALTER TABLE flow_process_in ADD (type_calc_id NUMBER(18,0) REFERENCES fin_type_calc (type_calc_id));
ALTER TABLE flow_process_in ADD (fin_article_id NUMBER(18,0) REFERENCES fin_article (fin_article_id));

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
