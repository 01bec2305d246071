/* The exchange-rate-difference document of the accounting entries: an analytic dictionary of
   the document and the analytic items of its lines. */
ALTER TABLE fin_kurs_razn_doc ADD wire_nsi_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an1_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an2_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an3_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an4_id NUMERIC(18,0) REFERENCES wire_nsi;
ALTER TABLE fin_kurs_razn_line ADD an5_id NUMERIC(18,0) REFERENCES wire_nsi;
