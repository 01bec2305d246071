/* Tables of the import definitions: which spreadsheet column or DBF field fills which property. */
CREATE TABLE excel_import (
  excel_import_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR2(250),
  info VARCHAR2(250),
  pd_name VARCHAR2(250),
  ignore_first NUMBER(18,0),
  ignore_last NUMBER(1,0),
  is_dbf NUMBER(1,0),
  owner VARCHAR2(32),
  changetime DATE
);

CREATE TABLE excel_import_line (
  excel_import_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  excel_import_id NUMBER(18,0) REFERENCES excel_import,
  prop_name VARCHAR2(250),
  main_prop NUMBER(1,0),
  num_column NUMBER(18,0),
  name_column VARCHAR2(32),
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX excel_import_line_import ON excel_import_line (excel_import_id);
