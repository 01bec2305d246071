/* Exchange-rate difference documents: their currencies, accounts and difference lines, and
   the per-account service rows naming the counter-accounts. The document keeps status and
   process under the flow columns and once more as status_id and flow_proces_in_id. The
   analytics of a line are plain ids (-1 for a dimension the balances do not carry). */

CREATE TABLE fin_kurs_razn_doc (
  fin_kurs_razn_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  dat_pereshet TIMESTAMP,
  status_id NUMERIC(18,0),
  flow_proces_in_id NUMERIC(18,0)
);
CREATE INDEX fin_kurs_razn_doc_i1 ON fin_kurs_razn_doc (dat);

CREATE TABLE fin_kurs_razn_line (
  fin_kurs_razn_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_kurs_razn_doc_id NUMERIC(18,0) REFERENCES fin_kurs_razn_doc,
  dat TIMESTAMP,
  currency_id NUMERIC(18,0),
  org_id NUMERIC(18,0),
  contract_id NUMERIC(18,0),
  enclosure_id NUMERIC(18,0),
  fin_analitica_id NUMERIC(18,0),
  mol_id NUMERIC(18,0),
  primary_doc_article_id NUMERIC(18,0),
  pr_balance NUMERIC(5,0),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kurs NUMERIC(18,6),
  psum_curr_prev NUMERIC(18,6),
  psum_nde_prev NUMERIC(18,6),
  psum_nde_new NUMERIC(18,6),
  psum_nde_kurs_razn NUMERIC(18,6),
  balance_article_sr_id NUMERIC(18,0) REFERENCES fin_balance_article,
  balance_article_ob_id NUMERIC(18,0) REFERENCES fin_balance_article
);
CREATE INDEX fin_kurs_razn_line_i1 ON fin_kurs_razn_line (fin_kurs_razn_doc_id);

CREATE TABLE fin_kurs_razn_doc_curr (
  fin_kurs_razn_doc_curr_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  currency_id NUMERIC(18,0) REFERENCES currency,
  fin_kurs_razn_doc_id NUMERIC(18,0) REFERENCES fin_kurs_razn_doc
);
CREATE INDEX fin_kurs_razn_doc_curr_i1 ON fin_kurs_razn_doc_curr (fin_kurs_razn_doc_id);

CREATE TABLE fin_kurs_razn_doc_account (
  fin_kurs_razn_doc_account_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  balance_article_id NUMERIC(18,0) REFERENCES fin_balance_article,
  fin_kurs_razn_doc_id NUMERIC(18,0) REFERENCES fin_kurs_razn_doc
);
CREATE INDEX fin_kurs_razn_doc_account_i1 ON fin_kurs_razn_doc_account (fin_kurs_razn_doc_id);

CREATE TABLE fin_kurs_razn_service (
  fin_kurs_razn_service_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  balance_article_id NUMERIC(18,0) REFERENCES fin_balance_article,
  balance_article_sr_id NUMERIC(18,0) REFERENCES fin_balance_article,
  balance_article_ob_id NUMERIC(18,0) REFERENCES fin_balance_article,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pr_analit INTEGER
);
CREATE INDEX fin_kurs_razn_service_i1 ON fin_kurs_razn_service (balance_article_id);
