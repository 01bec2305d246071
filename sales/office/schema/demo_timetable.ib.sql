/* The flight timetable in the ticket sales folder ("Расписание чартерных рейсов", book 6128) with
   two charter flights. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-914200, -914000, 'Расписание чартерных рейсов', 'TFormFlightsTimeTable', 'scs_.bpl', 6128, 1);
INSERT INTO scs_flights_timetable (ID, owner, flight_num, orig_from, dest_to, flight_dat)
  VALUES (-914201, 'ADMIN', 'B2 7301', 'MSQ', 'AYT', '2024-06-01 00:00:00');
INSERT INTO scs_flights_timetable (ID, owner, flight_num, orig_from, dest_to, flight_dat)
  VALUES (-914202, 'ADMIN', 'B2 7302', 'AYT', 'MSQ', '2024-06-08 00:00:00');
