/* Demo rows of the ticket office: the folder "Продажа билетов" with the window of the loaded
   tickets, the business process of those tickets (edited in the dialog "Билет Sabre"), two
   loaded tickets (one of them with load messages) with their coupons, taxes and a payment,
   and the feed settings. The feed folders are relative to the program folder: "make run" makes
   them in <build>/DB/feeds and puts a demo AIR file into the AIR folder. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-914000, -1, 'Продажа билетов', 0, 320, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-914000, -10, -914000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-914001, -2, -914000, '1', '1', '0');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-914000, -914000, -1, '1', '1');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-914001, -914001, -1, '1', '1');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-10120, -914000, 'Билеты загруженные', 'TFormScsSpSaleSabre', 'scs_sp_.bpl', 10120, 1);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (914001, 'NSCSSALESABRE', 3, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-914001, 'TFormScsSpSaleSabreDlg', 914001, 'SCSSALESABRE', 'Продажа билетов Sabre', 'TpdSaleSP', 1, 0, 0, 0,
  -10120, 10120);
INSERT INTO scs_type_operation (id, kod, code, code_sim, name) VALUES (-914001, 'S', 1, 'S', 'Продажа');
INSERT INTO scs_type_tax (id, kod, short_name, code, name) VALUES (-914001, 'YQ', 'YQ', 1, 'Топливный сбор');
INSERT INTO scs_type_tax (id, kod, short_name, code, name) VALUES (-914002, 'BY', 'BY', 2, 'Аэропортовый сбор');
INSERT INTO scs_type_tax (id, kod, short_name, code, name) VALUES (-914003, 'YR', 'YR', 3, 'Сбор перевозчика');
/* What the AIR reader needs for the demo AIR file: Aeroflot's electronic blank type with its
   ticket-number prefix, and the Amadeus sale of electronic tickets in the process above. */
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia)
  VALUES (-914001, 'ETK/555', 914, 'ETK', 'Аэрофлот (SU), электронный', 1, 4, '555');
INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket)
  VALUES (-914001, -914001, '2105', 10, 0, 1, 0, 1);
INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_amadeus, is_eticket)
  VALUES (-914001, -914001, -914001, 1, 1, 1);
/* The tickets: Minsk - Moscow and back (loaded), Minsk - Istanbul (loaded with messages), in USD. */
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, kod_avia, sabre_num, sabre_ch, e_ticket, fio_pass,
  num_bron, dat, ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_tax,
  psum_total, kurs_fare, orig_dist, type_opl_txt, rem, owner, bso_type_id)
  VALUES (-914001, 1, -914001, 2105550001, '555', '2105550001', 1, 1, 'IVANOV/IVAN MR', 'ABC123', CURRENT_DATE, 0, -2, -2,
  -914001, 220, 220, 45.5, 265.5, 1, 'MSQ SVO MSQ', 'CA', 'Загружен из Sabre', 'SYSDBA', -914001);
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, kod_avia, sabre_num, sabre_ch, e_ticket, fio_pass,
  num_bron, dat, ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_tax,
  psum_total, kurs_fare, orig_dist, type_opl_txt, rem, owner, bso_type_id)
  VALUES (-914002, 1, -914001, 2105550002, '555', '2105550002', 2, 1, 'PETROVA/ANNA MRS', 'DEF456', CURRENT_DATE, 1, -2, -2,
  -914001, 310, 310, 62.25, 372.25, 1, 'MSQ IST', 'CA', 'Загружен из Amadeus (AIR)', 'SYSDBA', -914001);
INSERT INTO scs_sale_detail (id, scs_sale_id, carrier, num_flight, class, date_orig, num_coup, type_coup, farebasis_code,
  status, psum_fare)
  VALUES (-914001, -914001, 'SU', 1830, 'Y', CURRENT_DATE + 7, 1, 1, 'YRT', 'OK', 110);
INSERT INTO scs_sale_detail (id, scs_sale_id, carrier, num_flight, class, date_orig, num_coup, type_coup, farebasis_code,
  status, psum_fare)
  VALUES (-914002, -914001, 'SU', 1831, 'Y', CURRENT_DATE + 14, 2, 1, 'YRT', 'OK', 110);
INSERT INTO scs_sale_detail (id, scs_sale_id, carrier, num_flight, class, date_orig, num_coup, type_coup, farebasis_code,
  status, psum_fare)
  VALUES (-914003, -914002, 'TK', 1410, 'M', CURRENT_DATE + 10, 1, 1, 'MOW', 'OK', 310);
INSERT INTO scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd, num_coup)
  VALUES (-914001, -914001, -914001, -2, -2, 1, 40, 40, 0, 0);
INSERT INTO scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd, num_coup)
  VALUES (-914002, -914001, -914002, -2, -2, 1, 5.5, 5.5, 0, 0);
INSERT INTO scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd, num_coup)
  VALUES (-914003, -914002, -914001, -2, -2, 1, 62.25, 62.25, 0, 0);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, kurs, course)
  VALUES (-914001, -914001, -1, -2, -2, 265.5, 265.5, 1, 1);
/* The feeds: Sabre and Amadeus AIR switched on, each folder under the program folder's DB\feeds. */
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914001, 'SABRE_DIRECTORY', 0, 'DB\feeds\Sabre\', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914002, 'LOAD_AIR_AMADEUS', 0, '-1', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914003, 'PATH_AIR_AMADEUS', 0, 'DB\feeds\AIR\', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914004, 'MASK_AIR_AMADEUS', 0, '*.air', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914005, 'SABRE_TIMER_INTERVAL', 0, '5000', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914006, 'AMADEUS_AIR_TIMER_INTERVAL', 0, '5000', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914007, 'LOAD_XML_AMADEUS', 0, '0', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914008, 'PATH_XML_AMADEUS', 0, 'DB\feeds\AmadeusXML\', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914009, 'MASK_XML_AMADEUS', 0, '*.xml', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914010, 'LOAD_FILE_GALILEO', 0, '0', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914011, 'PATH_FILE_GALILEO', 0, 'DB\feeds\Galileo\', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914012, 'MASK_FILE_GALILEO', 0, '*.mir', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914013, 'LOAD_FILE_GABRIEL', 0, '0', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914014, 'PATH_FILE_GABRIEL', 0, 'DB\feeds\Gabriel\', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914015, 'MASK_FILE_GABRIEL', 0, '*.txt', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914016, 'LOAD_FILE_TROYA', 0, '0', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914017, 'PATH_FILE_TROYA', 0, 'DB\feeds\Troya\', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914018, 'MASK_FILE_TROYA', 0, '*.xml', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914019, 'PATH_XML_SIRENA', 0, 'DB\feeds\Sirena\', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914020, 'MASK_XML_SIRENA', 0, '*.xml', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914021, 'SCS_CHECK_MESSAGES', 0, '-1', 0);
/* Ticket printing: the numerator of the paper blanks in the printer (global: IS_SABRE_LOCAL is
   off) with its last blank, and the ticket printers of the demo's users (administrator, cashier,
   agent), which the Sabre feed also asks for before it reads a ticket image. */
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (914002, 'SABRE_BLANKS', 7700000001, 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914030, 'IS_SABRE_LOCAL', 0, '0', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914022, 'SABRE_SEQUENCE', 0, '914002', 0);
INSERT INTO constants (id, kod, indication, fvalue, is_encoded) VALUES (-914023, 'SABRE_NUM_END', 0, '7700000999', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-914024, 'SABRE_PRINTER', 1, -3, 'Ticket', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-914025, 'SABRE_ETKT_PRINTER', 1, -3, 'E-TKT', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-914026, 'SABRE_PRINTER', 1, -11, 'Ticket', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-914027, 'SABRE_ETKT_PRINTER', 1, -11, 'E-TKT', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-914028, 'SABRE_PRINTER', 1, -12, 'Ticket', 0);
INSERT INTO constants (id, kod, indication, user_id, fvalue, is_encoded) VALUES (-914029, 'SABRE_ETKT_PRINTER', 1, -12, 'E-TKT', 0);
/* Aeroflot as the carrier "SU" of the demo tickets and the demo AIR file (the open parameter
   "KOD" of the organisations), so that loading them adds no carrier. */
INSERT INTO org (org_id, name, kod) VALUES (-914001, 'АЭРОФЛОТ', 'SU');
INSERT INTO org_params (org_params_id, name_rus, param, order_num, type_edit, fl_close, fl_readonly, fl_composite, kod)
  VALUES (-914001, 'Код перевозчика', 'KOD', 2, 0, 0, 0, 0, 'KOD');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (-914001, -914001, -914001, 'SU');
/* The printed tickets: the window "Напечатанные билеты" beside the loaded tickets, and four
   tickets printed on the blanks 100 to 103: two printed ("Распечатан"), one sent to the cash desk
   and one paid; the window lists the last two only with SCS_USE_KASSA (or SINGLE_FR for the one
   sent to the cash desk). */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-914300, -914000, 'Напечатанные билеты', 'TFormScsSpSaleSabreAfterPrint', 'scs_sp_.bpl', 10121, 2);
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, kod_avia, sabre_num, sabre_ch, e_ticket, fio_pass,
  num_bron, dat, ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_tax,
  psum_total, kurs_fare, orig_dist, type_opl_txt, rem, owner, bso_type_id)
  VALUES (-914301, 1, -914001, 100, '555', '2105550101', 1, 0, 'SIDOROV/PAVEL MR', 'GHI789', CURRENT_DATE, 2, -2, -2,
  -914001, 180, 180, 30.5, 210.5, 1, 'MSQ RIX MSQ', 'CA', 'Напечатан на бланке', 'SYSDBA', -914001);
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, kod_avia, sabre_num, sabre_ch, e_ticket, fio_pass,
  num_bron, dat, ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_tax,
  psum_total, kurs_fare, orig_dist, type_opl_txt, rem, owner, bso_type_id)
  VALUES (-914302, 1, -914001, 101, '555', '2105550102', 2, 0, 'KOZLOVA/OLGA MRS', 'JKL012', CURRENT_DATE, 3, -2, -2,
  -914001, 240, 240, 41.75, 281.75, 1, 'MSQ VNO', 'CA', 'Напечатан на бланке', 'SYSDBA', -914001);
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, kod_avia, sabre_num, sabre_ch, e_ticket, fio_pass,
  num_bron, dat, ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_tax,
  psum_total, kurs_fare, orig_dist, type_opl_txt, rem, owner, bso_type_id)
  VALUES (-914303, 1, -914001, 102, '555', '2105550103', 3, 0, 'NOVIKOV/ILYA MR', 'MNO345', CURRENT_DATE, 5, -2, -2,
  -914001, 150, 150, 25, 175, 1, 'MSQ KBP', 'CA', 'Отправлен на оплату в кассу', 'SYSDBA', -914001);
INSERT INTO scs_sale (scs_sale_id, status, flow_process_in_id, num, kod_avia, sabre_num, sabre_ch, e_ticket, fio_pass,
  num_bron, dat, ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_tax,
  psum_total, kurs_fare, orig_dist, type_opl_txt, rem, owner, bso_type_id)
  VALUES (-914304, 1, -914001, 103, '555', '2105550104', 4, 0, 'MOROZOVA/ELENA MRS', 'PQR678', CURRENT_DATE, 6, -2, -2,
  -914001, 330, 330, 55.4, 385.4, 1, 'MSQ TBS', 'CA', 'Оплачен', 'SYSDBA', -914001);
