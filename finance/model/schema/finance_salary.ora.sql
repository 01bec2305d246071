/* Salary: the pay terms of the employees, the monthly accrual documents and their lines. */

CREATE TABLE employes_salary (
  employes_salary_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  employes_id NUMBER(18,0) REFERENCES employes,
  org_id NUMBER(18,0) REFERENCES org,
  percent NUMBER(18,6),
  min_salary NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  fin_article_id NUMBER(18,0) REFERENCES fin_article,
  owner VARCHAR2(32),
  changetime DATE
);
CREATE INDEX employes_salary_i1 ON employes_salary (employes_id, org_id);

CREATE TABLE fin_salary (
  fin_salary_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  status NUMBER(18,0) REFERENCES process_status,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  num NUMBER(18,6),
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  dat_end DATE,
  org_id NUMBER(18,0) REFERENCES org,
  org_sobstv_id NUMBER(18,0) REFERENCES org,
  employes_id NUMBER(18,0) REFERENCES employes,
  psum_calc NUMBER(18,6),
  psum_min NUMBER(18,6),
  psum NUMBER(18,6),
  money_control_id NUMBER(18,0) REFERENCES money_control,
  psum_percent NUMBER(18,6),
  day_all NUMBER(18,0),
  day_work NUMBER(18,0),
  psum_oklad NUMBER(18,6),
  dat_calc DATE,
  psum_fin NUMBER(18,6)
);
CREATE INDEX fin_salary_i1 ON fin_salary (employes_id, org_id, dat);

/* The rate of a line is a rate: six decimals. */
CREATE TABLE fin_salary_line (
  fin_salary_line_id NUMBER(18,0) NOT NULL PRIMARY KEY,
  changetime DATE,
  owner VARCHAR2(32),
  fin_salary_id NUMBER(18,0) REFERENCES fin_salary,
  line_condition_id NUMBER(18,0) REFERENCES flow_condition,
  dat DATE,
  flow_process_in_id NUMBER(18,0) REFERENCES flow_process_in,
  fin_article_id NUMBER(18,0) REFERENCES fin_article,
  currency_id NUMBER(18,0) REFERENCES currency,
  course NUMBER(18,6),
  psum_curr NUMBER(18,6),
  psum NUMBER(18,6),
  money_doc_id NUMBER(18,0),
  info VARCHAR2(250)
);
CREATE INDEX fin_salary_line_i1 ON fin_salary_line (fin_salary_id);
CREATE INDEX fin_salary_line_i2 ON fin_salary_line (money_doc_id);
