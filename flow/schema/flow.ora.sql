/* Tables of the document-flow engine: tasks, programs, process types and addresses, business
   processes with their procedure rows, document statuses, scheduled procedures and their
   bindings to processes. */
CREATE TABLE flow_program (
  flow_program_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition (flow_condition_id),
  link_id NUMBER(18,0) REFERENCES flow_program (flow_program_id),
  name VARCHAR2(250),
  ver VARCHAR2(250),
  short_name VARCHAR2(20)
);

CREATE TABLE task (
  task_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition (flow_condition_id),
  link_id NUMBER(18,0) REFERENCES task (task_id),
  modsys_program_id NUMBER(18,0) REFERENCES flow_program (flow_program_id),
  name VARCHAR2(250),
  info VARCHAR2(250),
  short_name VARCHAR2(250)
);

CREATE TABLE modsys_employes_zelmar (
  task_id NUMBER(18,0) REFERENCES task (task_id),
  modsys_employes_fio_contact_id NUMBER(18,0)
);

CREATE TABLE flow_type (
  flow_type_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  kod FLOAT,
  short_name VARCHAR2(20),
  owner VARCHAR2(32),
  changetime DATE
);

CREATE TABLE flow_address (
  flow_address_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  adres VARCHAR2(250),
  fio VARCHAR2(250),
  info VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE
);

CREATE TABLE flow_process_in (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  form VARCHAR2(250),
  sequences_id NUMBER(18,0),
  task_id NUMBER(18,0) REFERENCES task (task_id),
  kod VARCHAR2(20),
  name VARCHAR2(250),
  proc_create VARCHAR2(32),
  proc_import VARCHAR2(32),
  pd_class VARCHAR2(250),
  flow_type_id NUMBER(18,0) REFERENCES flow_type (flow_type_id),
  is_loged NUMBER(10,0),
  not_close NUMBER(10,0),
  is_mark_delete NUMBER(10,0),
  is_auto NUMBER(10,0),
  tree_id NUMBER(18,0) REFERENCES tree (tree_id),
  tree_num NUMBER(10,0),
  owner VARCHAR2(32),
  changetime DATE
);

CREATE TABLE flow_process_out (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  type_object NUMBER(10,0),
  type_check NUMBER(10,0),
  process_in_id NUMBER(18,0) REFERENCES flow_process_in (id),
  name VARCHAR2(250),
  proc_export VARCHAR2(100),
  kod_next_process VARCHAR2(10),
  flow_adres_id NUMBER(18,0) REFERENCES flow_address (flow_address_id),
  in_ext NUMBER(10,0),
  file_path VARCHAR2(250),
  not_start_antiexport NUMBER(10,0),
  file_name VARCHAR2(250),
  info VARCHAR2(2000),
  disable NUMBER(10,0),
  close_doc NUMBER(10,0),
  org_kod VARCHAR2(250),
  check_proc_id NUMBER(18,0) REFERENCES flow_process_out (id),
  owner VARCHAR2(32),
  changetime DATE
);

CREATE TABLE process_status (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250)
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
  zelmar_update_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  name VARCHAR2(250),
  name_rus VARCHAR2(250),
  info VARCHAR2(2000),
  ftype NUMBER(10,0),
  type_proc NUMBER(10,0),
  minutes NUMBER(10,0),
  date_run DATE,
  time_run DATE,
  date_done DATE,
  url VARCHAR2(250),
  path VARCHAR2(250),
  params VARCHAR2(2000),
  fuser VARCHAR2(250),
  user_message VARCHAR2(250),
  sort_index FLOAT,
  update_version VARCHAR2(250),
  next_proc_id NUMBER(18,0) REFERENCES zelmar_update (zelmar_update_id),
  in_main_form NUMBER(10,0),
  mail_export_id NUMBER(18,0),
  only_error NUMBER(10,0)
);

CREATE TABLE flow_process_update (
  flow_process_update_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  zelmar_update_id NUMBER(18,0),
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in (id)
);

CREATE INDEX flow_process_out_process ON flow_process_out (process_in_id);
CREATE INDEX flow_process_update_process ON flow_process_update (flow_process_in_id);
CREATE INDEX modsys_employes_zelmar_contact ON modsys_employes_zelmar (modsys_employes_fio_contact_id);

CREATE TABLE flow_doc_log (
  flow_doc_log_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  user_name VARCHAR2(250),
  change_type NUMBER(2,0),
  dat DATE,
  doc_id NUMBER(18,0),
  changetime DATE,
  owner VARCHAR2(32),
  info VARCHAR2(4000),
  condition VARCHAR2(250),
  status NUMBER(10,0),
  table_name VARCHAR2(100)
);

CREATE TABLE flow_doc_in (
  flow_doc_in_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  dat DATE,
  file_in CLOB,
  file_name VARCHAR2(250),
  flow_task_id NUMBER(18,0) REFERENCES task (task_id)
);

CREATE TABLE flow_export (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  process_out_id NUMBER(18,0) REFERENCES flow_process_out (id),
  doc_id NUMBER(18,0),
  description VARCHAR2(2000),
  owner VARCHAR2(32),
  changetime DATE
);

CREATE INDEX flow_doc_log_doc ON flow_doc_log (doc_id);
CREATE INDEX flow_export_doc ON flow_export (doc_id);

/* Workflow step definitions: the business process, kind of step and its procedures. */
CREATE TABLE flow_object (
  flow_object_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  info VARCHAR2(250),
  object_type INTEGER,
  process_in_id NUMBER(18,0) REFERENCES flow_process_in (id),
  flow_pd_class_in VARCHAR2(250),
  flow_pd_class_out VARCHAR2(250),
  proc VARCHAR2(250),
  proc_back VARCHAR2(250),
  is_multi INTEGER,
  owner VARCHAR2(32),
  changetime DATE
);

/* Workflow patterns: a named graph of steps with its chart and the users it is offered to. */
CREATE TABLE flow_pattern (
  flow_pattern_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  info VARCHAR2(250),
  images BLOB,
  user_group VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE
);

/* Nodes of a workflow pattern: one use of a step definition, with the tree node governing it. */
CREATE TABLE flow_pattern_object (
  flow_pattern_object_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  flow_object_id NUMBER(18,0) REFERENCES flow_object (flow_object_id),
  flow_pattern_id NUMBER(18,0),
  tree_num NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);

/* Edges of a workflow pattern, from one node to the next. */
CREATE TABLE flow_link (
  flow_link_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  flow_object_in_id NUMBER(18,0) REFERENCES flow_pattern_object (flow_pattern_object_id),
  flow_object_out_id NUMBER(18,0) REFERENCES flow_pattern_object (flow_pattern_object_id),
  flow_pattern_id NUMBER(18,0) REFERENCES flow_pattern (flow_pattern_id),
  owner VARCHAR2(32),
  changetime DATE
);

/* Named groups of monitor lines. */
CREATE TABLE flow_monitor (
  flow_monitor_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  info VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE
);

/* Steps of running workflow instances. */
CREATE TABLE flow_monitor_line (
  flow_monitor_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  info VARCHAR2(250),
  count_max NUMBER(3,0),
  count_in NUMBER(3,0),
  id_doc NUMBER(18,0),
  flow_object_id NUMBER(18,0) REFERENCES flow_pattern_object (flow_pattern_object_id),
  flow_pattern_id NUMBER(18,0) REFERENCES flow_pattern (flow_pattern_id),
  line_status INTEGER,
  parent_id NUMBER(18,0),
  flow_monitor_line_child_id NUMBER(18,0),
  org_id NUMBER(18,0),
  mol_id NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);

CREATE INDEX flow_monitor_line_parent ON flow_monitor_line (parent_id);
