/* Tables of the object model: the named id sequences, which are also the numerators
   (type of period ftype, current period dat_beg to dat_end). */
CREATE TABLE sequences (
  id NUMBER(18,0),
  name VARCHAR2(250) NOT NULL,
  fvalue NUMBER(18,0),
  owner VARCHAR2(250),
  changetime DATE,
  ftype NUMBER(2,0),
  dat_beg DATE,
  dat_end DATE
);
CREATE UNIQUE INDEX sequences_name ON sequences (name);
