/* The tour desk: tour programmes, hotel price documents and special offers with their lines,
   price periods, discounts and hotel services, per-place prices and the price settings of the
   price calculator. A programme's tour_voucher_id gets its foreign key with the vouchers'
   table. */

CREATE TABLE tour_tour (
  tour_tour_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  AviaTransfer INTEGER,
  country_id NUMERIC(18,0) REFERENCES country,
  resort_id NUMERIC(18,0) REFERENCES city,
  beg_end_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  escort_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  transport_info_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  razmesh_info_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  food_info_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  add_uslugi_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  marshrut_eng VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  beg_end VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  escort VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  transport_info VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  razmesh_info VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  food_info VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  add_uslugi VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_bso TIMESTAMP,
  Marshrut VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Flight_To VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Flight_From VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Rout_To VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Rout_From VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Time_Flight TIMESTAMP,
  tour_voucher_id NUMERIC(18,0),
  currier_id NUMERIC(18,0) REFERENCES currier,
  name VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Attachment VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  provider_id NUMERIC(18,0) REFERENCES org,
  base_nsi_place_categories_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_place_accomm_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_place_type_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_food_type_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_currier_type_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_tour_type_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_tour_route_id NUMERIC(18,0) REFERENCES base_nsi,
  building_id NUMERIC(18,0) REFERENCES building,
  base_nsi_transfer_to_id NUMERIC(18,0) REFERENCES base_nsi,
  dat_departure TIMESTAMP,
  time_departure TIMESTAMP,
  dat_arrival TIMESTAMP,
  time_arrival TIMESTAMP,
  time_zone INTEGER,
  count_night INTEGER,
  days_in_way INTEGER,
  point_departure VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  avia_flight_orig_id NUMERIC(18,0) REFERENCES flight,
  avia_flight_dest_id NUMERIC(18,0) REFERENCES flight,
  avia_dat_departure TIMESTAMP,
  avia_time_departure TIMESTAMP,
  avia_dat_arrival TIMESTAMP,
  avia_time_arrival TIMESTAMP,
  razmesh_info_detail VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info_tour_1 VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info_tour_2 VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info_tour_3 VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_departure1 TIMESTAMP,
  dat_departure2 TIMESTAMP,
  dat_arrival1 TIMESTAMP,
  dat_arrival2 TIMESTAMP,
  time_arrival1 TIMESTAMP,
  time_arrival2 TIMESTAMP,
  time_departure1 TIMESTAMP,
  time_departure2 TIMESTAMP,
  is_template INTEGER,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX tour_tour_i1 ON tour_tour (tour_voucher_id);

CREATE TABLE tour_spo (
  tour_spo_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  provider_id NUMERIC(18,0) REFERENCES org,
  country_id NUMERIC(18,0) REFERENCES country,
  resort_id NUMERIC(18,0) REFERENCES city,
  building_id NUMERIC(18,0) REFERENCES building,
  Attachment VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  excel_file VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info VARCHAR(4000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  error_info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PriceColumns VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  base_nsi_excel_templ_id NUMERIC(18,0) REFERENCES base_nsi,
  excel_templates VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  SeasonYear TIMESTAMP,
  SeasonDescr VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  root_id NUMERIC(18,0) REFERENCES tour_spo
);
CREATE INDEX tour_spo_i1 ON tour_spo (dat);
CREATE INDEX tour_spo_i2 ON tour_spo (root_id);

CREATE TABLE tour_spo_line (
  tour_spo_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  tour_spo_id NUMERIC(18,0) REFERENCES tour_spo,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  base_nsi_place_type_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_place_categories_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_place_accomm_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_food_type_id NUMERIC(18,0) REFERENCES base_nsi,
  Info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Info2 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX tour_spo_line_i1 ON tour_spo_line (tour_spo_id);

CREATE TABLE tour_price_settings (
  tour_price_settings_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  base_nsi_place_type_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_place_accomm_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_excel_templ_id NUMERIC(18,0) REFERENCES base_nsi,
  Formula VARCHAR(500) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Mad VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Info2 VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX tour_price_settings_i1 ON tour_price_settings (base_nsi_excel_templ_id);

CREATE TABLE tour_spo_line_costs (
  tour_spo_cost_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  spo_line_id NUMERIC(18,0) REFERENCES tour_spo_line,
  price_setting_id NUMERIC(18,0) REFERENCES tour_price_settings,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP,
  psum NUMERIC(18,6)
);
CREATE INDEX tour_spo_line_costs_i1 ON tour_spo_line_costs (spo_line_id);

CREATE TABLE tour_spo_discounts (
  tour_spo_discounts_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  tour_spo_id NUMERIC(18,0) REFERENCES tour_spo,
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP,
  base_nsi_discount_type_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_hotel_service_id NUMERIC(18,0) REFERENCES base_nsi,
  Discount NUMERIC(18,6),
  ediz_id NUMERIC(18,0) REFERENCES ediz,
  combination INTEGER,
  Condition VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX tour_spo_discounts_i1 ON tour_spo_discounts (tour_spo_id);

CREATE TABLE tour_price (
  tour_price_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  tour_spo_id NUMERIC(18,0) REFERENCES tour_spo,
  cur_avia_tran_id NUMERIC(18,0) REFERENCES currency,
  psum_avia_tran NUMERIC(18,6),
  dat_beg TIMESTAMP,
  dat_end TIMESTAMP,
  base_nsi_place_type_id NUMERIC(18,0) REFERENCES base_nsi,
  base_nsi_food_type_id NUMERIC(18,0) REFERENCES base_nsi,
  Psum1 NUMERIC(18,6),
  Psum2 NUMERIC(18,6),
  Psum3 NUMERIC(18,6),
  Psum4 NUMERIC(18,6),
  Psum5 NUMERIC(18,6),
  Psum6 NUMERIC(18,6),
  Psum7 NUMERIC(18,6),
  Psum8 NUMERIC(18,6),
  Psum9 NUMERIC(18,6),
  Psum10 NUMERIC(18,6)
);
CREATE INDEX tour_price_i1 ON tour_price (tour_spo_id);
