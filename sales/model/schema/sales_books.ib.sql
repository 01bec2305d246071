/* The small books of the sale: discounts, fare bases, divergences, code mappings, commission rules, the flight timetable and the charter airlines. */
/* Discounts by the code written at the end of a fare-basis code. */
CREATE TABLE scs_discount (
  ID NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  code_sim VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  rate NUMERIC(18,6)
);
CREATE INDEX scs_discount_i1 ON scs_discount (code_sim);

/* Fare bases by the leading part of a fare-basis code, with their class of service. */
CREATE TABLE scs_farebasis (
  ID NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  code_sim VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_class VARCHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX scs_farebasis_i1 ON scs_farebasis (scs_class);

/* The allowed difference between a sale's total and its payments, and the rounding of cash payments, per currency. */
CREATE TABLE scs_divergence (
  scs_divergence_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  divergence NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  round_to NUMERIC(18,0)
);

/* Currency codes of the reservation systems. */
CREATE TABLE scs_currency_code (
  scs_currency_code_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  cod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  currency_id NUMERIC(18,0) REFERENCES currency
);

/* Form-of-payment codes of the reservation systems. */
CREATE TABLE scs_type_pay_code (
  scs_type_pay_code_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  cod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_type_pay_id NUMERIC(18,0) REFERENCES scs_type_pay
);

/* Form-of-payment codes of the settlement file. */
CREATE TABLE scs_type_pay_for_bsp (
  scs_type_pay_for_bsp_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  type_pay_bsp VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  scs_type_pay_id NUMERIC(18,0) REFERENCES scs_type_pay,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* Commission rules of airlines, a tree by parent_id. */
CREATE TABLE scs_comission_service (
  scs_comission_service_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  parent_id NUMERIC(18,0) REFERENCES scs_comission_service,
  avia_org_id NUMERIC(18,0) REFERENCES org,
  kod_avia VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  com_type NUMERIC(1,0),
  currency_id NUMERIC(18,0) REFERENCES currency,
  psum NUMERIC(18,6),
  com NUMERIC(18,6),
  com_condition NUMERIC(1,0),
  carrier VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  orig_condition NUMERIC(1,0),
  orig_dist VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  country_condition NUMERIC(1,0),
  country_name VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  datbeg TIMESTAMP,
  datend TIMESTAMP
);

/* Flight timetable filled from the airline's timetable service. */
CREATE TABLE scs_flights_timetable (
  ID NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  flight_num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  orig_from VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dest_to VARCHAR(100) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  flight_dat TIMESTAMP
);

/* Airlines whose flights count as non-scheduled (charter) transport. */
CREATE TABLE scs_ak_tolvane (
  scs_ak_tolvane_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  org_id NUMERIC(18,0) REFERENCES org,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX scs_ak_tolvane_i1 ON scs_ak_tolvane (org_id);
