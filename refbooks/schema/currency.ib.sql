/* Tables of the reference books: currencies, rate types and rates. */
CREATE TABLE currency (
  currency_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kod_digital NUMERIC(3,0),
  inword1 VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  inword3 VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  inword5 VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  inword1_100 VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  inword3_100 VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  inword5_100 VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  inwordsum VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  inwordsum_100 VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  nde VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  base VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  tobase NUMERIC(1,0),
  round_to NUMERIC(2,0),
  round_d1 NUMERIC(18,6),
  round_d2 NUMERIC(18,6),
  round_bound INTEGER,
  koef INTEGER,
  is_model NUMERIC(1,0)
);
CREATE INDEX currency_kod ON currency (kod);

CREATE TABLE kurs_types (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  currency_id NUMERIC(18,0) REFERENCES currency,
  kod INTEGER
);
CREATE INDEX kurs_types_kod ON kurs_types (kod);

CREATE TABLE currency_kurs (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  dat TIMESTAMP,
  currency_id NUMERIC(18,0) REFERENCES currency,
  kurs_type_kod INTEGER,
  kurs_type_id NUMERIC(18,0),
  kurs DOUBLE PRECISION,
  kurs_base DOUBLE PRECISION,
  koef INTEGER
);
CREATE INDEX currency_kurs_currency_dat ON currency_kurs (currency_id, dat);

CREATE TABLE currency_kurs_month (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  currency_id NUMERIC(18,0),
  dat TIMESTAMP,
  kurs DOUBLE PRECISION,
  kurs_base DOUBLE PRECISION,
  koef INTEGER
);
CREATE INDEX currency_kurs_month_cur_dat ON currency_kurs_month (currency_id, dat);

CREATE TABLE course_type_task (
  course_type_task_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kurs_types_id NUMERIC(18,0) REFERENCES kurs_types,
  task VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_oper NUMERIC(1,0)
);

SET TERM ^ ;
/* The value of one unit of a currency in the national currency on a date: kurs / koef of
   the currency's latest rate on or before the date, the lowest rate type number of that day
   first (rows without a number last); no row when the currency has no rate by then. A koef
   of 0 or null counts as 1. */
CREATE PROCEDURE GetCourse (acurrency_id NUMERIC(18,0), adat TIMESTAMP)
RETURNS (course DOUBLE PRECISION)
AS
DECLARE VARIABLE last_dat TIMESTAMP;
BEGIN
  SELECT MAX(dat) FROM currency_kurs
    WHERE currency_id = :acurrency_id AND dat <= :adat
    INTO :last_dat;
  IF (last_dat IS NULL) THEN
    EXIT;
  FOR SELECT FIRST 1 kurs / COALESCE(NULLIF(koef, 0), 1) FROM currency_kurs
    WHERE currency_id = :acurrency_id AND dat = :last_dat
    ORDER BY kurs_type_kod NULLS LAST, id
    INTO :course
  DO
    SUSPEND;
END^
SET TERM ; ^
