/* The tour desk: tour programmes, hotel price documents and special offers with their lines,
   price periods, discounts and hotel services, per-place prices and the price settings of the
   price calculator. Then the authorised employees, tourists, vouchers with their
   tourists' links and additional agreements, and the voucher columns of payments. */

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

/* Authorised employees who sign tour contracts. */
CREATE TABLE tour_responc_person (
  tour_responc_person_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR2(32),
  changetime DATE,
  kod VARCHAR2(250),
  fguid VARCHAR2(50),
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  link_id NUMBER(18,0) REFERENCES tour_responc_person,
  Fio VARCHAR2(250),
  Post VARCHAR2(250),
  doc_info VARCHAR2(250),
  fio_print VARCHAR2(250)
);

/* Tourists, each stored once and shared by vouchers; the passport number is the key. */
CREATE TABLE tour_tourist (
  tour_tourist_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  post_index VARCHAR2(20),
  post_street VARCHAR2(250),
  post_build VARCHAR2(50),
  post_flat VARCHAR2(50),
  passport_eng VARCHAR2(250),
  dop_info_eng VARCHAR2(250),
  birth_dat DATE,
  passport VARCHAR2(250),
  dop_info VARCHAR2(250),
  dat_bso DATE,
  name_first VARCHAR2(250),
  name_last VARCHAR2(250),
  name_first_eng VARCHAR2(250),
  name_last_eng VARCHAR2(250),
  sex NUMBER(10,0),
  pasport_num VARCHAR2(50),
  Comment VARCHAR2(250),
  pasport_day_made DATE,
  pasport_delivery_by VARCHAR2(250),
  pasport_day_end DATE,
  country_id NUMBER(18,0) REFERENCES country,
  city_id NUMBER(18,0) REFERENCES city,
  Phone VARCHAR2(50),
  phone_cell VARCHAR2(50),
  client_type_id NUMBER(18,0) REFERENCES base_nsi,
  parent_id NUMBER(18,0) REFERENCES tour_tourist
);
CREATE INDEX tour_tourist_i1 ON tour_tourist (pasport_num);
CREATE INDEX tour_tourist_i2 ON tour_tourist (parent_id);
CREATE INDEX tour_tourist_i3 ON tour_tourist (name_last);
CREATE INDEX tour_tourist_i4 ON tour_tourist (country_id);
CREATE INDEX tour_tourist_i5 ON tour_tourist (city_id);
CREATE INDEX tour_tourist_i6 ON tour_tourist (client_type_id);

/* Vouchers, orders and booking requests: the tour contract documents. */
CREATE TABLE tour_voucher (
  tour_voucher_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  term_and_type_pay_eng VARCHAR2(2000),
  info_cancel_contract_eng VARCHAR2(2000),
  change_uslug_eng VARCHAR2(2000),
  employes_id NUMBER(18,0) REFERENCES user_groups,
  serie_bso VARCHAR2(20),
  num_bso NUMBER(18,6),
  dat_bso DATE,
  fl_bad NUMBER(10,0),
  kol_ekz NUMBER(18,6),
  change_uslug VARCHAR2(2000),
  min_count_humen NUMBER(18,6),
  info_cancel_contract VARCHAR2(2000),
  term_and_type_pay VARCHAR2(2000),
  count_humen NUMBER(18,6),
  Psum NUMBER(18,6),
  Pay NUMBER(18,6),
  currency2_id NUMBER(18,0) REFERENCES currency,
  tour_responc_person_id NUMBER(18,0) REFERENCES tour_responc_person,
  org_id NUMBER(18,0) REFERENCES org,
  num_book NUMBER(10,0),
  Printed0 DATE,
  Printed1 DATE,
  Printed2 DATE,
  Printed3 DATE,
  is_example NUMBER(10,0),
  Psum_description VARCHAR2(250),
  publicity_source_id NUMBER(18,0) REFERENCES base_nsi,
  num_str VARCHAR2(250),
  num_invoice VARCHAR2(250),
  num_contract VARCHAR2(250),
  Comment VARCHAR2(250),
  dat_departure DATE,
  dat_arrival DATE,
  time_arrival DATE,
  time_departure DATE,
  Description VARCHAR2(2000),
  PsumNetto NUMBER(18,6),
  PsumDiscount NUMBER(18,6),
  Com NUMBER(18,6),
  PSumCom NUMBER(18,6),
  PSumTour NUMBER(18,6),
  dat_pay DATE,
  type_pay_id NUMBER(18,0) REFERENCES scs_type_pay,
  cross_course NUMBER(18,6),
  is_payed NUMBER(10,0),
  Attachment VARCHAR2(250),
  xml_file CLOB,
  flight_type_to_id NUMBER(18,0) REFERENCES flight_type,
  flight_type_from_id NUMBER(18,0) REFERENCES flight_type,
  flight_to_id NUMBER(18,0) REFERENCES flight,
  flight_from_id NUMBER(18,0) REFERENCES flight,
  dat_flight_to DATE,
  dat_flight_from DATE,
  tourist_id NUMBER(18,0) REFERENCES tour_tourist,
  is_online NUMBER(10,0)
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
  tour_voucher_tourist_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  tour_voucher_id NUMBER(18,0) REFERENCES tour_voucher,
  tour_demand_id NUMBER(18,0) REFERENCES tour_voucher,
  tour_tourist_id NUMBER(18,0) REFERENCES tour_tourist,
  tour_price_id NUMBER(18,0) REFERENCES tour_price,
  scs_sale_id NUMBER(18,0) REFERENCES scs_sale,
  main_tourist NUMBER(10,0)
);
CREATE INDEX tour_voucher_tourist_i1 ON tour_voucher_tourist (tour_voucher_id);
CREATE INDEX tour_voucher_tourist_i2 ON tour_voucher_tourist (tour_demand_id);
CREATE INDEX tour_voucher_tourist_i3 ON tour_voucher_tourist (tour_tourist_id);
CREATE INDEX tour_voucher_tourist_i4 ON tour_voucher_tourist (tour_price_id);
CREATE INDEX tour_voucher_tourist_i5 ON tour_voucher_tourist (scs_sale_id);

/* The additional agreement of a voucher. */
CREATE TABLE tour_dop_sogl (
  tour_dop_sogl_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  tour_voucher_id NUMBER(18,0),
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  txt_dop_sogl VARCHAR2(2000),
  dat_bso DATE,
  Attachment VARCHAR2(250),
  locus_contractus VARCHAR2(250),
  txt_dop_sogl_eng VARCHAR2(2000)
);
CREATE INDEX tour_dop_sogl_i1 ON tour_dop_sogl (tour_voucher_id);
/* One link per tourist and voucher, and per tourist and booking request: a second desk that
   links the same pair meanwhile is refused and takes the link made first. The keys are null
   (and so not indexed) where the voucher, or the request, is null. */
CREATE UNIQUE INDEX tour_voucher_tourist_u1 ON tour_voucher_tourist (
  CASE WHEN tour_voucher_id IS NULL THEN NULL ELSE tour_voucher_id END,
  CASE WHEN tour_voucher_id IS NULL THEN NULL ELSE tour_tourist_id END);
CREATE UNIQUE INDEX tour_voucher_tourist_u2 ON tour_voucher_tourist (
  CASE WHEN tour_demand_id IS NULL THEN NULL ELSE tour_demand_id END,
  CASE WHEN tour_demand_id IS NULL THEN NULL ELSE tour_tourist_id END);

/* The payments of a voucher, and the voucher of a tour programme. */
ALTER TABLE fin_pay ADD tour_voucher_id NUMBER(18,0) REFERENCES tour_voucher;
CREATE INDEX fin_pay_tour_voucher ON fin_pay (tour_voucher_id);
ALTER TABLE tour_tour ADD CONSTRAINT tour_tour_fk_voucher FOREIGN KEY (tour_voucher_id) REFERENCES tour_voucher;
