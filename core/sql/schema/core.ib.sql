/* Tables of the object model: the named id sequences, which are also the numerators
   (type of period ftype, current period dat_beg to dat_end). */
CREATE TABLE sequences (
  id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 NOT NULL COLLATE PXW_CYRL,
  fvalue NUMERIC(18,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  ftype NUMERIC(2,0),
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP
);
CREATE UNIQUE INDEX sequences_name ON sequences (name);
