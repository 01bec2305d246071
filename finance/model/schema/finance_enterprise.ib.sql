/* The tables of the staff documents (powers of attorney, business trips) and of the enterprise
   module: works, discounts, service contracts, agreed prices and accounts to customers. */

/* Powers of attorney: the employee who receives goods, the identity document and the supplier. */
CREATE TABLE fin_dover_doc (
  fin_dover_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  dat_end TIMESTAMP,
  org_potreb_id NUMERIC(18,0) REFERENCES org,
  org_plat_id NUMERIC(18,0) REFERENCES org,
  bank_acc_id NUMERIC(18,0) REFERENCES org_bank_acc,
  mol_id NUMERIC(18,0) REFERENCES employes,
  pasport_serie VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pasport_num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pasport_dat_vyd TIMESTAMP,
  pasport_vydan VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  org_kontr_id NUMERIC(18,0) REFERENCES org,
  name_doc VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* The goods lines of powers of attorney. */
CREATE TABLE fin_dover_line (
  fin_dover_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_dover_doc_id NUMERIC(18,0) REFERENCES fin_dover_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  name_tmc VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kol NUMERIC(18,6),
  ediz_id NUMERIC(18,0) REFERENCES ediz
);
CREATE INDEX fin_dover_line_i1 ON fin_dover_line (fin_dover_doc_id);

/* Business trips: exactly the columns of the trip certificate, no lines. */
CREATE TABLE fin_komandirovka_doc (
  fin_komandirovka_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  status NUMERIC(18,0),
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  num NUMERIC(18,6),
  dat TIMESTAMP,
  pdr_id NUMERIC(18,0) REFERENCES pdr,
  post_id NUMERIC(18,0) REFERENCES post,
  mol_id NUMERIC(18,0) REFERENCES employes,
  org_id NUMERIC(18,0) REFERENCES org,
  city_id NUMERIC(18,0) REFERENCES city,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP,
  info_kom VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  prikaz_num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  prikaz_dat TIMESTAMP,
  info_doc VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  country_id NUMERIC(18,0) REFERENCES country
);

/* Types of works of the enterprise module with their discount switches. */
CREATE TABLE fin_ent_type_raboty (
  fin_ent_type_raboty_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_discount_type_id NUMERIC(18,0),
  discount_1 INTEGER,
  discount_2 INTEGER,
  extra INTEGER
);

/* Works billed to customers; codes need not be unique. */
CREATE TABLE fin_ent_raboty (
  fin_ent_raboty_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  ediz_id NUMERIC(18,0) REFERENCES ediz,
  name VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  is_reg NUMERIC(1,0),
  short_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_ent_type_raboty_id NUMERIC(18,0) REFERENCES fin_ent_type_raboty
);

/* Quantity discounts of works. */
CREATE TABLE fin_ent_discount_ref (
  fin_ent_discount_ref_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  fin_discount_type_id NUMERIC(18,0) REFERENCES fin_discount_type,
  fin_ent_raboty_id NUMERIC(18,0) REFERENCES fin_ent_raboty,
  kol NUMERIC(18,6),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX fin_ent_discount_ref_i1 ON fin_ent_discount_ref (fin_ent_raboty_id);

/* Discounts granted to organisations with their state against the turnover; the period dates are
   NULL where the filter dates were not set. */
CREATE TABLE fin_ent_org_discount (
  fin_ent_org_discount_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  org_id NUMERIC(18,0) REFERENCES org,
  percent NUMERIC(18,6),
  psum_month NUMERIC(18,6),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  coefficient NUMERIC(18,6),
  fin_discount_type_id NUMERIC(18,0),
  org_tree_id NUMERIC(18,0) REFERENCES org_tree,
  is_active INTEGER,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP
);
CREATE INDEX fin_ent_org_discount_i1 ON fin_ent_org_discount (org_id);

/* Service contracts of the enterprise module, numbered by num and dated by dat_beg. */
CREATE TABLE fin_ent_contract (
  fin_ent_contract_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  num NUMERIC(18,6),
  pdr_id NUMERIC(18,0) REFERENCES pdr,
  org_id NUMERIC(18,0) REFERENCES org,
  mail_address_fact VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info_contact VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  address VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  rem VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP,
  dat_reg TIMESTAMP,
  fyears NUMERIC(4,0),
  bank_acc_id NUMERIC(18,0) REFERENCES org_bank_acc,
  personal_info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  reason_contract NUMERIC(1,0),
  doc_osn_num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  doc_osn_dat TIMESTAMP,
  doc_osn_dat_beg TIMESTAMP,
  doc_osn_dat_end TIMESTAMP,
  contract_id NUMERIC(18,0) REFERENCES fin_contract,
  parent_contract_id NUMERIC(18,0),
  director VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  contract_type_id NUMERIC(18,0) REFERENCES base_nsi
);

/* Prices agreed under service contracts; a price of a finance service has fin_uslugi_id set. */
CREATE TABLE fin_agreement_pricing (
  fin_agreement_pricing_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  quantity NUMERIC(18,6),
  fixed_price NUMERIC(18,6),
  date_from TIMESTAMP,
  date_to TIMESTAMP,
  fin_ent_contract_id NUMERIC(18,0) REFERENCES fin_ent_contract,
  fin_ent_type_cost_id NUMERIC(18,0) REFERENCES fin_ent_type_cost,
  ediz_id NUMERIC(18,0) REFERENCES ediz,
  currency_id NUMERIC(18,0) REFERENCES currency,
  fin_discount_type_id NUMERIC(18,0) REFERENCES fin_discount_type,
  discount NUMERIC(18,6),
  price NUMERIC(18,6),
  psum NUMERIC(18,6),
  x INTEGER,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_uslugi_id NUMERIC(18,0) REFERENCES fin_uslugi
);
CREATE INDEX fin_agreement_pricing_i1 ON fin_agreement_pricing (fin_ent_contract_id);

/* Accounts for work to customers, cash and cashless alike. */
CREATE TABLE fin_ent_accounts_doc (
  fin_ent_accounts_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  blank_serie VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  blank_num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num NUMERIC(18,6),
  org_id NUMERIC(18,0),
  contract_id NUMERIC(18,0),
  discount NUMERIC(18,6),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  psum NUMERIC(18,6),
  psum_nds NUMERIC(18,6),
  psum_s_nds NUMERIC(18,6),
  money_control_id NUMERIC(18,0),
  psum_nal NUMERIC(18,6),
  x NUMERIC(1,0),
  dat_reg TIMESTAMP,
  pay_dat TIMESTAMP,
  pdr_id NUMERIC(18,0),
  warranty_doc VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  warranty_fio VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  base_nsi_purpose_id NUMERIC(18,0)
);
CREATE INDEX fin_ent_accounts_doc_i1 ON fin_ent_accounts_doc (org_id, dat);

/* A contract continues its parent contract. */
ALTER TABLE fin_ent_contract ADD FOREIGN KEY (parent_contract_id) REFERENCES fin_ent_contract;
