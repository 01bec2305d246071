/* Archived reports: one row per prepared report stored in the report archive folder. */
CREATE TABLE reports (
  report_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(50),
  file_name VARCHAR2(50),
  report_dir VARCHAR2(250),
  filters VARCHAR2(2000),
  info1 VARCHAR2(2000),
  info2 VARCHAR2(2000),
  info3 VARCHAR2(2000),
  oper VARCHAR2(250),
  doc_id NUMBER(18,0),
  owner VARCHAR2(32),
  changetime DATE
);
