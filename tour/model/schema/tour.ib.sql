/* The tour desk: tour programmes, hotel price documents and special offers with their lines,
   price periods, discounts and hotel services, per-place prices and the price settings of the
   price calculator. Then the authorised employees, tourists, vouchers with their
   tourists' links and additional agreements, and the voucher columns of payments. */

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

/* Authorised employees who sign tour contracts. */
CREATE TABLE tour_responc_person (
  tour_responc_person_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP,
  kod VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fguid VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  link_id NUMERIC(18,0) REFERENCES tour_responc_person,
  Fio VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Post VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  doc_info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fio_print VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);

/* Tourists, each stored once and shared by vouchers; the passport number is the key. */
CREATE TABLE tour_tourist (
  tour_tourist_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  post_index VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  post_street VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  post_build VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  post_flat VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  passport_eng VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dop_info_eng VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  birth_dat TIMESTAMP,
  passport VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dop_info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_bso TIMESTAMP,
  name_first VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name_last VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name_first_eng VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  name_last_eng VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  sex INTEGER,
  pasport_num VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Comment VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pasport_day_made TIMESTAMP,
  pasport_delivery_by VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  pasport_day_end TIMESTAMP,
  country_id NUMERIC(18,0) REFERENCES country,
  city_id NUMERIC(18,0) REFERENCES city,
  Phone VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  phone_cell VARCHAR(50) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  client_type_id NUMERIC(18,0) REFERENCES base_nsi,
  parent_id NUMERIC(18,0) REFERENCES tour_tourist
);
CREATE INDEX tour_tourist_i1 ON tour_tourist (pasport_num);
CREATE INDEX tour_tourist_i2 ON tour_tourist (parent_id);
CREATE INDEX tour_tourist_i3 ON tour_tourist (name_last);
CREATE INDEX tour_tourist_i4 ON tour_tourist (country_id);
CREATE INDEX tour_tourist_i5 ON tour_tourist (city_id);
CREATE INDEX tour_tourist_i6 ON tour_tourist (client_type_id);

/* Vouchers, orders and booking requests: the tour contract documents. */
CREATE TABLE tour_voucher (
  tour_voucher_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  term_and_type_pay_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  info_cancel_contract_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  change_uslug_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  employes_id NUMERIC(18,0) REFERENCES user_groups,
  serie_bso VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_bso NUMERIC(18,6),
  dat_bso TIMESTAMP,
  fl_bad INTEGER,
  kol_ekz NUMERIC(18,6),
  change_uslug VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  min_count_humen NUMERIC(18,6),
  info_cancel_contract VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  term_and_type_pay VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  count_humen NUMERIC(18,6),
  Psum NUMERIC(18,6),
  Pay NUMERIC(18,6),
  currency2_id NUMERIC(18,0) REFERENCES currency,
  tour_responc_person_id NUMERIC(18,0) REFERENCES tour_responc_person,
  org_id NUMERIC(18,0) REFERENCES org,
  num_book INTEGER,
  Printed0 TIMESTAMP,
  Printed1 TIMESTAMP,
  Printed2 TIMESTAMP,
  Printed3 TIMESTAMP,
  is_example INTEGER,
  Psum_description VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  publicity_source_id NUMERIC(18,0) REFERENCES base_nsi,
  num_str VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_invoice VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  num_contract VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  Comment VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_departure TIMESTAMP,
  dat_arrival TIMESTAMP,
  time_arrival TIMESTAMP,
  time_departure TIMESTAMP,
  Description VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  PsumNetto NUMERIC(18,6),
  PsumDiscount NUMERIC(18,6),
  Com NUMERIC(18,6),
  PSumCom NUMERIC(18,6),
  PSumTour NUMERIC(18,6),
  dat_pay TIMESTAMP,
  type_pay_id NUMERIC(18,0) REFERENCES scs_type_pay,
  cross_course NUMERIC(18,6),
  is_payed INTEGER,
  Attachment VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  xml_file BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,
  flight_type_to_id NUMERIC(18,0) REFERENCES flight_type,
  flight_type_from_id NUMERIC(18,0) REFERENCES flight_type,
  flight_to_id NUMERIC(18,0) REFERENCES flight,
  flight_from_id NUMERIC(18,0) REFERENCES flight,
  dat_flight_to TIMESTAMP,
  dat_flight_from TIMESTAMP,
  tourist_id NUMERIC(18,0) REFERENCES tour_tourist,
  is_online INTEGER
);
CREATE INDEX tour_voucher_i1 ON tour_voucher (dat);
CREATE INDEX tour_voucher_i2 ON tour_voucher (currency_id);
CREATE INDEX tour_voucher_i3 ON tour_voucher (employes_id);
CREATE INDEX tour_voucher_i4 ON tour_voucher (currency2_id);
CREATE INDEX tour_voucher_i5 ON tour_voucher (tour_responc_person_id);
CREATE INDEX tour_voucher_i6 ON tour_voucher (org_id);
CREATE INDEX tour_voucher_i7 ON tour_voucher (type_pay_id);
CREATE INDEX tour_voucher_i8 ON tour_voucher (tourist_id);
CREATE INDEX tour_voucher_i9 ON tour_voucher (publicity_source_id);
CREATE INDEX tour_voucher_i10 ON tour_voucher (flight_to_id);
CREATE INDEX tour_voucher_i11 ON tour_voucher (flight_from_id);
CREATE INDEX tour_voucher_i12 ON tour_voucher (flight_type_to_id);
CREATE INDEX tour_voucher_i13 ON tour_voucher (flight_type_from_id);
CREATE INDEX tour_voucher_i14 ON tour_voucher (flow_process_in_id);

/* Links of tourists to vouchers (or orders) and to booking requests, each with its own price record. */
CREATE TABLE tour_voucher_tourist (
  tour_voucher_tourist_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  tour_voucher_id NUMERIC(18,0) REFERENCES tour_voucher,
  tour_demand_id NUMERIC(18,0) REFERENCES tour_voucher,
  tour_tourist_id NUMERIC(18,0) REFERENCES tour_tourist,
  tour_price_id NUMERIC(18,0) REFERENCES tour_price,
  scs_sale_id NUMERIC(18,0) REFERENCES scs_sale,
  main_tourist INTEGER
);
CREATE INDEX tour_voucher_tourist_i1 ON tour_voucher_tourist (tour_voucher_id);
CREATE INDEX tour_voucher_tourist_i2 ON tour_voucher_tourist (tour_demand_id);
CREATE INDEX tour_voucher_tourist_i3 ON tour_voucher_tourist (tour_tourist_id);
CREATE INDEX tour_voucher_tourist_i4 ON tour_voucher_tourist (tour_price_id);
CREATE INDEX tour_voucher_tourist_i5 ON tour_voucher_tourist (scs_sale_id);

/* The additional agreement of a voucher. */
CREATE TABLE tour_dop_sogl (
  tour_dop_sogl_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  tour_voucher_id NUMERIC(18,0),
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  txt_dop_sogl VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  dat_bso TIMESTAMP,
  Attachment VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  locus_contractus VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  txt_dop_sogl_eng VARCHAR(2000) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX tour_dop_sogl_i1 ON tour_dop_sogl (tour_voucher_id);
/* One link per tourist and voucher, and per tourist and booking request: a second desk that
   links the same pair meanwhile is refused and takes the link made first. The keys are null
   (and so never equal) where the voucher, or the request, is null. */
CREATE UNIQUE INDEX tour_voucher_tourist_u1 ON tour_voucher_tourist COMPUTED BY
  (CAST(tour_voucher_id AS VARCHAR(20)) || '/' || CAST(tour_tourist_id AS VARCHAR(20)));
CREATE UNIQUE INDEX tour_voucher_tourist_u2 ON tour_voucher_tourist COMPUTED BY
  (CAST(tour_demand_id AS VARCHAR(20)) || '/' || CAST(tour_tourist_id AS VARCHAR(20)));

/* The payments of a voucher, and the voucher of a tour programme. */
ALTER TABLE fin_pay ADD tour_voucher_id NUMERIC(18,0) REFERENCES tour_voucher;
CREATE INDEX fin_pay_tour_voucher ON fin_pay (tour_voucher_id);
ALTER TABLE tour_tour ADD CONSTRAINT tour_tour_fk_voucher FOREIGN KEY (tour_voucher_id) REFERENCES tour_voucher;
