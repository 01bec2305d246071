/* Tables of the exchange: mailing settings, the export and import logs and the import queue
   of the exchange database. */
CREATE TABLE flow_mail_export (
  flow_mail_exp_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  address VARCHAR2(250),
  smtphost VARCHAR2(50),
  smtpport NUMBER(10,0),
  subject VARCHAR2(250),
  messagetext VARCHAR2(2000),
  showexportdialog NUMBER(10,0),
  fromname VARCHAR2(250),
  frommail VARCHAR2(250),
  fromcompany VARCHAR2(250),
  signature VARCHAR2(2000),
  login VARCHAR2(250),
  fpassword VARCHAR2(250),
  useinifile NUMBER(10,0),
  flogfile VARCHAR2(250),
  ftimeout NUMBER(10,0),
  confirmreading NUMBER(10,0)
);

ALTER TABLE zelmar_update ADD CONSTRAINT zelmar_update_mail_export
  FOREIGN KEY (mail_export_id) REFERENCES flow_mail_export (flow_mail_exp_id);

CREATE TABLE flow_export_log (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  process_out_id NUMBER(18,0) REFERENCES flow_process_out (id),
  process_export_id NUMBER(18,0),
  description VARCHAR2(2000),
  file_path VARCHAR2(250),
  doc_id NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);

CREATE TABLE flow_import_log (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  process_in_id NUMBER(18,0) REFERENCES flow_process_in (id),
  process_import_id NUMBER(18,0),
  description VARCHAR2(2000),
  file_path VARCHAR2(250),
  doc_id NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);

CREATE TABLE flow_import (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(2000),
  kod_process_in VARCHAR2(250),
  doc_id NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);
