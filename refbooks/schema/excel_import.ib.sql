/* Tables of the import definitions: which spreadsheet column or DBF field fills which property. */
CREATE TABLE excel_import (
  excel_import_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pd_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  ignore_first NUMERIC(18,0),
  ignore_last NUMERIC(1,0),
  is_dbf NUMERIC(1,0),
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

CREATE TABLE excel_import_line (
  excel_import_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  excel_import_id NUMERIC(18,0) REFERENCES excel_import,
  prop_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  main_prop NUMERIC(1,0),
  num_column NUMERIC(18,0),
  name_column VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX excel_import_line_import ON excel_import_line (excel_import_id);
