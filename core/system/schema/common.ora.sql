/* Tables of the exchange id maps, the user messages and the generic small reference books. */
CREATE TABLE sys_export_from (
  sys_export_from_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  num NUMBER(18,0),
  dat DATE,
  org_kod VARCHAR2(250),
  id_to NUMBER(18,0),
  id_from NUMBER(18,0),
  table_name VARCHAR2(250),
  rec_type NUMBER(10)
);
CREATE INDEX sys_export_from_id_to ON sys_export_from (id_to);
CREATE INDEX sys_export_from_sync ON sys_export_from (org_kod, id_from);

CREATE TABLE sys_export_to (
  sys_export_to_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  num NUMBER(18,0),
  org_kod VARCHAR2(250),
  changetime DATE,
  owner VARCHAR2(32),
  dat DATE
);
CREATE INDEX sys_export_to_org_kod ON sys_export_to (org_kod);

CREATE TABLE zelmar_message (
  zelmar_message_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  dat_proc DATE,
  file_path VARCHAR2(250),
  sign NUMBER(18,0),
  user_get_id NUMBER(18,0),
  dat_receive DATE,
  status_id NUMBER(18,0),
  content VARCHAR2(250),
  info VARCHAR2(250),
  gtype NUMBER(18,0),
  dat DATE,
  owner VARCHAR2(250),
  changetime DATE,
  FOREIGN KEY (user_get_id) REFERENCES user_groups (group_id)
);

CREATE TABLE zelmar_message_recipient (
  zelmar_message_recipient_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  user_recipient_id NUMBER(18,0),
  dat_proc DATE,
  dat DATE,
  zelmar_message_id NUMBER(18,0),
  owner VARCHAR2(250),
  changetime DATE,
  FOREIGN KEY (user_recipient_id) REFERENCES user_groups (group_id),
  FOREIGN KEY (zelmar_message_id) REFERENCES zelmar_message (zelmar_message_id)
);

CREATE TABLE user_message (
  user_message_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  user_name VARCHAR2(250),
  info VARCHAR2(100),
  content VARCHAR2(250),
  gtype NUMBER(1,0),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX user_message_user_name ON user_message (user_name);

CREATE TABLE base_nsi (
  base_nsi_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  info VARCHAR2(250),
  name VARCHAR2(250),
  table_name VARCHAR2(250),
  kod VARCHAR2(250),
  guid VARCHAR2(250),
  nsi_name VARCHAR2(250),
  nsi_filter_1 VARCHAR2(250),
  nsi_filter_2 VARCHAR2(250),
  nsi_filter_3 VARCHAR2(250),
  nsi_id NUMBER(18,0),
  icon_index NUMBER(10)
);
CREATE INDEX base_nsi_table_name ON base_nsi (table_name);
