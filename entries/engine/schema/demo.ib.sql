/* Demo rows of the entry engine: the process "Счета за работы с проводками" of the work
   invoices, whose field file Reports/Wire/WireTpdFinEntAccountsDoc.xml the build puts beside
   the program, with the operation "Выставление счёта" and its template per line group (the
   invoice's lines have no analytic field, so they make one group); the invoice № 7 of
   15.01.2025 with its two lines, closed and posted: its stored field values and the one entry
   62.1 / 90.1 of 150 the engine made of them. */
INSERT INTO fin_balance_article (balance_article_id, name, short_name, type_bal, type_zap, kod, currency, an1_id)
  VALUES (-951201, 'Расчёты по счетам за работы', '62.1', 0, 0, '62.1', '', NULL);
INSERT INTO fin_balance_article (balance_article_id, name, short_name, type_bal, type_zap, kod, currency, an1_id)
  VALUES (-951202, 'Выручка от работ', '90.1', 2, 0, '90.1', '', NULL);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)
  VALUES (-951301, 'WIRESCHET', 'Счета за работы с проводками', 'TpdFinEntAccountsDoc', 0, 0, 0, 0);
INSERT INTO fin_type_calc (type_calc_id, name, short_name, kod, info, flow_process_in_id)
  VALUES (-951401, 'Выставление счёта', 'СЧТ', 1, 'Выручка по строкам счёта', -951301);
INSERT INTO fin_balance_setting (balance_setting_id, type_calc_id, dat, dt, kt, currency, kurs, psum_curr, psum_nde,
  znak, info, line, filter_sql)
  VALUES (-951501, -951401, '[Dat]', '62.1', '90.1', '', '', '[.Psum]', '[.Psum]', '', 'Счёт № [Num]: [.Info]', 'T', '');
INSERT INTO fin_ent_accounts_doc (fin_ent_accounts_doc_id, owner, changetime, status, flow_process_in_id, dat, num,
  info, psum)
  VALUES (-951801, 'ADMIN', '2025-01-15 10:00:00', 6, -951301, '2025-01-15', 7, 'Счёт за январь', 150);
INSERT INTO fin_ent_accounts_line (fin_ent_accounts_line_id, owner, changetime, fin_ent_accounts_doc_id, info, cost,
  kol, psum)
  VALUES (-951811, 'ADMIN', '2025-01-15 10:00:00', -951801, 'Консультация', 100, 1, 100);
INSERT INTO fin_ent_accounts_line (fin_ent_accounts_line_id, owner, changetime, fin_ent_accounts_doc_id, info, cost,
  kol, psum)
  VALUES (-951812, 'ADMIN', '2025-01-15 10:00:00', -951801, 'Доставка', 50, 1, 50);
INSERT INTO wire_doc_detail (wire_doc_detail_id, owner, changetime, doc_in_id, doc_line_in_id, name_pd, fvalue,
  flow_process_in_id)
  VALUES (-951901, 'ADMIN', '2025-01-15 10:00:00', -951801, NULL, 'Dat', '45672', -951301);
INSERT INTO wire_doc_detail (wire_doc_detail_id, owner, changetime, doc_in_id, doc_line_in_id, name_pd, fvalue,
  flow_process_in_id)
  VALUES (-951902, 'ADMIN', '2025-01-15 10:00:00', -951801, NULL, 'Num', '7', -951301);
INSERT INTO wire_doc_detail (wire_doc_detail_id, owner, changetime, doc_in_id, doc_line_in_id, name_pd, fvalue,
  flow_process_in_id)
  VALUES (-951903, 'ADMIN', '2025-01-15 10:00:00', -951801, NULL, 'Psum', '150', -951301);
INSERT INTO wire_doc_detail (wire_doc_detail_id, owner, changetime, doc_in_id, doc_line_in_id, name_pd, fvalue,
  flow_process_in_id)
  VALUES (-951904, 'ADMIN', '2025-01-15 10:00:00', -951801, -951812, 'Psum', '150', -951301);
INSERT INTO wire_doc_detail (wire_doc_detail_id, owner, changetime, doc_in_id, doc_line_in_id, name_pd, fvalue,
  flow_process_in_id)
  VALUES (-951905, 'ADMIN', '2025-01-15 10:00:00', -951801, -951812, 'Info', 'Консультация - Доставка', -951301);
INSERT INTO wire (wire_id, owner, changetime, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, overview,
  doc_in_id, doc_line_in_id, flow_process_in_id)
  VALUES (-951601, 'ADMIN', '2025-01-15 10:00:00', '2025-01-15', -951201, -951202, NULL, 0, 150, 150,
  'Счёт № 7: Консультация - Доставка', -951801, -951812, -951301);
