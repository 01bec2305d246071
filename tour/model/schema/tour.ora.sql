/* The tour desk: tour programmes, hotel price documents and special offers with their lines,
   price periods, discounts and hotel services, per-place prices and the price settings of the
   price calculator. A programme's tour_voucher_id gets its foreign key with the vouchers'
   table. */

CREATE TABLE tour_tour (
  tour_tour_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  AviaTransfer NUMBER(10,0),
  country_id NUMBER(18,0) REFERENCES country,
  resort_id NUMBER(18,0) REFERENCES city,
  beg_end_eng VARCHAR2(2000),
  escort_eng VARCHAR2(2000),
  transport_info_eng VARCHAR2(2000),
  razmesh_info_eng VARCHAR2(2000),
  food_info_eng VARCHAR2(2000),
  add_uslugi_eng VARCHAR2(2000),
  marshrut_eng VARCHAR2(250),
  beg_end VARCHAR2(2000),
  escort VARCHAR2(2000),
  transport_info VARCHAR2(2000),
  razmesh_info VARCHAR2(2000),
  food_info VARCHAR2(2000),
  add_uslugi VARCHAR2(2000),
  dat_bso DATE,
  Marshrut VARCHAR2(250),
  Flight_To VARCHAR2(50),
  Flight_From VARCHAR2(50),
  Rout_To VARCHAR2(250),
  Rout_From VARCHAR2(250),
  Time_Flight DATE,
  tour_voucher_id NUMBER(18,0),
  currier_id NUMBER(18,0) REFERENCES currier,
  name VARCHAR2(250),
  Attachment VARCHAR2(250),
  provider_id NUMBER(18,0) REFERENCES org,
  base_nsi_place_categories_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_place_accomm_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_place_type_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_food_type_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_currier_type_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_tour_type_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_tour_route_id NUMBER(18,0) REFERENCES base_nsi,
  building_id NUMBER(18,0) REFERENCES building,
  base_nsi_transfer_to_id NUMBER(18,0) REFERENCES base_nsi,
  dat_departure DATE,
  time_departure DATE,
  dat_arrival DATE,
  time_arrival DATE,
  time_zone NUMBER(10,0),
  count_night NUMBER(10,0),
  days_in_way NUMBER(10,0),
  point_departure VARCHAR2(250),
  avia_flight_orig_id NUMBER(18,0) REFERENCES flight,
  avia_flight_dest_id NUMBER(18,0) REFERENCES flight,
  avia_dat_departure DATE,
  avia_time_departure DATE,
  avia_dat_arrival DATE,
  avia_time_arrival DATE,
  razmesh_info_detail VARCHAR2(2000),
  info_tour_1 VARCHAR2(2000),
  info_tour_2 VARCHAR2(2000),
  info_tour_3 VARCHAR2(2000),
  dat_departure1 DATE,
  dat_departure2 DATE,
  dat_arrival1 DATE,
  dat_arrival2 DATE,
  time_arrival1 DATE,
  time_arrival2 DATE,
  time_departure1 DATE,
  time_departure2 DATE,
  is_template NUMBER(10,0),
  changetime DATE,
  owner VARCHAR2(32)
);
CREATE INDEX tour_tour_i1 ON tour_tour (tour_voucher_id);

CREATE TABLE tour_spo (
  tour_spo_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  provider_id NUMBER(18,0) REFERENCES org,
  country_id NUMBER(18,0) REFERENCES country,
  resort_id NUMBER(18,0) REFERENCES city,
  building_id NUMBER(18,0) REFERENCES building,
  Attachment VARCHAR2(250),
  excel_file VARCHAR2(250),
  info VARCHAR2(4000),
  error_info VARCHAR2(250),
  PriceColumns VARCHAR2(250),
  base_nsi_excel_templ_id NUMBER(18,0) REFERENCES base_nsi,
  excel_templates VARCHAR2(500),
  SeasonYear DATE,
  SeasonDescr VARCHAR2(250),
  root_id NUMBER(18,0) REFERENCES tour_spo
);
CREATE INDEX tour_spo_i1 ON tour_spo (dat);
CREATE INDEX tour_spo_i2 ON tour_spo (root_id);

CREATE TABLE tour_spo_line (
  tour_spo_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  tour_spo_id NUMBER(18,0) REFERENCES tour_spo,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  base_nsi_place_type_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_place_categories_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_place_accomm_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_food_type_id NUMBER(18,0) REFERENCES base_nsi,
  Info VARCHAR2(250),
  Info2 VARCHAR2(250)
);
CREATE INDEX tour_spo_line_i1 ON tour_spo_line (tour_spo_id);

CREATE TABLE tour_price_settings (
  tour_price_settings_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  base_nsi_place_type_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_place_accomm_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_excel_templ_id NUMBER(18,0) REFERENCES base_nsi,
  Formula VARCHAR2(500),
  Mad VARCHAR2(250),
  Info VARCHAR2(250),
  Info2 VARCHAR2(250)
);
CREATE INDEX tour_price_settings_i1 ON tour_price_settings (base_nsi_excel_templ_id);

CREATE TABLE tour_spo_line_costs (
  tour_spo_cost_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  spo_line_id NUMBER(18,0) REFERENCES tour_spo_line,
  price_setting_id NUMBER(18,0) REFERENCES tour_price_settings,
  dat_beg DATE,
  dat_end DATE,
  psum NUMBER(18,6)
);
CREATE INDEX tour_spo_line_costs_i1 ON tour_spo_line_costs (spo_line_id);

CREATE TABLE tour_spo_discounts (
  tour_spo_discounts_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  tour_spo_id NUMBER(18,0) REFERENCES tour_spo,
  dat_beg DATE,
  dat_end DATE,
  base_nsi_discount_type_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_hotel_service_id NUMBER(18,0) REFERENCES base_nsi,
  Discount NUMBER(18,6),
  ediz_id NUMBER(18,0) REFERENCES ediz,
  combination NUMBER(10,0),
  Condition VARCHAR2(250)
);
CREATE INDEX tour_spo_discounts_i1 ON tour_spo_discounts (tour_spo_id);

CREATE TABLE tour_price (
  tour_price_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  tour_spo_id NUMBER(18,0) REFERENCES tour_spo,
  cur_avia_tran_id NUMBER(18,0) REFERENCES currency,
  psum_avia_tran NUMBER(18,6),
  dat_beg DATE,
  dat_end DATE,
  base_nsi_place_type_id NUMBER(18,0) REFERENCES base_nsi,
  base_nsi_food_type_id NUMBER(18,0) REFERENCES base_nsi,
  Psum1 NUMBER(18,6),
  Psum2 NUMBER(18,6),
  Psum3 NUMBER(18,6),
  Psum4 NUMBER(18,6),
  Psum5 NUMBER(18,6),
  Psum6 NUMBER(18,6),
  Psum7 NUMBER(18,6),
  Psum8 NUMBER(18,6),
  Psum9 NUMBER(18,6),
  Psum10 NUMBER(18,6)
);
CREATE INDEX tour_price_i1 ON tour_price (tour_spo_id);
