/* Tables of the reference books: countries, cities, units of measure and their ratios. */
CREATE TABLE country (
  country_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  kod_digital VARCHAR2(3),
  kod_alpha3 VARCHAR2(3),
  name VARCHAR2(250),
  namefull VARCHAR2(250),
  name_lat VARCHAR2(250),
  currency_id NUMBER(18,0) REFERENCES currency,
  base_nsi_part_world_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_location_id NUMBER(18,0) REFERENCES base_nsi
);
CREATE INDEX country_kod ON country (kod);

CREATE TABLE city (
  city_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  code_sim VARCHAR2(3),
  name_lat VARCHAR2(250),
  name VARCHAR2(250),
  country_id NUMBER(18,0) REFERENCES country
);
CREATE INDEX city_country ON city (country_id);

CREATE TABLE ediz (
  ediz_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  round_to NUMBER(5,0),
  name_full VARCHAR2(250),
  name_short VARCHAR2(50),
  flag_del VARCHAR2(1),
  inword5 VARCHAR2(20),
  inword3 VARCHAR2(20),
  inword1 VARCHAR2(20),
  inwordsum VARCHAR2(20),
  ed_iz_base_id NUMBER(18,0)
);

CREATE TABLE ediz_recalc (
  ed_iz_recalc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  numerator NUMBER(18,6),
  denominator NUMBER(18,6),
  nominator_id NUMBER(18,0) REFERENCES ediz,
  denominator_id NUMBER(18,0) REFERENCES ediz
);

/* The base unit of a unit is a unit. */
ALTER TABLE ediz ADD FOREIGN KEY (ed_iz_base_id) REFERENCES ediz;
