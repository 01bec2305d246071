/* The small books of the sale: discounts, fare bases, divergences, code mappings, commission rules, the flight timetable and the charter airlines. */
/* Discounts by the code written at the end of a fare-basis code. */
CREATE TABLE scs_discount (
  ID NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250),
  code_sim VARCHAR2(20),
  rate NUMBER(18,6)
);
CREATE INDEX scs_discount_i1 ON scs_discount (code_sim);

/* Fare bases by the leading part of a fare-basis code, with their class of service. */
CREATE TABLE scs_farebasis (
  ID NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250),
  code_sim VARCHAR2(20),
  scs_class VARCHAR2(1)
);
CREATE INDEX scs_farebasis_i1 ON scs_farebasis (scs_class);

/* The allowed difference between a sale's total and its payments, and the rounding of cash payments, per currency. */
CREATE TABLE scs_divergence (
  scs_divergence_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  divergence NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  round_to NUMBER(18,0)
);

/* Currency codes of the reservation systems. */
CREATE TABLE scs_currency_code (
  scs_currency_code_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  cod VARCHAR2(250),
  currency_id NUMBER(18,0) REFERENCES currency
);

/* Form-of-payment codes of the reservation systems. */
CREATE TABLE scs_type_pay_code (
  scs_type_pay_code_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(250),
  cod VARCHAR2(250),
  scs_type_pay_id NUMBER(18,0) REFERENCES scs_type_pay
);

/* Form-of-payment codes of the settlement file. */
CREATE TABLE scs_type_pay_for_bsp (
  scs_type_pay_for_bsp_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  type_pay_bsp VARCHAR2(250),
  scs_type_pay_id NUMBER(18,0) REFERENCES scs_type_pay,
  owner VARCHAR2(250),
  changetime DATE
);

/* Commission rules of airlines, a tree by parent_id. */
CREATE TABLE scs_comission_service (
  scs_comission_service_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  parent_id NUMBER(18,0) REFERENCES scs_comission_service,
  avia_org_id NUMBER(18,0) REFERENCES org,
  kod_avia VARCHAR2(3),
  com_type NUMBER(1,0),
  currency_id NUMBER(18,0) REFERENCES currency,
  psum NUMBER(18,6),
  com NUMBER(18,6),
  com_condition NUMBER(1,0),
  carrier VARCHAR2(3),
  orig_condition NUMBER(1,0),
  orig_dist VARCHAR2(20),
  country_condition NUMBER(1,0),
  country_name VARCHAR2(100),
  datbeg DATE,
  datend DATE
);

/* Flight timetable filled from the airline's timetable service. */
CREATE TABLE scs_flights_timetable (
  ID NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  flight_num VARCHAR2(250),
  orig_from VARCHAR2(100),
  dest_to VARCHAR2(100),
  flight_dat DATE
);

/* Airlines whose flights count as non-scheduled (charter) transport. */
CREATE TABLE scs_ak_tolvane (
  scs_ak_tolvane_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  org_id NUMBER(18,0) REFERENCES org,
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX scs_ak_tolvane_i1 ON scs_ak_tolvane (org_id);
