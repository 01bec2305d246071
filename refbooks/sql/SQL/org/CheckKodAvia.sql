// The organisations of the airline code KodAvia: those whose open parameter "KODDIGITAL" is the
// code as a whole (so "62" does not match "628").
Result = 'select o.org_id from org o where exists (select 1 from org_params_values v ' +
  'join org_params p on p.org_params_id = v.org_params_id where v.org_id = o.org_id and upper(p.kod) = ' +
  "'KODDIGITAL'" + ' and coalesce(p.fl_close, 0) = 0 and v.fvalue = :KodAvia)';
