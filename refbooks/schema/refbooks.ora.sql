/* Tables of the reference books: the settings store. */
CREATE TABLE constants (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  kod VARCHAR2(50),
  indication NUMBER(10),
  user_id NUMBER(18,0),
  fvalue VARCHAR2(2000),
  is_encoded NUMBER(10),
  owner VARCHAR2(50),
  changetime DATE
);
CREATE INDEX constants_kod ON constants (kod);
