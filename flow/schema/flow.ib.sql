/* Tables of the document-flow engine: tasks, programs, process types and addresses, business
   processes with their procedure rows, document statuses, scheduled procedures and their
   bindings to processes. */
CREATE TABLE flow_program (
  flow_program_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition (flow_condition_id),
  link_id NUMERIC(18,0) REFERENCES flow_program (flow_program_id),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ver VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  short_name VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

CREATE TABLE task (
  task_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition (flow_condition_id),
  link_id NUMERIC(18,0) REFERENCES task (task_id),
  modsys_program_id NUMERIC(18,0) REFERENCES flow_program (flow_program_id),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  short_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

CREATE TABLE modsys_employes_zelmar (
  task_id NUMERIC(18,0) REFERENCES task (task_id),
  modsys_employes_fio_contact_id NUMERIC(18,0)
);

CREATE TABLE flow_type (
  flow_type_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kod DOUBLE PRECISION,
  short_name VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

CREATE TABLE flow_address (
  flow_address_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  adres VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fio VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

CREATE TABLE flow_process_in (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  form VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  sequences_id NUMERIC(18,0),
  task_id NUMERIC(18,0) REFERENCES task (task_id),
  kod VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  proc_create VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  proc_import VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pd_class VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  flow_type_id NUMERIC(18,0) REFERENCES flow_type (flow_type_id),
  is_loged INTEGER,
  not_close INTEGER,
  is_mark_delete INTEGER,
  is_auto INTEGER,
  tree_id NUMERIC(18,0) REFERENCES tree (tree_id),
  tree_num INTEGER,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

CREATE TABLE flow_process_out (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  type_object INTEGER,
  type_check INTEGER,
  process_in_id NUMERIC(18,0) REFERENCES flow_process_in (id),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  proc_export VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kod_next_process VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  flow_adres_id NUMERIC(18,0) REFERENCES flow_address (flow_address_id),
  in_ext INTEGER,
  file_path VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  not_start_antiexport INTEGER,
  file_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  disable INTEGER,
  close_doc INTEGER,
  org_kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  check_proc_id NUMERIC(18,0) REFERENCES flow_process_out (id),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

CREATE TABLE process_status (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
/* The document statuses every database has. The imported status comes with them, since the
   postings write it directly; the engine still makes it when a database lacks it. */
INSERT INTO process_status (id, name) VALUES (1, 'В работе');
INSERT INTO process_status (id, name) VALUES (2, 'Обработан');
INSERT INTO process_status (id, name) VALUES (3, 'В очереди на экспорт');
INSERT INTO process_status (id, name) VALUES (4, 'Экспортирован');
INSERT INTO process_status (id, name) VALUES (5, 'Импортирован');
INSERT INTO process_status (id, name) VALUES (6, 'Проведен');

CREATE TABLE zelmar_update (
  zelmar_update_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name_rus VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ftype INTEGER,
  type_proc INTEGER,
  minutes INTEGER,
  date_run TIMESTAMP,
  time_run TIMESTAMP,
  date_done TIMESTAMP,
  url VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  path VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  params VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fuser VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  user_message VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  sort_index DOUBLE PRECISION,
  update_version VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  next_proc_id NUMERIC(18,0) REFERENCES zelmar_update (zelmar_update_id),
  in_main_form INTEGER,
  mail_export_id NUMERIC(18,0),
  only_error INTEGER
);

CREATE TABLE flow_process_update (
  flow_process_update_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  zelmar_update_id NUMERIC(18,0),
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in (id)
);

CREATE INDEX flow_process_out_process ON flow_process_out (process_in_id);
CREATE INDEX flow_process_update_process ON flow_process_update (flow_process_in_id);
CREATE INDEX modsys_employes_zelmar_contact ON modsys_employes_zelmar (modsys_employes_fio_contact_id);

/* The change log of documents, incoming document files of tasks, the export queue. */
CREATE TABLE flow_doc_log (
  flow_doc_log_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  user_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  change_type NUMERIC(2,0),
  dat TIMESTAMP,
  doc_id NUMERIC(18,0),
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(5000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status INTEGER,
  table_name VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

CREATE TABLE flow_doc_in (
  flow_doc_in_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  dat TIMESTAMP,
  file_in VARCHAR(5000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  file_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  flow_task_id NUMERIC(18,0) REFERENCES task (task_id)
);

CREATE TABLE flow_export (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  process_out_id NUMERIC(18,0) REFERENCES flow_process_out (id),
  doc_id NUMERIC(18,0),
  description VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

CREATE INDEX flow_doc_log_doc ON flow_doc_log (doc_id);
CREATE INDEX flow_export_doc ON flow_export (doc_id);

/* Workflow step definitions: the business process, kind of step and its procedures. */
CREATE TABLE flow_object (
  flow_object_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  object_type INTEGER,
  process_in_id NUMERIC(18,0) REFERENCES flow_process_in (id),
  flow_pd_class_in VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  flow_pd_class_out VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  proc VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  proc_back VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  is_multi INTEGER,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* Workflow patterns: a named graph of steps with its chart and the users it is offered to. */
CREATE TABLE flow_pattern (
  flow_pattern_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  images BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  user_group VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* Nodes of a workflow pattern: one use of a step definition, with the tree node governing it. */
CREATE TABLE flow_pattern_object (
  flow_pattern_object_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  flow_object_id NUMERIC(18,0) REFERENCES flow_object (flow_object_id),
  flow_pattern_id NUMERIC(18,0),
  tree_num INTEGER,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* Edges of a workflow pattern, from one node to the next. */
CREATE TABLE flow_link (
  flow_link_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  flow_object_in_id NUMERIC(18,0) REFERENCES flow_pattern_object (flow_pattern_object_id),
  flow_object_out_id NUMERIC(18,0) REFERENCES flow_pattern_object (flow_pattern_object_id),
  flow_pattern_id NUMERIC(18,0) REFERENCES flow_pattern (flow_pattern_id),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* Named groups of monitor lines. */
CREATE TABLE flow_monitor (
  flow_monitor_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* Steps of running workflow instances. */
CREATE TABLE flow_monitor_line (
  flow_monitor_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  count_max NUMERIC(3,0),
  count_in NUMERIC(3,0),
  id_doc NUMERIC(18,0),
  flow_object_id NUMERIC(18,0) REFERENCES flow_pattern_object (flow_pattern_object_id),
  flow_pattern_id NUMERIC(18,0) REFERENCES flow_pattern (flow_pattern_id),
  line_status INTEGER,
  parent_id NUMERIC(18,0),
  flow_monitor_line_child_id NUMERIC(18,0),
  org_id NUMERIC(18,0),
  mol_id NUMERIC(18,0),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

CREATE INDEX flow_monitor_line_parent ON flow_monitor_line (parent_id);
