/* Tables of the small reference books: buildings and hotels, vehicles, delivery types, vehicle
   owners and purposes of acquisition. */
CREATE TABLE building (
  building_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  adress VARCHAR2(250),
  floor VARCHAR2(250),
  info VARCHAR2(500),
  city_id NUMBER(18,0) REFERENCES city,
  name VARCHAR2(250),
  info_url VARCHAR2(250),
  info1 VARCHAR2(250),
  info2 VARCHAR2(250),
  info3 VARCHAR2(250),
  info4 VARCHAR2(250),
  info5 VARCHAR2(250),
  base_nsi_hotel_type_id NUMBER(18,0) REFERENCES base_nsi
);
CREATE INDEX building_city ON building (city_id);

CREATE TABLE currier (
  currier_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  info VARCHAR2(250),
  num VARCHAR2(32),
  owner_auto VARCHAR2(250),
  org_id NUMBER(18,0) REFERENCES org,
  changetime DATE,
  owner VARCHAR2(32),
  base_nsi_currier_type_id NUMBER(18,0) REFERENCES base_nsi,
  fauto VARCHAR2(250)
);

CREATE TABLE st_type_dostavka (
  st_type_dostavka_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  name VARCHAR2(250),
  kod VARCHAR2(250)
);

CREATE TABLE owner_auto (
  owner_auto_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  automobile VARCHAR2(250),
  org_owner_auto VARCHAR2(250),
  org_poluh_id NUMBER(18,0) REFERENCES org
);

CREATE TABLE object_priobretenia (
  object_priobretenia_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(250),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0),
  name VARCHAR2(250),
  info VARCHAR2(250),
  org_id NUMBER(18,0) REFERENCES org
);
