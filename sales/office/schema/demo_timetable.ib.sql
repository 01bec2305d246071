/* The flight timetable in the demo tree ("Расписание чартерных рейсов", book 6128) with two
   charter flights; its folder opens for every user (-10) and the administrators (-2), and the
   holders of its rights read and change everyone's rows (EVERYONE, -1). */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-914299, -1, 'Расписание (демо)', 0, 340, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-914299, -10, -914299, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-914298, -2, -914299, '1', '1', '0');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-914299, -914299, -1, '1', '1');
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) VALUES (-914298, -914298, -1, '1', '1');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-914200, -914299, 'Расписание чартерных рейсов', 'TFormFlightsTimeTable', 'scs_.bpl', 6128, 1);
INSERT INTO scs_flights_timetable (ID, owner, flight_num, orig_from, dest_to, flight_dat)
  VALUES (-914201, 'ADMIN', 'B2 7301', 'MSQ', 'AYT', '2024-06-01 00:00:00');
INSERT INTO scs_flights_timetable (ID, owner, flight_num, orig_from, dest_to, flight_dat)
  VALUES (-914202, 'ADMIN', 'B2 7302', 'AYT', 'MSQ', '2024-06-08 00:00:00');
