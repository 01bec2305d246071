/* Tables of the aviation reference: airports, regions, classes, flights, directions, aircraft and routes. */
/* Regions of airports. */
CREATE TABLE opz_regions (
  opz_regions_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  name VARCHAR2(250),
  info VARCHAR2(250)
);
CREATE INDEX opz_regions_kod ON opz_regions (kod);

/* Airports. */
CREATE TABLE airport (
  airport_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  code NUMBER(5,0),
  name VARCHAR2(250),
  name_lat VARCHAR2(250),
  city_id NUMBER(18,0) REFERENCES city,
  rem VARCHAR2(250),
  code_sim VARCHAR2(3),
  code_rus VARCHAR2(3),
  opz_regions_id NUMBER(18,0) REFERENCES opz_regions
);
CREATE INDEX airport_code_sim ON airport (code_sim);
CREATE INDEX airport_code_rus ON airport (code_rus);
CREATE INDEX airport_city ON airport (city_id);

/* Service classes of a coupon. */
CREATE TABLE scs_class (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  code_sim VARCHAR2(10),
  name VARCHAR2(250),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX scs_class_code_sim ON scs_class (code_sim);

/* Direction types. */
CREATE TABLE direction_type (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  short_name VARCHAR2(250),
  name VARCHAR2(250)
);

/* Flight types. */
CREATE TABLE flight_type (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  short_name VARCHAR2(250),
  name VARCHAR2(250)
);

/* Flights. */
CREATE TABLE flight (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  num NUMBER(10,0),
  type_id NUMBER(18,0) REFERENCES flight_type,
  city_orig_id NUMBER(18,0) REFERENCES city,
  city_dest_id NUMBER(18,0) REFERENCES city,
  airport_orig_id NUMBER(18,0) REFERENCES airport,
  airport_dest_id NUMBER(18,0) REFERENCES airport,
  direction_type_id NUMBER(18,0) REFERENCES direction_type,
  org_id NUMBER(18,0),
  carrier VARCHAR2(250),
  code_share VARCHAR2(3),
  kolstop NUMBER(10,0),
  dateclose DATE
);
CREATE INDEX flight_num ON flight (num);
CREATE INDEX flight_city_orig ON flight (city_orig_id);
CREATE INDEX flight_airport_orig ON flight (airport_orig_id);

/* Directions: a departure airport and up to nine following airports. */
CREATE TABLE napr_route (
  napr_route_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  airport_out_id NUMBER(18,0) REFERENCES airport,
  airport_in1_id NUMBER(18,0) REFERENCES airport,
  airport_in2_id NUMBER(18,0) REFERENCES airport,
  airport_in3_id NUMBER(18,0) REFERENCES airport,
  airport_in4_id NUMBER(18,0) REFERENCES airport,
  airport_in5_id NUMBER(18,0) REFERENCES airport,
  airport_in6_id NUMBER(18,0) REFERENCES airport,
  airport_in7_id NUMBER(18,0) REFERENCES airport,
  airport_in8_id NUMBER(18,0) REFERENCES airport,
  airport_in9_id NUMBER(18,0) REFERENCES airport,
  info VARCHAR2(1000),
  dat_close DATE,
  country_of_flight1 VARCHAR2(1000),
  num VARCHAR2(250),
  link_id NUMBER(18,0),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX napr_route_num ON napr_route (num);

/* Countries crossed by a direction with the distance flown over each. */
CREATE TABLE country_of_route (
  county_of_route_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  napr_route_id NUMBER(18,0) REFERENCES napr_route,
  country_id NUMBER(18,0) REFERENCES country,
  owner VARCHAR2(250),
  changetime DATE,
  km FLOAT
);
CREATE INDEX country_of_route_napr_route ON country_of_route (napr_route_id);

/* Aircraft types. */
CREATE TABLE type_vs (
  type_vs_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  code_sim VARCHAR2(20),
  name VARCHAR2(250),
  owner VARCHAR2(32),
  changetime DATE,
  link_id NUMBER(18,0),
  speed NUMBER(18,6),
  pc_type_vs NUMBER(10,0)
);

/* Boards (individual aircraft). */
CREATE TABLE num_bort (
  num_bort_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  num_bort VARCHAR2(250),
  type_vs_id NUMBER(18,0) REFERENCES type_vs,
  owner VARCHAR2(250),
  changetime DATE,
  dat_beg DATE,
  dat_end DATE
);
CREATE INDEX num_bort_type_vs ON num_bort (type_vs_id);

/* Technical parameters of a board. */
CREATE TABLE opz_params_vs (
  params_vs_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  massa NUMBER(18,6),
  ekonom NUMBER(18,6),
  centr NUMBER(18,6),
  vzlet_massa_norm NUMBER(18,6),
  vzlet_massa_max NUMBER(18,6),
  massa_posad_max NUMBER(18,0),
  ru NUMBER(18,6),
  num_bort_id NUMBER(18,0) REFERENCES num_bort,
  kolichestvo_kresel NUMBER(18,0),
  narabotka_nach NUMBER(18,6),
  changetime DATE,
  owner VARCHAR2(32)
);
CREATE INDEX opz_params_vs_num_bort ON opz_params_vs (num_bort_id);

/* Flight numbers. */
CREATE TABLE route (
  route_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  num_route VARCHAR2(250),
  info VARCHAR2(250),
  dat_close DATE,
  link_id NUMBER(18,0),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX route_num_route ON route (num_route);

/* Outbound and return flight numbers that belong together. */
CREATE TABLE route_sootv (
  route_sootv_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  route_to_id NUMBER(18,0) REFERENCES route,
  route_from_id NUMBER(18,0) REFERENCES route,
  info VARCHAR2(250),
  filters VARCHAR2(1000),
  owner VARCHAR2(250),
  changetime DATE
);

/* Performed flights. */
CREATE TABLE route_pdo (
  route_pdo_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  route_id NUMBER(18,0) REFERENCES route,
  airport_out_id NUMBER(18,0) REFERENCES airport,
  airport_in_id NUMBER(18,0) REFERENCES airport,
  type_vs_id NUMBER(18,0) REFERENCES type_vs,
  num_bort_id NUMBER(18,0) REFERENCES num_bort,
  dat_out DATE,
  dat_in DATE,
  changetime DATE,
  owner VARCHAR2(250)
);
CREATE INDEX route_pdo_dat_out ON route_pdo (dat_out);

/* Airports served by an organisation. */
CREATE TABLE org_and_airport (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  org_id NUMBER(18,0),
  airport_id NUMBER(18,0),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX org_and_airport_org ON org_and_airport (org_id);

/* Directions tied to a flight number. */
CREATE TABLE opz_route_and_napr_route (
  id NUMBER(18,0) NOT NULL PRIMARY KEY,
  route_id NUMBER(18,0),
  napr_route_id NUMBER(18,0),
  owner VARCHAR2(250),
  changetime DATE
);
CREATE INDEX opz_route_and_napr_route_route ON opz_route_and_napr_route (route_id);

/* Fuel norm documents of an aircraft type. */
CREATE TABLE avia_gsm_norma_doc (
  avia_gsm_norma_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  type_vs_id NUMBER(18,0) REFERENCES type_vs
);
CREATE INDEX avia_gsm_norma_doc_type ON avia_gsm_norma_doc (type_vs_id);

/* Lines of the fuel norm documents: one hour of flight, the figures at every five minutes, the season. */
CREATE TABLE avia_gsm_norma_doc_line (
  avia_gsm_norma_doc_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  avia_gsm_norma_doc_id NUMBER(18,0) REFERENCES avia_gsm_norma_doc,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  hr NUMBER(10,0),
  m0 NUMBER(18,6),
  m5 NUMBER(18,6),
  m10 NUMBER(18,6),
  m15 NUMBER(18,6),
  m20 NUMBER(18,6),
  m25 NUMBER(18,6),
  m30 NUMBER(18,6),
  m35 NUMBER(18,6),
  m40 NUMBER(18,6),
  m45 NUMBER(18,6),
  m50 NUMBER(18,6),
  m55 NUMBER(18,6),
  w_s NUMBER(10,0)
);
CREATE INDEX avia_gsm_norma_doc_line_doc ON avia_gsm_norma_doc_line (avia_gsm_norma_doc_id);

/* Fuel norms per minute of flight, made by closing a fuel norm document. */
CREATE TABLE avia_gsm_norma (
  avia_gsm_norma_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  avia_gsm_norma_doc_line_id NUMBER(18,0) REFERENCES avia_gsm_norma_doc_line,
  type_vs_id NUMBER(18,0) REFERENCES type_vs,
  pol_time DATE,
  norma_gsm NUMBER(18,6),
  w_s NUMBER(10,0)
);
CREATE INDEX avia_gsm_norma_line ON avia_gsm_norma (avia_gsm_norma_doc_line_id);
CREATE INDEX avia_gsm_norma_type_time ON avia_gsm_norma (type_vs_id, pol_time);

/* Technical speed documents of an aircraft type. */
CREATE TABLE avia_speed_doc (
  avia_speed_doc_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  type_vs_id NUMBER(18,0) REFERENCES type_vs
);
CREATE INDEX avia_speed_doc_type ON avia_speed_doc (type_vs_id);

/* Lines of the speed documents: one thousand km, the speeds at every 100 km. */
CREATE TABLE avia_speed_doc_line (
  avia_speed_doc_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  avia_speed_doc_id NUMBER(18,0) REFERENCES avia_speed_doc,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  km NUMBER(18,6),
  v0 NUMBER(18,6),
  v100 NUMBER(18,6),
  v200 NUMBER(18,6),
  v300 NUMBER(18,6),
  v400 NUMBER(18,6),
  v500 NUMBER(18,6),
  v600 NUMBER(18,6),
  v700 NUMBER(18,6),
  v800 NUMBER(18,6),
  v900 NUMBER(18,6)
);
CREATE INDEX avia_speed_doc_line_doc ON avia_speed_doc_line (avia_speed_doc_id);

/* Technical speeds per km, made by closing a speed document. */
CREATE TABLE avia_speed_norma (
  avia_speed_norma_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  type_vs_id NUMBER(18,0),
  avia_speed_doc_line_id NUMBER(18,0),
  rasst DATE,
  speed NUMBER(18,6),
  km NUMBER(18,0)
);
CREATE INDEX avia_speed_norma_line ON avia_speed_norma (avia_speed_doc_line_id);
