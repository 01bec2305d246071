/* Tables of the object model: the named id sequences. */
CREATE TABLE sequences (
  id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 NOT NULL COLLATE PXW_CYRL,
  fvalue NUMERIC(18,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE UNIQUE INDEX sequences_name ON sequences (name);
