/* The demo database: navigation-tree nodes of the windows the client has. The root node
   comes with the schema; the windows' own nodes are added here as they arrive. */
UPDATE tree SET description = 'Демонстрационная база' WHERE tree_id = -1;
/* The administration folder, seen by the administrators only: users and groups, rights. */
INSERT INTO tree (tree_id, parent_id, name, num, forder) VALUES (-6100, -1, 'Администрирование', 0, 900);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-6100, -2, -6100, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6105, -6100, 'Пользователи и группы', 'TFormUserGroupDetails', '', 6105, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6119, -6100, 'Настройка прав', 'TFormZelmarTreeRights', '', 6119, 2);
/* The demo tree: a folder per subsystem with the windows the client has; folders carry ids
   -900001 and on, a window node the negative of its tree number. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-900001, -1, 'Справочники', 0, 100, 0);
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-900002, -1, 'Документооборот', 0, 200, 0);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-1000, -900001, 'Части света', 'TFormBaseNSI2', 'form_.bpl', 1000, 1, 'PART_WORLD');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6999, -900001, 'Малые справочники', 'TFormBaseNsiInfo', 'form_.bpl', 6999, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6110, -900002, 'Процедуры', 'TFormFlowProcessOut', 'flow_.bpl', 6110, 1);
/* The demo users, employees of an office that is not fiscal (a user needs an employee to log
   in); the operators' group sees the reference books and the document flow. */
INSERT INTO pdr (pdr_id, name, num, is_fiscal) VALUES (-1, 'Главный офис', 1, 0);
INSERT INTO people (id, name) VALUES (-1, 'Кассиров Константин');
INSERT INTO people (id, name) VALUES (-2, 'Агентова Анна');
INSERT INTO employes (id, people_id, tabnum, pdr_id) VALUES (-1, -1, '101', -1);
INSERT INTO employes (id, people_id, tabnum, pdr_id) VALUES (-2, -2, '102', -1);
INSERT INTO user_groups (group_id, name, ftype, description, can_change_pass)
  VALUES (-10, 'OPERATORS', '1', 'Операторы', 0);
INSERT INTO user_groups (group_id, name, ftype, description, employes_id, can_change_pass)
  VALUES (-11, 'KASSIR', '0', 'Кассир', -1, 1);
INSERT INTO user_groups (group_id, name, ftype, description, employes_id, can_change_pass)
  VALUES (-12, 'AGENT', '0', 'Агент по продаже билетов', -2, 1);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-10, -1, -10);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-11, -1, -11);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-12, -1, -12);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-13, -10, -11);
INSERT INTO user_group_members (id, group_id, member_id) VALUES (-14, -10, -12);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-900001, -10, -900001, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-900002, -10, -900002, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-900003, -2, -900001, '1', '1', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-900004, -2, -900002, '1', '1', '0');
/* The reference data the windows and choosers show. */
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-1, 'PART_WORLD', '1', 'Европа', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-2, 'PART_WORLD', '2', 'Азия', '');
INSERT INTO base_nsi (base_nsi_id, table_name, kod, name, info) VALUES (-3, 'PART_WORLD', '3', 'Америка', '');
/* The national currency (also the base one) and three foreign ones recalculated to it, each
   rounded to hundredths, with the words of its sums. */
INSERT INTO currency (currency_id, kod, kod_digital, name, nde, base, tobase, round_to, inword1, inword3, inword5,
  inword1_100, inword3_100, inword5_100)
  VALUES (-1, 'BYN', 933, 'Белорусский рубль', 'Н', 'Б', 0, 2, 'рубль', 'рубля', 'рублей', 'копейка', 'копейки', 'копеек');
INSERT INTO currency (currency_id, kod, kod_digital, name, nde, base, tobase, round_to, inword1, inword3, inword5,
  inword1_100, inword3_100, inword5_100)
  VALUES (-2, 'USD', 840, 'Доллар США', '', '', 1, 2, 'доллар', 'доллара', 'долларов', 'цент', 'цента', 'центов');
INSERT INTO currency (currency_id, kod, kod_digital, name, nde, base, tobase, round_to, inword1, inword3, inword5,
  inword1_100, inword3_100, inword5_100)
  VALUES (-3, 'EUR', 978, 'Евро', '', '', 1, 2, 'евро', 'евро', 'евро', 'цент', 'цента', 'центов');
INSERT INTO currency (currency_id, kod, kod_digital, name, nde, base, tobase, round_to, inword1, inword3, inword5,
  inword1_100, inword3_100, inword5_100)
  VALUES (-4, 'RUB', 643, 'Российский рубль', '', '', 1, 2, 'рубль', 'рубля', 'рублей', 'копейка', 'копейки', 'копеек');
INSERT INTO country (country_id, kod, kod_digital, kod_alpha3, name, name_lat, currency_id, base_nsi_part_world_id)
  VALUES (-1, 'BY', '112', 'BLR', 'Беларусь', 'Belarus', -1, -1);
INSERT INTO country (country_id, kod, kod_digital, kod_alpha3, name, name_lat, currency_id, base_nsi_part_world_id)
  VALUES (-2, 'RU', '643', 'RUS', 'Россия', 'Russia', -4, -1);
INSERT INTO country (country_id, kod, kod_digital, kod_alpha3, name, name_lat, currency_id, base_nsi_part_world_id)
  VALUES (-3, 'TR', '792', 'TUR', 'Турция', 'Turkey', -3, -2);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (-1, 'MSQ', 'MSQ', 'Минск', 'Minsk', -1);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (-2, 'MOW', 'MOW', 'Москва', 'Moscow', -2);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (-3, 'IST', 'IST', 'Стамбул', 'Istanbul', -3);
/* The change-log viewer of documents, opened by the document lists' log command. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1022, -6100, 'Лог изменения документов', 'TFormFlowDocLog', '', 1022, 3);
/* The settings editor of the administrators. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6122, -6100, 'Константы', 'TFormBaseConstants3', '', 6122, 4);
/* The exchange windows (registers, queues, mailing list), for the administrators. */
INSERT INTO tree (tree_id, parent_id, name, num, forder) VALUES (-1009, -1, 'Обмен данными', 0, 800);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-1009, -2, -1009, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1010, -1009, 'Очередь на экспорт', 'TFormFlowExport', '', 1010, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1013, -1009, 'Экспорт в', 'TFormSysExportTo', '', 1013, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1012, -1009, 'Экспорт от', 'TFormSysExportFrom', '', 1012, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1033, -1009, 'Список адресов', 'TFlowMailExport', '', 1033, 5);
/* The help browser, the auto-login browser and the DBF export. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-220012, -6100, 'Web-браузер', 'TFormBrowser', '', 220012, 3, '');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-22006, -6100, 'Браузер', 'TFormBrowserAutoLog', '', 22006, 4, '');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6118, -6100, 'Выгрузка в DBF', 'TFormBaseExpDbf', '', 6118, 5);
/* The reference books of currencies, countries, cities and units of measure. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6009, -900001, 'Валюты', 'TFormCurrency', '', 6009, 10);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6026, -900001, 'Страны', 'TFormCountry', '', 6026, 11);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6028, -900001, 'Города', 'TFormCity', '', 6028, 12);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7011, -900001, 'Единицы измерения', 'TFormEDIZ', '', 7011, 13);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7012, -900001, 'Соотношение единиц измерения', 'TFormEdizRecalc', '', 7012, 14);
/* The small books of the business processes and the procedure rows, in the administration folder. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-19003, -6100, 'Задачи', 'TFormTask', '', 19003, 910);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-19002, -6100, 'Программы', 'TFormFlowProgram', '', 19002, 911);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1001, -6100, 'Тип бизнес-процесса', 'TFormFlowType', '', 1001, 912);
/* The list of business processes with their procedure rows, for the administrators. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1021, -6100, 'Бизнес процессы', 'TFormProcessIn', '', 1021, 913);
/* The document states, the business-process setting and the SQL console, in the administration folder. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11030, -6100, 'Состояния', 'TFormFlowCondition', '', 1030, 914);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11009, -6100, 'Настройка бизнес-процессов', 'TFormFlowConstants', '', 1009, 915);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-11032, -6100, 'Запуск скриптов', 'TFormFlowScriptExecutive', '', 1032, 916);
/* The reference books of people, banks, organisations' bank accounts and correspondent accounts. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6038, -900001, 'Физические лица', 'TFormPeople', '', 6038, 15);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6021, -900001, 'Банки', 'TFormBanks', '', 6021, 16);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6046, -900001, 'Банковские счета', 'TFormOrgBankAcc', '', 6046, 17);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-46007, -900001, 'Корр. счета', 'TFormBankAccCorr', '', 46007, 18);
/* The archive of prepared reports, for the administrators. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1025, -6100, 'Архив печатных форм', 'TFormFlowReports', '', 1025, 917);
/* The import queue and the export and import logs, in the exchange folder. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1020, -1009, 'Очередь на импорт', 'TFormFlowImport', '', 1020, 6);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1011, -1009, 'Лог экспорта', 'TFormExportLog', '', 1011, 7);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1014, -1009, 'Лог импорта', 'TFormImportLog', '', 1014, 8);
/* The rate windows: rate types, task rate types, daily rates and the National Bank's rates page
   with the loading of the day's rates through the rates converter. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6065, -900001, 'Типы курсов', 'TFormKursType', '', 6065, 19);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6095, -900001, 'Настройка курсов', 'TFormCourseTypeTask', '', 6095, 20);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6024, -900001, 'Курсы валют', 'TFormCurrencyKurs', '', 6024, 21);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-6066, -900001, 'Курсы валют НБРБ', 'TFormBrowserKurs', '', 6066, 22,
  'http://www.nbrb.by/statistics/rates/RatesDaily.asp?fromDate=');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6010, -900001, 'Курсы валюты', 'TFormCurrencyDetails', '', 6010, 23);
/* The objects of the workflow patterns, for the administrators. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1019, -6100, 'Объекты бизнес процедур', 'TFormFlowPatternObject', '', 1019, 918);
/* The user messages: the message journal and the history of their delivery, for the administrators. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6126, -6100, 'Сообщения', 'TFormZelmarMessage', '', 6126, 919);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6127, -6100, 'Сообщения пользователей', 'TFormMessageRecipient', '', 6127, 920);
/* The aviation reference: the folder "Авиация" with the airport, class, region, type, flight,
   flight-number, aircraft, board, performed-flight and correspondence windows, and a few real
   airports, aircraft types and flight numbers. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-900003, -1, 'Авиация', 0, 300, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-900031, -10, -900003, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-900032, -2, -900003, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6029, -900003, 'Аэропорты', 'TFormAirport', 'avia_.bpl', 6029, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6027, -900003, 'Классы обслуживания', 'TFormScsClass', 'avia_.bpl', 6027, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7143, -900003, 'Регионы', 'TFormRegions', 'avia_.bpl', 7143, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7009, -900003, 'Типы направлений', 'TFormDirectionType', 'avia_.bpl', 7009, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7008, -900003, 'Типы рейсов', 'TFormFlightType', 'avia_.bpl', 7008, 5);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6031, -900003, 'Рейсы', 'TFormFlight', 'avia_.bpl', 6031, 6);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7010, -900003, '№ рейсов', 'TFormRoute', 'avia_.bpl', 7010, 7);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7001, -900003, 'Типы ВС', 'TFormTypeVS', 'avia_.bpl', 7001, 8);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7002, -900003, '№ бортов', 'TFormNumBort', 'avia_.bpl', 7002, 9);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7037, -900003, 'Параметры бортов', 'TFormOpzParamsVS', 'avia_.bpl', 7037, 10);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6022, -900003, 'Совершенные рейсы ПДО', 'TFormAviaMadedRoutePDO', 'avia_.bpl', 6022, 11);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7013, -900003, 'Соответствие рейсов', 'TFormRouteSootv', 'avia_.bpl', 7013, 12);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (-900101, 'LED', 'LED', 'Санкт-Петербург', 'Saint Petersburg', -2);
INSERT INTO airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id)
  VALUES (-900101, 'SVO', 'SVO', 'ШРМ', 'ШЕРЕМЕТЬЕВО', 'SHEREMETYEVO', -2);
INSERT INTO airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id)
  VALUES (-900102, 'LED', 'LED', 'ПЛК', 'ПУЛКОВО', 'PULKOVO', -900101);
INSERT INTO airport (airport_id, kod, code_sim, code_rus, name, name_lat)
  VALUES (-900103, 'FRA', 'FRA', 'ФРФ', 'ФРАНКФУРТ-НА-МАЙНЕ', 'FRANKFURT');
INSERT INTO airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id)
  VALUES (-900104, 'MSQ', 'MSQ', 'МНК', 'МИНСК-2', 'MINSK-2', -1);
INSERT INTO scs_class (id, code_sim, name) VALUES (-900101, 'Y', 'ЭКОНОМ');
INSERT INTO scs_class (id, code_sim, name) VALUES (-900102, 'C', 'БИЗНЕС');
INSERT INTO type_vs (type_vs_id, code_sim, name, speed) VALUES (-900101, 'A320', 'AIRBUS A320', 830);
INSERT INTO type_vs (type_vs_id, code_sim, name, speed) VALUES (-900102, 'B738', 'BOEING 737-800', 840);
INSERT INTO type_vs (type_vs_id, code_sim, name, speed) VALUES (-900103, 'E175', 'EMBRAER 175', 780);
INSERT INTO num_bort (num_bort_id, num_bort, type_vs_id, dat_beg, dat_end) VALUES (-900101, 'EW-455PA', -900102, '2019-05-01', '3000-01-01');
INSERT INTO route (route_id, num_route, info) VALUES (-900101, 'B2 951', 'МИНСК - МОСКВА');
INSERT INTO route (route_id, num_route, info) VALUES (-900102, 'B2 952', 'МОСКВА - МИНСК');
INSERT INTO route_sootv (route_sootv_id, route_to_id, route_from_id, info) VALUES (-900101, -900101, -900102, '');
/* The organisations list and the list of organisation groups. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6001, -900001, 'Контрагенты', 'TFormOrg', '', 6001, 60);
/* The airlines among them: the node the blank types' airline choice opens. A sibling after the
   counterparties, not their child: a search by number and filter stops at the first node of the
   number in a branch. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder, filter_name)
  VALUES (-906001, -900001, 'Авиакомпании', 'TFormOrg', '', 6001, 60.5, 'Авиакомпании');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6004, -900001, 'Типы организаций', 'TFormOrgTree', '', 6004, 61);
/* The organisation parameters and their declarations per organisation group. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6056, -900001, 'Параметры организаций', 'TFormOrgParams', '', 6056, 62);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6117, -900001, 'Настройка параметров организации', 'TFormOrgParamsAndTree', '', 6117, 63);
/* The staff books: posts, MOLs, employees, sub-divisions and non-working periods, with a post
   and the demo employees made MOLs of their sub-division. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6023, -900001, 'Должности', 'TFormPost', '', 6023, 64);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6003, -900001, 'МОЛы', 'TFormMol', '', 6003, 65);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6039, -900001, 'Сотрудники', 'TFormEmployesq', '', 6039, 66);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6002, -900001, 'Подразделения', 'TFormPdr', '', 6002, 67);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6062, -900001, 'Нерабочие дни', 'TFormEmployesSalaryFrez', '', 6062, 68);
INSERT INTO post (post_id, name, full_name) VALUES (-900101, 'КАССИР', 'Кассир');
UPDATE employes SET post_id = -900101, is_mol = 2 WHERE id = -1;
UPDATE employes SET is_mol = 0 WHERE id = -2;
INSERT INTO employes_salary_frez (employes_salary_frez_id, employes_id, dat_beg, dat_end, info)
  VALUES (-900101, -1, '2026-07-01', '2026-07-14', 'Отпуск');
/* The aviation directions with their countries, and the lists of the fuel norm and technical
   speed documents: a direction Minsk - Moscow - Saint Petersburg over Belarus and Russia. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7035, -900003, 'Направления', 'TFormNaprRoute', 'avia_.bpl', 7035, 13);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7005, -900003, 'Нормы расхода топлива', 'TFormAviaGsmNormaDoc', 'avia_.bpl', 7005, 14);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6063, -900003, 'Технические скорости для порейсовой оплаты', 'TFormAviaSpeedDoc', 'avia_.bpl', 6063, 15);
INSERT INTO napr_route (napr_route_id, num, info, airport_out_id, airport_in1_id, airport_in2_id, country_of_flight1)
  VALUES (-900101, '1', 'МИНСК-2-ШЕРЕМЕТЬЕВО-ПУЛКОВО', -900104, -900101, -900102, 'Беларусь-300/Россия-900');
INSERT INTO country_of_route (county_of_route_id, napr_route_id, country_id, km) VALUES (-900101, -900101, -1, 300);
INSERT INTO country_of_route (county_of_route_id, napr_route_id, country_id, km) VALUES (-900102, -900101, -2, 900);
/* The workflow definitions for the administrators: the step definitions, the patterns, and the
   chooser of a condition step's targets (the pattern objects by id). */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1017, -6100, 'Бизнес объект', 'TFormFlowObject', '', 1017, 940);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1018, -6100, 'Бизнес процессы (шаблоны)', 'TFormFlowPattern', '', 1018, 941);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-7706, -6100, 'Выбор объекта условия', 'TFormFlowPatternObject', '', 7706, 942);
/* The monitors of running workflow instances: the plain list of lines and the window with the
   lines in work, the processed lines and all lines on tabs. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1015, -900002, 'Монитор б/о', 'TFormFlowMonitor', '', 1015, 90);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1016, -900002, 'Монитор бизнес процесов', 'TFormFlowMonitor2', '', 1016, 91);
/* The airline side: the folder "Авиакомпания" with the agency agreements, the report-receipt
   schedule, the invoices to agents, the certificates of sales and the printed certificate, and
   one agent with an agreement and a schedule row. */
INSERT INTO tree (tree_id, parent_id, name, num, forder, icon_id) VALUES (-913000, -1, 'Авиакомпания', 0, 310, 0);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-913001, -10, -913000, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-913002, -2, -913000, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-13051, -913000, 'Агентские соглашения', 'TFormScsAviaContract', 'scs_avia_.bpl', 13051, 1);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-13052, -913000, 'График поступления отчетов о продаже', 'TFormScsAviaDiagramReport', 'scs_avia_.bpl', 13052, 2);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-13053, -913000, 'Список инвойсов', 'TFormScsAviaInvoiceReport', 'scs_avia_.bpl', 13053, 3);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-13054, -913000, 'Справки по продаже', 'TFormScsAviaBuchSpr', 'scs_avia_.bpl', 13054, 4);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-13056, -913000, 'Отчет по бухгалтерской справке', 'TFormScsAviaBuchSprReport', 'scs_avia_.bpl', 13056, 5);
INSERT INTO org (org_id, name) VALUES (-913001, 'АГЕНТ ДЕМО');
/* The agent's contract, which its agreement and its schedule rows name. */
INSERT INTO fin_contract (contract_id, type_zap, num, dat, name, org_kontr_id, dat_beg, dat_end, currency_id, num_contract,
  rem)
  VALUES (-913001, 1, 1, '2026-01-01', 'Агентский договор № 12/А от 01.01.2026', -913001, '2026-01-01', '2026-12-31', -2,
  '12/А', 'Агентский договор');
INSERT INTO scs_contract_doc (scs_contract_doc_id, status, num, dat, org_id, currency_id, contract_id, type_report, dat_beg,
  dat_end, opl_day, fine, fine_max, day_report)
  VALUES (-913001, 1, 1, '2026-01-01', -913001, -2, -913001, 0, '2026-01-01', '2026-12-31', 10, 0.1, 10, 5);
INSERT INTO scs_diagram_report (scs_diagram_report_id, org_id, contract_id, violation_days, dat_beg, dat_end,
  dat_contract, dat_fact)
  VALUES (-913001, -913001, -913001, 0, '2026-01-01', '2026-01-31', '2026-02-05', '2026-02-04');
/* The users and groups list, and the recipient addresses of the export procedures. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6060, -900001, 'Пользователи', 'TFormUserGroups', '', 6060, 79);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1005, -900002, 'Адреса', 'TFormFlowAddress', 'flow_.bpl', 1005, 30);
/* The folder "Отчеты" with the demo report pattern: the definition with id 1 of Reports.list
   (countries, their currencies and cities), shown by the report pattern form. */
INSERT INTO tree (tree_id, parent_id, name, num, forder) VALUES (-900061, -1, 'Отчеты', 0, 400);
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-900061, -10, -900061, '1', '0', '0');
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-900062, -2, -900061, '1', '1', '0');
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-900062, -900061, 'Страны и валюты', 'TFormBaseReportPatternInt', '', -1, 1);
/* The numerators list. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6040, -900001, 'Нумераторы', 'TFormSequences', '', 6040, 70);
/* The small reference books: buildings and hotels, vehicles, delivery types, vehicle owners and
   purposes of acquisition. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6067, -900001, 'Здания/Отели', 'TFormBaseBuilding', '', 6067, 71);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6064, -900001, 'Транспортные средства', 'TFormCurrier', '', 6064, 72);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6059, -900001, 'Типы доставки', 'TFormTypeDostavka', '', 6059, 73);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6058, -900001, 'Владелец транспорта', 'TFormOwnerAuto', '', 6058, 74);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6052, -900001, 'Цель приобретения', 'TFormObjectPriobretenia', '', 6052, 75);
/* The installation-wide settings and the user's settings. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6051, -900001, 'Общие настройки', 'TFormConstantsGlobal', '', 6051, 76);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6050, -900001, 'Настройки пользователя', 'TFormConstantsBso', '', 6050, 77);
/* The import definitions. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6061, -900001, 'Загрузка из Excel', 'TFormImportExcel', '', 6061, 78);
/* The administrator's registry browsers, class and form trees, tree numbers and the statement
   monitor (the forms browser's node takes -906100, -6100 being the folder). */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-906100, -6100, 'MDI формы', 'TFormZelmarMdi', 'zelmar_.bpl', 6100, 930);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6101, -6100, 'ПД-классы', 'TFormZelmarPDs', 'zelmar_.bpl', 6101, 931);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6102, -6100, 'Процедуры', 'TFormZelmarProcs', 'zelmar_.bpl', 6102, 932);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6103, -6100, 'Диалоговые формы', 'TFormZelmarFormDlg', 'zelmar_.bpl', 6103, 933);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6104, -6100, 'Объекты', 'TFormZelmarObject', 'zelmar_.bpl', 6104, 934);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6111, -6100, 'Печатные формы', 'TFormZelmarReport', 'zelmar_.bpl', 6111, 935);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6106, -6100, 'Class Browser', 'TFormClassBrowser', 'zelmar_.bpl', 6106, 936);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6109, -6100, 'Form Browser', 'TFormFormBrowser', 'zelmar_.bpl', 6109, 937);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-1002, -6100, 'Номера справочников', 'TFormDictionaryNum', 'zelmar_.bpl', 1002, 938);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6107, -6100, 'Монитор запросов к базе', 'TFormMonitor', 'zelmar_.bpl', 6107, 939);
/* The database structure update window. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6116, -6100, 'Обновление базы данных', 'TFormZelmarDBUpdate', 'zelmar_.bpl', 6116, 950);
/* The demo report patterns open in the parameter report form, which serves report nodes
   without a form class: the countries report loses its form name, and the report with
   parameters (a date, a currency and a mandatory title; definition 2 of Reports.list) joins it. */
UPDATE tree SET form = '' WHERE tree_id = -900062;
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-900063, -900061, 'Страны по валюте', '', '', -2, 2);
/* The administrator's editors of the report definitions: the report list, the columns, the
   settings descriptions and the vertical-grid rows. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6114, -6100, 'Настройка отчетов', 'TFormBaseReportInfo', '', 6114, 951);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6115, -6100, 'Настройка колонок', 'TFormBaseReportColumn', '', 6115, 952);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6121, -6100, 'Настройка констант', 'TFormBaseReportInfoConst', '', 6121, 953);
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6123, -6100, 'Настройка колонок вертикального грида', 'TFormBaseReportVColumn', '', 6123, 954);
/* The rights node of a workflow start from the monitor frame: a node without a window whose
   rights govern the start of a pattern instance. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-12092, -900002, 'Запуск бизнес процесса', '', '', 12092, 92);
/* The scheduler window of the scheduled procedures, for the administrators. */
INSERT INTO tree (tree_id, parent_id, name, form, dll, num, forder)
  VALUES (-6112, -6100, 'Планировщик', 'TFormZelmarUpdate', 'zelmar_.bpl', 6112, 955);
/* The daily rates are kept by the administrators: the operators do not see the node, so that
   a demo user shows how a window the rights hide stays closed. */
INSERT INTO tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) VALUES (-906024, -2, -6024, '1', '1', '0');
/* Every holder of a rights row reads and changes the rows of everyone (EVERYONE, -1), as the
   first data of an installation are meant to be seen; the demo rows carry no owner. */
INSERT INTO tree_rights_add (id, parent_id, group_id, r, w) SELECT id, id, -1, '1', '1' FROM tree_rights;
/* The business process of the technical speed documents with its numbering, so that the speed
   list adds, closes, reopens and deletes documents (the statuses come with the schema). */
/* numerators have positive ids: the rows up to 0 are the sessions' generators */
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (906063, 'NSPEED', 0, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-6063, 'TFormAviaSpeedDocDlg', 906063, 'SPEED', 'Технические скорости', 'TpdAviaSpeedDoc', 0, 0, 0, 0,
  -6063, 6063);
/* A speed document of the demo process. */
INSERT INTO avia_speed_doc (avia_speed_doc_id, status, flow_process_in_id, dat, num, type_vs_id)
  VALUES (-1, 1, -6063, CURRENT_DATE, 1, -900101);
UPDATE sequences SET fvalue = 1 WHERE id = 906063;
/* A few rows in the books of the demo tree: units of measure, a bank with an account of the demo
   agent and its correspondent account, rate types with today's rates, regions, direction and
   flight types, a flight, and the small books of the business processes. */
INSERT INTO ediz (ediz_id, kod, name_full, name_short, round_to) VALUES (-1, '796', 'Штука', 'шт', 0);
INSERT INTO ediz (ediz_id, kod, name_full, name_short, round_to) VALUES (-2, '166', 'Килограмм', 'кг', 3);
INSERT INTO ediz (ediz_id, kod, name_full, name_short, round_to) VALUES (-3, '168', 'Тонна', 'т', 3);
INSERT INTO ediz_recalc (ed_iz_recalc_id, numerator, denominator, nominator_id, denominator_id)
  VALUES (-1, 1000, 1, -3, -2);
INSERT INTO bank (bank_id, kod, name, short_name, swift, city_id, country_id, is_korr_bank)
  VALUES (-1, '153001749', 'ОАО "Демобанк"', 'Демобанк', 'DEMOBY2X', -1, -1, 0);
INSERT INTO bank (bank_id, kod, name, short_name, swift, city_id, country_id, is_korr_bank)
  VALUES (-2, '044525225', 'ПАО "Банк-корреспондент"', 'Банк-корреспондент', 'CORRRUMM', -2, -2, 1);
INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id, bank_id)
  VALUES (-1, 'BY20DEMO30120000000000000001', 'Расчетный счет', -913001, -1, -1);
INSERT INTO bank_acc_corr (bank_acc_corr_id, bank_id, bank_acc_id, bank_corr_id, acc_corr)
  VALUES (-1, -1, -1, -2, '30101810400000000225');
INSERT INTO kurs_types (id, name, currency_id, kod) VALUES (-1, 'Курс НБРБ', -1, 1);
INSERT INTO kurs_types (id, name, currency_id, kod) VALUES (-2, 'Курс продажи', -1, 2);
INSERT INTO course_type_task (course_type_task_id, kurs_types_id, task, type_oper) VALUES (-1, -1, 'Продажа билетов', 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs_type_id, kurs, kurs_base, koef)
  VALUES (-1, CURRENT_DATE, -2, 1, -1, 3.2, 1, 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs_type_id, kurs, kurs_base, koef)
  VALUES (-2, CURRENT_DATE, -3, 1, -1, 3.5, 1, 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs_type_id, kurs, kurs_base, koef)
  VALUES (-3, CURRENT_DATE, -4, 1, -1, 3.6, 1, 100);
INSERT INTO opz_regions (opz_regions_id, kod, name) VALUES (-1, 'EU', 'Европа');
INSERT INTO opz_regions (opz_regions_id, kod, name) VALUES (-2, 'CIS', 'СНГ');
INSERT INTO direction_type (id, kod, short_name, name) VALUES (-1, 'I', 'МВЛ', 'Международные линии');
INSERT INTO direction_type (id, kod, short_name, name) VALUES (-2, 'D', 'ВВЛ', 'Внутренние линии');
INSERT INTO flight_type (id, kod, short_name, name) VALUES (-1, 'R', 'Рег', 'Регулярный');
INSERT INTO flight_type (id, kod, short_name, name) VALUES (-2, 'C', 'Чарт', 'Чартерный');
INSERT INTO flight (id, kod, num, type_id, city_orig_id, city_dest_id, airport_orig_id, airport_dest_id,
  direction_type_id, carrier, kolstop)
  VALUES (-1, 'B2951', 951, -1, -1, -2, -900104, -900101, -1, 'B2', 0);
INSERT INTO flow_program (flow_program_id, kod, name, ver, short_name) VALUES (-1, 'ZELMAR', 'Зелмар 3', '3.0', 'Зелмар');
INSERT INTO task (task_id, kod, name, short_name, info, modsys_program_id) VALUES (-1, 'AVIA', 'Авиация', 'Авиа', '', -1);
INSERT INTO flow_type (flow_type_id, name, kod, short_name) VALUES (-1, 'Справочные документы', 1, 'Спр');
/* The small books: delivery kinds, a transport owner and vehicle, a hotel, a purpose of
   purchase, a recipient address, a spreadsheet import setting, a document state of the fuel
   norms and an organisation parameter. */
INSERT INTO st_type_dostavka (st_type_dostavka_id, name, kod) VALUES (-1, 'Курьер', '1');
INSERT INTO st_type_dostavka (st_type_dostavka_id, name, kod) VALUES (-2, 'Почта', '2');
INSERT INTO owner_auto (owner_auto_id, automobile, org_owner_auto, org_poluh_id)
  VALUES (-1, 'Volkswagen Crafter', 'ООО "Трансдемо"', -913001);
INSERT INTO currier (currier_id, info, num, owner_auto, org_id, fauto)
  VALUES (-1, 'Микроавтобус', '1234 AB-7', 'ООО "Трансдемо"', -913001, 'Volkswagen Crafter');
INSERT INTO building (building_id, kod, name, adress, city_id, info)
  VALUES (-1, 'H1', 'Гостиница "Минск"', 'пр. Независимости, 11', -1, '');
INSERT INTO object_priobretenia (object_priobretenia_id, kod, name, info) VALUES (-1, '1', 'Для собственных нужд', '');
INSERT INTO flow_address (flow_address_id, adres, fio, info) VALUES (-1, 'office@zelmar.local', 'Главный офис', '');
INSERT INTO excel_import (excel_import_id, name, info, pd_name, ignore_first, ignore_last, is_dbf)
  VALUES (-1, 'Курсы валют', 'Курсы валют из таблицы Excel', 'TpdCurrencyKurs', 1, 0, 0);
INSERT INTO flow_condition (flow_condition_id, tree_num, name, code, type_condition, type_object, is_auto, is_blocked,
  is_can_del, is_can_open, is_tree_admin, icon_index)
  VALUES (-1, 7005, 'Проверен', 'CHECKED', 0, 0, 0, 0, 1, 1, 0, 0);
INSERT INTO org_params (org_params_id, name_rus, param, order_num, type_edit, fl_close, fl_readonly, fl_composite, kod)
  VALUES (-1, 'УНП', 'UNP', 1, 0, 0, 0, 0, 'UNP');
/* The fuel norm documents' business process with its numbering and a document; an export
   procedure row of the speed process, switched off; a kind of organisations. */
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (907005, 'NGSM', 1, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-7005, 'TFormAviaGsmNormaDocDlg', 907005, 'GSM', 'Нормы расхода топлива', 'TpdAviaGsmNormaDoc', 0, 0, 0, 0,
  -7005, 7005);
INSERT INTO avia_gsm_norma_doc (avia_gsm_norma_doc_id, status, flow_process_in_id, dat, num, type_vs_id)
  VALUES (-1, 1, -7005, CURRENT_DATE, 1, -900101);
INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, in_ext, disable, close_doc)
  VALUES (-1, 0, -6063, 'Печать документа', 'PrintDoc', 1, 1, 0);
INSERT INTO org_tree (id, name, code, type_object, kod) VALUES (-1, 'Клиенты', 1, 0, '1');
/* A parameter of the organisations' kind, the parameters of the demo board, a mailing setting
   and a business object of the speed process. */
INSERT INTO org_params_and_tree (org_params_and_tree_id, org_params_id, org_tree_id, fl_ob, fl_uniq) VALUES (-1, -1, -1, 0, 0);
INSERT INTO opz_params_vs (params_vs_id, massa, vzlet_massa_norm, vzlet_massa_max, massa_posad_max, num_bort_id, kolichestvo_kresel)
  VALUES (-1, 42600, 73500, 78000, 64500, -900101, 180);
INSERT INTO flow_mail_export (flow_mail_exp_id, address, smtphost, smtpport, subject, messagetext, showexportdialog,
  fromname, frommail, useinifile, ftimeout, confirmreading)
  VALUES (-1, 'office@zelmar.local', '127.0.0.1', 25, 'Обмен данными', '', 0, 'Зелмар', 'zelmar@zelmar.local', 0, 30, 0);
INSERT INTO flow_object (flow_object_id, name, info, object_type, process_in_id, flow_pd_class_in, flow_pd_class_out, is_multi)
  VALUES (-1, 'Технические скорости', '', 0, -6063, 'TpdAviaSpeedDoc', 'TpdAviaSpeedDoc', 0);
/* A workflow pattern of one step, the speed documents. */
INSERT INTO flow_pattern (flow_pattern_id, name, info, user_group) VALUES (-1, 'Скорости ВС', '', '');
INSERT INTO flow_pattern_object (flow_pattern_object_id, flow_object_id, flow_pattern_id, tree_num) VALUES (-1, -1, -1, 6063);
/* An invoice to the demo agent under its agreement, and a sales certificate, each with the
   business process of its list. */
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (913053, 'NINVOICE', 1, 0);
INSERT INTO sequences (id, name, fvalue, ftype) VALUES (913054, 'NBUCHSPR', 1, 0);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-13053, 'TFormScsAviaInvoiceDlg', 913053, 'INVOICE', 'Инвойсы агентам', 'TpdScsAviaInvoiceDoc', 0, 0, 0, 0,
  -13053, 13053);
INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete,
  is_auto, tree_id, tree_num)
  VALUES (-13054, 'TFormScsAviaBuchSprDlg', 913054, 'BUCHSPR', 'Справки по продаже', 'TpdScsAviaBuchSprDoc', 0, 0, 0, 0,
  -13054, 13054);
INSERT INTO scs_invoise_doc (scs_invoise_doc_id, status, flow_process_in_id, dat, num, currency_id, course, org_id,
  contract_id, dat_report, fine, fine_max, info, psum_report, psum, psum_komis)
  VALUES (-1, 1, -13053, CURRENT_DATE, 1, -2, 1, -913001, -913001, CURRENT_DATE, 0.1, 10, '', 1000, 1000, 50);
INSERT INTO scs_buch_spr_doc (scs_buch_spr_doc_id, status, flow_process_in_id, dat, num, org_id, pdr_id)
  VALUES (-1, 1, -13054, CURRENT_DATE, 1, -913001, -1);
