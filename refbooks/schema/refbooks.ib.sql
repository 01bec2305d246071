/* Tables of the reference books: the settings store. */
CREATE TABLE constants (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  kod VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  indication INTEGER,
  user_id NUMERIC(18,0),
  fvalue VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  is_encoded INTEGER,
  owner VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX constants_kod ON constants (kod);
