/* Tables of the system domain classes: users and groups, the navigation tree and its icons,
   rights on tree nodes, document and record states. */
CREATE TABLE user_groups (
  group_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fpassword VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ftype VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  description VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  employes_id NUMERIC(18,0),
  can_change_pass NUMERIC(1,0),
  server_pass VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  server_login VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX user_groups_name ON user_groups (name);

CREATE TABLE user_group_members (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  group_id NUMERIC(18,0),
  member_id NUMERIC(18,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX user_group_members_group ON user_group_members (group_id);
CREATE INDEX user_group_members_member ON user_group_members (member_id);

CREATE TABLE icon (
  icon_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  icon BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  description VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

CREATE TABLE tree (
  tree_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  icon_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dll VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  form VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat TIMESTAMP,
  parent_id NUMERIC(18,0),
  num NUMERIC(18,0),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  filter_name VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0),
  forder NUMERIC(18,6),
  description VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  show_toolbar INTEGER,
  is_clone NUMERIC(1,0),
  sync_url VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  help_url VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX tree_parent ON tree (parent_id);
CREATE INDEX tree_num ON tree (num);
/* The root of the tree: every database has it. */
INSERT INTO tree (tree_id, name, forder) VALUES (-1, 'Зелмар 3', 0);

CREATE TABLE tree_rights (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  group_id NUMERIC(18,0),
  tree_id NUMERIC(18,0),
  enabled VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fadmin VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  only_own VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  FOREIGN KEY (group_id) REFERENCES user_groups (group_id),
  FOREIGN KEY (tree_id) REFERENCES tree (tree_id)
);

CREATE TABLE tree_rights_add (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  parent_id NUMERIC(18,0),
  group_id NUMERIC(18,0),
  r VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  w VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX tree_rights_add_parent ON tree_rights_add (parent_id);

CREATE TABLE flow_condition (
  flow_condition_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  tree_num INTEGER,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  code VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_condition INTEGER,
  type_object INTEGER,
  is_auto INTEGER,
  is_blocked INTEGER,
  is_can_del INTEGER,
  is_can_open INTEGER,
  is_tree_admin INTEGER,
  icon_index INTEGER,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX flow_condition_tree_num ON flow_condition (tree_num);
