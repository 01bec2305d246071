/* Salary: the pay terms of the employees, the monthly accrual documents and their lines. */

CREATE TABLE employes_salary (
  employes_salary_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  employes_id NUMERIC(18,0) REFERENCES employes,
  org_id NUMERIC(18,0) REFERENCES org,
  percent NUMERIC(18,6),
  min_salary NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  fin_article_id NUMERIC(18,0) REFERENCES fin_article,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  changetime TIMESTAMP
);
CREATE INDEX employes_salary_i1 ON employes_salary (employes_id, org_id);

CREATE TABLE fin_salary (
  fin_salary_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  status NUMERIC(18,0) REFERENCES process_status,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  num NUMERIC(18,6),
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  dat_end TIMESTAMP,
  org_id NUMERIC(18,0) REFERENCES org,
  org_sobstv_id NUMERIC(18,0) REFERENCES org,
  employes_id NUMERIC(18,0) REFERENCES employes,
  psum_calc NUMERIC(18,6),
  psum_min NUMERIC(18,6),
  psum NUMERIC(18,6),
  money_control_id NUMERIC(18,0) REFERENCES money_control,
  psum_percent NUMERIC(18,6),
  day_all NUMERIC(18,0),
  day_work NUMERIC(18,0),
  psum_oklad NUMERIC(18,6),
  dat_calc TIMESTAMP,
  psum_fin NUMERIC(18,6)
);
CREATE INDEX fin_salary_i1 ON fin_salary (employes_id, org_id, dat);

/* The rate of a line is a rate: six decimals. */
CREATE TABLE fin_salary_line (
  fin_salary_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  changetime TIMESTAMP,
  owner VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL,
  fin_salary_id NUMERIC(18,0) REFERENCES fin_salary,
  line_condition_id NUMERIC(18,0) REFERENCES flow_condition,
  dat TIMESTAMP,
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in,
  fin_article_id NUMERIC(18,0) REFERENCES fin_article,
  currency_id NUMERIC(18,0) REFERENCES currency,
  course NUMERIC(18,6),
  psum_curr NUMERIC(18,6),
  psum NUMERIC(18,6),
  money_doc_id NUMERIC(18,0),
  info VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL
);
CREATE INDEX fin_salary_line_i1 ON fin_salary_line (fin_salary_id);
CREATE INDEX fin_salary_line_i2 ON fin_salary_line (money_doc_id);
