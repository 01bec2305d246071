/* Tables of the system domain classes: users and groups, the navigation tree and its icons,
   rights on tree nodes, document and record states. */
CREATE TABLE user_groups (
  group_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  fpassword VARCHAR2(250),
  ftype VARCHAR2(1),
  description VARCHAR2(250),
  employes_id NUMBER(18,0),
  can_change_pass NUMBER(1,0),
  server_pass VARCHAR2(250),
  server_login VARCHAR2(32),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX user_groups_name ON user_groups (name);

CREATE TABLE user_group_members (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  group_id NUMBER(18,0),
  member_id NUMBER(18,0),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX user_group_members_group ON user_group_members (group_id);
CREATE INDEX user_group_members_member ON user_group_members (member_id);

CREATE TABLE icon (
  icon_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  icon BLOB,
  description VARCHAR2(250),
  owner VARCHAR2(250),
  changetime DATE
);

CREATE TABLE tree (
  tree_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  icon_id NUMBER(18,0),
  name VARCHAR2(250),
  dll VARCHAR2(250),
  form VARCHAR2(250),
  dat DATE,
  parent_id NUMBER(18,0),
  num NUMBER(18,0),
  owner VARCHAR2(32),
  filter_name VARCHAR2(2000),
  condition_id NUMBER(18,0),
  forder NUMBER(18,6),
  description VARCHAR2(250),
  show_toolbar INTEGER,
  is_clone NUMBER(1,0),
  sync_url VARCHAR2(250),
  help_url VARCHAR2(250),
  changetime DATE
);
CREATE INDEX tree_parent ON tree (parent_id);
CREATE INDEX tree_num ON tree (num);
/* The root of the tree: every database has it. */
INSERT INTO tree (tree_id, name, forder) VALUES (-1, 'Зелмар 3', 0);

CREATE TABLE tree_rights (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  group_id NUMBER(18,0),
  tree_id NUMBER(18,0),
  enabled VARCHAR2(1),
  fadmin VARCHAR2(1),
  only_own VARCHAR2(1),
  owner VARCHAR2(250),
  changetime DATE,
  FOREIGN KEY (group_id) REFERENCES user_groups (group_id),
  FOREIGN KEY (tree_id) REFERENCES tree (tree_id)
);
CREATE INDEX tree_rights_group ON tree_rights (group_id);
CREATE INDEX tree_rights_tree ON tree_rights (tree_id);

CREATE TABLE tree_rights_add (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  parent_id NUMBER(18,0),
  group_id NUMBER(18,0),
  r VARCHAR2(1),
  w VARCHAR2(1),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX tree_rights_add_parent ON tree_rights_add (parent_id);

CREATE TABLE flow_condition (
  flow_condition_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  tree_num INTEGER,
  name VARCHAR2(250),
  code VARCHAR2(250),
  type_condition INTEGER,
  type_object INTEGER,
  is_auto INTEGER,
  is_blocked INTEGER,
  is_can_del INTEGER,
  is_can_open INTEGER,
  is_tree_admin INTEGER,
  icon_index INTEGER,
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX flow_condition_tree_num ON flow_condition (tree_num);
