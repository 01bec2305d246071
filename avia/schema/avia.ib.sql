/* Tables of the aviation reference: airports, regions, classes, flights, directions, aircraft and routes. */
/* Regions of airports. */
CREATE TABLE opz_regions (
  opz_regions_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX opz_regions_kod ON opz_regions (kod);

/* Airports. */
CREATE TABLE airport (
  airport_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  code NUMERIC(5,0),
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name_lat VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  city_id NUMERIC(18,0) REFERENCES city,
  rem VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  code_sim VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  code_rus VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  opz_regions_id NUMERIC(18,0) REFERENCES opz_regions
);
CREATE INDEX airport_code_sim ON airport (code_sim);
CREATE INDEX airport_code_rus ON airport (code_rus);
CREATE INDEX airport_city ON airport (city_id);

/* Service classes of a coupon. */
CREATE TABLE scs_class (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  code_sim VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX scs_class_code_sim ON scs_class (code_sim);

/* Direction types. */
CREATE TABLE direction_type (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  short_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* Flight types. */
CREATE TABLE flight_type (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  short_name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* Flights. */
CREATE TABLE flight (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0),
  num INTEGER,
  type_id NUMERIC(18,0) REFERENCES flight_type,
  city_orig_id NUMERIC(18,0) REFERENCES city,
  city_dest_id NUMERIC(18,0) REFERENCES city,
  airport_orig_id NUMERIC(18,0) REFERENCES airport,
  airport_dest_id NUMERIC(18,0) REFERENCES airport,
  direction_type_id NUMERIC(18,0) REFERENCES direction_type,
  org_id NUMERIC(18,0),
  carrier VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  code_share VARCHAR(3) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  kolstop INTEGER,
  dateclose TIMESTAMP
);
CREATE INDEX flight_num ON flight (num);
CREATE INDEX flight_city_orig ON flight (city_orig_id);
CREATE INDEX flight_airport_orig ON flight (airport_orig_id);

/* Directions: a departure airport and up to nine following airports. */
CREATE TABLE napr_route (
  napr_route_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  airport_out_id NUMERIC(18,0) REFERENCES airport,
  airport_in1_id NUMERIC(18,0) REFERENCES airport,
  airport_in2_id NUMERIC(18,0) REFERENCES airport,
  airport_in3_id NUMERIC(18,0) REFERENCES airport,
  airport_in4_id NUMERIC(18,0) REFERENCES airport,
  airport_in5_id NUMERIC(18,0) REFERENCES airport,
  airport_in6_id NUMERIC(18,0) REFERENCES airport,
  airport_in7_id NUMERIC(18,0) REFERENCES airport,
  airport_in8_id NUMERIC(18,0) REFERENCES airport,
  airport_in9_id NUMERIC(18,0) REFERENCES airport,
  info VARCHAR(1000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_close TIMESTAMP,
  country_of_flight1 VARCHAR(1000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  link_id NUMERIC(18,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX napr_route_num ON napr_route (num);

/* Countries crossed by a direction with the distance flown over each. */
CREATE TABLE country_of_route (
  county_of_route_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  napr_route_id NUMERIC(18,0) REFERENCES napr_route,
  country_id NUMERIC(18,0) REFERENCES country,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  km DOUBLE PRECISION
);
CREATE INDEX country_of_route_napr_route ON country_of_route (napr_route_id);

/* Aircraft types. */
CREATE TABLE type_vs (
  type_vs_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  code_sim VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  link_id NUMERIC(18,0),
  speed NUMERIC(18,6),
  pc_type_vs INTEGER
);

/* Boards (individual aircraft). */
CREATE TABLE num_bort (
  num_bort_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  num_bort VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_vs_id NUMERIC(18,0) REFERENCES type_vs,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP
);
CREATE INDEX num_bort_type_vs ON num_bort (type_vs_id);

/* Technical parameters of a board. */
CREATE TABLE opz_params_vs (
  params_vs_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  massa NUMERIC(18,6),
  ekonom NUMERIC(18,6),
  centr NUMERIC(18,6),
  vzlet_massa_norm NUMERIC(18,6),
  vzlet_massa_max NUMERIC(18,6),
  massa_posad_max NUMERIC(18,0),
  ru NUMERIC(18,6),
  num_bort_id NUMERIC(18,0) REFERENCES num_bort,
  kolichestvo_kresel NUMERIC(18,0),
  narabotka_nach NUMERIC(18,6),
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX opz_params_vs_num_bort ON opz_params_vs (num_bort_id);

/* Flight numbers. */
CREATE TABLE route (
  route_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  num_route VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_close TIMESTAMP,
  link_id NUMERIC(18,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX route_num_route ON route (num_route);

/* Outbound and return flight numbers that belong together. */
CREATE TABLE route_sootv (
  route_sootv_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  route_to_id NUMERIC(18,0) REFERENCES route,
  route_from_id NUMERIC(18,0) REFERENCES route,
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  filters VARCHAR(1000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);

/* Performed flights. */
CREATE TABLE route_pdo (
  route_pdo_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  route_id NUMERIC(18,0) REFERENCES route,
  airport_out_id NUMERIC(18,0) REFERENCES airport,
  airport_in_id NUMERIC(18,0) REFERENCES airport,
  type_vs_id NUMERIC(18,0) REFERENCES type_vs,
  num_bort_id NUMERIC(18,0) REFERENCES num_bort,
  dat_out TIMESTAMP,
  dat_in TIMESTAMP,
  changetime TIMESTAMP,
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX route_pdo_dat_out ON route_pdo (dat_out);

/* Airports served by an organisation. */
CREATE TABLE org_and_airport (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  org_id NUMERIC(18,0),
  airport_id NUMERIC(18,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX org_and_airport_org ON org_and_airport (org_id);

/* Directions tied to a flight number. */
CREATE TABLE opz_route_and_napr_route (
  id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  route_id NUMERIC(18,0),
  napr_route_id NUMERIC(18,0),
  owner VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX opz_route_and_napr_route_route ON opz_route_and_napr_route (route_id);

/* Fuel norm documents of an aircraft type. */
CREATE TABLE avia_gsm_norma_doc (
  avia_gsm_norma_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  type_vs_id NUMERIC(18,0) REFERENCES type_vs
);
CREATE INDEX avia_gsm_norma_doc_type ON avia_gsm_norma_doc (type_vs_id);

/* Lines of the fuel norm documents: one hour of flight, the figures at every five minutes, the season. */
CREATE TABLE avia_gsm_norma_doc_line (
  avia_gsm_norma_doc_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  avia_gsm_norma_doc_id NUMERIC(18,0) REFERENCES avia_gsm_norma_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  hr INTEGER,
  m0 NUMERIC(18,6),
  m5 NUMERIC(18,6),
  m10 NUMERIC(18,6),
  m15 NUMERIC(18,6),
  m20 NUMERIC(18,6),
  m25 NUMERIC(18,6),
  m30 NUMERIC(18,6),
  m35 NUMERIC(18,6),
  m40 NUMERIC(18,6),
  m45 NUMERIC(18,6),
  m50 NUMERIC(18,6),
  m55 NUMERIC(18,6),
  w_s INTEGER
);
CREATE INDEX avia_gsm_norma_doc_line_doc ON avia_gsm_norma_doc_line (avia_gsm_norma_doc_id);

/* Fuel norms per minute of flight, made by closing a fuel norm document. */
CREATE TABLE avia_gsm_norma (
  avia_gsm_norma_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  avia_gsm_norma_doc_line_id NUMERIC(18,0) REFERENCES avia_gsm_norma_doc_line,
  type_vs_id NUMERIC(18,0) REFERENCES type_vs,
  pol_time TIMESTAMP,
  norma_gsm NUMERIC(18,6),
  w_s INTEGER
);
CREATE INDEX avia_gsm_norma_line ON avia_gsm_norma (avia_gsm_norma_doc_line_id);
CREATE INDEX avia_gsm_norma_type_time ON avia_gsm_norma (type_vs_id, pol_time);

/* Technical speed documents of an aircraft type. */
CREATE TABLE avia_speed_doc (
  avia_speed_doc_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  type_vs_id NUMERIC(18,0) REFERENCES type_vs
);
CREATE INDEX avia_speed_doc_type ON avia_speed_doc (type_vs_id);

/* Lines of the speed documents: one thousand km, the speeds at every 100 km. */
CREATE TABLE avia_speed_doc_line (
  avia_speed_doc_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  avia_speed_doc_id NUMERIC(18,0) REFERENCES avia_speed_doc,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  km NUMERIC(18,6),
  v0 NUMERIC(18,6),
  v100 NUMERIC(18,6),
  v200 NUMERIC(18,6),
  v300 NUMERIC(18,6),
  v400 NUMERIC(18,6),
  v500 NUMERIC(18,6),
  v600 NUMERIC(18,6),
  v700 NUMERIC(18,6),
  v800 NUMERIC(18,6),
  v900 NUMERIC(18,6)
);
CREATE INDEX avia_speed_doc_line_doc ON avia_speed_doc_line (avia_speed_doc_id);

/* Technical speeds per km, made by closing a speed document. */
CREATE TABLE avia_speed_norma (
  avia_speed_norma_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  type_vs_id NUMERIC(18,0),
  avia_speed_doc_line_id NUMERIC(18,0),
  rasst TIMESTAMP,
  speed NUMERIC(18,6),
  km NUMERIC(18,0)
);
CREATE INDEX avia_speed_norma_line ON avia_speed_norma (avia_speed_doc_line_id);
