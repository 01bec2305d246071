/* Tables of the reference books: currencies, rate types and rates. */
CREATE TABLE currency (
  currency_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(3),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250),
  kod_digital NUMBER(3,0),
  inword1 VARCHAR2(20),
  inword3 VARCHAR2(20),
  inword5 VARCHAR2(20),
  inword1_100 VARCHAR2(20),
  inword3_100 VARCHAR2(20),
  inword5_100 VARCHAR2(20),
  inwordsum VARCHAR2(20),
  inwordsum_100 VARCHAR2(20),
  nde VARCHAR2(1),
  base VARCHAR2(1),
  tobase NUMBER(1,0),
  round_to NUMBER(2,0),
  round_d1 NUMBER(18,6),
  round_d2 NUMBER(18,6),
  round_bound NUMBER(10),
  koef NUMBER(10),
  is_model NUMBER(1,0)
);
CREATE INDEX currency_kod ON currency (kod);

CREATE TABLE kurs_types (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  name VARCHAR2(250),
  currency_id NUMBER(18,0) REFERENCES currency,
  kod NUMBER(10)
);
CREATE INDEX kurs_types_kod ON kurs_types (kod);

CREATE TABLE currency_kurs (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  dat DATE,
  currency_id NUMBER(18,0) REFERENCES currency,
  kurs_type_kod NUMBER(10),
  kurs_type_id NUMBER(18,0),
  kurs BINARY_DOUBLE,
  kurs_base BINARY_DOUBLE,
  koef NUMBER(10)
);
CREATE INDEX currency_kurs_currency_dat ON currency_kurs (currency_id, dat);

CREATE TABLE currency_kurs_month (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  currency_id NUMBER(18,0),
  dat DATE,
  kurs BINARY_DOUBLE,
  kurs_base BINARY_DOUBLE,
  koef NUMBER(10)
);
CREATE INDEX currency_kurs_month_cur_dat ON currency_kurs_month (currency_id, dat);

CREATE TABLE course_type_task (
  course_type_task_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kurs_types_id NUMBER(18,0) REFERENCES kurs_types,
  task VARCHAR2(250),
  type_oper NUMBER(1,0)
);

/* The value of one unit of a currency in the national currency on a date: kurs / koef of
   the currency's latest rate on or before the date, the lowest rate type number of that day
   first (rows without a number last); null when the currency has no rate by then. A koef
   of 0 or null counts as 1. */
CREATE OR REPLACE FUNCTION GetCourse (acurrency_id IN NUMBER, adat IN DATE) RETURN NUMBER
IS
  result NUMBER;
BEGIN
  SELECT course INTO result FROM (
    SELECT kurs / NVL(NULLIF(koef, 0), 1) course FROM currency_kurs
     WHERE currency_id = acurrency_id
       AND dat = (SELECT MAX(dat) FROM currency_kurs WHERE currency_id = acurrency_id AND dat <= adat)
     ORDER BY kurs_type_kod NULLS LAST, id)
   WHERE ROWNUM = 1;
  RETURN result;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    RETURN NULL;
END;
/
