/* The tour desk: a folder "Туры" with the price settings (node 22013) and the tour desk's small
   lists (book 1000, one node per list name), their rows, a resort with a hotel, a hotel price
   document with two room lines, their price periods, a discount and a hotel service, and two
   price settings of one price-sheet template; the tourists' list (node 22009) and the
   authorised employees (node 22002) with their rows. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-960000, -1, 'Туры', 0, 350, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-960000, -10, -960000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-960001, -2, -960000, '1', '1', '0');
/* Every user's rows are read and written in the folder. */
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-960000, -960000, -1, '1', '1');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-960001, -960001, -1, '1', '1');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-22013, -960000, 'Расчет прайса', 'TFormTourPriceSetting', 'tour_.bpl', 22013, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960001, -960000, 'Типы номеров', 'TFormBaseNSI2', 'form_.bpl', 1000, 2, 'PLACE_TYPE');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960002, -960000, 'Категории номеров', 'TFormBaseNSI2', 'form_.bpl', 1000, 3, 'PLACE_CATEGORIES');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960003, -960000, 'Варианты размещения', 'TFormBaseNSI2', 'form_.bpl', 1000, 4, 'PLACE_ACCOMMODATION');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960004, -960000, 'Питание', 'TFormBaseNSI2', 'form_.bpl', 1000, 5, 'FOOD_TYPE');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960005, -960000, 'Шаблоны прайсов', 'TFormBaseNSI2', 'form_.bpl', 1000, 6, 'SPO_EXCEL_TEMPLATE');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960006, -960000, 'Скидки и доплаты', 'TFormBaseNSI2', 'form_.bpl', 1000, 7, 'DISCOUNT_TYPE');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960007, -960000, 'Услуги отеля', 'TFormBaseNSI2', 'form_.bpl', 1000, 8, 'HOTEL_SERVICE');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960008, -960000, 'Направления туров', 'TFormBaseNSI2', 'form_.bpl', 1000, 9, 'TOUR_ROUTE');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960009, -960000, 'Трансферы на месте', 'TFormBaseNSI2', 'form_.bpl', 1000, 10, 'CURRIER_TYPE');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960010, -960000, 'Трансферы к месту отправления', 'TFormBaseNSI2', 'form_.bpl', 1000, 11, 'TRANSFER_EXT');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960011, -960000, 'Источники рекламы', 'TFormBaseNSI2', 'form_.bpl', 1000, 12, 'ADVERTISING_SOURCE');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-960012, -960000, 'Типы туров', 'TFormBaseNSI2', 'form_.bpl', 1000, 13, 'TOUR_TYPE');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960100, 'PLACE_TYPE', 'DBL', 'DBL', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960101, 'PLACE_TYPE', 'SGL', 'SGL', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960102, 'PLACE_TYPE', 'TRPL', 'TRPL', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960103, 'PLACE_CATEGORIES', 'STD', 'Стандарт', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960104, 'PLACE_CATEGORIES', 'SUP', 'Улучшенный', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960105, 'PLACE_ACCOMMODATION', '2', '2 взрослых', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960106, 'PLACE_ACCOMMODATION', '2+1', '2 взрослых + ребенок', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960107, 'FOOD_TYPE', 'BB', 'Завтраки', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960108, 'FOOD_TYPE', 'HB', 'Полупансион', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960109, 'FOOD_TYPE', 'AI', 'Все включено', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960110, 'SPO_EXCEL_TEMPLATE', 'A', 'Прайс отеля, лист цен', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960111, 'DISCOUNT_TYPE', 'EB', 'Раннее бронирование', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960112, 'DISCOUNT_TYPE', 'CHD', 'Доплата за ребенка', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960113, 'HOTEL_SERVICE', 'SPA', 'СПА', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960114, 'HOTEL_SERVICE', 'TRF', 'Трансфер отеля', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960115, 'TOUR_ROUTE', 'SEA', 'Море', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960116, 'TOUR_ROUTE', 'SKI', 'Горные лыжи', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960117, 'CURRIER_TYPE', 'GRP', 'Групповой', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960118, 'CURRIER_TYPE', 'IND', 'Индивидуальный', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960119, 'TRANSFER_EXT', 'BUS', 'Автобус до аэропорта', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960120, 'ADVERTISING_SOURCE', 'WEB', 'Интернет', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960121, 'ADVERTISING_SOURCE', 'FR', 'Рекомендация знакомых', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960122, 'TOUR_TYPE', 'REST', 'Отдых', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-960123, 'TOUR_TYPE', 'EXC', 'Экскурсионный', '');
/* A resort with a hotel, the hotel's receiving party. */
INSERT INTO country (country_id, kod, name, name_lat) VALUES (-960200, 'TR', 'Турция', 'Turkey');
INSERT INTO city (city_id, kod, name, name_lat, country_id) VALUES (-960201, 'AYT', 'Анталья', 'Antalya', -960200);
INSERT INTO building (building_id, kod, name, city_id) VALUES (-960202, 'SEA', 'Отель "Море"', -960201);
INSERT INTO org (org_id, name) VALUES (-960203, 'ООО "Демо-Туроператор"');
/* Two price settings of the template, and a price document in dollars. */
INSERT INTO tour_price_settings (tour_price_settings_id, base_nsi_place_type_id, base_nsi_place_accomm_id,
  base_nsi_excel_templ_id, Formula, Mad, Info)
  VALUES (-960300, -960100, -960105, -960110, '[C]*2', '', 'Двухместный номер');
INSERT INTO tour_price_settings (tour_price_settings_id, base_nsi_place_type_id, base_nsi_place_accomm_id,
  base_nsi_excel_templ_id, Formula, Mad, Info)
  VALUES (-960301, -960100, -960106, -960110, '[C]*2+[D]*MAD', '0.5', 'С ребенком');
INSERT INTO tour_spo (tour_spo_id, status, dat, num, currency_id, course, provider_id, country_id, resort_id, building_id,
  info, PriceColumns, base_nsi_excel_templ_id, SeasonYear, SeasonDescr)
  VALUES (-960400, 1, '2026-04-01', 1, -2, 1, -960203, -960200, -960201, -960202, 'Цены на летний сезон',
  'Взрослый;Ребенок;;;;;;;;;', -960110, '2026-10-31', 'Лето 2026');
INSERT INTO tour_spo_line (tour_spo_line_id, tour_spo_id, base_nsi_place_type_id, base_nsi_place_categories_id,
  base_nsi_place_accomm_id, base_nsi_food_type_id, Info, Info2)
  VALUES (-960410, -960400, -960100, -960103, -960105, -960107, 'Основной корпус', 'Вид на сад');
INSERT INTO tour_spo_line (tour_spo_line_id, tour_spo_id, base_nsi_place_type_id, base_nsi_place_categories_id,
  base_nsi_place_accomm_id, base_nsi_food_type_id, Info, Info2)
  VALUES (-960411, -960400, -960100, -960104, -960106, -960108, 'Новый корпус', 'Вид на море');
INSERT INTO tour_spo_line_costs (tour_spo_cost_id, spo_line_id, price_setting_id, dat_beg, dat_end, psum)
  VALUES (-960420, -960410, -960300, '2026-05-01', '2026-05-31', 70);
INSERT INTO tour_spo_line_costs (tour_spo_cost_id, spo_line_id, price_setting_id, dat_beg, dat_end, psum)
  VALUES (-960421, -960410, -960300, '2026-06-01', '2026-08-31', 95.5);
INSERT INTO tour_spo_line_costs (tour_spo_cost_id, spo_line_id, price_setting_id, dat_beg, dat_end, psum)
  VALUES (-960422, -960411, -960301, '2026-06-01', '2026-08-31', 130);
INSERT INTO tour_spo_discounts (tour_spo_discounts_id, tour_spo_id, dat_beg, dat_end, base_nsi_discount_type_id,
  Discount, combination, Condition)
  VALUES (-960430, -960400, '2026-02-01', '2026-03-31', -960111, 10, 0, 'Бронирование до 31 марта');
INSERT INTO tour_spo_discounts (tour_spo_discounts_id, tour_spo_id, dat_beg, dat_end, base_nsi_hotel_service_id,
  Discount, combination, Condition)
  VALUES (-960431, -960400, '2026-05-01', '2026-10-31', -960113, 15, 1, 'За посещение');

/* The tourists' list and the authorised employees in the folder; two employees, six tourists
   (a family of three under its head), an order of three of them (one main) with a tour line,
   its additional agreement, a payment for the tour and one for a visa, and a booking request
   of two tourists. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-22009, -960000, 'Список туристов', 'TFormTourTourist', 'tour_.bpl', 22009, 14);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-22002, -960000, 'Уполномоченные сотрудники', 'TFormTourResponcPerson', 'tour_.bpl', 22002, 15);
INSERT INTO tour_responc_person (tour_responc_person_id, owner, Fio, Post, doc_info, fio_print)
  VALUES (-961000, 'ADMIN', 'Петрова А.А.', 'директора', 'Устава', 'Петровой Анны Андреевны');
INSERT INTO tour_responc_person (tour_responc_person_id, owner, Fio, Post, doc_info, fio_print)
  VALUES (-961001, 'ADMIN', 'Сидоров И.И.', 'менеджера', 'доверенности № 12', NULL);
INSERT INTO tour_tourist (tour_tourist_id, status, name_last, name_first, name_last_eng, name_first_eng, sex,
  pasport_num, birth_dat, country_id, parent_id)
  VALUES (-961010, 1, 'Ковалёв', 'Олег Петрович', 'KOVALEV', 'OLEG', 0, 'MP1234567', '1980-03-14', NULL, NULL);
INSERT INTO tour_tourist (tour_tourist_id, status, name_last, name_first, name_last_eng, name_first_eng, sex,
  pasport_num, birth_dat, parent_id)
  VALUES (-961011, 1, 'Ковалёва', 'Ирина Сергеевна', 'KOVALEVA', 'IRINA', 2, 'MP2345678', '1982-07-02', -961010);
INSERT INTO tour_tourist (tour_tourist_id, status, name_last, name_first, name_last_eng, name_first_eng, sex,
  pasport_num, birth_dat, parent_id)
  VALUES (-961012, 1, 'Ковалёв', 'Артём Олегович', 'KOVALEV', 'ARTEM', 3, 'MP3456789', '2015-11-20', -961010);
INSERT INTO tour_tourist (tour_tourist_id, status, name_last, name_first, name_last_eng, name_first_eng, sex,
  pasport_num, birth_dat)
  VALUES (-961013, 1, 'Лисовская', 'Мария Андреевна', 'LISOUSKAYA', 'MARYIA', 5, 'KH4567890', '1995-01-09');
INSERT INTO tour_tourist (tour_tourist_id, status, name_last, name_first, name_last_eng, name_first_eng, sex,
  pasport_num, birth_dat)
  VALUES (-961014, 1, 'Гринь', 'Павел Иванович', 'HRYN', 'PAVEL', 0, 'MC5678901', '1974-05-30');
INSERT INTO tour_tourist (tour_tourist_id, status, name_last, name_first, name_last_eng, name_first_eng, sex,
  pasport_num, birth_dat)
  VALUES (-961015, 1, 'Гринь', 'Ольга Викторовна', 'HRYN', 'OLGA', 2, 'MC6789012', '1976-09-12');
/* The tourists are documents of the list's process. */
INSERT INTO flow_process_in (id, kod, name, tree_id) VALUES (-961100, 'TOURIST', 'Туристы', -22009);
UPDATE tour_tourist SET flow_process_in_id = -961100 WHERE tour_tourist_id BETWEEN -961015 AND -961010;
INSERT INTO tour_voucher (tour_voucher_id, status, dat, num, num_str, currency_id, course, currency2_id, dat_bso,
  tour_responc_person_id, org_id, PSumTour, PsumDiscount, Com, PSumCom, PsumNetto, Psum, Pay, cross_course,
  count_humen, min_count_humen, kol_ekz, tourist_id)
  VALUES (-961020, 1, '2026-05-04', 1, '1', -2, 1, -2, '2026-05-04', -961000, -960203, 2400, 150, 10, 240, 2160,
  2250, 2250, 1, 3, 3, 2, -961010);
INSERT INTO tour_price (tour_price_id, cur_avia_tran_id, psum_avia_tran) VALUES (-961030, -2, 800);
INSERT INTO tour_price (tour_price_id, cur_avia_tran_id, psum_avia_tran) VALUES (-961031, -2, 800);
INSERT INTO tour_price (tour_price_id, cur_avia_tran_id, psum_avia_tran) VALUES (-961032, -2, 650);
INSERT INTO tour_voucher_tourist (tour_voucher_tourist_id, tour_voucher_id, tour_tourist_id, tour_price_id, main_tourist)
  VALUES (-961040, -961020, -961010, -961030, 1);
INSERT INTO tour_voucher_tourist (tour_voucher_tourist_id, tour_voucher_id, tour_tourist_id, tour_price_id, main_tourist)
  VALUES (-961041, -961020, -961011, -961031, 0);
INSERT INTO tour_voucher_tourist (tour_voucher_tourist_id, tour_voucher_id, tour_tourist_id, tour_price_id, main_tourist)
  VALUES (-961042, -961020, -961012, -961032, 0);
INSERT INTO tour_tour (tour_tour_id, tour_voucher_id, name, country_id, resort_id, building_id, dat_departure,
  dat_arrival, count_night)
  VALUES (-961050, -961020, 'Анталья, 7 ночей', -960200, -960201, -960202, '2026-06-10', '2026-06-17', 7);
INSERT INTO tour_dop_sogl (tour_dop_sogl_id, tour_voucher_id, txt_dop_sogl, dat_bso, locus_contractus)
  VALUES (-961060, -961020, 'Ранний заезд в отель 10.06.2026 с 08:00', '2026-05-04', 'г. Минск');
INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, psum, currency_id) VALUES (-961070, 'TOUR', 'Туристическая путевка', 0, -2);
INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, psum, currency_id) VALUES (-961071, 'VISA', 'Визовая поддержка', 60, -2);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-961080, 'TOUR_SCS_SP_USLUGI_ID', 0, '-961070', 0);
INSERT INTO fin_pay (fin_pay_id, status, tour_voucher_id, scs_sp_uslugi_id, cur_fare_id, currency_id, PCost, PCount, Psum)
  VALUES (-961090, 1, -961020, -961070, -2, -2, 1000, 1, 1000);
INSERT INTO fin_pay (fin_pay_id, status, tour_voucher_id, scs_sp_uslugi_id, cur_fare_id, currency_id, PCost, PCount, Psum)
  VALUES (-961091, 1, -961020, -961071, -2, -2, 60, 1, 60);
INSERT INTO tour_voucher (tour_voucher_id, status, dat, num, num_str, currency_id, course)
  VALUES (-961021, 1, '2026-05-05', 2, '2', -2, 1);
INSERT INTO tour_price (tour_price_id, cur_avia_tran_id, psum_avia_tran) VALUES (-961033, -2, 0);
INSERT INTO tour_price (tour_price_id, cur_avia_tran_id, psum_avia_tran) VALUES (-961034, -2, 0);
INSERT INTO tour_voucher_tourist (tour_voucher_tourist_id, tour_demand_id, tour_tourist_id, tour_price_id, main_tourist)
  VALUES (-961043, -961021, -961014, -961033, 1);
INSERT INTO tour_voucher_tourist (tour_voucher_tourist_id, tour_demand_id, tour_tourist_id, tour_price_id, main_tourist)
  VALUES (-961044, -961021, -961015, -961034, 0);
