/* The tables of the staff documents (powers of attorney, business trips) and of the enterprise
   module: works, discounts, service contracts, agreed prices and accounts to customers. */

/* Powers of attorney: the employee who receives goods, the identity document and the supplier. */
CREATE TABLE fin_dover_doc (
  fin_dover_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  dat_end DATE,
  org_potreb_id NUMBER(18,0) REFERENCES org,
  org_plat_id NUMBER(18,0) REFERENCES org,
  bank_acc_id NUMBER(18,0) REFERENCES org_bank_acc,
  mol_id NUMBER(18,0) REFERENCES employes,
  pasport_serie VARCHAR2(250),
  pasport_num VARCHAR2(250),
  pasport_dat_vyd DATE,
  pasport_vydan VARCHAR2(250),
  org_kontr_id NUMBER(18,0) REFERENCES org,
  name_doc VARCHAR2(500)
);

/* The goods lines of powers of attorney. */
CREATE TABLE fin_dover_line (
  fin_dover_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  fin_dover_doc_id NUMBER(18,0) REFERENCES fin_dover_doc,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  name_tmc VARCHAR2(500),
  kol NUMBER(18,6),
  ediz_id NUMBER(18,0) REFERENCES ediz
);
CREATE INDEX fin_dover_line_i1 ON fin_dover_line (fin_dover_doc_id);

/* Business trips: exactly the columns of the trip certificate, no lines. */
CREATE TABLE fin_komandirovka_doc (
  fin_komandirovka_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  status NUMBER(18,0),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  num NUMBER(18,6),
  dat DATE,
  pdr_id NUMBER(18,0) REFERENCES pdr,
  post_id NUMBER(18,0) REFERENCES post,
  mol_id NUMBER(18,0) REFERENCES employes,
  org_id NUMBER(18,0) REFERENCES org,
  city_id NUMBER(18,0) REFERENCES city,
  dat_beg DATE,
  dat_end DATE,
  info_kom VARCHAR2(500),
  prikaz_num VARCHAR2(250),
  prikaz_dat DATE,
  info_doc VARCHAR2(500),
  country_id NUMBER(18,0) REFERENCES country
);

/* Types of works of the enterprise module with their discount switches. */
CREATE TABLE fin_ent_type_raboty (
  fin_ent_type_raboty_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(500),
  fin_discount_type_id NUMBER(18,0),
  discount_1 INTEGER,
  discount_2 INTEGER,
  extra INTEGER
);

/* Works billed to customers; codes need not be unique. */
CREATE TABLE fin_ent_raboty (
  fin_ent_raboty_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  ediz_id NUMBER(18,0) REFERENCES ediz,
  name VARCHAR2(500),
  is_reg NUMBER(1,0),
  short_name VARCHAR2(250),
  fin_ent_type_raboty_id NUMBER(18,0) REFERENCES fin_ent_type_raboty
);

/* Quantity discounts of works. */
CREATE TABLE fin_ent_discount_ref (
  fin_ent_discount_ref_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  fin_discount_type_id NUMBER(18,0) REFERENCES fin_discount_type,
  fin_ent_raboty_id NUMBER(18,0) REFERENCES fin_ent_raboty,
  kol NUMBER(18,6),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX fin_ent_discount_ref_i1 ON fin_ent_discount_ref (fin_ent_raboty_id);

/* Discounts granted to organisations with their state against the turnover; the period dates are
   NULL where the filter dates were not set. */
CREATE TABLE fin_ent_org_discount (
  fin_ent_org_discount_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  org_id NUMBER(18,0) REFERENCES org,
  percent NUMBER(18,6),
  psum_month NUMBER(18,6),
  owner VARCHAR2(32),
  changetime DATE,
  coefficient NUMBER(18,6),
  fin_discount_type_id NUMBER(18,0),
  org_tree_id NUMBER(18,0) REFERENCES org_tree,
  is_active INTEGER,
  dat_beg DATE,
  dat_end DATE
);
CREATE INDEX fin_ent_org_discount_i1 ON fin_ent_org_discount (org_id);

/* Service contracts of the enterprise module, numbered by num and dated by dat_beg. */
CREATE TABLE fin_ent_contract (
  fin_ent_contract_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  num NUMBER(18,6),
  pdr_id NUMBER(18,0) REFERENCES pdr,
  org_id NUMBER(18,0) REFERENCES org,
  mail_address_fact VARCHAR2(250),
  info_contact VARCHAR2(250),
  address VARCHAR2(100),
  name VARCHAR2(250),
  rem VARCHAR2(250),
  dat_beg DATE,
  dat_end DATE,
  dat_reg DATE,
  fyears NUMBER(4,0),
  bank_acc_id NUMBER(18,0) REFERENCES org_bank_acc,
  personal_info VARCHAR2(250),
  reason_contract NUMBER(1,0),
  doc_osn_num VARCHAR2(250),
  doc_osn_dat DATE,
  doc_osn_dat_beg DATE,
  doc_osn_dat_end DATE,
  contract_id NUMBER(18,0) REFERENCES fin_contract,
  parent_contract_id NUMBER(18,0),
  director VARCHAR2(250),
  contract_type_id NUMBER(18,0) REFERENCES base_nsi
);

/* Prices agreed under service contracts; a price of a finance service has fin_uslugi_id set. */
CREATE TABLE fin_agreement_pricing (
  fin_agreement_pricing_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  quantity NUMBER(18,6),
  fixed_price NUMBER(18,6),
  date_from DATE,
  date_to DATE,
  fin_ent_contract_id NUMBER(18,0) REFERENCES fin_ent_contract,
  fin_ent_type_cost_id NUMBER(18,0) REFERENCES fin_ent_type_cost,
  ediz_id NUMBER(18,0) REFERENCES ediz,
  currency_id NUMBER(18,0) REFERENCES currency,
  fin_discount_type_id NUMBER(18,0) REFERENCES fin_discount_type,
  discount NUMBER(18,6),
  price NUMBER(18,6),
  psum NUMBER(18,6),
  x INTEGER,
  name VARCHAR2(250),
  fin_uslugi_id NUMBER(18,0) REFERENCES fin_uslugi
);
CREATE INDEX fin_agreement_pricing_i1 ON fin_agreement_pricing (fin_ent_contract_id);

/* Accounts for work to customers, cash and cashless alike. */
CREATE TABLE fin_ent_accounts_doc (
  fin_ent_accounts_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  blank_serie VARCHAR2(250),
  blank_num VARCHAR2(250),
  num NUMBER(18,6),
  org_id NUMBER(18,0),
  contract_id NUMBER(18,0),
  discount NUMBER(18,6),
  info VARCHAR2(250),
  psum NUMBER(18,6),
  psum_nds NUMBER(18,6),
  psum_s_nds NUMBER(18,6),
  money_control_id NUMBER(18,0),
  psum_nal NUMBER(18,6),
  x NUMBER(1,0),
  dat_reg DATE,
  pay_dat DATE,
  pdr_id NUMBER(18,0),
  warranty_doc VARCHAR2(250),
  warranty_fio VARCHAR2(250),
  base_nsi_purpose_id NUMBER(18,0)
);
CREATE INDEX fin_ent_accounts_doc_i1 ON fin_ent_accounts_doc (org_id, dat);

/* A contract continues its parent contract. */
ALTER TABLE fin_ent_contract ADD FOREIGN KEY (parent_contract_id) REFERENCES fin_ent_contract;
