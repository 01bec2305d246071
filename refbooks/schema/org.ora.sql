/* Tables of the organisations, their groups and parameters, the staff and the banks. */
CREATE TABLE org (
  org_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  country_id NUMBER(18,0) REFERENCES country,
  city_id NUMBER(18,0) REFERENCES city,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(500),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0)
);
CREATE INDEX org_name ON org (name);
CREATE INDEX org_kod ON org (kod);

CREATE TABLE org_tree (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  parent_id NUMBER(18,0) REFERENCES org_tree,
  name VARCHAR2(250),
  code NUMBER(10),
  params CLOB,
  type_object NUMBER(10),
  user_groups_id NUMBER(18,0) REFERENCES user_groups,
  sett_account NUMBER(1,0),
  people NUMBER(1,0),
  fgroup NUMBER(1,0),
  kod VARCHAR2(250),
  changetime DATE,
  owner VARCHAR2(32)
);
CREATE INDEX org_tree_parent_id ON org_tree (parent_id);

CREATE TABLE org_tree_ref (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  org_id NUMBER(18,0),
  tree_id NUMBER(18,0),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX org_tree_ref_org_id ON org_tree_ref (org_id);
CREATE INDEX org_tree_ref_tree_id ON org_tree_ref (tree_id);

CREATE TABLE org_params (
  org_params_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name_rus VARCHAR2(250),
  fl_close NUMBER(1,0),
  num_for_kod NUMBER(10),
  param VARCHAR2(250),
  order_num NUMBER,
  type_edit NUMBER(2,0),
  edit_params VARCHAR2(500),
  fl_readonly NUMBER(1,0),
  fl_composite NUMBER(1,0),
  comp_params VARCHAR2(250),
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0)
);

CREATE TABLE org_params_and_tree (
  org_params_and_tree_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  org_params_id NUMBER(18,0) REFERENCES org_params,
  org_tree_id NUMBER(18,0) REFERENCES org_tree,
  fl_ob NUMBER(1,0),
  fl_uniq NUMBER(18,0),
  changetime DATE,
  owner VARCHAR2(32)
);
CREATE INDEX org_params_tree_tree ON org_params_and_tree (org_tree_id);

CREATE TABLE org_params_values (
  org_params_values_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  org_params_id NUMBER(18,0) REFERENCES org_params,
  org_id NUMBER(18,0) REFERENCES org,
  fvalue VARCHAR2(500),
  fvalue_id NUMBER(18,0),
  insert_user VARCHAR2(32),
  commit_user VARCHAR2(32),
  changetime DATE,
  owner VARCHAR2(32)
);
CREATE INDEX org_params_values_org ON org_params_values (org_id);

CREATE TABLE post (
  post_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  full_name VARCHAR2(250),
  rem VARCHAR2(250),
  owner VARCHAR2(250),
  changetime DATE
);

CREATE TABLE pdr (
  pdr_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  name VARCHAR2(250),
  num NUMBER(10),
  address VARCHAR2(250),
  full_name VARCHAR2(250),
  rem VARCHAR2(250),
  org_id NUMBER(18,0) REFERENCES org,
  is_fiscal NUMBER(10)
);
CREATE INDEX pdr_org_id ON pdr (org_id);

CREATE TABLE people (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  address VARCHAR2(250),
  telephone VARCHAR2(100),
  passport VARCHAR2(250),
  org_id NUMBER(18,0) REFERENCES org,
  surname VARCHAR2(250),
  firstname VARCHAR2(250),
  secondname VARCHAR2(250),
  sex NUMBER(10),
  doctype VARCHAR2(250),
  docissue VARCHAR2(250),
  docdat DATE,
  nameto VARCHAR2(250),
  rem VARCHAR2(500),
  email VARCHAR2(50),
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0)
);
CREATE INDEX people_org_id ON people (org_id);

CREATE TABLE employes (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  people_id NUMBER(18,0) REFERENCES people,
  tabnum VARCHAR2(20),
  pdr_id NUMBER(18,0) REFERENCES pdr,
  post_id NUMBER(18,0) REFERENCES post,
  dat_in DATE,
  dat_out DATE,
  is_mol NUMBER(10),
  image_file VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0)
);
CREATE INDEX employes_tabnum ON employes (tabnum);
CREATE INDEX employes_pdr_id ON employes (pdr_id);

CREATE TABLE employes_salary_frez (
  employes_salary_frez_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  employes_id NUMBER(18,0) REFERENCES employes,
  dat_beg DATE,
  dat_end DATE,
  owner VARCHAR2(32),
  changetime DATE,
  info VARCHAR2(250)
);
CREATE INDEX employes_frez_employes ON employes_salary_frez (employes_id);

CREATE TABLE bank (
  bank_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  adress VARCHAR2(250),
  name VARCHAR2(250),
  swift VARCHAR2(250),
  city_id NUMBER(18,0) REFERENCES city,
  country_id NUMBER(18,0) REFERENCES country,
  is_korr_bank NUMBER(10),
  short_name VARCHAR2(250),
  adresseng VARCHAR2(250),
  nameeng VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0)
);

CREATE TABLE org_bank_acc (
  bank_acc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  bank_acc VARCHAR2(50),
  name VARCHAR2(250),
  org_id NUMBER(18,0) REFERENCES org,
  currency_id NUMBER(18,0) REFERENCES currency,
  bank_id NUMBER(18,0) REFERENCES bank,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0)
);
CREATE INDEX org_bank_acc_org_id ON org_bank_acc (org_id);
CREATE INDEX org_bank_acc_bank_id ON org_bank_acc (bank_id);

CREATE TABLE bank_acc_corr (
  bank_acc_corr_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  bank_id NUMBER(18,0) REFERENCES bank,
  bank_acc_id NUMBER(18,0) REFERENCES org_bank_acc,
  bank_corr_id NUMBER(18,0) REFERENCES bank,
  acc_corr VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0)
);
CREATE INDEX bank_acc_corr_bank_id ON bank_acc_corr (bank_id);
