/* Exchange-rate difference documents: their currencies, accounts and difference lines, and
   the per-account service rows naming the counter-accounts. The document keeps status and
   process under the flow columns and once more as status_id and flow_proces_in_id. The
   analytics of a line are plain ids (-1 for a dimension the balances do not carry). */

CREATE TABLE fin_kurs_razn_doc (
  fin_kurs_razn_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  dat_pereshet DATE,
  status_id NUMBER(18,0),
  flow_proces_in_id NUMBER(18,0)
);
CREATE INDEX fin_kurs_razn_doc_i1 ON fin_kurs_razn_doc (dat);

CREATE TABLE fin_kurs_razn_line (
  fin_kurs_razn_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  fin_kurs_razn_doc_id NUMBER(18,0) REFERENCES fin_kurs_razn_doc,
  dat DATE,
  currency_id NUMBER(18,0),
  org_id NUMBER(18,0),
  contract_id NUMBER(18,0),
  enclosure_id NUMBER(18,0),
  fin_analitica_id NUMBER(18,0),
  mol_id NUMBER(18,0),
  primary_doc_article_id NUMBER(18,0),
  pr_balance NUMBER(5,0),
  info VARCHAR2(250),
  kurs NUMBER(18,6),
  psum_curr_prev NUMBER(18,6),
  psum_nde_prev NUMBER(18,6),
  psum_nde_new NUMBER(18,6),
  psum_nde_kurs_razn NUMBER(18,6),
  balance_article_sr_id NUMBER(18,0) REFERENCES fin_balance_article,
  balance_article_ob_id NUMBER(18,0) REFERENCES fin_balance_article
);
CREATE INDEX fin_kurs_razn_line_i1 ON fin_kurs_razn_line (fin_kurs_razn_doc_id);

CREATE TABLE fin_kurs_razn_doc_curr (
  fin_kurs_razn_doc_curr_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  currency_id NUMBER(18,0) REFERENCES currency,
  fin_kurs_razn_doc_id NUMBER(18,0) REFERENCES fin_kurs_razn_doc
);
CREATE INDEX fin_kurs_razn_doc_curr_i1 ON fin_kurs_razn_doc_curr (fin_kurs_razn_doc_id);

CREATE TABLE fin_kurs_razn_doc_account (
  fin_kurs_razn_doc_account_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  balance_article_id NUMBER(18,0) REFERENCES fin_balance_article,
  fin_kurs_razn_doc_id NUMBER(18,0) REFERENCES fin_kurs_razn_doc
);
CREATE INDEX fin_kurs_razn_doc_account_i1 ON fin_kurs_razn_doc_account (fin_kurs_razn_doc_id);

CREATE TABLE fin_kurs_razn_service (
  fin_kurs_razn_service_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  balance_article_id NUMBER(18,0) REFERENCES fin_balance_article,
  balance_article_sr_id NUMBER(18,0) REFERENCES fin_balance_article,
  balance_article_ob_id NUMBER(18,0) REFERENCES fin_balance_article,
  info VARCHAR2(250),
  pr_analit INTEGER
);
CREATE INDEX fin_kurs_razn_service_i1 ON fin_kurs_razn_service (balance_article_id);
