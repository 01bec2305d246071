/* Demo rows of the sales reports: the Polish zloty and the five currencies of the ordinary
   cashier report's printout (BYN, USD, EUR, RUB, PLN). */
INSERT INTO currency (currency_id, kod, kod_digital, name, nde, base, tobase, round_to, inword1, inword3, inword5,
  inword1_100, inword3_100, inword5_100)
  VALUES (-913001, 'PLN', 985, 'Польский злотый', '', '', 1, 2, 'злотый', 'злотых', 'злотых', 'грош', 'гроша', 'грошей');
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (-913001, -1, 0);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (-913002, -2, 0);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (-913003, -3, 0);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (-913004, -4, 0);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (-913005, -913001, 0);
