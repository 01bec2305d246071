/* Tables of the exchange id maps, the user messages and the generic small reference books. */
CREATE TABLE sys_export_from (
  sys_export_from_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num NUMERIC(18,0),
  dat TIMESTAMP,
  org_kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  id_to NUMERIC(18,0),
  id_from NUMERIC(18,0),
  table_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  rec_type INTEGER
);
CREATE INDEX sys_export_from_id_to ON sys_export_from (id_to);
CREATE INDEX sys_export_from_sync ON sys_export_from (org_kod, id_from);

CREATE TABLE sys_export_to (
  sys_export_to_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  num NUMERIC(18,0),
  org_kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat TIMESTAMP
);
CREATE INDEX sys_export_to_org_kod ON sys_export_to (org_kod);

CREATE TABLE zelmar_message (
  zelmar_message_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  dat_proc TIMESTAMP,
  file_path VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  sign NUMERIC(18,0),
  user_get_id NUMERIC(18,0),
  dat_receive TIMESTAMP,
  status_id NUMERIC(18,0),
  content VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  gtype NUMERIC(18,0),
  dat TIMESTAMP,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  FOREIGN KEY (user_get_id) REFERENCES user_groups (group_id)
);

CREATE TABLE zelmar_message_recipient (
  zelmar_message_recipient_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  user_recipient_id NUMERIC(18,0),
  dat_proc TIMESTAMP,
  dat TIMESTAMP,
  zelmar_message_id NUMERIC(18,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  FOREIGN KEY (user_recipient_id) REFERENCES user_groups (group_id),
  FOREIGN KEY (zelmar_message_id) REFERENCES zelmar_message (zelmar_message_id)
);

CREATE TABLE user_message (
  user_message_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  user_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  content VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  gtype NUMERIC(1,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX user_message_user_name ON user_message (user_name);

CREATE TABLE base_nsi (
  base_nsi_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  table_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  guid VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  nsi_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  nsi_filter_1 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  nsi_filter_2 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  nsi_filter_3 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  nsi_id NUMERIC(18,0),
  icon_index INTEGER
);
CREATE INDEX base_nsi_table_name ON base_nsi (table_name);
