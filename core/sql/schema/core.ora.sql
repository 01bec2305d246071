/* Tables of the object model: the named id sequences. */
CREATE TABLE sequences (
  id NUMBER(18,0),
  name VARCHAR2(250) NOT NULL,
  fvalue NUMBER(18,0),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE UNIQUE INDEX sequences_name ON sequences (name);
